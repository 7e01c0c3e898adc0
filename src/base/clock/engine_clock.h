// The engine clock: frame time and game time.
#pragma once
#include "platform/types.h"

extern float ENG_gf_FrameTime;
extern i64 ENG_gll_TimeMicro;

void TIM_Init();
void TIM_Reset();
void TIM_Update();
