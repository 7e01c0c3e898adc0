// Effect type 1, the beam ribbon: a flat ribbon between two world points,
// turned about its axis towards the camera, with optional fading end caps.
#pragma once
#include "base/math/math.h"
#include "effects/gfx/gfx_effect.h"
#include "platform/types.h"

struct GFX_tdst_Beam {
  MATH_tdst_Vector st_A;     // 1200
  MATH_tdst_Vector st_B;     // 1201
  MATH_tdst_Vector st_Side;  // 1202: side direction when the camera is on the line
  float f_Width;             // 1000: half width
  u32 ul_Color;              // 1100
  float f_CapLength;         // 1001: 0 or less, no caps
};

// Capped ribbon: the middle part and the two fading caps.
void GFX_BeamDrawCapped(GFX_tdst_Beam* beam);

extern const GFX_tdst_ParamEntry GFX_gast_BeamFloats[2];
extern const GFX_tdst_ParamEntry GFX_gast_BeamInts[1];
extern const GFX_tdst_ParamEntry GFX_gast_BeamVectors[3];
