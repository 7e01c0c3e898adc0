// The hero's pad tests and stick direction: the input switch, kind matching,
// recent and double events, commands of this frame, button press times from
// the global object, the stick angle with its hold across camera cuts, and
// the input reset.
#include <cmath>

#include "ai/library/ai_obj.h"
#include "models/hero/tarvek_leaf_world.h"

namespace tarvek_input_test {

namespace {

using leaftest::ExpectVec;
using leaftest::V;

// Checks the hero's input queries without a real pad: tests write the recorded input straight into
// the hero's variables, set the clock and read the answer through an out parameter. The clock
// stands at 10.0 until a test moves it, which is why most event times lie just below that. Button
// press times are the exception, as they live in the global object's variable buffer, where
// Pressed writes them and Within asks for them. The stick angle also depends on remembered camera
// axes, so the angle tests that rely on them call Tarvek_fn_ResetInputState before they turn the
// camera.
class TarvekInput : public leaftest::LeafWorld {
 protected:
  void SetUp() override {
    LeafWorld::SetUp();
    LoadLeaf();
  }
  // The press time of a button of a pad in the global object's table.
  void Pressed(i32 button, i32 pad, float at) {
    // The table is found by a raw byte offset into the global object's variables, so 284 has to
    // follow any change of that layout. Elements are addressed by button first and pad second, the
    // reverse of the argument order of Within.
    u8* table = global_->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get() + 284;
    MOD_SetFloat(MOD_Element2D(AI_C_TypeRow_Float, table, button, pad), 0, at);
  }
  i32 Within(i32 pad, i32 button, float seconds) {
    // Starts at -1, which is neither answer, so a procedure that returns without writing its
    // result fails both the 0 and the 1 checks.
    i32 out = -1;
    Tarvek_fn_bWasButtonPressedWithin(hero_, pad, button, seconds, &out);
    return out;
  }
  // Reading 0 takes the first stick's vector and ratio, reading 1 those of the move stick. The
  // start value of -99 lies outside any angle in radians.
  float Angle(i32 reading = 0) {
    float out = -99.0f;
    Tarvek_fn_fGetStickAngle(hero_, reading, &out);
    return out;
  }
  // Turns the camera about the world Z axis.
  void TurnCamera(float angle) { AI_EvalFunc_OBJRotateGlobalZ_C(camera_, angle); }
};

TEST_F(TarvekInput, InputOffSilencesEveryButtonEventAndCommandTestButNotTheStickCone) {
  Tarvek_tdst_Vars* v = Vars();
  // Chosen to satisfy both event queries at time 10.0: the latest event is 0.05 s old, under the
  // limit of 0.5, and the pair is 0.05 s apart, under the limit of 0.2.
  v->i_LastInputEvent = v->i_PrevInputEvent = 3;
  v->af_InputEventTimes[0] = 9.95f;
  v->af_InputEventTimes[1] = 9.9f;
  v->i_LastCommand = 4;
  v->f_LastCommandTime = 10.0f;
  v->i_QueuedCommand = 4;
  v->f_StickRatio = 0.8f;
  v->f_StickAngle = -0.2f;
  Pressed(2, 1, 9.9f);
  auto answers = [&] {
    std::vector<i32> got(10, -1);
    Tarvek_fn_bIsButtonEventRecent(hero_, 0.5f, 3, &got[0]);
    Tarvek_fn_bIsDoubleButtonEvent(hero_, 0.2f, 0.5f, 3, &got[1]);
    Tarvek_fn_bIsCommand(hero_, 4, &got[2]);
    Tarvek_fn_bIsCommandRecent(hero_, 0.0f, 4, &got[3]);
    // Asks for kind 5 while kind 4 is queued, so this entry also relies on 5 matching any recorded
    // kind.
    Tarvek_fn_bIsQueuedCommand(hero_, 5, &got[4]);
    Tarvek_fn_bWasButtonPressedWithin(hero_, 1, 2, 0.3f, &got[5]);
    Tarvek_fn_bIsButtonJustPressed(hero_, 0, 0, &got[6]);
    Tarvek_fn_bIsButtonJustReleased(hero_, 0, 0, &got[7]);
    Tarvek_fn_iIsButtonDown(hero_, 0, 0, &got[8]);
    Tarvek_fn_bIsStickInCone(hero_, 0.3f, 0.25f, 0, &got[9]);
    return got;
  };
  // The three direct button queries answer 0 even with input on. The off switch is thus seen in
  // the first six entries, and the last, the stick cone, stays at 1.
  EXPECT_EQ(answers(), (std::vector<i32>{1, 1, 1, 1, 1, 1, 0, 0, 0, 1}));
  v->b_InputEnabled = 0;
  EXPECT_EQ(answers(), (std::vector<i32>{0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
}

TEST_F(TarvekInput, KindFiveMatchesAnyRecordedKindButNeverNothing) {
  // Kind 0 means nothing was recorded. It fails even against 5, which otherwise matches every
  // stored kind tried here, including 5 itself.
  struct Case {
    i32 stored, asked, expected;
  } cases[] = {{3, 3, 1}, {3, 4, 0}, {3, 5, 1}, {4, 5, 1}, {0, 5, 0}, {5, 5, 1}, {0, 3, 0}};
  Tarvek_tdst_Vars* v = Vars();
  for (const Case& c : cases) {
    v->i_LastCommand = v->i_QueuedCommand = v->i_LastInputEvent = c.stored;
    // The event carries the current time, so its age is 0 and the kind alone decides the answer.
    v->af_InputEventTimes[0] = 10.0f;
    i32 command = -1, queued = -1, event = -1;
    Tarvek_fn_bIsCommand(hero_, c.asked, &command);
    Tarvek_fn_bIsQueuedCommand(hero_, c.asked, &queued);
    Tarvek_fn_bIsButtonEventRecent(hero_, 1.0f, c.asked, &event);
    EXPECT_EQ(command, c.expected) << c.stored << " " << c.asked;
    EXPECT_EQ(queued, c.expected) << c.stored << " " << c.asked;
    EXPECT_EQ(event, c.expected) << c.stored << " " << c.asked;
  }
}

TEST_F(TarvekInput, ACommandWithNoTimeCountsOnlyInTheFrameItWasRecorded) {
  Tarvek_tdst_Vars* v = Vars();
  v->i_LastCommand = 3;
  v->f_LastCommandTime = 10.0f;
  // With a time of zero or less the command must carry exactly the current time, so 10.02 already
  // fails. With 0.3 s an age of 0.02 counts and an age of 0.4 does not.
  struct Case {
    float now, seconds;
    i32 expected;
  } cases[] = {{10.0f, 0.0f, 1}, {10.02f, 0.0f, 0}, {10.0f, -1.0f, 1}, {10.02f, 0.3f, 1}, {10.4f, 0.3f, 0}};
  for (const Case& c : cases) {
    Now(c.now);
    i32 out = -1;
    Tarvek_fn_bIsCommandRecent(hero_, c.seconds, 3, &out);
    EXPECT_EQ(out, c.expected) << c.now << " " << c.seconds;
  }
}

TEST_F(TarvekInput, AButtonPressCountsStrictlyWithinTheTimeFromTheGlobalTable) {
  // The press is stamped at 10.0: at 10.29 it is 0.29 s old and counts, at 10.3 the 0.3 s are used
  // up.
  Pressed(2, 1, 10.0f);
  Now(10.29f);
  EXPECT_EQ(Within(1, 2, 0.3f), 1);
  Now(10.3f);
  EXPECT_EQ(Within(1, 2, 0.3f), 0);
  // Another pad or button keeps its own time.
  Now(10.1f);
  // The press on pad 1, button 2 is only 0.1 s old here, so a lookup that mixed up pads or buttons
  // would find it and answer 1.
  EXPECT_EQ(Within(0, 2, 0.3f), 0);
  EXPECT_EQ(Within(1, 3, 0.3f), 0);
  // Outside the table's dimensions nothing is read.
  EXPECT_EQ(Within(2, 2, 100.0f), 0);
  // The window of 100 s rules out age as the reason for the answer: at 10.1 even a stored time of
  // 0 would count, so the 0 comes from the index check.
  EXPECT_EQ(Within(1, 8, 100.0f), 0);
  EXPECT_EQ(Within(-1, 2, 100.0f), 0);
}

TEST_F(TarvekInput, WithoutAButtonTableNoPressCounts) {
  // The global object answers with another model: no table to read.
  Bind(leaftest::kGlobalObject, Loose());
  // The counter moves on after the new binding, as it also does in the pivot fixture after its
  // camera is registered.
  WOR_gi_LoadCounter++;
  EXPECT_EQ(Within(1, 2, 100.0f), 0);
}

TEST_F(TarvekInput, ADoubleEventNeedsTwoEqualMatchingEventsCloseTogetherAndRecent) {
  // Each failing row breaks one condition. Kinds 3 and 4 differ, though 5 matches both; 9.9 and
  // 9.6 are 0.3 s apart; 9.4 is 0.6 s old; a pair of zeros is no event; and kind 4 was not the one
  // recorded.
  struct Case {
    i32 last, previous;
    float lastAt, previousAt;
    i32 kind, expected;
  } cases[] = {
      {3, 3, 9.9f, 9.8f, 3, 1},  {3, 3, 9.9f, 9.8f, 5, 1},  {3, 4, 9.9f, 9.8f, 5, 0}, {3, 3, 9.9f, 9.6f, 3, 0},
      {3, 3, 9.4f, 9.3f, 3, 0},  {0, 0, 9.9f, 9.8f, 5, 0},  {3, 3, 9.9f, 9.8f, 4, 0},
  };
  Tarvek_tdst_Vars* v = Vars();
  for (const Case& c : cases) {
    v->i_LastInputEvent = c.last;
    v->i_PrevInputEvent = c.previous;
    v->af_InputEventTimes[0] = c.lastAt;
    v->af_InputEventTimes[1] = c.previousAt;
    i32 out = -1;
    // The first number, 0.2, limits the gap between the two events; the second, 0.5, limits the
    // age of the latest one.
    Tarvek_fn_bIsDoubleButtonEvent(hero_, 0.2f, 0.5f, c.kind, &out);
    EXPECT_EQ(out, c.expected) << c.last << " " << c.previous << " " << c.lastAt << " " << c.previousAt;
  }
}

TEST_F(TarvekInput, TheStickConeReadsTheChosenReading) {
  Tarvek_tdst_Vars* v = Vars();
  v->f_StickRatio = 0.9f;
  v->f_StickAngle = 0.1f;
  v->f_MoveStickRatio = 0.2f;
  v->f_MoveStickAngle = 0.1f;
  // Both readings have the angle 0.1, so the move stick fails on its ratio alone: 0.2 against the
  // required 0.25. The narrow query fails because an angle equal to the cone's limit is already
  // outside.
  i32 first = -1, second = -1, narrow = -1;
  Tarvek_fn_bIsStickInCone(hero_, 0.5f, 0.25f, 0, &first);
  Tarvek_fn_bIsStickInCone(hero_, 0.5f, 0.25f, 1, &second);
  Tarvek_fn_bIsStickInCone(hero_, 0.1f, 0.25f, 0, &narrow);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(narrow, 0);
  // The angle is the chosen reading's too: the move stick pushed as far,
  // but outside the cone.
  v->f_MoveStickRatio = 0.9f;
  v->f_MoveStickAngle = -0.7f;
  Tarvek_fn_bIsStickInCone(hero_, 0.5f, 0.25f, 0, &first);
  Tarvek_fn_bIsStickInCone(hero_, 0.5f, 0.25f, 1, &second);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
  v->f_MoveStickAngle = -0.3f;  // within the cone on the negative side
  Tarvek_fn_bIsStickInCone(hero_, 0.5f, 0.25f, 1, &second);
  EXPECT_EQ(second, 1);
}

TEST_F(TarvekInput, AStickInTheDeadZoneAnswersZeroAndTakesTheCameraAxes) {
  Tarvek_tdst_Vars* v = Vars();
  v->f_StickRatio = 0.24f;
  v->v_StickInput = V{1, 0, 0};
  // A hold and a remembered angle are planted to show that the dead zone treats them differently:
  // the hold is dropped, the angle 0.7 is kept.
  v->b_StickHold = 1;
  v->f_LastStickAngle = 0.7f;
  // The camera has to turn before the query, otherwise axes left from earlier could equal the
  // fresh ones.
  TurnCamera(0.3f);
  EXPECT_EQ(Angle(), 0.0f);
  V x, sight;
  AI_EvalFunc_OBJGetHorizontal_C(camera_, &x);
  AI_EvalFunc_OBJGetSight_C(camera_, &sight);
  ExpectVec(v->v_CamAxisX, x);
  ExpectVec(v->v_CamSight, sight);
  EXPECT_EQ(v->b_StickHold, 0);
  EXPECT_EQ(v->f_LastStickAngle, 0.7f);
}

TEST_F(TarvekInput, TheStickAngleIsMeasuredFromTheStickDirectionToTheHerosFacing) {
  Tarvek_tdst_Vars* v = Vars();
  v->f_InputResetTime = 0.0f;
  // The reset takes the current camera axes as the reference, so the unturned camera is not
  // mistaken for a cut at 11.0.
  Tarvek_fn_ResetInputState(hero_);
  Now(11.0f);
  v->f_StickRatio = 1.0f;
  // Camera and hero unturned: the stick's X is the camera's X axis, the
  // hero faces (0, -1, 0); the hero's sight lies a quarter turn clockwise.
  v->v_StickInput = V{1, 0, 0};
  EXPECT_NEAR(Angle(), -1.5707964f, 1e-6f);
  EXPECT_EQ(v->f_LastStickAngle, Angle());
  // The stick now points where the hero faces, so the angle is 0. The sign follows the turn from
  // stick to facing: clockwise from +x is negative above, counter-clockwise from -x is positive
  // below.
  v->v_StickInput = V{0, -1, 0};
  EXPECT_NEAR(Angle(), 0.0f, 1e-6f);
  // The second reading uses the second stick vector and ratio.
  v->f_MoveStickRatio = 1.0f;
  v->v_MoveStickInput = V{-1, 0, 0};
  EXPECT_NEAR(Angle(1), 1.5707964f, 1e-6f);
}

TEST_F(TarvekInput, ACameraCutHoldsTheAngleUntilTheStickMoves) {
  Tarvek_tdst_Vars* v = Vars();
  Tarvek_fn_ResetInputState(hero_);
  // One second after the reset, since cuts are ignored during its first half second.
  Now(11.0f);
  v->f_StickRatio = 1.0f;
  v->v_StickInput = V{1, 0, 0};
  const float before = Angle();
  TurnCamera(1.5707964f);
  // The cut: the previous answer, the stick remembered, the turn rate cleared.
  EXPECT_EQ(Angle(), before);
  EXPECT_EQ(v->b_StickHold, 1);
  EXPECT_EQ(v->f_TurnRate, 0.0f);
  ExpectVec(v->v_HeldStick, V{1, 0, 0});
  // A stick held still (within 0.1) keeps it.
  v->v_StickInput = V{1.0f, 0.09f, 0};
  EXPECT_EQ(Angle(), before);
  EXPECT_EQ(v->b_StickHold, 1);
  // A stick moved by more releases it: the new camera turns the answer.
  v->v_StickInput = V{1.0f, 0.2f, 0};
  const float after = Angle();
  // The camera's quarter turn accounts for about 1.57 and the stick's shift from (1, 0) to (1,
  // 0.2) for about 0.2 either way, so the change stays above 1 whichever way the two combine.
  EXPECT_GT(std::fabs(after - before), 1.0f);
  EXPECT_EQ(v->b_StickHold, 0);
  EXPECT_EQ(v->f_LastStickAngle, after);
}

TEST_F(TarvekInput, NoCutIsSeenWithinHalfASecondOfAReset) {
  Tarvek_tdst_Vars* v = Vars();
  Tarvek_fn_ResetInputState(hero_);
  v->f_StickRatio = 1.0f;
  v->v_StickInput = V{1, 0, 0};
  const float before = Angle();
  TurnCamera(1.5707964f);
  // 0.49 s after the reset at 10.0, so the quarter turn of the camera goes straight into the angle
  // instead of starting a hold.
  Now(10.49f);
  const float turned = Angle();
  EXPECT_EQ(v->b_StickHold, 0);
  EXPECT_GT(std::fabs(turned - before), 1.0f);
  // From 0.5 s on a cut is seen again.
  TurnCamera(1.5707964f);
  Now(10.5f);
  // The camera has turned once more, yet the angle found at 10.49 is returned: the hold keeps the
  // last computed answer, not the one from before the first turn.
  EXPECT_EQ(Angle(), turned);
  EXPECT_EQ(v->b_StickHold, 1);
}

TEST_F(TarvekInput, TheStickWorldDirectionIsFlatAndUnit) {
  // The upward part is dropped and the rest brought to length 1. The stick's Y of 0.5 becomes (0,
  // 1, 0), and the camera's quarter turn carries that to (-1, 0, 0).
  Vars()->v_StickInput = V{0, 0.5f, 0.5f};
  TurnCamera(1.5707964f);
  V out;
  Tarvek_fn_vGetStickWorldDirection(hero_, &out);
  ExpectVec(out, V{-1, 0, 0}, 1e-6f);
}

TEST_F(TarvekInput, TheResetClearsTheInputStateAndStampsTheTime) {
  Tarvek_tdst_Vars* v = Vars();
  const V junk{1, 2, 3};
  // Every field that must be cleared is first filled with something else, down to the unused
  // bytes, because a fresh hero could hold zeros already.
  v->v_StickInput = v->v_MoveStickInput = v->v_AuxInput = v->v_PrevAuxInput = junk;
  std::memset(v->uc_Unused1800, 0x7f, sizeof(v->uc_Unused1800));
  v->f_StickRatio = v->f_MoveStickRatio = v->f_StickAngle = v->f_MoveStickAngle = v->f_StickWorldAngle = 1.0f;
  v->f_AuxInputValue = v->f_PrevAuxInputValue = v->f_PrevStickRatio = v->f_InputEventAngle = 1.0f;
  v->i_QueuedCommand = v->i_LastCommand = v->i_LastInputEvent = v->i_PrevInputEvent = 3;
  v->af_InputEventTimes[0] = v->af_InputEventTimes[1] = v->f_LastCommandTime = 9.0f;
  v->i_HangCornerPending = v->b_TimeEffectFlag = 1;
  // Two fields go against the pattern: the turn rate is set to 1 instead of 0, and the last stick
  // angle of 0.5 survives the reset.
  v->f_TurnRate = 0.0f;
  v->f_LastStickAngle = 0.5f;
  // Turned after the axes may have been remembered, so the final check shows that the reset takes
  // them from the camera as it stands now.
  TurnCamera(0.4f);
  Now(12.5f);
  Tarvek_fn_ResetInputState(hero_);
  for (const V* z : {&v->v_StickInput, &v->v_MoveStickInput, &v->v_AuxInput, &v->v_PrevAuxInput})
    ExpectVec(*z, V{0, 0, 0});
  for (u8 b : v->uc_Unused1800) EXPECT_EQ(b, 0);
  for (float f : {v->f_StickRatio, v->f_MoveStickRatio, v->f_StickAngle, v->f_MoveStickAngle, v->f_StickWorldAngle,
                  v->f_AuxInputValue, v->f_PrevAuxInputValue, v->f_PrevStickRatio, v->f_InputEventAngle,
                  v->af_InputEventTimes[0], v->af_InputEventTimes[1], v->f_LastCommandTime})
    EXPECT_EQ(f, 0.0f);
  for (i32 i : {v->i_QueuedCommand, v->i_LastCommand, v->i_LastInputEvent, v->i_PrevInputEvent,
                v->i_HangCornerPending, v->b_TimeEffectFlag})
    EXPECT_EQ(i, 0);
  EXPECT_EQ(v->f_TurnRate, 1.0f);
  // Both stamps take the reset's own time; the stick angle's half second without cuts is counted
  // from a reset.
  EXPECT_EQ(v->f_InputResetTime, 12.5f);
  EXPECT_EQ(v->f_LastInputResetTime, 12.5f);
  EXPECT_EQ(v->f_LastStickAngle, 0.5f);
  V x;
  AI_EvalFunc_OBJGetHorizontal_C(camera_, &x);
  ExpectVec(v->v_CamAxisX, x);
}

}  // namespace

}  // namespace tarvek_input_test
