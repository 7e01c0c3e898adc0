// The companion's actions inside the AI pass: her procedures for other
// models (danger timer, side step, line and plane), order selection and the
// approach orders, the scripted action's time factor and placing her, bow
// combat with its aim point and arrows, falls, landings and ledge catches,
// orientation steps on a turning father, and ladders.
#include <cmath>
#include <set>

#include "ai/library/ai_dyn.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_time.h"
#include "collision/col/col.h"
#include "models/companion/companion_world.h"
#include "base/clock/engine_clock.h"
#include "models/hero/segment_object.h"

namespace selun_actions_test {

namespace {

using namespace companiontest;
using namespace SelunVar;

constexpr u32 kGameStateKey = 0xcc00008eu;
constexpr u32 kStateVars = 0x6E124080u, kStateModel = 0x6E124081u, kStateInstance = 0x6E124082u;
constexpr u32 kCombatKey = 0x33000764u, kFallKey = 0x33000750u, kJumpStartKey = 0x3300074eu;
constexpr u32 kOrientKey = 0x0a000503u, kLadderStartKey = 0x3300096du, kLadderEndKey = 0x33000979u;
constexpr u32 kScriptedKey = 0x6400052du, kClimbKey = 0x6400744bu, kDoneWaitKey = 0x0a0004d9u;
constexpr u32 kSnapKey = 0x0a00050au, kOrderDoneKey = 0x0a0004e2u;
// The height that Selun_FindClimbPoint leaves in its result when it finds no edge. The climb test
// compares it for equality, so it must match the routine's value exactly.
constexpr float kNone = 100000.0f;
inline const MOD_tdst_VarLayout kStateRows[] = {{304, K::Int, K::Int, {}, "i_InFighters"}};
inline const MOD_tdst_Model kStateLayout = {"GameState", kStateRows, 1};

class SelunActions : public CompanionWorld {
 protected:
  using modtest::HeroWorld::Box;
  using smalltest::SmallModelWorld::Box;
  void SetUp() override {
    CompanionWorld::SetUp();
    extraFiles_.push_back({kGameStateKey, {0, 0, 0, 0}});
    auto prev = extraWriter_;
    extraWriter_ = [prev](bigtool::BigFileBuilder& b) {
      prev(b);
      std::string error;
      aitool::Vars v;
      EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(kStateLayout), &v, &error)) << error;
      b.AddFile(kStateVars, aitool::VarsFile(v));
      b.AddFile(kStateModel, aitool::ModelFile({{kStateVars, ".ova"}}));
      b.AddFile(kStateInstance, aitool::InstanceFile(kStateModel, 0));
    };
    // The current world and the time factor are globals. Both are saved before the load and
    // restored in TearDown, so a test that ends in slow motion does not slow the next one down.
    savedWorld_ = WOR_gpst_CurrentWorld;
    WOR_gpst_CurrentWorld = World();
    savedFactor_ = TIM_gf_TimeFactor;
    LoadCompanion({}, {0, 0, 0, 0, 0},
                  {{kCombatKey, MOD_Native<Selun_Bhv_Combat>},
                   {kFallKey, MOD_Native<Selun_Bhv_Fall>},
                   {kJumpStartKey, MOD_Native<Selun_Bhv_JumpStart>},
                   {kOrientKey, MOD_Native<Selun_Bhv_OrientToObject>},
                   {kLadderStartKey, MOD_Native<Selun_Bhv_LadderStart>},
                   {kLadderEndKey, MOD_Native<Selun_Bhv_LadderEnd>},
                   {kScriptedKey, MOD_Native<Selun_Bhv_ScriptedAction>},
                   {kClimbKey, MOD_Native<Selun_Bhv_Climb>},
                   {kDoneWaitKey, MOD_Native<Selun_Bhv_OrderDoneWait>},
                   {kSnapKey, MOD_Native<Selun_Bhv_OrderSnap>},
                   {kOrderDoneKey, MOD_Native<Selun_Bhv_OrderDone>}});
    gameState_ = Object(OwnInstance(kStateInstance));
    LOA_AddAddress(BIG_KeyToPos(kGameStateKey), gameState_);
    // Her kit gets 130 actions, because shots play 120 to 123 and the climb goes up to 119, which
    // the usual 100 would not hold. This has to be her first play, since the kit is not rebuilt.
    Play(companion_, 1, 130);
    Stand(companion_, {0, 0, 0});
    Place(player_, {0, 30, 0});
    SetInt(mi_CanDodge, 1);
    SetInt(mi_State, SELUN_C_StateFollow);
    calls_.Clear();
  }
  void TearDown() override {
    // Reports written by GroundReport and WallReport hold pointers to the test's objects, so the
    // list is emptied while those objects still exist.
    World()->l_NbReports = 0;
    TIM_gf_TimeFactor = savedFactor_;
    WOR_gpst_CurrentWorld = savedWorld_;
    CompanionWorld::TearDown();
  }

  AI_tdst_Instance* Inst() { return companion_->pst_Behaviour->pst_AIInstance; }
  AI_tdst_Function* Track(i32 t) { return Inst()->apst_Tracks[t].get(); }
  void SetTrack(i32 t, u32 key) {
    // The track change applies to the object whose procedure is running. The frame makes that the
    // companion for the length of the call. A key of 0 empties the track.
    MOD_ProcFrame frame(companion_);
    AI_EvalFunc_AITrackChange_C(t, key ? Function(key) : nullptr);
  }
  void Frame(float dt) {
    ENG_gf_GameTime += dt;
    ENG_gf_FrameTime = dt;
    Step();
  }
  // One pass of the AI with the time where it is.
  void Run() {
    // The game time stays where it is. A wait counted down by frame time moves on by 0.02 s per
    // pass, while one measured against the game time moves only when the test sets
    // ENG_gf_GameTime.
    ENG_gf_FrameTime = 0.02f;
    Step();
  }
  // The object upright at p, facing along the sight; her own copy of her
  // position too.
  void Stand(OBJ_tdst_GameObject* o, V p, V sight = {0, 1, 0}) {
    AI_EvalFunc_OBJSetPosition_C(o, &p);
    const V up{0, 0, 1};
    AI_EvalFunc_OBJOrientBySight_C(o, &sight, &up);
    if (o == companion_) MOD_SetVector(Her(), mv_Position, &p);
  }
  V Sight(OBJ_tdst_GameObject* o) {
    V s;
    AI_EvalFunc_OBJGetSight_C(o, &s);
    return s;
  }
  i32 Action() { return AI_EvalFunc_ACTGetAction_C(companion_); }
  // Her action comes to its end (or not) as far as the behaviours ask.
  void Finished(bool on) {
    // Only the flag of layer 0 changes, while the action number stays. A test can thus bring any
    // action to its end without letting its animation run.
    ANI_tdst_Layer* l = ANI_pst_GetLayer(OBJ_pst_GetAnim(companion_), 0);
    if (on)
      l->uw_Flags |= ANI_C_Layer_Finished;
    else
      l->uw_Flags &= static_cast<u16>(~ANI_C_Layer_Finished);
  }
  // Matches the beginning of a logged call, so trailing arguments may be left out. Unlike Calls,
  // it leaves the log as it is.
  bool Logged(const std::string& text) {
    for (const std::string& c : calls_.calls)
      if (c.rfind(text, 0) == 0) return true;
    return false;
  }
  // A floor box whose top lies at z.
  OBJ_tdst_GameObject* Floor(float z, V min = {-10, -10, 0}, V max = {10, 10, 0}) {
    // Only x and y of the two corners are used. The box is 1 m thick and reaches downwards from z,
    // so Floor(0) spans -1 to 0.
    return Box(V{min.x, min.y, z - 1}, V{max.x, max.y, z});
  }
  // A ground report of hers this frame against the object.
  void GroundReport(OBJ_tdst_GameObject* other) {
    WOR_tdst_World* w = World();
    COL_tdst_Report& r = w->dst_Reports[w->l_NbReports++];
    // Tests set l_NbReports back to 0 and so reuse the entries of the array. Clearing the entry
    // keeps fields of an earlier report from showing through.
    r = COL_tdst_Report{};
    r.pst_A = companion_;
    r.pst_B = other;
    r.ul_Flags = 64;
    r.st_Normal = V{0, 0, 1};
  }
  // The objects of the world that were not there at the last look.
  std::vector<OBJ_tdst_GameObject*> NewObjects() {
    // Whatever is returned is also added to known_, so each object is handed out once. A first
    // call with its result ignored therefore takes the present state as the starting point.
    std::vector<OBJ_tdst_GameObject*> out;
    TAB_tdst_Table* t = &World()->st_AllObjects;
    // pul_Next marks the end of the used part of the table. Entries inside it can be empty, and
    // their keys must be skipped before they are turned into pointers.
    auto* end = reinterpret_cast<TAB_tdst_KeyElem*>(t->pul_Next.get());
    for (auto* e = reinterpret_cast<TAB_tdst_KeyElem*>(t->pul_Base.get()); e && e < end; ++e) {
      if (TAB_IsEmptyEntry(e->ul_Key)) continue;
      auto* o = plat::WordToPtr<OBJ_tdst_GameObject>(e->ul_Key);
      if (known_.insert(o).second) out.push_back(o);
    }
    return out;
  }

  OBJ_tdst_GameObject* gameState_ = nullptr;
  WOR_tdst_World* savedWorld_ = nullptr;
  float savedFactor_ = 1.0f;
  std::set<OBJ_tdst_GameObject*> known_;
};

void ExpectNear(V got, V want, float tolerance = 1e-4f) {
  EXPECT_NEAR(got.x, want.x, tolerance);
  EXPECT_NEAR(got.y, want.y, tolerance);
  EXPECT_NEAR(got.z, want.z, tolerance);
}

// ---------------------------------------------------------------------------
// Procedures for other models.

TEST_F(SelunActions, TheDangerTimerKeepsItsFirstStartUntilSwitchedOff) {
  ENG_gf_GameTime = 10.0f;
  EXPECT_EQ(Selun_SetTimerActive(companion_, 1), 1);
  EXPECT_EQ(Float(mf_LifeTimer), 10.0f);
  // The timer already runs since 10, so switching it on again at 12 must not move its start.
  // Switching it off stores -1, and only then is a new start, here 13, accepted.
  ENG_gf_GameTime = 12.0f;
  Selun_SetTimerActive(companion_, 1);
  EXPECT_EQ(Float(mf_LifeTimer), 10.0f);
  EXPECT_EQ(Selun_SetTimerActive(companion_, 0), 0);
  EXPECT_EQ(Float(mf_LifeTimer), -1.0f);
  ENG_gf_GameTime = 13.0f;
  Selun_SetTimerActive(companion_, 1);
  EXPECT_EQ(Float(mf_LifeTimer), 13.0f);
}

// The expected point is p + t * u with t = ((c - p) . n) / (u . n). For the slanted line from
// height 3 to the plane at height 1, t = -2 / -1 = 2, which gives (2, 0, 1). With u parallel to
// the plane the divisor is 0 and the point is returned unchanged.
TEST_F(SelunActions, AvoidanceMeetsThePlaneAlongTheDirection) {
  struct Case {
    const char* name;
    V p, c, n, u, want;
  } cases[] = {
      {"n = u projects straight onto the plane", {1, 2, 3}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {1, 2, 1}},
      {"n = u, slanted", {1, 1, 0}, {0, 0, 0}, {0.6f, 0.8f, 0}, {0.6f, 0.8f, 0}, {1 - 1.4f * 0.6f, 1 - 1.4f * 0.8f, 0}},
      {"a slanted line", {0, 0, 3}, {0, 0, 1}, {0, 0, 1}, {1, 0, -1}, {2, 0, 1}},
      {"a point on the plane stays", {4, 5, 1}, {0, 0, 1}, {0, 0, 1}, {1, 1, -1}, {4, 5, 1}},
      {"a line parallel to the plane keeps the point", {1, 2, 3}, {0, 0, 1}, {0, 0, 1}, {1, 0, 0}, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // No case expects this value, so a call that leaves the result unwritten fails, even where the
    // input point should come back.
    V out{-9, -9, -9};
    Selun_ComputeAvoidance(companion_, &c.p, &c.c, &c.n, &c.u, &out);
    ExpectNear(out, c.want);
  }
}

// The hero stands ahead (+y); she steps away from him, else to her left of
// him (L = up x A = -x), else to the right, where the way is free and ground
// lies at the end.
TEST_F(SelunActions, TheSideStepTakesTheFirstFreeWayAwayLeftThenRight) {
  struct Case {
    const char* name;
    bool wall, floorLeft, floorRight;
    i32 canDodge, state;
    bool steps;
    V facing;  // the direction she keeps facing: minus the step
  } cases[] = {
      {"free behind", false, true, true, 1, 1, true, {0, 1, 0}},
      {"a wall behind", true, true, true, 1, 1, true, {1, 0, 0}},
      {"a wall behind and no ground left", true, false, true, 1, 1, true, {-1, 0, 0}},
      {"nowhere to go", true, false, false, 1, 1, false, {}},
      {"may not dodge", false, true, true, 0, 1, false, {}},
      {"dead", false, true, true, 1, 4, false, {}},
  };
  Place(player_, {0, 3, 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own second. The start time checked below can then match only if this very
    // call has written it.
    ENG_gf_GameTime += 1.0f;
    std::vector<OBJ_tdst_GameObject*> made;
    // The strip under her, 1 m wide, is there in every case. The side floors join it at x = -0.5
    // and x = 0.5, so leaving one out takes the ground from that side alone.
    made.push_back(Floor(0, {-0.5f, -10, 0}, {0.5f, 10, 0}));
    if (c.floorLeft) made.push_back(Floor(0, {-10, -10, 0}, {-0.5f, 10, 0}));
    if (c.floorRight) made.push_back(Floor(0, {0.5f, -10, 0}, {10, 10, 0}));
    // The wall stands 1.5 to 2.5 m behind her and is no wider than the middle strip, so it closes
    // the way straight back and leaves both sides open.
    if (c.wall) made.push_back(Box(V{-0.5f, -2.5f, 0.1f}, V{0.5f, -1.5f, 3}));
    Play(companion_, 1);
    SetInt(mi_CanDodge, c.canDodge);
    SetInt(mi_State, c.state);
    SetInt(mi_StepAsideTurning, 0);
    i32 out = 7;
    Selun_StepAside(companion_, &out);
    // The result is 0 whether she steps or not. What tells the cases apart is action 95 and the
    // turning mark.
    EXPECT_EQ(out, 0);
    EXPECT_EQ(Action(), c.steps ? 95 : 1);
    EXPECT_EQ(Int(mi_StepAsideTurning), c.steps ? 1 : 0);
    if (c.steps) {
      ExpectNear(Vec(mv_WantedDirection), c.facing);
      ExpectNear(Vec(mv_SavedSight), V{0, 1, 0});
      EXPECT_EQ(Float(mf_StepAsideStart), ENG_gf_GameTime);
    }
    // The boxes stay in the world, so they are moved 1000 m down. Left in place, a floor or wall
    // of this case would decide the next one.
    for (OBJ_tdst_GameObject* o : made) Place(o, V{0, 0, -1000});
  }
}

// ---------------------------------------------------------------------------
// Orders.

TEST_F(SelunActions, SelectingAnOrderStartsItsKind) {
  struct Case {
    i32 kind;
    // Matched as a prefix. The blank after Selun_ApproachInteraction in the case of kind 2 is
    // needed, because without it the text would also fit Selun_ApproachInteractionTarget of kind
    // 1.
    const char* call;  // nullptr: nothing
  } cases[] = {{0, "Selun_GoToOrder"},
               {1, "Selun_ApproachInteractionTarget"},
               {2, "Selun_ApproachInteraction "},
               {3, nullptr},
               {4, nullptr},
               {5, "Selun_PlaceAtOrder"},
               {6, "Selun_ReleaseInteraction"},
               {7, "Selun_StartOrderWait"},
               {8, nullptr},
               {-1, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    OBJ_tdst_GameObject* order = Order(2, 1);
    MOD_SetInt(VarsOf(order), SelunOrderVar::i_OrderKind, c.kind);
    SetSlot(2, order);
    // From the second case on slot 2 would already be the current one, and a slot that is current
    // is not started again unless asked. Setting -1 makes each case a real change.
    SetInt(mi_CurrentOrder, -1);
    calls_.Clear();
    Selun_SelectOrder(companion_, 2);
    const std::string expected = c.call ? std::string(c.call) : "";
    const Strings starts = Calls({"Selun_GoToOrder", "Selun_Approach", "Selun_PlaceAtOrder",
                                  "Selun_ReleaseInteraction", "Selun_StartOrderWait"});
    if (c.call) {
      ASSERT_EQ(starts.size(), 1u);
      EXPECT_EQ(starts[0].rfind(expected, 0), 0u) << starts[0];
    } else {
      EXPECT_TRUE(starts.empty());
    }
    // Kinds that start nothing, such as 3, 8 and -1, still make their slot the current one. Only
    // for kind 6, the release, is the current slot left open.
    if (c.kind != 6) {
      EXPECT_EQ(Int(mi_CurrentOrder), 2);
    }
  }
}

TEST_F(SelunActions, TheCurrentSlotIsSelectedAgainOnlyWhenAsked) {
  OBJ_tdst_GameObject* order = Order(1, 1);
  MOD_SetInt(VarsOf(order), SelunOrderVar::i_OrderKind, 0);
  SetSlot(1, order);
  SetInt(mi_CurrentOrder, 1);
  SetInt(mi_ReselectOrder, 0);
  Selun_SelectOrder(companion_, 1);
  EXPECT_TRUE(Calls({"Selun_GoToOrder"}).empty());
  // The request holds for one selection. It lets the current slot start again and is cleared by
  // doing so, so the order does not restart with each later call.
  SetInt(mi_ReselectOrder, 1);
  Selun_SelectOrder(companion_, 1);
  EXPECT_EQ(Calls({"Selun_GoToOrder"}).size(), 1u);
  EXPECT_EQ(Int(mi_ReselectOrder), 0);
  // No slot: back to the hero; a slot out of range is refused.
  Selun_SelectOrder(companion_, -1);
  EXPECT_EQ(Calls({"Selun_FollowHero"}).size(), 1u);
  EXPECT_EQ(Int(mi_CurrentOrder), -1);
  // The slots run from 0 to 4 and -1 means none, so 5 and -2 are the nearest values outside on
  // either side. The current slot must stay as it was.
  for (i32 bad : {5, -2, 1000}) {
    Selun_SelectOrder(companion_, bad);
    EXPECT_EQ(Int(mi_CurrentOrder), -1) << bad;
  }
}

TEST_F(SelunActions, ApproachOrdersSetHerLeaderAndTarget) {
  OBJ_tdst_GameObject* place = triggers_[0];
  Place(place, {3, 0, 0});
  Place(interactive_, {0, 4, 0});
  struct Case {
    const char* name;
    i32 kind;
    OBJ_tdst_GameObject *object, *place;
    OBJ_tdst_GameObject *leader, *target;
  } cases[] = {
      {"use without a place: the target leads", 1, interactive_, nullptr, interactive_, interactive_},
      {"use with a place", 1, interactive_, place, place, interactive_},
      {"an unknown target is not used", 1, bird_, place, place, nullptr},
      {"follow clears the target", 2, interactive_, place, place, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OBJ_tdst_GameObject* order = Order(0, 1, c.place);
    MOD_SetInt(VarsOf(order), SelunOrderVar::i_OrderKind, c.kind);
    MOD_SetObjectWord(VarsOf(order), SelunOrderVar::o_OrderObject, plat::PtrToWord(c.object));
    SetSlot(0, order);
    // An old target is put in first. A case that expects no target then shows that the routine
    // cleared it, and not merely that nothing was ever there.
    SetRef(mo_InteractionTarget, bird_);
    // Bit 0x2 is set beforehand to show that it does not survive: the follow order leaves exactly
    // 0x1 and the use order leaves 0.
    SetInt(mi_Flags, 0x2);
    SetInt(mi_CurrentOrder, -1);
    if (c.kind == 1)
      Selun_ApproachInteractionTarget(companion_, 0);
    else
      Selun_ApproachInteraction(companion_, 0);
    EXPECT_EQ(Word(mo_Leader), plat::PtrToWord(c.leader));
    EXPECT_EQ(Word(mo_InteractionTarget), plat::PtrToWord(c.target));
    EXPECT_EQ(Int(mi_Flags), c.kind == 2 ? 0x1 : 0);
    if (c.kind == 1) {
      EXPECT_EQ(Float(mf_ArriveDistance), 0.5f);
    }
    // Called directly, the use order makes its slot current by itself, while the follow order
    // leaves -1. When selected through Selun_SelectOrder both end up current.
    EXPECT_EQ(Int(mi_CurrentOrder), c.kind == 1 ? 0 : -1);
  }
}

// The accepted models are looked up again once a new map has loaded.
TEST_F(SelunActions, TheAcceptedModelsAreResolvedAgainAfterAMapLoad) {
  OBJ_tdst_GameObject* order = Order(0, 1);
  MOD_SetObjectWord(VarsOf(order), SelunOrderVar::o_OrderObject, plat::PtrToWord(interactive_));
  SetSlot(0, order);
  const u32 pos = BIG_KeyToPos(kInteractiveModel);
  void* real = LOA_PosToAddress(pos);
  ASSERT_NE(real, nullptr);
  // The key names another model for this load.
  LOA_AddAddress(pos, bird_->pst_Behaviour->pst_AIInstance->pst_Model.get());
  // A changed load counter makes the routine look the key up again. It now gets the bird's model,
  // so the interactive object no longer counts as an accepted target.
  WOR_gi_LoadCounter = FreshLoadCounter();
  Selun_ApproachInteractionTarget(companion_, 0);
  EXPECT_EQ(Word(mo_InteractionTarget), 0u);
  // The key names the right model again, but the counter has not changed, so the result of the
  // last lookup still holds and the target is still refused. Only the next fresh counter brings it
  // back.
  LOA_AddAddress(pos, real);
  Selun_ApproachInteractionTarget(companion_, 0);
  EXPECT_EQ(Word(mo_InteractionTarget), 0u) << "looked up once per load";
  WOR_gi_LoadCounter = FreshLoadCounter();
  Selun_ApproachInteractionTarget(companion_, 0);
  EXPECT_EQ(Word(mo_InteractionTarget), plat::PtrToWord(interactive_));
}

class SelunScripted : public SelunActions {
 protected:
  void SetUp() override {
    SelunActions::SetUp();
    order_ = Order(3, 1);
    SetSlot(3, order_);
    SetInt(mi_CurrentOrder, 3);
    // A negative action means that there is none to start. The behaviour writes the same -1 after
    // it has dealt with an action, so these tests begin as if that had already happened.
    SetOrder(SelunOrderVar::f_OrderAction, -1.0f);
    SetTrack(2, kScriptedKey);
    // With the flag set, the first pass could take the action as played to its end and complete
    // the order.
    Finished(false);
  }
  void SetOrder(u32 at, float value) { MOD_SetFloat(VarsOf(order_), at, value); }
  void SetOrderInt(u32 at, i32 value) { MOD_SetInt(VarsOf(order_), at, value); }
  // The time factor `fraction` of the way through an action of 10 s.
  float FactorAt(float fraction) {
    // Start, duration and factor are set anew for each sample, so the order of the samples does
    // not matter. A fraction of 0.25, for example, puts the clock at 102.5.
    SetFloat(mf_ScriptedActionStart, 100.0f);
    SetFloat(mf_ScriptedActionDuration, 10.0f);
    ENG_gf_GameTime = 100.0f + 10.0f * fraction;
    TIM_gf_TimeFactor = 1.0f;
    Run();
    return TIM_gf_TimeFactor;
  }
  OBJ_tdst_GameObject* order_ = nullptr;
};

TEST_F(SelunScripted, TheSlowMotionWindowRisesToItsPeakAndEndsAtItsEnd) {
  // Mode 3 with a peak factor of 0.5 at 50 percent and the window's end at 0.8. At 0.25 she is
  // halfway to the peak: 1 - 0.5 * 0.5 = 0.75. At 0.65 half of the way from 0.5 to 0.8 is over,
  // which gives 0.75 again. From 0.8 on the factor is 1.
  SetOrderInt(16, 3);
  SetOrder(20, 0.5f);
  SetOrder(4, 0.8f);
  SetOrderInt(40, 50);
  const struct {
    float at, factor;
  } cases[] = {{0.0f, 1.0f}, {0.25f, 0.75f}, {0.5f, 0.5f}, {0.65f, 0.75f}, {0.8f, 1.0f}, {0.9f, 1.0f}};
  for (const auto& c : cases) EXPECT_NEAR(FactorAt(c.at), c.factor, 1e-5f) << c.at;
  // In mode 1 the peak factor holds from the start. The window's end at 0.8 has no effect, as the
  // sample at 0.9 shows.
  SetOrderInt(16, 1);
  for (float at : {0.0f, 0.5f, 0.9f}) EXPECT_EQ(FactorAt(at), 0.5f) << at;
  // In mode 2 the factor at the half is 0.75, midway between 1 and the peak of 0.5, where mode 3
  // would already be at its peak.
  SetOrderInt(16, 2);
  EXPECT_NEAR(FactorAt(0.5f), 0.75f, 1e-6f);
}

TEST_F(SelunScripted, AnActionOfNoLengthCountsAsPlayedThrough) {
  SetOrderInt(16, 3);
  SetOrder(20, 0.5f);
  SetOrder(4, 0.8f);
  SetOrderInt(40, 50);
  SetFloat(mf_ScriptedActionStart, 100.0f);
  // With a duration of 0 the fraction played would be 0 divided by 0. The action counts as over
  // instead, and the factor goes to 1. It starts at 0.25 so that the change can be seen.
  SetFloat(mf_ScriptedActionDuration, 0.0f);
  TIM_gf_TimeFactor = 0.25f;
  Run();
  EXPECT_EQ(TIM_gf_TimeFactor, 1.0f);
}

TEST_F(SelunScripted, TheOrderActionStartsOnceAndOnlyWhenItIsAWholeRangeNumber) {
  const struct {
    // A fraction is cut off, so 7.9 starts action 7. NaN, infinity and 3e9 in either direction do
    // not fit a 32-bit int, where the conversion would be undefined, so they start nothing and she
    // stays in action 1.
    float value;
    i32 action;
  } cases[] = {{7.0f, 7}, {7.9f, 7}, {std::nanf(""), 1}, {INFINITY, 1}, {3e9f, 1}, {-3e9f, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    Play(companion_, 1);
    Finished(false);
    SetTrack(2, kScriptedKey);
    SetOrder(SelunOrderVar::f_OrderAction, c.value);
    Run();
    EXPECT_EQ(Action(), c.action);
    // The value is used up even when it was refused, so a bad number is looked at once and not in
    // each pass.
    EXPECT_EQ(MOD_GetFloat(VarsOf(order_), SelunOrderVar::f_OrderAction), -1.0f);
  }
}

TEST_F(SelunScripted, SheWaitsFirstThenPlaysAndMarksTheOrderDone) {
  // The wait is counted in frames of 0.02 s. The first pass leaves 0.01, the second uses it up,
  // and the third finds the action finished and completes the order.
  SetOrder(SelunOrderVar::f_OrderWaitTime, 0.03f);
  Play(companion_, 7);
  // The flag is already set before the wait begins. It must not complete the order while there is
  // still time to wait.
  Finished(true);
  Run();
  EXPECT_EQ(Action(), 1) << "idle while waiting";
  EXPECT_NEAR(MOD_GetFloat(VarsOf(order_), SelunOrderVar::f_OrderWaitTime), 0.01f, 1e-6f);
  EXPECT_EQ(Done(order_), 0);
  Run();
  Finished(true);
  // A slow motion left over from the action has to end with the order, so the factor must come
  // back as 1.
  TIM_gf_TimeFactor = 0.5f;
  Run();
  EXPECT_EQ(Done(order_), 1);
  EXPECT_EQ(TIM_gf_TimeFactor, 1.0f);
  EXPECT_EQ(Int(mi_State), SELUN_C_StateFollow);
  EXPECT_EQ(Action(), 1);
}

TEST_F(SelunActions, PlacingHerWithoutAPositionOnlyTurnsHer) {
  Stand(companion_, {1, 2, 3});
  SetInt(mi_State, SELUN_C_StateFall);
  // The sight is neither level nor of length 1. Its height is dropped and the rest is scaled, so
  // (0, -2, 1) turns her to (0, -1, 0).
  const V sight{0, -2, 1};
  Selun_PlaceAt(companion_, nullptr, &sight);
  ExpectNear(PositionOf(companion_), V{1, 2, 3});
  ExpectNear(Sight(companion_), V{0, -1, 0});
  ExpectNear(Vec(mv_Facing), V{0, -1, 0});
  ExpectNear(Vec(mv_WantedDirection), V{0, -1, 0});
  EXPECT_EQ(Int(mi_State), SELUN_C_StateFollow);
  EXPECT_EQ(Action(), 1);
  // One coordinate that is not a number makes the whole position invalid. She must stay where the
  // call before has put her.
  const V there{5, 6, 7}, bad{NAN, 0, 0};
  Selun_PlaceAt(companion_, &there, nullptr);
  ExpectNear(PositionOf(companion_), there);
  ExpectNear(Sight(companion_), V{0, -1, 0});
  Selun_PlaceAt(companion_, &bad, nullptr);
  ExpectNear(PositionOf(companion_), there);
}

// ---------------------------------------------------------------------------
// Combat.

TEST_F(SelunActions, TheInterceptLeadsAMovingTarget) {
  // The arrow flies at 40 and has to arrive together with the target. Coming at her at 40 from 20
  // m, they close at 80 and meet after 0.25 s, so y = 22 - 10 = 12. At 20 they meet after 1/3 s.
  // The crossing target at 50 cannot be reached, and the shooter's own position comes back.
  struct Case {
    const char* name;
    V target, velocity, want;
  } cases[] = {
      {"standing", {0, 20, 0}, {0, 0, 0}, {0, 20, 0}},
      {"crossing faster than the arrow", {0, 20, 0}, {50, 0, 0}, {1, 2, 3}},
      {"coming straight at her as fast as the arrow", {1, 22, 3}, {0, -40, 0}, {1, 12, 3}},
      {"slower, coming at her", {1, 22, 3}, {0, -20, 0}, {1, 2 + 20.0f * 2 / 3, 3}},
  };
  const V shooter{1, 2, 3};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    V out{-9, -9, -9};
    Selun_ComputeIntercept(companion_, &out, &shooter, &c.target, 40.0f, &c.velocity);
    ExpectNear(out, c.want, 1e-3f);
  }
}

class SelunFight : public SelunActions {
 protected:
  void SetUp() override {
    SelunActions::SetUp();
    arrow_ = Loose();
    LOA_AddAddress(BIG_KeyToPos(kHiddenKey), arrow_);
    SetInt(mi_CombatEnabled, 1);
    SetInt(mi_State, SELUN_C_StateCombat);
    SetRef(mo_CombatTarget, bird_);
    SetTrack(2, kCombatKey);
    // Takes all objects present now into known_, the template for the arrow included. From here on
    // NewObjects returns just what a shot has created.
    NewObjects();
  }
  // Drawn at `drawn`, aiming at the bird at p.
  void Aiming(V p, float drawn) {
    // Puts her into sub-state 5002 with the draw begun at `drawn`. Position, facing and aim point
    // are reset each time, because an earlier case may have turned her or left an aim.
    Place(bird_, p);
    SetInt(mi_SubState, 5002);
    SetFloat(mf_CombatStartTime, drawn);
    SetInt(mi_AimTurning, 0);
    const V none{0, 0, 0};
    MOD_SetVector(Her(), mv_AimPoint, &none);
    Stand(companion_, {0, 0, 0});
    MOD_SetVector(Her(), mv_Facing, &kAhead);
    SetTrack(2, kCombatKey);
  }
  // The arrow messages sent since the last look.
  std::vector<AI_tdst_Message> Arrows() {
    std::vector<AI_tdst_Message> out;
    for (OBJ_tdst_GameObject* o : NewObjects())
      for (const AI_tdst_Message& m : Box(o)) out.push_back(m);
    return out;
  }
  static constexpr V kAhead{0, 1, 0};
  OBJ_tdst_GameObject* arrow_ = nullptr;
};

TEST_F(SelunFight, SheShootsOnlyOnceTheDrawTimeHasPassed) {
  struct Case {
    // Nearer than 3 m the draw takes half as long, 2.75 s in place of 5.5 s. The distances 2.9 and
    // 3.1 lie on either side of that limit.
    float distance, wait;
  } cases[] = {{10.0f, 5.5f}, {2.9f, 2.75f}, {3.1f, 5.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    ENG_gf_GameTime = 200.0f;
    Aiming({0, c.distance, 0}, 200.0f);
    // The small margin keeps the loop from reaching the wait itself. For 2.75 the last step tried
    // is 2.5, and the pass after the loop runs at exactly 2.75.
    for (float t = 0.25f; t < c.wait - 0.01f; t += 0.25f) {
      ENG_gf_GameTime = 200.0f + t;
      Run();
      ASSERT_EQ(Int(mi_SubState), 5002) << t;
    }
    EXPECT_TRUE(Arrows().empty());
    ENG_gf_GameTime = 200.0f + c.wait;
    Run();
    EXPECT_EQ(Int(mi_SubState), 5003);
    EXPECT_EQ(Arrows().size(), 1u);
    // The shot plays one of the four actions 120 to 123, so the range is checked and not a single
    // number.
    EXPECT_GE(Action(), 120);
    EXPECT_LE(Action(), 123);
  }
}

TEST_F(SelunFight, TheArrowCarriesItsFlightForTheDistance) {
  const struct {
    // The first launch value rises in steps: 10 below 3 m, 20 below 10 m, 30 below 20 m and 60
    // beyond. The other values of the message are the same at each distance.
    float distance, launch;
  } cases[] = {{2.9f, 10}, {3.1f, 20}, {9.9f, 20}, {10.1f, 30}, {19.9f, 30}, {20.1f, 60}, {25.0f, 60}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.distance);
    ENG_gf_GameTime = 300.0f;
    // The draw began 10 s ago, which is longer than the longest wait of 5.5 s, so a single pass is
    // enough for the shot.
    Aiming({0, c.distance, 0}, 290.0f);
    Run();
    const std::vector<AI_tdst_Message> arrows = Arrows();
    ASSERT_EQ(arrows.size(), 1u);
    const AI_tdst_Message& m = arrows[0];
    EXPECT_EQ(m.i_Id, 2);
    EXPECT_EQ(m.i_Type, 500);
    EXPECT_EQ(m.i_Value, 0);
    EXPECT_EQ(m.pst_Sender.get(), companion_);
    EXPECT_EQ(m.pst_Object.get(), bird_);
    ExpectNear(m.st_Vector1, V{c.launch, 25, 15});
    EXPECT_EQ(m.f_Float1, 15.0f);
    EXPECT_EQ(m.f_Float2, 0.2f);
    // The aim point: the standing bird raised by her aim offset.
    ExpectNear(m.st_Vector2, V{0, c.distance, Vec(mv_AimOffset).z});
  }
}

TEST_F(SelunFight, ATargetFarOffHerSightIsTurnedToNotShot) {
  const struct {
    // She faces +y, so a positive angle puts the bird to her left, at negative x. At 100 degrees
    // she starts an aim turn, with action 112 for the left and 113 for the right. At 106 she plays
    // 29 and no aim turn is begun.
    float degrees;
    i32 action, turning;
  } cases[] = {{106.0f, 29, 0}, {100.0f, 112, 1}, {-100.0f, 113, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.degrees);
    const float a = c.degrees * 3.14159265f / 180.0f;
    ENG_gf_GameTime = 400.0f;
    Aiming({-10 * std::sin(a), 10 * std::cos(a), 1.25f}, 390.0f);
    Run();
    EXPECT_EQ(Action(), c.action);
    EXPECT_EQ(Int(mi_AimTurning), c.turning);
    EXPECT_EQ(Int(mi_SubState), 5002);
    EXPECT_TRUE(Arrows().empty());
  }
}

// A target more than 45 degrees off starts a turn of 0.533 s; she shoots
// only once it is over.
TEST_F(SelunFight, AWideAimTurnsHerFirst) {
  const float a = 60.0f * 3.14159265f / 180.0f;
  ENG_gf_GameTime = 900.0f;
  // The draw began 100 s ago, so the turn is the one thing that can still hold the shot back.
  Aiming({-10 * std::sin(a), 10 * std::cos(a), 1.25f}, 800.0f);
  Run();
  EXPECT_EQ(Int(mi_AimTurning), 1);
  EXPECT_EQ(Float(mf_AimStartTime), 900.0f);
  ExpectNear(Vec(mv_SavedSight), kAhead);
  ENG_gf_GameTime = 900.5f;
  Run();
  EXPECT_EQ(Int(mi_AimTurning), 1);
  EXPECT_TRUE(Arrows().empty());
  // Now 0.6 s have passed since the turn began, which is more than 0.533. This pass ends the turn
  // and leaves her facing the bird, but does not shoot. The arrow comes with the following pass.
  ENG_gf_GameTime = 900.6f;
  Run();
  EXPECT_EQ(Int(mi_AimTurning), 0);
  ExpectNear(Sight(companion_), V{-std::sin(a), std::cos(a), 0}, 1e-3f);
  EXPECT_TRUE(Arrows().empty());
  ENG_gf_GameTime = 900.62f;
  Run();
  EXPECT_EQ(Arrows().size(), 1u);
}

TEST_F(SelunFight, ReadyWithoutATargetSheWaitsThreeSecondsThenFollows) {
  const struct {
    // The limit itself counts: at exactly 3.0 s she leaves, at 2.9 s she stays. On leaving, the
    // timer goes to -1 and no longer holds a start time.
    float ago;
    bool leaves;
  } cases[] = {{2.9f, false}, {3.0f, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ago);
    ENG_gf_GameTime = 500.0f;
    SetRef(mo_CombatTarget, nullptr);
    SetInt(mi_State, SELUN_C_StateCombat);
    SetInt(mi_SubState, 5005);
    SetFloat(mf_CombatIdleTimer, 500.0f - c.ago);
    SetTrack(2, kCombatKey);
    Play(companion_, 79);
    Run();
    EXPECT_EQ(Int(mi_State), c.leaves ? SELUN_C_StateFollow : SELUN_C_StateCombat);
    EXPECT_EQ(Action(), c.leaves ? 2 : 79);
    EXPECT_EQ(Float(mf_CombatIdleTimer), c.leaves ? -1.0f : 500.0f - c.ago);
  }
}

TEST_F(SelunFight, JoiningSetsTheSubStateOfTheAction) {
  // Action 28 leads to the aiming sub-state and 79 to the ready one. Any other action, here 31,
  // leaves the sub-state alone, which the otherwise unused 4242 makes visible.
  const struct {
    i32 action, sub;
  } cases[] = {{28, 5001}, {79, 5005}, {31, 4242}};
  for (const auto& c : cases) {
    SetInt(mi_SubState, 4242);
    SetInt(mi_State, SELUN_C_StateFollow);
    // The track is emptied first, so the combat routine found there afterwards must have been put
    // there by the join.
    SetTrack(2, 0);
    Selun_JoinCombat(companion_, c.action);
    EXPECT_EQ(Int(mi_SubState), c.sub) << c.action;
    EXPECT_EQ(Int(mi_State), SELUN_C_StateCombat);
    EXPECT_EQ(Track(2), Function(kCombatKey));
  }
}

// After a shot she draws again unless combat is off for her, she is too far
// from the hero or an order of priority above 200 calls her away.
TEST_F(SelunFight, AfterAShotSheDrawsAgainOrLeaves) {
  const struct {
    i32 enabled, tooFar, priority;
    bool leaves;
  } cases[] = {{1, 0, 0, false}, {1, 0, 200, false}, {1, 0, 201, true}, {0, 0, 0, true}, {1, 1, 0, true}};
  OBJ_tdst_GameObject* order = Order(0, 0);
  SetSlot(0, order);
  SetInt(mi_CurrentOrder, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.enabled) + " " + std::to_string(c.tooFar) + " " + std::to_string(c.priority));
    MOD_SetInt(VarsOf(order), SelunOrderVar::i_OrderPriority, c.priority);
    SetInt(mi_CombatEnabled, c.enabled);
    SetInt(mi_TooFar, c.tooFar);
    SetInt(mi_State, SELUN_C_StateCombat);
    SetInt(mi_SubState, 5003);
    SetInt(mi_AimTurning, 1);
    SetRef(mo_CombatTarget, bird_);
    // The aim point must come back as zero whether she draws again or leaves, so it starts out as
    // something else.
    const V aim{1, 2, 3};
    MOD_SetVector(Her(), mv_AimPoint, &aim);
    Play(companion_, 121);
    SetTrack(2, kCombatKey);
    Run();
    EXPECT_EQ(Int(mi_State), c.leaves ? SELUN_C_StateFollow : SELUN_C_StateCombat);
    EXPECT_EQ(Word(mo_CombatTarget), c.leaves ? 0u : plat::PtrToWord(bird_));
    EXPECT_EQ(Action(), c.leaves ? 79 : 121);
    ExpectNear(Vec(mv_AimPoint), V{0, 0, 0});
    if (!c.leaves) {
      EXPECT_EQ(Int(mi_SubState), 5001);
      EXPECT_EQ(Int(mi_AimTurning), 0);
    }
  }
}

TEST_F(SelunFight, ReadyWithATargetSheAimsUnlessItIsHerself) {
  // From ready (5005) a target leads to 5002 with action 28. If the target is the companion
  // herself she plays 104 and does not aim. From 5006 she first goes back to 5005 with action 79,
  // even though a target is there.
  const struct {
    i32 sub;
    bool herself;
    i32 action, next;
  } cases[] = {{5005, false, 28, 5002}, {5005, true, 104, 5005}, {5006, false, 79, 5005}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sub);
    SetInt(mi_SubState, c.sub);
    SetRef(mo_CombatTarget, c.herself ? companion_ : bird_);
    Place(bird_, {0, 10, 0});
    Play(companion_, 1);
    SetTrack(2, kCombatKey);
    Run();
    EXPECT_EQ(Int(mi_SubState), c.next);
    EXPECT_EQ(Action(), c.action);
    EXPECT_EQ(Int(mi_State), SELUN_C_StateCombat);
  }
}

TEST_F(SelunFight, ARefusingFightersListIsReportedAndSheFightsAnyway) {
  // With this game state variable at 1 the join is refused and an error is logged. The refusal
  // does not stop the change of state and track, so she must still be able to leave combat
  // normally afterwards.
  MOD_SetInt(VarsOf(gameState_), 304, 1);
  SetInt(mi_State, SELUN_C_StateFollow);
  SetTrack(2, kBhvFollowKey);
  calls_.Clear();
  Selun_JoinCombat(companion_, 28);
  EXPECT_EQ(calls_.Named("AI_ModelErrorReport"), Strings{"AI_ModelErrorReport Unable to join combat"});
  EXPECT_EQ(Int(mi_State), SELUN_C_StateCombat);
  EXPECT_EQ(Track(2), Function(kCombatKey));
  Selun_LeaveCombat(companion_, 2);
  EXPECT_EQ(Int(mi_State), SELUN_C_StateFollow);
  EXPECT_EQ(Word(mo_CombatTarget), 0u);
  EXPECT_EQ(Track(2), Function(kBhvFollowKey));
  EXPECT_EQ(Action(), 2);
}

// ---------------------------------------------------------------------------
// Falls and ledges.

class SelunFalls : public SelunActions {
 protected:
  void SetUp() override {
    SelunActions::SetUp();
    floor_ = Floor(0);
  }
  // Falling from `height` above the floor she now touches.
  void Falling(float height, i32 action = 20) {
    // She is put on the floor at once, so no real fall takes place. The height she has fallen
    // comes from mf_FallStartZ alone, and the ground report tells the behaviour that she has
    // touched down.
    Stand(companion_, {0, 0, 0});
    Play(companion_, action);
    SetInt(mi_State, SELUN_C_StateFall);
    SetInt(mi_Flags, static_cast<i32>(SELUN_C_FlagFalling));
    SetFloat(mf_FallStartZ, height);
    SetFloat(mf_FallStartTime, ENG_gf_GameTime);
    // Without a leader track 2 is empty after a landing. With one she would go on to follow, so a
    // test that wants this sets the leader after this call.
    SetRef(mo_Leader, nullptr);
    SetTrack(2, kFallKey);
    World()->l_NbReports = 0;
    GroundReport(floor_);
  }
  OBJ_tdst_GameObject* floor_ = nullptr;
};

TEST_F(SelunFalls, TheLandingDependsOnTheHeightOfTheFall) {
  const struct {
    // Each limit belongs to the lower band: up to 0.9 the action stays, up to 2.5 it is 109, up to
    // 5.0 it is 21 and up to 9.1 it is 22. Above 9.1 she plays 23 and dies.
    float height;
    i32 action;
    bool dies;
  } cases[] = {{0.9f, 20, false}, {0.91f, 109, false}, {2.5f, 109, false}, {2.51f, 21, false},
               {5.0f, 21, false},  {5.01f, 22, false},  {9.1f, 22, false},  {9.11f, 23, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.height);
    Falling(c.height);
    calls_.Clear();
    Run();
    EXPECT_EQ(Action(), c.action);
    EXPECT_EQ(Logged("Selun_Die " + W(companion_)), c.dies);
    EXPECT_EQ(Int(mi_State), c.dies ? SELUN_C_StateDead : SELUN_C_StateFall);
    EXPECT_EQ(Int(mi_LandingMark), -1);
    // This dynamics flag is on again once she has landed. It is off during the flight, as the jump
    // test below checks.
    EXPECT_NE(AI_EvalFunc_DYNGetFlags_C(companion_) & 0x40000000, 0);
    if (!c.dies) {
      EXPECT_EQ(Track(2), nullptr);
    }
  }
}

TEST_F(SelunFalls, TheGapJumpsFirstItemLandsLow) {
  // By its height of 0.5 m this fall would change no action, since the limit is 0.9. It is the
  // action 18 she falls with that brings the landing 109.
  Falling(0.5f, 18);
  Run();
  EXPECT_EQ(Action(), 109);
}

TEST_F(SelunFalls, WithALeaderSheFollowsOnAfterLanding) {
  Falling(1.0f);
  SetRef(mo_Leader, player_);
  Run();
  EXPECT_EQ(Track(2), Function(kBhvFollowKey));
  EXPECT_TRUE(Logged("Selun_ComputePathTo " + W(companion_)));
}

TEST_F(SelunFalls, WithoutGroundUnderHerSheSlidesOff) {
  // The report that Falling adds still names this floor, but the floor is gone from under her and
  // the next ground lies 5 m below. A contact alone must not count as a landing.
  Place(floor_, {0, 0, -1000});
  OBJ_tdst_GameObject* far = Floor(-5);
  Falling(4.0f);
  Run();
  EXPECT_EQ(Action(), 20);
  EXPECT_EQ(Int(mi_State), SELUN_C_StateFall);
  EXPECT_EQ(Track(2), Function(kFallKey));
  EXPECT_TRUE(Logged("Selun_SlideOff " + W(companion_)));
  Place(far, {0, 0, -1000});
}

// A jump on her track: the take-off first, then the launch and the fall.
TEST_F(SelunFalls, AJumpTakesOffThenFlies) {
  Stand(companion_, {0, 0, 0});
  ENG_gf_GameTime = 800.0f;
  const V target{4, 0, 0};
  MOD_SetVector(Her(), mv_JumpTarget, &target);
  SetFloat(mf_JumpHeight, 1.5f);
  SetInt(mi_Flags, static_cast<i32>(SELUN_C_FlagFalling));
  SetTrack(2, kBhvFollowKey);
  {
    MOD_ProcFrame frame(companion_);
    // Selun_StartFall is called here from outside a pass, so the test sets up what the AI would:
    // the companion as the running object and 2 as the running track, which is the one that gets
    // the take-off.
    AI_gi_CurrentTrack = 2;
    Selun_StartFall(companion_, 18, 1, 1, -1, 0, 0);
    AI_gi_CurrentTrack = 0;
  }
  EXPECT_EQ(Track(2), Function(kJumpStartKey));
  EXPECT_EQ(Int(mi_State), SELUN_C_StateFall);
  EXPECT_EQ(Int(mi_Flags), static_cast<i32>(SELUN_C_FlagBallistic));
  EXPECT_EQ(Float(mf_FallStartTime), 800.0f);
  EXPECT_EQ(Action(), 18);
  Run();
  EXPECT_EQ(Track(2), Function(kFallKey));
  EXPECT_EQ(AI_EvalFunc_DYNGetFlags_C(companion_) & 0x40000000, 0);
}

TEST_F(SelunFalls, OutOfTheWorldTheFallEndsWithoutDeath) {
  Falling(300.0f);
  // With the ground report still there she would land, and a fall of 300 m would kill her. Now
  // only her own position decides, and at -200.5 the fall just ends.
  World()->l_NbReports = 0;
  const V deep{0, 0, -200.5f};
  MOD_SetVector(Her(), mv_Position, &deep);
  Run();
  EXPECT_EQ(Track(2), nullptr);
  EXPECT_EQ(Int(mi_State), SELUN_C_StateFall);
  EXPECT_FALSE(Logged("Selun_Die"));
}

TEST_F(SelunFalls, ALedgeAtHerFeetIsCaughtFromAbove) {
  // The height is that of the ledge relative to her feet. She catches one at her feet or 0.1 m
  // above them, but not one that she has already passed the other way, 0.1 m below.
  const struct {
    float height;
    bool caught;
  } cases[] = {{0.0f, true}, {0.1f, true}, {-0.1f, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.height);
    World()->l_NbReports = 0;
    OBJ_tdst_GameObject* ledge = modtest::SegmentObject(World(), {{{-2, 0.2f, c.height}, {2, 0.2f, c.height},
                                                                    {0, -1, 0}, 0x1}});
    Falling(3.0f);
    // The ground report made by Falling is taken back, since touching the floor would end the fall
    // before the ledge is considered.
    World()->l_NbReports = 0;
    SetFloat(mf_FallStartTime, ENG_gf_GameTime - 0.5f);
    SetInt(mi_SubState, 1000);
    Run();
    EXPECT_EQ(Int(mi_State), c.caught ? SELUN_C_StateLedge : SELUN_C_StateFall);
    EXPECT_EQ(Int(mi_SubState), c.caught ? 3002 : 1000);
    if (c.caught) {
      EXPECT_EQ(Action(), 49);
      EXPECT_EQ(Int(mi_StepEndAction), 50);
      EXPECT_EQ(Track(1), Function(kOrientKey));
      EXPECT_EQ(Track(2), nullptr);
      // 0.4 m along the ledge's direction (towards her), 0.1 m up.
      ExpectNear(Vec(mv_StepTarget + 4), V{0, 0.2f - 0.4f, c.height + 0.1f});
    }
    Place(ledge, {0, 0, -1000});
    // A catch leaves an orientation step running on track 1. It would go on moving her in the next
    // case if it were not removed.
    SetTrack(1, 0);
  }
}

// The hang sub-states: a finished action moves her on; pad button 5 or no
// hold-back lets her climb or drop (B).
TEST_F(SelunFalls, TheHangSubStatesClimbOrHoldOn) {
  struct Case {
    // The kind chooses between two sets of actions for the same step. Leaving 3003 upwards plays
    // 56 for kind 1 and 64 for kind 2, and holding on plays 55 and 63. While the action is
    // unfinished, 3003 does not move on.
    i32 sub, kind;
    bool go, finished;
    i32 action, next;  // action -1: unchanged (1)
  } cases[] = {
      {3003, 1, true, true, 56, 3001},  {3003, 2, true, true, 64, 3001},  {3003, 1, false, true, 55, 3005},
      {3003, 2, false, true, 63, 3005}, {3003, 1, true, false, -1, 3003}, {3005, 1, false, true, 45, 3004},
      {3005, 2, false, true, 46, 3004}, {3004, 1, true, true, 54, 3003},  {3004, 2, true, true, 57, 3001},
      {3004, 1, false, true, -1, 3004}, {3006, 1, false, true, 61, 3008}, {3006, 2, false, true, 62, 3008},
      {3008, 1, false, true, 55, 3007}, {3008, 2, false, true, 47, 3007}, {3007, 1, false, true, -1, 3009},
      {3009, 1, false, false, 45, 3009}, {3009, 2, false, false, 46, 3009},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.sub) + " kind " + std::to_string(c.kind) + (c.go ? " go" : " hold"));
    Play(companion_, 1);
    Finished(c.finished);
    SetInt(mi_State, SELUN_C_StateLedge);
    SetInt(mi_SubState, c.sub);
    SetInt(mi_LedgeKind, c.kind);
    // The variable says the opposite of `go`: at 0 she may climb or drop, at 1 she hangs on. No
    // button is pressed in this test, so this value decides alone.
    SetInt(mi_HoldBack, c.go ? 0 : 1);
    SetInt(mi_Flags, 0);
    SetTrack(2, kLedgeKey);
    Run();
    EXPECT_EQ(Action(), c.action == -1 ? 1 : c.action);
    EXPECT_EQ(Int(mi_SubState), c.next);
    EXPECT_EQ(Int(mi_State), SELUN_C_StateLedge);
  }
}

TEST_F(SelunFalls, FromTheHangSheDropsOrStandsUp) {
  struct Case {
    i32 sub;
    // `go` clears the hold-back, while `drop` sets the ledge-drop flag. At 3000 the flag causes a
    // fall at once with 82 where she would otherwise pass to 3001. At 3009 it leads through 47 to
    // 3011, which falls with 82 without needing the flag.
    bool go, drop;
    float leader;  // distance of her leader, < 0 none
    i32 action, next, state;  // a fall starts with its transition action
  } cases[] = {
      {3008, true, false, -1, 80, 3008, SELUN_C_StateFall},
      {3009, true, false, -1, 81, 3009, SELUN_C_StateFall},
      {3009, false, true, -1, 47, 3011, SELUN_C_StateLedge},
      {3011, false, false, -1, 82, 3011, SELUN_C_StateFall},
      {3000, false, true, -1, 82, 3000, SELUN_C_StateFall},
      {3000, false, false, -1, 1, 3001, SELUN_C_StateLedge},
      {3001, false, false, 7, 59, 3010, SELUN_C_StateLedge},
      {3002, false, false, 5, 58, 3010, SELUN_C_StateLedge},
      {3010, false, false, 7, 5, 1000, SELUN_C_StateFollow},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sub);
    Play(companion_, 1);
    Finished(true);
    Stand(companion_, {0, 0, 0});
    SetInt(mi_State, SELUN_C_StateLedge);
    SetInt(mi_SubState, c.sub);
    SetInt(mi_LedgeKind, 1);
    SetInt(mi_HoldBack, c.go ? 0 : 1);
    SetInt(mi_Flags, c.drop ? static_cast<i32>(SELUN_C_FlagLedgeDrop) : 0);
    SetFloat(mf_LeaderDistance, c.leader);
    // The leader really stands as far away as the distance variable says, so it makes no
    // difference which of the two the behaviour goes by.
    if (c.leader >= 0) Place(player_, {0, c.leader, 0});
    SetRef(mo_Leader, c.leader >= 0 ? player_ : nullptr);
    SetTrack(2, kLedgeKey);
    Run();
    EXPECT_EQ(Action(), c.action);
    EXPECT_EQ(Int(mi_State), c.state);
    if (c.state != SELUN_C_StateFollow) {
      EXPECT_EQ(Int(mi_SubState), c.next);
    }
    if (c.state == SELUN_C_StateFall) {
      EXPECT_EQ(Track(2), Function(kFallKey));
    } else if (c.state == SELUN_C_StateFollow) {
      EXPECT_EQ(Track(2), Function(kBhvFollowKey));
    }
  }
}

// ---------------------------------------------------------------------------
// Orientation steps and ladders.

TEST_F(SelunActions, AStepOnATurningFatherTurnsWithIt) {
  OBJ_tdst_GameObject* platform = Loose();
  Stand(platform, {5, 5, 0});
  // She stands at the centre of the platform. Its turn alone therefore does not move her, and any
  // difference in her path comes from the step's target turning along.
  Stand(companion_, {5, 5, 0});
  AI_EvalFunc_OBJSetFather_C(companion_, platform);
  ENG_gf_GameTime = 600.0f;
  const V target{7, 5, 0}, sight{1, 0, 0}, up{0, 0, 1};
  Selun_fn_SetNbBhv_OrientToObjectTransitions(companion_, 1);
  Selun_fn_TransitionToBhv_OrientToObject(companion_, 0, &target, &sight, &up, 1.0f, -1, 0, nullptr, 7);
  Selun_StartOrientStep(companion_, 1, 1);
  EXPECT_EQ(Track(1), Function(kOrientKey));
  // The platform turns by 0.5 rad; half the step is done.
  const float a = 0.5f;
  // The target lies 2 m along x from the centre and turns with the platform to 2 * (cos 0.5, sin
  // 0.5), about (1.755, 0.959). Halfway through the step she must be 1 m out in that turned
  // direction.
  Stand(platform, {5, 5, 0}, V{-std::sin(a), std::cos(a), 0});
  ENG_gf_GameTime = 600.5f;
  Run();
  ExpectNear(PositionOf(companion_), V{5 + std::cos(a), 5 + std::sin(a), 0}, 1e-3f);
  // At the full second she has reached the turned target and sight. The step then plays its end
  // action 7, clears bit 0x4 and empties track 1.
  ENG_gf_GameTime = 601.0f;
  Run();
  ExpectNear(PositionOf(companion_), V{5 + 2 * std::cos(a), 5 + 2 * std::sin(a), 0}, 1e-3f);
  ExpectNear(Sight(companion_), V{std::cos(a), std::sin(a), 0}, 1e-3f);
  EXPECT_EQ(Action(), 7);
  EXPECT_EQ(Track(1), nullptr);
  EXPECT_EQ(Int(mi_Flags) & 0x4, 0);
}

TEST_F(SelunActions, ASwitchWithinTwoMetresIsUsed) {
  const struct {
    float distance;
    float lever;
    i32 result, action;
  } cases[] = {{1.9f, 0.0f, 1, 24}, {1.9f, 2.0f, 1, 25}, {2.1f, 0.0f, 0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.distance);
    Play(companion_, 1);
    Stand(companion_, {0, 0, 0});
    Stand(interactive_, {0, c.distance, 0}, {1, 0, 0});
    // The lever is a variable of the used target, written here through an offset named for the
    // orders. At 0 she plays 24 and at 2 she plays 25.
    MOD_SetFloat(VarsOf(interactive_), SelunOrderVar::f_OrderAction, c.lever);
    SetRef(mo_InteractionTarget, interactive_);
    SetTrack(1, 0);
    SetTrack(2, kBhvFollowKey);
    // The routine hands the running track to the wait behaviour. Outside a pass no track is
    // running, so the test names track 2 itself and resets it afterwards.
    AI_gi_CurrentTrack = 2;
    i32 out = 9;
    Selun_UseTarget(companion_, &out);
    AI_gi_CurrentTrack = 0;
    EXPECT_EQ(out, c.result);
    EXPECT_EQ(Action(), c.action);
    EXPECT_EQ(Track(2), Function(c.result ? kDoneWaitKey : kBhvFollowKey));
    if (!c.result) continue;
    // The values of the first step lie 4 bytes past the start of each step variable, for the two
    // vectors and for the time alike.
    ExpectNear(Vec(mv_StepTarget + 4), V{0, c.distance, 0});
    ExpectNear(Vec(mv_StepSight + 4), V{1, 0, 0});
    EXPECT_EQ(Float(mf_StepTime + 4), 0.5f);
    EXPECT_EQ(Track(1), Function(kOrientKey));
  }
}

// After using a target she reports it: the object it names hears 2/206, a
// kind-1 order for it is done, its listeners are told; with a reference
// object she first snaps to it after the target's wait.
TEST_F(SelunActions, AfterUsingATargetSheReportsItOrSnapsToItsReference) {
  AI_EvalFunc_MSGActivate_C(view_);
  view_->ul_StatusFlags |= 0x40000u;
  u8* t = VarsOf(interactive_);
  // The used target has no named offsets. By kUsedRows, 16 is the object to be told, 20 the wait
  // before the snap and 0, written below, the reference object.
  MOD_SetObjectWord(t, 16, plat::PtrToWord(view_));
  MOD_SetFloat(t, 20, 1.0f);
  OBJ_tdst_GameObject* order = Order(0, 1);
  MOD_SetInt(VarsOf(order), SelunOrderVar::i_OrderKind, 1);
  MOD_SetObjectWord(VarsOf(order), SelunOrderVar::o_OrderObject, plat::PtrToWord(interactive_));
  SetSlot(0, order);
  SetInt(mi_CurrentOrder, 0);
  for (const bool reference : {false, true}) {
    SCOPED_TRACE(reference);
    SetDone(order, 0);
    // Reading the box also empties it, so the message of the first round is not counted again in
    // the second.
    Box(view_);
    MOD_SetObjectWord(t, 0, reference ? plat::PtrToWord(bird_) : 0u);
    Stand(bird_, {3, 3, 0}, {1, 0, 0});
    SetRef(mo_InteractionTarget, interactive_);
    ENG_gf_GameTime = 700.0f;
    Play(companion_, 24);
    Finished(true);
    SetTrack(2, kDoneWaitKey);
    calls_.Clear();
    Run();
    if (reference) {
      EXPECT_EQ(Track(2), Function(kSnapKey));
      EXPECT_EQ(Float(mf_OrderWaitStart), 700.0f);
      // After 0.9 s of a wait of 1 s she must still be waiting. At exactly 701.0 the snap takes
      // place.
      ENG_gf_GameTime = 700.9f;
      Run();
      EXPECT_EQ(Track(2), Function(kSnapKey));
      ENG_gf_GameTime = 701.0f;
      Run();
      EXPECT_EQ(Track(2), Function(kOrderDoneKey));
      // The reference object stands at (3, 3, 0) and looks along +x. She ends 2 m in front of it
      // and faces it, so her sight is the reverse of its own.
      ExpectNear(PositionOf(companion_), V{5, 3, 0});
      ExpectNear(Sight(companion_), V{-1, 0, 0});
      EXPECT_EQ(Action(), 24);
      // The snap itself reports nothing. The message goes out only after her action has finished
      // once more.
      EXPECT_TRUE(Box(view_).empty());
      Finished(true);
      Run();
    }
    EXPECT_EQ(Track(2), Function(kBhvFollowKey));
    const std::vector<AI_tdst_Message> told = Box(view_);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].i_Id, 2);
    EXPECT_EQ(told[0].i_Type, 206);
    EXPECT_EQ(Done(order), 1);
    EXPECT_TRUE(Logged("IO_CompanionSwitch_NotifyListeners " + W(interactive_)));
    EXPECT_EQ(Word(mo_InteractionTarget), 0u);
  }
}

// The grab point on her target: the edge before her, kept on it, within
// the heights searched.
TEST_F(SelunActions, TheClimbPointLiesOnTheTargetsEdgeBeforeHer) {
  OBJ_tdst_GameObject* block = modtest::SegmentObject(World(), {{{-1, 0.6f, 2}, {1, 0.6f, 2}, {0, -1, 0}, 0x1}});
  SetRef(mo_InteractionTarget, block);
  V point{-9, -9, -9};
  // The two last heights bound the search: the edge at 2 lies between 1.0 and 3.2 and is found.
  // The second search ends at 1.5 and misses it. Her climbing sight is the reverse of the edge's
  // direction, so she faces the block.
  Selun_FindClimbPoint(companion_, &point, -0.5f, 1.0f, 1.0f, 3.2f, 1);
  ExpectNear(point, V{0, 0.6f, 2});
  ExpectNear(Vec(mv_ClimbSight), V{0, 1, 0});
  ExpectNear(Vec(mv_WantedDirection), V{0, 1, 0});
  EXPECT_EQ(Int(mi_LedgeKind), 1);
  // Too high for the search: nothing.
  Selun_FindClimbPoint(companion_, &point, -0.5f, 1.0f, 1.0f, 1.5f, 1);
  EXPECT_EQ(point.z, kNone) << "too high";
  Place(block, {0, 0, -1000});
}

// The climb onto an object: the hoist, standing on the support, then the
// step off into a short fall.
TEST_F(SelunActions, TheClimbHoistsHerThenStepsHerOff) {
  OBJ_tdst_GameObject* top = modtest::SegmentObject(World(), {{{-1, 0.6f, 2}, {1, 0.6f, 2}, {0, -1, 0}, 0x1}});
  const V grab{0, 0.6f, 2};
  MOD_SetVector(Her(), mv_ClimbPoint, &grab);
  SetInt(mi_SubState, 7000);
  Play(companion_, 115);
  Finished(true);
  SetTrack(2, kClimbKey);
  Run();
  EXPECT_EQ(Int(mi_SubState), 7001);
  EXPECT_EQ(Action(), 116);
  EXPECT_EQ(Int(mi_StepEndAction), 117);
  ExpectNear(Vec(mv_StepTarget + 4), V{0, 0.6f, 2 - 2.05f});
  EXPECT_EQ(Track(2), nullptr);
  EXPECT_EQ(Track(1), Function(kOrientKey));
  // The hoist has given track 1 to the orientation step and emptied track 2. The test does not
  // wait for that step. It removes it and puts the climb back, as if the step were over.
  SetTrack(1, 0);
  SetTrack(2, kClimbKey);
  Finished(true);
  Run();
  EXPECT_EQ(Int(mi_SubState), 7003);
  EXPECT_EQ(Action(), 118);
  ExpectNear(Vec(mv_StandPoint), grab);
  Finished(true);
  Run();
  EXPECT_EQ(Int(mi_State), SELUN_C_StateFall);
  EXPECT_EQ(Track(2), Function(kFallKey));
  EXPECT_TRUE(Logged("Selun_StartFall " + W(companion_) + " 119 0 0 20 0 10"));
  Place(top, {0, 0, -1000});
}

TEST_F(SelunActions, TheStepUpEndsOnTheLedgeOnlyAfterTheHighOne) {
  const struct {
    // After 84 and 85 she stands, plays 5 and follows. After 86 she is hanging at the ledge, so
    // the ledge behaviour takes over at 3003 and her action is kept.
    i32 action;
    bool ledge;
  } cases[] = {{84, false}, {85, false}, {86, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    Play(companion_, c.action);
    Finished(true);
    SetInt(mi_State, SELUN_C_StateFollow);
    SetTrack(2, kTurnActionKey);
    Run();
    EXPECT_EQ(Int(mi_State), c.ledge ? SELUN_C_StateLedge : SELUN_C_StateFollow);
    EXPECT_EQ(Track(2), Function(c.ledge ? kLedgeKey : kBhvFollowKey));
    EXPECT_EQ(Action(), c.ledge ? c.action : 5);
    if (c.ledge) {
      EXPECT_EQ(Int(mi_SubState), 3003);
    }
  }
}

class SelunLadder : public SelunActions {
 protected:
  void SetUp() override {
    SelunActions::SetUp();
    // The ladder rises from height 0 to 4 at y = 1 and faces her. It differs from the ledges above
    // by its flag, 0x10 in place of 0x1.
    ladder_ = modtest::SegmentObject(World(), {{{0, 1, 0}, {0, 1, 4}, {0, -1, 0}, 0x10}});
    SetInt(mi_LadderRequest, 1);
    SetTrack(2, kBhvFollowKey);
  }
  OBJ_tdst_GameObject* ladder_ = nullptr;
};

TEST_F(SelunLadder, SheMountsNearAnEndOnly) {
  const struct {
    float height;
    i32 result, end;
    bool bottom;
  } cases[] = {{0.5f, 1, 40, true},   {0.0f, 1, 40, true},   {2.5f, 1, 42, false}, {4.0f, 1, 42, false},
               {1.5f, 0, -1, false},
               // The height is taken to the nearest half metre: 0.7 is 0.5 (the
               // bottom), 0.8 is 1; 2.2 is 2 (not above length - 2), 2.3 is 2.5.
               {0.7f, 1, 40, true},   {0.8f, 0, -1, false},  {2.2f, 0, -1, false}, {2.3f, 1, 42, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.height);
    Stand(companion_, {0, 0.5f, c.height});
    // Bit 0x100 starts out as the opposite of what is expected. Mounting at the bottom has to set
    // it and mounting at the top has to clear it, so neither result can be a leftover.
    SetInt(mi_Flags, c.bottom ? 0 : 0x100);
    SetInt(mi_StepEndAction, -1);
    SetTrack(1, 0);
    SetTrack(2, kBhvFollowKey);
    calls_.Clear();
    i32 out = 9;
    AI_gi_CurrentTrack = 2;
    Selun_UseLadder(companion_, &out);
    EXPECT_EQ(out, c.result);
    EXPECT_EQ(Int(mi_StepEndAction), c.end);
    EXPECT_EQ(Logged("Selun_StartOrientStep"), c.result == 1);
    if (c.result == 0) {
      EXPECT_EQ(Track(1), nullptr);
      continue;
    }
    EXPECT_EQ((Int(mi_Flags) & 0x100) != 0, c.bottom);
    EXPECT_EQ(Float(mf_LadderLength), 4.0f);
    EXPECT_EQ(Word(mo_Ladder), plat::PtrToWord(ladder_));
    ExpectNear(Vec(mv_StepSight + 4), V{0, 1, 0});
    if (c.bottom) {
      ExpectNear(Vec(mv_StepTarget + 4), V{0, 0.5f, 0});
    }
    EXPECT_EQ(Track(1), Function(kOrientKey));
  }
  AI_gi_CurrentTrack = 0;
}

TEST_F(SelunLadder, ClimbingStopsShortOfTheMeasuredLength) {
  SetFloat(mf_LadderLength, 4.0f);
  SetRef(mo_Ladder, ladder_);
  const struct {
    // Going up she changes between 37 and 38 and leaves once her reach is above 1.4, with 44 after
    // 37 and 43 after 38. Going down she leaves below 0.6. The flag set from this field gives the
    // direction.
    bool up;
    float reach;
    i32 before, after;
    bool leaves;
  } cases[] = {{true, 1.39f, 40, 37, false}, {true, 1.39f, 37, 38, false}, {true, 1.41f, 37, 44, true},
               {true, 1.41f, 38, 43, true},  {false, 0.61f, 42, 39, false}, {false, 0.59f, 39, 41, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.reach) + " after " + std::to_string(c.before));
    SetInt(mi_Flags, c.up ? 0x100 : 0);
    // Her reach (0.55 m ahead of her) lies `reach` above the ladder's base.
    Stand(companion_, {0, -0.55f, c.reach});
    Play(companion_, c.before);
    Finished(true);
    SetTrack(2, kLadderStartKey);
    Run();
    EXPECT_EQ(Action(), c.after);
    EXPECT_EQ(Track(2), Function(c.leaves ? kLadderEndKey : kLadderStartKey));
  }
}

TEST_F(SelunLadder, OffTheLadderSheFollowsAgain) {
  SetInt(mi_WayPoint, 4);
  SetRef(mo_InteractionTarget, ladder_);
  Play(companion_, 44);
  // While the action is unfinished the behaviour must stay on its track. Only the second pass,
  // with the flag set, clears the path, the ladder request and the target, so that she does not
  // mount again at once.
  Finished(false);
  SetTrack(2, kLadderEndKey);
  Run();
  EXPECT_EQ(Track(2), Function(kLadderEndKey));
  Finished(true);
  Run();
  EXPECT_EQ(Track(2), Function(kBhvFollowKey));
  EXPECT_EQ(Int(mi_State), SELUN_C_StateFollow);
  EXPECT_EQ(Int(mi_WayPoint), -1);
  EXPECT_EQ(Int(mi_LadderRequest), 0);
  EXPECT_EQ(Word(mo_InteractionTarget), 0u);
}


// ---------------------------------------------------------------------------
// Moves over path obstacles: stepping up onto a ledge, climbing down an edge.

class SelunObstacles : public SelunActions {
 protected:
  void SetUp() override {
    SelunActions::SetUp();
    // A way point of 0 or more means that she is on a path, which both moves require. The tests
    // set -1 to show the refusal.
    SetInt(mi_WayPoint, 1);
    const V facing{0, 1, 0};
    MOD_SetVector(Her(), mv_Facing, &facing);
    SetTrack(2, kBhvFollowKey);
  }
  // A wall report of hers this frame.
  void WallReport() {
    WOR_tdst_World* w = World();
    COL_tdst_Report& r = w->dst_Reports[w->l_NbReports++];
    r = COL_tdst_Report{};
    r.pst_A = companion_;
    // Flag 128 marks a contact with a wall where GroundReport uses 64 for the ground. The normal
    // points back at her, as it does for a wall she walks into.
    r.ul_Flags = 128;
    r.st_Normal = V{0, -1, 0};
  }
  // The mask says which ledge flags are accepted. The default 0x101 shares bit 0x1 with the ledges
  // made here, while 0x2 shares none and finds nothing.
  i32 StepUp(i32 mask = 0x101) {
    i32 out = -1;
    MOD_ProcFrame frame(companion_);
    Selun_TryStepUp(companion_, &out, mask);
    return out;
  }
  i32 ClimbDown() {
    i32 out = -1;
    MOD_ProcFrame frame(companion_);
    Selun_TryClimbDown(companion_, &out);
    return out;
  }
  void Away(OBJ_tdst_GameObject* o) { Place(o, {0, 0, -1000}); }
};

// The ledge's height above her picks the entry action and its blend: from
// 0.1 m (low step) to 3.1 m (high climb), nothing outside; the high
// climb's blend stops at 1. (A ledge at 3.1 m lies on the top edge of the
// search box and is not found.)
TEST_F(SelunObstacles, TheStepUpActionFollowsTheLedgeHeight) {
  const struct {
    // The blend runs through each band. The low step uses the height itself, the middle one (h -
    // 1) / 0.8 and the high one (h - 1.8) / 1.2. So 1.4 and 2.4 both give 0.5, and 3.05 would give
    // 1.04 and is held at 1.
    float height;
    i32 action;  // 0: no step-up
    float weight;
  } cases[] = {{0.09f, 0, 0}, {0.1f, 84, 0.1f}, {0.99f, 84, 0.99f}, {1.0f, 85, 0.0f}, {1.4f, 85, 0.5f},
               {1.79f, 85, 0.9875f}, {1.8f, 86, 0.0f}, {2.4f, 86, 0.5f}, {3.05f, 86, 1.0f}, {3.11f, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.height);
    World()->l_NbReports = 0;
    OBJ_tdst_GameObject* ledge =
        modtest::SegmentObject(World(), {{{-2, 0.5f, c.height}, {2, 0.5f, c.height}, {0, -1, 0}, 0x1}});
    Play(companion_, 5);
    // The flag is switched on before each try. A step-up must clear it, and a refused one must
    // leave it on.
    AI_EvalFunc_DYNSetFlags_C(companion_, 0x40000000, 0);
    SetTrack(2, kBhvFollowKey);
    // A weight of -1 lies outside the blend's range, so a step-up that never wrote its weight
    // would not match any case.
    SetFloat(mf_EntryBlendWeight, -1.0f);
    WallReport();
    EXPECT_EQ(StepUp(), c.action ? 1 : 0);
    if (c.action) {
      EXPECT_NEAR(Float(mf_EntryBlendWeight), c.weight, 1e-4f);
      EXPECT_EQ(Int(mi_LedgeKind), 1);
      ExpectNear(Vec(mv_TurnDirection), V{0, -1, 0});
      EXPECT_EQ(Track(2), Function(kTurnActionKey));
      EXPECT_EQ(AI_EvalFunc_DYNGetFlags_C(companion_) & 0x40000000, 0);
      // The middle step leaves the action to the turn behaviour.
      EXPECT_EQ(Action(), c.action == 85 ? 5 : c.action);
    } else {
      EXPECT_EQ(Track(2), Function(kBhvFollowKey));
      EXPECT_EQ(Action(), 5);
      EXPECT_NE(AI_EvalFunc_DYNGetFlags_C(companion_) & 0x40000000, 0);
    }
    Away(ledge);
  }
}

// No wall report, no path, a ledge along her way rather than across it, a
// ledge of other flags: no step-up.
TEST_F(SelunObstacles, AStepUpNeedsAWallAPathAndALedgeAcrossHerWay) {
  OBJ_tdst_GameObject* across = modtest::SegmentObject(World(), {{{-2, 0.5f, 1}, {2, 0.5f, 1}, {0, -1, 0}, 0x1}});
  Play(companion_, 5);
  World()->l_NbReports = 0;
  EXPECT_EQ(StepUp(), 0);
  WallReport();
  SetInt(mi_WayPoint, -1);
  EXPECT_EQ(StepUp(), 0);
  SetInt(mi_WayPoint, 1);
  EXPECT_EQ(StepUp(0x2), 0);
  // Facing within 45 degrees of the ledge's direction counts, beyond it not.
  const V diagonal{0.707f, 0.70721f, 0}, side{0.71f, 0.70427f, 0};
  // The ledge is crossed along +y, so the y part of her facing is the cosine of the angle. The
  // limit, cos 45 degrees, is about 0.70711: 0.70427 falls short of it and 0.70721 just passes.
  MOD_SetVector(Her(), mv_Facing, &side);
  EXPECT_EQ(StepUp(), 0);
  MOD_SetVector(Her(), mv_Facing, &diagonal);
  EXPECT_EQ(StepUp(), 1);
  Away(across);
}

// She stands 0.3 m before the edge of a platform, facing over it; the floor
// below lies `drop` under the edge.
TEST_F(SelunObstacles, SheClimbsDownOnlyOverAFreeDeepDrop) {
  OBJ_tdst_GameObject* platform = Box(V{-10, -10, -1}, V{10, 0.5f, 0});
  OBJ_tdst_GameObject* edge = modtest::SegmentObject(World(), {{{-2, 0.5f, 0}, {2, 0.5f, 0}, {0, 1, 0}, 0x1}});
  const struct {
    // Drops of 3.3 and 8 m are climbed, while 3.1 m is too shallow and 10.5 m too deep. At 3.3 m
    // both actions 3 and 5 allow it.
    float drop;
    i32 action;
    bool climbs;
  } cases[] = {{0.5f, 5, false}, {1.5f, 3, false}, {3.1f, 5, false}, {3.3f, 3, true}, {3.3f, 5, true},
               {8.0f, 3, true}, {10.5f, 5, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.drop << " action " << c.action);
    OBJ_tdst_GameObject* below = Box(V{-10, -10, -c.drop - 1}, V{10, 10, -c.drop});
    Stand(companion_, {0, 0.2f, 0});
    Play(companion_, c.action);
    SetInt(mi_State, SELUN_C_StateFollow);
    SetInt(mi_SubState, 1000);
    SetTrack(2, kBhvFollowKey);
    World()->l_NbReports = 0;
    EXPECT_EQ(ClimbDown(), c.climbs ? 1 : 0);
    EXPECT_EQ(Int(mi_State), c.climbs ? SELUN_C_StateLedge : SELUN_C_StateFollow);
    if (c.climbs) {
      EXPECT_EQ(Int(mi_SubState), 3006);
      EXPECT_EQ(Track(2), Function(kLedgeKey));
      EXPECT_EQ(Int(mi_StepEndAction), 48);
      EXPECT_EQ(Int(mi_StepStartAction), -1);
      // Hanging 0.5 m back from the edge, facing out over it.
      ExpectNear(Vec(mv_StepTarget + 4), V{0, 0, 0});
      ExpectNear(Vec(mv_StepSight + 4), V{0, 1, 0});
    }
    Away(below);
    // A successful climb down has started an orientation step on track 1, which must not run on
    // into the next case.
    SetTrack(1, 0);
  }
  // Facing away from the edge, or a wall before her: no climb down.
  OBJ_tdst_GameObject* below = Box(V{-10, -10, -6}, V{10, 10, -5});
  Stand(companion_, {0, 0.2f, 0}, {0, -1, 0});
  EXPECT_EQ(ClimbDown(), 0);
  Stand(companion_, {0, 0.2f, 0});
  // The wall stands 0.1 m beyond the edge and begins above the platform, so it blocks her way out
  // while the drop of 5 m itself remains suitable.
  OBJ_tdst_GameObject* wall = Box(V{-10, 0.6f, 0.5f}, V{10, 0.8f, 3});
  EXPECT_EQ(ClimbDown(), 0);
  Away(wall);
  SetInt(mi_WayPoint, -1);
  EXPECT_EQ(ClimbDown(), 0);
  SetInt(mi_WayPoint, 1);
  // With the path restored the same place is accepted. This shows that each refusal above came
  // from the one condition that was changed.
  EXPECT_EQ(ClimbDown(), 1);
  Away(below);
  Away(edge);
  Away(platform);
}

}  // namespace

}  // namespace selun_actions_test
