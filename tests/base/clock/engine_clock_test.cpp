/*
 * Runs the engine clock on a counter the tests move by hand, so every frame length is exact and no
 * test has to wait. The fixture puts ScriptedTicks under Stopwatch and resets the TIM_ globals;
 * Frame then moves the counter and calls TIM_Update, after which the tests read the ENG_ and TIM_
 * results. Those globals outlive each test, so SetUp has to restore the ones a test may change.
 * The last test drives a Stopwatch directly, without the fixture.
 */
#include "base/clock/engine_clock.h"

#include <gtest/gtest.h>

#include <vector>

#include "ai/interp/ai.h"
#include "base/system/clock.h"

namespace engine_clock_test {

namespace {

// ScriptedTicks takes no argument, so the counter has to be a global that it can read and the
// tests can move.
u64 g_ticks = 0;
u64 ScriptedTicks() { return g_ticks; }

// The engine clock on a scripted counter: each frame advances it by a given
// number of microseconds.
class EngineClockTest : public testing::Test {
 protected:
  void SetUp() override {
    perMicro = zor::Clock::GetInstance()->GetTicksPerMicrosecond();
    g_ticks = 5000 * perMicro;  // any start
    // Set before TIM_Init, so that the stopwatch it restarts takes its starting point from g_ticks
    // and not from the real counter.
    Stopwatch::SetTickSource(&ScriptedTicks);
    TIM_Init();
    TIM_gf_TimeFactor = 1.0f;
    TIM_gf_SyncTime = TIM_gf_SyncPrevious = 0.0f;
    TIM_gb_ReuseFrameTime = 0;
    AI_gll_PauseStartTicks = -1;
  }
  void TearDown() override { Stopwatch::SetTickSource(nullptr); }

  void Frame(i64 micro) {
    g_ticks += static_cast<u64>(micro) * perMicro;
    TIM_Update();
  }

  u64 perMicro = 0;
};

TEST_F(EngineClockTest, FrameTimesAreWholeMillisecondsWithTheRemainderCarried) {
  // Each elapsed time is rounded to whole milliseconds and the rounding error is summed. In the
  // third row the errors reach 400 + 400 + 400 = 1200 us, so one millisecond moves into the frame
  // and 200 us stay.
  struct Step { i64 elapsed; i64 frame; i64 remainder; } steps[] = {
      {16400, 16000, 400},
      {16400, 16000, 800},
      {16400, 17000, 200},
      {16600, 17000, -200},  // rounds up; a negative remainder is kept
      {15000, 15000, -200},
      {300, 1000, 100},      // below the minimum; the 300 us still count
      {2000000, 100000, 100},  // a stall is cut to 100 ms
  };
  i64 time = 0;
  for (const Step& s : steps) {
    Frame(s.elapsed);
    time += s.frame;
    EXPECT_EQ(ENG_gll_FrameMicro, s.frame) << s.elapsed;
    EXPECT_EQ(TIM_gll_Remainder, s.remainder) << s.elapsed;
    EXPECT_FLOAT_EQ(ENG_gf_FrameTime, static_cast<float>(s.frame) * 1e-6f) << s.elapsed;
    EXPECT_EQ(ENG_gf_RealFrameTime, ENG_gf_FrameTime);
    EXPECT_EQ(ENG_gll_TimeMicro, time);
  }
  EXPECT_FLOAT_EQ(ENG_gf_GameTime, static_cast<float>(time) * 1e-6f);
  // The raw interval is kept: the 100 ms cut applies to the frame, not to the two readings.
  EXPECT_EQ(TIM_gll_Now - TIM_gll_Previous, 2000000);
}

TEST_F(EngineClockTest, TimeFactorScalesTheGameButNotTheRealFrameTime) {
  TIM_gf_TimeFactor = 0.5f;
  Frame(20000);
  EXPECT_EQ(ENG_gll_FrameMicro, 10000);
  EXPECT_FLOAT_EQ(ENG_gf_FrameTime, 0.01f);
  EXPECT_FLOAT_EQ(ENG_gf_RealFrameTime, 0.02f);
  Frame(20000);
  EXPECT_EQ(ENG_gll_TimeMicro, 20000);
  TIM_gf_TimeFactor = 2.0f;
  Frame(2000000);  // the 100 ms clamp comes before the factor
  EXPECT_EQ(ENG_gll_FrameMicro, 200000);
  EXPECT_FLOAT_EQ(ENG_gf_FrameTime, 0.2f);
  EXPECT_FLOAT_EQ(ENG_gf_RealFrameTime, 0.1f);
}

TEST_F(EngineClockTest, OutsideTimeSourceDrivesTheFrame) {
  // A non-zero sync time takes over from the counter: 1.0 - 0.75 = 0.25 s, or 250000 us.
  TIM_gf_SyncTime = 1.0f;
  TIM_gf_SyncPrevious = 0.75f;
  Frame(16000);  // the counter is not used
  EXPECT_EQ(ENG_gll_FrameMicro, 250000);  // not cut to 100 ms for the game time
  EXPECT_FLOAT_EQ(ENG_gf_FrameTime, 0.1f);
  EXPECT_EQ(TIM_gf_SyncPrevious, 1.0f);
  EXPECT_EQ(ENG_gll_TimeMicro, 250000);

  TIM_gf_SyncTime = 0.5f;  // moving backwards
  Frame(16000);
  EXPECT_EQ(ENG_gll_FrameMicro, 1000);
  EXPECT_EQ(TIM_gf_SyncPrevious, 0.5f);
  EXPECT_EQ(TIM_gll_Remainder, 0);  // the counter's rounding is left alone
}

TEST_F(EngineClockTest, ReusedFrameTimeRepeatsThePreviousFrameOnce) {
  Frame(33000);
  TIM_gb_ReuseFrameTime = 1;
  Frame(2000000);  // a long load
  EXPECT_EQ(ENG_gll_FrameMicro, 33000);
  EXPECT_EQ(TIM_gb_ReuseFrameTime, 0);
  // Gives 16000, so the long load was consumed by the reused frame and does not show up here as a
  // 100 ms stall.
  Frame(16000);
  EXPECT_EQ(ENG_gll_FrameMicro, 16000);
}

TEST_F(EngineClockTest, InitAndResetRestartTheStopwatch) {
  Frame(50300);
  TIM_Reset();
  EXPECT_EQ(ENG_gll_TimeMicro, 0);
  EXPECT_EQ(TIM_gll_Now, 0);
  EXPECT_EQ(TIM_gll_Remainder, 300);  // only the initialisation clears it
  TIM_Init();
  EXPECT_EQ(TIM_gll_Remainder, 0);
  Frame(16000);
  EXPECT_EQ(TIM_gll_Now, 16000);
  EXPECT_EQ(TIM_GetSeconds(), static_cast<float>(0.016));
  // No TIM_Update follows, so TIM_GetSeconds must read the stopwatch itself: 16 + 4 = 20 ms.
  g_ticks += 4000 * perMicro;
  EXPECT_FLOAT_EQ(TIM_GetSeconds(), 0.02f);
}

TEST_F(EngineClockTest, PlayTimeSkipsPausesAndNeverGoesNegative) {
  Frame(100000);
  TIM_ResetPlayTime();
  EXPECT_EQ(TIM_GetPlayTime(), 0);
  for (int i = 0; i < 25; ++i) Frame(100000);  // 2.5 s
  EXPECT_EQ(TIM_GetPlayTime(), 2);

  AI_gll_PauseStartTicks = ENG_gll_TimeMicro;  // a pause begins
  for (int i = 0; i < 30; ++i) Frame(100000);
  EXPECT_EQ(TIM_GetPlayTime(), 2);
  AI_gll_PauseStartTicks = -1;

  TIM_SetPlayTime(100);
  EXPECT_EQ(TIM_GetPlayTime(), 100);
  Frame(100000);
  EXPECT_EQ(TIM_GetPlayTime(), 100);
  // With the frame above this makes ten of 100 ms, exactly the one second that turns 100 into 101.
  for (int i = 0; i < 9; ++i) Frame(100000);
  EXPECT_EQ(TIM_GetPlayTime(), 101);

  TIM_gll_PlayBase = ENG_gll_TimeMicro + 5000000;  // base ahead of the clock
  TIM_gll_PlayAccumulated = 0;
  EXPECT_EQ(TIM_GetPlayTime(), 0);
  EXPECT_EQ(&ENG_gll_PlayTimeBase, &TIM_gll_PlayBase);
}

TEST(Stopwatch, AccumulatesAcrossStarts) {
  Stopwatch::SetTickSource(&ScriptedTicks);
  g_ticks = 100;
  Stopwatch w;
  EXPECT_EQ(w.GetTicks(), 0u);
  w.Start();
  g_ticks = 150;
  EXPECT_EQ(w.GetTicks(), 50u);
  // Stops the watch by hand with 50 ticks banked. The next Start, at 400, adds to them: 50 + 10 =
  // 60 at 410. Restart drops the bank.
  w.b_Running = 0;
  w.ull_Accumulated = 50;
  g_ticks = 400;
  EXPECT_EQ(w.GetTicks(), 50u);
  w.Start();
  g_ticks = 410;
  EXPECT_EQ(w.GetTicks(), 60u);
  w.Restart();
  g_ticks = 415;
  EXPECT_EQ(w.GetTicks(), 5u);
  Stopwatch::SetTickSource(nullptr);
}

}  // namespace

}  // namespace engine_clock_test
