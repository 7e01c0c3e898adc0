// Effect type 20, the ring emitter: flat square rings leave the owner at a
// fixed period along its negative Y axis, lying in the plane of its X and Z
// axes as they were at emission, growing and changing colour with age.
#pragma once
#include "base/math/math.h"
#include "platform/types.h"

struct GFX_tdst_Ring {
  MATH_tdst_Vector st_Pos;
  MATH_tdst_Vector st_Dir;    // the owner's negative Y axis at emission
  MATH_tdst_Vector st_Axis2;  // the owner's Z axis at emission
  float f_Remaining;          // life left
};

struct GFX_tdst_RingEmitter {
  MATH_tdst_Vector st_Pos;    // stored for scripts
  MATH_tdst_Vector st_Dir;    // stored for scripts
  MATH_tdst_Vector st_Axis2;  // stored for scripts
  float f_Life;
  float f_Grow;
  float f_Period;  // 0: one ring then no more; negative: no emission
  float f_Speed;
  i32 l_Capacity;
  u32 ul_Color;
  u32 ul_EndColor;
  i32 l_NbRings;
  u32 ul_Flags;  // bit 0: emission stopped
  GFX_tdst_Ring* dst_Rings;
  float f_Clock;
};

constexpr u32 GFX_Cul_Rings_Stopped = 0x1;

void GFX_RingEmitterSetCapacity(GFX_tdst_RingEmitter* emitter, i32 count);
