// Effect type 9, streaks: particles thrown out of a point in a cone around an
// axis, flying under a constant acceleration with damped velocity, each
// drawn as a camera-facing ribbon from where it was a moment ago to where it
// is, as wide as the distance covered up to a maximum.
#pragma once
#include "base/math/math.h"
#include "platform/types.h"

struct GFX_tdst_Streak {
  u32 ul_Flags;  // bit 0: fading out
  MATH_tdst_Vector st_Pos;
  MATH_tdst_Vector st_Speed;
  float f_Life;     // seconds left
  float f_InvFade;  // 1 / fade-out time
};

struct GFX_tdst_Streaks {
  MATH_tdst_Vector st_Pos;
  MATH_tdst_Vector st_Axis;
  MATH_tdst_Vector st_Accel;
  float f_ConeAngle;
  float f_SpeedMin, f_SpeedMax;
  float f_SpeedKeep;
  float f_MaxWidth;
  float f_LifeMin, f_LifeMax;
  float f_Stretch;
  float f_EmitPeriod;
  float f_FadeMin, f_FadeMax;
  i32 l_NbParticles;  // capacity
  u32 ul_Color;
  u32 ul_Flags;
  i32 l_NbAllocated;
  i32 l_NbLive;  // the first l_NbLive entries
  float f_EmitTimer;
  GFX_tdst_Streak* dst_Particles;
};

// Bits of ul_Flags.
constexpr u32 GFX_Cul_Streaks_StretchMode = 0x3;
constexpr u32 GFX_Cul_Streaks_Stopped = 0x4;
constexpr u32 GFX_Cul_Streaks_SingleBurst = 0x8;
constexpr u32 GFX_Cul_Streaks_FadeOut = 0x10;
