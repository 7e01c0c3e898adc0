// The sand soldier's action choice, its fight decision and transition
// routines and its small track routines, on a soldier of a small world: an
// action kit of empty slots, its action words registered, the level state
// object, the actor list (its alert value and attack turns answered by the
// pending-call listener) and a target running the companion model, whose
// rating of what it does the listener answers. Random draws are seeded.
#include <algorithm>
#include <cmath>
#include <set>

#include "ai/library/ai_act.h"
#include "ai/library/ai_ani.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_obj.h"
#include "engine/ani/ani.h"
#include "models/managers/actor_list/actor_list_vars.h"
#include "models/managers/actor_list/matrix_layout_vars.h"
#include "models/managers/global/global.h"
#include "models/managers/actor_manager/actor_manager.h"
#include "models/enemies/sand_man/sand_man.h"
#include "models/enemies/sand_man/sand_man_vars.h"
#include "platform/crt.h"
#include "models/hero/hero_layer_stage.h"
#include "models/enemies/sand_grid_map.h"
#include "models/runtime/small_model_world.h"
#include "models/enemies/soldier_files.h"

extern const MOD_tdst_LinkTable MOD_gst_SandManLinkTable;

namespace sand_man_choice_test {

namespace {

namespace SV = SandManVar;
using Vec = MATH_tdst_Vector;

constexpr u32 kList = 0x08002717u;
constexpr u32 kListModel = 0x6E520000u, kListVars = 0x6E520001u, kListInstance = 0x6E520002u;
constexpr u32 kAllied = 0x3300068eu, kAlliedVars = 0x6E520003u, kAlliedInstance = 0x6E520004u;
// Another soldier: an object running the soldier model's key.
constexpr u32 kOtherSoldier = 0x0800146eu, kOtherSoldierInstance = 0x6E520005u;
constexpr u32 kDecision3 = 0x320007c0u, kDecision2 = 0x320007d5u, kTransition1 = 0x320007d8u,
              kRetarget = 0x320007d6u, kNavigate = 0x320007cfu, kAwaitOrder = 0x320007ceu, kJump = 0x320007d1u,
              kLockedMove = 0x320007d2u, kFreeMove = 0x320007d4u, kFrozen = 0x3200319fu;
// Track-3 routines the behaviour selection installs, and the two plain
// functions the decisions name.
const std::vector<u32> kPlain = {0x320007d3u, 0x32001f76u, 0x320007c6u, 0x320007beu, 0x320007c2u, 0x320007c1u,
                                 0x320007bfu, 0x320012afu, 0x320007c3u, 0x320007d0u, 0x32000da7u, 0x320012b5u,
                                 0x320007c9u, 0x320017f5u, 0x320012b3u, 0x320012aeu, 0x320017f4u, kNavigate};
constexpr i32 kRestart = static_cast<i32>(0x80000000u);
constexpr Vec kUpVec{0, 0, 1};

std::string W(const void* p) { return std::to_string(plat::PtrToWord(p)); }

class SandManChoice : public smalltest::SmallModelWorld {
 protected:
  void AddFiles(bigtool::BigFileBuilder& b) override { WriteGlobalObject(b); }
  void SetUp() override {
    SmallModelWorld::SetUp();
    extraFiles_.push_back({kList, {0, 0, 0, 0}});
    extraFiles_.push_back({kRegistry, {0, 0, 0, 0}});
    extraWriter_ = [](bigtool::BigFileBuilder& b) {
      soldiertest::WriteSpawner(b);
      sandgrid::Write(b, kGrid);
      // The actor registry.
      {
        aitool::Vars reg;
        std::string error;
        EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(ACTORMANAGER_gst_Model, {}), &reg, &error)) << error;
        b.AddFile(kRegistryVars, aitool::VarsFile(reg));
        b.AddFile(kRegistryModel, aitool::ModelFile({{kRegistryVars, ".ova"}}));
        b.AddFile(kRegistryInstance, aitool::InstanceFile(kRegistryModel, 0));
      }
      aitool::Vars list, allied;
      std::string error;
      const std::vector<aitool::LayoutVar> rows = soldiertest::ActorListLayout();
      EXPECT_TRUE(aitool::LayoutVars(rows, &list, &error)) << error;
      // The allied model is the companion's, with her own variables.
      EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(SELUN_gst_Model, {}), &allied, &error)) << error;
      b.AddFile(kListVars, aitool::VarsFile(list));
      b.AddFile(kListModel, aitool::ModelFile({{kListVars, ".ova"}}));
      b.AddFile(kListInstance, aitool::InstanceFile(kListModel, 0));
      b.AddFile(kAlliedVars, aitool::VarsFile(allied));
      b.AddFile(kAllied, aitool::ModelFile({{kAlliedVars, ".ova"}}));
      b.AddFile(kAlliedInstance, aitool::InstanceFile(kAllied, 0));
      b.AddFile(kOtherSoldier, aitool::ModelFile({{kAlliedVars, ".ova"}}));
      b.AddFile(kOtherSoldierInstance, aitool::InstanceFile(kOtherSoldier, 0));
    };
    const std::vector<modtest::Row> rows = soldiertest::SandManRows();
    LoadModel(SANDMAN_gst_Model, {}, rows, {0, 0, 0, 0, 0}, 1, kPlain);
    soldier_ = hero_;
    vars_ = Instance()->pc_VarsBuffer.get();
    LoadGlobalObject();
    list_ = Object(AI_LoadUniverseInstance(kListInstance));
    LOA_AddAddress(BIG_KeyToPos(kList), list_);
    registry_ = Object(AI_LoadUniverseInstance(kRegistryInstance));
    LOA_AddAddress(BIG_KeyToPos(kRegistry), registry_);
    target_ = Object(AI_LoadUniverseInstance(kAlliedInstance));
    TargetLife(100);  // the target lives unless a test says otherwise
    other_ = Object(AI_LoadUniverseInstance(kOtherSoldierInstance));
    savedWorld_ = WOR_gpst_CurrentWorld;
    WOR_gpst_CurrentWorld = World();
    ENG_gf_GameTime = 100.0f;
    ENG_gf_FrameTime = 1.0f / 60.0f;
    Set(SV::o_Self, static_cast<i32>(plat::PtrToWord(soldier_)));
    soldier_->ul_IdentityFlags |= OBJ_C_IdentityFlag_Anims;
    if (!soldier_->pst_Body->pst_VisualOrAnim) soldier_->pst_Body->pst_VisualOrAnim = ANI_Create();
    constexpr u32 n = 600;
    auto* kit = static_cast<ACT_tdst_ActionKit*>(MEM_AllocZeroed(8 + 4 * n));
    kit->uw_NbActions = n;
    kit->uw_RefCount = 1;
    Anim()->pst_ActionKit = kit;
    Anim()->apst_Layers[0].pst_Layer = ANI_CreateLayer(soldier_);
    for (i32 a : {0, 1, 3, 4, 5, 7, 16, 19, 20, 21, 25, 30, 39, 41, 50, 51, 60, 61, 62, 63, 64, 87, 88, 94, 95, 120,
                  121, 125, 130})
      KitAction(a);
    Idles(0, -1, -1);
    Set(SV::i_Action, -1);
    Set(SV::i_Mode, 2);
    Set(SV::i_Life, 3);
    plat::SRand(7);
    calls_.Clear();
    calls_.answers.clear();
  }
  void TearDown() override {
    grid_.Free();
    WOR_gpst_CurrentWorld = savedWorld_;
    SmallModelWorld::TearDown();
  }
  static constexpr u32 kGrid = 0x6E520100u;
  static constexpr u32 kRegistry = 0x080003b6u, kRegistryModel = 0x6E520110u, kRegistryVars = 0x6E520111u,
                       kRegistryInstance = 0x6E520112u;
  sandgrid::Loaded grid_;
  OBJ_tdst_GameObject* registry_ = nullptr;

  // Kit slot `action`: an action of one item with these flags (the item's
  // own and those read as the next item's).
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
  // Only these words registered.
  void RegisterOnly(std::initializer_list<i32> words) {
    Set(SV::i_ActionWordCount, 0);
    for (i32 w : words) SandMan_fn_RegisterActionWord(soldier_, w);
  }
  // The soldier stands in its fight band around the target (its goal).
  void InFightBand() {
    Set(SV::o_Goal, static_cast<i32>(plat::PtrToWord(target_)));
    SetF(SV::f_HeightMin, -1.0f);
    SetF(SV::f_HeightMax, 1.0f);
    SetF(SV::f_AttackReach, 100.0f);
    Set(SV::i_LayoutSlot, 0);
  }
  ANI_tdst_Anim* Anim() { return OBJ_pst_GetAnim(soldier_); }
  void Play(i32 action, bool finished = false) {
    ANI_tdst_Anim* a = Anim();
    a->pst_CurrentAction = a->pst_ActionKit->apst_Actions[action];
    a->uw_CurrentAction = static_cast<u16>(action);
    a->uc_CurrentItem = 0;
    a->uw_TargetAction = 0xFFFF;
    a->st_Transition.uw_Action = 0xFFFF;
    ANI_tdst_Layer* l0 = ANI_pst_GetLayer(a, 0);
    if (finished)
      l0->uw_Flags |= ANI_C_Layer_Finished;
    else
      l0->uw_Flags &= static_cast<u16>(~ANI_C_Layer_Finished);
  }

  i32 Int(u32 at) const { return MOD_GetInt(vars_, at); }
  float Float(u32 at) const { return MOD_GetFloat(vars_, at); }
  Vec Vector(u32 at) const {
    Vec v;
    MOD_GetVector(vars_, at, &v);
    return v;
  }
  void Set(u32 at, i32 v) { MOD_SetInt(vars_, at, v); }
  void SetF(u32 at, float v) { MOD_SetFloat(vars_, at, v); }
  void SetV(u32 at, Vec v) { MOD_SetVector(vars_, at, &v); }
  void SetAt(u32 array, i32 i, i32 v) { Set(array + 4 + 4 * static_cast<u32>(i), v); }
  void SetAtF(u32 array, i32 i, float v) { SetF(array + 4 + 4 * static_cast<u32>(i), v); }
  void Idles(i32 a, i32 b, i32 c) {
    SetAt(SV::a_IdleActions, 0, a);
    SetAt(SV::a_IdleActions, 1, b);
    SetAt(SV::a_IdleActions, 2, c);
  }
  // Attack slots: action, distance and flags each.
  struct Slot {
    i32 action;
    float distance;
    i32 flags;
  };
  void Attacks(const std::vector<Slot>& slots) {
    for (i32 i = 0; i < SV::C_NbAttackSlots; ++i) {
      const Slot s = i < static_cast<i32>(slots.size()) ? slots[static_cast<size_t>(i)] : Slot{0, 0.0f, 0};
      SetAt(SV::a_AttackActions, i, s.action);
      SetAtF(SV::a_AttackDistances, i, s.distance);
      SetAt(SV::a_AttackFlags, i, s.flags);
      if (s.action) KitAction(s.action);
    }
    Set(SV::i_AttackCount, static_cast<i32>(slots.size()));
  }
  // Registers the soldier's words (the idle slots and attack slots as set).
  // The attack count is rebuilt by the registration (from the data's 0).
  void Register() {
    Set(SV::i_ActionWordCount, 0);
    Set(SV::i_AttackCount, 0);
    SandMan_fn_RegisterActions(soldier_);
  }
  i32 WordOf(i32 action) {
    i32 w = 0;
    SandMan_fn_GetActionWord(soldier_, &w, action);
    return w;
  }
  // The target's life (the allied model's int at byte 252).
  void TargetLife(i32 life) { MOD_SetInt(target_->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(), 252, life); }
  void Target(Vec at = {0, 0, 0}) {
    AI_EvalFunc_OBJSetPosition_C(target_, &at);
    Set(SV::o_Target, static_cast<i32>(plat::PtrToWord(target_)));
    SetV(SV::v_TargetPos, at);
  }
  Global_tdst_Vars* Global() { return Global_Vars(global_->pst_Behaviour->pst_AIInstance); }
  AI_tdst_Function* Track(i32 t) const { return Instance()->apst_Tracks[t].get(); }
  size_t Reports(const std::string& text) const {
    size_t n = 0;
    for (const std::string& c : calls_.Named("AI_ModelErrorReport"))
      if (c.rfind("AI_ModelErrorReport " + text, 0) == 0) ++n;
    return n;
  }
  size_t Called(const std::string& name) const { return calls_.Named(name).size(); }
  void Run(u32 key, i32 track) {
    Instance()->apst_Tracks[track] = Function(key);
    Step();
  }

  OBJ_tdst_GameObject* soldier_ = nullptr;
  OBJ_tdst_GameObject* list_ = nullptr;
  OBJ_tdst_GameObject* target_ = nullptr;
  OBJ_tdst_GameObject* other_ = nullptr;
  WOR_tdst_World* savedWorld_ = nullptr;
  u8* vars_ = nullptr;
};

// ---------------------------------------------------------------------------
// The decision category.

// The slot, attack, special attack and facing tests are set up through the
// soldier's variables; the target's rating decides which are asked.
TEST_F(SandManChoice, DecisionCategoryByRating) {
  Attacks({{60, 5.0f, 0x1}});
  Register();
  auto Decide = [&]() {
    i32 c = -7;
    SandMan_fn_ChooseDecision(soldier_, &c, 0, 10.0f);
    return c;
  };
  EXPECT_EQ(Decide(), 210);
  Target({2, 0, 0});
  SetF(SV::f_AttackDeltaZMin, -1.0f);
  SetF(SV::f_AttackDeltaZMax, 1.0f);
  SetF(SV::f_AttackThreshold, 1000.0f);
  SetF(SV::f_AttackReach, 100.0f);
  SetV(SV::v_Sight, {1, 0, 0});
  SetV(SV::v_TargetSight, {-1, 0, 0});
  // The actor list grants the turn: the target a layout target whose slot 0
  // the soldier holds, attacking, with a token free.
  {
    u8* list = list_->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get();
    matrixlayout::Vars l(list);
    l.Target(0) = plat::PtrToWord(target_);
    l.LayoutCount(0) = 1;
    l.Holder(0, 0) = plat::PtrToWord(soldier_);
    l.State(0, 0) = 1;
    MOD_SetInt(list, ACTORLIST_C_TokenFree, 1);
  }
  struct Case {
    i32 rating;
    bool slot, attack, facing, signal;
    i32 expect;
  };
  // The target is the companion: she rates 0, or 50 while she fights.
  const Case cases[] = {
      {0, true, true, true, true, 90},       {0, false, true, false, false, 50},
      {0, false, false, true, true, 210},    {50, false, false, true, false, 70},
      {50, true, false, true, false, 90},    {50, false, true, false, false, 50},
      {50, false, false, false, false, 210},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rating << " " << c.slot << c.attack << c.facing << c.signal);
    enemytest::SetCompanionFighting(target_, c.rating == 50);
    SetV(SV::v_LayoutSlotPos, c.slot ? Vec{3, 3, 0} : Vec{0, 0, 0});
    Set(SV::i_LayoutSlot, 0);
    Set(SV::b_GotoActive, 1);
    Set(SV::b_AttackAllowed, c.attack);
    Set(SV::b_Blocked, c.facing);
    Global()->mi_Flags = c.signal ? 1 : 0;
    EXPECT_EQ(Decide(), c.expect);
    EXPECT_EQ(Int(SV::i_CrowdRule), c.rating);
  }
}

// ---------------------------------------------------------------------------
// Idle.

TEST_F(SandManChoice, IdleOutsideGuardModeIsAction0) {
  Idles(0, 61, 62);
  Register();
  for (i32 i = 0; i < 20; ++i) {
    i32 w = -7;
    SandMan_fn_ChooseIdleAction(soldier_, &w);
    EXPECT_EQ(w, WordOf(0));
  }
  EXPECT_EQ(Called("ActorList_GetValue"), 20u);
}

// In guard mode: slots 1 and 2 at -1 always give slot 0; a soldier whose
// three slots hold the same action never changes; the variant changes only
// once 15 s have passed since the change time.
TEST_F(SandManChoice, IdleInGuardMode) {
  MOD_SetInt(list_->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(), ACTORLIST_C_InCombat, 1);
  auto Choose = [&]() {
    i32 w = -7;
    SandMan_fn_ChooseIdleAction(soldier_, &w);
    return w & 0xFFFF;
  };
  Idles(60, -1, -1);
  Register();
  std::set<i32> seen;
  for (i32 i = 0; i < 60; ++i) {
    Set(SV::i_Action, 19);
    seen.insert(Choose());
  }
  EXPECT_EQ(seen, std::set<i32>{60});
  EXPECT_GE(Float(SV::f_IdleChangeTime), 100.0f);
  EXPECT_LT(Float(SV::f_IdleChangeTime), 110.0f);

  Idles(61, 61, 61);
  Register();
  seen.clear();
  for (i32 i = 0; i < 60; ++i) {
    Set(SV::i_Action, 61);
    SetF(SV::f_IdleChangeTime, 50.0f);
    seen.insert(Choose());
  }
  EXPECT_EQ(seen, std::set<i32>{61});

  Idles(60, 61, 62);
  Register();
  // Before 15 s the current idle stays, and the change time is kept.
  seen.clear();
  for (i32 i = 0; i < 40; ++i) {
    Set(SV::i_Action, 60);
    SetF(SV::f_IdleChangeTime, 86.0f);
    seen.insert(Choose());
    EXPECT_EQ(Float(SV::f_IdleChangeTime), 86.0f);
  }
  EXPECT_EQ(seen, std::set<i32>{60});
  // After 15 s the other slots may be taken.
  seen.clear();
  for (i32 i = 0; i < 60; ++i) {
    Set(SV::i_Action, 60);
    SetF(SV::f_IdleChangeTime, 85.0f);
    seen.insert(Choose());
    EXPECT_GE(Float(SV::f_IdleChangeTime), 100.0f);
    EXPECT_LT(Float(SV::f_IdleChangeTime), 115.0f);
  }
  EXPECT_EQ(seen, (std::set<i32>{60, 61, 62}));
  // From a non-idle action every slot may be taken too.
  seen.clear();
  for (i32 i = 0; i < 200; ++i) {
    Set(SV::i_Action, 19);
    seen.insert(Choose());
  }
  EXPECT_EQ(seen, (std::set<i32>{60, 61, 62}));
}

// ---------------------------------------------------------------------------
// Attack.

TEST_F(SandManChoice, AttackHoldsTheThreeSmallestGaps) {
  Target({3.2f, 0, 0});
  struct Case {
    const char* name;
    std::vector<Slot> slots;
    i32 count;  // i_AttackCount, -1: the number of slots
    i32 last;
    i32 mask;
    Vec at;
    std::set<i32> expect;
  };
  const Case cases[] = {
      {"three smallest gaps", {{61, 2, 2}, {62, 3, 2}, {63, 4, 2}, {64, 6, 2}}, -1, -1, 2, {3.2f, 0, 0}, {61, 62, 63}},
      {"largest gap replaced", {{64, 6, 2}, {61, 2, 2}, {62, 3, 2}, {63, 4, 2}}, -1, -1, 2, {3.2f, 0, 0}, {61, 62, 63}},
      {"last never repeated", {{61, 2, 2}, {62, 3, 2}, {63, 4, 2}, {64, 6, 2}}, -1, 62, 2, {3.2f, 0, 0}, {61, 63, 64}},
      {"mask", {{61, 2, 2}, {62, 3, 1}, {63, 4, 3}, {64, 6, 2}}, -1, -1, 2, {3.2f, 0, 0}, {61, 63, 64}},
      {"single slot repeats", {{61, 2, 2}}, -1, 61, 2, {3.2f, 0, 0}, {61}},
      {"single slot, none before", {{61, 2, 2}}, -1, -1, 16, {3.2f, 0, 0}, {61}},
      {"no fit: first slot of the mask", {{61, 2, 2}, {62, 3, 16}}, -1, 62, 16, {3.2f, 0, 0}, {62}},
      {"near counts as 1.5", {{61, 0.3f, 2}, {62, 2.3f, 2}, {63, 2.4f, 2}, {64, 2.5f, 2}}, -1, -1, 2, {0.3f, 0, 0},
       {62, 63, 64}},
      {"count beyond the array", {{61, 2, 2}, {62, 3, 2}, {63, 4, 2}, {64, 6, 2}}, 5000, -1, 2, {3.2f, 0, 0},
       {61, 62, 63}},
      {"level flag needed", {{61, 2, 0x22}, {62, 3, 2}, {63, 4, 2}, {64, 6, 2}}, -1, -1, 2, {3.2f, 0, 0},
       {62, 63, 64}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Attacks(c.slots);
    if (c.count != -1) Set(SV::i_AttackCount, c.count);
    Register();
    Set(SV::i_LastAttack, c.last);
    SetV(SV::v_TargetPos, c.at);
    std::set<i32> seen;
    for (i32 i = 0; i < 120; ++i) {
      i32 w = -7;
      SandMan_fn_ChooseAttackAction(soldier_, &w, 0, 0, c.mask);
      seen.insert(w & 0xFFFF);
    }
    EXPECT_EQ(seen, c.expect);
  }
  // No slot at all fits: reported, no action.
  Attacks({{61, 2, 2}, {62, 3, 2}});
  Register();
  calls_.Clear();
  i32 w = -7;
  SandMan_fn_ChooseAttackAction(soldier_, &w, 0, 0, 16);
  EXPECT_EQ(w, -1);
  EXPECT_GE(Reports("Action was not registered as a valid action"), 1u);
}

// ---------------------------------------------------------------------------
// Move.

TEST_F(SandManChoice, MoveExits) {
  Target({0, 5, 0});
  Register();
  SetV(SV::v_Sight, {0, 1, 0});
  SetF(SV::f_MoveThreshold, -1.0f);
  SetF(SV::f_LayoutSide, -1.0f);
  Set(SV::i_LayoutSlot, -1);
  auto Move = [&]() {
    i32 w = -7;
    SandMan_fn_ChooseMoveAction(soldier_, &w, 0);
    return w == -1 ? -1 : w & 0xFFFF;
  };
  struct Case {
    const char* name;
    i32 right, left, front;  // cell values
    i32 request;
    float requestAge;
    i32 expect;
    size_t noMoveBack;
  };
  const Case cases[] = {
      {"R, L and F blocked", 0x20, 0x20, 0x20, 0, 9, 0, 0},
      {"only F free", 0x20, 0x20, 0, 0, 9, 19, 0},
      {"only L free", 0x20, 0, 0x20, 0, 9, 20, 0},
      {"only R free", 0, 0x20, 0x20, 0, 9, 21, 0},
      {"request R", 0, 0, 0, 1, 9, 21, 0},
      {"request L", 0, 0, 0, 2, 9, 20, 0},
      {"request F", 0, 0, 0, 3, 9, 19, 0},
      {"request back tries R", 0, 0, 0, 4, 9, 21, 1},
      {"request back, R blocked: F", 0x20, 0, 0, 4, 9, 19, 1},
      {"young request: layout exit", 0, 0, 0, 1, 0.4f, 21, 0},
      {"young request, R blocked: idle", 0x20, 0, 0, 1, 0.4f, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Set(SV::i_CellRight, c.right);
    Set(SV::i_CellLeft, c.left);
    Set(SV::i_CellFront, c.front);
    Set(SV::i_MoveRequest, c.request);
    SetF(SV::f_MoveRequestTime, 100.0f - c.requestAge);
    calls_.Clear();
    EXPECT_EQ(Move(), c.expect);
    EXPECT_EQ(Reports("AI Error: No Move Back Available"), c.noMoveBack);
    if (c.request && c.requestAge > 0.5f) {
      EXPECT_EQ(Float(SV::f_MoveRequestTime), 100.0f);
    }
  }
}

TEST_F(SandManChoice, DirectionSector) {
  struct Case {
    Vec a, b;
    i32 expect;
  };
  const Case cases[] = {
      {{1, 0, 0}, {1, 0, 0}, 3},       {{2, 0, 0.5f}, {1, 0.99f, 7}, 3},  {{1, 0, 0}, {1, 1.01f, 0}, 2},
      {{1, 0, 0}, {1, -1.01f, 0}, 1},  {{1, 0, 0}, {0, 1, 0}, 2},         {{1, 0, 0}, {0, -1, 0}, 1},
      {{1, 0, 0}, {-1, 0.01f, 0}, 2},  {{0, 1, 0}, {1, 0, 0}, 1},
  };
  for (const Case& c : cases) {
    Vec a = c.a, b = c.b;
    i32 s = 0;
    SandMan_fn_GetDirectionSector(soldier_, &s, &a, &b, 1);
    EXPECT_EQ(s, c.expect) << c.b.x << " " << c.b.y;
    EXPECT_EQ(a.z, 0.0f);
    EXPECT_NEAR(a.x * a.x + a.y * a.y, 1.0f, 1e-6f);
  }
}

// ---------------------------------------------------------------------------
// Approach.

TEST_F(SandManChoice, ApproachByDistanceToTheDestination) {
  Register();
  grid_.Load(kGrid);  // the path's end is found by grid cells
  struct Case {
    const char* name;
    bool target;
    Vec destination, position;
    i32 expect;
  };
  const Case cases[] = {
      {"on the target, beyond 2.5", true, {0, 0, 0}, {2.6f, 0, 0}, WordOf(3)},
      {"on the target, within 2.5", true, {0, 0, 0}, {2.4f, 0, 0}, WordOf(19) | kRestart},
      {"elsewhere, beyond 2.5", true, {9, 9, 0}, {9, 6.4f, 0}, WordOf(3)},
      {"elsewhere, near", true, {9, 9, 0}, {9, 8, 0}, WordOf(19) | kRestart},
      {"no target", false, {9, 9, 0}, {0, 0, 0}, WordOf(1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Set(SV::o_Target, 0);
    SetV(SV::v_TargetPos, {0, 0, 0});
    if (c.target) Target();
    Set(SV::i_PathIndex, 0);  // on its way to the destination
    SetV(SV::a_PathPoints + 4, c.destination);
    SetV(SV::v_Position, c.position);
    i32 w = -7;
    SandMan_fn_ChooseApproachAction(soldier_, &w, 0);
    EXPECT_EQ(w, c.expect);
  }
}

// The turn reaction and the single look-ups.
TEST_F(SandManChoice, TurnReactionAndSingleActions) {
  Register();
  struct Case {
    i32 special;
    float sand;
    Vec sight;
    i32 expect;
  };
  const Case cases[] = {{1, 0.5f, {1, 0, 0}, 121}, {1, 0, {1, 0, 0}, 125}, {0, 0, {-1, 0, 0}, 25}, {0, 0, {1, 0, 0}, 120}};
  SetV(SV::v_FromTargetDirXY, {1, 0, 0});
  for (const Case& c : cases) {
    Set(SV::i_SpecialState, c.special);
    SetF(SV::f_Disintegrate, c.sand);
    SetV(SV::v_Sight, c.sight);
    i32 w = -7;
    SandMan_fn_ChooseTurnAction(soldier_, &w);
    EXPECT_EQ(w, WordOf(c.expect)) << c.expect;
  }
  i32 mask = 0;
  SandMan_fn_GetAttackMask(soldier_, &mask);
  EXPECT_EQ(mask, 2);
  Set(SV::b_SecondActionSet, 1);
  SandMan_fn_GetAttackMask(soldier_, &mask);
  EXPECT_EQ(mask, 16);
  Set(SV::b_SecondActionSet, 0);
  i32 w = 0;
  SandMan_fn_GetFaceAction(soldier_, &w);
  EXPECT_EQ(w, -1);
  Set(SV::i_StateFlags, 0x2000);
  SandMan_fn_GetFaceAction(soldier_, &w);
  EXPECT_EQ(w, WordOf(39));
}

// ---------------------------------------------------------------------------
// Decision routine of the fight.

// A candidate equal to the current action is applied again only with flag
// 0x02000000 or 0x04000000, restarted when the next item has flag 1.
TEST_F(SandManChoice, Decision3AppliesTheSameActionAgainOnlyWithItsFlags) {
  Target({1, 0, 0});
  InFightBand();
  SetV(SV::v_LayoutSlotPos, {3, 3, 0});
  Set(SV::b_GotoActive, 1);
  enemytest::SetCompanionFighting(target_, true);  // the slot test gives the move choice
  Set(SV::i_CellRight, 0x20);
  Set(SV::i_CellLeft, 0x20);
  struct Case {
    i32 flags;
    u16 next;
    bool applied;
    bool restart;
  };
  const Case cases[] = {{0x08000000, 0, false, false},
                        {0x08000000, 1, false, false},
                        {0x02000000, 0, true, false},
                        {0x02000000, 1, true, true},
                        {0x04000000, 0, true, false},
                        {0x04000000, 1, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.flags << " " << c.next);
    KitAction(19, 0, c.next);
    Play(19, true);
    const i32 same = c.flags | 0x20000 | 19;
    RegisterOnly({same});
    Set(SV::i_Action, same);
    Set(SV::i_ActionFlags, c.flags);
    Set(SV::b_ActionDone, 1);
    calls_.Clear();
    Run(kDecision3, 2);
    const auto sets = calls_.Named("SandMan_fn_SetAction");
    EXPECT_EQ(!sets.empty(), c.applied);
    if (!sets.empty()) {
      EXPECT_EQ(sets.back(),
                "SandMan_fn_SetAction " + W(soldier_) + " " + std::to_string(19 | (c.restart ? kRestart : 0)));
    }
  }
}

// Without a choice the no-action timer starts; after 0.5 s it is reported
// and set back to 0, and the next frame without a choice starts it again.
TEST_F(SandManChoice, Decision3NoActionTimer) {
  Target({1, 0, 0});
  InFightBand();
  RegisterOnly({});
  enemytest::SetCompanionFighting(target_, true);
  Set(SV::i_ActionFlags, 0);
  const struct {
    float now;
    float expect;
    size_t reported;
  } frames[] = {{100.0f, 100.0f, 0}, {100.3f, 100.0f, 0}, {100.6f, 0.0f, 1}, {100.7f, 100.7f, 1}};
  for (const auto& f : frames) {
    ENG_gf_GameTime = f.now;
    Run(kDecision3, 2);
    EXPECT_FLOAT_EQ(Float(SV::f_NoActionTime), f.expect) << f.now;
    EXPECT_EQ(Reports("AI Error: No action for 0.5 s"), f.reported) << f.now;
    EXPECT_EQ(Called("SandMan_fn_SetAction"), 0u);
  }
}

// A dead target with no new one, a failed chance and a free path turn: the
// soldier orders itself the kind-1 order (which puts row 599 on track 4).
// A new target found hands track 4 to the re-target; a won chance plays 41.
TEST_F(SandManChoice, Decision3WhenTheTargetDies) {
  Target({1, 0, 0});
  InFightBand();
  Register();
  TargetLife(0);
  OBJ_tdst_GameObject* next = Loose();
  struct Case {
    const char* name;
    u32 found;
    float chance;
    i32 turnFree;
    bool ownOrder, retarget, action41;
  };
  const Case cases[] = {
      {"own order", 0, 0.0f, 1, true, false, false},
      {"new target", plat::PtrToWord(next), 0.0f, 1, false, true, false},
      {"chance", 0, 200.0f, 1, false, false, true},
      {"path turn taken", 0, 0.0f, 0, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Target({1, 0, 0});
    Set(SV::o_NextTarget, 0);
    Instance()->apst_Tracks[4] = nullptr;
    // The list's search for an enemy (actor type 1) finds its layout
    // target, when it has one.
    Set(SV::i_ActorType, 1);
    if (c.found) {
      i32 layout = -1;
      MatrixLayout_AddTarget(list_, &layout, next);
    } else {
      MatrixLayout_RemoveTarget(list_, next);
    }
    soldiertest::SetQuietFrame(list_, c.turnFree);
    SetF(SV::f_Action41Chance, c.chance);
    calls_.Clear();
    Run(kDecision3, 2);
    EXPECT_EQ(calls_.Named("SandMan_fn_SetTarget").front(), "SandMan_fn_SetTarget " + W(soldier_) + " 0");
    EXPECT_EQ(Called("SandMan_fn_QueueOrder") == 1 && Called("SandMan_fn_ProcessOrder") == 1, c.ownOrder);
    EXPECT_EQ(Track(4) == Function(kRetarget), c.retarget);
    EXPECT_EQ(static_cast<u32>(Int(SV::o_NextTarget)), c.found);
    const auto sets = calls_.Named("SandMan_fn_SetAction");
    EXPECT_EQ(!sets.empty() && sets.front() == "SandMan_fn_SetAction " + W(soldier_) + " 41", c.action41);
  }
}

// ---------------------------------------------------------------------------
// Transition to the ordering node.

// While the path turn is taken only idle actions play; once it is free, with
// a current order, row 591 goes on track 2 and track 4 stops.
TEST_F(SandManChoice, Transition1WaitsForThePathTurn) {
  Register();
  OBJ_tdst_GameObject* node = Loose();
  Set(SV::msg_Order + 48, 2048);
  Set(SV::msg_Order, static_cast<i32>(plat::PtrToWord(node)));
  SetV(SV::msg_Order + 8, {4, 5, 0});
  Set(SV::i_Action, WordOf(19));
  Set(SV::b_ActionDone, 1);
  Play(19, true);
  soldiertest::SetQuietFrame(list_, false);
  for (i32 frame = 0; frame < 3; ++frame) {
    Set(SV::i_Action, WordOf(19));
    Set(SV::b_ActionDone, 1);
    Play(19, true);
    calls_.Clear();
    Run(kTransition1, 4);
    EXPECT_EQ(Track(4), Function(kTransition1));
    EXPECT_EQ(Track(2), nullptr);
    const auto sets = calls_.Named("SandMan_fn_SetAction");
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0], "SandMan_fn_SetAction " + W(soldier_) + " 0");
  }
  Set(SV::i_Action, WordOf(19));
  Set(SV::b_ActionDone, 1);
  Play(19, true);
  soldiertest::SetQuietFrame(list_, true);
  Set(SV::o_NextTarget, static_cast<i32>(plat::PtrToWord(Loose())));
  calls_.Clear();
  Run(kTransition1, 4);
  EXPECT_EQ(Int(SV::o_NextTarget), 0);
  EXPECT_EQ(Track(2), Function(kNavigate));
  EXPECT_EQ(Track(4), nullptr);
  EXPECT_EQ(static_cast<u32>(Int(SV::o_Goal)), plat::PtrToWord(node));
  EXPECT_EQ(Vector(SV::v_GoalPos).x, 4.0f);
  EXPECT_EQ(Int(SV::b_WeaponsDrawn), 1);
  EXPECT_EQ(Called("SandMan_fn_RequestPath"), 1u);
  EXPECT_EQ(Called("SandMan_fn_SetAction"), 0u);
}

// A soldier not yet fighting enters combat mode first, unless it is
// teleporting in (action 94 or 98).
TEST_F(SandManChoice, Transition1EntersCombatModeUnlessFighting) {
  Register();
  KitAction(98);
  soldiertest::SetQuietFrame(list_, false);
  struct Case {
    i32 mode, playing;
    bool enters;
  };
  const Case cases[] = {{1, 19, true}, {0, 19, true}, {3, 19, true}, {2, 19, false}, {1, 94, false}, {1, 98, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.playing);
    Set(SV::i_Mode, c.mode);
    Play(c.playing, true);
    calls_.Clear();
    Run(kTransition1, 4);
    EXPECT_EQ(Int(SV::i_Mode), c.enters ? 2 : c.mode);
  }
}

// ---------------------------------------------------------------------------
// Helpers and small track routines.

TEST_F(SandManChoice, ApplyHurtDamage) {
  struct Case {
    i32 type, reaction, costs, life, reserve;
    float damage;
    i32 expectLife, expectReserve;
  };
  const Case cases[] = {
      {4, 0, 1, 3, 2, 1.5f, 2, 2},     {4, 0, 1, 3, 2, 2.5f, 0, 2},    {4, 0, 1, 3, 2, 0.5f, 2, 2},
      {4, 0, 1, 0, 2, 0.0f, 0, 2},     {4, 0, 1, 0, 2, 0.5f, 0, 0},    {4, 0, 1, 3, 2, 1000.0f, 0, 0},
      {4, 3, 1, 3, 2, 0.5f, 0, 0},     {1, 0, 1, 3, 2, 0.0f, 0, 0},    {4, 0, 0, 1, 0, 1000.0f, 9, 4},
      {4, 0, 0, 1, 0, 0.5f, 9, 4},     {0, 0, 1, 3, 2, 1.0f, 3, 2},    {2, 0, 1, 3, 2, 1.0f, 3, 2},
      {4, 0, 1, 3, 2, 9.0f, 0, 2},
  };
  Set(SV::i_LifeMax, 9);
  Set(SV::i_LifeReserveStart, 4);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << " " << c.costs << " " << c.life << " " << c.damage);
    Set(SV::i_HurtType, c.type);
    Set(SV::i_HurtReaction, c.reaction);
    Set(SV::b_HitsCostLife, c.costs);
    Set(SV::i_Life, c.life);
    Set(SV::i_LifeReserve, c.reserve);
    SetF(SV::f_HurtDamage, c.damage);
    SandMan_fn_ApplyHurtDamage(soldier_);
    EXPECT_EQ(Int(SV::i_Life), c.expectLife);
    EXPECT_EQ(Int(SV::i_LifeReserve), c.expectReserve);
  }
}

TEST_F(SandManChoice, StartEndActionEmptiesBothCounters) {
  Register();
  Set(SV::i_Life, 5);
  Set(SV::i_LifeReserve, 3);
  Set(SV::a_Weapons + 4, static_cast<i32>(plat::PtrToWord(other_)));
  Set(SV::a_WeaponActive + 4, 1);
  SandMan_fn_StartEndAction(soldier_, 88);
  EXPECT_EQ(Int(SV::i_Life), 0);
  EXPECT_EQ(Int(SV::i_LifeReserve), 0);
  EXPECT_EQ(calls_.Named("SandMan_fn_SetAction").back(), "SandMan_fn_SetAction " + W(soldier_) + " 88");
  EXPECT_EQ(static_cast<u32>(Int(SV::i_ActionFlags)), static_cast<u32>(WordOf(88)) & 0xFF000000u);
  EXPECT_EQ(Int(SV::a_WeaponActive + 4), 0);
}

// Row 590 dies 7 s after the last landing (87, or 95 when the soldier turns
// to sand), else applies the order once on the ground.
TEST_F(SandManChoice, AwaitOrderDiesSevenSecondsAfterTheLastLanding) {
  Register();
  struct Case {
    float landed;
    float sand;
    i32 flags;
    i32 death;  // action, 0 none
    size_t processed;
  };
  const Case cases[] = {{93.0f, 0.0f, 0x2, 87, 0}, {93.0f, 0.5f, 0x2, 95, 0}, {93.1f, 0.0f, 0x2, 0, 1},
                        {93.1f, 0.0f, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.landed << " " << c.sand);
    SetF(SV::f_LandTime, c.landed);
    SetF(SV::f_Disintegrate, c.sand);
    Set(SV::i_StateFlags, c.flags);
    Set(SV::i_DeathState, 0);
    calls_.Clear();
    Run(kAwaitOrder, 2);
    const auto sets = calls_.Named("SandMan_fn_SetAction");
    if (c.death) {
      ASSERT_FALSE(sets.empty());
      EXPECT_EQ(sets.front(), "SandMan_fn_SetAction " + W(soldier_) + " " + std::to_string(c.death));
      EXPECT_EQ(Int(SV::i_DeathState), 1);
    } else {
      EXPECT_TRUE(sets.empty());
    }
    EXPECT_EQ(Called("SandMan_fn_DieAsSand"), c.death == 95 ? 1u : 0u);
    EXPECT_EQ(Called("SandMan_fn_ProcessOrder"), c.processed);
  }
}

// Row 593 outside animation state 2 lands only beyond 0.8 units from the
// jump's start and within 0.05 s of a ground contact.
TEST_F(SandManChoice, JumpLandsOnlyAwayFromItsStart) {
  Register();
  KitAction(4);
  struct Case {
    Vec at;
    float landed;
    bool lands;
  };
  const Case cases[] = {{{0.7f, 0, 0}, 100.0f, false}, {{0, 0.79f, 0}, 99.99f, false}, {{0.9f, 0, 0}, 99.97f, true},
                        {{0.9f, 0, 0}, 99.9f, false}, {{0, 0, 2}, 100.0f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.x << " " << c.at.z << " " << c.landed);
    SetV(SV::v_JumpStart, {0, 0, 0});
    SetV(SV::v_Position, c.at);
    SetF(SV::f_LandTime, c.landed);
    Set(SV::i_Action, WordOf(4));
    Play(4);
    calls_.Clear();
    Run(kJump, 3);
    EXPECT_EQ(Called("SandMan_fn_SetAction") == 1, c.lands);
    EXPECT_EQ(Called("SandMan_fn_GroundParticles") == 1, c.lands);
    EXPECT_EQ(Int(SV::b_ActionDone), 0);
  }
}

// The freeze order's action plays at most once in a soldier's life.
TEST_F(SandManChoice, FreezeActionPlaysOnce) {
  Register();
  Set(SV::i_FreezeAction, 130);
  Set(SV::b_Frozen, 1);
  SetF(SV::f_FreezeTime, 99.0f);
  SetV(SV::v_FreezePos, {3, 4, 0});
  Play(130);
  auto Freezes = [&]() {
    size_t n = 0;
    for (const std::string& c : calls_.Named("SandMan_fn_SetAction"))
      if (c == "SandMan_fn_SetAction " + W(soldier_) + " 130") ++n;
    return n;
  };
  calls_.Clear();
  for (i32 i = 0; i < 3; ++i) Run(kFrozen, 3);
  EXPECT_EQ(Freezes(), 1u);
  Vec p;
  AI_EvalFunc_OBJGetPosition_C(soldier_, &p);
  EXPECT_EQ(p.x, 3.0f);
  EXPECT_EQ(p.y, 4.0f);
  // Released, then a second freeze order: its action does not play again.
  Set(SV::b_Frozen, 0);
  Run(kFrozen, 3);
  EXPECT_EQ(Int(SV::b_ActionDone), 1);
  Set(SV::b_Frozen, 1);
  SetF(SV::f_FreezeTime, 99.0f);
  calls_.Clear();
  for (i32 i = 0; i < 3; ++i) Run(kFrozen, 3);
  EXPECT_EQ(Freezes(), 0u);
}

// ---------------------------------------------------------------------------
// Turning and target tracking.

// With a turn time the speed grows by dt x A up to M (A and M the action's
// values times the factor), then falls by 90 per second; with speed, turn
// time and turn-during-action all 0 the sight stays.
TEST_F(SandManChoice, TurnSpeedGrowsThenFalls) {
  const Vec east{1, 0, 0};
  AI_EvalFunc_OBJSetSightAndBanking_C(soldier_, &east, &kUpVec);
  SetV(SV::v_Sight, east);
  SetV(SV::v_WantedSight, {0, 1, 0});
  SetF(SV::f_TurnSpeedMax, 2.0f);
  SetF(SV::f_TurnAccel, 30.0f);
  SetF(SV::f_TurnTime, 0.5f);
  const float dt = 1.0f / 60.0f;
  float expect = 0.0f;
  for (i32 frame = 0; frame < 40; ++frame) {
    SandMan_fn_UpdateTurning(soldier_);
    if (Float(SV::f_TurnTime) > 0.0f) expect = std::min(expect + dt * 30.0f, 2.0f);
    else expect = std::max(expect - 90.0f * dt, 0.0f);
    ASSERT_NEAR(Float(SV::f_TurnSpeed), expect, 1e-5f) << frame;
    EXPECT_EQ(Float(SV::f_TurnFactor), 1.0f);
  }
  EXPECT_NEAR(Float(SV::f_TurnTime), 0.0f, 1e-6f);
  EXPECT_EQ(Float(SV::f_TurnSpeed), 0.0f);
  const Vec turned = Vector(SV::v_Sight);
  EXPECT_GT(turned.y, 0.0f);
  EXPECT_NEAR(turned.x * turned.x + turned.y * turned.y, 1.0f, 1e-5f);
  // Nothing left to turn with: the sight is kept for the frame.
  for (i32 frame = 0; frame < 5; ++frame) SandMan_fn_UpdateTurning(soldier_);
  EXPECT_EQ(Vector(SV::v_Sight).x, turned.x);
  EXPECT_EQ(Vector(SV::v_Sight).y, turned.y);
  EXPECT_GT(Float(SV::f_WantedSightAngle), 0.0f);
  // A running time scale stops the turn.
  SetF(SV::f_TurnTime, 0.5f);
  Set(SV::i_TimeScaleCount, 1);
  SandMan_fn_UpdateTurning(soldier_);
  EXPECT_EQ(Float(SV::f_TurnTime), 0.5f);
}

// The turn factor by action and approach, and near an obstacle.
TEST_F(SandManChoice, TurnFactor) {
  Attacks({{61, 2, 2}});
  // The approach runs with the direct link and property 0x1000000 both.
  struct Case {
    i32 action;
    bool near, link, property;
    float expect;
  };
  const Case cases[] = {{61, false, false, false, 2.0f}, {61, true, false, false, 2.0f},
                        {19, false, false, false, 1.0f}, {19, true, false, false, 1.3f},
                        {19, true, true, true, 1.2f},    {19, false, true, true, 1.0f},
                        {19, true, true, false, 1.3f},   {19, true, false, true, 1.3f}};
  for (const Case& c : cases) {
    Set(SV::i_Action, c.action);
    Set(SV::b_LinkDirect, c.link);
    Set(SV::i_Properties, c.property ? 0x1000000 : 0);
    Set(SV::i_CellFront, c.near ? 1 : 0);
    SandMan_fn_UpdateTurning(soldier_);
    EXPECT_EQ(Float(SV::f_TurnFactor), c.expect) << c.action << " " << c.near << " " << c.link << c.property;
  }
}

// Turned at once with either side set, the soldier never turns by more than
// 90 degrees.
TEST_F(SandManChoice, InstantSightEitherSideWithin90Degrees) {
  for (i32 i = 0; i < 16; ++i) {
    const float a = 0.3927f * static_cast<float>(i);
    const Vec sight{1, 0, 0};
    AI_EvalFunc_OBJSetSightAndBanking_C(soldier_, &sight, &kUpVec);
    SetV(SV::v_Sight, sight);
    SetV(SV::v_Position, {0, 0, 0});
    const Vec at{5.0f * std::cos(a), 5.0f * std::sin(a), 0};
    AI_EvalFunc_OBJSetPosition_C(target_, &at);
    SandMan_fn_SetSight(soldier_, target_, 1.0f, 1);
    const Vec now = Vector(SV::v_Sight);
    EXPECT_GE(now.x, -1e-5f) << i;
    EXPECT_EQ(Float(SV::f_TurnSpeed), 0.0f);
  }
}

// The same target keeps the layout slot; another drops it; no target clears
// the geometry.
TEST_F(SandManChoice, SetTargetKeepsTheSlotOnlyForTheSameTarget) {
  const Vec at{3, 4, 0};
  AI_EvalFunc_OBJSetPosition_C(target_, &at);
  SetV(SV::v_Position, {0, 0, 0});
  SandMan_fn_SetTarget(soldier_, target_);
  EXPECT_EQ(Vector(SV::v_ToTarget).x, 3.0f);
  EXPECT_NEAR(Vector(SV::v_ToTargetDir).y, 0.8f, 1e-6f);
  EXPECT_NEAR(Vector(SV::v_FromTargetDirXY).x, -0.6f, 1e-6f);
  Set(SV::i_LayoutSlot, 2);
  SetV(SV::v_LayoutSlotPos, {1, 1, 0});
  SandMan_fn_SetTarget(soldier_, target_);
  EXPECT_EQ(Int(SV::i_LayoutSlot), 2);
  EXPECT_EQ(Vector(SV::v_LayoutSlotPos).x, 1.0f);
  SandMan_fn_SetTarget(soldier_, Loose());
  EXPECT_EQ(Int(SV::i_LayoutSlot), -1);
  EXPECT_EQ(Vector(SV::v_LayoutSlotPos).x, 0.0f);
  SandMan_fn_SetTarget(soldier_, nullptr);
  EXPECT_EQ(Int(SV::o_Target), 0);
  EXPECT_EQ(Vector(SV::v_TargetPos).x, 0.0f);
  EXPECT_EQ(Vector(SV::v_FromTargetDir).x, 0.0f);
}

// The re-target takes the next target, keeps the old one as the previous,
// and hands track 2 to the fight decision.
TEST_F(SandManChoice, RetargetTakesTheNextTarget) {
  Register();
  Target({1, 0, 0});
  OBJ_tdst_GameObject* next = Loose();
  Set(SV::o_NextTarget, static_cast<i32>(plat::PtrToWord(next)));
  Set(SV::b_ActionDone, 1);
  Set(SV::i_Action, WordOf(19));
  Run(kRetarget, 4);
  EXPECT_EQ(static_cast<u32>(Int(SV::o_Target)), plat::PtrToWord(next));
  EXPECT_EQ(static_cast<u32>(Int(SV::o_PrevTarget)), plat::PtrToWord(target_));
  EXPECT_EQ(Int(SV::o_NextTarget), 0);
  EXPECT_EQ(Track(2), Function(kDecision3));
  EXPECT_EQ(Track(4), nullptr);
  EXPECT_EQ(Int(SV::b_WatchTarget), 1);
  EXPECT_EQ(Called("SandMan_fn_ResetSpeedHistory"), 1u);
  // While the current action may not be replaced the track waits (the fight
  // decision taken off track 2, so that only the re-target runs).
  Instance()->apst_Tracks[2] = nullptr;
  Set(SV::b_ActionDone, 0);
  Set(SV::o_NextTarget, static_cast<i32>(plat::PtrToWord(target_)));
  Run(kRetarget, 4);
  EXPECT_EQ(Track(4), Function(kRetarget));
  EXPECT_EQ(static_cast<u32>(Int(SV::o_Target)), plat::PtrToWord(next));
}

// ---------------------------------------------------------------------------
// The per-frame update.

constexpr u32 kUpdate = 0x32000875u;

// 20 s without moving (not paused, no special state, class neither 4096 nor
// 8192) drop the path and the move order; any of those keeps them.
TEST_F(SandManChoice, UpdateDropsThePathAfter20StillSeconds) {
  struct Case {
    const char* name;
    float still;
    i32 cls, special;
    bool paused, moved;
    bool dropped;
  };
  const Case cases[] = {
      {"20 s still", 20.0f, 0, 0, false, false, true},   {"19.9 s still", 19.9f, 0, 0, false, false, false},
      {"class 4096", 20.0f, 4096, 0, false, false, false}, {"class 8192", 20.0f, 8192, 0, false, false, false},
      {"special state", 20.0f, 0, 1, false, false, false}, {"paused", 20.0f, 0, 0, true, false, false},
      {"moved", 20.0f, 0, 0, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Vec at{1, 2, 0};
    AI_EvalFunc_OBJSetPosition_C(soldier_, &at);
    SetV(SV::v_Position, c.moved ? Vec{0, 2, 0} : at);
    SetF(SV::f_LastMoveTime, 100.0f - c.still);
    SetF(SV::f_LandTime, 100.0f);
    Set(SV::i_BehaviorClass, c.cls);
    Set(SV::i_SpecialState, c.special);
    Global()->mi_SequenceCount = c.paused ? 1 : 0;
    Set(SV::i_PathIndex, 3);
    Set(SV::b_DodgeMove, 1);
    calls_.Clear();
    Run(kUpdate, 0);
    EXPECT_EQ(Int(SV::i_PathIndex), c.dropped ? -1 : 3);
    EXPECT_EQ(Called("SandMan_fn_CancelGoto"), c.dropped ? 1u : 0u);
    const bool stamped = c.dropped || c.cls || c.paused || c.moved;
    EXPECT_EQ(Float(SV::f_LastMoveTime), stamped ? 100.0f : 100.0f - c.still);
    EXPECT_EQ(Vector(SV::v_Position).x, 1.0f);
  }
}

// While paused the landing time follows the clock, so the 10-s fall-out
// never fires; unpaused without ground for 10 s it does.
TEST_F(SandManChoice, UpdateWhilePausedNeverFallsOut) {
  Register();
  SetF(SV::f_LandTime, 100.0f);
  Global()->mi_SequenceCount = 1;
  for (i32 frame = 1; frame <= 12; ++frame) {
    ENG_gf_GameTime = 100.0f + 2.0f * static_cast<float>(frame);
    Run(kUpdate, 0);
    EXPECT_EQ(Float(SV::f_LandTime), ENG_gf_GameTime);
    EXPECT_FLOAT_EQ(Float(SV::f_AirTime), 2.0f);
  }
  EXPECT_EQ(Int(SV::i_Life), 3);
  EXPECT_EQ(Int(SV::i_DeathState), 0);
  Global()->mi_SequenceCount = 0;
  ENG_gf_GameTime += 9.9f;
  Run(kUpdate, 0);
  EXPECT_EQ(Int(SV::i_DeathState), 0);
  ENG_gf_GameTime += 0.2f;
  Run(kUpdate, 0);
  EXPECT_EQ(Int(SV::i_Life), 0);
  EXPECT_EQ(Int(SV::i_DeathState), 1);
}

// A living armed soldier with a target: the distance, height difference and
// slot geometry of the frame.
TEST_F(SandManChoice, UpdateTargetGeometry) {
  Register();
  const Vec origin{0, 0, 0};
  AI_EvalFunc_OBJSetPosition_C(soldier_, &origin);
  Set(SV::b_WeaponsDrawn, 1);
  SetF(SV::f_LandTime, 100.0f);
  Target({3, 4, 2});
  SetV(SV::v_LayoutSlotPos, {3, 0, 0});
  Set(SV::i_LayoutSlot, 1);
  Set(SV::b_CheckEveryFrame, 1);
  Run(kUpdate, 0);
  EXPECT_FLOAT_EQ(Float(SV::f_TargetDistXY), 5.0f);
  EXPECT_FLOAT_EQ(Float(SV::f_TargetHeightDiff), 2.0f);
  // The target holds no layout: the slot point is the soldier's own place
  // a hair towards the target, the target lies along (0.6, 0.8) from it.
  const Vec to = Vector(SV::v_ToTargetDir);
  EXPECT_NEAR(Float(SV::f_SlotCos), 0.6f * to.x + 0.8f * to.y, 1e-5f);
  EXPECT_EQ(Int(SV::b_CheckEveryFrame), 0);
  EXPECT_EQ(Int(SV::i_LayoutSlot), -1);
  const Vec slot = Vector(SV::v_LayoutSlotPos);
  EXPECT_FLOAT_EQ(slot.x, -0.0003f);
  EXPECT_FLOAT_EQ(slot.y, -0.0004f);
  EXPECT_EQ(Called("SandMan_fn_SmoothSpeed"), 1u);
  EXPECT_EQ(Called("SandMan_fn_UpdateLayoutPlacement"), 1u);
}

// Released from the freeze, the soldier resumes its stored action; once
// the freeze order's action has finished, layer 0 gets its saved weight back.
TEST_F(SandManChoice, FrozenResumesAndRestoresTheLayerWeight) {
  Register();
  Set(SV::b_Frozen, 0);
  Set(SV::i_ResumeAction, 19);
  Run(kFrozen, 3);
  EXPECT_EQ(calls_.Named("SandMan_fn_SetAction").back(), "SandMan_fn_SetAction " + W(soldier_) + " 19");
  EXPECT_EQ(Int(SV::i_ResumeAction), -1);
  EXPECT_EQ(Int(SV::i_PathIndex), -1);
  Set(SV::b_Frozen, 1);
  Set(SV::b_FreezeActionStarted, 1);
  SetF(SV::f_SavedLayerWeight, 0.4f);
  AI_EvalFunc_ANISetLayerWeight_C(soldier_, 0, 1.0f);
  Play(130, true);
  Run(kFrozen, 3);
  EXPECT_EQ(AI_EvalFunc_ANIGetLayerWeight_C(soldier_, 0), 0.4f);
  EXPECT_EQ(Int(SV::i_ActionFlags), 0x8000000);
}

// Contacts of the frame: a wall is remembered; another soldier pushes the
// soldier 0.2 s at speed 15 away from the contact point (and along its
// sight); a fighter in front facing it pushes at speed 10, else marks a face
// contact; its own target stops it on a block; any other object pushes
// 0.15 s at speed 1.
TEST_F(SandManChoice, UpdateContacts) {
  Register();
  Set(SV::b_WeaponsDrawn, 1);
  const Vec origin{0, 0, 0}, east{1, 0, 0}, west{-1, 0, 0};
  AI_EvalFunc_OBJSetPosition_C(soldier_, &origin);
  AI_EvalFunc_OBJSetSightAndBanking_C(soldier_, &east, &kUpVec);
  OBJ_tdst_GameObject* plain = Loose();
  OBJ_tdst_GameObject* fighter = Loose();
  const Vec ahead{2, 0, 0};
  AI_EvalFunc_OBJSetPosition_C(fighter, &ahead);
  AI_EvalFunc_OBJSetSightAndBanking_C(fighter, &west, &kUpVec);
  struct Case {
    const char* name;
    OBJ_tdst_GameObject* w;
    u32 userFlags;
    std::string push;  // the push asked for, empty none
    bool wall, face, stop;
  };
  const std::string s = W(soldier_);
  const Case cases[] = {
      {"wall", plain, 0, "", true, false, false},
      {"soldier", other_, 1, "SandMan_fn_StartPush " + s + " 3.5 0 0 0.200000003 15", false, false, false},
      {"fighter facing", fighter, 2, "SandMan_fn_StartPush " + s + " 3.5 0 0 0.200000003 10", false, false, false},
      {"target", target_, 1, "", false, false, true},
      {"other", plain, 1, "SandMan_fn_StartPush " + s + " 3.5 0 0 0.150000006 1", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ENG_gf_GameTime += 1.0f;
    SetF(SV::f_LandTime, ENG_gf_GameTime);
    Set(SV::o_Target, c.w == target_ ? static_cast<i32>(plat::PtrToWord(target_)) : 0);
    SetF(SV::f_LastWallTime, 0.0f);
    SetF(SV::f_FaceContactTime, 0.0f);
    AI_EvalFunc_OBJSetUserFlags_C(c.w, c.userFlags, 0xFFFFFFFFu & ~c.userFlags);
    World()->l_NbReports = 0;
    COL_tdst_Report& r = World()->dst_Reports[World()->l_NbReports++];
    r = COL_tdst_Report{};
    r.pst_A = soldier_;
    r.pst_B = c.w;
    r.st_Point = Vec{-1, 0, 0};
    r.st_Normal = Vec{1, 0, 0};
    r.ul_Flags = 0x80;
    calls_.Clear();
    Run(kUpdate, 0);
    World()->l_NbReports = 0;
    const auto pushes = calls_.Named("SandMan_fn_StartPush");
    EXPECT_EQ(pushes, c.push.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.push});
    EXPECT_EQ(Float(SV::f_LastWallTime) == ENG_gf_GameTime, c.wall);
    EXPECT_EQ(Vector(SV::v_WallNormal).x, c.wall ? 1.0f : 0.0f);
    EXPECT_EQ(Int(SV::b_StopOnBlock), c.stop ? 1 : 0);
  }
  EXPECT_EQ(static_cast<u32>(Int(SV::o_LastPusher)), plat::PtrToWord(other_));
}

// The frame's procedures in their order; the block and attack wishes every
// 5th frame; a report other than the ground contact does not keep the
// soldier from falling out.
TEST_F(SandManChoice, UpdateCallsTheFrameProceduresInOrder) {
  Register();
  Set(SV::b_WeaponsDrawn, 1);
  SetF(SV::f_LandTime, 100.0f);
  calls_.Clear();
  Run(kUpdate, 0);
  const std::string s = W(soldier_);
  std::vector<std::string> bookkeeping;
  const std::set<std::string> names = {
      "SandMan_fn_PushOutOfBlockedCell", "SandMan_fn_CheckAllowedZone", "SandMan_fn_ReadSurroundings",
      "SandMan_fn_UpdateMoveFlags",      "SandMan_fn_UpdateTeleportRequest", "SandMan_fn_UpdateFastForwardDelay",
      "SandMan_fn_UpdateTimeScale",      "SandMan_fn_UpdateTeleportFx",     "SandMan_fn_UpdateScreenPulse",
      "SandMan_fn_UpdateMound",          "SandMan_fn_UpdateSliceBeam",      "SandMan_fn_UpdateWeaponFade",
      "SandMan_fn_UpdatePush",           "SandMan_fn_UpdateWounds",         "SandMan_fn_CheckGotoReached",
      "SandMan_fn_CheckHitSequenceTimeout", "SandMan_fn_UpdateCellMark"};
  for (const std::string& c : calls_.calls)
    if (names.count(c.substr(0, c.find(' ')))) bookkeeping.push_back(c.substr(0, c.find(' ')));
  EXPECT_EQ(bookkeeping,
            (std::vector<std::string>{"SandMan_fn_PushOutOfBlockedCell", "SandMan_fn_CheckAllowedZone",
                                      "SandMan_fn_ReadSurroundings", "SandMan_fn_UpdateMoveFlags",
                                      "SandMan_fn_UpdateTeleportRequest", "SandMan_fn_UpdateFastForwardDelay",
                                      "SandMan_fn_UpdateTimeScale", "SandMan_fn_UpdateTeleportFx",
                                      "SandMan_fn_UpdateScreenPulse", "SandMan_fn_UpdateMound",
                                      "SandMan_fn_UpdateSliceBeam", "SandMan_fn_UpdateWeaponFade",
                                      "SandMan_fn_UpdatePush", "SandMan_fn_UpdateWounds", "SandMan_fn_CheckGotoReached",
                                      "SandMan_fn_CheckHitSequenceTimeout", "SandMan_fn_UpdateCellMark"}));
  calls_.Clear();
  // Ten frames that do not wrap the 8-bit frame counter, whatever earlier
  // worlds left in it.
  AI_guc_FrameCounter = 0;
  for (i32 frame = 0; frame < 10; ++frame) {
    ++AI_guc_FrameCounter;
    Run(kUpdate, 0);
  }
  EXPECT_EQ(Called("SandMan_fn_UpdateBlockWish"), 2u);
  EXPECT_EQ(Called("SandMan_fn_UpdateAttackWish"), 2u);
  EXPECT_EQ(Called("SandMan_fn_ScanAllies"), 2u);
  // Ten seconds after the last landing with only another kind of report.
  ENG_gf_GameTime = 110.5f;
  World()->l_NbReports = 0;
  COL_tdst_Report& r = World()->dst_Reports[World()->l_NbReports++];
  r = COL_tdst_Report{};
  r.pst_A = soldier_;
  r.pst_B = Loose();
  r.ul_Flags = 0x1;
  Run(kUpdate, 0);
  World()->l_NbReports = 0;
  EXPECT_EQ(Int(SV::i_DeathState), 1);
}

// ---------------------------------------------------------------------------
// Approach while the run (action 3) is under way.

// A soldier between the near and the far distance keeps running (action 3)
// only once the run has played more than half its frames; on the target the
// far distance already covers it.
TEST_F(SandManChoice, ApproachKeepsRunningPastHalfItsFrames) {
  Register();
  grid_.Load(kGrid);  // the path's end is found by grid cells
  Target();
  struct Case {
    const char* name;
    Vec destination, position;
    i32 current;
    u16 frames;
    float frame;
    i32 expect;
    i32 front = 0, waypoint = 0;  // both cells blocked (no path): the idle action
    i32 pathEnd = 0;              // at the path end: the idle action
  };
  const Case cases[] = {
      {"run past half", {9, 9, 0}, {9, 7, 0}, 3, 40, 21.0f, WordOf(3)},
      {"run at half", {9, 9, 0}, {9, 7, 0}, 3, 40, 20.0f, WordOf(19) | kRestart},
      {"run just begun", {9, 9, 0}, {9, 7, 0}, 3, 40, 2.0f, WordOf(19) | kRestart},
      {"run without frames", {9, 9, 0}, {9, 7, 0}, 3, 0, 0.0f, WordOf(19) | kRestart},
      {"walk past half", {9, 9, 0}, {9, 7, 0}, 19, 40, 30.0f, WordOf(19) | kRestart},
      {"run past half, within near", {9, 9, 0}, {9, 7.6f, 0}, 3, 40, 30.0f, WordOf(19) | kRestart},
      {"on the target, run past half", {0, 0, 0}, {2.3f, 0, 0}, 3, 40, 30.0f, WordOf(19) | kRestart},
      {"front blocked, no path", {9, 9, 0}, {9, 7, 0}, 3, 40, 30.0f, WordOf(0), 0x20, 0x20},
      {"front blocked, the way point free", {9, 9, 0}, {9, 7, 0}, 3, 40, 30.0f, WordOf(3), 0x20, 0},
      {"the way point blocked, the front free", {9, 9, 0}, {9, 7, 0}, 3, 40, 30.0f, WordOf(3), 0, 0x20},
      {"at the path end", {9, 9, 0}, {9, 7, 0}, 3, 40, 30.0f, WordOf(0), 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    modtest::StageLayer0(soldier_, c.frames, c.frame);
    Set(SV::i_CellFront, c.front);
    Set(SV::i_WaypointCell, c.waypoint);
    // Walking a path to the destination, or at its end (no path left).
    Set(SV::i_PathIndex, c.pathEnd ? -1 : 0);
    Set(SV::i_Action, WordOf(c.current));
    SetV(SV::a_PathPoints + 4, c.destination);
    SetV(SV::v_Position, c.position);
    i32 w = -7;
    SandMan_fn_ChooseApproachAction(soldier_, &w, 0);
    EXPECT_EQ(w, c.expect);
  }
}

// ---------------------------------------------------------------------------
// Best action while moving to a goal.

// What keeps the current word g, and the order in which a new one is
// chosen. The soldier stands 9 units from its destination, the target, so
// the approach answers the run (action 3); the decision category is stored
// only when the soldier is at the end of its path with a target.
TEST_F(SandManChoice, BestActionAtPoint) {
  Attacks({{60, 2.0f, 0x1}});
  Register();
  grid_.Load(kGrid);  // the path's end is found by grid cells
  KitAction(23);
  KitAction(25);
  constexpr i32 kFlagged = 0x01000000;
  enum Setup { kNone, kLocked, kNoTarget, kNoTargetIdle, kAction7, kJump, kCooldown, kFaceContact, kPathEnd };
  struct Case {
    const char* name;
    i32 g;
    bool finished;
    i32 stateFlags, special;
    Setup setup;
    i32 expect;  // action number, or -1 for g itself
    i32 decision;
  };
  const Case cases[] = {
      {"scene locked", 19, true, 0, 0, kLocked, -1, 77},
      {"attack replaced, whatever the flags", 60, false, 0x40000, 0, kNone, 3, 77},
      {"close attack running", 23, false, 0, 0, kNone, -1, 77},
      {"close attack finished", 23, true, 0x40000, 0, kNone, 3, 77},
      {"reaction running", 25, false, 0, 0, kNone, -1, 77},
      {"reaction finished", 25, true, 0, 0, kNone, 3, 77},
      {"held by 0x40000", 19, true, 0x40000, 0, kNone, -1, 77},
      {"held by 0x2000", 19, true, 0x2000, 0, kNone, -1, 77},
      {"held by 0x4000", 19, true, 0x4000, 0, kNone, -1, 77},
      {"held by a special state", 19, true, 0, 2, kNone, -1, 77},
      {"free", 19, false, 0, 0, kNone, 3, 77},
      {"no target, idle property", 19, false, 0, 0, kNoTargetIdle, 0, 77},
      {"no target", 19, false, 0, 0, kNoTarget, 1, 77},
      {"action 7", 19, false, 1 << 23, 0, kAction7, 7, 77},
      {"jump", 19, false, 1 << 22, 0, kJump, 4, 77},
      {"cooldown", 19, false, 0, 0, kCooldown, 50, 77},
      {"face contact", 19, false, 0, 0, kFaceContact, 0, 77},
      {"path end, decision stored", 19, false, 0, 0, kPathEnd, 0, 210},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    calls_.answers.clear();
    enemytest::SetCompanionFighting(target_, true);
    Global()->mi_SequenceCount = c.setup == kLocked ? 1 : 0;
    Target();
    SetV(SV::a_PathPoints + 4, {0, 0, 0});
    SetV(SV::v_Position, {9, 0, 0});
    const Vec at{9, 0, 0};
    AI_EvalFunc_OBJSetPosition_C(soldier_, &at);
    Set(SV::i_Properties, 0);
    Set(SV::b_CanLeap, 0);
    Set(SV::b_LinkDirect, 0);
    SetF(SV::f_CooldownRange, 0.0f);
    SetF(SV::f_FaceContactTime, 0.0f);
    Set(SV::i_Decision, 77);
    if (c.setup == kNoTarget || c.setup == kNoTargetIdle) Set(SV::o_Target, 0);
    if (c.setup == kNoTargetIdle) Set(SV::i_Properties, 0x10000000);
    if (c.setup == kAction7 || c.setup == kJump) Set(SV::b_CanLeap, 1);
    if (c.setup == kJump) Set(SV::b_LinkDirect, 1);
    if (c.setup == kCooldown) SetF(SV::f_CooldownRange, 200.0f);
    if (c.setup == kFaceContact) SetF(SV::f_FaceContactTime, ENG_gf_GameTime);
    // On its way (the destination 9 cells off), or at the path's end.
    Set(SV::i_PathIndex, c.setup == kPathEnd ? -1 : 0);
    Set(SV::i_StateFlags, c.stateFlags);
    Set(SV::i_SpecialState, c.special);
    Play(19, c.finished);
    const i32 g = kFlagged | c.g;
    i32 w = 0;
    SandMan_fn_GetBestActionAtPoint(soldier_, &w, g, 0);
    EXPECT_EQ(w, c.expect == -1 ? g : WordOf(c.expect));
    EXPECT_EQ(Int(SV::i_Decision), c.decision);
  }
  Global()->mi_SequenceCount = 0;
}

// ---------------------------------------------------------------------------
// Decision routine of the goal variant.

// Which orders the routine gives itself, and when it goes on to the action
// choice (here action 7, which the soldier may always use).
TEST_F(SandManChoice, Decision2Orders) {
  Register();
  enum Setup { kNone, kDead, kNotFighting, kLocked, kApproach, kZone };
  struct Case {
    const char* name;
    Setup setup;
    i32 pending, turnFree, targetAlive, found, pathEnd, hasPath;
    size_t follow, process, queue;
    const char* pick;  // arguments of the order choice, "" when none
    const char* bestPosOf;  // "target", "goal" or "" (no path asked)
    bool applied;
  };
  const Case cases[] = {
      {"dead", kDead, 0, 1, 1, 0, 0, 1, 0, 0, 0, "", "", false},
      {"not fighting", kNotFighting, 0, 1, 1, 0, 0, 1, 0, 0, 0, "", "", false},
      {"scene locked", kLocked, 0, 1, 1, 0, 0, 1, 0, 0, 0, "", "", false},
      {"pending order", kApproach, 1, 1, 1, 0, 0, 1, 0, 1, 0, "", "", false},
      {"pending order, path turn taken", kApproach, 1, 0, 1, 0, 0, 1, 1, 0, 0, "", "", true},
      {"may neither approach nor chase", kNone, 0, 1, 1, 0, 0, 1, 1, 1, 0, "1 1", "", false},
      {"same, path turn taken", kNone, 0, 0, 1, 0, 0, 1, 1, 0, 0, "", "", true},
      {"target dead, another found", kApproach, 0, 1, 0, 1, 0, 1, 3, 0, 0, "", "goal", true},
      {"target dead, none found", kApproach, 0, 1, 0, 0, 0, 1, 1, 1, 0, "1 0", "", false},
      {"target dead, path turn taken", kApproach, 0, 0, 0, 1, 0, 1, 1, 0, 0, "", "", true},
      {"fights in its zone", kZone, 0, 1, 1, 0, 0, 1, 1, 1, 1, "0 1", "", false},
      {"at the path end", kApproach, 0, 1, 1, 0, 1, 1, 2, 0, 0, "", "target", true},
      {"no path, may approach", kApproach, 0, 1, 1, 0, 0, 0, 2, 0, 0, "", "goal", true},
      {"approaching on its path", kApproach, 0, 1, 1, 0, 0, 1, 1, 0, 0, "", "", true},
  };
  grid_.Load(kGrid);
  // A path asked for is walked at once: one more FollowPath in the rows
  // that ask for one.
  OBJ_tdst_GameObject* next = Loose();
  Actor_Manager_AddActor(registry_, 0, next);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Global()->mi_SequenceCount = c.setup == kLocked ? 1 : 0;
    Set(SV::i_Life, c.setup == kDead ? 0 : 3);
    Set(SV::i_Mode, c.setup == kNotFighting ? 1 : 2);
    Target({1, 0, 0});
    Set(SV::o_Goal, 0);
    Set(SV::b_ZoneFight, 0);
    if (c.setup == kApproach || c.setup == kZone) {
      InFightBand();
      Set(SV::o_Goal, static_cast<i32>(plat::PtrToWord(other_)));
    }
    if (c.setup == kZone) Set(SV::b_ZoneFight, 1);
    Set(SV::o_NextTarget, static_cast<i32>(plat::PtrToWord(next)));
    Set(SV::b_CanLeap, 1);
    Set(SV::i_StateFlags, 1 << 23);
    SetF(SV::f_LandTime, ENG_gf_GameTime);
    Set(SV::i_Action, WordOf(19));
    Set(SV::i_ActionFlags, 0);
    Set(SV::b_ActionDone, 0);
    Play(19, true);
    calls_.answers.clear();
    enemytest::SetCompanionFighting(target_, true);
    Set(SV::i_PendingOrderId, c.pending ? 2048 : 0);
    soldiertest::SetQuietFrame(list_, c.turnFree);
    // The target's life; the hero-side actor `next` stands 5 units away,
    // within reach when one is to be found.
    TargetLife(c.targetAlive);
    SetV(SV::v_Position, {5, 0, 0});
    SetF(SV::f_EntrySpeed, c.found ? 100.0f : 0.0f);
    // At the path's end: no path; else a way point 4 cells off, which the
    // navigation bit needs to be non-zero.
    Set(SV::i_PathIndex, c.pathEnd ? -1 : 0);
    SetV(SV::a_PathPoints + 4, c.hasPath ? Vec{9, 0, 0} : Vec{0, 0, 0});
    Set(SV::i_NavFlags, c.hasPath ? 0 : 0x2);
    calls_.Clear();
    Run(kDecision2, 2);
    EXPECT_EQ(Called("SandMan_fn_FollowPath"), c.follow);
    EXPECT_EQ(Called("SandMan_fn_ProcessOrder"), c.process);
    EXPECT_EQ(Called("SandMan_fn_QueueOrder"), c.queue);
    const auto picks = calls_.Named("SandMan_fn_PickOrder");
    if (*c.pick) {
      ASSERT_EQ(picks.size(), 1u);
      EXPECT_EQ(picks[0], "SandMan_fn_PickOrder " + W(soldier_) + " " + c.pick);
    } else {
      EXPECT_TRUE(picks.empty());
    }
    const auto asked = calls_.Named("SandMan_fn_GetBestTargetPos");
    if (*c.bestPosOf) {
      OBJ_tdst_GameObject* of = std::string(c.bestPosOf) == "goal" ? other_ : target_;
      ASSERT_EQ(asked.size(), 1u);
      EXPECT_EQ(asked[0], "SandMan_fn_GetBestTargetPos " + W(soldier_) + " " + W(of));
      EXPECT_EQ(Called("SandMan_fn_RequestPath"), 1u);
    } else {
      EXPECT_EQ(Called("SandMan_fn_RequestPath"), 0u);
    }
    if (c.found && c.turnFree) {
      EXPECT_EQ(Int(SV::o_Target), static_cast<i32>(plat::PtrToWord(next)));
    }
    const auto sets = calls_.Named("SandMan_fn_SetAction");
    EXPECT_EQ(!sets.empty(), c.applied);
  }
  Global()->mi_SequenceCount = 0;
}

// The action choice by the current action's flags: applied at once without
// handling flags, else only once the action is done; an action that must
// finish is kept until it has; without any choice the no-action timer runs.
TEST_F(SandManChoice, Decision2ActionChoiceByFlags) {
  Register();
  Target({1, 0, 0});
  struct Case {
    const char* name;
    i32 flags;
    bool finished, done, registered;
    bool applied, noAction;
  };
  const Case cases[] = {
      {"no handling flags", 0, false, false, true, true, false},
      {"no handling flags, nothing chosen", 0, false, false, false, false, true},
      {"replaceable, done", 0x08000000, false, true, true, true, false},
      {"replaceable, not done", 0x08000000, false, false, true, false, false},
      {"again, done", 0x02000000, false, true, true, true, false},
      {"again, not done", 0x02000000, false, false, true, false, false},
      {"until finished, running", 0x04000000, false, true, true, false, false},
      {"until finished, finished", 0x04000000, true, true, true, true, false},
      {"replaceable, nothing chosen", 0x08000000, false, true, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.registered)
      Register();
    else
      RegisterOnly({});
    calls_.answers.clear();
    soldiertest::SetQuietFrame(list_, false);
    Set(SV::b_CanLeap, 1);
    Set(SV::i_StateFlags, 1 << 23);
    SetF(SV::f_LandTime, ENG_gf_GameTime);
    Set(SV::i_Action, 0x08000000 | 19);
    Set(SV::i_ActionFlags, c.flags);
    Set(SV::b_ActionDone, c.done ? 1 : 0);
    SetF(SV::f_NoActionTime, 0.0f);
    Play(19, c.finished);
    calls_.Clear();
    Run(kDecision2, 2);
    const auto sets = calls_.Named("SandMan_fn_SetAction");
    EXPECT_EQ(!sets.empty(), c.applied);
    if (!sets.empty()) {
      EXPECT_EQ(sets.back(), "SandMan_fn_SetAction " + W(soldier_) + " 7");
    }
    EXPECT_EQ(Float(SV::f_NoActionTime) == ENG_gf_GameTime, c.noAction);
  }
}

}  // namespace

}  // namespace sand_man_choice_test
