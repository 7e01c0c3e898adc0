// The hero's catches from the air against real segments found by the
// world's detection lists: ledges by height, walls, bars, edges with their
// own hang set, the crash after too high a fall, the refusals, and the hang
// points (columns and poles) around the hero.
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "ai/library/ai_act.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_obj.h"
#include "collision/dyn/dyn.h"
#include "models/hero/grab_world.h"

namespace tarvek_catch_test {

namespace {

using grabtest::ExpectNear;
using grabtest::V;

class Catch : public grabtest::GrabWorld {
 protected:
  i32 TryCatch() {
    i32 out = -1;
    Tarvek_TryCatchInAir(hero_, &out);
    return out;
  }
};

// ---------------------------------------------------------------------------
// Ledges and walls in front

TEST_F(Catch, ALedgeIsTakenByItsHeightAndKind) {
  struct Case {
    const char* name;
    float up;
    u32 flags;
    i32 action;
    V offset;
    i32 subState;
  } cases[] = {
      {"a ledge 1.3 up climbs onto it", 1.3f, 4, 183, {0, 0, 2.4f}, 1073},
      {"a ledge 1.5 up", 1.5f, 4, 180, {0, 0, 2.4f}, 1073},
      {"a ledge 1.5 up of the second kind", 1.5f, 0x8000, 181, {0, 0, 2.4f}, 1073},
      {"a ledge at the hands hangs low", 0.15f, 4, 184, {0, 0, 0}, 1071},
      {"exact flags 0x80000 hang 0.15 further back", 1.3f, 0x80000, 183, {0, -0.15f, 2.4f}, 1073},
      {"a wall edge 1.3 up", 1.3f, 0x80001, 182, {0, -0.5f, 1.4f}, 1073},
      {"a wall edge 1.5 up", 1.5f, 1, 179, {0, -0.5f, 1.4f}, 1073},
      {"a wall edge of flags 0x400400 hangs 0.15 further back", 1.5f, 0x400000, 179, {0, -0.65f, 1.4f}, 1073},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ledge(0.5f, c.up, c.flags);
    ASSERT_EQ(TryCatch(), 1);
    Tarvek_tdst_Vars* v = Vars();
    EXPECT_EQ(v->i_Behaviour, 7);
    EXPECT_EQ(v->i_SubState, c.subState);
    ExpectNear(v->v_HangOffset, c.offset);
    ExpectNear(v->v_EdgeDirection, V{0, -1, 0});
    const OrientStep s = StepOf(0);
    EXPECT_EQ(s.action, c.action);
    EXPECT_EQ(s.function, Function(grabtest::kHangFn));
    EXPECT_EQ(s.endAction, -2);
    EXPECT_EQ(s.fit, 1);
    // The hands on the edge point: the body back toward the hero by the
    // offset's y and down by its height.
    ExpectNear(s.position, V{0, 0.5f + c.offset.y, c.up - c.offset.z});
    ExpectNear(s.sight, V{0, 1, 0});
    // Twice the least speed (2.0) over the way to the hands, at least 0.05 s.
    const V hands = V{0, -0.5f + c.offset.y, c.offset.z - c.up};
    EXPECT_NEAR(s.time, std::max(0.05f, std::sqrt(hands.y * hands.y + hands.z * hands.z) / 4.0f), 1e-5f);
    EXPECT_EQ(QueueEntries(), (std::vector<std::string>{"1 0.100000001 140 140"}));
    EXPECT_EQ(v->o_InteractionObject.ul_Word, 0u);
    Again();
  }
}

// An edge whose hanging side faces the way the hero looks is caught from
// behind when its flags allow it: the hero swings round onto the far side.
TEST_F(Catch, AnEdgeFacingAwayIsCaughtFromBehindWhenItsFlagsAllow) {
  struct Case {
    const char* name;
    u32 flags;
    i32 started, action;
    V offset;
  } cases[] = {
      {"an edge that allows it", 0x8, 1, 187, {0, 0, 2.4f}},
      {"one of the second kind", 0x8008, 1, 188, {0, 0, 2.4f}},
      {"a wall edge", 0x2, 1, 186, {0, -0.5f, 1.4f}},
      {"an edge that does not", 0x4, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Edges({{{-2, 0.5f, 1.3f}, {2, 0.5f, 1.3f}, {0, 1, 0}, c.flags}});
    ASSERT_EQ(TryCatch(), c.started);
    if (c.started) {
      const OrientStep s = StepOf(0);
      EXPECT_EQ(s.action, c.action);
      ExpectNear(Vars()->v_HangOffset, c.offset);
      EXPECT_EQ(s.fit, 0);
      EXPECT_EQ(s.time, 0.1f);
      // Beyond the edge by half a metre (the wall's own offset for 186),
      // at the edge's height, still looking the same way.
      ExpectNear(s.position, V{0, 1.0f, 1.3f});
      ExpectNear(s.sight, V{0, 1, 0});
    }
    Again();
  }
}

TEST_F(Catch, ALowLedgeWithoutHeadRoomOrAfterAHighFallClimbsQuickly) {
  struct Case {
    const char* name;
    float fall;
    bool roof;
    i32 action;
    float time;
  } cases[] = {
      {"room above the hands", 0.0f, false, 184, -1},
      {"a roof over the ledge", 0.0f, true, 183, 0.2f},
      {"a fall of more than 3.1", 3.2f, false, 183, 0.2f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ledge(0.5f, 0.15f, 4);
    if (c.fall > 0) Fall(c.fall);
    if (c.roof) Box({-1, 0.4f, 1.0f}, {1, 0.6f, 1.2f});
    ASSERT_EQ(TryCatch(), 1);
    EXPECT_EQ(StepOf(0).action, c.action);
    if (c.time > 0) EXPECT_NEAR(StepOf(0).time, c.time, 1e-6f);
    Again();
  }
}

TEST_F(Catch, RefusalsLeaveTheHeroInTheAir) {
  struct Case {
    const char* name;
    float up;
    u32 flags;
    std::function<void()> set;
    i32 started;
  } cases[] = {
      {"0.34 s after a knock-back", 1.3f, 4, [] { ENG_gf_GameTime = 0.34f; }, 0},
      {"0.35 s after a knock-back", 1.3f, 4, [] { ENG_gf_GameTime = 0.35f; }, 1},
      {"more than 2 m up", 2.1f, 4, [] {}, 0},
      {"more than 2 m up in action 150", 2.1f, 0x1000, [this] { Vars()->i_CurrentAction = 150; }, 1},
      {"more than 1.2 up within 0.3 s of a let-go", 1.3f, 4, [this] { Vars()->f_LetGoTime = 99.75f; }, 0},
      {"1.2 up within 0.3 s of a let-go", 1.2f, 4, [this] { Vars()->f_LetGoTime = 99.75f; }, 1},
      {"more than 1.2 up 0.3 s after a let-go", 1.3f, 4, [this] { Vars()->f_LetGoTime = 99.7f; }, 1},
      {"at the hands while rising", 0.15f, 4, [this] { Speed({0, 0, 0.1f}); }, 0},
      {"below 0.1 in the hang action", 0.05f, 4, [this] { Vars()->i_PoleLandAction = 59; }, 0},
      {"an edge seen from behind", 1.3f, 4, [this] { Place({0, 0.1f, 0}, {0, -1, 0}); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ledge(0.5f, c.up, c.flags);
    Tarvek_tdst_Vars* v = Vars();
    c.set();
    EXPECT_EQ(TryCatch(), c.started);
    EXPECT_EQ(v->i_Behaviour, c.started ? 7 : 4);
    Again();
  }
  // An owner of type flag 8 is never caught.
  Ledge(0.5f, 1.3f, 4, 8);
  EXPECT_EQ(TryCatch(), 0);
}

TEST_F(Catch, ARefusalAfterTheMeasureKeepsTheHangType) {
  // No room to stand on the ledge: refused with the edge's hang set loaded.
  Ledge(0.5f, 1.3f, 4);
  Box({-1, -0.4f, 0.9f}, {1, 0.1f, 1.1f});
  Vars()->i_EdgeKind = 0;
  EXPECT_EQ(TryCatch(), 0);
  EXPECT_EQ(Vars()->i_EdgeKind, 2);
  EXPECT_EQ(Vars()->i_Behaviour, 4);
}

TEST_F(Catch, AFallOfMoreThanSevenMetresEndsInTheCrash) {
  for (float fall : {7.0f, 7.5f}) {
    SCOPED_TRACE(fall);
    Place({0, 0, 0}, {0.2f, 1, 0});
    Ledge(0.5f, 1.3f, 4);
    Fall(fall);
    Vars()->b_FallCryPlayed = 1;
    ASSERT_EQ(TryCatch(), 1);
    Tarvek_tdst_Vars* v = Vars();
    if (fall == 7.0f) {
      EXPECT_EQ(v->i_Behaviour, 7);
    } else {
      EXPECT_EQ(v->i_Behaviour, 4);
      EXPECT_EQ(TargetAction(), 399);
      EXPECT_EQ(Action(), 73);
      EXPECT_EQ(Anim()->st_Transition.uc_Flags, 16);
      EXPECT_EQ(Anim()->st_Transition.uc_BlendFrames, 4);
      EXPECT_EQ(v->b_FallCryPlayed, 0);
      EXPECT_EQ(v->f_EdgeStopTime, 100.0f);
      EXPECT_EQ(QueueEntries(), (std::vector<std::string>{"1 0.150000006 180 180"}));
      ExpectNear(Sight(), V{0, 1, 0});
    }
    Again();
  }
}

// ---------------------------------------------------------------------------
// Bars

TEST_F(Catch, ABarAlongTheSightStartsTheSwingAndOneAtThirtyDegreesIsAnEdge) {
  struct Case {
    const char* name;
    float degrees, fall;
    i32 current;
    i32 behaviour, action;
  } cases[] = {
      {"along the sight", 0, 0, 59, 15, 334},
      {"19 degrees off", 19, 0, 59, 15, 334},
      {"after a fall of 2.99", 0, 2.99f, 59, 15, 334},
      {"after a fall of 3", 0, 3.0f, 59, 15, 335},
      {"from the swing jump", 0, 0, 333, 15, 323},
      {"30 degrees off", 30, 0, 59, 7, 184},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const float a = c.degrees * 3.14159265f / 180.0f;
    Edges({{{0, 0.5f, 0.01f}, {2 * std::sin(a), 0.5f + 2 * std::cos(a), 0.01f}, {1, 0, 0}, 0x400}});
    if (c.fall > 0) Fall(c.fall);
    Vars()->i_CurrentAction = c.current;
    Vars()->i_Expression = 8;
    Vars()->f_ExpressionHold = 0.0f;
    ASSERT_EQ(TryCatch(), 1);
    Tarvek_tdst_Vars* v = Vars();
    EXPECT_EQ(v->i_Behaviour, c.behaviour);
    const OrientStep s = StepOf(0);
    EXPECT_EQ(s.action, c.action);
    if (c.behaviour == 15) {
      EXPECT_EQ(v->i_SubState, 1501);
      EXPECT_EQ(s.function, Function(grabtest::kBarFn));
      EXPECT_EQ(s.fit, 0);
      EXPECT_EQ(s.time, 0.1f);
      // Along the bar, the way the hero looks.
      ExpectNear(s.sight, V{std::sin(a), std::cos(a), 0});
      EXPECT_NE(AI_EvalFunc_DYNGetFlags_C(hero_) & 0x40000000, 0);
      // The face takes expression row 3, held for 1 s, at its next change.
      EXPECT_EQ(v->i_Expression, 3);
      EXPECT_EQ(v->f_ExpressionHold, 1.0f);
    }
    Again();
  }
}

// ---------------------------------------------------------------------------
// Edges with their own hang set

TEST_F(Catch, AnEdgeOfItsOwnHangTypeHangsByTheHeroSpeedAcrossIt) {
  struct Case {
    const char* name;
    i32 current;
    V speed;
    i32 action;
    u32 function;
    i32 endAction;
  } cases[] = {
      {"from action 150: the hang's first action", 150, {0, 0, 0}, -1, grabtest::kHangFn, -2},
      {"slow", 59, {0, 0.5f, 0}, 180, grabtest::kHangFn, -2},
      {"faster than 0.5 across", 59, {0, 0.6f, 0}, 181, grabtest::kHangFn, -2},
      {"faster than 1.0 across: on the move", 59, {0, 1.1f, 0}, 359, grabtest::kHangOnTheMoveFn, 348},
      {"fast along the edge only", 59, {3.0f, 0.4f, 0}, 180, grabtest::kHangFn, -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ledge(0.5f, 1.3f, 0x1000);
    Vars()->i_CurrentAction = c.current;
    Speed(c.speed);
    ASSERT_EQ(TryCatch(), 1);
    Tarvek_tdst_Vars* v = Vars();
    const OrientStep s = StepOf(0);
    EXPECT_EQ(s.action, c.action == -1 ? v->i_HangIdleAction : c.action);
    EXPECT_EQ(s.function, Function(c.function));
    EXPECT_EQ(s.endAction, c.endAction);
    EXPECT_EQ(s.time, 0.1f);
    EXPECT_EQ(v->i_Behaviour, 7);
    EXPECT_EQ(v->i_SubState, 1073);
    ExpectNear(v->v_HangOffset, V{0, -0.05f, 2.4f});
    EXPECT_EQ(v->i_EdgeKind, 0x10);
    // The hands on the edge: the offset turned into the hero's frame
    // (its local -y is the sight) taken off the edge point.
    ExpectNear(s.position, V{0, 0.5f - 0.05f, 1.3f - 2.4f});
    EXPECT_EQ(v->i_SwingJump, -1);
    EXPECT_EQ(v->b_SwingBoost, 1);
    Again();
  }
}

TEST_F(Catch, AnEdgeOfItsOwnHangTypeIsNotCaughtEarlyInTheClimbActions) {
  for (i32 action : {356, 357, 358}) {
    SCOPED_TRACE(action);
    Ledge(0.5f, 1.3f, 0x1000);
    Stage(action);
    EXPECT_EQ(TryCatch(), action == 358 ? 1 : 0);
    Again();
  }
}

TEST_F(Catch, ASwingingCarrierIsHeldAndToldOfTheCatch) {
  WithCarrier({1, 0, 0});
  Again();
  OBJ_tdst_GameObject* carrier = Ledge(0.5f, 1.3f, 0x1000);
  carrier->pst_Behaviour->pst_AIInstance = AI_LoadUniverseInstance(kCarrierInstance);
  ASSERT_EQ(TryCatch(), 1);
  EXPECT_EQ(Vars()->o_InteractionObject.Get(), carrier);
  // Caught from the front: the pole swings fully (both coefficients 1, its
  // phase restarted) and puffs at the grip once.
  const u8* pole = carrier->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get();
  EXPECT_EQ(MOD_GetFloat(pole, SWINGPOLE_C_Bend), 1.0f);
  EXPECT_EQ(MOD_GetFloat(pole, SWINGPOLE_C_Amplitude), 1.0f);
  EXPECT_EQ(MOD_GetFloat(pole, SWINGPOLE_C_Phase), 0.0f);
  EXPECT_EQ(calls_.Named("SwingPole_EmitEffect").size(), 1u);
  carrier->pst_Behaviour->pst_AIInstance = nullptr;
}

// ---------------------------------------------------------------------------
// Hang points

TEST_F(Catch, HangPointsWaitFourTenthsOfASecondAfterAKnockBack) {
  for (float since : {0.39f, 0.4f}) {
    SCOPED_TRACE(since);
    ENG_gf_GameTime = since;
    Edges({{{0, 0.6f, -1}, {0, 0.6f, 3}, {0, -1, 0}, 16}});
    i32 out = -1;
    Tarvek_TryGrabHangPoint(hero_, -2, &out);
    EXPECT_EQ(out, since >= 0.4f ? 1 : 0);
    Again();
  }
}

TEST_F(Catch, HangPointsTryTheColumnThenThePole) {
  struct Case {
    const char* name;
    u32 flags;
    i32 list;
    i32 started, subState;
  } cases[] = {
      {"a column", 16, -2, 1, 1093},
      {"a pole", 32, -2, 1, 1091},
      {"no list", 16, -1, 0, 0},
      {"a plain edge", 4, -2, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Edges({{{0, 0.6f, -1}, {0, 0.6f, 3}, {0, -1, 0}, c.flags}});
    i32 out = -1;
    Tarvek_TryGrabHangPoint(hero_, c.list, &out);
    EXPECT_EQ(out, c.started);
    EXPECT_EQ(Vars()->i_SubState, c.subState);
    EXPECT_EQ(Vars()->i_Behaviour, c.started ? 9 : 4);
    Again();
  }
}

TEST_F(Catch, TheBoxInFrontTakesColumnsOnly) {
  for (u32 flags : {16u, 32u}) {
    SCOPED_TRACE(flags);
    Edges({{{0, 0.4f, -1}, {0, 0.4f, 3}, {0, -1, 0}, flags}});
    i32 out = -1;
    Tarvek_TryGrabHangPointInBox(hero_, &out);
    EXPECT_EQ(out, flags == 16 ? 1 : 0);
    Again();
  }
}

TEST_F(Catch, ALedgeWithAColumnWithinReachTakesTheColumn) {
  Ledge(0.5f, 1.3f, 4);
  Edges({{{0.3f, 0.6f, -1}, {0.3f, 0.6f, 3}, {0, -1, 0}, 16}});
  ASSERT_EQ(TryCatch(), 1);
  EXPECT_EQ(Vars()->i_Behaviour, 9);
  EXPECT_EQ(StepOf(0).function, Function(grabtest::kColumnFn));
}

// ---------------------------------------------------------------------------
// Across the AI pass and the dynamics

// The hero's air behaviour on track 2, run by the AI pass frame after frame
// while the dynamics carry it up toward a ledge.
class CatchInFlight : public Catch {
 protected:
  static constexpr u32 kInAirKey = 0xbb000016u;
  std::vector<modtest::Row> Rows() override { return {{kInAirKey, MOD_Native<Tarvek_InAir>}}; }
  u32 Track2() override { return kInAirKey; }
};

TEST_F(CatchInFlight, TheAirBehaviourCatchesALedgeTheFlightReaches) {
  DYN_tdst_Dynamics* d = hero_->pst_Body->pst_Dyna.get();
  ASSERT_NE(d, nullptr);
  DYN_SetDynamicsFlags(d, d->ul_DynFlags | DYN_C_HasForces, d->ul_DynFlags);
  const V gravity{0, 0, -25.0f};
  AI_EvalFunc_DYNSetGravity_C(hero_, &gravity);
  Tarvek_tdst_Vars* v = Vars();
  v->i_SubState = 1042;
  v->i_Health = 100;
  Stage(59);
  // A ledge 1.6 ahead and 2.5 up: out of reach until the flight nears it.
  Ledge(1.6f, 2.5f, 4);
  Speed({0, 3.0f, 8.0f});
  i32 caught = -1;
  for (i32 frame = 0; frame < 60 && caught < 0; ++frame) {
    ENG_gf_GameTime += 1.0f / 60.0f;
    Step();
    if (v->i_Behaviour == 7) caught = frame;
    DYN_UpdateWorld(World());
  }
  ASSERT_GT(caught, 0);
  // Caught on the way up within reach of the box in front; hanging on the
  // ledge, facing it.
  const OrientStep s = StepOf(0);
  EXPECT_EQ(s.function, Function(grabtest::kHangFn));
  EXPECT_NEAR(s.position.y, 1.6f, 1e-5f);
  EXPECT_NEAR(s.position.z, 2.5f - 2.4f, 1e-5f);
  ExpectNear(s.sight, V{0, 1, 0});
  EXPECT_EQ(v->i_SubState, 1073);
}

}  // namespace

}  // namespace tarvek_catch_test

namespace tarvek_catch_test {
namespace {

// Segment ends come from data: one that is not a number never becomes a
// place the hero or a marker is sent to.
TEST_F(Catch, ASegmentEndThatIsNotANumberIsNeverCaught) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (float bad : {inf, -inf, nan}) {
    SCOPED_TRACE(bad);
    Edges({{{-2, 0.5f, 1.3f}, {bad, 0.5f, 1.3f}, {0, -1, 0}, 4}});
    EXPECT_EQ(TryCatch(), 0);
    EXPECT_EQ(Vars()->i_Behaviour, 4);
    const V m = Marker(grabtest::kTarget);
    EXPECT_TRUE(std::isfinite(m.x) && std::isfinite(m.y) && std::isfinite(m.z));
    Again();
  }
}

}  // namespace
}  // namespace tarvek_catch_test
