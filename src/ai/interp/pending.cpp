// Least form until the script library's time functions land: no pause ever
// starts or ends.
#include "ai/interp/ai.h"

i64 AI_gll_PauseStartTicks = -1;

i32 AI_EvalFunc_TIMEPause_C() { return 0; }
i32 AI_EvalFunc_TIMEResume_C() { return 0; }
