// The hero hanging from a ledge: the stick latch, the shimmy requests, the
// stops before ends, continuations and corners, the chord across curved
// ledges, the drop round an open end, the climb refused, the jump off
// backwards, and the strike from the hang and back.
#include <gtest/gtest.h>

#include <cstdio>

#include "ai/library/ai_math.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_ani.h"
#include "models/hero/hang_world.h"

namespace modtest {
namespace {

class LedgeHang : public HangWorld {
 protected:
  void SetUp() override {
    HangWorld::SetUp();
    LoadHero(kLedgeHangKey);
    Tarvek_tdst_Vars* v = Vars();
    v->i_Behaviour = 8;
    v->i_SubState = 1081;
    v->i_MoveSpeed = 197;
    v->f_HangStickWorldAngle = -1000.0f;
    Place({0, 0, 0});
    Stage(197, 0, 0x08);
    const MATH_tdst_Vector local{1, 0, 0};
    AI_EvalFunc_MATHLocalToGlobal_C(hero_, &local, &x_);
  }
  void Fresh() {
    calls_.answers.clear();
    ReleaseAll();
    calls_.calls.clear();
  }
  // A point d along the hero's X axis at height z and depth y.
  MATH_tdst_Vector AlongX(float d, float y = 0.3f, float z = 0.0f) { return {x_.x * d, y + x_.y * d, z}; }
  // The shimmy along +X (199) with the stick held that way.
  void Shimmying() {
    Tarvek_tdst_Vars* v = Vars();
    v->i_MoveSpeed = 199;
    v->f_StickRatio = 1.0f;
    v->f_MoveStickRatio = 1.0f;
    v->f_StickAngle = -1.5f;
    v->f_StickWorldAngle = 0.0f;
    v->f_HangStickWorldAngle = -1000.0f;
    Stage(199, 0, 0);
  }
  OBJ_tdst_GameObject* edges_ = nullptr;
  void Replace(const std::vector<Seg>& segs) {
    if (edges_) {
      Drop(edges_);
    }
    edges_ = segs.empty() ? nullptr : Edges(segs);
  }
  MATH_tdst_Vector x_{};
};

TEST_F(LedgeHang, TheRawStickLatchesAboveAQuarterOutsideTheTurningMoves) {
  Tarvek_tdst_Vars* v = Vars();
  struct Case {
    float stick;
    i32 action;
    float held, world;
  } cases[] = {
      {0.25f, 197, 0.0f, -1000.0f},
      {0.26f, 197, 1.0f, 2.0f},
      {0.9f, 202, 0.0f, -1000.0f},
      {0.9f, 203, 0.0f, -1000.0f},
  };
  for (const Case& c : cases) {
    v->f_StickRatio = c.stick;
    v->f_StickAngle = 1.0f;
    v->f_StickWorldAngle = 2.0f;
    v->f_HangHeldStickAngle = 0.5f;
    v->f_HangStickWorldAngle = -1000.0f;
    Stage(c.action, 0, 0x08);
    Step();
    EXPECT_EQ(v->f_HangHeldStickAngle, c.held) << c.stick << " " << c.action;
    EXPECT_EQ(v->f_HangStickWorldAngle, c.world) << c.stick << " " << c.action;
  }
}

// With the probe object of the ground probe in the world.
class LedgeHangProbed : public LedgeHang {
 protected:
  void SetUp() override {
    WithProbe();
    LedgeHang::SetUp();
  }
};

// The hands' ground probe casts a metre down from half a metre above the
// hero's feet, a quarter ahead: small slabs find the spot.
TEST_F(LedgeHangProbed, TheHandsProbeTheGroundAQuarterAheadAndHalfAMetreUp) {
  struct Case {
    const char* name;
    MATH_tdst_Vector min, max;
    i32 surface;
  } cases[] = {
      {"just below the start, a quarter ahead", {-0.05f, 0.2f, 0.4f}, {0.05f, 0.3f, 0.45f}, 0},
      {"near the ray's end", {-0.05f, 0.2f, -0.45f}, {0.05f, 0.3f, -0.4f}, 0},
      {"above the start", {-0.05f, 0.2f, 0.55f}, {0.05f, 0.3f, 0.6f}, -1},
      {"past the ray's end", {-0.05f, 0.2f, -0.6f}, {0.05f, 0.3f, -0.55f}, -1},
      {"under the feet", {-0.05f, -0.05f, -0.2f}, {0.05f, 0.05f, 0.4f}, -1},
      {"half a metre ahead", {-0.05f, 0.45f, -0.2f}, {0.05f, 0.55f, 0.4f}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OBJ_tdst_GameObject* o = Probed(Box(c.min, c.max));
    Place({0, 0, 0});
    Instance()->apst_Tracks[2] = Function(kLedgeHangKey);
    Stage(197, 0, 0x08);
    Vars()->i_GroundSurface = 5;
    Vars()->f_GroundProbeTime = -100.0f;
    Step();
    EXPECT_EQ(Vars()->i_GroundSurface, c.surface);
    Drop(o);
  }
}

TEST_F(LedgeHang, ShimmyRequestsFromTheHeldAngle) {
  Tarvek_tdst_Vars* v = Vars();
  struct Case {
    float angle;
    float level;
    i32 before;
    u32 itemFlags;
    i32 after;
  } cases[] = {
      {0.1f, 1.0f, 200, 0x08, 197},   // exactly 0.1: no push
      {-0.1f, 1.0f, 199, 0x10, 198},
      {3.0f, 1.0f, 200, 0x08, 197},   // exactly 3.0: no push
      {1.0f, 0.24f, 200, 0x10, 198},  // the smoothed stick below a quarter
      {1.0f, 0.24f, 200, 0, 200},     // neither side flag: the request stays
      {1.0f, 1.0f, 197, 0, 195},      // a turn first
      {1.0f, 1.0f, 198, 0, 200},
      {-1.0f, 1.0f, 198, 0, 194},
      {-1.0f, 1.0f, 197, 0, 199},
  };
  for (const Case& c : cases) {
    v->i_MoveSpeed = c.before;
    v->f_StickRatio = 1.0f;
    v->f_MoveStickRatio = c.level;
    v->f_StickAngle = c.angle;
    v->f_HangStickWorldAngle = -1000.0f;
    v->f_MoveBlend = 0.5f;
    Stage(c.before, 0, c.itemFlags, true);
    Step();
    EXPECT_EQ(v->i_MoveSpeed, c.after) << c.angle << " " << c.level << " " << c.before;
  }
}

// The shimmy along +X stops short of what lies ahead of the hero.
TEST_F(LedgeHang, TheShimmyStopsBeforeEndsContinuationsAndCorners) {
  struct Case {
    const char* name;
    float end;           // where the ledge ends along X
    u32 nextFlags;       // 0: nothing continues it
    bool corner;         // the next ledge turns back past a right angle
    i32 action;
  } cases[] = {
      {"no continuation, 0.83 ahead", 0.83f, 0, false, 197},
      {"no continuation, 0.85 ahead", 0.85f, 0, false, 199},
      {"a support that stops the shimmy, 0.59 ahead", 0.59f, 0x2000, false, 197},
      {"a support that stops the shimmy, 0.61 ahead", 0.61f, 0x2000, false, 199},
      {"a ledge goes on", 0.5f, 0x2, false, 199},
      {"a corner 1.19 ahead", 1.19f, 0x2, true, 197},
      {"a corner 1.21 ahead", 1.21f, 0x2, true, 199},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    Place({0, 0, 0});
    std::vector<Seg> segs = {Seg{AlongX(-2.0f), AlongX(c.end), {0, -1, 0}, 0x2, 9}};
    // A right-angle turn goes on round the corner; one past 1.580796 rad is
    // a corner that stops the shimmy.
    const float turnBack = c.corner ? 0.3f : 0.0f;
    if (c.nextFlags) segs.push_back(Seg{AlongX(c.end), AlongX(c.end - turnBack, 1.3f), {1, 0, 0}, c.nextFlags});
    Replace(segs);
    Shimmying();
    Step();
    EXPECT_EQ(Action(), c.action);
  }
}

TEST_F(LedgeHang, TheChordCentresOnlyOnTwoPoints) {
  struct Case {
    const char* name;
    std::vector<Seg> segs;
    bool moves;
  } cases[] = {
      {"one ledge across the sphere", {Seg{AlongX(-2.0f), AlongX(2.0f), {0, -1, 0}, 0x2}}, true},
      {"a ledge ending at the hero", {Seg{AlongX(0.0f), AlongX(2.0f), {0, -1, 0}, 0x2}}, false},
      {"three points",
       {Seg{AlongX(-2.0f), AlongX(2.0f), {0, -1, 0}, 0x2}, Seg{AlongX(0.0f, -0.2f), AlongX(2.0f, -0.2f), {0, -1, 0}, 0x2}},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    Place({0, 0, 0});
    Replace(c.segs);
    Shimmying();
    Step();
    const MATH_tdst_Vector p = Pos();
    if (c.moves) {
      // 4 x dt of the way toward the middle of the chord, at its height.
      EXPECT_NEAR(p.y, 0.3f * 4 * ENG_gf_FrameTime, 1e-4f);
      // Straight across the chord, level.
      EXPECT_NEAR(p.x, 0.0f, 1e-5f);
      EXPECT_NEAR(p.z, 0.0f, 1e-5f);
    } else {
      EXPECT_EQ(p.y, 0.0f);
      EXPECT_EQ(p.x, 0.0f);
    }
  }
}

TEST_F(LedgeHang, AShimmyOffAnOpenEndWithNoWallDropsRoundIt) {
  Replace({Seg{AlongX(-2.0f), AlongX(0.5f), {0, -1, 0}, 0x2}, Seg{AlongX(0.5f), AlongX(0.5f, 1.3f), {1, 0, 0}, 0x8000}});
  Shimmying();
  Step();
  EXPECT_EQ(Action(), 204);
  EXPECT_EQ(TargetAction(), 3);
  EXPECT_EQ(Anim()->st_Transition.uc_Flags, 0x50);
  EXPECT_EQ(Anim()->st_Transition.uc_BlendFrames, 10);
  EXPECT_EQ(Vars()->i_Behaviour, 3);
  EXPECT_EQ(Vars()->i_SubState, 1031);
  EXPECT_EQ(Vars()->i_MoveSpeed, 1);
  EXPECT_EQ(Vars()->i_PrevMoveMode, -2);
  EXPECT_NEAR(Vars()->v_RefSight.x, x_.x, 1e-5f);
  EXPECT_EQ(Instance()->apst_Tracks[2].get(), Function(kMovementKey));
}

TEST_F(LedgeHang, AWallBeyondAnOpenEndStopsTheShimmy) {
  Replace({Seg{AlongX(-2.0f), AlongX(0.5f), {0, -1, 0}, 0x2}, Seg{AlongX(0.5f), AlongX(0.5f, 1.3f), {1, 0, 0}, 0x8000}});
  // A wall 0.5 to 0.7 along X, across the ray from the hands.
  const MATH_tdst_Vector a = AlongX(0.5f, -1.0f, 0.0f), b = AlongX(0.7f, 1.0f, 2.0f);
  OBJ_tdst_GameObject* wall = Box({std::min(a.x, b.x), -1, 0}, {std::max(a.x, b.x), 1, 2});
  Shimmying();
  Step();
  EXPECT_EQ(Action(), 197);
  EXPECT_EQ(Vars()->i_SubState, 1081);
  EXPECT_EQ(Instance()->apst_Tracks[2].get(), Function(kLedgeHangKey));
  Drop(wall);
}

// Button 0 with the stick pulled back past 120 degrees jumps off backwards.
TEST_F(LedgeHang, ButtonZeroJumpsOffBackwards) {
  for (float stick : {2.0944f, -2.1f}) {
    SCOPED_TRACE(stick);
    Fresh();
    Place({0, 0, 0});
    Instance()->apst_Tracks[2] = Function(kLedgeHangKey);
    Hold(0);
    Vars()->f_StickAngle = stick;
    Stage(197, 0, 0x08, true);
    Step();
    EXPECT_TRUE(Changed(kInAirKey, 218, 4, 1043));
    EXPECT_NEAR(Pos().y, -0.01f, 1e-6f);
    EXPECT_EQ(Vars()->b_Descending, 0);
    EXPECT_EQ(Vars()->i_JumpOffSide, 0);
  }
}

// Otherwise button 0 tries to climb to an edge from a metre behind to a
// metre ahead, 2 to 3.2 above the feet: one just inside the window is taken,
// one just outside it refused.
TEST_F(LedgeHang, ButtonZeroTriesToClimbToAnEdgeInTheWindow) {
  struct Case {
    float y, z;
    bool climbs;
  } cases[] = {
      {0.5f, 2.5f, true},    {0.95f, 2.5f, true},   {1.05f, 2.5f, false}, {-0.95f, 2.5f, true},
      {-1.05f, 2.5f, false}, {0.5f, 2.05f, true},   {0.5f, 1.95f, false}, {0.5f, 3.15f, true},
      {0.5f, 3.25f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.y << " " << c.z);
    Fresh();
    Place({0, 0, 0});
    Instance()->apst_Tracks[2] = Function(kLedgeHangKey);
    Vars()->i_AirLandingMark = 0;
    Replace({Seg{{-1, c.y, c.z}, {1, c.y, c.z}, {0, -1, 0}, 0x2}});
    Hold(0);
    Vars()->f_StickAngle = 2.094f;
    Stage(197, 0, 0x08, true);
    Step();
    EXPECT_EQ(Vars()->i_AirLandingMark, 1);
    if (c.climbs) {
      const MATH_tdst_Vector grab = Vars()->v_EdgeGrabPoint;
      EXPECT_NEAR(grab.x, 0.0f, 1e-5f);
      EXPECT_NEAR(grab.y, c.y, 1e-5f);
      EXPECT_NEAR(grab.z, c.z, 1e-5f);
      // The take-off towards it (its function is not loaded here).
      EXPECT_EQ(Vars()->i_Behaviour, 4);
      EXPECT_EQ(Vars()->i_SubState, 1041);
      EXPECT_EQ(Action(), 121);
    } else {
      // Nothing above: the refusal.
      EXPECT_EQ(Action(), 206);
      EXPECT_EQ(Track2(), Function(kLandOnHoldKey));
    }
  }
  Replace({});
}

TEST_F(LedgeHang, ButtonTwoStrikesFromTheHangAndZeroOrOneReturns) {
  struct Case {
    u32 itemFlags;
    i32 strike;
    i32 back;
    u32 transitionFlags;
  } cases[] = {{0x08, 209, 197, 0x50}, {0x10, 210, 198, 0x10}, {0x09, 209, 197, 0x50}};
  for (const Case& c : cases) {
    Fresh();
    Instance()->apst_Tracks[2] = Function(kLedgeHangKey);
    Vars()->i_SubState = 1081;
    Press(2);
    Stage(197, 0, c.itemFlags, true);
    Vars()->i_Expression = -1;
    Vars()->f_ExpressionHold = -1.0f;
    Vars()->f_FaceActionStart = -1.0f;
    Step();
    EXPECT_EQ(Action(), c.strike);
    EXPECT_EQ(Vars()->i_SubState, 1082);
    EXPECT_EQ(Vars()->i_HangAttackSide, static_cast<i32>(c.itemFlags & 0x18));
    EXPECT_EQ(Vars()->b_SwordDrawn, 1);
    // Expression row 6 held 3 s, put on the face now.
    EXPECT_EQ(Vars()->i_Expression, 6);
    EXPECT_FLOAT_EQ(Vars()->f_ExpressionHold, 3.0f);
    EXPECT_FLOAT_EQ(Vars()->f_FaceActionStart, ENG_gf_GameTime);
    EXPECT_EQ(Instance()->apst_Tracks[2].get(), Function(kLedgeAttackKey));

    // The queued strike plays first.
    Fresh();
    Stage(c.strike, 0, 0, true);
    Step();
    EXPECT_EQ(Action(), 212);
    EXPECT_EQ(Vars()->b_SwordAttackPending, 0);
    Stage(212, 0, 0, true);
    Step();
    EXPECT_EQ(Action(), 211);  // nothing asked: the waiting hold

    PressedWithin(1);
    Stage(211, 0, 0, true);
    Vars()->ai_WeaponZoneActive[0] = 1;
    Step();
    EXPECT_EQ(Action(), 213);
    EXPECT_EQ(TargetAction(), c.back);
    EXPECT_EQ(Anim()->st_Transition.uc_Flags, c.transitionFlags);
    EXPECT_EQ(Vars()->i_SubState, 1081);
    EXPECT_EQ(Vars()->b_SwordDrawn, 0);
    EXPECT_EQ(Vars()->ai_WeaponZoneActive[0], 0);  // the sword's zone off
    EXPECT_EQ(Instance()->apst_Tracks[2].get(), Function(kLedgeHangKey));
  }
}

TEST_F(LedgeHang, LockedTurningMovesDoNothingAfterTheLatch) {
  Hold(0);
  Press(2);
  FillAttackQueue();
  Stage(202, 0, 0x01);
  Step();
  // The held and pressed buttons start nothing: no other action, no other
  // track, no attack.
  EXPECT_EQ(Action(), 202);
  EXPECT_EQ(TargetAction(), 0xFFFF);
  EXPECT_EQ(Instance()->apst_Tracks[2].get(), Function(kLedgeHangKey));
  EXPECT_EQ(Count("Tarvek_FindEdgeInFront"), 0u);
  EXPECT_FALSE(AttackQueueCleared());
  // Another locked action still runs the shimmy step.
  Replace({Seg{AlongX(-2.0f), AlongX(2.0f), {0, -1, 0}, 0x2, 9}});
  Vars()->i_MoveSpeed = 199;
  Stage(199, 0, 0x01);
  Step();
  EXPECT_EQ(Instance()->apst_Tracks[2].get(), Function(kLedgeHangKey));
  EXPECT_EQ(Count("Tarvek_FindEdgeInFront"), 0u);
  EXPECT_FALSE(AttackQueueCleared());
  EXPECT_NE(Pos().y, 0.0f);
}

TEST_F(LedgeHang, TheStickBackTakesASupportBehindWithinReach) {
  struct Case {
    float angle;
    float endY;  // the support's near end, behind the hero
    bool takes;
  } cases[] = {{2.5f, -0.1f, true}, {-2.5f, -0.25f, true}, {2.35f, -0.1f, false}, {2.5f, -0.35f, false}};
  for (const Case& c : cases) {
    Fresh();
    Place({0, 0, 0});
    Instance()->apst_Tracks[2] = Function(kLedgeHangKey);
    Vars()->i_Behaviour = 8;
    Vars()->i_SubState = 1081;
    Replace({Seg{{0, c.endY, 0}, {0, -1.5f, 0}, {1, 0, 0}, 0x80000}});
    Vars()->f_StickRatio = 0.5f;
    Vars()->f_StickAngle = c.angle;
    Vars()->f_HangStickWorldAngle = -1000.0f;
    Vars()->i_NbTransitions = 2;
    Vars()->f_TurnStartTime = 0.0f;
    Vars()->b_OrientHoldStill = 1;
    Stage(197, 0, 0x08, true);
    Step();
    EXPECT_EQ(Vars()->i_SubState, c.takes ? 1501 : 1081) << c.angle << " " << c.endY;
    if (c.takes) {
      EXPECT_EQ(Vars()->i_Behaviour, 15);
      // One orient step half a metre behind the support's near end, action
      // 329, then the support's behaviour with no follow-up action; started
      // now, the hero free to move.
      Tarvek_tdst_Vars* v = Vars();
      EXPECT_EQ(v->i_NbTransitions, 1);
      EXPECT_NEAR(v->av_StepPosition[0].x, 0.0f, 1e-5f);
      EXPECT_NEAR(v->av_StepPosition[0].y, c.endY - 0.5f, 1e-5f);
      EXPECT_NEAR(v->av_StepPosition[0].z, 0.0f, 1e-5f);
      EXPECT_EQ(v->ai_StepAction[0], 329);
      EXPECT_EQ(v->ai_StepFitFrequency[0], 0);
      EXPECT_EQ(v->ao_StepFunction[0].get(), Function(kBeamWalkKey));
      EXPECT_EQ(v->ai_StepEndAction[0], -2);
      EXPECT_EQ(v->f_TurnStartTime, ENG_gf_GameTime);
      EXPECT_EQ(v->b_OrientHoldStill, 0);
    }
  }
}

// Button 1 with an edge at the feet drops to hang from it: the hero leaves
// the ledge hang, probes the wall a metre below straight away (the last
// probe is of this moment) and leaves button 0 alone. Without the edge,
// button 0 has its say: the climb is tried.
TEST_F(LedgeHangProbed, ButtonOneMovesOnWhenATransferIsFound) {
  struct Case {
    bool edge;
    i32 behaviour, subState, wallSurface, landingMark;
  } cases[] = {{true, 7, 1073, 0, 0}, {false, 8, 1081, 5, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edge);
    Fresh();
    Place({0, 0, 0});
    Instance()->apst_Tracks[2] = Function(kLedgeHangKey);
    Vars()->i_Behaviour = 8;
    Vars()->i_SubState = 1081;
    Vars()->i_AirLandingMark = 0;
    Vars()->i_WallSurfaceType = 5;
    Vars()->f_RayProbeTime = ENG_gf_GameTime;
    // A lower edge through the feet, and the wall under the hands a metre
    // down, 0.5 to 1.5 ahead.
    Replace(c.edge ? std::vector<Seg>{Seg{{-1, 0, -0.05f}, {1, 0, -0.05f}, {0, -1, 0}, 0x2}} : std::vector<Seg>{});
    OBJ_tdst_GameObject* wall = Probed(Box({-0.5f, 1.3f, -1.1f}, {0.5f, 1.4f, -0.9f}));
    Hold(1);
    Hold(0);
    Stage(197, 0, 0x08, true);
    Step();
    EXPECT_EQ(Vars()->i_Behaviour, c.behaviour);
    EXPECT_EQ(Vars()->i_SubState, c.subState);
    EXPECT_EQ(Vars()->i_WallSurfaceType, c.wallSurface);
    EXPECT_EQ(Vars()->i_AirLandingMark, c.landingMark);
    Drop(wall);
  }
  Replace({});
}

TEST_F(LedgeHang, TheAttackNotesTheStickAndStrikesAgainOnAFreshPress) {
  Instance()->apst_Tracks[2] = Function(kLedgeAttackKey);
  for (i32 kind : {3, 4}) {
    Fresh();
    // An event of the kind a hundredth of a second old is too old; one of
    // this frame is noted.
    // (A queued command of another kind keeps the command test out of it.)
    Vars()->i_QueuedCommand = 1;
    for (float ago : {0.01f, 0.0f}) {
      Vars()->i_HangCornerPending = 0;
      Vars()->i_LastInputEvent = kind;
      Vars()->af_InputEventTimes[0] = ENG_gf_GameTime - ago;
      Stage(209, 0, 1);  // locked: nothing else this frame
      Step();
      EXPECT_EQ(Vars()->i_HangCornerPending, ago == 0.0f ? 1 : 0) << kind << " " << ago;
      EXPECT_EQ(Action(), 209);
    }
  }
  Fresh();
  Vars()->i_LastInputEvent = 0;
  // A press over 0.2 s old is too old.
  PressedWithin(2, 0.21f);
  FillAttackQueue();
  Stage(209, 0, 0, true);
  Step();
  EXPECT_FALSE(AttackQueueCleared());
  PressedWithin(2, 0.15f);
  Stage(209, 0, 0, true);
  Vars()->i_Reaction = -1;
  Vars()->f_ReactionDuration = -1.0f;
  Vars()->f_FaceActionStart = -1.0f;
  Step();
  EXPECT_EQ(Action(), 212);
  EXPECT_TRUE(AttackQueueCleared());
  // Reaction row 1 for half a second, started now.
  EXPECT_EQ(Vars()->i_Reaction, 1);
  EXPECT_FLOAT_EQ(Vars()->f_ReactionDuration, 0.5f);
  EXPECT_FLOAT_EQ(Vars()->f_FaceActionStart, ENG_gf_GameTime);
}

TEST_F(LedgeHang, TheShimmySpeedFollowsTheStick) {
  Replace({Seg{AlongX(-2.0f), AlongX(2.0f), {0, -1, 0}, 0x2, 9}});
  Shimmying();
  Vars()->f_MoveBlend = 0.0f;
  Step();
  EXPECT_EQ(Action(), 199);
  EXPECT_NEAR(Vars()->f_MoveBlend, 2 * ENG_gf_FrameTime, 1e-6f);
  // The layer weight: the blend mapped into 5..20.
  float weight = -1.0f;
  Tarvek_fn_fGetCoefNormWithBoundary(hero_, Vars()->f_MoveBlend, 5.0f, 20.0f, &weight);
  EXPECT_GT(weight, 0.0f);
  EXPECT_EQ(AI_EvalFunc_ANIGetLayerWeight_C(hero_, 0), weight);
}

}  // namespace
}  // namespace modtest
