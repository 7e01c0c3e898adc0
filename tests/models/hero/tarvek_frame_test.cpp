// The hero's per-frame bookkeeping: the previous frame's values, platforms,
// the long-fall time-out, the wall-run latch, the wind push and the hand
// objects.
#include <algorithm>

#include "ai/library/ai_ani.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_time.h"
#include "collision/dyn/dyn.h"
#include "models/hero/tarvek_tracks_fixture.h"

namespace tarvek_frame_test {

using modtest::HeroTracks;

// The wind tests put this one in track slot 2, ahead of the frame update in slot 3; the other
// tests that run frames leave slot 2 empty.
constexpr u32 kMovement = 0xbb000013u;
constexpr u32 kFrameUpdate = 0xbb000030u;

// Fixture that starts the hero with input and actions enabled, so a test can change one variable,
// run frames and read back what the frame update wrote.
class TarvekFrame : public HeroTracks {
 protected:
  // Tarvek_Init runs before the variables are fetched, so values a test sets through v_ come after
  // the initial ones. v_ is null until this has run, so each test calls it first.
  void StartFrames(const u32 (&tracks)[5] = {0, 0, 0, kFrameUpdate, 0}) {
    Start({{"b_InputEnabled", {1}}, {"b_ActionsEnabled", {1}}}, tracks);
    Run(Tarvek_Init);
    v_ = Vars();
    ASSERT_NE(v_, nullptr);
  }
  MATH_tdst_Vector Speed() {
    MATH_tdst_Vector s;
    AI_EvalFunc_DYNGetSpeed_C(hero_, &s);
    return s;
  }

  Tarvek_tdst_Vars* v_ = nullptr;
};

TEST_F(TarvekFrame, PreviousValuesAndPlatformAreRecorded) {
  StartFrames();
  AI_EvalFunc_ACTSetAction_C(hero_, 3);
  v_->f_StickRatio = 0.7f;
  const MATH_tdst_Vector at = {1.0f, 2.0f, 3.0f};
  AI_EvalFunc_OBJSetPosition_C(hero_, &at);
  Frame();
  AI_EvalFunc_ACTSetAction_C(hero_, 4);
  // The second frame shifts the values: action 3, current in the first frame, becomes the previous
  // one, and 4 becomes the current one.
  Frame();
  EXPECT_EQ(v_->i_PreviousAction, 3);
  EXPECT_EQ(v_->i_CurrentAction, 4);
  EXPECT_EQ(v_->f_PrevStickRatio, 0.7f);
  EXPECT_EQ(v_->v_FrameStartPos.y, 2.0f);

  // A father with type flag 1 is a platform: its positions are followed.
  OBJ_tdst_GameObject* platform = Loose();
  AI_EvalFunc_OBJSetTypeFlags_C(platform, 1, 0);
  const MATH_tdst_Vector p1 = {5.0f, 0.0f, 0.0f}, p2 = {6.0f, 0.0f, 0.0f};
  AI_EvalFunc_OBJSetPosition_C(platform, &p1);
  AI_EvalFunc_OBJSetFather_C(hero_, platform);
  // The first frame with the father records x = 5. The next one moves that 5 to the previous
  // position and records 6. Once the father is detached, a single frame zeroes both.
  Frame();
  AI_EvalFunc_OBJSetPosition_C(platform, &p2);
  Frame();
  EXPECT_EQ(v_->v_PlatformPos.x, 6.0f);
  EXPECT_EQ(v_->v_PlatformPrevPos.x, 5.0f);
  AI_EvalFunc_OBJDetachFather_C(hero_);
  Frame();
  EXPECT_EQ(v_->v_PlatformPos.x, 0.0f);
  EXPECT_EQ(v_->v_PlatformPrevPos.x, 0.0f);
}

TEST_F(TarvekFrame, LayerSpeedFactorAboveOneSetsLayerZero) {
  StartFrames();
  AI_EvalFunc_ACTSetAction_C(hero_, 1);
  AI_EvalFunc_ANISetLayerWeight_C(hero_, 0, 30.0f);
  // A factor of 1 must leave the hand-set weight of 30 alone, while a factor of 3 makes the frame
  // write 45.
  v_->i_LayerSpeedFactor = 1;
  Frame();
  EXPECT_EQ(AI_EvalFunc_ANIGetLayerWeight_C(hero_, 0), 30.0f);
  v_->i_LayerSpeedFactor = 3;
  Frame();
  EXPECT_EQ(AI_EvalFunc_ANIGetLayerWeight_C(hero_, 0), 45.0f);
}

TEST_F(TarvekFrame, WallRunLatchNeedsAFreshPressAndEndsOnRelease) {
  StartFrames();
  // Each step builds on the latch left by the one before, so the order matters: a held button
  // keeps the latch at 1 but cannot raise it from 0.
  struct Case {
    bool down, freshPress;
    i32 latch;
  } steps[] = {{true, false, 0},  // held from before: not a fresh press
               {false, false, 0}, {true, true, 1}, {true, false, 1}, {false, false, 0}, {true, true, 1}};
  for (const Case& s : steps) {
    if (s.down)
      INO_gul_Buttons |= 1u << 5;
    else
      INO_gul_Buttons &= ~(1u << 5);
    // Previous buttons of 0 make a held bit 5 look newly pressed; equal values show no change. On
    // the release steps both words have the bit clear, so the latch must fall because the button
    // is up, not because a release edge was seen.
    INO_gul_PrevButtons = s.freshPress ? 0 : INO_gul_Buttons;
    ENG_gf_GameTime += 0.02f;
    Step();
    EXPECT_EQ(v_->b_WallRunAllowed, s.latch);
  }
}

TEST_F(TarvekFrame, FallActionsHeldFifteenSecondsEndTheFrameEarly) {
  StartFrames();
  AI_EvalFunc_ACTSetAction_C(hero_, 59);
  // Without the restart by action 3, these 14 s and the 14 s under action 399 would add up to 28
  // s, and the latch check below would fail.
  Frames(700);  // 14 s
  // Another action restarts the 15 s.
  AI_EvalFunc_ACTSetAction_C(hero_, 3);
  Frame();
  EXPECT_EQ(v_->f_NotFallingTime, ENG_gf_GameTime);
  AI_EvalFunc_ACTSetAction_C(hero_, 399);
  Frames(700);
  Press(5);
  Frame();
  Release(5);
  EXPECT_EQ(v_->b_WallRunAllowed, 1) << "14 s of falling: the latch still runs";
  // The fall has lasted about 14 s, and 60 frames of 0.02 s add 1.2 s, which passes the limit. The
  // button is up meanwhile, so the latch drops to 0 before the limit is reached, and the late
  // press must fail to raise it again.
  Frames(60);
  Press(5);
  Frame();
  EXPECT_EQ(v_->b_WallRunAllowed, 0) << "past 15 s the frame ends before the latch";
}

TEST_F(TarvekFrame, WindPushWithAndWithoutTheFrameTime) {
  StartFrames({0, 0, kMovement, kFrameUpdate, 0});
  AI_EvalFunc_ACTSetAction_C(hero_, 1);
  v_->i_WindMode = 1;
  v_->v_WindVector = {1.0f, 0.0f, 0.0f};
  v_->f_WindStrength = 2.0f;
  const MATH_tdst_Vector still = {0.0f, 0.0f, 0.0f};
  // Speed is zeroed before each measured frame, so what is read afterwards is the push of that
  // frame alone: 1 * 2 = 2, or 0.02 * 2 = 0.04 with the layer mode set.
  AI_EvalFunc_DYNSetSpeed_C(hero_, &still);
  Frame();
  EXPECT_FLOAT_EQ(Speed().x, 2.0f) << "layer mode 0: no frame time";
  AI_EvalFunc_ANISetLayerMode_C(hero_, 0, 1);
  ASSERT_NE(AI_EvalFunc_ANIGetLayerMode_C(hero_, 0), 0);
  AI_EvalFunc_DYNSetSpeed_C(hero_, &still);
  Frame();
  EXPECT_FLOAT_EQ(Speed().x, 0.02f * 2.0f);
  // Without input, or with another behaviour, the wind has no say.
  v_->b_InputEnabled = 0;
  AI_EvalFunc_DYNSetSpeed_C(hero_, &still);
  Frame();
  EXPECT_EQ(Speed().x, 0.0f);
}

TEST_F(TarvekFrame, WindPushFromTheDynamicsExtraForceWanesAndSetsTheAngularLimit) {
  StartFrames({0, 0, kMovement, kFrameUpdate, 0});
  AI_EvalFunc_ACTSetAction_C(hero_, 1);
  DYN_tdst_Dynamics* d = hero_->pst_Body->pst_Dyna.get();
  ASSERT_NE(d, nullptr);
  // The cases write into the force and rigid-body blocks, so both flags are set and the blocks
  // checked first.
  DYN_SetDynamicsFlags(d, d->ul_DynFlags | DYN_C_HasForces | DYN_C_HasRigidBody, d->ul_DynFlags);
  ASSERT_NE(d->pst_Forces.get(), nullptr);
  ASSERT_NE(d->pst_RigidBody.get(), nullptr);
  // With wind mode 0 the push comes from the base force of the dynamics, not from v_WindVector as
  // in the test above.
  v_->i_WindMode = 0;
  v_->f_WindStrength = 2.0f;
  const MATH_tdst_Vector still = {0.0f, 0.0f, 0.0f};
  // With a frame of 0.02 s the wane is 0.06: an extra x of 1 gives 0.94 * 2 = 1.88 in layer mode 0
  // and 0.0376 in mode 1. A y of 0.01 and an x of -1 both end at 0, and the z values of 4 and -4
  // must leave no trace.
  struct Case {
    MATH_tdst_Vector extra;
    i32 layerMode;
  } cases[] = {{{1.0f, 0.5f, 4.0f}, 0}, {{1.0f, 0.01f, -4.0f}, 0}, {{-1.0f, 2.0f, 0.0f}, 1}, {{1.0f, 0.5f, 4.0f}, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.extra.x << " " << c.extra.y << " " << c.layerMode);
    d->pst_Forces->st_BaseForce = c.extra;
    d->pst_Forces->st_Force = {7.0f, 7.0f, 7.0f};  // the drive force is not the wind
    // Starting from 1, which neither layer mode expects, shows that the frame itself wrote the
    // limit.
    d->pst_RigidBody->f_AngularLimit = 1.0f;
    AI_EvalFunc_ANISetLayerMode_C(hero_, 0, c.layerMode);
    AI_EvalFunc_DYNSetSpeed_C(hero_, &still);
    Frame();
    // The push wanes by 3 per second on x and y, never below 0, and has no z.
    const float dt = AI_EvalFunc_TIMEGetDt_C();
    const float scale = c.layerMode == 0 ? 2.0f : dt * 2.0f;
    EXPECT_FLOAT_EQ(Speed().x, scale * std::max(0.0f, c.extra.x - 3.0f * dt));
    EXPECT_FLOAT_EQ(Speed().y, scale * std::max(0.0f, c.extra.y - 3.0f * dt));
    EXPECT_EQ(Speed().z, 0.0f);
    EXPECT_EQ(d->pst_RigidBody->f_AngularLimit, c.layerMode == 0 ? 2147483648.0f : 10.0f);
  }
  // No extra force: no push.
  d->pst_Forces->st_BaseForce = still;
  AI_EvalFunc_ANISetLayerMode_C(hero_, 0, 0);
  AI_EvalFunc_DYNSetSpeed_C(hero_, &still);
  Frame();
  EXPECT_EQ(Speed().x, 0.0f);
  EXPECT_EQ(Speed().y, 0.0f);
}

TEST_F(TarvekFrame, HandObjectsFollowTheBlendOnlyWhileItRuns) {
  // No track is filled, so the hand placement runs only when the test calls it.
  StartFrames({0, 0, 0, 0, 0});
  OBJ_tdst_GameObject* hand1 = Loose();
  OBJ_tdst_GameObject* hand2 = Loose();
  v_->o_Hand1.Set(hand1);
  v_->o_Hand2.Set(hand2);
  const MATH_tdst_Vector h1 = {1.0f, 0.0f, 1.0f}, h2 = {-1.0f, 0.0f, 1.0f};
  AI_EvalFunc_OBJSetPosition_C(hand1, &h1);
  AI_EvalFunc_OBJSetPosition_C(hand2, &h2);
  v_->i_HandPlacementMode = 0;
  v_->v_Hand1OffsetStart = {0.0f, 0.0f, 2.0f};
  v_->v_Hand2OffsetStart = {0.0f, 0.0f, 4.0f};

  // A finished blend places nothing; the offsets are still noted.
  v_->f_HandBlend = 1.0f;
  Run(Tarvek_PlaceHandObjects);
  MATH_tdst_Vector p;
  AI_EvalFunc_OBJGetPosition_C(hand1, &p);
  EXPECT_EQ(p.x, 1.0f);
  EXPECT_EQ(p.z, 1.0f);
  EXPECT_EQ(v_->v_Hand1Offset.x, 1.0f);

  // Halfway: halfway between the start offset and the hand.
  v_->f_HandBlend = 0.5f;
  // A rate of 0 holds the blend at 0.5. Hand 1 goes from z 2 toward 1 and lands on 1.5; hand 2
  // goes from 4 toward 1 and lands on 2.5.
  v_->f_HandBlendRate = 0.0f;
  Run(Tarvek_PlaceHandObjects);
  AI_EvalFunc_OBJGetPosition_C(hand1, &p);
  EXPECT_FLOAT_EQ(p.x, 0.5f);
  EXPECT_FLOAT_EQ(p.z, 1.5f);
  AI_EvalFunc_OBJGetPosition_C(hand2, &p);
  EXPECT_FLOAT_EQ(p.x, -0.5f);
  EXPECT_FLOAT_EQ(p.z, 2.5f);  // from its own start offset
  // The noted offset is the blended position, -0.5, not the -1 where the hand stood before the
  // call.
  EXPECT_FLOAT_EQ(v_->v_Hand2Offset.x, -0.5f);

  // The blend advances by its rate and stops at 1.
  v_->f_HandBlendRate = 100.0f;
  Run(Tarvek_PlaceHandObjects);
  EXPECT_EQ(v_->f_HandBlend, 1.0f);
}

}  // namespace tarvek_frame_test
