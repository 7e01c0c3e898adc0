// The hero's behaviour changes and the orient-to-object track, on the hero
// fixture run by the real AI pass: what each change leaves (behaviour,
// sub-state, action, zones, dynamics, the function on track 2) and how the
// orient steps move the hero and hand over.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "ai/library/ai_ani.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_obj.h"
#include "collision/col/col_res.h"
#include "models/managers/global_probe.h"
#include "models/hero/hero_air_fixture.h"
#include "models/hero/segment_object.h"
#include "models/hero/tarvek/tarvek_hero.h"

namespace tarvek_transitions_test {

namespace {

constexpr u32 kOrientKey = 0xbb000014u;
constexpr u32 kTakeOffKey = 0xbb000028u;
constexpr u32 kUpgradeKey = 0x33001341u;
constexpr u32 kWallRunKey = 0xbb00001cu;
constexpr u32 kHealingKey = 0x057ccc10u;
constexpr i32 kSwept = static_cast<i32>(0x40000000u);
using airtest::kFightKey;
using airtest::kFrame;
using airtest::kInAirKey;
using airtest::kMovementKey;

class Transitions : public airtest::HeroAir {
 protected:
  // The hero with the orient track as a routine and the behaviours it
  // installs as plain functions; track 2 runs `track2`.
  void LoadWith(u32 track2) {
    Load(HeroVars(),
         {{kOrientKey, MOD_Native<Tarvek_OrientToObject>}, {kWallRunKey, MOD_Native<WallRunStandIn>}},
         {0, 0, track2, 0, 0}, 1, {kMovementKey, kTakeOffKey, kInAirKey, kFightKey, kUpgradeKey, kHealingKey});
    ASSERT_NE(Vars(), nullptr);
    WOR_gi_LoadCounter = FreshLoadCounter();
    LoadGlobalObject();
    GiveKit();
    WOR_gpst_CurrentWorld = World();
    Tarvek_tdst_Vars* v = Vars();
    v->b_InputEnabled = 1;
    v->af_MoveSpeedThresholds[0] = 0.0f;
    v->af_MoveSpeedThresholds[1] = 0.3f;
    v->af_MoveSpeedThresholds[2] = 0.7f;
    for (i32 speed = 0; speed < 3; ++speed)
      for (i32 set = 0; set < 3; ++set) v->ai_MoveActions(speed, set) = 10 * speed + set + 100;
  }
  // The wall run's stand-in: counts its runs, ends the frame with a result
  // of its own.
  inline static int s_wallRuns = 0;
  static int WallRunStandIn() {
    ++s_wallRuns;
    return 7;
  }

  u32 DynFlags() { return static_cast<u32>(AI_EvalFunc_DYNGetFlags_C(hero_)); }
};

// ---------------------------------------------------------------------------
// Back to ground movement.

TEST_F(Transitions, ToMovementPicksTheMoveSetAndSetsUpTheGround) {
  struct Case {
    i32 surface53, sword, transition;
    i32 set, prevMode;
  } cases[] = {
      {1, 1, -2, 2, -2},  // surface 53 wins over the sword
      {0, 1, -2, 1, -2},
      {0, 1, 23, 0, 0},  // transition 23 puts the sword's set aside
      {0, 0, -2, 0, -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.surface53) + " " + std::to_string(c.sword) + " " + std::to_string(c.transition));
    LoadWith(kInAirKey);
    Tarvek_tdst_Vars* v = Vars();
    v->b_OnSurface53 = c.surface53;
    v->b_SwordDrawn = c.sword;
    v->i_Behaviour = 7;
    v->f_MoveBlend = 0.4f;
    v->f_HorizontalSpeed = 3.0f;
    v->b_PushingWall = 1;
    v->i_IdleStep = 4;
    AI_EvalFunc_COLSetZDEFlags_C(hero_, 544 | 1, 0);
    AI_EvalFunc_DYNSetFlags_C(hero_, 0, kSwept);
    Tarvek_fn_TransitionToMovement(hero_, 1, c.transition, 16, 4);
    EXPECT_EQ(v->i_MoveSet, c.set);
    EXPECT_EQ(v->i_MoveSpeed, 1);
    EXPECT_EQ(v->i_PrevMoveMode, c.prevMode);
    // A transition value plays its transition action first.
    EXPECT_EQ(Action(), c.transition == -2 ? 110 + c.set : c.transition);
    EXPECT_EQ(v->i_Behaviour, 3);
    EXPECT_EQ(v->i_SubState, 1031);
    EXPECT_EQ(v->i_ZdeMode, 0);
    EXPECT_EQ(AI_EvalFunc_COLGetZDEFlags_C(hero_) & (544 | 1), 1);
    EXPECT_NE(DynFlags() & 0x40000000u, 0u);
    MATH_tdst_Vector extra;
    AI_EvalFunc_DYNGetExtraVector_C(hero_, &extra);
    EXPECT_EQ(extra.z, -1.0f);
    EXPECT_EQ(Track(2), Function(kMovementKey));
    EXPECT_EQ(v->f_MoveBlend, 0.0f);
    EXPECT_EQ(v->f_HorizontalSpeed, 0.0f);
    EXPECT_EQ(v->b_PushingWall, 0);
    EXPECT_EQ(v->i_IdleStep, 0);
    // Only the sword's set restarts the idle timer at 10 s.
    EXPECT_EQ(v->f_IdleTimerLength == 10.0f, c.set == 1);
    // Not from the air: the expression applies at once for 1 s.
    EXPECT_EQ(v->f_ExpressionHold, 1.0f);
    TearDown();
    SetUp();
  }
}


TEST_F(Transitions, ToMovementFromTheAirWaitsWithTheExpressionAndPlaysTheReaction) {
  LoadWith(kInAirKey);
  Tarvek_tdst_Vars* v = Vars();
  v->i_Behaviour = 4;
  Tarvek_fn_TransitionToMovement(hero_, 0, -2, 0, 0);
  EXPECT_EQ(v->i_Expression, 0);
  EXPECT_EQ(v->f_ExpressionHold, -1.0f);
  EXPECT_EQ(v->i_Reaction, 0);
  EXPECT_EQ(v->f_ReactionDuration, 0.5f);
}

// -1 reads the stick; -2 (none) keeps the action that plays; a speed past
// the table reports and reads 0, never a neighbouring entry.
TEST_F(Transitions, ToMovementSpeedFromTheStickNoneOrPastTheTable) {
  struct Case {
    i32 speed;
    float ratio;
    i32 storedSpeed, action;
    bool error;
  } cases[] = {
      {-1, 0.2f, 0, 100, false}, {-1, 0.5f, 1, 110, false}, {-1, 1.0f, 2, 120, false},
      {-2, 1.0f, -2, 59, false},  // a landing's own action plays on
      {3, 0.0f, 3, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    LoadWith(kInAirKey);
    Vars()->f_StickRatio = c.ratio;
    SetAction(59);
    Tarvek_fn_TransitionToMovement(hero_, c.speed, -2, 0, 0);
    EXPECT_EQ(Vars()->i_MoveSpeed, c.storedSpeed);
    EXPECT_EQ(Action(), c.action);
    EXPECT_EQ(Log().find("[Error] MOD_BadIndex() - index 3") != std::string::npos, c.error);
    TearDown();
    SetUp();
  }
}

// ---------------------------------------------------------------------------
// Into the air.

TEST_F(Transitions, AFallDetachesUnlessKeptClearsSweptCollisionAndFlies) {
  for (i32 keep : {0, 1}) {
    SCOPED_TRACE(keep);
    LoadWith(kMovementKey);
    Tarvek_tdst_Vars* v = Vars();
    OBJ_tdst_GameObject* platform = Loose();
    AI_EvalFunc_OBJSetFather_C(hero_, platform);
    ASSERT_EQ(AI_EvalFunc_OBJGetFather_C(hero_), platform);
    v->b_KeepFather = keep;
    v->b_FallCryPlayed = 1;
    v->b_AirReachDone = 1;
    v->i_StillFrameCount = 9;
    AI_EvalFunc_DYNSetFlags_C(hero_, kSwept, 0);
    AI_EvalFunc_COLSetZDEFlags_C(hero_, 32, 0);
    Place({1, 2, 3});
    Tarvek_fn_TransitionToFall(hero_, 59, 0, 1, -2, 0, 0, 2);
    EXPECT_EQ(AI_EvalFunc_OBJGetFather_C(hero_) == platform, keep == 1);
    EXPECT_EQ(DynFlags() & 0x40000000u, 0u);
    EXPECT_EQ(AI_EvalFunc_COLGetZDEFlags_C(hero_) & 32, 0);
    EXPECT_EQ(v->i_Behaviour, 4);
    EXPECT_EQ(v->i_SubState, 1042);
    EXPECT_EQ(Track(2), Function(kInAirKey));
    EXPECT_EQ(Action(), 59);
    EXPECT_EQ(v->f_AirStartTime, Now());
    EXPECT_EQ(v->b_BallisticJump, 1);
    EXPECT_EQ(v->b_Descending, 1);  // flag bit 1
    EXPECT_EQ(v->f_FallStartZ, 3.0f);
    EXPECT_EQ(v->b_FallCryPlayed + v->b_AirReachDone + v->i_StillFrameCount, 0);
    TearDown();
    SetUp();
  }
}

TEST_F(Transitions, FlagBitZeroKeepsTheLaunchPointAndAction42Stays) {
  LoadWith(kMovementKey);
  Tarvek_tdst_Vars* v = Vars();
  v->v_JumpStartPos = {7, 7, 7};
  v->f_FallStartZ = 7.0f;
  v->b_Descending = 1;
  SetAction(42);
  Place({1, 2, 3});
  Tarvek_fn_TransitionToFall(hero_, 59, 0, 0, -2, 0, 0, 1);
  EXPECT_EQ(v->v_JumpStartPos.x, 7.0f);
  EXPECT_EQ(v->f_FallStartZ, 7.0f);
  EXPECT_EQ(v->b_Descending, 1);
  EXPECT_EQ(Action(), 42);
}

// A fall begun with a transition value plays it first, and the take-off's
// turn then lasts 0.1 s.
TEST_F(Transitions, AFallDuringATransitionShortensTheTurn) {
  for (i32 transition : {-2, 73}) {
    SCOPED_TRACE(transition);
    LoadWith(kMovementKey);
    Vars()->af_TurnDuration[0] = 0.5f;
    Tarvek_fn_TransitionToFall(hero_, 59, 0, 0, transition, 16, 4, 0);
    EXPECT_EQ(Vars()->af_TurnDuration[0], transition == -2 ? 0.5f : 0.1f);
    TearDown();
    SetUp();
  }
}

// A jump from the movement track turns toward the stick, or toward what the
// auto-orient scan finds; from any other track it does not turn.
TEST_F(Transitions, AJumpTurnsOnlyFromTheMovementTrack) {
  struct Case {
    u32 track;
    MATH_tdst_Vector pending;
    bool object;  // an auto-orient segment 2.5 m away along (0.96, 0.28)
    MATH_tdst_Vector turn;
  } cases[] = {
      {kMovementKey, {0, 0, 0}, false, {1, 0, 0}},  // sight (0, 1, 0) turned by -pi/2
      {kMovementKey, {0, 0, 0}, true, {0.96f, 0.28f, 0}},
      {kMovementKey, {0, -1, 0}, true, {0, -1, 0}},  // a pending turn stays
      {kInAirKey, {0, -1, 0}, true, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    LoadWith(c.track);
    Tarvek_tdst_Vars* v = Vars();
    const MATH_tdst_Vector sight{0, 1, 0}, up{0, 0, 1};
    AI_EvalFunc_OBJOrientBySight_C(hero_, &sight, &up);
    v->f_StickAngle = 1.5707964f;
    v->v_TurnToSight = c.pending;
    if (c.object) {
      // Across the way to it, so that its nearest point is (2.4, 0.7, 0).
      const MATH_tdst_Vector across{-0.28f * 0.2f, 0.96f * 0.2f, 0.0f};
      modtest::SegmentObject(World(), {{{2.4f - across.x, 0.7f - across.y, 0.0f},
                                        {2.4f + across.x, 0.7f + across.y, 0.0f},
                                        {-0.96f, -0.28f, 0.0f},
                                        0x40}});
      hero_->ul_StatusFlags |= OBJ_C_StatusFlag_Detection;
      COL_CreateDetectionList(hero_);
    }
    Instance()->apst_Tracks[2] = Function(c.track);
    calls_.clear();
    {
      MOD_ProcFrame frame(hero_);  // the hero's own run: track 2 is asked about
      Tarvek_fn_TransitionToFall(hero_, 121, 1, 0, -2, 0, 0, 0);
    }
    EXPECT_NEAR(v->v_TurnToSight.x, c.turn.x, 1e-6f);
    EXPECT_NEAR(v->v_TurnToSight.y, c.turn.y, 1e-6f);
    const std::vector<airtest::PendingCall> scans = Calls("Tarvek_fn_vScanForNearbyAutoOrientObject");
    if (c.track == kMovementKey && c.pending.y == 0.0f) {
      // Along the turned sight, 3 m to either side, 8 m ahead, within 30
      // degrees, mask 624.
      ASSERT_EQ(scans.size(), 1u);
      const std::vector<double>& a = scans[0].args;
      ASSERT_EQ(a.size(), 8u);
      EXPECT_NEAR(a[1], 1.0, 1e-6);
      EXPECT_NEAR(a[2], 0.0, 1e-6);
      EXPECT_EQ(a[3], 0.0);
      EXPECT_EQ(std::vector<float>(a.begin() + 4, a.end()), (std::vector<float>{3.0f, 8.0f, 0.52358997f, 624.0f}));
      EXPECT_EQ(v->f_TurnStartTime, Now());
    } else {
      EXPECT_TRUE(scans.empty());
    }
    EXPECT_EQ(v->i_SubState, 1041);
    EXPECT_EQ(Track(2), Function(kTakeOffKey));
    EXPECT_EQ(Action(), 121);
    TearDown();
    SetUp();
  }
}

// ---------------------------------------------------------------------------
// Into the fight.

TEST_F(Transitions, ASheathedHeroRunsInAtATargetWithinFourMetres) {
  // The run-in's speed is the horizontal one: x and y both count, z not.
  struct Case {
    float distance2;
    MATH_tdst_Vector speed;
    i32 action, subState;
  } cases[] = {
      {15.9f, {0, 3.0f, 0}, 454, 1101},        {15.9f, {0, 3.01f, 0}, 455, 1101},
      {15.9f, {1.0f, 2.9f, 0}, 455, 1101},     // 3.07 across x and y
      {15.9f, {1.0f, 2.8f, -4.0f}, 454, 1101},  // 2.97 across, 5 with z
      {16.0f, {0, 3.01f, 0}, 450, 1106},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance2);
    LoadWith(kMovementKey);
    Tarvek_tdst_Vars* v = Vars();
    OBJ_tdst_GameObject* target = Loose();
    const MATH_tdst_Vector at{std::sqrt(c.distance2), 0, 5};
    AI_EvalFunc_OBJSetPosition_C(target, &at);
    v->o_FightTarget.Set(target);
    Place({0, 0, 0});
    SetSpeed(c.speed);
    Tarvek_fn_TransitionToFight(hero_, 450);
    EXPECT_EQ(Action(), c.action);
    EXPECT_EQ(v->i_SubState, c.subState);
    EXPECT_EQ(v->b_RunInAttack, c.action != 450);
    EXPECT_EQ(v->i_ComboStep, c.action != 450 ? 0 : -1);
    EXPECT_EQ(v->b_SwordDrawn, 1);
    EXPECT_EQ(v->i_Behaviour, 10);
    EXPECT_EQ(v->f_SecondBlendWeight, 15.0f);
    EXPECT_EQ(Track(2), Function(kFightKey));
    EXPECT_NE(DynFlags() & 0x40000000u, 0u);
    EXPECT_EQ(v->f_SwordToggleTime, Now());
    TearDown();
    SetUp();
  }
}

TEST_F(Transitions, WithTheSwordDrawnThereIsNoSearchNoRunInAndNoDraw) {
  LoadWith(kMovementKey);
  Tarvek_tdst_Vars* v = Vars();
  v->b_SwordDrawn = 1;
  v->f_SwordToggleTime = 1.0f;
  OBJ_tdst_GameObject* target = Loose();
  v->o_FightTarget.Set(target);
  Tarvek_fn_TransitionToFight(hero_, 450);
  EXPECT_EQ(Action(), 450);
  EXPECT_EQ(v->b_RunInAttack, 0);
  EXPECT_EQ(v->f_SwordToggleTime, 1.0f);
  EXPECT_TRUE(Calls("Tarvek_fn_NotifySpecialActor").empty());
}

TEST_F(Transitions, FightEntriesByAction) {
  struct Case {
    i32 action, current, subState, guard;
  } cases[] = {
      {523, 0, 1131, 0}, {524, 0, 1131, 0}, {451, 0, 1042, 1}, {450, 420, 1807, 0}, {593, 0, 1139, 0},
      {594, 0, 1139, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    LoadWith(kMovementKey);
    Tarvek_tdst_Vars* v = Vars();
    v->b_SwordDrawn = 1;
    v->i_SubState = 1042;
    v->i_CurrentAction = c.current;
    OBJ_tdst_GameObject* sword = Loose();
    const MATH_tdst_Vector at{1, 2, 3};
    AI_EvalFunc_OBJSetPosition_C(sword, &at);
    v->o_MainWeapon.Set(sword);
    // The second weapon elsewhere: 594 flashes at it.
    OBJ_tdst_GameObject* second = Loose();
    const MATH_tdst_Vector secondAt{4, 5, 6};
    AI_EvalFunc_OBJSetPosition_C(second, &secondAt);
    v->o_SecondWeapon.Set(second);
    auto probe = std::make_unique<globaltest::ParticleProbe>();
    probe->Watch(global_, 64);
    Tarvek_fn_TransitionToFight(hero_, c.action);
    EXPECT_EQ(v->i_SubState, c.subState);
    EXPECT_EQ(v->b_GuardEntry, c.guard);
    const auto flashes = probe->Take(1);
    EXPECT_EQ(probe->CountAll(), 0);
    if (c.action == 593 || c.action == 594) {
      ASSERT_EQ(flashes.size(), 1u);
      // A weapon hit of material 64, at the weapon + half its Z axis.
      const MATH_tdst_Vector& w = c.action == 593 ? at : secondAt;
      EXPECT_EQ(flashes[0].position.x, w.x);
      EXPECT_EQ(flashes[0].position.y, w.y);
      EXPECT_FLOAT_EQ(flashes[0].position.z, w.z + 0.5f);
      EXPECT_EQ(v->f_WeaponFxTime, Now());
    } else {
      EXPECT_TRUE(flashes.empty());
    }
    probe.reset();
    TearDown();
    SetUp();
  }
}

// ---------------------------------------------------------------------------
// Other changes.

TEST_F(Transitions, ChangeBehaviourSwitchesTheCurrentTrack) {
  LoadWith(kMovementKey);
  {
    MOD_ProcFrame frame(hero_);
    AI_gi_CurrentTrack = 2;
    Tarvek_fn_ChangeBehaviour(hero_, Function(kHealingKey), 378, 5, 501);
  }
  EXPECT_EQ(Track(2), Function(kHealingKey));
  EXPECT_EQ(Action(), 378);
  EXPECT_EQ(Vars()->i_Behaviour, 5);
  EXPECT_EQ(Vars()->i_SubState, 501);
}

TEST_F(Transitions, TheLifeUpgradeSwitchesInputOff) {
  LoadWith(kMovementKey);
  Tarvek_fn_StartLifeUpgrade(hero_);
  EXPECT_EQ(Vars()->b_InputEnabled, 0);
  EXPECT_EQ(Vars()->f_UpgradeStartTime, Now());
  EXPECT_EQ(Vars()->i_Behaviour, 24);
  EXPECT_EQ(Vars()->i_SubState, 2401);
  EXPECT_EQ(Track(2), Function(kUpgradeKey));
}

TEST_F(Transitions, ATurnInPlaceAnswersOneOnlyInGroundMovement) {
  for (i32 behaviour : {3, 10, 4}) {
    SCOPED_TRACE(behaviour);
    LoadWith(kMovementKey);
    Tarvek_tdst_Vars* v = Vars();
    v->i_Behaviour = behaviour;
    v->i_MoveSpeed = 2;
    SetAction(100);
    const MATH_tdst_Vector sight{0, 1, 0}, up{0, 0, 1}, to{1, 0, 0.5f};
    AI_EvalFunc_OBJOrientBySight_C(hero_, &sight, &up);
    i32 out = -1;
    Tarvek_fn_bFaceDirection(hero_, &out, &to);
    EXPECT_EQ(out, behaviour == 3 ? 1 : 0);
    EXPECT_EQ(Action(), behaviour == 3 ? 1 : 100);
    EXPECT_EQ(v->i_MoveSpeed, behaviour == 3 ? 0 : 2);
    // Behaviours 3 and 10 face the direction, flattened.
    EXPECT_NEAR(Sight().x, behaviour == 4 ? 0.0f : 1.0f, 1e-6f);
    EXPECT_EQ(v->v_RefSight.z, 0.0f);
    TearDown();
    SetUp();
  }
}

// ---------------------------------------------------------------------------
// The orient track.

class Orient : public Transitions {
 protected:
  // One or two steps set as the procedures do, then the sequence started.
  void Steps(std::initializer_list<std::pair<MATH_tdst_Vector, i32>> steps, u32 endKey = kHealingKey) {
    Tarvek_fn_SetNbBhv_OrientToObjectTransitions(hero_, static_cast<i32>(steps.size()));
    i32 i = 0;
    for (const auto& [position, endAction] : steps) {
      const MATH_tdst_Vector sight{1, 0, 0}, up{0, 0, 1};
      Tarvek_fn_TransitionToBhv_OrientToObject(hero_, i++, &position, &sight, &up, 0.1f, -2, 0, Function(endKey),
                                               endAction);
    }
    Tarvek_fn_StartBhv_OrientToObject(hero_, 0, 0);
  }
};

TEST_F(Orient, AStepEndsExactlyOnItsTargetAndSetsItsEndAction) {
  struct Case {
    i32 endAction;
    i32 action;  // after the step
  } cases[] = {{77, 77}, {-2, 5}, {-1, 110}};  // -1: the stick's walk (ratio 0.5)
  for (const Case& c : cases) {
    SCOPED_TRACE(c.endAction);
    LoadWith(kMovementKey);
    Vars()->f_StickRatio = 0.5f;
    Place({0, 0, 0});
    SetAction(5);
    Steps({{{2, 0, 0}, c.endAction}});
    ASSERT_EQ(Track(2), Function(kOrientKey));
    Frame();
    Frame();
    Frame();  // 0.05 s: half way
    EXPECT_NEAR(Position().x, 1.0f, 1e-4f);
    EXPECT_EQ(Track(2), Function(kOrientKey));
    Frame();
    Frame();
    Frame();
    Frame();  // 0.1 s have passed (in float game time, the seventh frame)
    EXPECT_EQ(Position().x, 2.0f);  // t = 1 on the last frame
    EXPECT_NEAR(Sight().x, 1.0f, 1e-6f);
    EXPECT_EQ(Action(), c.action);
    EXPECT_EQ(Track(2), Function(kHealingKey));
    TearDown();
    SetUp();
  }
}

TEST_F(Orient, StepZerosEndActionComesBeforeStepOneAndStepOnesFunctionEnds) {
  LoadWith(kMovementKey);
  Place({0, 0, 0});
  Steps({{{1, 0, 0}, 77}, {{1, 1, 0}, -2}});
  for (int i = 0; i < 7; ++i) Frame();
  EXPECT_EQ(Action(), 77);
  EXPECT_EQ(Vars()->i_CurrentStep, 1);
  EXPECT_EQ(Track(2), Function(kOrientKey));
  EXPECT_EQ(Vars()->v_OrientStartPos.x, 1.0f);  // step 1 starts where step 0 ended
  for (int i = 0; i < 7; ++i) Frame();
  EXPECT_EQ(Position().y, 1.0f);
  EXPECT_EQ(Track(2), Function(kHealingKey));
}

TEST_F(Orient, MarkerTargetsOnlyWaitOutTheTime) {
  LoadWith(kMovementKey);
  Place({3, 4, 5});
  const MATH_tdst_Vector sight{0, 1, 0}, up{0, 0, 1}, marker{100000, 100000, 100000};
  AI_EvalFunc_OBJOrientBySight_C(hero_, &sight, &up);
  Tarvek_fn_SetNbBhv_OrientToObjectTransitions(hero_, 1);
  Tarvek_fn_TransitionToBhv_OrientToObject(hero_, 0, &marker, &marker, &marker, 0.1f, -2, 0, Function(kHealingKey),
                                           66);
  Tarvek_fn_StartBhv_OrientToObject(hero_, 0, 0);
  for (int i = 0; i < 6; ++i) {
    Frame();
    EXPECT_EQ(Position().x, 3.0f);
    EXPECT_EQ(Sight().y, 1.0f);
  }
  Frame();
  EXPECT_EQ(Action(), 66);
  EXPECT_EQ(Track(2), Function(kHealingKey));
}

// A father turning 90 degrees during the step carries the start and the
// target with it.
TEST_F(Orient, AFatherThatTurnsCarriesTheStepWithIt) {
  LoadWith(kMovementKey);
  OBJ_tdst_GameObject* father = Loose();
  const MATH_tdst_Vector origin{10, 0, 0}, fx{1, 0, 0}, up{0, 0, 1};
  AI_EvalFunc_OBJSetPosition_C(father, &origin);
  AI_EvalFunc_OBJOrientBySight_C(father, &fx, &up);
  Place({10, 0, 0});
  AI_EvalFunc_OBJSetFather_C(hero_, father);
  Steps({{{12, 0, 0}, -2}});  // 2 m along the father's sight
  Frame();
  const MATH_tdst_Vector fy{0, 1, 0};
  AI_EvalFunc_OBJOrientBySight_C(father, &fy, &up);
  for (int i = 0; i < 7; ++i) Frame();
  EXPECT_NEAR(Position().x, 10.0f, 1e-4f);
  EXPECT_NEAR(Position().y, 2.0f, 1e-4f);
  EXPECT_NEAR(Vars()->av_StepPosition[0].y, 2.0f, 1e-4f);
  EXPECT_NEAR(Sight().y, 1.0f, 1e-4f);
  EXPECT_EQ(Track(2), Function(kHealingKey));
}

// In the wall-run entry a wall whose surface flag 0x10000 is set ends in a
// fall with 59; a wall met as b_WallRunUp asks hands over to the wall run,
// which runs in the same frame.
TEST_F(Orient, TheWallRunEntryWatchesTheWall) {
  struct Case {
    u32 surfaceFlags;
    i32 up;
    MATH_tdst_Vector normal;
    int runs;
    u32 track;
  } cases[] = {
      {0x10000, 0, {0, -1, 0}, 0, kInAirKey},
      {0, 0, {1, 0, 0}, 1, kWallRunKey},   // along the wall: w . n = 0 < 0.866
      {0, 0, {0, -1, 0}, 0, kOrientKey},   // straight at it: not along
      {0, 1, {0, -1, 0}, 1, kWallRunKey},  // up the wall
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.track);
    LoadWith(kMovementKey);
    Tarvek_tdst_Vars* v = Vars();
    Place({0, 0, 0});
    Steps({{{0, 0, 0}, -2}});
    v->af_TurnDuration[0] = 10.0f;
    v->i_SubState = 1051;
    v->b_WallRunAllowed = 1;
    v->b_WallRunUp = c.up;
    v->v_WallRunSight = {0, 1, 0};
    v->f_SideWallRunTime = Now() - 20.0f;
    auto* surface = static_cast<COL_tdst_Surface*>(MEM_AllocZeroed(sizeof(COL_tdst_Surface)));
    surface->ul_Flags = c.surfaceFlags;
    Report(128, Loose(), c.normal);
    World()->dst_Reports[World()->l_NbReports - 1].pst_Surface = surface;
    s_wallRuns = 0;
    Frame();
    EXPECT_EQ(Track(2), Function(c.track));
    if (c.track == kInAirKey) {
      EXPECT_EQ(v->b_WallRunAllowed, 0);
      EXPECT_EQ(Action(), 59);
    }
    EXPECT_EQ(s_wallRuns, c.runs);
    MEM_Free(surface);
    TearDown();
    SetUp();
  }
}

}  // namespace

}  // namespace tarvek_transitions_test
