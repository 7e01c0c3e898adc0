// The AI interpreter as the engine core calls it.
#pragma once
#include "platform/types.h"

// Game-time pauses (script pauses and the focus pause nest).
i32 AI_EvalFunc_TIMEPause_C();
i32 AI_EvalFunc_TIMEResume_C();
extern i64 AI_gll_PauseStartTicks;  // ENG_gll_TimeMicro when the pause began; -1 when none
