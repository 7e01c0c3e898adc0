// Game time for scripts: the paused-corrected clock, the track wait, the
// pause count and the global time factor.
#pragma once
#include "platform/types.h"

struct AI_tdst_Node;

extern float AI_gf_PausedTime;       // game time spent in finished pauses
extern float AI_gf_PauseStartTime;   // game time when the current pause began; -1 when none
extern i64 AI_gll_PauseStartTicks;   // ENG_gll_TimeMicro when the current pause began; -1 when none

// AI ticks: engine microseconds less the finished pauses.
i64 AI_TIMEGetTicks();

void AI_EvalFunc_TIMEWait_C(float seconds);
float AI_EvalFunc_TIMEGet_C();
i32 AI_EvalFunc_TIMEElapsed_C(float start, float duration);
float AI_EvalFunc_TIMEGetDt_C();
void AI_EvalFunc_TIMESetFactor_C(float factor);
i32 AI_EvalFunc_TIMEPause_C();
i32 AI_EvalFunc_TIMEResume_C();
float AI_EvalFunc_TIMEGetFactor_C();

AI_tdst_Node* AI_EvalFunc_TIMEIsPaused(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_TIMEWait(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_TIMEGet(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_TIMEElapsed(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_TIMEGetDt(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_TIMESetFactor(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_TIMEPause(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_TIMEResume(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_TIMEGetTicks(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_TIMEElapsedSelf(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_TIMEGetFactor(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_TIMEResetPlayTime(AI_tdst_Node* node);
