#include "base/clock/engine_clock.h"

#include <cstdlib>

#include "ai/interp/ai.h"
#include "base/system/clock.h"

Stopwatch TIM_gst_Stopwatch;

i64 TIM_gll_Now = 0;
i64 TIM_gll_Previous = 0;
i64 ENG_gll_FrameMicro = 0;
i64 TIM_gll_Remainder = 0;
i64 ENG_gll_TimeMicro = 0;
float ENG_gf_FrameTime = 0.0f;
float ENG_gf_RealFrameTime = 0.0f;
float ENG_gf_GameTime = 0.0f;
float TIM_gf_SyncTime = 0.0f;
float TIM_gf_SyncPrevious = 0.0f;
i32 TIM_gb_ReuseFrameTime = 0;
float TIM_gf_TimeFactor = 1.0f;
i64 TIM_gll_PlayAccumulated = 0;
i64 TIM_gll_PlayBase = 0;
i64 TIM_gll_TestFrameMicro = 0;

i64& TIM_gll_StopwatchMicro = TIM_gll_Now;
i64& ENG_gll_PlayTimeBase = TIM_gll_PlayBase;
i32 ENG_gi_PauseCount = 0;
i64 ENG_gll_PausedTicks = 0;

namespace {
u64 StopwatchMicro() {
  u64 ticks = TIM_gst_Stopwatch.GetTicks();
  u64 perMicro = zor::Clock::GetInstance()->GetTicksPerMicrosecond();
  return perMicro ? ticks / perMicro : 0;
}
}  // namespace

float TIM_GetSeconds() { return static_cast<float>(static_cast<double>(StopwatchMicro()) * 1e-6); }

// The reset keeps the rounding remainder; only the initialisation clears it.
void TIM_Reset() {
  TIM_gst_Stopwatch.Restart();
  ENG_gll_FrameMicro = 0;
  TIM_gll_Now = 0;
  TIM_gll_Previous = 0;
  ENG_gll_TimeMicro = 0;
  TIM_gll_PlayAccumulated = 0;
  TIM_gll_PlayBase = 0;
}

// Test seam of the end-to-end runs: TARVEK_TEST_FRAME_MICRO=N makes every
// frame N microseconds long (1 to 100000), whatever the stopwatch says, so
// that a moment counted in frames is a known game time.
void TIM_Init() {
  TIM_Reset();
  TIM_gll_Remainder = 0;
  TIM_gll_TestFrameMicro = 0;
  if (const char* v = std::getenv("TARVEK_TEST_FRAME_MICRO")) {
    const long n = std::strtol(v, nullptr, 10);
    if (n > 0 && n <= TIM_C_MaxFrameMicro) TIM_gll_TestFrameMicro = n;
  }
}

void TIM_Update() {
  TIM_gll_Previous = TIM_gll_Now;
  TIM_gll_Now = static_cast<i64>(StopwatchMicro());

  i64 frame;
  if (TIM_gll_TestFrameMicro > 0) {
    frame = TIM_gll_TestFrameMicro;
  } else if (TIM_gf_SyncTime > 0.0f) {
    frame = static_cast<i64>((TIM_gf_SyncTime - TIM_gf_SyncPrevious) * 1000000.0f);
    TIM_gf_SyncPrevious = TIM_gf_SyncTime;
  } else if (TIM_gb_ReuseFrameTime) {
    frame = ENG_gll_FrameMicro;
    TIM_gb_ReuseFrameTime = 0;
  } else {
    i64 elapsed = TIM_gll_Now - TIM_gll_Previous;
    frame = (elapsed + TIM_C_StepMicro / 2) / TIM_C_StepMicro * TIM_C_StepMicro;
    TIM_gll_Remainder += elapsed - frame;
    while (TIM_gll_Remainder >= TIM_C_StepMicro) {
      frame += TIM_C_StepMicro;
      TIM_gll_Remainder -= TIM_C_StepMicro;
    }
    if (frame >= TIM_C_MaxFrameMicro) frame = TIM_C_MaxFrameMicro;
  }
  if (frame <= TIM_C_MinFrameMicro) frame = TIM_C_MinFrameMicro;

  ENG_gf_FrameTime = static_cast<float>(frame) * 1e-6f;
  if (ENG_gf_FrameTime >= TIM_C_MaxFrameTime) ENG_gf_FrameTime = TIM_C_MaxFrameTime;
  ENG_gf_RealFrameTime = ENG_gf_FrameTime;

  // The scaled frame starts from the unclamped microseconds, so a long frame
  // of the outside source or a reused frame reaches the game time in full.
  ENG_gll_FrameMicro = static_cast<i64>(static_cast<float>(frame) * TIM_gf_TimeFactor);
  ENG_gf_FrameTime = TIM_gf_TimeFactor * ENG_gf_FrameTime;

  ENG_gll_TimeMicro += ENG_gll_FrameMicro;
  ENG_gf_GameTime = static_cast<float>(static_cast<double>(ENG_gll_TimeMicro) * 1e-6);
}

namespace {
void EndRunningPause() {
  if (ENG_gi_PauseCount > 0) {
    ENG_gi_PauseCount = 1;
    AI_EvalFunc_TIMEResume_C();
  }
}
}  // namespace

void TIM_ResetPlayTime() {
  EndRunningPause();
  TIM_gll_PlayAccumulated = 0;
  TIM_gll_PlayBase = ENG_gll_TimeMicro;
}

void TIM_SetPlayTime(i32 seconds) {
  EndRunningPause();
  TIM_gll_PlayAccumulated = static_cast<i64>(seconds) * 1000000;
  TIM_gll_PlayBase = ENG_gll_TimeMicro;
}

i64 TIM_GetPlayTime() {
  i64 t = TIM_gll_PlayAccumulated - TIM_gll_PlayBase + ENG_gll_TimeMicro;
  // While a pause is recorded, time stands still at its start.
  if (AI_gll_PauseStartTicks != -1) t = TIM_gll_PlayAccumulated - TIM_gll_PlayBase + AI_gll_PauseStartTicks;
  if (t < 0) t = 0;
  return t / 1000000;
}
