// Effect type 2, the lightning bolt: a camera-facing ribbon along a jagged
// line between two points, built by midpoint displacement in polar form
// around the straight line; it grows, vanishes from its start and ends at
// set times.
#pragma once
#include "base/math/math.h"
#include "effects/gfx/gfx_effect.h"
#include "platform/types.h"

// One inner point: its displacement around the line and its place along it.
struct GFX_tdst_BoltPoint {
  float f_Angle;
  float f_Radius;
  float f_T;  // 0 at the start, 1 at the end
};

constexpr u32 GFX_Cul_Bolt_MapOnce = 0x2;  // u runs once along the whole bolt

struct GFX_tdst_Lightning {
  MATH_tdst_Vector st_Start;  // 2200
  MATH_tdst_Vector st_End;    // 2201
  MATH_tdst_Vector st_Bend;   // 2202: reference axis of the displacement
  float f_Width;              // 2000: half width
  float f_Amplitude;          // 2001
  float f_Clock;              // 2002
  float f_GrowTime;           // 2003
  float f_VanishTime;         // 2004
  float f_EndTime;            // 2005
  i32 l_NbPoints;             // 2100: inner points wanted, rounded to 2^n - 1
  u32 ul_Flags;               // 2101
  i32 l_NbAllocated;
  u32 ul_Color;  // 2102
  GFX_tdst_BoltPoint* dst_Points;
};

// The point array made to match l_NbPoints (rounded to 2^n - 1).
void GFX_LightningResize(GFX_tdst_Lightning* bolt);
// Every displacement blended towards a new random value.
void GFX_LightningJitter(GFX_tdst_Lightning* bolt);

extern const GFX_tdst_ParamEntry GFX_gast_LightningFloats[6];
extern const GFX_tdst_ParamEntry GFX_gast_LightningInts[3];
extern const GFX_tdst_ParamEntry GFX_gast_LightningVectors[3];
