// The linked turner: the angle from a progress or a step, the limits and
// their flags, the saved state, the set-up and the leave.
#include <cmath>

#include "ai/library/ai_fact.h"
#include "models/mechanisms/io_world.h"
#include "models/mechanisms/io_linked_turner/io_linked_turner.h"

namespace io_linked_turner_test {

namespace {

using iotest::F;
using iotest::Strings;
using iotest::U;
using iotest::W;

constexpr u32 kMessages = 0x330009ECu, kInit = 0x330009F1u, kLeave = 0x330009F2u;
constexpr i32 kOwner = 0x2C1C;
constexpr float kDeg = 0.017453f;
const std::string kNoOwner =
    "AIC_ReportError The Owner's Key is not set. The object will not be where it is currently, but will be replace "
    "to it's original position ";

class Turner : public iotest::IoWorld {
 protected:
  void LoadTurner(std::map<std::string, std::vector<u32>> initial = {}, i32 hubEnabled = 1) {
    initial.try_emplace("mk_owner", std::vector<u32>{U(kOwner)});
    initial.try_emplace("mi_AngleFactor", std::vector<u32>{1});
    LoadIo(IOTURNER_gst_Model, initial,
           {{kMessages, MOD_Native<IO_LinkedTurner_HandleMessages>},
            {kInit, MOD_Native<IO_LinkedTurner_Init>},
            {kLeave, MOD_Native<IO_LinkedTurner_Leave>}},
           {kInit, 0, 0, 0, 0}, hubEnabled);
    turner_ = hero_;
    Unmark(turner_);
    const MATH_tdst_Vector sight{0.0f, -1.0f, 0.0f}, up{0, 0, 1};
    AI_EvalFunc_OBJOrientBySight_C(turner_, &sight, &up);
    calls_.Clear();
    Step();
    Instance()->apst_Tracks[0] = Function(kMessages);
  }
  void Turn(i32 type, float value) {
    AI_tdst_Message m = MOD_NewMessage();
    m.i_Id = 213;
    m.i_Type = type;
    m.f_Float1 = value;
    AI_EvalFunc_MSGSend_C(turner_, &m);
    Step();
  }
  float Angle() { return MOD_GetFloat(Buf(), IOTURNER_C_Angle); }
  i32 Flags() { return MOD_GetInt(Buf(), IOTURNER_C_TurnFlags); }
  MATH_tdst_Vector Sight() {
    MATH_tdst_Vector s;
    AI_EvalFunc_OBJGetSight_C(turner_, &s);
    return s;
  }
  OBJ_tdst_GameObject* turner_ = nullptr;
};

// Progress 0 and 1 give factor x min and factor x max; the limits then apply
// to the scaled angle.
TEST_F(Turner, ProgressGivesTheScaledAngleWithinTheLimits) {
  struct Case {
    i32 factor;
    float progress;
    float angle;  // degrees
    i32 flags;
  } cases[] = {
      {1, 0.0f, -30.0f, 0x4},  {1, 1.0f, 60.0f, 0x2},  {1, 0.5f, 15.0f, 0x1},
      {2, 0.5f, 30.0f, 0x1},   {2, 1.0f, 60.0f, 0x2},  // 120 is limited to 60
      {-1, 1.0f, -30.0f, 0x4},                         // -60 is limited to -30
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.factor << " " << c.progress);
    AI_FactoryReset(1);
    LoadTurner({{"mf_MaxAngle", {F(60.0f)}}, {"mf_MinAngle", {F(-30.0f)}}, {"mi_AngleFactor", {U(c.factor)}}});
    Turn(1, c.progress);
    EXPECT_NEAR(Angle(), c.angle * kDeg, 1e-5f);
    EXPECT_EQ(Flags(), c.flags);
  }
}

// Steps add factor x value; a step past a limit stops on it, sets its flag
// and clears 0x1; a step back inside clears the limit flag again.
TEST_F(Turner, StepsStopAtTheLimits) {
  LoadTurner({{"mf_MaxAngle", {F(90.0f)}}, {"mf_MinAngle", {F(-90.0f)}}, {"mi_AngleFactor", {2}}});
  const float max = 90.0f * kDeg;
  Turn(3, 0.5f);
  EXPECT_FLOAT_EQ(Angle(), 1.0f);
  EXPECT_EQ(Flags(), 0x1);
  Turn(3, 0.5f);
  EXPECT_FLOAT_EQ(Angle(), max);
  EXPECT_EQ(Flags(), 0x2);
  Turn(3, -0.1f);
  EXPECT_FLOAT_EQ(Angle(), max - 0.2f);
  EXPECT_EQ(Flags(), 0x1);
  Turn(3, -5.0f);
  EXPECT_FLOAT_EQ(Angle(), -max);
  EXPECT_EQ(Flags(), 0x4);
  // A zero step: not turning.
  Turn(3, 0.0f);
  EXPECT_EQ(Flags(), 0x4);
  // Another type: reported, the angle only re-limited.
  calls_.Clear();
  Turn(2, 3.0f);
  EXPECT_FLOAT_EQ(Angle(), -max);
  EXPECT_EQ(calls_.Named("AIC_ReportError").size(), 1u);
  // Inside the limits and turning, another type counts as a value of 0: the
  // turner stops turning where it is.
  Turn(3, 0.5f);
  EXPECT_EQ(Flags(), 0x1);
  Turn(2, 3.0f);
  EXPECT_FLOAT_EQ(Angle(), 1.0f - max);
  EXPECT_EQ(Flags(), 0);
}

// Both limits 0: any angle, the limit flags keep their values.
TEST_F(Turner, NoLimitsAcceptAnyAngle) {
  LoadTurner();
  MOD_SetInt(Buf(), IOTURNER_C_TurnFlags, 0x6);
  Turn(3, 10.0f);
  EXPECT_FLOAT_EQ(Angle(), 10.0f);
  EXPECT_EQ(Flags(), 0x6);  // 0x1 is not set while a limit flag is
  MOD_SetInt(Buf(), IOTURNER_C_TurnFlags, 0);
  Turn(3, -25.0f);
  EXPECT_FLOAT_EQ(Angle(), -15.0f);
  EXPECT_EQ(Flags(), 0x1);
}

// The object faces its base sight turned by -angle about the vertical.
TEST_F(Turner, TheObjectTurnsWithTheAngle) {
  LoadTurner({{"mf_MaxAngle", {F(180.0f)}}, {"mf_MinAngle", {F(-180.0f)}}});
  Turn(3, 0.5f);
  const MATH_tdst_Vector s = Sight();
  EXPECT_NEAR(s.x, -std::sin(0.5f), 1e-5f);
  EXPECT_NEAR(s.y, -std::cos(0.5f), 1e-5f);
}

// Saved by owner key, the angle and flags come back at set-up (in radians,
// the limits converted once); without a key it starts at 0 and both the
// save and the load report it.
TEST_F(Turner, TheStateSurvivesALoad) {
  LoadTurner({{"mf_MaxAngle", {F(90.0f)}}, {"mf_MinAngle", {F(-90.0f)}}});
  Turn(3, 0.4f);
  AI_tdst_Message m = MOD_NewMessage();
  m.i_Id = 7;
  m.i_Type = 1;
  AI_EvalFunc_MSGSend_C(turner_, &m);
  Step();
  LoadTurner({{"mf_MaxAngle", {F(90.0f)}}, {"mf_MinAngle", {F(-90.0f)}}});
  EXPECT_FLOAT_EQ(Angle(), 0.4f);
  EXPECT_EQ(Flags(), 0x1);
  EXPECT_FLOAT_EQ(MOD_GetFloat(Buf(), IOTURNER_C_MaxAngle), 90.0f * kDeg);
  EXPECT_NEAR(Sight().x, -std::sin(0.4f), 1e-5f);

  AI_FactoryReset(1);
  LoadTurner({{"mk_owner", {U(-1)}}, {"mf_Angle", {F(0.0f)}}});
  EXPECT_EQ(Angle(), 0.0f);
  EXPECT_EQ(calls_.Named("AIC_ReportError"), Strings{kNoOwner + W(turner_)});
  calls_.Clear();
  IO_LinkedTurner_fn_SaveState(turner_);
  EXPECT_EQ(calls_.Named("AIC_ReportError"), Strings{kNoOwner + W(turner_)});
  EXPECT_FALSE(AI_EvalFunc_FACTFind_C(static_cast<u32>(-1)));
}

// A saved angle that is not a number leaves the rest state.
TEST_F(Turner, ANonFiniteSavedAngleIsIgnored) {
  AI_EvalFunc_FACTAttach_C(static_cast<u32>(kOwner));
  AI_EvalFunc_FACTSetInteger_C(0x2);
  const MATH_tdst_Vector bad{std::nanf(""), 0.0f, 0.0f};
  AI_EvalFunc_FACTSetPosition_C(&bad);
  LoadTurner({{"mf_MaxAngle", {F(90.0f)}}});
  EXPECT_EQ(Angle(), 0.0f);
  EXPECT_EQ(Flags(), 0);
}

// A message value that is not a number, within limits or without, leaves
// the angle, the flags and the facing as they were, with a report.
TEST_F(Turner, ANonNumberValueLeavesTheTurnerAsItWas) {
  struct Case {
    float max, min;
    i32 type;
  } cases[] = {{90.0f, -90.0f, 3}, {90.0f, -90.0f, 1}, {0.0f, 0.0f, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.max);
    SCOPED_TRACE(c.type);
    AI_FactoryReset(1);
    LoadTurner({{"mf_MaxAngle", {F(c.max)}}, {"mf_MinAngle", {F(c.min)}}});
    Turn(3, 0.3f);
    MOD_SetInt(Buf(), IOTURNER_C_TurnFlags, 0x7);
    const MATH_tdst_Vector before = Sight();
    calls_.Clear();
    Turn(c.type, std::nanf(""));
    EXPECT_FLOAT_EQ(Angle(), 0.3f);
    EXPECT_EQ(Flags(), 0x7);
    EXPECT_FLOAT_EQ(Sight().x, before.x);
    EXPECT_EQ(calls_.Named("AIC_ReportError").size(), 1u);
  }
}

// Leaving (message 7 type 5 runs it at once) unregisters as type 2 while the
// hub is on and saves.
TEST_F(Turner, LeavingUnregistersAndSaves) {
  LoadTurner();
  IO_ListenerHub_RegisterObject(hub_, 2, turner_);
  MOD_SetFloat(Buf(), IOTURNER_C_Angle, 0.7f);
  AI_tdst_Message m = MOD_NewMessage();
  m.i_Id = 7;
  m.i_Type = 5;
  AI_EvalFunc_MSGSend_C(turner_, &m);
  calls_.Clear();
  Step();
  EXPECT_TRUE(Registry().empty());
  EXPECT_EQ(calls_.Named("IO_LinkedTurner_fn_SaveState"), Strings{"IO_LinkedTurner_fn_SaveState " + W(turner_)});
  ASSERT_TRUE(AI_EvalFunc_FACTFind_C(static_cast<u32>(kOwner)));
  MATH_tdst_Vector saved;
  AI_EvalFunc_FACTGetPosition_C(&saved);
  EXPECT_EQ(saved.x, 0.7f);
}

}  // namespace

}  // namespace io_linked_turner_test
