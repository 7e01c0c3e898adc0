// A small world around one sand soldier for its hurt, weapon and routine
// tests: an owner, the actor list, the level state object, attackers of the
// foreign models the soldier knows (and one it does not, and one the actor
// list rates), the main and special actors in the actor slots, an action
// kit, and the sound on the null device with the events the soldier plays.
// The call log carries the soldier's reports.
#pragma once
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "ai/library/ai_act.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "engine/ani/ani.h"
#include "models/managers/actor_list/actor_list_vars.h"
#include "models/managers/actor_list/matrix_layout_vars.h"
#include "models/managers/global/global.h"
#include "models/enemies/sand_man/sand_man.h"
#include "models/enemies/sand_man/sand_man_vars.h"
#include "models/runtime/small_model_world.h"
#include "models/enemies/soldier_files.h"
#include "support/game_sound.h"

extern const MOD_tdst_LinkTable MOD_gst_SandManLinkTable;

namespace soldiertest {

using Strings = std::vector<std::string>;
namespace SV = SandManVar;
using Vec = MATH_tdst_Vector;

constexpr u32 kList = 0x08002717u;
constexpr u32 kListModel = 0x6E530000u, kListVars = 0x6E530001u, kListInstance = 0x6E530002u;
constexpr u32 kPlainVars = 0x6E530003u, kCompanionVars = 0x6E53007Eu;
// The hero's model with his own variables: a victim that rates its guard.
constexpr u32 kHeroModel = 0xcc000230u, kHeroVars = 0x6E53007Du, kHeroInst = 0x6E53007Cu;
// The foreign models the soldier knows, and one it does not.
constexpr u32 kCompanion = 0x32000f85u, kHeard = 0x057ccbb2u, kStranger = 0x6E530010u, kAllied = 0x3300068eu;
constexpr u32 kCompanionInst = 0x6E530011u, kHeardInst = 0x6E530012u, kStrangerInst = 0x6E530013u,
              kAlliedInst = 0x6E530014u;
// Further objects of the rated model (each with its own instance), and the
// model whose objects the soldier's body hurts.
constexpr u32 kVictimInst = 0x6E530015u, kPushed = 0x0800146eu, kPushedInst = 0x6E530016u;
constexpr u32 kMessageLoop = 0x320007bdu;
constexpr u32 kCounterSound = 0xf00300ecu, kGuardBreakSound = 0xf00300ebu;
inline constexpr u32 kSounds[] = {kCounterSound, kGuardBreakSound, 0xF0120014u, 0xF0120015u, 0xF0120016u,
                           0xF0030024u,   0xF0030025u,      0xF0030041u, 0xF0030040u};
constexpr i32 kRestart = static_cast<i32>(0x80000000u);
// Track-3 routines named by the behaviour table without a native here.
inline const std::vector<u32> kPlain = {0x320007d3u, 0x32001f76u, 0x320007c6u, 0x320007beu, 0x320007c2u, 0x320007c1u,
                                 0x320007bfu, 0x320012afu, 0x320007c3u, 0x320007d0u, 0x32000da7u, 0x320012b5u,
                                 0x320007c9u, 0x320017f5u, 0x320012b3u, 0x320012aeu, 0x320017f4u};

inline std::string W(const void* p) { return std::to_string(plat::PtrToWord(p)); }
inline i32 Ref(const void* p) { return static_cast<i32>(plat::PtrToWord(p)); }

class SoldierWorld : public smalltest::SmallModelWorld {
 protected:
  void AddFiles(bigtool::BigFileBuilder& b) override { WriteGlobalObject(b); }
  void SetUp() override {
    SmallModelWorld::SetUp();
    extraFiles_.push_back({kList, {0, 0, 0, 0}});
    extraWriter_ = [](bigtool::BigFileBuilder& b) {
      soldiertest::WriteSpawner(b);
      aitool::Vars list, plain;
      std::string error;
      const std::vector<aitool::LayoutVar> rows = soldiertest::ActorListLayout();
      EXPECT_TRUE(aitool::LayoutVars(rows, &list, &error)) << error;
      // The allied model's life and aim point among them.
      EXPECT_TRUE(aitool::LayoutVars({{"i0", 0, 33, {}, {}}, {"i_Life", 252, 33, {}, {}}, {"o_AimPoint", 1860, 40, {}, {}}},
                                      &plain, &error))
          << error;
      b.AddFile(kListVars, aitool::VarsFile(list));
      b.AddFile(kListModel, aitool::ModelFile({{kListVars, ".ova"}}));
      b.AddFile(kListInstance, aitool::InstanceFile(kListModel, 0));
      b.AddFile(kPlainVars, aitool::VarsFile(plain));
      for (auto [model, inst] : {std::pair{kCompanion, kCompanionInst}, std::pair{kHeard, kHeardInst},
                                 std::pair{kStranger, kStrangerInst}}) {
        b.AddFile(model, aitool::ModelFile({{kPlainVars, ".ova"}}));
        b.AddFile(inst, aitool::InstanceFile(model, 0));
      }
      // The allied model is the companion's, with her own variables.
      aitool::Vars companion;
      EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(SELUN_gst_Model, {}), &companion, &error)) << error;
      b.AddFile(kCompanionVars, aitool::VarsFile(companion));
      b.AddFile(kAllied, aitool::ModelFile({{kCompanionVars, ".ova"}}));
      b.AddFile(kAlliedInst, aitool::InstanceFile(kAllied, 0));
      aitool::Vars hero;
      EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(TARVEK_gst_Model, {}), &hero, &error)) << error;
      b.AddFile(kHeroVars, aitool::VarsFile(hero));
      b.AddFile(kHeroModel, aitool::ModelFile({{kHeroVars, ".ova"}}));
      b.AddFile(kHeroInst, aitool::InstanceFile(kHeroModel, 0));
      b.AddFile(kVictimInst, aitool::InstanceFile(kAllied, 0));
      b.AddFile(kPushed, aitool::ModelFile({{kPlainVars, ".ova"}}));
      b.AddFile(kPushedInst, aitool::InstanceFile(kPushed, 0));
      enemytest::AddEnemyModels(b);
    };
    const std::vector<modtest::Row> rows = soldiertest::SandManRows();
    LoadModel(SANDMAN_gst_Model, {}, rows, {0, 0, 0, 0, 0}, 1, kPlain);
    soldier_ = hero_;
    vars_ = Instance()->pc_VarsBuffer.get();
    LoadGlobalObject();
    list_ = Object(AI_LoadUniverseInstance(kListInstance));
    LOA_AddAddress(BIG_KeyToPos(kList), list_);
    companion_ = Object(AI_LoadUniverseInstance(kCompanionInst));
    heard_ = Object(AI_LoadUniverseInstance(kHeardInst));
    stranger_ = Object(AI_LoadUniverseInstance(kStrangerInst));
    allied_ = Object(AI_LoadUniverseInstance(kAlliedInst));
    savedWorld_ = WOR_gpst_CurrentWorld;
    WOR_gpst_CurrentWorld = World();
    ENG_gf_GameTime = 100.0f;
    ENG_gf_FrameTime = 1.0f / 60.0f;
    Set(SV::o_Self, Ref(soldier_));
    soldier_->ul_IdentityFlags |= OBJ_C_IdentityFlag_Anims;
    if (!soldier_->pst_Body->pst_VisualOrAnim) soldier_->pst_Body->pst_VisualOrAnim = ANI_Create();
    constexpr u32 n = 600;
    auto* kit = static_cast<ACT_tdst_ActionKit*>(MEM_AllocZeroed(8 + 4 * n));
    kit->uw_NbActions = n;
    kit->uw_RefCount = 1;
    Anim()->pst_ActionKit = kit;
    Anim()->apst_Layers[0].pst_Layer = ANI_CreateLayer(soldier_);
    for (i32 a : {0, 16, 23, 24, 27, 28, 30, 58, 59, 60, 62, 87, 95}) KitAction(a);
    SandMan_fn_RegisterActions(soldier_);
    // The main actor and the special actor.
    main_ = Loose();
    special_ = Loose();
    AI_EvalFunc_AISetActorSlot_C(main_, 0);
    AI_EvalFunc_AISetActorSlot_C(special_, 1);
    owner_ = LooseEnemy(soldiertest::kSpawnerInstance);
    // A living, hurtable soldier with an owner, who blocks nothing by itself.
    Set(SV::o_Owner, Ref(owner_));
    Set(SV::b_Hurtable, 1);
    Set(SV::i_Mode, 2);
    Set(SV::i_Life, 3);
    Set(SV::i_LifeMax, 3);
    Set(SV::i_BlockRetreatLimit, 100);
    Set(SV::i_CounterLimit, -1);
    Set(SV::i_CounterLimit2, -1);
    Set(SV::i_BlockLimit, -1);
    Set(SV::i_Action, -1);
    Play(0);
    std::vector<u32> events;
    for (u32 key : kSounds) events.push_back(key & 0x0FFFFFFFu);
    sound_ = std::make_unique<test::GameSound>(events);
    ASSERT_TRUE(sound_->ok());
    sound_->NewPlays();
    calls_.Clear();
    calls_.answers.clear();
  }
  void TearDown() override {
    AI_EvalFunc_AIClearActorSlot_C(0);
    AI_EvalFunc_AIClearActorSlot_C(1);
    WOR_gpst_CurrentWorld = savedWorld_;
    SmallModelWorld::TearDown();
  }

  ANI_tdst_Anim* Anim() { return OBJ_pst_GetAnim(soldier_); }
  // Kit slot `action`: one item with its own flags and the next item's.
  void KitAction(i32 action, u32 flags = 0, u16 next = 0) {
    auto* act = static_cast<ACT_tdst_Action*>(MEM_AllocZeroed(4 + sizeof(ACT_tdst_ActionItem)));
    act->uc_NbItems = 1;
    act->uc_LoopItem = 255;
    act->uw_RefCount = 1;
    act->ast_Items[0].uc_CustomFlags = static_cast<u8>(flags);
    act->ast_Items[0].uw_CustomFlags = next;
    act->ast_Items[0].uc_Repeat = 1;
    Anim()->pst_ActionKit->apst_Actions[action] = act;
  }
  void Play(i32 action) {
    ANI_tdst_Anim* a = Anim();
    a->pst_CurrentAction = a->pst_ActionKit->apst_Actions[action];
    a->uw_CurrentAction = static_cast<u16>(action);
    a->uc_CurrentItem = 0;
    a->uw_TargetAction = 0xFFFF;
    a->st_Transition.uw_Action = 0xFFFF;
  }
  i32 Playing() { return AI_EvalFunc_ACTGetAction_C(soldier_); }

  i32 Int(u32 at) const { return MOD_GetInt(vars_, at); }
  float Float(u32 at) const { return MOD_GetFloat(vars_, at); }
  void Set(u32 at, i32 v) { MOD_SetInt(vars_, at, v); }
  void SetF(u32 at, float v) { MOD_SetFloat(vars_, at, v); }
  void SetV(u32 at, Vec v) { MOD_SetVector(vars_, at, &v); }
  void SetAt(u32 array, i32 i, i32 v) { Set(array + 4 + 4 * static_cast<u32>(i), v); }
  Vec GetV(u32 at) const {
    Vec v;
    MOD_GetVector(vars_, at, &v);
    return v;
  }
  size_t Reports(const std::string& text) const { return calls_.Named("AI_ModelErrorReport " + text).size(); }
  size_t Called(const std::string& name) const { return calls_.Named(name).size(); }
  std::string S() const { return W(soldier_); }
  Global_tdst_Vars* Global() { return Global_Vars(global_->pst_Behaviour->pst_AIInstance); }

  // The sound events played since the last call.
  std::vector<u32> Sounds() {
    std::vector<u32> out;
    for (i32 id : sound_->NewPlays()) {
      const SND_tdst_PlayingSound* s = SND_fn_pFindPlayingSound(id);
      if (!s) continue;
      for (u32 key : kSounds)
        if (s->p_Event == SNDI_EventOfEditorId(key & 0x0FFFFFFFu)) out.push_back(key);
    }
    return out;
  }

  // A hurt message from the sender.
  static AI_tdst_Message Hurt(OBJ_tdst_GameObject* sender, i32 type, i32 value = 0, float damage = 1.0f) {
    AI_tdst_Message m = MOD_NewMessage();
    m.pst_Sender = sender;
    m.i_Id = 1;
    m.i_Type = type;
    m.i_Value = value;
    m.f_Float1 = damage;
    return m;
  }
  // An ordinary hit from direction d.
  static i32 Hit(i32 d, i32 type = 4) { return type | (1 << 4) | (d << 12); }
  i32 OnHurt(const AI_tdst_Message& m) {
    i32 r = -1;
    SandMan_fn_OnHurt(soldier_, &r, &m);
    return r;
  }
  // The soldier's variables, byte for byte.
  std::vector<u8> Snapshot() const {
    return std::vector<u8>(vars_, vars_ + 6180);
  }

  OBJ_tdst_GameObject* soldier_ = nullptr;
  OBJ_tdst_GameObject* list_ = nullptr;
  OBJ_tdst_GameObject* companion_ = nullptr;
  OBJ_tdst_GameObject* heard_ = nullptr;
  OBJ_tdst_GameObject* stranger_ = nullptr;
  OBJ_tdst_GameObject* allied_ = nullptr;  // a model the actor list rates

  // A victim's own rating of what it does, as the soldiers ask it: the hero
  // by his state (50 striking, 70 and 230 guarding), a soldier by its
  // interaction state (512 while teleporting), the companion 50 or 0.
  static void Rates(OBJ_tdst_GameObject* victim, i32 rating) {
    if (Tarvek_tdst_Vars* h = Tarvek_Vars(victim->pst_Behaviour->pst_AIInstance.get())) {
      const i32 state = rating == 70 ? 1103 : rating == 230 ? 1806 : rating == 50 ? 1101 : 0;
      ASSERT_TRUE(state != 0 || rating == 0) << rating;
      h->i_SubState = state;
      h->i_Behaviour = state / 100;
    } else if (MOD_VarsOf<u8>(SANDMAN_gst_Model, victim->pst_Behaviour->pst_AIInstance)) {
      enemytest::SetInteractionState(victim, rating);
    } else {
      ASSERT_TRUE(rating == 0 || rating == 50) << rating;
      enemytest::SetCompanionFighting(victim, rating == 50);
    }
  }
  OBJ_tdst_GameObject* main_ = nullptr;
  OBJ_tdst_GameObject* special_ = nullptr;
  OBJ_tdst_GameObject* owner_ = nullptr;
  WOR_tdst_World* savedWorld_ = nullptr;
  u8* vars_ = nullptr;
};

}  // namespace soldiertest
