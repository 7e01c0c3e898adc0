// The jump take-off and the pivot turn, run by the real AI pass on the hero
// fixture with fixed frames of 1/60 s.
#include <gtest/gtest.h>

#include <cmath>

#include "ai/library/ai_dyn.h"
#include "ai/library/ai_obj.h"
#include "models/camera/camera/camera.h"
#include "models/hero/hero_air_fixture.h"
#include "platform/p32.h"

namespace tarvek_jump_test {

namespace {

using airtest::kFrame;

// Runs the take-off and the pivot on track 2 frame by frame, looking at the hero's facing,
// position, speed and variables between frames. A test loads the hero on one of the two functions,
// fills the variables that steer it and calls Frame; when the movement is over, the function hands
// track 2 to the in-air function. Turns are timed by f_TurnStartTime and af_TurnDuration[0], so
// both are set before the first frame. The take-off may also be kept waiting by an animation
// transition, which SetTransition fakes. Tests that repeat a case with another value tear the
// fixture down and set it up again between passes.
class TarvekJump : public airtest::HeroAir {
 protected:
  // The hero on the take-off with its action's transition still playing.
  void TakeOff() {
    LoadHero({}, airtest::kJumpTakeOffKey);
    Tarvek_tdst_Vars* v = Vars();
    v->i_Behaviour = 4;
    v->i_SubState = 1041;
    v->f_LastJumpTime = -100.0f;
  }
  void SetTransition(bool pending) { OBJ_pst_GetAnim(hero_)->st_Transition.uw_Action = pending ? 121 : 0xFFFF; }
  // Track 2 back on the take-off, for one more launch.
  void Relaunch() {
    Instance()->apst_Tracks[2] = Function(airtest::kJumpTakeOffKey);
    // A launch leaves track 2 on the in-air function and the sub-state at 1042, so function, node
    // slot and sub-state are put back together before the next one.
    Instance()->al_NodeSlots[2] = -1;
    Vars()->i_SubState = 1041;
  }
  // Signed angle from a to b about the Z axis, from their cross and dot products; the height is
  // ignored. From (1, 0) to (0, 1) it gives +1.5708.
  static float Angle(MATH_tdst_Vector a, MATH_tdst_Vector b) {
    return std::atan2(a.x * b.y - a.y * b.x, a.x * b.x + a.y * b.y);
  }
};

TEST_F(TarvekJump, TheTurnReachesItsTargetAtItsDurationAndHoldsItWhileTheTransitionPlays) {
  TakeOff();
  Tarvek_tdst_Vars* v = Vars();
  v->v_RefSight = {1, 0, 0};
  v->v_TurnToSight = {0, 1, 0};
  // At 1/60 s a frame, 0.1 s is six frames, so three frames reach the middle of the quarter turn:
  // 45 degrees, or 0.785398.
  v->af_TurnDuration[0] = 0.1f;
  v->f_TurnStartTime = Now();
  SetTransition(true);
  const MATH_tdst_Vector target{0, 1, 0};
  // Half way after 3 frames (0.05 s): 45 degrees from the start.
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_NEAR(Angle({1, 0, 0}, Sight()), 0.785398f, 1e-3f);
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_NEAR(Angle(target, Sight()), 0.0f, 1e-3f);
  // Held, with the behaviour unchanged, as long as the transition plays.
  for (int i = 0; i < 20; ++i) Frame();
  EXPECT_FLOAT_EQ(Sight().x, 0.0f);
  EXPECT_FLOAT_EQ(Sight().y, 1.0f);
  EXPECT_EQ(v->i_SubState, 1041);
  EXPECT_EQ(Track(2), Function(airtest::kJumpTakeOffKey));
  // The transition over: the launch.
  SetTransition(false);
  Frame();
  // The launch keeps behaviour 4 and moves the sub-state from 1041 to 1042. It also clears the
  // turn target, whose y was 1.
  EXPECT_EQ(v->i_Behaviour, 4);
  EXPECT_EQ(v->i_SubState, 1042);
  EXPECT_FLOAT_EQ(v->v_TurnToSight.y, 0.0f);
  EXPECT_EQ(Track(2), Function(airtest::kInAirKey));
  EXPECT_FLOAT_EQ(v->f_AirStartTime, Now());
}

TEST_F(TarvekJump, TheTurnIsNotDoneBeforeItsDuration) {
  TakeOff();
  Tarvek_tdst_Vars* v = Vars();
  v->v_RefSight = {1, 0, 0};
  v->v_TurnToSight = {0, 1, 0};
  v->af_TurnDuration[0] = 0.2f;
  v->f_TurnStartTime = Now();
  SetTransition(true);
  for (int i = 0; i < 11; ++i) Frame();  // 0.183 s
  // Eleven of the twelve frames have run, so a part of the quarter turn must remain.
  EXPECT_GT(std::fabs(Angle({0, 1, 0}, Sight())), 0.01f);
  // Two frames rather than one leave room for rounding in the summed frame times.
  for (int i = 0; i < 2; ++i) Frame();
  EXPECT_NEAR(Angle({0, 1, 0}, Sight()), 0.0f, 1e-5f);
}

TEST_F(TarvekJump, ALaunchLeavesTheFatherUnlessKeptAndAimsTheBallisticSpeedAtTheTarget) {
  for (int keep : {0, 1}) {
    SCOPED_TRACE(keep);
    TakeOff();
    Tarvek_tdst_Vars* v = Vars();
    OBJ_tdst_GameObject* father = Loose();
    AI_EvalFunc_OBJSetFather_C(hero_, father);
    ASSERT_EQ(AI_EvalFunc_OBJGetFather_C(hero_), father);
    AI_EvalFunc_DYNSetFlags_C(hero_, static_cast<i32>(0x40000000u), 0);
    Place({1, 2, 3});
    v->b_KeepFather = keep;
    v->b_BallisticJump = 1;
    // The target lies 2 ahead along y and 2 up from the start at (1, 2, 3), with the same x, so
    // the launch speed must have no x part.
    v->v_JumpTarget = {1, 4, 5};
    v->f_JumpHeight = 1.0f;
    // These fields start away from the values that the launch must write, so an untouched one
    // shows up.
    v->i_Reaction = -1;
    v->f_ReactionDuration = -1.0f;
    v->f_FaceActionStart = -1.0f;
    v->b_FootPlacementOn = 1;
    v->i_FootPlacementMode = 1;
    Frame();
    EXPECT_EQ(AI_EvalFunc_OBJGetFather_C(hero_), keep ? father : nullptr);
    EXPECT_FLOAT_EQ(v->v_JumpStartPos.x, 1.0f);
    EXPECT_FLOAT_EQ(v->v_JumpStartPos.y, 2.0f);
    EXPECT_FLOAT_EQ(v->v_JumpStartPos.z, 3.0f);
    // This bit is among the flags that Tarvek_Init switches on; after a launch it has to be off.
    EXPECT_EQ(AI_EvalFunc_DYNGetFlags_C(hero_) & 0x40000000, 0);
    // Toward the target (along +y) and upward.
    EXPECT_NEAR(Speed().x, 0.0f, 1e-5f);
    EXPECT_GT(Speed().y, 0.0f);
    EXPECT_GT(Speed().z, 0.0f);
    // The launch reaction: row 0 for half a second, started now.
    EXPECT_EQ(v->i_Reaction, 0);
    EXPECT_FLOAT_EQ(v->f_ReactionDuration, 0.5f);
    EXPECT_FLOAT_EQ(v->f_FaceActionStart, Now());
    // The feet blend back to the animation at 10 per second, at once.
    EXPECT_EQ(v->i_FootPlacementMode, 0);
    EXPECT_EQ(v->f_FootBlendRate, 10.0f);
    EXPECT_EQ(v->f_FootBlend, 0.0f);
    EXPECT_EQ(v->f_FootModeDelay, 0.0f);
    // Rebuilds the world for the second value of keep. The hero, the father and the variable
    // pointer of this pass are not used past this point, and SetUp has to follow because the
    // framework tears the fixture down once more at the end.
    TearDown();
    SetUp();
  }
}

TEST_F(TarvekJump, WithoutABallisticJumpTheSpeedIsLeftAlone) {
  TakeOff();
  SetSpeed({1, 2, 3});
  // A distant target is set but the ballistic switch is not, so the target alone must not change
  // the speed.
  Vars()->v_JumpTarget = {10, 10, 10};
  Frame();
  EXPECT_FLOAT_EQ(Speed().x, 1.0f);
  EXPECT_FLOAT_EQ(Speed().z, 3.0f);
}

TEST_F(TarvekJump, FiveQuickLaunchesNotifyTheSpecialActorOnceAndRestartTheCount) {
  TakeOff();
  // Reading the notes also empties them, so this call discards earlier ones and the next returns
  // what the launches sent.
  SpecialActorNotes();
  Tarvek_tdst_Vars* v = Vars();
  // One second ago, which makes the first launch of the loop a quick one; TakeOff alone would
  // leave the last jump far in the past.
  v->f_LastJumpTime = Now() - 1.0f;
  for (int launch = 1; launch <= 5; ++launch) {
    Relaunch();
    Frame();
    // The count runs 1, 2, 3, 4; the fifth launch sends the note 333 and puts it back to 0.
    EXPECT_EQ(v->i_QuickJumpCount, launch == 5 ? 0 : launch) << launch;
    EXPECT_FLOAT_EQ(v->f_LastJumpTime, Now());
    // With the next frame's 1/60 s, launches are about 1.92 s apart, just under the 2 s that end a
    // quick series.
    ENG_gf_GameTime += 1.9f;
  }
  EXPECT_EQ(SpecialActorNotes(), std::vector<i32>{333});
  // One more quick one counts again; one after 2 s restarts at 0.
  Relaunch();
  Frame();
  EXPECT_EQ(v->i_QuickJumpCount, 1);
  ENG_gf_GameTime += 2.0f;
  Relaunch();
  Frame();
  EXPECT_EQ(v->i_QuickJumpCount, 0);
  EXPECT_TRUE(SpecialActorNotes().empty());
}

TEST_F(TarvekJump, AJumpAimedAtAnEdgeOrientsToItAndKeepsItsSpeed) {
  TakeOff();
  Tarvek_tdst_Vars* v = Vars();
  v->b_OrientAfterTakeOff = 1;
  v->v_EdgeDirection = {0, 1, 0};
  v->i_CurrentStep = 1;
  v->b_BallisticJump = 1;
  v->v_JumpTarget = {0, 2, 2};
  v->f_JumpHeight = 1.0f;
  // The last jump lies far back, so an ordinary launch would restart this count at 0. Finding 3
  // afterwards shows that the aimed jump does not go through the count.
  v->i_QuickJumpCount = 3;
  v->f_TurnStartTime = 0.0f;
  v->b_OrientHoldStill = 1;
  SpecialActorNotes();
  Frame();
  EXPECT_EQ(v->i_CurrentStep, 0);
  EXPECT_EQ(v->i_NbTransitions, 1);
  EXPECT_EQ(v->i_SubState, 1042);
  // Step 0: no position (the marker), 0.1 s, no action, no fit, back to the
  // air function with no end action, facing against the edge, upright;
  // started now with the hero free to move.
  EXPECT_EQ(v->av_StepPosition[0].x, 100000.0f);
  EXPECT_EQ(v->av_StepPosition[0].y, 100000.0f);
  EXPECT_EQ(v->av_StepPosition[0].z, 100000.0f);
  EXPECT_FLOAT_EQ(v->af_TurnDuration[0], 0.1f);
  EXPECT_EQ(v->ai_StepAction[0], -2);
  EXPECT_EQ(v->ai_StepFitFrequency[0], 0);
  EXPECT_EQ(v->ao_StepFunction[0].get(), Function(airtest::kInAirKey));
  EXPECT_EQ(v->ai_StepEndAction[0], -2);
  // The sight is the edge direction reversed: (0, 1, 0) gives (0, -1, 0).
  EXPECT_EQ(v->av_StepSight[0].x, 0.0f);
  EXPECT_EQ(v->av_StepSight[0].y, -1.0f);
  EXPECT_EQ(v->av_StepSight[0].z, 0.0f);
  EXPECT_EQ(v->av_StepUp[0].z, 1.0f);
  EXPECT_EQ(v->f_TurnStartTime, Now());
  EXPECT_EQ(v->b_OrientHoldStill, 0);
  // The ballistic speed stays; the quick-jump count is not touched.
  EXPECT_GT(Speed().z, 0.0f);
  EXPECT_EQ(v->i_QuickJumpCount, 3);
  EXPECT_TRUE(SpecialActorNotes().empty());
}

// Adds a main camera with its own variables to the hero's world, because the end of the pivot
// clears the camera focus and raises a request in those variables. Pivot prepares the turn and
// ExpectFlownOff checks what both ending tests share.
class TarvekPivot : public airtest::HeroAir {
 protected:
  static constexpr u32 kCameraObject = 0xcc000403u;
  static constexpr u32 kCamModel = 0x6E0001A0u, kCamVars = 0x6E0001A1u, kCamInstance = 0x6E0001A2u;
  // The main camera's files beside the hero's.
  void AddFiles(bigtool::BigFileBuilder& b) override {
    // The base class writes the hero's files first; the camera's go into the same bigfile under
    // keys of their own.
    HeroAir::AddFiles(b);
    aitool::Vars cam;
    std::string error;
    EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(CAM_gst_MainModel, {}), &cam, &error)) << error;
    b.AddFile(kCamVars, aitool::VarsFile(cam));
    b.AddFile(kCamModel, aitool::ModelFile({{kCamVars, ".ova"}}));
    b.AddFile(kCamInstance, aitool::InstanceFile(kCamModel, 0));
    b.AddFile(kCameraObject, bigtool::Bytes{0, 0, 0, 0});
  }
  void Pivot(float duration) {
    LoadHero({}, airtest::kPivotKey);
    // The main camera under its key, with its own variables.
    camera_ = Object(AI_LoadUniverseInstance(kCamInstance));
    Register(kCameraObject, camera_);
    WOR_gi_LoadCounter = FreshLoadCounter();
    Tarvek_tdst_Vars* v = Vars();
    // The hero stands 0.7 behind the point, opposite to its sight. Around (5, 3), a sight of +x
    // puts it at (4.3, 3), and the final sight of +y at (5, 2.3).
    v->v_OrientStartPos = {5, 3, 1};
    v->v_OrientStartSight = {1, 0, 0};
    v->av_StepSight[0] = {0, 1, 0};
    v->af_TurnDuration[0] = duration;
    v->f_TurnStartTime = Now();
    // Anything but zero will do: the fly-off has to clear it, just as it has to release the father
    // set below.
    v->v_CameraFocusPoint = {1, 2, 3};
    OBJ_tdst_GameObject* father = Loose();
    AI_EvalFunc_OBJSetFather_C(hero_, father);
  }
  float Radius() {
    const MATH_tdst_Vector p = Position();
    // Flat distance to the point that Pivot sets, so 5 and 3 have to change together with
    // v_OrientStartPos.
    return std::hypot(p.x - 5.0f, p.y - 3.0f);
  }
  void ExpectFlownOff() {
    EXPECT_EQ(AI_EvalFunc_OBJGetFather_C(hero_), nullptr);
    EXPECT_EQ(Track(2), Function(airtest::kInAirKey));
    // The camera focus cleared.
    EXPECT_EQ(Vars()->v_CameraFocusPoint.x, 0.0f);
    EXPECT_EQ(Vars()->v_CameraFocusPoint.y, 0.0f);
    EXPECT_EQ(Vars()->v_CameraFocusPoint.z, 0.0f);
    // The camera's first request raised, the second left alone.
    const CAM_Main_tdst_Vars* cam = CAM_Main_Vars(camera_->pst_Behaviour->pst_AIInstance.get());
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->mi_RequestA, 1);
    EXPECT_EQ(cam->mi_RequestB, 0);
  }
  OBJ_tdst_GameObject* camera_ = nullptr;
};

TEST_F(TarvekPivot, TheHeroCirclesThePointAt0_7AndFliesOffAtTheEnd) {
  Pivot(0.5f);
  // Half a second is 30 frames, so during the first 29 the hero is still circling and the camera
  // has received no request.
  for (int i = 0; i < 29; ++i) {
    Frame();
    EXPECT_NEAR(Radius(), 0.7f, 1e-5f) << i;
    EXPECT_FLOAT_EQ(Position().z, 1.0f) << i;
    // Facing the point.
    const MATH_tdst_Vector p = Position(), s = Sight();
    // The product of the unit sight with the way to the point equals the full distance of 0.7 only
    // when the hero looks straight at it.
    EXPECT_NEAR(s.x * (5.0f - p.x) + s.y * (3.0f - p.y), 0.7f, 1e-4f) << i;
    EXPECT_EQ(Track(2), Function(airtest::kPivotKey)) << i;
    EXPECT_EQ(CAM_Main_Vars(camera_->pst_Behaviour->pst_AIInstance.get())->mi_RequestA, 0) << i;
  }
  // One frame completes the 30, the other allows for rounding in the summed times.
  for (int i = 0; i < 2; ++i) Frame();
  EXPECT_NEAR(Position().x, 5.0f, 1e-5f);
  EXPECT_NEAR(Position().y, 2.3f, 1e-5f);
  ExpectFlownOff();
}

TEST_F(TarvekPivot, ADurationOfZeroOrLessEndsTheTurnAtOnce) {
  for (float duration : {0.0f, -1.0f}) {
    SCOPED_TRACE(duration);
    Pivot(duration);
    // A single frame reaches the same final place and facing as the timed turn, including the
    // hand-over to the in-air function.
    Frame();
    EXPECT_NEAR(Sight().y, 1.0f, 1e-6f);
    EXPECT_NEAR(Position().x, 5.0f, 1e-6f);
    EXPECT_NEAR(Position().y, 2.3f, 1e-6f);
    ExpectFlownOff();
    TearDown();
    SetUp();
  }
}

TEST_F(TarvekPivot, VariablesThatAreNoNumbersLeaveThePositionAlone) {
  Pivot(0.5f);
  // Puts the hero at a known place away from the circle. The exact checks below would fail for a
  // position that is no number, since such a value equals nothing.
  Place({1, 2, 3});
  Vars()->v_OrientStartPos.x = std::nanf("");
  Frame();
  EXPECT_EQ(Position().x, 1.0f);
  EXPECT_EQ(Position().y, 2.0f);
}

TEST_F(TarvekJump, ATargetThatIsNoNumberGivesNoBallisticSpeed) {
  TakeOff();
  SetSpeed({0, 0, 1});
  Vars()->b_BallisticJump = 1;
  Vars()->v_JumpTarget = {std::nanf(""), 0, 0};
  Vars()->f_JumpHeight = 1.0f;
  Frame();
  // The launch itself still takes place; only the ballistic speed is left out, so the speed set
  // above remains.
  EXPECT_EQ(Vars()->i_SubState, 1042);
  EXPECT_EQ(Speed().x, 0.0f);
  EXPECT_EQ(Speed().z, 1.0f);
}

}  // namespace

}  // namespace tarvek_jump_test
