// Least form until the engine clock lands: no time passes.
#include "base/clock/engine_clock.h"

float ENG_gf_FrameTime = 0.0f;
i64 ENG_gll_TimeMicro = 0;

void TIM_Init() {}
void TIM_Reset() {}
void TIM_Update() {}
