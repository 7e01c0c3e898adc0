// The hero hanging from an edge: holding on through the real detection of
// the world's segments, letting go, the held stick angle, the standing
// guard, hops, the back jump, climbs, corners and the attack from the hang.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "ai/library/ai_ani.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_obj.h"
#include "collision/col/col_report.h"
#include "models/hero/hang_world.h"

namespace modtest {
namespace {

// SetUp stores these numbers in the hero's hang action variables, so Action() tells a test which
// variable the hang read. Numbers written out in the tests, such as 354 or 372, come from no
// variable set here.
constexpr i32 kIdle = 123;
constexpr i32 kShimmyLeft = 124;
constexpr i32 kShimmyRight = 125;
constexpr i32 kClimb = 128;
constexpr i32 kClimbFail = 129;
constexpr i32 kAttack = 340;
constexpr i32 kAttackEnd = 341;
constexpr i32 kReturn = 220;
constexpr i32 kAttackWait = 342;

// The wall's edge runs along x at y 0.5, height 2.4, facing -y (toward the
// hero, who faces +y with its hands 0.15 ahead of it and 2.4 up).
Seg HangWall(u32 flags = 4096, float x0 = -2, float x1 = 2) {
  // Tests that need an edge ending beside the hero pass x1: with 0 the end lies exactly at the
  // hands, with 0.6 there is 0.6 of edge left toward +x.
  return Seg{{x0, 0.5f, 2.4f}, {x1, 0.5f, 2.4f}, {0, -1, 0}, flags, 77};
}

// A test lays out segments, stages an action, sets the input, runs Step() and then reads the
// hero's variables. Loops over cases share one hero, so whatever a case leaves behind (buttons,
// log, place, sub state, edge) must be put back by hand before the next one.
class Hang : public HangWorld {
 protected:
  void SetUp() override {
    HangWorld::SetUp();
    LoadHero(kHangKey);
    Tarvek_tdst_Vars* v = Vars();
    v->i_Behaviour = 7;
    v->i_SubState = 1073;
    // With the hero placed at y 0.35 the hands come to 0.35 + 0.15 = 0.5 and 0 + 2.4 = 2.4, which
    // is exactly the line of HangWall. Changing the offset, the place or the wall alone moves the
    // hands off the edge.
    v->v_HangOffset = MATH_tdst_Vector{0, -0.15f, 2.4f};
    v->i_HangIdleAction = kIdle;
    v->i_ShimmyLeftAction = kShimmyLeft;
    v->i_ShimmyRightAction = kShimmyRight;
    v->i_HangClimbAction = kClimb;
    v->i_HangClimbFailAction = kClimbFail;
    v->i_HangAttackAction = kAttack;
    v->i_HangAttackEndAction = kAttackEnd;
    v->i_HangReturnTransition = kReturn;
    v->i_HangAttackWaitAction = kAttackWait;
    // The hang writes this same value back when the stick is released. Starting from it makes the
    // first push count as a new direction.
    v->f_HangStickWorldAngle = -1000.0f;
    // Both guard clocks start now, so a ground contact cannot end the hang until a test moves
    // these times back.
    v->f_HangEnterTime = ENG_gf_GameTime;
    v->f_HangEntryTime = ENG_gf_GameTime;
    Place({0, 0.35f, 0});
    Stage(kIdle);
  }

  // Back on the edge after a let-go of the case before: track 2, the
  // hanging state and the place, the log forgotten.
  void Rehang() {
    // No action is staged and no segment removed here: the caller drops its old edge, and stages
    // an action where the outcome depends on it.
    ClearCalls();
    Vars()->i_Behaviour = 7;
    Vars()->i_SubState = 1073;
    Place({0, 0.35f, 0});
  }

  // A ground report under the hero.
  void Ground(u32 flags = 64) {
    // Slot 0 is overwritten and the count set to 1, so one report exists at a time. Clearing the
    // slot first leaves pst_B null, a contact with no known object.
    COL_tdst_Report& r = World()->dst_Reports[0];
    r = COL_tdst_Report{};
    r.pst_A = hero_;
    r.ul_Flags = flags;
    r.st_Normal = MATH_tdst_Vector{0, 0, 1};
    World()->l_NbReports = 1;
  }
};

// The path the demo takes: the hero caught an edge, holds it frame after
// frame, and lets go when button 1 is pressed.
TEST_F(Hang, HoldsTheEdgeThenLetsGoOnButtonOne) {
  Edges({HangWall()});
  // Several frames, because holding on has to survive its own updates: a hang that kept the edge
  // in the first frame and lost it in the second would fail here.
  for (int i = 0; i < 3; ++i) Step();
  EXPECT_FALSE(LetGo());
  EXPECT_EQ(Vars()->i_HangEdgeFlags, 4096);
  EXPECT_EQ(Vars()->b_HangSettled, 1);
  EXPECT_EQ(Instance()->apst_Tracks[2].get(), Function(kHangKey));
  Press(1);
  Step();
  // A plain edge: the lean action (the upright lean without a body visual),
  // the fall measured from the hands.
  EXPECT_TRUE(LetGoWith(362));
  EXPECT_EQ(Vars()->f_LetGoTime, ENG_gf_GameTime);
  EXPECT_EQ(Vars()->b_Descending, 1);
  EXPECT_FLOAT_EQ(Vars()->f_FallStartZ, 2.4f);
}

TEST_F(Hang, LetsGoWithoutAnEdgeNearTheHands) {
  struct Case {
    const char* name;
    std::vector<Seg> segs;
    bool holds;
  } cases[] = {
      {"no segment", {}, false},
      {"segment of another kind", {Seg{{-2, 0.5f, 2.4f}, {2, 0.5f, 2.4f}, {0, -1, 0}, 0x100000}}, false},
      {"idle, the edge 0.3 above the hands", {Seg{{-2, 0.5f, 2.7f}, {2, 0.5f, 2.7f}, {0, -1, 0}, 4096}}, false},
      {"idle, the edge 0.15 above the hands", {Seg{{-2, 0.5f, 2.55f}, {2, 0.5f, 2.55f}, {0, -1, 0}, 4096}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rehang();
    OBJ_tdst_GameObject* o = c.segs.empty() ? nullptr : Edges(c.segs);
    // Staged anew for each case, since a let-go in the case before changes the action and the
    // height cases are about the idle one.
    Stage(kIdle);
    Step();
    EXPECT_EQ(LetGo(), !c.holds);
    if (o) {
      Drop(o);
    }
  }
}

// Flag 4096 is the plain edge: a button that is merely held leaves the hero hanging, and a fresh
// press is needed. From an edge of flag 0x2 holding the button is enough.
TEST_F(Hang, ButtonOneHeldDropsOnlyFromEdgesThatAreNotPlain) {
  struct Case {
    u32 flags;
    bool pressed;
    bool letsGo;
  } cases[] = {{4096, false, false}, {0x2, false, true}, {4096, true, true}};
  for (const Case& c : cases) {
    // Scripted answers and buttons outlast a Step, so without this the press of one case would
    // also act in the next.
    calls_.answers.clear();
    ReleaseAll();
    Rehang();
    OBJ_tdst_GameObject* o = Edges({HangWall(c.flags)});
    Hold(1);
    if (c.pressed) Press(1);
    Step();
    EXPECT_EQ(LetGo(), c.letsGo) << c.flags << " " << c.pressed;
    Drop(o);
  }
}

// Two angles work together: the world angle decides whether the stick has turned, and the angle
// relative to the hero is what gets stored. Small turns of the stick therefore leave the held
// value alone.
TEST_F(Hang, TheHeldStickAngleFollowsTurnsOfTenDegreesOrMore) {
  Edges({HangWall()});
  Tarvek_tdst_Vars* v = Vars();
  v->f_StickRatio = 0.5f;
  v->f_StickWorldAngle = 1.0f;
  v->f_StickAngle = 0.7f;
  Step();
  EXPECT_FLOAT_EQ(v->f_HangHeldStickAngle, 0.7f);
  EXPECT_FLOAT_EQ(v->f_HangStickWorldAngle, 1.0f);
  struct Case {
    float world, angle;
    float held;
  } cases[] = {
      {1.17f, 0.9f, 0.7f},   // 9.7 degrees: kept
      {0.83f, 0.9f, 0.7f},   // the other way: kept
      {1.18f, 0.95f, 0.95f},  // 10.3 degrees: taken again
  };
  for (const Case& c : cases) {
    // The reference is put back before each case, so every turn is measured from 1.0 and not from
    // the case before.
    v->f_HangStickWorldAngle = 1.0f;
    v->f_HangHeldStickAngle = 0.7f;
    v->f_StickWorldAngle = c.world;
    v->f_StickAngle = c.angle;
    Step();
    EXPECT_FLOAT_EQ(v->f_HangHeldStickAngle, c.held) << c.world;
  }
  // Across the half turn: 3.1 and -3.1 are 4.7 degrees apart.
  v->f_HangStickWorldAngle = 3.1f;
  // A plain subtraction would give 6.2 radians and take the angle again; the difference has to be
  // wrapped into half a turn first, which leaves about 0.083.
  v->f_HangHeldStickAngle = 0.7f;
  v->f_StickWorldAngle = -3.1f;
  v->f_StickAngle = 0.9f;
  Step();
  EXPECT_FLOAT_EQ(v->f_HangHeldStickAngle, 0.7f);
  // A deflection of exactly 0.25 already counts as released. The held angle falls to 0 and the
  // reference is reset, so the next push starts afresh.
  v->f_StickRatio = 0.25f;
  Step();
  EXPECT_EQ(v->f_HangHeldStickAngle, 0.0f);
  EXPECT_EQ(v->f_HangStickWorldAngle, -1000.0f);
}

// Two clocks must both have run out, 0.5 s since f_HangEnterTime and 0.8 s since f_HangEntryTime,
// and reaching the limit exactly is enough. In action 372 the ground contact is ignored even after
// 2 s.
TEST_F(Hang, FeetOnTheGroundEndTheHangOnlyAfterBothGuardTimes) {
  Edges({HangWall()});
  struct Case {
    float sinceEnter, sinceEntry;
    i32 action;
    bool letsGo;
  } cases[] = {
      {0.5f, 0.8f, kIdle, true},
      {0.49f, 0.8f, kIdle, false},
      {0.5f, 0.79f, kIdle, false},
      {2.0f, 2.0f, 372, false},
  };
  for (const Case& c : cases) {
    calls_.Clear();
    Vars()->f_HangEnterTime = ENG_gf_GameTime - c.sinceEnter;
    Vars()->f_HangEntryTime = ENG_gf_GameTime - c.sinceEntry;
    Stage(c.action);
    Ground();
    Step();
    EXPECT_EQ(LetGoWith(-1), c.letsGo) << c.sinceEnter << " " << c.sinceEntry;
  }
}

// Holding the button is enough on an edge of flag 4096. On one of flag 0x2 the button just sets
// the boost, as ButtonFiveSetsTheSwingBoostOnlyWhenJustPressed shows, and the hop waits for the
// end of a hop item.
TEST_F(Hang, ButtonFiveOnAPlainEdgeStartsTheHopAtOnce) {
  OBJ_tdst_GameObject* edge = Edges({HangWall(4096)}, 16);
  // The hands start in mode 1, so the blend to mode 0 checked at the end cannot have been there
  // already.
  PlacementFrom(1, 0);
  Hold(5);
  Step();
  EXPECT_TRUE(Changed(kEdgeSwingKey, 349, 7, 1074));
  EXPECT_EQ(Vars()->b_SwingBoost, 1);
  EXPECT_EQ(Vars()->i_HangCornerPending, 1);
  EXPECT_EQ(Vars()->o_InteractionObject.Get(), edge);
  EXPECT_TRUE(HandBlendTo(0, 10.0f));
}

// The first case meets all three conditions and each other case breaks one of them. The angles
// bracket a limit near 120 degrees: 2.1 radians is 120.3 degrees and jumps, 2.09 is 119.7 and does
// not.
TEST_F(Hang, TheBackJumpNeedsTheIdleActionAFreshPressAndTheStickAway) {
  Edges({HangWall(0x2)});
  struct Case {
    i32 action;
    bool within;
    float stick;
    bool jumps;
  } cases[] = {
      {kIdle, true, 2.1f, true},
      {kIdle, false, 2.1f, false},
      {kIdle, true, 2.09f, false},
      {kShimmyLeft, true, 2.1f, false},
  };
  for (const Case& c : cases) {
    calls_.answers.clear();
    ReleaseAll();
    calls_.calls.clear();
    Place({0, 0.35f, 0});
    Stage(c.action);
    Hold(0);
    if (c.within) PressedWithin(0);
    Vars()->f_MoveStickAngle = c.stick;
    Vars()->i_SubState = 1073;
    Step();
    EXPECT_EQ(Changed(kInAirKey, 146, 4, 1043), c.jumps)
        << c.action << " " << c.within << " " << c.stick;
    if (c.jumps) {
      const MATH_tdst_Vector p = Pos();
      // The jump sets the hero 0.01 back from the wall, from 0.35 to 0.34, before it notes the
      // start. The start place and the fall height are the hero's own, unlike a let-go, which
      // measures from the hands at 2.4.
      EXPECT_NEAR(p.y, 0.34f, 1e-5f);
      EXPECT_FLOAT_EQ(Vars()->v_JumpStartPos.y, p.y);
      EXPECT_FLOAT_EQ(Vars()->f_FallStartZ, p.z);
      EXPECT_EQ(Vars()->b_Descending, 0);
      MATH_tdst_Vector sight;
      AI_EvalFunc_OBJGetSight_C(hero_, &sight);
      // The hero has turned its back to the wall, from +y to -y.
      EXPECT_NEAR(sight.y, -1.0f, 1e-5f);
    }
  }
}

// Room is tested on an edge that can be climbed (0x2), while the two other kinds get room and
// still do not climb, so the edge flags alone decide there. A refused climb stays in sub state
// 1073 and the hang goes on.
TEST_F(Hang, ClimbingNeedsRoomAndAnEdgeOneCanStandOn) {
  struct Case {
    u32 flags;
    bool room;
    i32 action;
    i32 subState;
  } cases[] = {
      {0x2, true, kClimb, 1071},
      {0x2, false, kClimbFail, 1073},
      {0x2000, true, kClimbFail, 1073},  // cannot be stood on
      {0x40000, true, 147, 1072},       // a sloping top: the fall transition
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    calls_.answers.clear();
    ReleaseAll();
    calls_.calls.clear();
    OBJ_tdst_GameObject* o = Edges({HangWall(c.flags)});
    KitAction(kClimbFail, 1);  // locked while it plays
    Vars()->i_SubState = 1073;
    Stage(kIdle);
    // Button 0 serves the back jump too. Here it is held without a fresh press and with the move
    // stick not turned away, so it leads to the climb.
    Hold(0);
    // No room: a block over the top of the edge and in front of it.
    OBJ_tdst_GameObject* block = c.room ? nullptr : Box({-1, -0.4f, 2.55f}, {1, 1.5f, 3.6f});
    Step();
    EXPECT_EQ(Action(), c.action);
    EXPECT_EQ(Vars()->i_SubState, c.subState);
    Drop(block);
    Drop(o);
  }
}

TEST_F(Hang, ASlopingTopFallsOneSecondLater) {
  Edges({HangWall(0x40000)});
  Hold(0);
  Step();
  ASSERT_EQ(Vars()->i_SubState, 1072);
  // The log is emptied after the transition has started, so the checks below see just what the
  // later frames do. The second is complete at exactly 1.0 s: 0.99 still waits, and the further
  // 0.01 brings the fall.
  calls_.calls.clear();
  ENG_gf_GameTime += 0.99f;
  Step();
  EXPECT_FALSE(Fell());
  ENG_gf_GameTime += 0.01f;
  Step();
  EXPECT_TRUE(Fell(-2));
}

// After the climb action, what lies under the hero decides what follows.
TEST_F(Hang, AfterTheClimbTheTopDecides) {
  struct Case {
    u32 flags;
    float stickAngle;
    i32 action;
    i32 behaviour;
    i32 subState;
    u32 track;
    const char* call;
  } cases[] = {
      {0x80400, -0.1f, 117, 7, 1501, kBeamWalkKey, nullptr},
      {0x80000, 0.1f, 118, 7, 1501, kBeamWalkKey, nullptr},
      {0x1, 0.0f, -1, 3, 1031, kMovementKey, nullptr},  // back to ground movement
      {0x8, 0.0f, -1, 8, 1081, 0, nullptr},  // the pole catch: the orient steps (not loaded here) take over
      {0x100000, 0.0f, 59, 4, 1042, kInAirKey, nullptr},  // nothing to stand on: a fall
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    calls_.calls.clear();
    Instance()->apst_Tracks[2] = Function(kHangKey);
    Vars()->i_Behaviour = 7;
    Vars()->i_SubState = 1071;
    Vars()->f_StickAngle = c.stickAngle;
    // Placement starts from mode 0, so the foot blend to mode 1 expected in every case must come
    // from this step.
    PlacementFrom(0, 0);
    // The segment runs through the hero's own place at height 0, where its feet are once the climb
    // is over, and not at the height of the hands.
    OBJ_tdst_GameObject* o = Edges({Seg{{-2, 0.35f, 0.0f}, {2, 0.35f, 0.0f}, {0, -1, 0}, c.flags}});
    Stage(kClimb, 0, 0, true);
    Step();
    if (c.action >= 0) {
      EXPECT_EQ(Action(), c.action);
    }
    if (c.track == kBeamWalkKey) {
      EXPECT_EQ(Vars()->i_Behaviour, 15);
      EXPECT_EQ(Vars()->i_SubState, 1501);
    } else {
      EXPECT_EQ(Vars()->i_Behaviour, c.behaviour);
      EXPECT_EQ(Vars()->i_SubState, c.subState);
    }
    if (c.behaviour == 8) {
      EXPECT_EQ(Vars()->i_Behaviour, 8);
      EXPECT_EQ(Vars()->i_SubState, 1081);
    }
    EXPECT_EQ(Instance()->apst_Tracks[2].get(), Function(c.track));
    EXPECT_TRUE(FootBlendTo(1, -1.0f, 0.5f));
    if (c.call) {
      EXPECT_TRUE(Called(c.call));
    }
    Drop(o);
  }
}

// A press counts while it is younger than half a second: 0.45 starts the attack, 0.5 does not. The
// refused press must leave i_HangCornerPending alone; the accepted one clears it.
TEST_F(Hang, ButtonTwoStartsTheAttackFromTheHang) {
  Edges({HangWall()});
  // A press half a second old is too old.
  PressedWithin(2, 0.5f);
  Vars()->i_HangCornerPending = 1;
  Step();
  EXPECT_NE(Action(), kAttack);
  EXPECT_EQ(Vars()->i_HangCornerPending, 1);
  PressedWithin(2, 0.45f);
  Stage(kIdle);
  // Side and blend are given values other than 0 so that the checks at the end prove the attack
  // resets them.
  Vars()->i_HangSide = 1;
  Vars()->f_MoveBlend = 0.4f;
  Step();
  EXPECT_EQ(Vars()->i_HangCornerPending, 0);
  EXPECT_EQ(Action(), kAttack);
  EXPECT_EQ(Instance()->apst_Tracks[2].get(), Function(kHangAttackKey));
  EXPECT_EQ(Vars()->b_SwordDrawn, 1);
  EXPECT_EQ(Vars()->b_SwordAttackPending, 1);
  EXPECT_EQ(Vars()->i_HangSide, 0);
  EXPECT_EQ(Vars()->f_MoveBlend, 0.0f);
}

// Each stage begins at the end of an action. The pending press is used up by the first strike, so
// the end of kAttackEnd finds nothing and goes to the waiting action. Button 1 then plays kReturn
// toward the idle action, puts the sword away and gives track 2 back to the hang.
TEST_F(Hang, TheAttackStrikesOnAPendingPressAndReturnsOnButtonOne) {
  Edges({HangWall()});
  Instance()->apst_Tracks[2] = Function(kHangAttackKey);
  Vars()->b_SwordAttackPending = 1;
  Vars()->b_SwordDrawn = 1;
  FillAttackQueue();
  Stage(kAttack, 0, 0, true);
  Step();
  EXPECT_EQ(Action(), kAttackEnd);
  EXPECT_EQ(Vars()->b_SwordAttackPending, 0);
  EXPECT_TRUE(AttackQueueCleared());

  Stage(kAttackEnd, 0, 0, true);
  Step();
  EXPECT_EQ(Action(), kAttackWait);  // nothing asked: the waiting action

  PressedWithin(1);
  Stage(kAttackWait, 0, 0, true);
  Step();
  EXPECT_EQ(Action(), kReturn);
  EXPECT_EQ(TargetAction(), kIdle);
  EXPECT_EQ(Vars()->b_SwordDrawn, 0);
  EXPECT_EQ(Instance()->apst_Tracks[2].get(), Function(kHangKey));
}

}  // namespace
}  // namespace modtest

namespace modtest {
namespace {

// For a shimmy to the right, the corner test expects B when the next edge turns by 1.2 and A when
// it turns by -1.2. The left pair has numbers of its own, so a wrong side would show as a wrong
// action.
constexpr i32 kCornerRightA = 150;
constexpr i32 kCornerRightB = 151;
constexpr i32 kCornerLeftA = 152;
constexpr i32 kCornerLeftB = 153;

class HangShimmy : public Hang {
 protected:
  void SetUp() override {
    Hang::SetUp();
    Tarvek_tdst_Vars* v = Vars();
    v->i_CornerOuterRightA = kCornerRightA;
    v->i_CornerOuterRightB = kCornerRightB;
    v->i_CornerOuterLeftA = kCornerLeftA;
    v->i_CornerOuterLeftB = kCornerLeftB;
  }
  // The stick held at angle (relative to the hero) with this deflection.
  void Stick(float angle, float ratio = 0.5f) {
    // Both ratios and both angles are set alike, since the hang reads more than one of them.
    // Resetting the reference makes the next Step take this angle even if it lies within ten
    // degrees of the last one.
    Tarvek_tdst_Vars* v = Vars();
    v->f_StickRatio = ratio;
    v->f_MoveStickRatio = ratio;
    v->f_StickAngle = angle;
    v->f_StickWorldAngle = angle;
    v->f_HangStickWorldAngle = -1000.0f;
  }
  void Fresh() {
    calls_.answers.clear();
    ReleaseAll();
    calls_.calls.clear();
    Place({0, 0.35f, 0});
    // Turning an outer corner replaces the hang offset with that of the next edge, for example 1.4
    // up instead of 2.4, which would shift the hands in every later case.
    Vars()->v_HangOffset = MATH_tdst_Vector{0, -0.15f, 2.4f};
  }
};

// An angle well to one side gives a shimmy that way; 0.4 (nearly ahead) and 2.7 (nearly behind)
// give side 0. With side 0 the edge flags choose the action: 354 for 4096, 345 for 0x80000, idle
// for 0x2. A deflection of 0.2 is rest and stays idle.
TEST_F(HangShimmy, TheHeldAngleChoosesTheSideAndItsAction) {
  struct Case {
    float angle, ratio;
    u32 flags;
    i32 side, action;
  } cases[] = {
      {1.0f, 0.5f, 4096, 1, kShimmyRight},  {-1.0f, 0.5f, 4096, -1, kShimmyLeft},
      {2.7f, 0.5f, 4096, 0, 354},           {0.4f, 0.5f, 4096, 0, 354},
      {0.4f, 0.5f, 0x80000, 0, 345},        {0.4f, 0.5f, 0x2, 0, kIdle},
      {1.0f, 0.2f, 4096, 0, kIdle},
  };
  for (const Case& c : cases) {
    Fresh();
    OBJ_tdst_GameObject* o = Edges({HangWall(c.flags)});
    Stage(kIdle);
    Stick(c.angle, c.ratio);
    Step();
    EXPECT_EQ(Vars()->i_HangSide, c.side) << c.angle << " " << c.flags;
    EXPECT_EQ(Action(), c.action) << c.angle << " " << c.flags;
    Drop(o);
  }
}

TEST_F(HangShimmy, WithoutAContinuationTheShimmyGoesOnToTheEnd) {
  // Shimmying right runs along world +x; the edge ends 0.6 or 0.4 ahead of
  // the hands.
  for (float end : {0.6f, 0.4f}) {
    Fresh();
    OBJ_tdst_GameObject* o = Edges({HangWall(4096, -2, end)});
    Stage(kIdle);
    Stick(1.0f);
    Step();
    // The 0.52 merely tells the two lengths apart. The test shows that the shimmy goes on with 0.6
    // of edge left and stops with 0.4, not where the limit lies between them.
    EXPECT_EQ(Action(), end > 0.52f ? kShimmyRight : kIdle) << end;
    Drop(o);
  }
}

// The next edge turns off the end of this one by `turn`; the corner lies at
// the hands.
TEST_F(HangShimmy, CornersByTheTurnToTheNextEdge) {
  struct Case {
    const char* name;
    float turn;
    u32 nextFlags;
    float stick;
    bool room;
    i32 action;
    MATH_tdst_Vector offset;
  } cases[] = {
      {"too sharp: a stop", 1.6f, 4096, 0.5f, true, kIdle, {0, -0.15f, 2.4f}},
      {"outer, toward the side, to a beam", 1.2f, 0x80000, 0.5f, true, kCornerRightB, {0, -0.15f, 2.4f}},
      {"outer, toward the side, to a hold", 1.2f, 0x400400, 0.5f, true, kCornerRightB, {0, -0.65f, 1.4f}},
      {"outer, toward the side, to a plain edge", 1.2f, 4096, 0.5f, true, kCornerRightB, {0, -0.05f, 2.4f}},
      {"outer, toward the side, to a climbable edge", 1.2f, 0x2, 0.5f, true, kCornerRightB, {0, -0.5f, 1.4f}},
      {"outer, toward the side, to another kind", 1.2f, 0x8, 0.5f, true, kCornerRightB, {0, 0, 2.4f}},
      {"outer, no room round it", 1.2f, 4096, 0.5f, false, kIdle, {0, -0.15f, 2.4f}},
      {"outer, turning the other way", -1.2f, 0x80000, 0.5f, false, kCornerRightA, {0, -0.15f, 2.4f}},
      {"outer, the stick released", 1.2f, 0x80000, 0.2f, true, kIdle, {0, -0.15f, 2.4f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    const MATH_tdst_Vector end{0.0f, 0.5f, 2.4f};
    // One metre along the turned direction: for 1.2 the far end is at about (0.36, 1.43), receding
    // behind the wall's line, and for -1.2 at about (0.36, -0.43), on the hero's side of it.
    const MATH_tdst_Vector far{std::cos(c.turn), 0.5f + std::sin(c.turn), 2.4f};
    OBJ_tdst_GameObject* o = Edges({HangWall(4096, -2, 0), Seg{end, far, {0, -1, 0}, c.nextFlags}});
    calls_.Answer("Tarvek_FindNextEdgeAtEnd", 1);
    // No room: a block round the corner, beside the next edge at the hands.
    OBJ_tdst_GameObject* block = c.room ? nullptr : Box({0.35f, 1.55f, 2.0f}, {0.5f, 1.65f, 2.2f});
    Stage(kIdle, 0, c.stick < 0.25f ? 2 : 0);  // flag 2 keeps the held angle
    Stick(1.0f, c.stick);
    // Needed by the case with the stick released: its item flag stops the step from updating the
    // held angle, so the angle still points toward the corner and the weak deflection is what
    // refuses the turn.
    Vars()->f_HangHeldStickAngle = 1.0f;
    Step();
    EXPECT_EQ(Action(), c.action);
    if (c.action != kIdle) {
      EXPECT_EQ(AI_EvalFunc_COLGetZDEActivation_C(hero_) & 19, 19);  // zones 0, 1 and 4 on for the turn
    }
    EXPECT_NEAR(Vars()->v_HangOffset.y, c.offset.y, 1e-6f);
    EXPECT_NEAR(Vars()->v_HangOffset.z, c.offset.z, 1e-6f);
    Drop(block);
    Drop(o);
  }
}

// A turn of 0.5 (about 29 degrees) between edges of the same kind needs no corner action: the hero
// is turned by an orient step and the hang resumes. Between the two groups of edges the same turn
// plays an action, see InnerCornersBetweenTheTwoGroupsOfEdges.
TEST_F(HangShimmy, ABendAtTheEndOrientsTheHeroRoundIt) {
  Fresh();
  const MATH_tdst_Vector end{0.0f, 0.5f, 2.4f};
  OBJ_tdst_GameObject* o =
      Edges({HangWall(4096, -2, 0), Seg{end, {std::cos(0.5f), 0.5f + std::sin(0.5f), 2.4f}, {0, -1, 0}, 4096}});
  calls_.Answer("Tarvek_FindNextEdgeAtEnd", 1);
  calls_.Answer("Tarvek_CheckRoomAhead", 1);
  Stage(kIdle);
  Stick(1.0f);
  Tarvek_tdst_Vars* v = Vars();
  // Leftovers of an earlier orientation: two steps, an old start time and the hold-still mark. The
  // checks below prove that they are replaced and that the new step is not added after them.
  v->i_NbTransitions = 2;
  v->f_TurnStartTime = 0.0f;
  v->b_OrientHoldStill = 1;
  Step();
  // One orient step of 0.15 s, no action, back to the hang, started now.
  EXPECT_EQ(v->i_NbTransitions, 1);
  EXPECT_EQ(v->f_TurnStartTime, ENG_gf_GameTime);
  EXPECT_EQ(v->b_OrientHoldStill, 0);
  EXPECT_NEAR(v->af_TurnDuration[0], 0.15f, 1e-6f);
  EXPECT_EQ(v->ai_StepAction[0], -2);
  EXPECT_EQ(v->ai_StepFitFrequency[0], 0);
  EXPECT_EQ(v->ao_StepFunction[0].get(), Function(kHangKey));
  EXPECT_EQ(v->ai_StepEndAction[0], -2);
  Drop(o);
}

// Without the boost the items run on in order, 351, 352, 353 and then idle. With it, the end of an
// item starts a hop whose action depends on the item: 350 gives 348, 351 gives 350 and 352 gives
// 349.
TEST_F(HangShimmy, TheHopChainAtTheEndOfAHopItem) {
  struct Case {
    i32 action;
    bool boost;
    i32 next;  // the action played, or the hop's action
    bool hop;
  } cases[] = {
      {351, false, 352, false}, {352, false, 353, false}, {353, false, kIdle, false},
      {350, true, 348, true},   {351, true, 350, true},   {352, true, 349, true},
  };
  for (const Case& c : cases) {
    Fresh();
    OBJ_tdst_GameObject* o = Edges({HangWall(0x2)});
    Vars()->b_SwingBoost = c.boost;
    // The button must stay held along with the boost, because the hang clears the boost once
    // button 5 is up.
    if (c.boost) Hold(5);
    Stage(c.action, 0, 16, true);
    Step();
    if (c.hop) {
      EXPECT_TRUE(Changed(kEdgeSwingKey, c.next, 7, 1074))
          << c.action;
    } else {
      EXPECT_EQ(Action(), c.next) << c.action;
      EXPECT_EQ(Track2(), Function(kHangKey));
    }
    Drop(o);
  }
}

// Flag 0x8 forms one group, and 0x1, 0x400 and 0x80000 the other. Leaving 0x8 plays 156 and
// entering it plays 127, while the edge kind follows the next edge alone.
TEST_F(HangShimmy, InnerCornersBetweenTheTwoGroupsOfEdges) {
  struct Case {
    u32 flags, nextFlags;
    i32 hangType, action;
  } cases[] = {
      {0x8, 0x1, 4, 156}, {0x8, 0x400, 1, 156}, {0x1, 0x8, 8, 127}, {0x1, 0x80000, 2, 127},
  };
  for (const Case& c : cases) {
    Fresh();
    const MATH_tdst_Vector end{0.0f, 0.5f, 2.4f};
    OBJ_tdst_GameObject* o = Edges(
        {HangWall(c.flags, -2, 0), Seg{end, {std::cos(0.5f), 0.5f + std::sin(0.5f), 2.4f}, {0, -1, 0}, c.nextFlags}});
    calls_.Answer("Tarvek_FindNextEdgeAtEnd", 1);
    calls_.Answer("Tarvek_CheckRoomAhead", 1);
    Stage(kIdle);
    Stick(1.0f);
    // A value no edge gives, so that the kind checked below must have been written by this step.
    Vars()->i_EdgeKind = -1;
    Step();
    EXPECT_EQ(Vars()->i_EdgeKind, c.hangType) << c.flags << " " << c.nextFlags;
    EXPECT_EQ(Action(), c.action) << c.flags << " " << c.nextFlags;
    Drop(o);
  }
}

// The margin depends on the pair of kinds and not on one edge: 0x80000 next to 0x80000 keeps 0.15,
// but next to 1024, in either order, it keeps 0.
TEST_F(HangShimmy, TheCornerPointKeepsAMarginByTheNextEdgesKind) {
  struct Case {
    u32 flags, nextFlags;
    const char* margin;
  } cases[] = {
      {4096, 0x400000, "0.15"}, {1024, 0x80000, "0"}, {0x80000, 1024, "0"}, {0x80000, 0x80000, "0.15"},
      {4096, 1024, "0.15"},     {0x2, 4096, "0.05"},  {4096, 0x2, "0"},
  };
  for (const Case& c : cases) {
    Fresh();
    const MATH_tdst_Vector end{0.0f, 0.5f, 2.4f};
    // The next edge turns off by 1.2: the hero moves halfway from the hands
    // to the corner point, which the margin shifts along the edge from its
    // end (the hands start at the end, x = 0).
    OBJ_tdst_GameObject* o = Edges(
        {HangWall(c.flags, -2, 0), Seg{end, {std::cos(1.2f), 0.5f + std::sin(1.2f), 2.4f}, {0, -1, 0}, c.nextFlags}});
    calls_.Answer("Tarvek_FindNextEdgeAtEnd", 1);
    Stage(kIdle);
    Stick(1.0f);
    const float before = Pos().x;
    Step();
    // The hero has gone half the way, so the corner point is twice the new x less the old one:
    // from 0, a move of 0.075 means a margin of 0.15. The absolute value leaves open to which side
    // the point was shifted.
    const float cornerX = 2.0f * Pos().x - before;
    EXPECT_NEAR(std::fabs(cornerX), std::strtof(c.margin, nullptr), 1e-5f) << c.flags << " " << c.nextFlags;
    Drop(o);
  }
}

// Away from the idle action, an edge of an object of type flag 32 holds
// only within 0.2 of the hands.
TEST_F(HangShimmy, TheEdgeOfAFlag32ObjectHoldsOnlyNearTheHands) {
  struct Case {
    float z;
    u32 typeFlags;
    bool letsGo;
  } cases[] = {{2.55f, 32, false}, {2.65f, 32, true}, {2.65f, 0, false}};
  for (const Case& c : cases) {
    Fresh();
    OBJ_tdst_GameObject* o = Edges({Seg{{-2, 0.5f, c.z}, {2, 0.5f, c.z}, {0, -1, 0}, 4096}}, c.typeFlags);
    Stage(kShimmyRight, 0, 1);
    Step();
    EXPECT_EQ(LetGo(), c.letsGo) << c.z << " " << c.typeFlags;
    Drop(o);
  }
}

TEST_F(Hang, TheAttackReturnsOnAStickCommandAndLetsGoStanding) {
  Edges({HangWall()});
  Instance()->apst_Tracks[2] = Function(kHangAttackKey);
  // A queued stick command marks the return; command 3 then takes it.
  Vars()->i_QueuedCommand = 0;
  Stage(kAttackWait, 0, 1);
  Step();
  // The mark outlives this step, and the next stage relies on it: the return is noted during the
  // waiting action and carried out at its end.
  EXPECT_EQ(Vars()->i_HangCornerPending, 1);
  EXPECT_FALSE(LetGo());
  calls_.answers.clear();
  ReleaseAll();
  Vars()->i_QueuedCommand = 3;
  Stage(kAttackWait, 0, 0, true);
  Step();
  EXPECT_EQ(TargetAction(), kIdle);
  EXPECT_EQ(Instance()->apst_Tracks[2].get(), Function(kHangKey));

  // Feet on the ground 0.5 s after the hang began: let go.
  struct Case {
    float since;
    bool letsGo;
  } cases[] = {{0.5f, true}, {0.49f, false}};
  for (const Case& c : cases) {
    calls_.answers.clear();
    ReleaseAll();
    calls_.calls.clear();
    Instance()->apst_Tracks[2] = Function(kHangAttackKey);
    // The attack track checks just this clock. f_HangEntryTime is not moved back here, and the
    // hero still lets go at 0.5 s, so the 0.8 s guard of the plain hang does not apply.
    Vars()->f_HangEnterTime = ENG_gf_GameTime - c.since;
    Ground();
    Stage(kAttackWait, 0, 1);
    Step();
    EXPECT_EQ(LetGo(), c.letsGo) << c.since;
  }
}

class HangCarrier : public Hang {
 protected:
  void SetUp() override {
    WithCarrier({1, 0, 0});
    Hang::SetUp();
  }
};

// The focus takes the hero's x, 0.7, and the carrier's y, 0.5: the hero's place brought onto the
// carrier's line along x. The idle step bends nothing, so the single call counted at the end
// belongs to the shimmy.
TEST_F(HangCarrier, OutsideTheIdleTheCameraFollowsTheCarriersAxis) {
  OBJ_tdst_GameObject* carrier = Carrier({0, 0.5f, 3.0f});
  Edges({HangWall()});
  Vars()->o_InteractionObject.Set(carrier);
  Place({0.7f, 0.35f, 0});
  Stage(kIdle);
  Step();
  EXPECT_EQ(Count("SwingPole_BendTowards"), 0u);
  Stage(kShimmyRight, 0, 1);
  Step();
  EXPECT_NEAR(Vars()->v_CameraFocusPoint.x, 0.7f, 1e-5f);
  EXPECT_NEAR(Vars()->v_CameraFocusPoint.y, 0.5f, 1e-5f);
  EXPECT_NEAR(Vars()->v_CameraFocusPoint.z, 0.6f, 1e-5f);
  EXPECT_EQ(Count("SwingPole_BendTowards " + std::to_string(plat::PtrToWord(carrier))), 1u);
}

// Both normals point partly or wholly along +x, the way the shimmy runs, so x alone does not
// decide. The one with 0.8 along the hero's sight stops the hero.
TEST_F(HangShimmy, AWallAcrossTheShimmyStopsIt) {
  struct Case {
    MATH_tdst_Vector normal;
    i32 action;
  } cases[] = {{{1, 0, 0}, kShimmyRight}, {{0.6f, 0.8f, 0}, kIdle}};
  for (const Case& c : cases) {
    Fresh();
    OBJ_tdst_GameObject* o = Edges({HangWall()});
    Stage(kIdle);
    Stick(1.0f);
    COL_tdst_Report& r = World()->dst_Reports[0];
    r = COL_tdst_Report{};
    r.pst_A = hero_;
    r.ul_Flags = 128;
    r.st_Normal = c.normal;
    World()->l_NbReports = 1;
    Step();
    EXPECT_EQ(Action(), c.action) << c.normal.y;
    World()->l_NbReports = 0;
    Drop(o);
  }
}

TEST_F(HangShimmy, TheShimmyBlendFollowsTheStick) {
  Edges({HangWall()});
  Stage(kShimmyRight);
  Stick(1.0f, 1.0f);
  Vars()->f_MoveBlend = 0.0f;
  Step();
  // Toward the full stick at 1.5 x dt.
  EXPECT_NEAR(Vars()->f_MoveBlend, 1.5f * ENG_gf_FrameTime, 1e-6f);
  Stick(1.0f, 0.25f);  // at rest: toward 0 at 10 x dt
  Vars()->f_MoveBlend = 0.5f;
  Stage(kShimmyRight, 0, 2);  // the held angle stays
  Vars()->f_HangHeldStickAngle = 1.0f;
  Step();
  EXPECT_NEAR(Vars()->f_MoveBlend, 0.5f * (1 - 10 * ENG_gf_FrameTime), 1e-6f);
}

// Each hand finds its own point: the first is 0.05 before and 0.1 above the edge, the second as
// far before it and 0.1 below. Both keep their x and land at y 0.5, height 2.4, with the edge's
// direction as their facing.
TEST_F(Hang, TheHandsTakeTheNearestEdgesPoints) {
  Edges({HangWall()});
  OBJ_tdst_GameObject* hand1 = Loose();
  OBJ_tdst_GameObject* hand2 = Loose();
  const MATH_tdst_Vector at1{0.3f, 0.45f, 2.5f}, at2{-0.3f, 0.45f, 2.3f};
  AI_EvalFunc_OBJSetPosition_C(hand1, &at1);
  AI_EvalFunc_OBJSetPosition_C(hand2, &at2);
  Tarvek_tdst_Vars* v = Vars();
  v->o_Hand1.Set(hand1);
  v->o_Hand2.Set(hand2);
  v->i_HandPlacementMode = 1;
  Step();
  EXPECT_NEAR(v->v_Hand1Grip.x, 0.3f, 1e-5f);
  EXPECT_NEAR(v->v_Hand1Grip.y, 0.5f, 1e-5f);
  EXPECT_NEAR(v->v_Hand1Grip.z, 2.4f, 1e-5f);
  EXPECT_NEAR(v->v_Hand2Grip.x, -0.3f, 1e-5f);
  EXPECT_NEAR(v->v_Hand2Facing.y, -1.0f, 1e-5f);
  EXPECT_NEAR(v->v_Hand1Facing.y, -1.0f, 1e-5f);
}

// The limit is about 0.002 of horizontal motion in one frame, and it needs a side contact as well.
// A contact with the support itself does not count, however it moves, so the last case holds on.
TEST_F(Hang, AMovingSupportUnderTheSideShakesTheHeroOff) {
  Edges({HangWall()});
  OBJ_tdst_GameObject* father = Loose();
  AI_EvalFunc_OBJSetTypeFlags_C(father, 1, 0);
  AI_EvalFunc_OBJSetFather_C(hero_, father);
  struct Case {
    float moved;  // horizontal motion of the support this frame
    OBJ_tdst_GameObject* against;
    bool letsGo;
  } cases[] = {{0.0021f, nullptr, true}, {0.0019f, nullptr, false}, {0.0021f, father, false}};
  for (const Case& c : cases) {
    calls_.calls.clear();
    Vars()->v_PlatformPos = MATH_tdst_Vector{0, 0, 0};
    Vars()->v_PlatformPrevPos = MATH_tdst_Vector{c.moved, 0, 0};
    COL_tdst_Report& r = World()->dst_Reports[0];
    r = COL_tdst_Report{};
    r.pst_A = hero_;
    r.pst_B = c.against;
    r.ul_Flags = 128;
    r.st_Normal = MATH_tdst_Vector{0, -1, 0};
    World()->l_NbReports = 1;
    Stage(kIdle);
    Step();
    EXPECT_EQ(LetGoWith(362), c.letsGo) << c.moved;
  }
  World()->l_NbReports = 0;
  AI_EvalFunc_OBJDetachFather_C(hero_);
}

// With the probe object of the ground probe in the world.
class HangProbed : public Hang {
 protected:
  void SetUp() override {
    WithProbe();
    Hang::SetUp();
  }
};

// The ground probe casts a metre down from half a metre above the hang
// point (edge at y 0.5, height 2.4), a quarter further ahead except on beams
// and holds: a small slab over the one spot or the other.
TEST_F(HangProbed, TheGroundProbeReachesAheadExceptOnBeamsAndHolds) {
  constexpr float kAhead = 0.75f, kAtEdge = 0.5f;
  struct Case {
    u32 flags;
    float slabY, slabZ;
    i32 surface;
  } cases[] = {
      {0x1, kAhead, 2.0f, 0},     {0x1, kAtEdge, 2.0f, -1},    {0x1, kAhead, 2.95f, -1},
      {0x1, kAhead, 1.8f, -1},    {0x400, kAtEdge, 2.0f, 0},   {0x400, kAhead, 2.0f, -1},
      {0x80000, kAtEdge, 2.0f, 0}, {0x80000, kAhead, 2.0f, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.flags << " " << c.slabY << " " << c.slabZ);
    OBJ_tdst_GameObject* o = Edges({HangWall(c.flags)});
    OBJ_tdst_GameObject* slab = Probed(Box({-0.05f, c.slabY - 0.05f, c.slabZ}, {0.05f, c.slabY + 0.05f, c.slabZ + 0.05f}));
    // Neither 0 nor -1, so a hit and a miss both have to be written by the probe. The probe time
    // below lies far back, so a probe is due in each case.
    Vars()->i_GroundSurface = 5;
    Vars()->f_GroundProbeTime = -100.0f;
    Stage(kIdle);
    Step();
    EXPECT_EQ(Vars()->i_GroundSurface, c.surface);
    Drop(slab);
    Drop(o);
  }
}

// A press sets the boost, holding the button keeps it, and letting go clears it. A button already
// down before the boost was set does not set it.
TEST_F(Hang, ButtonFiveSetsTheSwingBoostOnlyWhenJustPressed) {
  Edges({HangWall(0x2)});
  struct Case {
    i32 before;
    bool held, pressed;
    i32 after;
  } cases[] = {{0, true, true, 1}, {0, true, false, 0}, {1, true, false, 1}, {1, false, false, 0}};
  for (const Case& c : cases) {
    calls_.answers.clear();
    ReleaseAll();
    Vars()->b_SwingBoost = c.before;
    if (c.held) Hold(5);
    if (c.pressed) Press(5);
    Stage(kIdle);
    Step();
    EXPECT_EQ(Vars()->b_SwingBoost, c.after) << c.before << c.held << c.pressed;
  }
}

}  // namespace
}  // namespace modtest
