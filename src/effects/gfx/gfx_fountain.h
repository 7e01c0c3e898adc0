// Effect type 22, the fountain: an emitter that releases particles at a fixed
// period with a random velocity from a box; they fall under gravity, bounce
// on a ground height and die at a fixed age, drawn as upright camera quads.
#pragma once
#include "base/math/math.h"
#include "platform/types.h"

struct GFX_tdst_FountainParticle {
  u16 uw_Angle;  // always 0
  u16 uw_Dead;   // 1 = free slot
  float f_Size;  // half size
  MATH_tdst_Vector st_Pos;
  MATH_tdst_Vector st_Speed;
  float f_Age;
  float f_Fall;  // vertical fall speed
};

struct GFX_tdst_Fountain {
  i32 l_NbParticles;
  i32 l_SubMaterial;
  i32 l_Reserved;
  float f_SizeMin, f_SizeMax;
  float f_Gravity;
  float f_EmitPeriod;
  float f_Ground;
  float f_MaxAge;
  MATH_tdst_Vector st_Pos;
  MATH_tdst_Vector st_SpeedMin;
  MATH_tdst_Vector st_SpeedMax;
  i32 l_NbDrawn;
  GFX_tdst_FountainParticle* dst_Particles;
  float f_NextEmit;
  float f_Time;
};

// The colour of every fountain particle.
constexpr u32 GFX_Cul_FountainColor = 0xFFFFFFFF;
