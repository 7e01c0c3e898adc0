// The hero's ground movement on the hero world, its stick readings set
// directly (the control track is not running): wait, walk and run, the
// turn-arounds, the jump starts, the sword and the walk-to approach.
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "ai/ai_pending_calls.h"
#include "ai/library/ai_dyn.h"
#include "base/input/input.h"
#include "collision/col/col_world.h"
#include "models/hero/segment_object.h"
#include "models/hero/tarvek_tracks_fixture.h"

namespace tarvek_movement_test {

using modtest::HeroTracks;

constexpr u32 kMovement = 0xbb000013u;
constexpr float kPi = 3.14159265f;

class TarvekMovement : public HeroTracks {
 protected:
  void StartMoving(const std::map<std::string, std::vector<u32>>& extra = {}) {
    std::map<std::string, std::vector<u32>> initial = {{"b_InputEnabled", {1}}, {"b_ActionsEnabled", {1}}};
    for (const auto& [name, words] : extra) initial[name] = words;
    Start(initial, {0, 0, kMovement, 0, 0});
    Run(Tarvek_Init);
    AI_EvalFunc_ACTSetAction_C(hero_, 1);
    v_ = Vars();
    ASSERT_NE(v_, nullptr);
  }
  // A collision object of the world carrying one edge a-b (with the
  // direction it faces and its flags), found by the hero's edge scans. The
  // hero's detection list is left as it is: it holds the ground the fall-off
  // rays must find, or the hero walks off instead of jumping.
  OBJ_tdst_GameObject* Edge(MATH_tdst_Vector a, MATH_tdst_Vector b, MATH_tdst_Vector facing, u32 flags) {
    return modtest::SegmentObject(World(), {{a, b, facing, flags}});
  }
  void DropEdge(OBJ_tdst_GameObject* o) {
    if (!o) return;
    for (TAB_tdst_Table* t : {&World()->st_CobObjects, &World()->st_ActiveObjects})
      if (TAB_KeyTable_Find(t, plat::PtrToWord(o))) TAB_KeyTable_Remove(t, plat::PtrToWord(o));
    WOR_DetachObject(World(), o);
    OBJ_GameObject_Remove(o, 0);
  }
  void Stick(float ratio, float angle = 0.0f) {
    v_->f_MoveStickRatio = ratio;
    v_->f_MoveStickAngle = angle;
  }

  Tarvek_tdst_Vars* v_ = nullptr;
};

TEST_F(TarvekMovement, StickRatioChoosesWaitWalkAndRun) {
  StartMoving();
  struct Step {
    float ratio;
    i32 mode, action;
  } steps[] = {{0.98f, 1, 3}, {0.6f, 1, 3}, {1.0f, 2, 4}, {0.0f, 0, 1}, {0.26f, 1, 3}, {0.25f, 0, 1},
               // The run leaves the walk blend full: stopping then plays the stop transition.
               {1.0f, 2, 4}, {0.6f, 1, 3}, {0.0f, 0, 17}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.ratio);
    Stick(s.ratio);
    Frames(2);
    EXPECT_EQ(v_->i_MoveSpeed, s.mode);
    EXPECT_EQ(Action(), s.action);
  }
  // Stopping arms the idle timer and clears the idle sequence's state.
  EXPECT_EQ(v_->f_IdleTimerLength, 10.0f);
  Stick(0.6f);
  Frames(2);
  v_->i_IdleRepeat = v_->i_IdleStep = 5;
  MOD_SetInt(reinterpret_cast<u8*>(v_), 1792, 5);
  Stick(0.0f);
  Frames(2);
  EXPECT_EQ(v_->i_IdleRepeat, 0);
  EXPECT_EQ(v_->i_IdleStep, 0);
  EXPECT_EQ(MOD_GetInt(reinterpret_cast<u8*>(v_), 1792), 0);
}

TEST_F(TarvekMovement, SideStickTurnsTheHeroGradually) {
  StartMoving();
  const MATH_tdst_Vector before = Sight();
  v_->f_TurnRate = 1.0f;
  Stick(1.0f, kPi / 2.0f);
  Frame();
  const MATH_tdst_Vector after = Sight();
  const float turned = std::acos(std::clamp(before.x * after.x + before.y * after.y, -1.0f, 1.0f));
  EXPECT_GT(turned, 0.01f);
  EXPECT_LT(turned, kPi / 2.0f);
  // The wanted direction is kept from frame to frame.
  EXPECT_NEAR(v_->v_TurnToSight.x * before.x + v_->v_TurnToSight.y * before.y, 0.0f, 1e-5f);
}

TEST_F(TarvekMovement, ReversalPlaysTheTurnOfTheMode) {
  StartMoving();
  struct Case {
    const char* what;
    i32 mode;
    float horizontalSpeed, lastRunTurnAgo;
    i32 currentAction;
    float angle;
    i32 expected;
  } cases[] = {
      {"run turn", 2, 5.0f, 10.0f, 4, kPi, 11},
      {"run turn soon after another", 2, 5.0f, 0.5f, 4, kPi, 14},
      {"run turn 0.65 s after another", 2, 5.0f, 0.65f, 4, kPi, 14},
      {"run turn 0.75 s after another", 2, 5.0f, 0.75f, 4, kPi, 11},
      {"run turn during a run turn", 2, 5.0f, 10.0f, 11, kPi, 14},
      {"fast enough while waiting", 0, 5.0f, 10.0f, 1, kPi, 11},
      {"just over the run speed while waiting", 0, 3.4f, 10.0f, 1, kPi, 11},
      {"just under the run speed while waiting", 0, 3.2f, 10.0f, 1, kPi, 7},
      {"walk turn", 1, 2.0f, 10.0f, 3, kPi, 7},
      {"wait turn", 0, 0.0f, 10.0f, 1, 2.2f, 7},
      {"under 125 degrees", 1, 2.0f, 10.0f, 3, 2.1f, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    v_->v_RefSight = Sight();
    v_->i_MoveSpeed = v_->i_PrevMoveMode = c.mode;
    v_->f_HorizontalSpeed = c.horizontalSpeed;
    v_->f_TurnRate = 1.0f;
    v_->f_RunTurnTime = ENG_gf_GameTime - c.lastRunTurnAgo;
    AI_EvalFunc_ACTSetAction_C(hero_, c.currentAction);
    Stick(c.mode == 2 ? 1.0f : 0.6f, c.angle);
    Frame();
    EXPECT_EQ(Action(), c.expected);
    if (c.expected != c.currentAction) EXPECT_EQ(v_->i_MoveSpeed, -2);
  }
}

TEST_F(TarvekMovement, JumpStartsByWhatLiesAhead) {
  StartMoving({{"f_JumpHeightDefault", {0}}});
  struct Case {
    const char* what;
    float ratio;
    u32 edgeFlags;  // 0: no edge ahead
    i32 kind;
    i32 fallAction;  // 0: no jump
    i32 action;
    float hangY, hangZ;  // the hang offset the edge's kind sets up
  } cases[] = {
      {"standing, nothing ahead", 0.0f, 0, 0, 48, 48, 0, 0},
      {"edge of kind 1", 0.0f, 0x1, 1, 121, 121, -0.5f, 1.4f},
      {"edge of kind 4", 0.6f, 0x400, 4, 121, 121, -0.65f, 1.4f},
      {"edge of kind 2", 0.0f, 0x4, 2, 150, 150, 0.0f, 2.4f},
      // Last: the roll it starts takes the hero off its feet.
      {"moving, nothing at chest height", 0.6f, 0, 0, 0, 42, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts on the ground in the movement behaviour (the jump of
    // the case before really started).
    Instance()->apst_Tracks[2] = Function(kMovement);
    v_->i_Behaviour = 3;
    v_->i_SubState = 1031;
    v_->v_TurnToSight = MATH_tdst_Vector{0.0f, 0.0f, 0.0f};
    v_->b_OrientAfterTakeOff = v_->b_BallisticJump = 0;
    INO_gul_Buttons = INO_gul_PrevButtons = 0;
    AI_EvalFunc_ACTSetAction_C(hero_, 1);
    v_->i_MoveSpeed = v_->i_PrevMoveMode = c.ratio > 0.25f ? 1 : 0;
    Stick(c.ratio);
    // An edge 1 m ahead at 2.8 m, across the hero's way and facing him.
    MATH_tdst_Vector here, sight;
    AI_EvalFunc_OBJGetPosition_C(hero_, &here);
    AI_EvalFunc_OBJGetSight_C(hero_, &sight);
    const MATH_tdst_Vector side{-sight.y, sight.x, 0.0f}, facing{-sight.x, -sight.y, 0.0f};
    const MATH_tdst_Vector point = {here.x + sight.x, here.y + sight.y, here.z + 2.8f};
    OBJ_tdst_GameObject* edge = nullptr;
    if (c.edgeFlags) {
      const MATH_tdst_Vector a{point.x - 2 * side.x, point.y - 2 * side.y, point.z};
      const MATH_tdst_Vector b{point.x + 2 * side.x, point.y + 2 * side.y, point.z};
      edge = Edge(a, b, facing, c.edgeFlags);
    }
    calls_.Clear();
    Press(0);
    Frame();
    Release(0);
    const std::vector<modtest::Fall> falls = Falls();
    if (c.fallAction) {
      ASSERT_EQ(falls.size(), 1u);
      EXPECT_EQ(falls[0].action, c.fallAction);
      EXPECT_EQ(falls[0].jump, 1);
      EXPECT_EQ(falls[0].ballistic, c.edgeFlags ? 1 : 0);
    } else {
      EXPECT_TRUE(falls.empty());
    }
    if (c.action >= 0) EXPECT_EQ(Action(), c.action);
    if (c.edgeFlags) {
      EXPECT_EQ(v_->b_OrientAfterTakeOff, 1);
      // The hang type of the edge's kind is set up after the jump's own
      // offset: the kind's offset stays; the jump target lies 0.5 m back
      // toward the hero and 1.4 m below the edge.
      EXPECT_EQ(v_->i_EdgeKind, c.kind);
      EXPECT_EQ(v_->v_HangOffset.y, c.hangY);
      EXPECT_EQ(v_->v_HangOffset.z, c.hangZ);
      EXPECT_NEAR(v_->v_JumpTarget.x, point.x + 0.5f * facing.x, 1e-4f);
      EXPECT_NEAR(v_->v_JumpTarget.y, point.y + 0.5f * facing.y, 1e-4f);
      EXPECT_FLOAT_EQ(v_->v_JumpTarget.z, point.z - 1.4f);
      EXPECT_FLOAT_EQ(v_->v_EdgeGrabPoint.z, point.z);
    }
    DropEdge(edge);
    // Back where the case started, standing still.
    AI_EvalFunc_OBJSetPosition_C(hero_, &here);
    const MATH_tdst_Vector still{0.0f, 0.0f, 0.0f};
    AI_EvalFunc_DYNSetSpeed_C(hero_, &still);
  }
}

// The pad tests themselves (not stand-ins) between the pad and the jump:
// button 0 pressed this frame jumps in place; with the hero's input off, or
// with the button held from the frame before, nothing starts.
TEST_F(TarvekMovement, ThePadItselfStartsTheJump) {
  StartMoving({{"f_JumpHeightDefault", {0}}});
  const u32 saved[2] = {INO_gul_Buttons, INO_gul_PrevButtons};
  struct Case {
    const char* what;
    i32 input;
    u32 prev;
    size_t falls;
  } cases[] = {{"pressed", 1, 0, 1}, {"input off", 0, 0, 0}, {"held", 1, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AI_EvalFunc_ACTSetAction_C(hero_, 1);
    v_->i_MoveSpeed = v_->i_PrevMoveMode = 0;
    v_->b_InputEnabled = c.input;
    Stick(0.0f);
    Instance()->apst_Tracks[2] = Function(kMovement);
    v_->i_Behaviour = 3;
    v_->i_SubState = 1031;
    calls_.Clear();
    INO_gul_Buttons = 1;
    INO_gul_PrevButtons = c.prev;
    Frame();
    INO_gul_Buttons = INO_gul_PrevButtons = 0;
    const std::vector<modtest::Fall> falls = Falls();
    ASSERT_EQ(falls.size(), c.falls);
    if (c.falls) EXPECT_EQ(falls[0].action, 48);
    Frame();
  }
  INO_gul_Buttons = saved[0];
  INO_gul_PrevButtons = saved[1];
}

TEST_F(TarvekMovement, SwordDrawWaitsForTheGameStateAndTheLastToggle) {
  StartMoving({{"b_SwordEnabled", {2}}});
  struct Case {
    const char* what;
    i32 key;
    float lastToggleAgo;
    i32 drawn;
  } cases[] = {
      {"locked by the game state", static_cast<i32>(0x0b0044c9u), 10.0f, 0},
      {"too soon after the last toggle", 0, 0.1f, 0},
      {"drawn", 0, 0.21f, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetGameState(68, c.key);
    v_->b_SwordDrawn = 0;
    v_->f_SwordToggleTime = ENG_gf_GameTime + 0.02f - c.lastToggleAgo;
    Press(2);
    Frame();
    Release(2);
    INO_gul_PrevButtons = 0;
    EXPECT_EQ(v_->b_SwordDrawn, c.drawn);
    if (c.drawn) {
      EXPECT_EQ(v_->i_MoveSet, 1);
      EXPECT_EQ(Action(), v_->ai_MoveActions(v_->i_MoveSpeed, 1));
    }
  }
}

// With the sword drawn a press of button 2 asks the actor manager for the
// best actor to attack: the hero is the attacker, the current target (or
// none) goes in the place after it.
TEST_F(TarvekMovement, ADrawnSwordAsksForTheBestActorWithTheHeroAsAttacker) {
  struct Case {
    const char* name;
    bool target;
  } cases[] = {{"no target yet", false}, {"a current target", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    StartMoving({{"b_SwordEnabled", {2}}});
    OBJ_tdst_GameObject* foe = Loose();
    v_->b_SwordDrawn = 1;
    v_->f_SwordToggleTime = ENG_gf_GameTime - 1.0f;
    v_->o_FightTarget.Set(c.target ? foe : nullptr);
    calls_.Clear();
    Press(2);
    Frame();
    Release(2);
    const std::vector<std::string> asked = calls_.Named("Actor_Manager_fno_GetBestActorForMultiTarget");
    ASSERT_EQ(asked.size(), 1u);
    std::istringstream in(asked[0]);
    std::string name;
    u32 manager = 0, attacker = 0, target = 0;
    i32 context = 0;
    in >> name >> manager >> context >> attacker >> target;
    EXPECT_EQ(context, 1);
    EXPECT_EQ(attacker, plat::PtrToWord(hero_));
    EXPECT_EQ(target, c.target ? plat::PtrToWord(foe) : 0u);
  }
}

// Walking to a target straight behind, a frame whose turn share is exactly
// one half blends the two opposite sights into nothing: the hero keeps his
// sight (and wants it), his axes stay numbers.
TEST_F(TarvekMovement, OppositeSightsBlendedHalfwayKeepTheHerosSight) {
  StartMoving({{"b_WalkToTarget", {1}}});
  const MATH_tdst_Vector ahead{0, 1, 0}, up{0, 0, 1};
  AI_EvalFunc_OBJSetSightAndBanking_C(hero_, &ahead, &up);
  MATH_tdst_Vector at;
  AI_EvalFunc_OBJGetPosition_C(hero_, &at);
  OBJ_tdst_GameObject* target = Loose();
  const MATH_tdst_Vector behind{at.x, at.y - 5.0f, at.z};
  AI_EvalFunc_OBJSetPosition_C(target, &behind);
  v_->o_InteractionObject.Set(target);
  // No wanted sight yet (no turn-around), and a turn share of 10 x 0.05.
  v_->v_RefSight = {0, 0, 0};
  ENG_gf_FrameTime = 0.05f;
  ENG_gf_GameTime += ENG_gf_FrameTime;
  Step();
  EXPECT_EQ(v_->v_TurnToSight.y, -1.0f);
  EXPECT_NEAR(v_->v_RefSight.y, 1.0f, 1e-6f);
  EXPECT_NEAR(v_->v_LastSight.y, 1.0f, 1e-6f);
  EXPECT_NEAR(Sight().y, 1.0f, 1e-6f);
  const MATH_tdst_Matrix* m = OBJ_pst_GetAbsoluteMatrix(hero_);
  for (const MATH_tdst_Vector* axis : {&m->I, &m->J, &m->K}) EXPECT_TRUE(MATH_IsFiniteVector(axis));
}

TEST_F(TarvekMovement, VanishedWalkToTargetEndsTheApproachWithoutArriving) {
  StartMoving({{"b_WalkToTarget", {1}}, {"i_WalkToFlags", {8 | 2}}});
  MATH_tdst_Vector before;
  AI_EvalFunc_OBJGetPosition_C(hero_, &before);
  v_->o_InteractionObject.ul_Word = 0;
  AI_EvalFunc_ACTSetAction_C(hero_, 3);
  Frame();
  EXPECT_EQ(v_->b_WalkToTarget, 0);
  EXPECT_EQ(v_->b_InteractionDone, 1);
  EXPECT_EQ(Action(), 3);
  EXPECT_NE(Instance()->apst_Tracks[2].get(), nullptr);
  MATH_tdst_Vector after;
  AI_EvalFunc_OBJGetPosition_C(hero_, &after);
  EXPECT_EQ(after.x, before.x);
}

TEST_F(TarvekMovement, WalkToTargetArrivalSnapsAndEndsTheTrack) {
  StartMoving({{"b_WalkToTarget", {1}}, {"i_WalkToFlags", {8 | 2}}});
  OBJ_tdst_GameObject* target = Loose();
  const MATH_tdst_Vector at = {0.3f, 0.0f, 0.0f};
  AI_EvalFunc_OBJSetPosition_C(target, &at);
  v_->o_InteractionObject.Set(target);
  v_->v_WalkToSight = {1.0f, 0.0f, 0.0f};
  Frame();
  EXPECT_EQ(v_->b_WalkToTarget, 0);
  EXPECT_EQ(v_->b_InteractionDone, 1);
  EXPECT_EQ(v_->o_InteractionObject.ul_Word, 0u);
  MATH_tdst_Vector now;
  AI_EvalFunc_OBJGetPosition_C(hero_, &now);
  EXPECT_EQ(now.x, 0.3f);
  EXPECT_NEAR(Sight().x, 1.0f, 1e-5f);
  EXPECT_EQ(Action(), 1);
  EXPECT_EQ(Instance()->apst_Tracks[2].get(), nullptr);
}

TEST_F(TarvekMovement, WalkToTargetFarAwayWalksTowardIt) {
  StartMoving({{"b_WalkToTarget", {1}}});
  OBJ_tdst_GameObject* target = Loose();
  const MATH_tdst_Vector sight = Sight();
  // Five metres to the hero's side.
  const MATH_tdst_Vector at = {-sight.y * 5.0f, sight.x * 5.0f, 0.0f};
  AI_EvalFunc_OBJSetPosition_C(target, &at);
  v_->o_InteractionObject.Set(target);
  Frames(2);
  EXPECT_EQ(v_->b_WalkToTarget, 1);
  EXPECT_EQ(v_->f_MoveRatio, 0.7f);
  EXPECT_EQ(v_->i_MoveSpeed, 1);
  EXPECT_EQ(Action(), 3);
  EXPECT_NEAR(v_->v_TurnToSight.x, at.x / 5.0f, 1e-5f);
  EXPECT_NEAR(v_->v_TurnToSight.y, at.y / 5.0f, 1e-5f);
  // The walk-to turn is faster than the stick's: 10 per second.
  const MATH_tdst_Vector now = Sight();
  EXPECT_GT(now.x * at.x + now.y * at.y, 0.0f);
}

TEST_F(TarvekMovement, ExtraVectorIsSetBackEveryFrame) {
  StartMoving();
  const MATH_tdst_Vector wrong = {0.0f, 1.0f, 0.0f};
  AI_EvalFunc_DYNSetExtraVector_C(hero_, &wrong);
  Frame();
  MATH_tdst_Vector extra;
  AI_EvalFunc_DYNGetExtraVector_C(hero_, &extra);
  EXPECT_EQ(extra.x, 0.0f);
  EXPECT_EQ(extra.y, 0.0f);
  EXPECT_EQ(extra.z, -1.0f);
}

}  // namespace tarvek_movement_test

namespace tarvek_movement_test {

class TarvekMovementWall : public TarvekMovement {
 protected:
  // A side report whose wall normal is minus the sight turned by the angle.
  void Wall(float degrees) {
    const MATH_tdst_Vector sight = Sight();
    const float a = degrees * kPi / 180.0f;
    const float c = std::cos(a), s = std::sin(a);
    normal_ = {-(sight.x * c - sight.y * s), -(sight.x * s + sight.y * c), 0.0f};
    COL_tdst_Report& r = World()->dst_Reports[0];
    r = COL_tdst_Report{};
    r.pst_A = hero_;
    r.pst_B = Loose();
    r.ul_Flags = 0x81;
    r.st_Normal = normal_;
    World()->l_NbReports = 1;
  }
  MATH_tdst_Vector normal_ = {};
};

TEST_F(TarvekMovementWall, RunningStraightIntoAWallWalksThenStops) {
  StartMoving();
  Stick(1.0f);
  Frames(2);
  ASSERT_EQ(v_->i_MoveSpeed, 2);
  Wall(0.0f);
  struct Case {
    int frames;
    i32 mode, action;
  // The stop comes with the run's full walk blend: the stop transition plays.
  } steps[] = {{40, 2, 4}, {20, 1, 3}, {50, 0, 17}};
  for (const Case& c : steps) {
    Frames(c.frames);
    EXPECT_EQ(v_->b_PushingWall, 1);
    EXPECT_EQ(v_->i_MoveSpeed, c.mode) << c.frames;
    EXPECT_EQ(Action(), c.action) << c.frames;
  }
}

TEST_F(TarvekMovementWall, AtAnAngleTheHeroSlidesAlongTheWall) {
  struct Case {
    float degrees;
    bool slides;
  } cases[] = {{30.0f, false}, {46.0f, true}, {-60.0f, true}, {89.0f, true}, {100.0f, false}};
  StartMoving();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.degrees);
    const MATH_tdst_Vector sight = Sight();
    v_->f_TurnRate = 1.0f;
    Stick(1.0f);
    Wall(c.degrees);
    Frame();
    const MATH_tdst_Vector j = v_->v_TurnToSight;
    if (c.slides) {
      EXPECT_EQ(v_->b_PushingWall, 0);
      EXPECT_NEAR(j.x * normal_.x + j.y * normal_.y, 0.0f, 1e-4f);
      // Along the wall on the side the stick leans to.
      EXPECT_GT(j.x * sight.x + j.y * sight.y, 0.0f);
    } else if (std::fabs(c.degrees) < 45.0f) {
      EXPECT_EQ(v_->b_PushingWall, 1);
    } else {
      EXPECT_NEAR(j.x * sight.x + j.y * sight.y, 1.0f, 1e-4f);
    }
    World()->l_NbReports = 0;
    v_->b_PushingWall = 0;
    AI_EvalFunc_OBJSetSightAndBanking_C(hero_, &sight, &MATH_gst_BaseVectorK);
  }
}

}  // namespace tarvek_movement_test
