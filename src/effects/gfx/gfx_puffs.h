// Effect type 6, puffs: a script releases them one at a time at a position
// with a velocity; each drifts with a damped velocity, grows and blends its
// colour over a fixed life, moved in fixed steps of 1/60 s.
#pragma once
#include "base/math/math.h"
#include "platform/types.h"

struct GFX_tdst_Puff {
  MATH_tdst_Vector st_Pos;
  MATH_tdst_Vector st_Speed;
  float f_Age;
};

struct GFX_tdst_Puffs {
  MATH_tdst_Vector st_Pos;    // given to the next puff
  MATH_tdst_Vector st_Speed;  // given to the next puff
  float f_Life;
  float f_SpeedKeep;
  float f_SizeStart;
  float f_SizeEnd;
  u32 ul_Color0;
  u32 ul_Color1;
  i32 l_NbParticles;  // capacity
  i32 l_NbLive;       // the first l_NbLive entries
  GFX_tdst_Puff* dst_Particles;
  float f_StepRest;   // time not yet turned into whole steps
};

// One fixed step.
constexpr float GFX_Cf_PuffStep = 0.016666668f;
