// A small world around one of the vizier's creatures: the creature (the
// fixture's object) with its rows as the link table, a second object of the
// model as its weapon, the hero object (key 0xcc000431, the hero model, its
// readiness at 412 and current target at 860) in actor slot 0, the actor
// list, the registry and the rewind control as keyed objects, a 16 x 16
// navigation grid, an action kit and a blend on layer 0. Frame time 1/30 s;
// draws seeded.
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ai/library/ai_act.h"
#include "ai/library/ai_ani.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_grid.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "engine/act/act.h"
#include "engine/ani/ani.h"
#include "models/hero/hero_layer_stage.h"
#include "models/enemies/vizier_boss/vizier_boss.h"
#include "platform/crt.h"
#include "models/enemies/sand_grid_map.h"
#include "models/runtime/small_model_world.h"
#include "models/enemies/soldier_files.h"

extern const MOD_tdst_LinkTable MOD_gst_VizierBossLinkTable;

namespace vbtest {

namespace VB = VizierBossVar;
using Vec = MATH_tdst_Vector;
using Strings = std::vector<std::string>;

constexpr u32 kHeroKey = 0xCC000431u, kHeroModel = 0xCC000230u, kHeroVars = 0x6E5B0001u, kHeroInst = 0x6E5B0002u;
constexpr u32 kList = 0x08002717u, kRegistry = 0x080003B6u, kRewind = 0x0A000411u, kGrid = 0x6E5B0100u;
constexpr float kDt = 1.0f / 30.0f;

inline std::string W(const void* p) { return std::to_string(plat::PtrToWord(p)); }

inline std::vector<modtest::Row> Rows() {
  std::vector<modtest::Row> rows;
  const MOD_tdst_LinkTable& t = MOD_gst_VizierBossLinkTable;
  for (i32 i = 0; i < t.i_NbRows; ++i) rows.push_back({t.pst_Rows[i].ul_Key, t.pst_Rows[i].pfn_Native});
  return rows;
}

class VizierBossWorld : public smalltest::SmallModelWorld {
 protected:
  virtual std::map<std::string, std::vector<u32>> Initial() const { return {}; }

  void SetUp() override {
    SmallModelWorld::SetUp();
    for (u32 key : {kHeroKey, kList, kRegistry, kRewind}) extraFiles_.push_back({key, {0, 0, 0, 0}});
    extraWriter_ = [](bigtool::BigFileBuilder& b) {
      sandgrid::Write(b, kGrid);
      aitool::Vars hero;
      std::string error;
      EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(TARVEK_gst_Model, {}), &hero, &error)) << error;
      b.AddFile(kHeroVars, aitool::VarsFile(hero));
      b.AddFile(kHeroModel, aitool::ModelFile({{kHeroVars, ".ova"}}));
      b.AddFile(kHeroInst, aitool::InstanceFile(kHeroModel, 0));
      soldiertest::WriteHub(b);
    };
    LoadModel(VIZIERBOSS_gst_Model, Initial(), Rows(), {0, 0, 0, 0, 0}, 2);
    boss_ = hero_;
    weapon_ = objects_[1];
    vars_ = Instance()->pc_VarsBuffer.get();
    heroObj_ = Object(AI_LoadUniverseInstance(kHeroInst));
    LOA_AddAddress(BIG_KeyToPos(kHeroKey), heroObj_);
    // The combat hub with its real variables; its routines do not run.
    list_ = LooseEnemy(soldiertest::kHubInstance);
    LOA_AddAddress(BIG_KeyToPos(kList), list_);
    registry_ = Loose();
    LOA_AddAddress(BIG_KeyToPos(kRegistry), registry_);
    rewind_ = Loose();
    LOA_AddAddress(BIG_KeyToPos(kRewind), rewind_);
    grid_.Load(kGrid);
    savedWorld_ = WOR_gpst_CurrentWorld;
    WOR_gpst_CurrentWorld = World();
    ENG_gf_GameTime = 100.0f;
    ENG_gf_FrameTime = kDt;
    AI_EvalFunc_AISetActorSlot_C(heroObj_, 0);
    // An action kit of 100 actions and layer 0 with a blend.
    modtest::StageKit(boss_, 100);
    // The creature at (4.5, 4.5) looking along +y, the hero 2 units ahead.
    Place(boss_, {4.5f, 4.5f, 0.0f});
    Face(boss_, {0.0f, 1.0f, 0.0f});
    Place(heroObj_, {4.5f, 6.5f, 0.0f});
    SetObj(VB::o_Target, heroObj_);
    SetV(VB::v_HeroPos, {4.5f, 6.5f, 0.0f});
    Set(VB::i_Life, 10);
    Set(VB::i_MaxLife, 10);
    Set(VB::i_PathPoint, -1);
    SetF(VB::f_PathPointDist, 1000000000.0f);
    Set(VB::i_Behaviour, 11);
    plat::SRand(7);
    calls_.Clear();
    calls_.answers.clear();
  }
  void TearDown() override {
    AI_EvalFunc_AIClearActorSlot_C(0);
    grid_.Free();
    WOR_gpst_CurrentWorld = savedWorld_;
    SmallModelWorld::TearDown();
  }

  // A solid box that rays meet.
  OBJ_tdst_GameObject* Wall(Vec min, Vec max) { return modtest::HeroWorld::Box(min, max); }
  ANI_tdst_Anim* Anim() { return OBJ_pst_GetAnim(boss_); }
  // Kit slot `action`: one item with its own flags and the next item's.
  void KitAction(i32 action, u32 flags = 0, u16 next = 0) { modtest::KitOneItemAction(boss_, action, flags, next); }

  i32 Playing() { return AI_EvalFunc_ACTGetAction_C(boss_); }
  // The action on layer 0 has played to its end.
  void FinishAction() { ANI_pst_GetLayer(Anim(), 0)->uw_Flags |= ANI_C_Layer_Finished; }

  i32 Int(u32 at) const { return MOD_GetInt(vars_, at); }
  float Float(u32 at) const { return MOD_GetFloat(vars_, at); }
  Vec GetV(u32 at) const {
    Vec v;
    MOD_GetVector(vars_, at, &v);
    return v;
  }
  void Set(u32 at, i32 v) { MOD_SetInt(vars_, at, v); }
  void SetF(u32 at, float v) { MOD_SetFloat(vars_, at, v); }
  void SetV(u32 at, Vec v) { MOD_SetVector(vars_, at, &v); }
  void SetObj(u32 at, OBJ_tdst_GameObject* o) { MOD_SetObjectWord(vars_, at, plat::PtrToWord(o)); }
  Vec Point(i32 i) const { return GetV(VB::a_Path + 4 + 12 * static_cast<u32>(i)); }
  void SetPoint(i32 i, Vec v) { SetV(VB::a_Path + 4 + 12 * static_cast<u32>(i), v); }

  // The creature stands there (object and variables).
  void Place(OBJ_tdst_GameObject* o, Vec at) {
    AI_EvalFunc_OBJSetPosition_C(o, &at);
    if (o == boss_) SetV(VB::v_Pos, at);
    if (o == heroObj_) SetV(VB::v_HeroPos, at);
  }
  void Face(OBJ_tdst_GameObject* o, Vec sight) {
    const Vec up{0.0f, 0.0f, 1.0f};
    AI_EvalFunc_OBJSetSightAndBanking_C(o, &sight, &up);
    if (o == boss_) SetV(VB::v_Sight, sight);
  }
  Vec SightNow(OBJ_tdst_GameObject* o) {
    Vec s;
    AI_EvalFunc_OBJGetSight_C(o, &s);
    return s;
  }
  void SetHero(i32 ready, OBJ_tdst_GameObject* target) {
    u8* h = heroObj_->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get();
    MOD_SetInt(h, 412, ready);
    MOD_SetObjectWord(h, 860, plat::PtrToWord(target));
  }
  // The routine runs as the AI pass runs it on the creature.
  int Run(int (*routine)()) {
    AI_gpst_CurrentGameObject = boss_;
    AI_gpst_CurrentInstance = Instance();
    return routine();
  }
  AI_tdst_Function* Track(i32 track) { return Instance()->apst_Tracks[track].get(); }
  void SetTrack(i32 track, u32 key) { Instance()->apst_Tracks[track] = Function(key); }
  // The (id, type) of every message in the creature's box, oldest first;
  // the box is emptied.
  std::vector<std::pair<i32, i32>> SelfMessages() {
    std::vector<std::pair<i32, i32>> out;
    for (const AI_tdst_Message& m : Box(boss_)) out.push_back({m.i_Id, m.i_Type});
    return out;
  }
  size_t Called(const std::string& line) const {
    size_t n = 0;
    for (const std::string& c : calls_.calls)
      if (c == line) ++n;
    return n;
  }
  std::string B() const { return W(boss_); }

  OBJ_tdst_GameObject* boss_ = nullptr;
  OBJ_tdst_GameObject* weapon_ = nullptr;
  OBJ_tdst_GameObject* heroObj_ = nullptr;
  OBJ_tdst_GameObject* list_ = nullptr;
  OBJ_tdst_GameObject* registry_ = nullptr;
  OBJ_tdst_GameObject* rewind_ = nullptr;
  WOR_tdst_World* savedWorld_ = nullptr;
  sandgrid::Loaded grid_;
  u8* vars_ = nullptr;
};

}  // namespace vbtest
