/*
 * Gives scripts a clock that leaves out finished pauses, and lets them pause, wait and scale time.
 * The clock exists twice, as float seconds and as 64-bit microseconds, and both are corrected
 * together. The first of several nested pauses notes the start on both clocks, and the resume that
 * closes the last one adds the span to the paused totals. Until then the open pause is not
 * subtracted. The handlers at the end move arguments and results between the AI stack and the _C
 * functions.
 */
#include "ai/library/ai_time.h"

#include <cmath>
#include <cstring>

#include "ai/interp/ai.h"
#include "ai/interp/ai_exec.h"
#include "ai/interp/ai_stack.h"
#include "base/clock/engine_clock.h"
#include "base/log/log.h"
#include "engine/obj/obj.h"
#include "engine/vcr/vcr.h"

float AI_gf_PausedTime = 0.0f;
float AI_gf_PauseStartTime = -1.0f;
i64 AI_gll_PauseStartTicks = -1;

namespace {
AI_tdst_Node* Next(AI_tdst_Node* node) { return node + 1; }
}  // namespace

i64 AI_TIMEGetTicks() { return ENG_gll_TimeMicro - ENG_gll_PausedTicks; }

void AI_EvalFunc_TIMEWait_C(float seconds) {
  // The instance is read before AI_ResetApplied so that the reset cannot change which instance
  // gets the timer. Without an instance, or with a track number outside 0 to AI_C_NbTracks - 1, no
  // timer is set.
  AI_tdst_Instance* instance = AI_gpst_ApplyInstance;
  AI_ResetApplied();
  if (instance && AI_gi_CurrentTrack >= 0 && AI_gi_CurrentTrack < AI_C_NbTracks)
    instance->af_Timers[AI_gi_CurrentTrack] = seconds;
}

float AI_EvalFunc_TIMEGet_C() { return ENG_gf_GameTime - AI_gf_PausedTime; }

i32 AI_EvalFunc_TIMEElapsed_C(float start, float duration) {
  // The end counts as elapsed: with start 10 and duration 2 the answer is 1 from time 12 on.
  return AI_EvalFunc_TIMEGet_C() - start >= duration ? 1 : 0;
}

float AI_EvalFunc_TIMEGetDt_C() {
  OBJ_tdst_GameObject* o = AI_gpst_CurrentGameObject;
  // The object's own factor scales the frame time: a frame of 0.02 s with a factor of 0.5 gives
  // 0.01 s. It is the current object that counts here, not the applied one.
  if (o && o->pst_Behaviour) return ENG_gf_FrameTime * o->pst_Behaviour->f_TimeFactor;
  return ENG_gf_FrameTime;
}

// A factor of 0 (or not a number) would divide the frame time of objects
// that ignore the factor by 0: refused, the factor stays.
void AI_EvalFunc_TIMESetFactor_C(float factor) {
  if (factor == 0.0f || !std::isfinite(factor)) {
    LOG_Printf("[Error] AI_EvalFunc_TIMESetFactor_C() - time factor %g refused\n", static_cast<double>(factor));
    return;
  }
  TIM_gf_TimeFactor = factor;
}

float AI_EvalFunc_TIMEGetFactor_C() { return TIM_gf_TimeFactor; }

i32 AI_EvalFunc_TIMEPause_C() {
  // Nested pauses keep the start of the outermost one, so the span measured later covers them all.
  // The test has to come before the count goes up.
  if (ENG_gi_PauseCount == 0) {
    AI_gf_PauseStartTime = ENG_gf_GameTime;
    AI_gll_PauseStartTicks = ENG_gll_TimeMicro;
  }
  return ++ENG_gi_PauseCount;
}

i32 AI_EvalFunc_TIMEResume_C() {
  // A span is added when the last pause closes and a start was noted; the -1 test skips the sum if
  // the count was raised without one. Paused at 10 s and resumed at 14 s, AI_gf_PausedTime grows
  // by 4, so the script clock goes on from where it stood at the pause.
  if (ENG_gi_PauseCount == 1 && AI_gll_PauseStartTicks != -1) {
    const i64 span = ENG_gll_TimeMicro - AI_gll_PauseStartTicks;
    AI_gf_PausedTime += ENG_gf_GameTime - AI_gf_PauseStartTime;
    ENG_gll_PausedTicks += span;
    // The play time base, and the playback clock during a rewind, move by the same span so that
    // they stay in step with the corrected clock.
    ENG_gll_PlayTimeBase += span;
    if (VCR_IsRewinding()) VCR_MovePlaybackClock(span);
    AI_gll_PauseStartTicks = -1;
    AI_gf_PauseStartTime = -1.0f;
  }
  // A resume without a pause leaves the count at 0.
  if (ENG_gi_PauseCount > 0) --ENG_gi_PauseCount;
  return ENG_gi_PauseCount;
}

AI_tdst_Node* AI_EvalFunc_TIMEIsPaused(AI_tdst_Node* node) {
  AI_PushInt(ENG_gi_PauseCount != 0 ? 1 : 0);
  return Next(node);
}

AI_tdst_Node* AI_EvalFunc_TIMEWait(AI_tdst_Node* node) {
  AI_EvalFunc_TIMEWait_C(AI_TakeFloat());
  // The node after this one is stored as the track's place before the suspend marker is returned,
  // so the track goes on behind the wait instead of running it again.
  if (AI_gpi_CurrentNodeSlot) *AI_gpi_CurrentNodeSlot = static_cast<i32>(AI_NodeWord(Next(node)));
  return AI_Control(AI_C_Suspend);
}

AI_tdst_Node* AI_EvalFunc_TIMEGet(AI_tdst_Node* node) {
  AI_PushFloat(AI_EvalFunc_TIMEGet_C());
  return Next(node);
}

AI_tdst_Node* AI_EvalFunc_TIMEElapsed(AI_tdst_Node* node) {
  // The duration is the last argument and comes off first; swapping these two lines would swap the
  // values.
  const float duration = AI_TakeFloat();
  const float start = AI_TakeFloat();
  AI_PushInt(AI_EvalFunc_TIMEElapsed_C(start, duration));
  return Next(node);
}

AI_tdst_Node* AI_EvalFunc_TIMEGetDt(AI_tdst_Node* node) {
  AI_PushFloat(AI_EvalFunc_TIMEGetDt_C());
  return Next(node);
}

AI_tdst_Node* AI_EvalFunc_TIMESetFactor(AI_tdst_Node* node) {
  AI_EvalFunc_TIMESetFactor_C(AI_TakeFloat());
  return Next(node);
}

AI_tdst_Node* AI_EvalFunc_TIMEPause(AI_tdst_Node* node) {
  AI_PushInt(AI_EvalFunc_TIMEPause_C());
  return Next(node);
}

AI_tdst_Node* AI_EvalFunc_TIMEResume(AI_tdst_Node* node) {
  AI_PushInt(AI_EvalFunc_TIMEResume_C());
  return Next(node);
}

AI_tdst_Node* AI_EvalFunc_TIMEGetTicks(AI_tdst_Node* node) {
  // The low 32 bits are pushed, so the number scripts see wraps around after 2^32 microseconds,
  // about 71.6 minutes.
  const u32 low = static_cast<u32>(AI_TIMEGetTicks());
  AI_PushValue(&low, 5);  // the row of AI_C_Type_Function
  return Next(node);
}

AI_tdst_Node* AI_EvalFunc_TIMEElapsedSelf(AI_tdst_Node* node) {
  AI_PopEntry();  // the top value is taken off unread
  AI_tdst_StackEntry e = AI_PopEntry();
  u32 x;
  std::memcpy(&x, e.pv_Value, 4);
  const float fx = static_cast<float>(x);
  AI_PushInt(AI_EvalFunc_TIMEGet_C() - fx >= fx ? 1 : 0);
  return Next(node);
}

AI_tdst_Node* AI_EvalFunc_TIMEGetFactor(AI_tdst_Node* node) {
  AI_PushFloat(AI_EvalFunc_TIMEGetFactor_C());
  return Next(node);
}

AI_tdst_Node* AI_EvalFunc_TIMEResetPlayTime(AI_tdst_Node* node) {
  TIM_ResetPlayTime();
  return Next(node);
}
