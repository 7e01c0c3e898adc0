// The engine clock: the frame time, the game time and the play time.
//
// Once per frame TIM_Update reads the engine stopwatch and turns the elapsed
// time into the frame time: whole milliseconds with the rounding error
// carried to later frames, at least 1 ms and at most 100 ms, optionally
// following an outside time source or repeating the previous frame once,
// then scaled by the global time factor.
#pragma once
#include "base/clock/stopwatch.h"
#include "platform/types.h"

constexpr i64 TIM_C_StepMicro = 1000;        // frames are whole milliseconds
constexpr i64 TIM_C_MaxFrameMicro = 100000;  // 0.1 s
constexpr i64 TIM_C_MinFrameMicro = 1000;
constexpr float TIM_C_MaxFrameTime = 0.1f;

extern Stopwatch TIM_gst_Stopwatch;   // the engine stopwatch, runs for the whole process

extern i64 TIM_gll_Now;               // stopwatch time in microseconds at this frame
extern i64 TIM_gll_Previous;          // the same at the previous frame
extern i64 ENG_gll_FrameMicro;        // frame time in microseconds (scaled)
extern i64 TIM_gll_Remainder;         // rounding remainder carried between frames
extern i64 ENG_gll_TimeMicro;         // game time in microseconds
extern float ENG_gf_FrameTime;        // frame time in seconds (scaled)
extern float ENG_gf_RealFrameTime;    // frame time in seconds before the time factor
extern float ENG_gf_GameTime;         // ENG_gll_TimeMicro in seconds
extern float TIM_gf_SyncTime;         // outside time source in seconds; 0 = not in use
extern float TIM_gf_SyncPrevious;
extern i32 TIM_gb_ReuseFrameTime;     // the next frame repeats the previous frame time
extern float TIM_gf_TimeFactor;       // global time factor, normally 1.0
extern i64 TIM_gll_PlayAccumulated;   // play time, microseconds
extern i64 TIM_gll_PlayBase;
extern i64 TIM_gll_TestFrameMicro;   // > 0: every frame this long (test seam)

// The script library's names for the same clock values.
extern i64& TIM_gll_StopwatchMicro;   // TIM_gll_Now
extern i64& ENG_gll_PlayTimeBase;     // TIM_gll_PlayBase
extern i32 ENG_gi_PauseCount;         // nesting count of game-time pauses
extern i64 ENG_gll_PausedTicks;       // microseconds of finished pauses

float TIM_GetSeconds();
void TIM_Init();
void TIM_Reset();
void TIM_Update();

void TIM_ResetPlayTime();
void TIM_SetPlayTime(i32 seconds);
i64 TIM_GetPlayTime();
