// The rope's swing driver: start lock, ramp, phase, crossings, the phase
// sync and the swing position scripts read.
#include <gtest/gtest.h>

#include <cmath>

#include <cstdio>

#include "modifiers/mdf/mdf_data.h"
#include "modifiers/mdf/mdf_rope.h"
#include "platform/message_box.h"

namespace mdf_rope2d_test {

constexpr float kPi = 3.1415927f;

// A rope's driver after its reinit.
Rope2D Driver() { return Rope2D{0, 0, 0, 1, kPi / 4, 0.75f, 1, 0, 0}; }

TEST(Rope2D, AStartWhileStartedWaitsForUnlock) {
  Rope2D r = Driver();
  r.m_fRamp = 0.3f;
  r.m_fPhase = 2.0f;
  r.Start(0, 0);  // direction 0 counts as positive
  EXPECT_EQ(r.m_fPhase, 0.0f);
  EXPECT_EQ(r.m_bStarted, 1);
  EXPECT_EQ(r.m_fRamp, 1.0f);
  r.m_fPhase = 1.0f;
  r.Start(-1, 5.5f);
  EXPECT_EQ(r.m_fPhase, 1.0f);
  EXPECT_EQ(r.m_fRamp, 1.0f);
  r.Unlock();
  r.Start(-1, 5.5f);
  EXPECT_EQ(r.m_fPhase, kPi);  // a negative direction starts at pi
  EXPECT_EQ(r.m_fRamp, 0.0f);
  EXPECT_EQ(r.m_fAccelarationTime, 5.5f);
}

TEST(Rope2D, SetTakesTheRampAndPhaseTimeWithoutTheLock) {
  struct Case {
    float accel, ramp;
    float expectRamp, expectAccel;
  } cases[] = {{2, 0.25f, 0.25f, 2}, {0, 0.25f, 1, 0}, {-1, 0.25f, 1, 0}};
  for (const Case& c : cases) {
    Rope2D r = Driver();
    r.m_bStarted = 1;
    r.Set(1, c.accel, c.ramp, 0.5f);
    EXPECT_EQ(r.m_fRamp, c.expectRamp) << c.accel;
    EXPECT_EQ(r.m_fAccelarationTime, c.expectAccel) << c.accel;
    EXPECT_EQ(r.m_fPhaseTime, 0.5f);
    EXPECT_EQ(r.m_fPhase, 0.0f);
    EXPECT_EQ(r.m_bStarted, 1);
  }
  Rope2D r = Driver();
  r.Set(-1, 0, 0, 1);
  EXPECT_EQ(r.m_fPhase, kPi);
  r.Set(0, 0, 0, 1);
  EXPECT_EQ(r.m_fPhase, 0.0f);
}

TEST(Rope2D, TheRampReachesFullAmplitudeOverTheAccelerationTime) {
  Rope2D r = Driver();
  r.Start(1, 5.5f);
  for (int i = 0; i < 10; ++i) r.Update(0.5f);
  EXPECT_LT(r.m_fRamp, 1.0f);
  EXPECT_FLOAT_EQ(r.m_fValue, std::sin(r.m_fPhase) * r.m_fAmplitude * r.m_fRamp);
  r.Update(0.5f);
  EXPECT_NEAR(r.m_fRamp, 1.0f, 1e-5f);
  // Past the ramp the value is the plain sine (the ramp is not capped).
  r.m_fRamp = 1.0f;
  r.Update(0.25f);
  EXPECT_FLOAT_EQ(r.m_fValue, std::sin(r.m_fPhase) * kPi / 4);
  EXPECT_FLOAT_EQ(r.m_fPhase, 5.75f / 0.75f);
}

TEST(Rope2D, ACrossingIsReportedWhereTheMotionTurnsBack) {
  Rope2D r = Driver();
  r.m_fPhaseTime = 1.0f;
  int crossings = 0;
  // Two full periods in 0.1 steps: four extremes.
  for (int i = 0; i < 126; ++i) {
    r.Update(0.1f);
    crossings += r.m_bCrossed;
  }
  EXPECT_EQ(crossings, 4);
}

// The phase keeps the value; the side of the sine it picks sends the next
// update back the other way.
TEST(Rope2D, SyncPhaseKeepsTheValueAndTurnsTheMotionBack) {
  for (float phase : {0.3f, 1.2f, 2.0f, 3.5f, 5.0f}) {
    Rope2D r = Driver();
    r.m_fPhaseTime = 1.0f;
    r.m_fPhase = phase - 0.02f;
    r.Update(0.01f);
    r.Update(0.01f);
    const float value = r.m_fValue;
    r.m_fPhase = 0;
    r.m_bCrossed = 1;
    r.SyncPhase();
    EXPECT_EQ(r.m_bCrossed, 0);
    EXPECT_NEAR(std::sin(r.m_fPhase) * r.m_fAmplitude, value, 1e-4f) << phase;
    Rope2D a = r;
    a.Update(0.01f);
    EXPECT_EQ(a.m_fValue > value, std::cos(phase) < 0) << phase;
  }
  Rope2D still = Driver();
  still.m_fPhase = 2;
  still.SyncPhase();
  EXPECT_EQ(still.m_fPhase, 0.0f);
}

TEST(Rope2D, ReverseMirrorsThePhaseAboutTheNextQuarter) {
  Rope2D r = Driver();
  r.m_fValue = 0.3f;
  r.m_fPhase = 2.0f;
  r.Reverse();
  EXPECT_EQ(r.m_fPrevValue, 0.3f);
  EXPECT_FLOAT_EQ(r.m_fPhase, 2 * kPi - 2.0f);
}

TEST(Rope2D, SwingPosAtAnExtremeIsOne) {
  MDF_tdst_Rope rope{};
  rope.st_Swing = Driver();
  rope.st_Swing.m_fValue = -kPi / 4;
  EXPECT_FLOAT_EQ(MDF_Rope_GetSwingPos(&rope), -1.0f);
  rope.ul_Flags = MDF_C_Rope_AxisX;
  EXPECT_FLOAT_EQ(MDF_Rope_GetSwingPos(&rope), 1.0f);
  // While ramping, the value is measured against the ramped amplitude.
  rope.ul_Flags = 0;
  rope.st_Swing.m_fRamp = 0.5f;
  rope.st_Swing.m_fValue = kPi / 8;
  EXPECT_FLOAT_EQ(MDF_Rope_GetSwingPos(&rope), 1.0f);
}

TEST(Rope2DDeathTest, RampingWithoutAnAccelerationTimeStops) {
  Rope2D r = Driver();
  r.m_fRamp = 0.5f;
  r.m_fAccelarationTime = 0.0f;
  auto run = [&] {
    plat::SetMessageBoxHook([](const char* text, const char*, u32) {
      fprintf(stderr, "box[%s]", text);
      return plat::kIdOk;
    });
    r.Update(0.1f);
  };
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(255), "box\\[m_fAccelarationTime != 0.0f\\]");
}

}  // namespace mdf_rope2d_test
