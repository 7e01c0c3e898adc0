// The sand soldier's action words, action setter, animation frequency,
// stances, behaviour switching, interruption level and action-choice
// queries, called on a soldier of a small world: an action kit whose slots
// hold the numbers used (the animation's action and item flags read back),
// the level state object (scene lock, level flags) and an actor list whose
// layout variables the tests write. The procedures' calls are seen through
// the call log; the soldier's reports reach it as "AI_ModelErrorReport
// <text>".
#include <cmath>
#include <functional>
#include <tuple>

#include "ai/library/ai_act.h"
#include "ai/library/ai_ani.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_obj.h"
#include "engine/ani/ani.h"
#include "models/managers/actor_list/actor_list_vars.h"
#include "models/managers/actor_list/matrix_layout_vars.h"
#include "models/managers/global/global.h"
#include "models/enemies/sand_man/sand_man.h"
#include "models/enemies/sand_man/sand_man_vars.h"
#include "platform/crt.h"
#include "models/enemies/sand_grid_map.h"
#include "models/runtime/small_model_world.h"
#include "models/enemies/soldier_files.h"

extern const MOD_tdst_LinkTable MOD_gst_SandManLinkTable;

namespace sand_man_actions_test {

namespace {

using Strings = std::vector<std::string>;
using Words = std::map<std::string, std::vector<u32>>;
namespace SV = SandManVar;
using Vec = MATH_tdst_Vector;

constexpr u32 kList = 0x08002717u;
constexpr u32 kListModel = 0x6E510000u, kListVars = 0x6E510001u, kListInstance = 0x6E510002u;
constexpr u32 kDecision3 = 0x320007c0u;
// The track-3 routines of the behaviour table.
constexpr u32 kStandKey = 0x320007d3u, kIdleKey = 0x320007c6u, kAttackKey = 0x320007beu, kTeleportKey = 0x32001f76u,
              kMoveKey = 0x320007c2u;
const std::vector<u32> kBehaviourKeys = {
    0x320007d3u, 0x320007d4u, 0x320007d2u, 0x32001f76u, 0x320007c6u, 0x320007beu, 0x320007c2u, 0x320007c1u,
    0x320007bfu, 0x320012afu, 0x320007c3u, 0x320007d1u, 0x320007d0u, 0x32000da7u, 0x320012b5u, 0x320007c9u,
    0x320017f5u, 0x320012b3u, 0x320012aeu, 0x320017f4u, 0x3200319fu, kDecision3};
constexpr i32 kRestart = static_cast<i32>(0x80000000u);

u32 F(float f) { return aitool::FloatWord(f); }
std::string W(const void* p) { return std::to_string(plat::PtrToWord(p)); }
u32 U(i32 v) { return static_cast<u32>(v); }

class SandManActions : public smalltest::SmallModelWorld {
 protected:
  void AddFiles(bigtool::BigFileBuilder& b) override { WriteGlobalObject(b); }
  void TearDown() override {
    grid_.Free();
    WOR_gpst_CurrentWorld = savedWorld_;
    SmallModelWorld::TearDown();
  }
  static constexpr u32 kGrid = 0x6E510100u;
  sandgrid::Loaded grid_;

  // A soldier with the data words, the level state object and the actor
  // list; an action kit of 600 empty slots.
  void Load(const Words& data = {}) {
    extraFiles_.push_back({kList, {0, 0, 0, 0}});
    extraWriter_ = [](bigtool::BigFileBuilder& b) {
      sandgrid::Write(b, kGrid);
      aitool::Vars v;
      std::string error;
      const std::vector<aitool::LayoutVar> rows = soldiertest::ActorListLayout();
      EXPECT_TRUE(aitool::LayoutVars(rows, &v, &error)) << error;
      b.AddFile(kListVars, aitool::VarsFile(v));
      b.AddFile(kListModel, aitool::ModelFile({{kListVars, ".ova"}}));
      b.AddFile(kListInstance, aitool::InstanceFile(kListModel, 0));
      soldiertest::WriteSpawner(b);
    };
    const std::vector<modtest::Row> rows = soldiertest::SandManRows();
    LoadModel(SANDMAN_gst_Model, data, rows, {0, 0, 0, 0, 0}, 1, kBehaviourKeys);
    soldier_ = hero_;
    vars_ = Instance()->pc_VarsBuffer.get();
    LoadGlobalObject();
    list_ = Object(AI_LoadUniverseInstance(kListInstance));
    LOA_AddAddress(BIG_KeyToPos(kList), list_);
    savedWorld_ = WOR_gpst_CurrentWorld;
    WOR_gpst_CurrentWorld = World();
    ENG_gf_GameTime = 100.0f;
    Set(SV::o_Self, static_cast<i32>(plat::PtrToWord(soldier_)));
    soldier_->ul_IdentityFlags |= OBJ_C_IdentityFlag_Anims;
    if (!soldier_->pst_Body->pst_VisualOrAnim) soldier_->pst_Body->pst_VisualOrAnim = ANI_Create();
    constexpr u32 n = 600;
    auto* kit = static_cast<ACT_tdst_ActionKit*>(MEM_AllocZeroed(8 + 4 * n));
    kit->uw_NbActions = n;
    kit->uw_RefCount = 1;
    Anim()->pst_ActionKit = kit;
    Anim()->apst_Layers[0].pst_Layer = ANI_CreateLayer(soldier_);
    calls_.Clear();
    calls_.answers.clear();
  }

  // Kit slot `action` holds an action of one item with these flags.
  void KitAction(i32 action, u32 flags = 0) {
    auto* act = static_cast<ACT_tdst_Action*>(MEM_AllocZeroed(4 + sizeof(ACT_tdst_ActionItem)));
    act->uc_NbItems = 1;
    act->uc_LoopItem = 255;
    act->uw_RefCount = 1;
    act->ast_Items[0].uc_CustomFlags = static_cast<u8>(flags);
    act->ast_Items[0].uc_Repeat = 1;
    Anim()->pst_ActionKit->apst_Actions[action] = act;
  }
  void KitActions(std::initializer_list<i32> actions) {
    for (i32 a : actions) KitAction(a);
  }
  ANI_tdst_Anim* Anim() { return OBJ_pst_GetAnim(soldier_); }
  i32 Playing() { return AI_EvalFunc_ACTGetAction_C(soldier_); }
  // The animation plays the action (a kit action), finished or not.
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
  float Layer() { return AI_EvalFunc_ANIGetLayerWeight_C(soldier_, 0); }
  void SetLayer(float f) { AI_EvalFunc_ANISetLayerWeight_C(soldier_, 0, f); }

  i32 Int(u32 at) const { return MOD_GetInt(vars_, at); }
  float Float(u32 at) const { return MOD_GetFloat(vars_, at); }
  // The soldier's owner: a spawner with child spawners started under it and
  // entries still to kill.
  OBJ_tdst_GameObject* OwnerSpawner(i32 children, i32 remaining = 0) {
    OBJ_tdst_GameObject* o = LooseEnemy(soldiertest::kSpawnerInstance);
    MOD_SetInt(soldiertest::SpawnerVars(o), SPAWNER_C_Children, children);
    MOD_SetInt(soldiertest::SpawnerVars(o), SPAWNER_C_Total, remaining);
    Set(SV::o_Owner, static_cast<i32>(plat::PtrToWord(o)));
    return o;
  }
  void SetHub(u32 at, i32 v) { soldiertest::SetHub(list_, at, v); }
  void Set(u32 at, i32 v) { MOD_SetInt(vars_, at, v); }
  void SetF(u32 at, float v) { MOD_SetFloat(vars_, at, v); }
  void SetV(u32 at, Vec v) { MOD_SetVector(vars_, at, &v); }
  void SetAt(u32 array, i32 i, i32 v) { Set(array + 4 + 4 * static_cast<u32>(i), v); }
  void SetAtF(u32 array, i32 i, float v) { SetF(array + 4 + 4 * static_cast<u32>(i), v); }
  void Attacks(std::initializer_list<i32> actions) {
    i32 i = 0;
    for (i32 a : actions) SetAt(SV::a_AttackActions, i++, a);
  }
  void Idles(i32 a, i32 b = -1, i32 c = -1) {
    SetAt(SV::a_IdleActions, 0, a);
    SetAt(SV::a_IdleActions, 1, b);
    SetAt(SV::a_IdleActions, 2, c);
  }
  void Register() { SandMan_fn_RegisterActions(soldier_); }
  i32 WordOf(i32 action) {
    i32 w = 0;
    SandMan_fn_GetActionWord(soldier_, &w, action);
    return w;
  }
  Global_tdst_Vars* Global() { return Global_Vars(global_->pst_Behaviour->pst_AIInstance); }
  void Scene(bool locked) { Global()->mi_SequenceCount = locked ? 1 : 0; }
  OBJ_tdst_GameObject* Target() { return MOD_Object(MOD_GetObjectWord(vars_, SV::o_Target)); }
  AI_tdst_Function* Track(i32 t) const { return Instance()->apst_Tracks[t].get(); }
  // The reports whose text starts with `text`.
  size_t Reports(const std::string& text) const {
    size_t n = 0;
    for (const std::string& c : calls_.Named("AI_ModelErrorReport"))
      if (c.rfind("AI_ModelErrorReport " + text, 0) == 0) ++n;
    return n;
  }
  size_t Called(const std::string& name) const { return calls_.Named(name).size(); }
  std::string S() const { return W(soldier_); }
  u8* ListVars() { return list_->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(); }
  // The actor list's side of the soldier's attack turn on the target: with
  // `open` the target is a layout target whose slot 0 the soldier holds,
  // attacking at priority 100, with a token free; else the target is not in
  // the layout (the list reports it and refuses).
  void AttackTurn(OBJ_tdst_GameObject* target, bool open) {
    if (!open) return;
    matrixlayout::Vars l = Layout();
    l.Target(0) = plat::PtrToWord(target);
    l.LayoutCount(0) = 1;
    l.Holder(0, 0) = plat::PtrToWord(soldier_);
    l.State(0, 0) = 1;
    l.Use(0, 0) = 100;
    MOD_SetInt(ListVars(), ACTORLIST_C_TokenFree, 1);
  }
  // Whether the soldier asked the list for its turn: a grant draws slot 0's
  // priority anew; a target outside the layout is reported.
  bool AskedTurn() {
    size_t reported = 0;
    for (const std::string& c : calls_.Named("AIC_ReportError"))
      if (c.rfind("AIC_ReportError Invalid actor. Not found in MAtrixLayout", 0) == 0) ++reported;
    return reported > 0 || (Layout().Target(0) != 0 && Layout().Use(0, 0) != 100);
  }
  // The list's time mark of layout target 0, `ago` seconds before now.
  void TargetMarked(float ago) {
    u8* v = ListVars();
    actorlist::Hub(v, v).MarkTime(0) = ENG_gf_GameTime - ago;
  }
  // The soldier's target: a plain object of the world at the point.
  OBJ_tdst_GameObject* GiveTarget(Vec at = {0, 0, 0}) {
    OBJ_tdst_GameObject* t = Loose();
    AI_EvalFunc_OBJSetPosition_C(t, &at);
    Set(SV::o_Target, static_cast<i32>(plat::PtrToWord(t)));
    return t;
  }
  // The object's sphere (0.5 m) answers as zone 2 at the place, in the
  // world's zone table.
  void Queryable(OBJ_tdst_GameObject* o, Vec at) {
    OBJ_pst_GetAbsoluteMatrix(o)->T = at;
    COL_tdst_ZoneSet* set = o->pst_Behaviour->pst_Collision->pst_Zones.get();
    set->pst_Model->puc_NumberTable[2] = 0;
    plat::WordToPtr<COL_tdst_Zone>(set->p_Slots[0])->uc_Flags |= 0x04;
    o->ul_StatusFlags |= OBJ_C_StatusFlag_Ready;
    o->ul_StatusFlags &= ~OBJ_C_StatusFlag_Active;
    WOR_ActivateObject(o, World());
  }
  // An object (without a script) whose zone 2 has the tag.
  OBJ_tdst_GameObject* Candidate(Vec at, i32 tag) {
    OBJ_tdst_GameObject* o = Object(nullptr);
    o->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_AI;
    Queryable(o, at);
    AI_EvalFunc_COLZDESetTag_C(o, 2, tag);
    return o;
  }
  matrixlayout::Vars Layout() { return matrixlayout::Vars(list_->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get()); }

  OBJ_tdst_GameObject* soldier_ = nullptr;
  OBJ_tdst_GameObject* list_ = nullptr;
  WOR_tdst_World* savedWorld_ = nullptr;
  u8* vars_ = nullptr;
};

// ---------------------------------------------------------------------------
// Registration

// The registered words by number; a repeated idle or attack number keeps the
// word of its first row.
TEST_F(SandManActions, RegisteredWords) {
  Load();
  Idles(0, 5);
  Attacks({30, 62});
  Register();
  const struct {
    i32 action;
    u32 word;
  } cases[] = {{94, 0x0408005Eu}, {30, 0x0804001Eu}, {0, 0x08000000u}, {5, 0x08000005u}, {1, 0x08020001u},
               {3, 0x08020003u},  {20, 0x02020014u}, {58, 0x0404003Au}, {62, 0x0404003Eu}, {126, 0x0208007Eu},
               {121, 0x02040079u}, {96, 0x08080060u}, {90, 0x0408005Au}, {80, 0x08000050u}, {128, 0x08040080u},
               {130, 0x02080082u}, {34, 0x04040022u}, {113, 0x02040071u}, {114, 0x02040072u}, {81, 0x02020051u},
               {95, 0x0208005Fu},  {74, 0x0208004Au},  {87, 0x02080057u}, {41, 0x04080029u}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    EXPECT_EQ(U(WordOf(c.action)), c.word);
  }
  EXPECT_EQ(Reports(""), 0u);
  // 24 rows: 54 fixed words, the idle 0 and 5 and the attacks 30 and 62.
  EXPECT_EQ(Int(SV::i_ActionWordCount), 58);
  // The history is emptied after the moves and blocks, before the attacks go in.
  const i32 firstAttack = 1 + 2 + 2 + 1 + 4 + 1 + 3;
  EXPECT_EQ(U(MOD_GetInt(vars_, SV::a_ActionWords + 4 + 4 * firstAttack)), 0x0404001Eu);
  Strings history;
  for (const std::string& c : calls_.calls)
    if (c.find("AttackHistory") != std::string::npos) history.push_back(c);
  EXPECT_EQ(history, (Strings{"SandMan_fn_ClearAttackHistory " + S(), "SandMan_fn_AddToAttackHistory " + S() + " 30",
                              "SandMan_fn_AddToAttackHistory " + S() + " 62"}));
}

// A full array reports and keeps its words; an unknown number reports and
// answers -1; a count from the data outside the array counts from 0.
TEST_F(SandManActions, RegistrationLimits) {
  Load();
  Set(SV::i_ActionWordCount, 220);
  SandMan_fn_RegisterActionWord(soldier_, 0x0800002A);
  EXPECT_EQ(Reports("Array is full"), 1u);
  EXPECT_EQ(Int(SV::i_ActionWordCount), 220);
  Set(SV::i_ActionWordCount, 219);
  SandMan_fn_RegisterActionWord(soldier_, 0x0800002A);
  EXPECT_EQ(Int(SV::i_ActionWordCount), 220);
  EXPECT_EQ(WordOf(42), 0x0800002A);
  EXPECT_EQ(Reports("Array is full"), 1u);

  Set(SV::i_ActionWordCount, 0);
  Register();
  calls_.Clear();
  EXPECT_EQ(WordOf(77), -1);
  EXPECT_EQ(Reports("Action was not registered as a valid action"), 1u);

  for (i32 bad : {-3, 221, 100000}) {
    SCOPED_TRACE(bad);
    Set(SV::i_ActionWordCount, bad);
    calls_.Clear();
    Register();
    EXPECT_EQ(Reports("AI Error: Invalid action word count"), 1u);
    EXPECT_EQ(U(MOD_GetInt(vars_, SV::a_ActionWords + 4)), 0x08000000u);
    EXPECT_EQ(Int(SV::i_ActionWordCount), 54 + 3);  // the idle table of the data holds 0 0 0
  }
}

// Classification and attack parameters, with the second bank's offset.
TEST_F(SandManActions, ClassificationAndAttackParameters) {
  Load();
  Idles(7, -1, 44);
  Attacks({20, 0, 65});
  SetAt(SV::a_AttackFlags, 0, 9);
  SetAt(SV::a_AttackFollowUps, 0, 0);
  SetAt(SV::a_AttackFollowUps, 2, 88);
  SetAtF(SV::a_AttackDelays, 2, 1.5f);
  using Q = void (*)(OBJ_tdst_GameObject*, i32*, i32);
  auto ask = [&](Q q, i32 a) {
    i32 r = -7;
    q(soldier_, &r, a);
    return r;
  };
  const struct {
    bool second;
    i32 action, attack, idle, close, reaction, flags, followUp;
  } cases[] = {
      {false, 20, 1, 0, 0, 0, 9, -1},  {true, 170, 1, 0, 0, 0, 9, -1},  {false, 170, 0, 0, 0, 0, 0, -1},
      {false, 65, 1, 0, 0, 0, 0, 88},  {true, 215, 1, 0, 0, 0, 0, 88},  {false, 0, 0, 1, 0, 0, 0, -1},
      {true, 150, 0, 1, 0, 0, 0, -1},  {false, 44, 0, 1, 0, 0, 0, -1},  {true, 44, 0, 1, 0, 0, 0, -1},
      {false, 27, 0, 0, 1, 0, 0, -1},  {true, 174, 0, 0, 1, 0, 0, -1},  {false, 122, 0, 0, 0, 1, 0, -1},
      {true, 246, 0, 0, 0, 1, 0, -1},  {false, 26, 0, 0, 0, 0, 0, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.second << " " << c.action);
    Set(SV::b_SecondActionSet, c.second ? 1 : 0);
    EXPECT_EQ(ask(SandMan_fn_IsAttackAction, c.action), c.attack);
    EXPECT_EQ(ask(SandMan_fn_IsIdleAction, c.action), c.idle);
    EXPECT_EQ(ask(SandMan_fn_IsCloseAttack, c.action), c.close);
    EXPECT_EQ(ask(SandMan_fn_IsReactionAction, c.action), c.reaction);
    EXPECT_EQ(ask(SandMan_fn_GetAttackFlags, c.action), c.flags);
    EXPECT_EQ(ask(SandMan_fn_GetAttackFollowUp, c.action), c.followUp);
  }
  // The delay takes the number as it is, also in the second bank.
  Set(SV::b_SecondActionSet, 1);
  float delay = -1.0f;
  SandMan_fn_GetAttackDelay(soldier_, &delay, 65);
  EXPECT_EQ(delay, 1.5f);
  SandMan_fn_GetAttackDelay(soldier_, &delay, 215);
  EXPECT_EQ(delay, 0.0f);
  // The report-only checks of a candidate.
  i32 index = 0;
  SandMan_fn_CheckAttackTarget(soldier_, &index, 65);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(Reports("AI Error: Attack Wanted in a BAD behavior. See an engineer"), 1u);
  GiveTarget();
  SandMan_fn_CheckAttackTarget(soldier_, &index, 65);
  SandMan_fn_CheckAttackTarget(soldier_, &index, 0);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(Reports("AI Error: Attack Wanted in a BAD behavior. See an engineer"), 1u);
  SandMan_fn_CheckAttackNotWanted(soldier_, &index, 20);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(Reports("AI Error: Attack Wanted in a BAD behavior. See an engineer"), 2u);
}

// ---------------------------------------------------------------------------
// The action setter

TEST_F(SandManActions, SetActionStartsTheAction) {
  const struct {
    const char* what;
    bool second;
    i32 freeze, action, plays, reports;
  } cases[] = {
      {"frozen under its own word", false, 130 | kRestart, 130 | kRestart, 130, 0},
      {"frozen under another word", false, 130, 130 | kRestart, 16, 1},
      {"frozen, no freeze order", false, -1, 130, 16, 1},
      {"second stance", true, -1, 20, 170, 0},
      {"second stance, frozen", true, 130, 130, 280, 0},
      {"plain", false, -1, 19, 19, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    Load();
    KitActions({16, 19, 130, 166, 170, 280});
    KitAction(20, 1);
    KitAction(170, 1);
    Set(SV::b_SecondActionSet, c.second ? 1 : 0);
    Set(SV::i_FreezeAction, c.freeze);
    Set(SV::i_Action, 1), Set(SV::i_PrevAction, 2), Set(SV::b_TurnDuringAction, 7);
    SandMan_fn_SetAction(soldier_, c.action);
    EXPECT_EQ(Playing(), c.plays);
    EXPECT_EQ(Reports("AI Error: trying to setup a cinematic action who's not existing"), U(c.reports));
    // The turn speeds follow item flag 1 of the new action.
    EXPECT_EQ(Int(SV::b_TurnDuringAction), c.plays == 170 ? 1 : 0);
    EXPECT_EQ(Called("SandMan_fn_IsNearObstacle"), 1u);
    EXPECT_EQ(Int(SV::i_FreqAction), c.plays);
  }
}

// In the second stance action 20 plays as 170, which the attack test maps
// back to attack 20.
TEST_F(SandManActions, SecondStanceAttackRoundTrip) {
  Load();
  KitActions({170});
  Attacks({20});
  Set(SV::b_SecondActionSet, 1);
  SandMan_fn_SetAction(soldier_, 20);
  ASSERT_EQ(Playing(), 170);
  i32 attack = 0;
  SandMan_fn_IsAttackAction(soldier_, &attack, Playing());
  EXPECT_EQ(attack, 1);
}

// The frequency bookkeeping restarts for a new action or with bit 31, not
// for the action already playing; the cinematic fallback drops bit 31.
TEST_F(SandManActions, SetActionRestartsTheFrequencyOnlyForAChange) {
  const struct {
    const char* what;
    i32 playing, action, freeze;
    bool restarts;
  } cases[] = {
      {"same action", 19, 19, -1, false},
      {"same action, restart bit", 19, 19 | kRestart, -1, true},
      {"another action", 19, 20, -1, true},
      {"cinematic fallback onto the alert idle playing", 16, 130 | kRestart, -1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    Load();
    KitActions({16, 19, 20, 130});
    Play(c.playing);
    Set(SV::i_FreqAction, 999);
    Set(SV::i_FreezeAction, c.freeze);
    Set(SV::i_Action, 1), Set(SV::i_PrevAction, 2), Set(SV::b_TurnDuringAction, 7);
    SandMan_fn_SetAction(soldier_, c.action);
    EXPECT_EQ(Int(SV::i_FreqAction), c.restarts ? Playing() : 999);
  }
}

// -1 starts nothing; a number above 500 is reported and goes on.
TEST_F(SandManActions, SetActionBadNumbers) {
  Load();
  KitActions({19});
  Play(19);
  SandMan_fn_SetAction(soldier_, -1);
  EXPECT_EQ(Reports("AI Error: Invalid Action"), 1u);
  EXPECT_EQ(Playing(), 19);
  EXPECT_EQ(Called("SandMan_fn_IsNearObstacle"), 0u);
  calls_.Clear();
  SandMan_fn_SetAction(soldier_, 501);
  EXPECT_EQ(Reports("AI Error: Invalid Action: The Action mask was probably not called"), 1u);
  EXPECT_EQ(Called("SandMan_fn_IsNearObstacle"), 1u);
  calls_.Clear();
  SandMan_fn_SetAction(soldier_, 500);
  EXPECT_EQ(Reports("AI Error: Invalid Action"), 0u);
}

// ---------------------------------------------------------------------------
// Animation frequency

// 50 units per second towards the target, written to layer 0.
TEST_F(SandManActions, FrequencyMovesTowardsTheTarget) {
  const struct {
    float from, target, speedFactor;
    std::vector<float> steps;
  } cases[] = {
      {10.0f, 20.0f, 1.0f, {15.0f, 20.0f, 20.0f}},
      {20.0f, 10.0f, 1.0f, {15.0f, 10.0f, 10.0f}},
      {10.0f, 10.0f, 2.0f, {15.0f, 20.0f, 20.0f}},
      {10.0f, 12.0f, 1.0f, {12.0f, 12.0f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " " << c.target);
    TearDown();
    SetUp();
    Load();
    KitActions({19});
    Play(19);
    ENG_gf_FrameTime = 0.1f;
    Set(SV::i_FreqAction, 19);
    Set(SV::i_FreqItem, 0);
    SetF(SV::f_AnimBaseFreq, 10.0f);
    SetF(SV::f_AnimRatio, 2.0f);
    SetF(SV::f_AnimFreq, c.from);
    SetF(SV::f_AnimTargetFreq, c.target);
    SetF(SV::f_AnimSpeedFactor, c.speedFactor);
    for (float expect : c.steps) {
      SandMan_fn_UpdateAnimFrequency(soldier_);
      EXPECT_FLOAT_EQ(Float(SV::f_AnimFreq), expect);
      EXPECT_FLOAT_EQ(Layer(), expect);
    }
    EXPECT_EQ(Reports(""), 0u);
  }
}

// Above base x ratio by at most 0.0001 the frequency is clamped; further it
// stays, reported.
TEST_F(SandManActions, FrequencyOvershoot) {
  const struct {
    float over;
    float expect;
    size_t reports;
  } cases[] = {{0.00005f, 10.0f, 0}, {0.01f, 10.01f, 1}, {0.0f, 10.0f, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.over);
    TearDown();
    SetUp();
    Load();
    KitActions({19});
    Play(19);
    Set(SV::i_FreqAction, 19);
    SetF(SV::f_AnimBaseFreq, 5.0f);
    SetF(SV::f_AnimRatio, 2.0f);  // base x ratio 10; the speed factor apart
    SetF(SV::f_AnimSpeedFactor, 1.0f);
    SetF(SV::f_AnimFreq, 10.0f + c.over);
    SetF(SV::f_AnimTargetFreq, 10.0f + c.over);
    SandMan_fn_UpdateAnimFrequency(soldier_);
    EXPECT_FLOAT_EQ(Float(SV::f_AnimFreq), c.expect);
    EXPECT_EQ(Reports("Invalid Anim Frequency Processing"), c.reports);
  }
}

// A new action or item restarts the bookkeeping: the new action's own
// frequency is the base, the previous ratio carries over, the target follows
// the speed only for movement behaviours; nothing moves under the scene lock.
TEST_F(SandManActions, FrequencyRestartsOnANewAction) {
  Load();
  KitActions({19, 20});
  Play(20);
  Set(SV::i_FreqAction, 19);
  SetF(SV::f_AnimBaseFreq, 10.0f);
  SetF(SV::f_AnimFreq, 15.0f);
  SetF(SV::f_AnimRatio, 2.0f);
  SetF(SV::f_AnimSpeedFactor, 1.0f);
  Set(SV::b_AnimFollowsSpeed, 1);
  SetLayer(8.0f);
  Scene(true);
  SandMan_fn_UpdateAnimFrequency(soldier_);
  EXPECT_EQ(Int(SV::i_FreqAction), 19);
  Scene(false);
  ENG_gf_FrameTime = 0.0f;
  SandMan_fn_UpdateAnimFrequency(soldier_);
  EXPECT_EQ(Int(SV::i_FreqAction), 20);
  EXPECT_FLOAT_EQ(Float(SV::f_AnimBaseFreq), 8.0f);
  EXPECT_FLOAT_EQ(Float(SV::f_AnimFreq), 12.0f);
  EXPECT_FLOAT_EQ(Float(SV::f_AnimTargetFreq), 16.0f);
  EXPECT_EQ(Reports(""), 0u);
  // The layer now holds the frequency; the action's own value again.
  EXPECT_FLOAT_EQ(Layer(), 12.0f);
  SetLayer(8.0f);
  // Not following the speed: the target is the action's own frequency.
  Set(SV::b_AnimFollowsSpeed, 0);
  SandMan_fn_InitAnimFrequency(soldier_);
  EXPECT_FLOAT_EQ(Float(SV::f_AnimTargetFreq), 8.0f);
  // A first start records the layer value as base and frequency.
  SetF(SV::f_AnimBaseFreq, 0.0f);
  SetF(SV::f_AnimFreq, 99.0f);
  SandMan_fn_InitAnimFrequency(soldier_);
  EXPECT_FLOAT_EQ(Float(SV::f_AnimFreq), 8.0f);
  // A ratio above the designer's is reported.
  SetF(SV::f_AnimFreq, 24.0f);
  SandMan_fn_InitAnimFrequency(soldier_);
  EXPECT_EQ(Reports("Invalid Anim Ratio"), 1u);
  EXPECT_EQ(Reports("Invalid Anim Frequency"), 1u);
}

// ---------------------------------------------------------------------------
// Stances

TEST_F(SandManActions, StanceDurations) {
  const struct {
    bool second, fighting;
    float lo, hi;
  } cases[] = {{false, true, 2, 4}, {false, false, 35, 60}, {true, true, 35, 40}, {true, false, 25, 40}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.second << " " << c.fighting);
    TearDown();
    SetUp();
    Load();
    plat::SRand(5);
    Set(SV::b_SecondActionSet, c.second ? 1 : 0);
    if (c.fighting) Instance()->apst_Tracks[2] = Function(kDecision3);
    float lo = 1e9f, hi = -1e9f;
    for (int i = 0; i < 200; ++i) {
      float d = 0.0f;
      SandMan_fn_GetStanceDuration(soldier_, &d);
      lo = std::min(lo, d);
      hi = std::max(hi, d);
    }
    EXPECT_GE(lo, c.lo);
    EXPECT_LE(hi, c.hi);
    // The draws cover the range.
    EXPECT_LT(lo, c.lo + (c.hi - c.lo) * 0.1f);
    EXPECT_GT(hi, c.hi - (c.hi - c.lo) * 0.1f);
  }
}

// The timer due, mode 2: a special state sends the second stance back to the
// first with action 113 (the behaviour of the idle 0), and leaves the first.
TEST_F(SandManActions, StanceTimerInASpecialState) {
  for (bool second : {true, false}) {
    SCOPED_TRACE(second);
    TearDown();
    SetUp();
    Load();
    KitActions({0, 19, 113, 169});
    Register();
    Play(second ? 169 : 19);
    Set(SV::b_TwoStances, 1);
    Set(SV::b_SecondActionSet, second ? 1 : 0);
    Set(SV::i_SpecialState, 3);
    Set(SV::i_Life, 5);
    SetF(SV::f_StanceTime, 90.0f);
    SetF(SV::f_StanceDuration, 10.0f);
    calls_.Clear();
    SandMan_fn_UpdateStance(soldier_, 1, 2);
    EXPECT_EQ(Int(SV::b_SecondActionSet), 0);
    EXPECT_EQ(Playing(), second ? 113 : 19);
    EXPECT_EQ(Called("SandMan_fn_ShowStanceFx"), second ? 1u : 0u);
    EXPECT_EQ(Int(SV::i_Behavior), second ? 10 : 0);
    EXPECT_EQ(U(Int(SV::i_ActionFlags)), second ? 0x08000000u : 0u);
    EXPECT_EQ(Float(SV::f_StanceTime), 100.0f);
    const float d = Float(SV::f_StanceDuration);
    EXPECT_TRUE(d >= 25.0f && d <= 60.0f) << d;
  }
}

// Mode 0 enters the second stance with action 114 played as it is; the
// alert idle's behaviour when the actor list is alert. Not yet due, or
// under the scene lock, or with a release deferred: nothing.
TEST_F(SandManActions, StanceTimerEntersTheSecondStance) {
  const struct {
    const char* what;
    float started;
    bool locked, deferred;
    i32 alert;
    bool enters;
  } cases[] = {{"due", 90.0f, false, false, 0, true},     {"due, alert", 90.0f, false, false, 3, true},
               {"not due", 95.0f, false, false, 0, false}, {"locked", 90.0f, true, false, 0, false},
               {"deferred", 90.0f, false, true, 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    Load();
    KitActions({0, 19, 114});
    Idles(0, 16);  // the alert idle is one of the soldier's idle actions
    Register();
    Play(19);
    Set(SV::b_TwoStances, 1);
    Set(SV::i_Life, 5);
    Set(SV::b_UnfreezeDeferred, c.deferred ? 1 : 0);
    Scene(c.locked);
    SetF(SV::f_StanceTime, c.started);
    SetF(SV::f_StanceDuration, 6.0f);
    MOD_SetInt(list_->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(), ACTORLIST_C_InCombat, c.alert);
    SandMan_fn_UpdateStance(soldier_, 1, 0);
    EXPECT_EQ(Int(SV::b_SecondActionSet), c.enters ? 1 : 0);
    EXPECT_EQ(Playing(), c.enters ? 114 : 19);
    EXPECT_EQ(Float(SV::f_StanceTime), c.enters ? 100.0f : c.started);
    if (c.enters) EXPECT_EQ(Int(SV::i_Action) & 0xFFFF, c.alert ? 16 : 0);
  }
}

// Restarting the timer in the second stance goes back to the first at once
// without a transition action.
TEST_F(SandManActions, RestartStanceTimer) {
  Load();
  KitActions({19, 113});
  Play(19);
  Set(SV::b_TwoStances, 1);
  Set(SV::b_SecondActionSet, 1);
  SetF(SV::f_StanceTime, 99.0f);
  SetF(SV::f_StanceDuration, 30.0f);
  SandMan_fn_RestartStanceTimer(soldier_);
  EXPECT_EQ(Int(SV::b_SecondActionSet), 0);
  EXPECT_EQ(Playing(), 19);
  EXPECT_EQ(Float(SV::f_StanceTime), 100.0f);
  ENG_gf_GameTime = 104.0f;
  SandMan_fn_RestartStanceTimer(soldier_);
  EXPECT_EQ(Float(SV::f_StanceTime), 104.0f);
  // Without two stances nothing changes.
  Set(SV::b_TwoStances, 0);
  Set(SV::b_SecondActionSet, 1);
  SandMan_fn_RestartStanceTimer(soldier_);
  EXPECT_EQ(Int(SV::b_SecondActionSet), 1);
}

// ---------------------------------------------------------------------------
// Behaviour switching

i32 Apply(OBJ_tdst_GameObject* soldier, i32 word) {
  i32 out = -7;
  SandMan_fn_SetBehaviorForAction(soldier, &out, word);
  return out;
}

TEST_F(SandManActions, BehaviourTable) {
  const struct {
    const char* what;
    bool second;
    std::vector<i32> idles, attacks;
    i32 action, behaviour, klass, special;
    u32 routine;
  } cases[] = {
      {"both idle and attack", false, {13}, {13}, 13, 120, 0x2000, 0, kIdleKey},
      {"attack and 25", false, {-1}, {25}, 25, 50, 16, 0, kAttackKey},
      {"second-bank idle", true, {13}, {}, 163, 120, 0x2000, 0, kIdleKey},
      {"second-bank attack", true, {-1}, {20}, 170, 50, 16, 0, kAttackKey},
      {"fixed number", true, {-1}, {}, 0, 10, 0x2000, 0, kStandKey},
      {"teleport", false, {-1}, {}, 94, 80, 32, 0, kTeleportKey},
      {"move", false, {-1}, {}, 21, 90, 32, 0, kMoveKey},
      {"fall", false, {-1}, {}, 7, 14, 32, 0, 0x320007d0u},
      {"jump", false, {-1}, {}, 4, 13, 32, 0, 0x320007d1u},
      {"end of 44", false, {-1}, {}, 44, 128, 128, 3, 0x320007c9u},
      {"death 91 keeps the state", false, {-1}, {}, 91, 34, 64, 7, 0x320012b5u},
      {"collapse 121", false, {-1}, {}, 121, 155, 2, 2, 0x320012afu},
      {"frozen", false, {-1}, {}, 130, 5, 4096, 7, 0x3200319fu},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    Load();
    Idles(c.idles[0]);
    i32 i = 0;
    for (i32 a : c.attacks) SetAt(SV::a_AttackActions, i++, a);
    Set(SV::b_SecondActionSet, c.second ? 1 : 0);
    Set(SV::i_Life, 3);
    Set(SV::i_SpecialState, 7);
    Set(SV::i_BehaviorClass, 1);
    EXPECT_EQ(Apply(soldier_, c.action), c.action);
    EXPECT_EQ(Int(SV::i_Behavior), c.behaviour);
    EXPECT_EQ(Int(SV::i_BehaviorClass), c.klass);
    EXPECT_EQ(Int(SV::i_SpecialState), c.special ? c.special : 7);
    EXPECT_EQ(Track(3), Function(c.routine));
    EXPECT_EQ(Int(SV::i_Action), c.action);
  }
}

// Numbers outside the table, also a fixed number shifted by the second bank.
TEST_F(SandManActions, UnsupportedBehaviour) {
  for (i32 action : {999, 151, 0xFFFF}) {
    SCOPED_TRACE(action);
    TearDown();
    SetUp();
    Load();
    Idles(-1);
    Set(SV::b_SecondActionSet, 1);
    Set(SV::i_Action, 0x0802002A);
    Set(SV::i_PrevAction, 5);
    Set(SV::i_Behavior, 33);
    Set(SV::b_AnimFollowsSpeed, 1);
    EXPECT_EQ(Apply(soldier_, action), 0x0802002A);
    EXPECT_EQ(Reports("AI Error: Behavior NOT supported in this actor. Tell An Engineer"), 1u);
    EXPECT_EQ(Int(SV::i_Action), 0x0802002A);
    EXPECT_EQ(Int(SV::i_PrevAction), 5);
    EXPECT_EQ(Int(SV::i_Behavior), 33);
    EXPECT_EQ(Int(SV::b_AnimFollowsSpeed), 0);  // cleared before the look-up
    EXPECT_EQ(Track(3), nullptr);
  }
}

// The routine already on track 3 goes on where it is while the action
// words shift.
TEST_F(SandManActions, SameRoutineIsNotRestarted) {
  Load();
  Idles(-1);
  Set(SV::i_Life, 3);
  Set(SV::i_Action, 0x08000032);  // 50: the stand routine
  Set(SV::i_PrevAction, 0x11);
  Set(SV::i_PrevAction2, 0x22);
  Instance()->apst_Tracks[3] = Function(kStandKey);
  Instance()->al_NodeSlots[3] = 4;
  Apply(soldier_, 0x08000000);
  EXPECT_EQ(Instance()->al_NodeSlots[3], 4);
  EXPECT_EQ(Int(SV::i_Action), 0x08000000);
  EXPECT_EQ(Int(SV::i_PrevAction), 0x08000032);
  EXPECT_EQ(Int(SV::i_PrevAction2), 0x11);
  // Another routine does start.
  Apply(soldier_, 21);
  EXPECT_EQ(Track(3), Function(kMoveKey));
  EXPECT_NE(Instance()->al_NodeSlots[3], 4);
  EXPECT_EQ(Int(SV::i_PrevAction2), 0x08000032);
}

// Waiting or idling when dead gives life 10 back, reported.
TEST_F(SandManActions, WaitWhenDead) {
  for (i32 action : {0, 50, 13}) {
    SCOPED_TRACE(action);
    TearDown();
    SetUp();
    Load();
    Idles(13);
    Set(SV::i_Life, 0);
    Apply(soldier_, action);
    EXPECT_EQ(Reports("AI Error: Trying to go in wait when actor is dead"), 1u);
    EXPECT_EQ(Int(SV::i_Life), 10);
  }
}

// An attack's start: the actor list and layout told, the counters and the
// hit list reset, the last attack or the actor list's time recorded.
TEST_F(SandManActions, AttackStart) {
  for (bool timed : {false, true}) {
    SCOPED_TRACE(timed);
    TearDown();
    SetUp();
    Load();
    Idles(-1);
    Attacks({0, 62});
    SetAt(SV::a_AttackFlags, 1, timed ? 8 : 1);
    SetAtF(SV::a_AttackDelays, 1, 0.75f);
    OBJ_tdst_GameObject* target = GiveTarget();
    Layout().Target(0) = plat::PtrToWord(target);
    Set(SV::i_RetreatCount, 4);
    Set(SV::i_EngageCount, 4);
    Set(SV::i_HitSequence, 9);
    Set(SV::b_DodgeMove, 1);
    Set(SV::i_LastAttack, 7);
    SetAt(SV::a_HitObjects, 3, static_cast<i32>(plat::PtrToWord(target)));
    Apply(soldier_, 0x0404003E);
    EXPECT_EQ(Int(SV::a_HitObjects + 4 + 4 * 3), 0);
    EXPECT_EQ(Int(SV::i_Behavior), 50);
    for (u32 at : {SV::i_RetreatCount, SV::i_EngageCount, SV::i_HitSequence, SV::b_DodgeMove}) EXPECT_EQ(Int(at), 0);
    EXPECT_EQ(Float(SV::f_LastAttackTime), 100.0f);
    EXPECT_EQ(Int(SV::i_LastAttack), timed ? 7 : 62);
    Strings order;
    for (const std::string& c : calls_.calls)
      if (c.rfind("AI_ModelErrorReport", 0) != 0 && c.rfind("SandMan_fn_SetBehaviorForAction", 0) != 0)
        order.push_back(c.substr(0, c.find(' ')));
    Strings expect = {"MatrixLayout_SetSlotFlag", "SandMan_fn_CountAction", "SandMan_fn_CancelTeleport"};
    EXPECT_EQ(order, expect);
    // The list holds an attack token on the target for the attack's delay;
    // a timed attack stamps the list's time.
    u8* list = ListVars();
    actorlist::Hub h(list, list);
    EXPECT_EQ(h.TokenEnd(0, 0), 100.75f);
    EXPECT_EQ(MOD_GetFloat(list, ACTORLIST_C_TimeA), timed ? 100.0f : 0.0f);
    EXPECT_EQ(calls_.Named("SandMan_fn_CountAction"), Strings{"SandMan_fn_CountAction " + S() + " 2"});
    EXPECT_EQ(Reports(""), 0u);
  }
}

// A close hit while a time scale runs slows and speeds the soldier by the
// stack's size.
TEST_F(SandManActions, CloseHitTimeScale) {
  const struct {
    i32 entries;
    Strings expect;
  } cases[] = {
      {0, {}},
      {2, {"ShortenTimeScale 1 0.150000006", "PushTimeScale 0.0500000007 0.100000001", "PushTimeScale 0.100000001 2"}},
      {3, {"ShortenTimeScale 1 0.150000006", "SetTimeScale 2 0.0500000007 0.100000001", "PushTimeScale 0.100000001 2"}},
      {4, {"ShortenTimeScale 1 0.150000006", "SetTimeScale 2 0.0500000007 0.100000001", "SetTimeScale 3 0.100000001 2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entries);
    TearDown();
    SetUp();
    Load();
    Idles(-1);
    OBJ_tdst_GameObject* target = GiveTarget();
    Set(SV::i_TimeScaleCount, c.entries);
    Set(SV::i_HurtDirection, 2);
    SetV(SV::v_WantedSight, {9, 9, 9});
    Apply(soldier_, 23);
    Strings got;
    const std::string prefix = "SandMan_fn_", me = S() + " ";
    for (const std::string& call : calls_.calls)
      if (call.find("TimeScale") != std::string::npos) {
        std::string rest = call.substr(prefix.size());
        const size_t at = rest.find(me);
        got.push_back(rest.substr(0, at) + rest.substr(at + me.size()));
      }
    EXPECT_EQ(got, c.expect);
    EXPECT_EQ(Int(SV::i_Behavior), 150);
    EXPECT_EQ(calls_.Named("SandMan_fn_MarkWound"), Strings{"SandMan_fn_MarkWound " + S() + " 2"});
    // The soldier turned at once towards the attacker (its wanted sight set).
    Vec wanted;
    MOD_GetVector(vars_, SV::v_WantedSight, &wanted);
    EXPECT_EQ(wanted.z != 9.0f, c.entries != 0);
    (void)target;
  }
}

// The close hits' turn and wound marks by action.
TEST_F(SandManActions, CloseHitMarks) {
  const struct {
    i32 action;
    bool turns, marks;
  } cases[] = {{23, true, true}, {27, true, true}, {28, true, true}, {24, false, true}, {122, false, true},
               {126, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    TearDown();
    SetUp();
    Load();
    Idles(-1);
    GiveTarget();
    Set(SV::i_RetreatCount, 3);
    SetF(SV::f_TurnTime, -5.0f);
    Apply(soldier_, c.action);
    EXPECT_EQ(Float(SV::f_TurnTime) != -5.0f, c.turns);
    EXPECT_EQ(Called("SandMan_fn_MarkWound"), c.marks ? 1u : 0u);
    EXPECT_EQ(Int(SV::i_RetreatCount), c.action == 126 ? 0 : 3);
  }
}

// ---------------------------------------------------------------------------
// Interruption level

TEST_F(SandManActions, InterruptLevel) {
  struct Case {
    const char* what;
    i32 behaviour, action, candidate, onReport, reportFlags, cellLeft, stateFlags;
    i32 expect;
  };
  const Case cases[] = {
      {"nothing lowers it", 90, 0x02020013, 0x02020014, 0, 0, 0, 0, 20},
      {"teleporting", 80, 0x02020014, 0x0408005E, 0, 0, 32, 0, 20},
      {"report 0x80 with bit 0", 90, 0x02020013, 0x02020014, 1, 0x80, 0, 0, 5},
      {"report 0x80 without bit 0", 90, 0x02020013, 0x02020014, 2, 0x80, 0, 0, 20},
      {"report 0x40 with bit 1", 90, 0x02020013, 0x02020014, 2, 0x40, 0, 0, 5},
      {"move 20 blocked on the left", 90, 0x02020014, 0x02020013, 0, 0, 32, 0, 5},
      {"move 19 and a blocked left", 90, 0x02020013, 0x02020014, 0, 0, 32, 0, 20},
      {"move 19 blocked ahead", 90, 0x02020013, 0x02020014, 0, 0, -32, 0, 5},
      {"move 20 and a blocked front", 90, 0x02020014, 0x02020013, 0, 0, -32, 0, 20},
      {"blocked, but hurts ignored", 90, 0x02020014, 0x02020013, 0, 0, 32, 0x10000, 20},
      {"higher priority", 90, 0x02020013, 0x0408005E, 0, 0, 0, 0, 5},
      {"higher priority, hurts ignored", 90, 0x02020013, 0x0408005E, 0, 0, 0, 0x8000, 20},
      {"lower priority", 90, 0x0408005E, 0x02020013, 0, 0, 0, 0, 20},
      {"hurt reaction after landing", 90, 0x02020013, 0x02020014, 0, 0, 0, 0x100, 2},
      {"hurt reaction while jumping", 13, 0x02020013, 0x02020014, 0, 0, 0, 0x100, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    Load();
    KitActions({19, 20});
    Play(c.action & 0xFFFF);
    Idles(-1);
    Set(SV::i_NavFlags, 1);
    Set(SV::i_Behavior, c.behaviour);
    Set(SV::i_Action, c.action);
    Set(SV::i_InterruptOnReport, c.onReport);
    // A negative cell value stands for the same value in front.
    Set(c.cellLeft < 0 ? SV::i_CellFront : SV::i_CellLeft, c.cellLeft < 0 ? -c.cellLeft : c.cellLeft);
    Set(SV::i_StateFlags, c.stateFlags);
    SetF(SV::f_LandTime, 50.0f);
    World()->l_NbReports = 0;
    if (c.reportFlags) {
      COL_tdst_Report& r = World()->dst_Reports[World()->l_NbReports++];
      r = COL_tdst_Report{};
      r.pst_A = soldier_;
      r.pst_B = Loose();
      r.ul_Flags = static_cast<u32>(c.reportFlags);
    }
    i32 level = 0;
    SandMan_fn_GetInterruptLevel(soldier_, &level, c.candidate);
    EXPECT_EQ(level, c.expect);
    World()->l_NbReports = 0;
  }
}

// An interruptible action that has finished may be replaced; action 25, or
// an animation of action 5 under another action, still playing hold on; the
// scene lock holds everything.
TEST_F(SandManActions, InterruptLevelByTheAnimation) {
  constexpr i32 kSame = 0x02020014, kHigher = 0x0408005E;
  struct Case {
    const char* what;
    i32 action, playing, flags, candidate;
    bool finished, locked;
    i32 expect;
  };
  const Case cases[] = {
      {"interruptible, finished", 0x02020013, 19, 0x02000000, kSame, true, false, 5},
      {"interruptible, playing", 0x02020013, 19, 0x02000000, kSame, false, false, 20},
      {"play to the end, finished", 0x04020013, 19, 0x04000000, kSame, true, false, 20},
      {"25 playing, higher candidate", 0x02040019, 25, 0, kHigher, false, false, 20},
      {"25 finished", 0x02040019, 25, 0x02000000, kSame, true, false, 5},
      {"5 playing under another action", 0x02040013, 5, 0, kHigher, false, false, 20},
      {"19 playing, higher candidate", 0x02040013, 19, 0, kHigher, false, false, 5},
      {"locked", 0x02020013, 19, 0x02000000, kHigher, true, true, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    Load();
    KitActions({5, 19, 25});
    Play(c.playing, c.finished);
    Idles(-1);
    Set(SV::i_NavFlags, 1);
    Set(SV::i_Behavior, 90);
    Set(SV::i_Action, c.action);
    Set(SV::i_ActionFlags, c.flags);
    SetF(SV::f_LandTime, 100.0f);
    Scene(c.locked);
    i32 level = 0;
    SandMan_fn_GetInterruptLevel(soldier_, &level, c.candidate);
    EXPECT_EQ(level, c.expect);
  }
}

// An item that lets idles in (next-item flag 0x2000) lets an idle candidate,
// or any other candidate while teleporting, cut in.
TEST_F(SandManActions, InterruptLevelByTheItemFlags) {
  const struct {
    const char* what;
    u16 flags;
    i32 candidate, expect;
  } cases[] = {{"idle candidate", 0x2000, 0x08000000, 5},
               {"idle candidate, no flag", 0, 0x08000000, 20},
               {"the same word", 0x2000, 0x02020013, 20},
               {"another candidate", 0x2000, 0x02020014, 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    Load();
    KitActions({19});
    Anim()->pst_ActionKit->apst_Actions[19]->ast_Items[0].uw_CustomFlags = c.flags;
    Play(19);
    Idles(0);
    Set(SV::i_NavFlags, 1);
    Set(SV::i_Behavior, 90);
    Set(SV::i_Action, 0x02020013);
    SetF(SV::f_LandTime, 100.0f);
    i32 level = 0;
    SandMan_fn_GetInterruptLevel(soldier_, &level, c.candidate);
    EXPECT_EQ(level, c.expect);
  }
}

// Without the navigation bit an idle candidate at the path's end replaces
// the action at once when the path-search turn is taken.
TEST_F(SandManActions, InterruptLevelAtThePathEnd) {
  const struct {
    i32 atEnd, turnFree, expect;
  } cases[] = {{1, 0, 2}, {1, 1, 20}, {0, 0, 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.atEnd << c.turnFree);
    TearDown();
    SetUp();
    Load();
    KitActions({19});
    Play(19);
    Idles(0);
    Set(SV::i_NavFlags, 0);
    Set(SV::i_Behavior, 90);
    Set(SV::i_Action, 0x02020013);
    SetF(SV::f_LandTime, 100.0f);
    // At the path's end: no path; else a way point 5 cells away.
    grid_.Load(kGrid);
    Set(SV::i_PathIndex, c.atEnd ? -1 : 0);
    SetV(SV::a_PathPoints + 4, {5, 0, 0});
    soldiertest::SetQuietFrame(list_, c.turnFree);
    i32 level = 0;
    SandMan_fn_GetInterruptLevel(soldier_, &level, 0x08000000);
    EXPECT_EQ(level, c.expect);
  }
}

// The jump (action 4) in the take-off state of its animation, layer 0's
// state byte 2, lands only on the ground contact of this very moment; in
// any other state it lands once it has left its start by more than 0.8
// within 0.05 s of the last ground contact.
TEST_F(SandManActions, TheJumpLandsByTheLayerStateByte) {
  const struct {
    const char* what;
    u16 layerFlags;
    float landedAgo;
    bool lands;
  } cases[] = {
      {"state 2, ground contact now", 2, 0.0f, true},
      {"state 2, contact 0.01 s ago, far from the start", 2, 0.01f, false},
      {"state 0, contact 0.01 s ago, far from the start", 0, 0.01f, true},
      {"state 2 finished (byte 0x82)", 2 | ANI_C_Layer_Finished, 0.01f, true},
      {"state 3", 3, 0.01f, true},
      {"state 2 with bits above the byte", 0x0102, 0.01f, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    Load();
    KitActions({4, 5});
    Play(4);
    Set(SV::i_Action, 4);
    SetV(SV::v_JumpStart, {0, 0, 0});
    SetV(SV::v_Position, {2, 0, 0});
    SetF(SV::f_LandTime, ENG_gf_GameTime - c.landedAgo);
    // Item 1 of the jump is playing: its landing needs the contact of now.
    Anim()->uc_CurrentItem = 1;
    ANI_pst_GetLayer(Anim(), 0)->uw_Flags = c.layerFlags;
    AI_gpst_CurrentGameObject = soldier_;
    AI_gpst_CurrentInstance = Instance();
    calls_.Clear();
    EXPECT_EQ(SandMan_bhv_Jump(), 1000);
    const Strings set = calls_.Named("SandMan_fn_SetAction");
    EXPECT_EQ(!set.empty() && set.back() == "SandMan_fn_SetAction " + S() + " 5", c.lands);
  }
}

// ---------------------------------------------------------------------------
// Queries

TEST_F(SandManActions, CanAttackNow) {
  struct Case {
    const char* what;
    float range0, range1, distance, threshold;
    i32 turn;
    Vec sight;
    bool asksTurn;
    i32 expect;
  };
  const Case cases[] = {
      {"attack 1 covers it", 2, 6, 4, 100, 1, {0, 1, 0}, true, 1},
      {"attack 0 covers it", 6, 2, 4, 100, 1, {0, 1, 0}, true, 1},
      {"none covers it", 2, 3, 4, 100, 1, {0, 1, 0}, false, 0},
      {"turn refused", 2, 6, 4, 100, 0, {0, 1, 0}, true, 0},
      {"threshold not exceeded", 2, 6, 4, 120, 1, {0, 1, 0}, true, 0},
      {"beyond the reach", 2, 6, 5, 100, 1, {0, 1, 0}, true, 0},
      {"facing away", 2, 6, 4, 100, 1, {0, -1, 0}, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    Load();
    OBJ_tdst_GameObject* target = GiveTarget();
    Attacks({30, 62});
    SetAtF(SV::a_AttackDistances, 0, c.range0);
    SetAtF(SV::a_AttackDistances, 1, c.range1);
    Set(SV::b_AttackAllowed, 1);
    SetF(SV::f_AttackDeltaZMin, -1.0f);
    SetF(SV::f_AttackDeltaZMax, 1.0f);
    SetF(SV::f_AttackThreshold, 110.0f);
    SetF(SV::f_AttackReach, 5.0f);
    SetV(SV::v_Sight, c.sight);
    SetV(SV::v_FromTargetDir, {0, -1, 0});
    AttackTurn(target, c.turn != 0);
    i32 r = -1;
    SandMan_fn_CanAttackNow(soldier_, &r, c.distance, 0.0f, c.threshold);
    EXPECT_EQ(r, c.expect);
    EXPECT_EQ(AskedTurn(), c.asksTurn);
  }
}

TEST_F(SandManActions, WaitingOnALink) {
  const struct {
    bool direct;
    i32 flags;
    float ago;
    i32 expect;
  } cases[] = {{true, 0x400 | 0x2000, 12.9f, 1}, {true, 0x400 | 0x2000, 13.0f, 0}, {true, 0x800 | 0x1000, 12.9f, 1},
               {true, 0x3C00, 25.9f, 1},         {true, 0x3C00, 26.0f, 0},         {false, 0x400, 0.0f, 0},
               {true, 0, 0.0f, 0}};
  Load();
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.flags << " " << c.ago);
    Set(SV::b_LinkDirect, c.direct ? 1 : 0);
    Set(SV::i_LinkFlags, c.flags);
    SetF(SV::f_LinkTime, 100.0f - c.ago);
    i32 r = -1;
    SandMan_fn_IsWaitingOnLink(soldier_, &r);
    EXPECT_EQ(r, c.expect);
  }
}

TEST_F(SandManActions, ActionNumber) {
  const struct {
    bool second;
    i32 action, number, expect;
  } cases[] = {{true, 163, 13, 1},  {true, 114, 114, 0}, {true, 114, -36, 1}, {true, 113, 113, 0},
               {true, 100, 100, 1}, {true, 150, 0, 1},   {false, 163, 13, 0}, {false, 114, 114, 1}};
  Load();
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.second << " " << c.action);
    Set(SV::b_SecondActionSet, c.second ? 1 : 0);
    i32 r = -1;
    SandMan_fn_IsActionNumber(soldier_, &r, c.action, c.number);
    EXPECT_EQ(r, c.expect);
  }
}

// At most one answer 1 per cooldown, only for values below the range.
TEST_F(SandManActions, Cooldown) {
  Load();
  SetF(SV::f_CooldownTime, 2.0f);
  SetF(SV::f_CooldownRange, 5.0f);
  SetF(SV::f_CooldownStart, 0.0f);
  const struct {
    float now, value;
    i32 expect;
  } steps[] = {{100.0f, 6.0f, 0}, {100.0f, 1.0f, 1}, {100.0f, 1.0f, 0}, {101.9f, 1.0f, 0},
               {102.0f, 1.0f, 1}, {103.0f, 1.0f, 0}, {104.5f, 5.0f, 0}, {104.5f, 4.9f, 1}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.now);
    ENG_gf_GameTime = s.now;
    i32 r = -1;
    SandMan_fn_TryCooldown(soldier_, &r, s.value);
    EXPECT_EQ(r, s.expect);
  }
}

// Far points answer by the actor list's rest test alone; near points need
// the slot to stand more than 1.5 higher, unless the hold applies.
TEST_F(SandManActions, MayTeleportTo) {
  struct Case {
    const char* what;
    Vec point;
    float slotHeight, hold, value;
    i32 rested;
    bool asks;
    i32 expect;
  };
  const Case cases[] = {
      {"far, rested", {10, 0, 0}, 0, 0, 0, 1, true, 1},
      {"far, not rested", {10, 0, 0}, 0, 0, 0, 0, true, 0},
      {"near, slot 1 higher", {3, 0, 0}, 1, 0, 0, 1, false, 0},
      {"near, slot 2 higher", {3, 0, 0}, 2, 0, 0, 1, true, 1},
      {"8.5 away along y: far", {0, 8.5f, 0}, 1, 0, 0, 1, true, 1},
      {"8.4 away along y: near", {0, 8.4f, 0}, 1, 0, 0, 1, false, 0},
      {"near, held", {3, 0, 0}, 1, 5, 1, 1, true, 1},
      {"near, hold not above the value", {3, 0, 0}, 1, 5, 5, 1, false, 0},
      {"near, no hold, value below 0", {3, 0, 0}, 1, 0, -1, 1, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    Load();
    OBJ_tdst_GameObject* target = GiveTarget();
    Layout().Target(0) = plat::PtrToWord(target);
    *reinterpret_cast<i32*>(list_->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get() + MATRIXLAYOUT_C_SlotCount + 8) =
        2;
    Set(SV::b_CanTeleport, 1);
    Set(SV::i_LayoutSlot, 0);
    SetV(SV::v_Position, {0, 0, 0});
    SetV(SV::v_LayoutSlotPos, {1, 1, c.slotHeight});
    SetF(SV::f_TeleportHold, c.hold);
    Set(SV::i_Mode, 2);  // no teleport blocks the way
    TargetMarked(c.rested ? 2.0f : 1.9f);
    i32 r = -1;
    SandMan_fn_MayTeleportTo(soldier_, &r, &c.point, c.value);
    EXPECT_EQ(r, c.expect);
    // The cases that do not ask the list answer 0 although it is rested.
    if (!c.asks) EXPECT_EQ(c.rested, 1);
  }
}

// No free slot around the target, a closed target, a close attack playing:
// 0 before asking the actor list.
TEST_F(SandManActions, MayTeleportToRefusals) {
  const char* whats[] = {"slots held", "closed", "close attack", "cannot teleport", "no teleport property", "slot 1"};
  for (const char* what : whats) {
    SCOPED_TRACE(what);
    TearDown();
    SetUp();
    Load();
    OBJ_tdst_GameObject* target = GiveTarget();
    matrixlayout::Vars l = Layout();
    l.Target(0) = plat::PtrToWord(target);
    *reinterpret_cast<i32*>(list_->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get() + MATRIXLAYOUT_C_SlotCount + 8) =
        1;
    Set(SV::b_CanTeleport, 1);
    Set(SV::i_LayoutSlot, 0);
    const std::string w = what;
    if (w == "slots held") l.Holder(0, 0) = plat::PtrToWord(Loose());
    if (w == "closed") l.CellValue(0) = 16;
    if (w == "close attack") Set(SV::i_Action, 0x02080018);
    if (w == "cannot teleport") Set(SV::b_CanTeleport, 0);
    if (w == "no teleport property") Set(SV::i_Properties, 0x400);
    if (w == "slot 1") Set(SV::i_LayoutSlot, 1);
    TargetMarked(10.0f);  // rested: the refusal comes first
    const Vec far{10, 0, 0};
    i32 r = -1;
    SandMan_fn_MayTeleportTo(soldier_, &r, &far, 0.0f);
    EXPECT_EQ(r, 0);
  }
}

// The property 0x2 ignores the owner; otherwise a flagged owner sends the
// soldier on at 100, by the link's speed bits on a direct link.
TEST_F(SandManActions, SpawnMoveVector) {
  struct Case {
    const char* what;
    i32 properties;
    bool owner;
    i32 flag, direct, linkFlags;
    float scale;
  };
  const Case cases[] = {
      {"property 0x2", 0x2, true, 1, 0, 0, 4.0f},   {"property 0x2, direct", 0x2, true, 1, 1, 0, 2.0f},
      {"no owner", 0, false, 1, 0, 0, 4.0f},        {"owner unflagged", 0, true, 0, 0, 0, 4.0f},
      {"owner flagged", 0, true, 1, 0, 0, 100.0f},  {"flagged, direct 0x80", 0, true, 1, 1, 0xC0, 100.0f},
      {"flagged, direct 0x40", 0, true, 1, 1, 0x40, 2.0f}, {"flagged, direct", 0, true, 1, 1, 0, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    Load();
    Set(SV::i_Properties, c.properties);
    if (c.owner) OwnerSpawner(c.flag);
    Set(SV::b_LinkDirect, c.direct);
    Set(SV::i_LinkFlags, c.linkFlags);
    SetF(SV::f_EntrySpeed, 4.0f);
    SetV(SV::v_Sight, {0, 1, 0});
    Vec out{9, 9, 9};
    SandMan_fn_GetSpawnMoveVector(soldier_, &out);
    EXPECT_EQ(out.x, 0.0f);
    EXPECT_EQ(out.y, c.scale);
    EXPECT_EQ(out.z, 0.0f);
  }
}

TEST_F(SandManActions, DeadlyHit) {
  const struct {
    bool countsLife, blocked;
    float damage;
    i32 totalLife, expect;
  } cases[] = {{false, false, 1000.0f, 5, 1}, {false, false, 999.99994f, 0, 0}, {false, false, 1000.0001f, 0, 0},
               {false, true, 1000.0f, 0, 0},  {true, false, 1000.0f, 5, 0},      {true, false, 1.0f, 0, 1}};
  Load();
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.countsLife << " " << c.damage);
    Set(SV::b_CountsLife, c.countsLife ? 1 : 0);
    Set(SV::b_Blocked, c.blocked ? 1 : 0);
    Set(SV::i_Life, c.totalLife - 1);
    Set(SV::i_LifeReserve, 1);
    i32 r = -1;
    SandMan_fn_IsDeadlyHit(soldier_, &r, c.damage);
    EXPECT_EQ(r, c.expect);
  }
}

// A new ray only when the target's cell moved or 1.5 s passed; otherwise
// the cached sight bit.
TEST_F(SandManActions, CanSeeTargetCastsRaysSparingly) {
  struct Case {
    const char* what;
    float lastRay;
    Vec cell;
    i32 cached;
    bool casts;
  };
  const Case cases[] = {
      {"recent, same cell, seen", 99.0f, {1, 1, 0}, 0x1000, false},
      {"recent, same cell, unseen", 99.0f, {1, 1, 0}, 0, false},
      {"1.5 s ago", 98.5f, {1, 1, 0}, 0x1000, true},
      {"target moved to another cell", 99.9f, {2, 1, 0}, 0x1000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    Load();
    GiveTarget({0, 5, 0});
    SetV(SV::v_ToTarget, {0, 5, 0});
    SetV(SV::v_PrevTargetCell, {1, 1, 0});
    SetV(SV::v_TargetCell, c.cell);
    SetF(SV::f_SightRayTime, c.lastRay);
    Set(SV::i_StateFlags, c.cached);
    i32 r = -1;
    SandMan_fn_CanSeeTarget(soldier_, &r);
    EXPECT_EQ(Float(SV::f_SightRayTime), c.casts ? 100.0f : c.lastRay);
    // Nothing in the way or at the end of an open ray: a cast answers 0.
    EXPECT_EQ(r, c.casts ? 0 : (c.cached ? 1 : 0));
  }
}

// The first neighbour with zone-2 tag 2 gives 16, with tag 1 gives 8; the
// query fills at most its 20 entries.
TEST_F(SandManActions, NeighbourTag) {
  const struct {
    const char* what;
    std::vector<i32> tags;
    float x;
    i32 expect;
  } cases[] = {{"tag 2 first", {5, 2, 1}, 0.4f, 16}, {"tag 1 first", {5, 1, 2}, 0.4f, 8},
               {"no tag 1 or 2", {5, 4}, 0.4f, 0},   {"far away", {2}, 5.0f, 0},
               {"behind 20 others", std::vector<i32>(20, 5), 0.4f, 0}, {"nobody", {}, 0.4f, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    Load();
    Queryable(soldier_, {0, 0, 0});
    for (i32 tag : c.tags) Candidate({c.x, 0, 0}, tag);
    if (c.tags.size() == 20) Candidate({c.x, 0, 0}, 2);
    i32 r = -1;
    SandMan_fn_GetNeighbourTag(soldier_, &r);
    EXPECT_EQ(r, c.expect);
  }
}

// Simple queries and settings read and write their variables.
TEST_F(SandManActions, SimpleQueriesAndSettings) {
  Load();
  i32 r = -1;
  Set(SV::b_LinkDirect, 1);
  for (const auto& [flags, expect] : std::vector<std::pair<i32, i32>>{{0, 0}, {0x40, 1}, {0x80, 1}, {0x100, 0}}) {
    Set(SV::i_LinkFlags, flags);
    SandMan_fn_MayRunOnLink(soldier_, &r);
    EXPECT_EQ(r, expect) << flags;
  }
  for (const auto& [b, expect] : std::vector<std::pair<i32, i32>>{{10, 1}, {15, 1}, {120, 1}, {13, 0}, {50, 0}}) {
    Set(SV::i_Behavior, b);
    SandMan_fn_IsStandFamily(soldier_, &r, 0);
    EXPECT_EQ(r, expect) << b;
  }
  SetF(SV::f_FaceContactTime, 99.1f);
  SandMan_fn_IsFaceContactRecent(soldier_, &r);
  EXPECT_EQ(r, 1);
  SetF(SV::f_FaceContactTime, 99.0f);
  SandMan_fn_IsFaceContactRecent(soldier_, &r);
  EXPECT_EQ(r, 0);
  const struct {
    i32 broken, reaction, after, engaged, expect;
  } guards[] = {{1, 3, 0, 0, 1}, {0, 3, 1, 5, 0}, {0, 0, 2, 2, 1}, {0, 0, 2, 1, 0}, {0, 0, 0, 0, 0}};
  for (const auto& g : guards) {
    Set(SV::b_GuardBroken, g.broken);
    Set(SV::i_HurtReaction, g.reaction);
    Set(SV::i_GuardAfterEngages, g.after);
    Set(SV::i_EngageCount, g.engaged);
    SandMan_fn_ShouldGuard(soldier_, &r);
    EXPECT_EQ(r, g.expect);
  }
  SandMan_fn_SetBlockPause(soldier_, 2.5f);
  EXPECT_EQ(Float(SV::f_BlockReadyTime), 102.5f);
  Set(SV::b_OrderedAttack, 1);
  SandMan_fn_EndOrderedAttackByHit(soldier_);
  EXPECT_EQ(Int(SV::b_OrderedAttack) * 100 + Int(SV::b_OrderedAttackHit) * 10 + Int(SV::b_OrderedAttackOver), 11);
  SandMan_fn_EndOrderedAttack(soldier_);
  EXPECT_EQ(Int(SV::b_OrderedAttackHit) * 10 + Int(SV::b_OrderedAttackOver), 1);
  Set(SV::i_Mark2156, 7);
  SandMan_fn_ResetMark2156(soldier_);
  EXPECT_EQ(Int(SV::i_Mark2156), 0);
}

// The compound queries, rule by rule: a soldier that passes every rule, then
// each rule broken on its own.
TEST_F(SandManActions, CompoundQueries) {
  using Fix = std::function<void()>;
  using Ask = std::function<i32()>;
  struct Case {
    const char* what;
    Ask ask;
    Fix fix;
    i32 expect;
  };
  auto ask1 = [this](void (*q)(OBJ_tdst_GameObject*, i32*)) {
    return Ask([this, q]() {
      i32 r = -1;
      q(this->soldier_, &r);
      return r;
    });
  };
  const Ask parry = ask1(SandMan_fn_MayParry), block = ask1(SandMan_fn_MayBlock), walk = ask1(SandMan_fn_CanWalkOn),
            ready = ask1(SandMan_fn_IsReadyForOrderedAttack), zone = ask1(SandMan_fn_MayFightInZone),
            chase = ask1(SandMan_fn_MayChaseTarget), queue = ask1(SandMan_fn_HasSpawnerQueue),
            facing = ask1(SandMan_fn_IsFacingTargetAttack), modes = ask1(SandMan_fn_GetSpawnModeFlags);
  const Ask jump = [this]() {
    i32 r = -1;
    SandMan_fn_MayJump(this->soldier_, &r, 0);
    return r;
  };
  const Ask leap = [this]() {
    i32 r = -1;
    SandMan_fn_MayUseAction7(this->soldier_, &r, 0);
    return r;
  };
  const Ask rush = [this]() {
    i32 r = -1;
    SandMan_fn_MayRush(this->soldier_, &r, 3.0f);
    return r;
  };
  const Ask band = [this]() {
    i32 r = -1;
    SandMan_fn_IsInFightBand(this->soldier_, &r, 0);
    return r;
  };
  const Ask approach = [this]() {
    i32 r = -1;
    SandMan_fn_MayApproach(this->soldier_, &r, this->Target(), 0);
    return r;
  };
  const Ask slot = [this]() {
    i32 r = -1;
    SandMan_fn_ShouldMoveToSlot(this->soldier_, &r, 0, 0);
    return r;
  };
  const Ask signal = [this]() {
    i32 r = -1;
    SandMan_fn_CanAttackOnLevelSignal(this->soldier_, &r, 2.0f, 0.0f, 100.0f);
    return r;
  };
  auto set = [this](u32 at, i32 v) { return Fix([=, this]() { this->Set(at, v); }); };
  auto setF = [this](u32 at, float v) { return Fix([=, this]() { this->SetF(at, v); }); };
  auto setV = [this](u32 at, Vec v) { return Fix([=, this]() { this->SetV(at, v); }); };
  auto answer = [this](const char* name, double v) { return Fix([=, this]() { this->calls_.Answer(name, v); }); };
  const Fix none = [] {};
  const Case cases[] = {
      // Parry: from idle or a side step with the defence or property bit, while blocking.
      {"parry", parry, none, 1},
      {"parry, target is the companion", parry,
       [this]() { this->Set(SV::o_Target, 2); }, 0},
      {"parry, not blocking", parry, set(SV::b_Blocked, 0), 0},
      {"parry, attacking", parry, set(SV::i_Action, 0x0404001E), 0},
      {"parry, no parry bit", parry, set(SV::i_Defence, 0), 0},
      {"parry after action 39", parry,
       [this]() {
         this->Set(SV::i_Defence, 0x1000000);
         this->Set(SV::i_PrevAction, 0x04080027);
         this->Set(SV::b_Blocked, 0);
       },
       1},
      // Block: retreats enough, no guard, no breaking sequence, no time scale.
      {"block", block, none, 1},
      {"block, too few retreats", block, set(SV::i_RetreatCount, 1), 0},
      {"block, guarding", block, set(SV::i_EngageCount, 3), 0},
      {"block, breaking sequence", block, set(SV::i_HitSequence, static_cast<i32>(0x80000020u)), 0},
      {"block, special state", block, set(SV::i_SpecialState, 1), 0},
      {"block, time scale", block, set(SV::i_TimeScaleCount, 1), 0},
      // Walking on: direct links always, a blocked cell ahead only on a good way point.
      {"walk, free ahead", walk, none, 1},
      {"walk, blocked ahead, good way point", walk, set(SV::i_CellFront, 0x20), 1},
      {"walk, blocked ahead, no path", walk,
       [this]() {
         this->Set(SV::i_CellFront, 0x20);
         this->Set(SV::i_PathIndex, -1);
       },
       0},
      {"walk, blocked ahead, wall way point", walk,
       [this]() {
         this->Set(SV::i_CellFront, 0x20);
         this->Set(SV::i_WaypointCell, 0x18);
       },
       0},
      {"walk, blocked ahead, dodging", walk,
       [this]() {
         this->Set(SV::i_CellFront, 0x20);
         this->Set(SV::b_DodgeMove, 1);
       },
       1},
      {"walk, teleport pending", walk, set(SV::b_TeleportRequested, 1), 0},
      {"walk, direct link, teleport pending", walk,
       [this]() {
         this->Set(SV::b_LinkDirect, 1);
         this->Set(SV::b_TeleportRequested, 1);
       },
       1},
      // Jump and action 7.
      {"jump", jump, none, 1},
      {"jump, cell ahead", jump, set(SV::i_CellFront, 8), 0},
      {"jump, cell ahead, direct link", jump,
       [this]() {
         this->Set(SV::i_CellFront, 8);
         this->Set(SV::b_LinkDirect, 1);
       },
       1},
      {"jump, no bit 22", jump, set(SV::i_StateFlags, 0), 0},
      {"jump, cannot leap", jump, set(SV::b_CanLeap, 0), 0},
      {"jump, falling", jump, set(SV::i_Behavior, 14), 0},
      {"action 7 with bit 23", leap, set(SV::i_StateFlags, 1 << 23), 1},
      {"action 7 with bit 23 while jumping", leap,
       [this]() {
         this->Set(SV::i_StateFlags, 1 << 23);
         this->Set(SV::i_Behavior, 13);
       },
       0},
      {"action 7 falling", leap, set(SV::i_Behavior, 14), 1},
      {"action 7 not falling", leap, none, 0},
      // Rush: far from the target, not in the spawn zone.
      {"rush", rush, none, 1},
      {"rush, within 10", rush, setV(SV::v_FromTarget, {0, 9.99f, 0}), 0},
      {"rush, range below the value", rush, setF(SV::f_RushMinRange, 2.9f), 0},
      {"rush after 51", rush,
       [this]() {
         this->Set(SV::b_NoRushAfter51, 1);
         this->Set(SV::b_Action51, 1);
       },
       0},
      {"rush, in the spawn zone", rush, set(SV::b_InSpawnZone, 1), 0},
      // The fight band and the height band above the goal.
      {"band", band, none, 1},
      {"band, beyond the reach", band, setF(SV::f_TargetDistAvg, 3.01f), 0},
      {"band, moving: half a unit less", band,
       [this]() {
         this->Set(SV::i_Behavior, 90);
         this->SetF(SV::f_TargetDistAvg, 2.6f);
       },
       0},
      {"band, another slot ring", band, set(SV::i_LayoutSlot, 1), 0},
      {"band, below the band", band, setV(SV::v_Position, {0, 0, -1.01f}), 0},
      {"band, above the band", band, setV(SV::v_Position, {0, 0, 2.01f}), 0},
      {"band, no goal", band, set(SV::o_Goal, 0), 0},
      {"band, closed target", band, [this]() { this->Layout().CellValue(0) = 0x18; }, 0},
      // Fighting in the zone.
      {"zone", zone, none, 1},
      {"zone, no zone fight", zone, set(SV::b_ZoneFight, 0), 0},
      {"zone, beyond reach and margin", zone, setF(SV::f_TargetDistAvg, 4.01f), 0},
      {"zone, target too high", zone, setF(SV::f_TargetHeightDiff, 2.5f), 0},
      {"zone, target too high, disintegrating", zone,
       [this]() {
         this->SetF(SV::f_TargetHeightDiff, 2.5f);
         this->SetF(SV::f_Disintegrate, 1.0f);
       },
       1},
      // Approach and chase.
      {"approach", approach, none, 1},
      {"approach, scene locked", approach, [this]() { this->Scene(true); }, 0},
      {"approach, dead", approach, set(SV::i_DeathState, 1), 0},
      {"approach, below the band", approach, setV(SV::v_Position, {0, 0, -1.5f}), 0},
      {"approach, no goal", approach, set(SV::o_Goal, 0), 0},
      {"approach, far, owner unflagged", approach,
       [this]() {
         this->SetF(SV::f_ApproachRange, 1.0f);
         this->OwnerSpawner(0);
       },
       0},
      {"approach, far, owner flagged", approach,
       [this]() {
         this->SetF(SV::f_ApproachRange, 1.0f);
         this->OwnerSpawner(1);
       },
       1},
      {"chase", chase, none, 1},
      {"chase, target not in sight", chase, set(SV::i_StateFlags, 1 << 22), 0},
      {"chase, beyond the entry distance", chase, setF(SV::f_EntrySpeed, 1.9f), 0},
      {"chase, beyond the entry distance, owner flagged", chase,
       [this]() {
         this->SetF(SV::f_EntrySpeed, 1.9f);
         this->OwnerSpawner(1);
       },
       1},
      // Ordered attacks.
      {"ready", ready, [this]() { this->Instance()->apst_Tracks[2] = this->Function(kDecision3); }, 1},
      {"ready, not deciding", ready, none, 0},
      {"ready, too far", ready,
       [this]() {
         this->Instance()->apst_Tracks[2] = this->Function(kDecision3);
         this->SetF(SV::f_TargetDistXY, 6.01f);
       },
       0},
      {"ready, fast-forward", ready,
       [this]() {
         this->Instance()->apst_Tracks[2] = this->Function(kDecision3);
         this->SetHub(ACTORLIST_C_FastSpawn, 1);
       },
       0},
      {"ready, special mode 2", ready,
       [this]() {
         this->Instance()->apst_Tracks[2] = this->Function(kDecision3);
         this->Set(SV::i_SpecialMode, 2);
       },
       0},
      {"ready, knocked down, retreats above the limit", ready,
       [this]() {
         this->Set(SV::i_SpecialState, 1);
         this->Set(SV::i_RetreatCount, 3);
       },
       1},
      {"ready, knocked down, retreats at the limit", ready,
       [this]() {
         this->Set(SV::i_SpecialState, 2);
         this->Set(SV::i_RetreatCount, 1);
       },
       0},
      // Moving to the slot.
      {"slot on this side, in the band", slot, none, 0},
      {"slot on the other side", slot, setV(SV::v_LayoutSlotPos, {0.5f, 4, 0}), 1},
      {"slot at a wide angle", slot, setF(SV::f_SlotCos, 0.8f), 1},
      {"slot, going to a point", slot, set(SV::b_GotoActive, 1), 1},
      {"no slot", slot,
       [this]() {
         this->Set(SV::i_LayoutSlot, -1);
         this->Set(SV::b_GotoActive, 1);
       },
       0},
      {"slot unknown", slot,
       [this]() {
         this->SetV(SV::v_LayoutSlotPos, {0, 0, 0});
         this->Set(SV::b_GotoActive, 1);
       },
       0},
      // The level signal, with a signal attack.
      {"level signal", signal, [this]() { this->Global()->mi_Flags = 1; }, 1},
      {"no level signal", signal, none, 0},
      {"level signal, no signal attack", signal,
       [this]() {
         this->Global()->mi_Flags = 1;
         this->SetAt(SV::a_AttackFlags, 1, 0);
       },
       0},
      // Spawner queue and facing.
      {"queue", queue,
       [this]() {
         this->Set(SV::i_Defence, 0x2000000);
         this->OwnerSpawner(0, 2);
       },
       1},
      {"queue of one", queue,
       [this]() {
         this->Set(SV::i_Defence, 0x2000000);
         this->OwnerSpawner(0, 1);
       },
       0},
      {"facing the target's attack", facing, setV(SV::v_TargetSight, {0, -1, 0}), 1},
      {"facing, two stances", facing,
       [this]() {
         this->SetV(SV::v_TargetSight, {0, -1, 0});
         this->Set(SV::b_TwoStances, 1);
       },
       0},
      {"turned away from the target's attack", facing, none, 0},
      // Spawn mode flags.
      {"modes, no owner", modes, set(SV::i_SpawnModeFlags, 3), 0x807},
      {"modes, flagged owner", modes,
       [this]() {
         this->Set(SV::i_SpawnModeFlags, 3);
         this->SetF(SV::f_Disintegrate, 1.0f);
         this->OwnerSpawner(1);
       },
       0x800},
      {"modes, flagged owner, property 0x2", modes,
       [this]() {
         this->Set(SV::i_SpawnModeFlags, 3);
         this->Set(SV::i_Properties, 2);
         this->OwnerSpawner(1);
       },
       0x803},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    Load();
    Idles(0);
    Attacks({30, 62});
    SetAt(SV::a_AttackFlags, 1, 1);
    SetAtF(SV::a_AttackDistances, 1, 4.0f);
    Set(SV::b_AttackAllowed, 1);
    SetF(SV::f_AttackDeltaZMax, 1.0f);
    SetF(SV::f_AttackThreshold, 110.0f);
    // The target 2 units north; the goal at height 0 with the band -1..2.
    OBJ_tdst_GameObject* target = GiveTarget({0, 2, 0});
    AttackTurn(target, true);
    SetV(SV::v_TargetPos, {0, 2, 0});
    SetV(SV::v_FromTarget, {0, -20, 0});
    SetV(SV::v_FromTargetDir, {0, -1, 0});
    SetV(SV::v_Sight, {0, 1, 0});
    SetV(SV::v_TargetSight, {0, 1, 0});
    SetV(SV::v_LayoutSlotPos, {0.5f, 1, 0});
    SetF(SV::f_SlotCos, 0.9f);
    Set(SV::o_Goal, static_cast<i32>(plat::PtrToWord(Loose())));
    SetF(SV::f_HeightMin, -1.0f);
    SetF(SV::f_HeightMax, 2.0f);
    SetF(SV::f_AttackReach, 3.0f);
    SetF(SV::f_TargetDistAvg, 2.0f);
    SetF(SV::f_ZoneReachMargin, 1.0f);
    SetF(SV::f_ApproachRange, 5.0f);
    SetF(SV::f_EntrySpeed, 2.5f);
    SetF(SV::f_RushMinRange, 5.0f);
    Set(SV::b_ZoneFight, 1);
    Set(SV::b_CanLeap, 1);
    Set(SV::i_StateFlags, (1 << 22) | 0x1000);
    Set(SV::i_Defence, 0x40000);
    Set(SV::b_Blocked, 1);
    Set(SV::i_RetreatCount, 2);
    Set(SV::i_RetreatLimit, 1);
    Set(SV::i_BlockRetreatLimit, 2);
    Set(SV::i_GuardAfterEngages, 3);
    Set(SV::i_Behavior, 10);
    Set(SV::i_PathIndex, 0);
    Set(SV::i_Mode, 2);
    c.fix();
    EXPECT_EQ(c.ask(), c.expect);
  }
}

// Row 583 ends its track once the action has finished; row 614 stops an
// attack that meets a block.
TEST_F(SandManActions, TrackRoutines) {
  Load();
  KitActions({30, 34});
  Attacks({30});
  Play(34);
  Set(SV::b_Action34Busy, 1);
  Instance()->apst_Tracks[3] = Function(0x320007c4u);
  Step();
  EXPECT_EQ(Int(SV::b_ActionDone), 0);
  EXPECT_EQ(Track(3), Function(0x320007c4u));
  Play(34, true);
  Step();
  EXPECT_EQ(Int(SV::b_ActionDone), 1);
  EXPECT_EQ(Int(SV::b_Action34Busy), 0);
  EXPECT_EQ(Track(3), nullptr);

  const Vec moving{1, 2, 0};
  for (const auto& [stop, action, stopped] :
       std::vector<std::tuple<i32, i32, bool>>{{1, 30, true}, {0, 30, false}, {1, 19, false}}) {
    SCOPED_TRACE(testing::Message() << stop << " " << action);
    AI_EvalFunc_DYNSetSpeed_C(soldier_, &moving);
    AI_EvalFunc_ANISetLayerMode_C(soldier_, 0, 0);
    Set(SV::b_StopOnBlock, stop);
    Set(SV::i_Action, action);
    Instance()->apst_Tracks[3] = Function(0x32002799u);
    Step();
    Vec speed;
    AI_EvalFunc_DYNGetSpeed_C(soldier_, &speed);
    EXPECT_EQ(speed.x, stopped ? 0.0f : 1.0f);
    EXPECT_EQ(AI_EvalFunc_ANIGetLayerMode_C(soldier_, 0), stopped ? 3 : 0);
  }
}


// ---------------------------------------------------------------------------
// Turning settings.

// The limits of the current action by its kind, the obstacle factor on both;
// nothing but the factor changes while the action stays the same.
TEST_F(SandManActions, TurnSpeedLimitsByActionKind) {
  Load();
  Attacks({20});
  SetF(SV::f_TurnMaxAttack, 10), SetF(SV::f_TurnAccelAttack, 11);
  SetF(SV::f_TurnMaxRange, 20), SetF(SV::f_TurnAccelRange, 21);
  SetF(SV::f_TurnMaxRun, 30), SetF(SV::f_TurnAccelRun, 31);
  SetF(SV::f_TurnMaxNormal, 40), SetF(SV::f_TurnAccelNormal, 41);
  const struct {
    i32 action;
    bool approach, direct, runBit, near;
    float max, accel, factor;
  } cases[] = {
      {20, true, false, true, false, 10, 11, 1},    {20, false, false, false, true, 15, 16.5f, 1.5f},
      {7, true, false, true, false, 20, 21, 1},     {7, true, false, false, true, 30, 31.5f, 1.5f},
      {7, false, true, true, false, 30, 31, 1},     {7, false, true, false, false, 40, 41, 1},
      {7, false, false, true, false, 40, 41, 1},    {7, false, false, false, true, 60, 61.5f, 1.5f},
  };
  // The approach test answers 1 for a target within range while the goal
  // stands in the height band (cut off by removing the goal).
  OBJ_tdst_GameObject* target = GiveTarget({3, 0, 0});
  SetF(SV::f_ApproachRange, 100), SetF(SV::f_HeightMin, -1), SetF(SV::f_HeightMax, 1);
  Set(SV::i_LayoutSlot, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.action << c.approach << c.direct << c.runBit << c.near);
    calls_.answers.clear();
    Set(SV::o_Goal, c.approach ? static_cast<i32>(plat::PtrToWord(target)) : 0);
    Set(SV::i_CellFront, c.near ? 1 : 0);
    Set(SV::i_Action, c.action | 0x01000000);
    Set(SV::i_PrevAction, 99);
    Set(SV::b_LinkDirect, c.direct ? 1 : 0);
    Set(SV::i_Properties, c.runBit ? 0x1000000 : 0x2);
    Set(SV::b_TurnDuringAction, 5);
    SandMan_fn_UpdateTurnSpeeds(soldier_, 1);
    EXPECT_EQ(Int(SV::b_TurnDuringAction), 1);
    EXPECT_FLOAT_EQ(Float(SV::f_TurnSpeedMax), c.max);
    EXPECT_FLOAT_EQ(Float(SV::f_TurnAccel), c.accel);
    EXPECT_FLOAT_EQ(Float(SV::f_TurnFactor), c.factor);
  }
  // Same action: only the factor follows the obstacle.
  calls_.answers.clear();
  Set(SV::i_CellFront, 0);
  Set(SV::i_PrevAction, Int(SV::i_Action));
  SetF(SV::f_TurnSpeedMax, 3), SetF(SV::f_TurnAccel, 4);
  SandMan_fn_UpdateTurnSpeeds(soldier_, 0);
  EXPECT_EQ(Int(SV::b_TurnDuringAction), 1);
  EXPECT_EQ(Float(SV::f_TurnSpeedMax), 3.0f);
  EXPECT_EQ(Float(SV::f_TurnAccel), 4.0f);
  EXPECT_EQ(Float(SV::f_TurnFactor), 1.0f);
}

TEST_F(SandManActions, TurnTimeAndSpeedSetters) {
  Load();
  SandMan_fn_SetTurnTime(soldier_, 0.5f);
  SandMan_fn_SetTurnSpeed(soldier_, 7.25f);
  EXPECT_EQ(Float(SV::f_TurnTime), 0.5f);
  EXPECT_EQ(Float(SV::f_TurnSpeed), 7.25f);
}

TEST_F(SandManActions, WantedSightOnlyWhenChanged) {
  Load();
  SetV(SV::v_Sight, {1, 0, 0});
  SetV(SV::v_WantedSight, {0, 1, 0});
  SetF(SV::f_WantedSightAngle, 9);
  const struct {
    Vec dir;
    i32 onlyChanged;
    Vec wanted;
    float angle;
  } cases[] = {
      {{0.005f, 1, 0}, 1, {0, 1, 0}, 9},                       // within 0.01: kept
      {{0.02f, 1, 0}, 1, {0.02f, 1, 0}, std::atan2(1.0f, 0.02f)},  // beyond: taken
      {{0, -1, 0}, 0, {0, -1, 0}, 1.5707964f},                  // always
      {{0, -1, 0}, 0, {0, -1, 0}, 1.5707964f},                  // always, even unchanged
      {{0, 0, 0}, 0, {0, 0, 0}, 1.5707964f},                    // zero: the angle stays
      {{-1, 0, 0}, 1, {-1, 0, 0}, 3.1415927f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dir.x << " " << c.dir.y << " " << c.onlyChanged);
    SandMan_fn_SetWantedSight(soldier_, &c.dir, c.onlyChanged);
    Vec w;
    MOD_GetVector(vars_, SV::v_WantedSight, &w);
    EXPECT_FLOAT_EQ(w.x, c.wanted.x);
    EXPECT_FLOAT_EQ(w.y, c.wanted.y);
    EXPECT_NEAR(Float(SV::f_WantedSightAngle), c.angle, 1e-5f);
  }
}

TEST_F(SandManActions, LookAtPoint) {
  Load();
  SetV(SV::v_Position, {1, 1, 0});
  SetV(SV::v_Sight, {1, 0, 0});
  SetV(SV::v_FromTarget, {0, -3, 0});
  const struct {
    Vec point;
    bool target;
    Vec wanted;
    float angle;
  } cases[] = {
      {{1, 5, 7}, false, {0, 1, 0}, 1.5707964f},   // height ignored
      {{-2, 1, 0}, true, {-1, 0, 0}, 3.1415927f},
      {{1, 1, 9}, true, {0, -3, 0}, 3.1415927f},   // on the spot: away from the target
      {{1, 1, 0}, false, {1, 0, 0}, 3.1415927f},   // on the spot, no target: own sight
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.point.x << " " << c.point.y << " " << c.target);
    if (c.target)
      GiveTarget({5, 5, 0});
    else
      Set(SV::o_Target, 0);
    SandMan_fn_LookAtPoint(soldier_, &c.point);
    Vec w, look;
    MOD_GetVector(vars_, SV::v_WantedSight, &w);
    MOD_GetVector(vars_, SV::v_LookPoint, &look);
    EXPECT_EQ(look.x, c.point.x);
    EXPECT_EQ(look.y, c.point.y);
    EXPECT_EQ(look.z, c.point.z);
    EXPECT_FLOAT_EQ(w.x, c.wanted.x);
    EXPECT_FLOAT_EQ(w.y, c.wanted.y);
    EXPECT_EQ(w.z, c.wanted.z);
    EXPECT_NEAR(Float(SV::f_WantedSightAngle), c.angle, 1e-5f);
  }
}

// The instant turn: fully or blended, either side never past 90 degrees,
// the speed kept in the soldier's own frame, the turning stopped.
TEST_F(SandManActions, SetSightTurnsAtOnce) {
  Load();
  const float kHalf = 0.70710677f;
  const struct {
    Vec at;
    float blend;
    i32 eitherSide;
    Vec sight;
  } cases[] = {
      {{0, 5, 3}, 1.0f, 0, {0, 1, 0}},
      {{-5, 0, 0}, 1.0f, 0, {-1, 0, 0}},
      {{-5, 0, 0}, 1.0f, 1, {1, 0, 0}},        // behind: the other side
      {{-5, 5, 0}, 1.0f, 1, {kHalf, -kHalf, 0}},
      {{5, 5, 0}, 1.0f, 1, {kHalf, kHalf, 0}},
      {{0, 5, 0}, 0.5f, 0, {kHalf, kHalf, 0}},  // half-way back to the own sight
      {{0, 0, 4}, 1.0f, 0, {1, 0, 0}},          // straight above: own sight
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.x << " " << c.at.y << " " << c.blend << " " << c.eitherSide);
    const Vec east{1, 0, 0}, origin{0, 0, 0}, speed{2, 0, 0};
    AI_EvalFunc_OBJSetPosition_C(soldier_, &origin);
    AI_EvalFunc_OBJSetSight_C(soldier_, &east);
    AI_EvalFunc_DYNSetSpeed_C(soldier_, &speed);
    SetV(SV::v_Position, origin);
    SetV(SV::v_Sight, east);
    SetF(SV::f_TurnTime, 0.3f), SetF(SV::f_TurnSpeed, 4);
    OBJ_tdst_GameObject* t = Loose();
    AI_EvalFunc_OBJSetPosition_C(t, &c.at);
    SandMan_fn_SetSight(soldier_, t, c.blend, c.eitherSide);
    Vec sight, v, wanted, moved;
    AI_EvalFunc_OBJGetSight_C(soldier_, &sight);
    MOD_GetVector(vars_, SV::v_Sight, &v);
    MOD_GetVector(vars_, SV::v_WantedSight, &wanted);
    AI_EvalFunc_DYNGetSpeed_C(soldier_, &moved);
    EXPECT_NEAR(sight.x, c.sight.x, 1e-4f);
    EXPECT_NEAR(sight.y, c.sight.y, 1e-4f);
    EXPECT_NEAR(sight.z, 0.0f, 1e-4f);
    EXPECT_NEAR(v.x, sight.x, 1e-6f);
    EXPECT_NEAR(v.y, sight.y, 1e-6f);
    EXPECT_NEAR(wanted.x, c.sight.x, 1e-4f);
    EXPECT_NEAR(wanted.y, c.sight.y, 1e-4f);
    EXPECT_GE(sight.x * east.x + sight.y * east.y, c.eitherSide ? -1e-6f : -2.0f);
    EXPECT_NEAR(Float(SV::f_WantedSightAngle), 0.0f, 1e-3f);
    // The soldier keeps moving forward in its own frame.
    EXPECT_NEAR(moved.x, 2 * sight.x, 1e-4f);
    EXPECT_NEAR(moved.y, 2 * sight.y, 1e-4f);
    EXPECT_EQ(Float(SV::f_TurnTime), 0.0f);
    EXPECT_EQ(Float(SV::f_TurnSpeed), 0.0f);
  }
}

// Without an object the sight is the zero direction: nothing turns, the
// wanted sight becomes zero; the debug switch reports.
TEST_F(SandManActions, SetSightWithoutObject) {
  Load();
  const Vec north{0, 1, 0};
  AI_EvalFunc_OBJSetSight_C(soldier_, &north);
  SetV(SV::v_Sight, north);
  SetV(SV::v_WantedSight, {1, 0, 0});
  Set(SV::b_Debug, 1);
  SandMan_fn_SetSight(soldier_, nullptr, 1.0f, 0);
  Vec sight, wanted;
  AI_EvalFunc_OBJGetSight_C(soldier_, &sight);
  MOD_GetVector(vars_, SV::v_WantedSight, &wanted);
  EXPECT_NEAR(sight.y, 1.0f, 1e-6f);
  EXPECT_EQ(wanted.x, 0.0f);
  EXPECT_EQ(wanted.y, 0.0f);
  EXPECT_EQ(Reports("Set Sight: Force Instant = Actor"), 1u);
}

}  // namespace

}  // namespace sand_man_actions_test
