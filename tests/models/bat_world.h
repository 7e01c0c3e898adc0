// A world for the bats and their flock manager: bats of the bat model (the
// fixture's object is the first), a flock manager, the hero under his key
// with his variables, a bat template under its key, each bat with an action
// kit whose actions can be played and finished, the real AI pass and the
// pending-call listener; fixed frame time and seeded draws.
#pragma once
#include <string>
#include <vector>

#include "ai/library/ai_act.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "base/bigfile/bigfile.h"
#include "base/loader/loader.h"
#include "base/memory/allocator.h"
#include "collision/col/col_world.h"
#include "engine/ani/ani.h"
#include "models/bat/bat.h"
#include "models/flock_manager/flock_manager.h"
#include "platform/crt.h"
#include "sand_man_blade.h"
#include "small_model_world.h"
#include "tarvek_instance.h"
#include "track_run.h"

namespace battest {

using Vec = MATH_tdst_Vector;
using Strings = std::vector<std::string>;

constexpr u32 kHeroKey = 0xcc000431u, kViewKey = 0xcc000403u, kTemplateKey = FLOCKMANAGER_C_BatTemplate;
constexpr u32 kManagerModel = 0x6E000410u, kManagerVars = 0x6E000411u, kManagerInstance = 0x6E000412u;

inline std::vector<modtest::Row> Rows() {
  return {{BAT_C_KeyDive, MOD_Native<Bat_Dive>},
          {BAT_C_KeyMain, MOD_Native<Bat_Main>},
          {BAT_C_KeyApproachHero, MOD_Native<Bat_ApproachHero>},
          {BAT_C_KeyWaitLanded, MOD_Native<Bat_WaitLanded>},
          {BAT_C_KeyFall, MOD_Native<Bat_Fall>},
          {BAT_C_KeyWander, MOD_Native<Bat_Wander>},
          {BAT_C_KeyHover, MOD_Native<Bat_Hover>},
          {BAT_C_KeyFollowPath, MOD_Native<Bat_FollowPath>},
          {BAT_C_KeyFlock, MOD_Native<Bat_Flock>},
          {BAT_C_KeyStart, MOD_Native<Bat_Start>},
          {BAT_C_KeyRemove, MOD_Native<Bat_Remove>},
          {BAT_C_KeyRegisterActor, MOD_Native<Bat_RegisterActor>},
          {BAT_C_KeyInit, MOD_Native<Bat_Init>},
          {BAT_C_KeyReadMessages, MOD_Native<Bat_ReadMessages>},
          {FLOCKMANAGER_C_KeyInit, MOD_Native<FlockManager_Init>},
          {FLOCKMANAGER_C_KeyFlock, MOD_Native<FlockManager_bhv_Flock>},
          {FLOCKMANAGER_C_KeyReadMessages, MOD_Native<FlockManager_ReadMessages>},
          {FLOCKMANAGER_C_KeyGenerate, MOD_Native<FlockManager_bhv_Generate>},
          {FLOCKMANAGER_C_KeyWaitForHero, MOD_Native<FlockManager_bhv_WaitForHero>}};
}

class BatWorld : public smalltest::SmallModelWorld {
 protected:
  void AddFiles(bigtool::BigFileBuilder& b) override {
    herotest::WriteHero(b);
    aitool::Vars vars;
    std::string error;
    EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(FLOCKMANAGER_gst_Model, {}), &vars, &error)) << error;
    b.AddFile(kManagerVars, aitool::VarsFile(vars));
    b.AddFile(kManagerModel, aitool::ModelFile({{kManagerVars, ".ova"}}));
    b.AddFile(kManagerInstance, aitool::InstanceFile(kManagerModel, 0));
  }

  // `bats` bats, the manager, the hero (at the origin) and the template.
  void Build(int bats) {
    for (u32 k : {kHeroKey, kViewKey, kTemplateKey}) extraFiles_.push_back({k, {0, 0, 0, 0}});
    LoadModel(BAT_gst_Model, {}, Rows(), batTracks_, bats);
    bats_ = objects_;
    heroObject_ = Object(herotest::LoadHero());
    LOA_AddAddress(BIG_KeyToPos(kHeroKey), heroObject_);
    manager_ = Object(OwnInstance(kManagerInstance));
    WOR_gi_LoadCounter = FreshLoadCounter();
    savedWorld_ = WOR_gpst_CurrentWorld;
    WOR_gpst_CurrentWorld = World();
    ENG_gf_GameTime = 100.0f;
    ENG_gf_FrameTime = 0.02f;
    plat::SRand(7);
    for (OBJ_tdst_GameObject* b : bats_) GiveKit(b);
    calls_.Clear();
  }
  void TearDown() override {
    WOR_gpst_CurrentWorld = savedWorld_;
    SmallModelWorld::TearDown();
  }

  // The object gets an action kit of 16 one-item actions (item flag 1 on
  // every item) and plays action 0.
  void GiveKit(OBJ_tdst_GameObject* o) {
    o->ul_IdentityFlags |= OBJ_C_IdentityFlag_Anims;
    if (!o->pst_Body->pst_VisualOrAnim) o->pst_Body->pst_VisualOrAnim = ANI_Create();
    constexpr u32 n = 16;
    auto* kit = static_cast<ACT_tdst_ActionKit*>(MEM_AllocZeroed(8 + 4 * n));
    kit->uw_NbActions = n;
    kit->uw_RefCount = 1;
    ANI_tdst_Anim* a = OBJ_pst_GetAnim(o);
    a->pst_ActionKit = kit;
    a->apst_Layers[0].pst_Layer = ANI_CreateLayer(o);
    for (u32 i = 0; i < n; ++i) {
      auto* act = static_cast<ACT_tdst_Action*>(MEM_AllocZeroed(4 + sizeof(ACT_tdst_ActionItem)));
      act->uc_NbItems = 1;
      act->uc_LoopItem = 255;
      act->uw_RefCount = 1;
      act->ast_Items[0].uc_CustomFlags = 1;
      act->ast_Items[0].uc_Repeat = 1;
      kit->apst_Actions[i] = act;
    }
    AI_EvalFunc_ACTSetAction_C(o, 0);
  }
  static void Finish(OBJ_tdst_GameObject* o, bool finished = true) {
    ANI_tdst_Layer* l0 = ANI_pst_GetLayer(OBJ_pst_GetAnim(o), 0);
    if (finished)
      l0->uw_Flags |= ANI_C_Layer_Finished;
    else
      l0->uw_Flags &= static_cast<u16>(~ANI_C_Layer_Finished);
  }
  static i32 Playing(OBJ_tdst_GameObject* o) { return AI_EvalFunc_ACTGetAction_C(o); }

  static u8* VarsOf(OBJ_tdst_GameObject* o) { return o->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(); }
  static AI_tdst_Instance* InstanceOf(OBJ_tdst_GameObject* o) { return o->pst_Behaviour->pst_AIInstance.get(); }
  static i32 Int(OBJ_tdst_GameObject* o, u32 at) { return MOD_GetInt(VarsOf(o), at); }
  static float Float(OBJ_tdst_GameObject* o, u32 at) { return MOD_GetFloat(VarsOf(o), at); }
  static Vec Vector(OBJ_tdst_GameObject* o, u32 at) {
    Vec v;
    MOD_GetVector(VarsOf(o), at, &v);
    return v;
  }
  static void SetInt(OBJ_tdst_GameObject* o, u32 at, i32 v) { MOD_SetInt(VarsOf(o), at, v); }
  static void SetFloat(OBJ_tdst_GameObject* o, u32 at, float v) { MOD_SetFloat(VarsOf(o), at, v); }
  static void SetVector(OBJ_tdst_GameObject* o, u32 at, Vec v) { MOD_SetVector(VarsOf(o), at, &v); }
  static void SetObj(OBJ_tdst_GameObject* o, u32 at, OBJ_tdst_GameObject* w) {
    MOD_SetObjectWord(VarsOf(o), at, plat::PtrToWord(w));
  }
  static OBJ_tdst_GameObject* Obj(OBJ_tdst_GameObject* o, u32 at) { return MOD_Object(MOD_GetObjectWord(VarsOf(o), at)); }
  static void Place(OBJ_tdst_GameObject* o, Vec p) { AI_EvalFunc_OBJSetPosition_C(o, &p); }
  static Vec At(OBJ_tdst_GameObject* o) {
    Vec p;
    AI_EvalFunc_OBJGetPosition_C(o, &p);
    return p;
  }
  AI_tdst_Function* Track(OBJ_tdst_GameObject* o, i32 t) { return InstanceOf(o)->apst_Tracks[t].get(); }
  void SetTrack(OBJ_tdst_GameObject* o, i32 t, u32 key) { InstanceOf(o)->apst_Tracks[t] = Function(key); }
  bool Runs(OBJ_tdst_GameObject* o, i32 t, u32 key) { return Track(o, t) == Function(key); }

  // The hero's behaviour number.
  void HeroBehaviour(i32 b) { MOD_SetInt(VarsOf(heroObject_), 1208, b); }

  // One frame later.
  void Tick(float dt = 0.02f) {
    ENG_gf_GameTime += dt;
    ENG_gf_FrameTime = dt;
  }

  // A collision report of the object this frame.
  void Report(OBJ_tdst_GameObject* o, u32 flags, Vec normal, OBJ_tdst_GameObject* other = nullptr) {
    WOR_tdst_World* w = World();
    COL_tdst_Report& r = w->dst_Reports[w->l_NbReports++];
    r = COL_tdst_Report{};
    r.pst_A = o;
    r.pst_B = other;
    r.ul_Flags = flags;
    r.st_Normal = normal;
  }
  void ClearReports() { World()->l_NbReports = 0; }

  size_t Reports(const std::string& text) const { return calls_.Named("AI_ModelErrorReport " + text).size(); }

  // The bats' tracks as their variables file gives them (set before Build).
  u32 batTracks_[5] = {0, 0, 0, 0, 0};
  std::vector<OBJ_tdst_GameObject*> bats_;
  OBJ_tdst_GameObject* heroObject_ = nullptr;
  OBJ_tdst_GameObject* manager_ = nullptr;
  WOR_tdst_World* savedWorld_ = nullptr;
};

}  // namespace battest
