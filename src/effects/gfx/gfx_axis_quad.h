// Effect type 21, the axis light quad: one quad hung on an axis through a
// point, turned about the axis towards the camera and stretched along it by
// the angle between the axis and the line of sight.
#pragma once
#include "base/math/math.h"
#include "effects/gfx/gfx_effect.h"
#include "platform/types.h"

struct GFX_tdst_AxisQuad {
  MATH_tdst_Vector st_Pos;   // 21200
  MATH_tdst_Vector st_Axis;  // 21201: unit length expected
  float f_Width;             // 21000: half width, also scales the forward stretch
  float f_MaxStretch;        // 21001: upper limit of the view factor
  float f_Length;            // 21002: shift along the axis per unit of the view factor
  i32 l_Data1;               // 21100: kept for scripts
  u32 ul_Color;              // 21101
  i32 l_Data2;               // 21102: kept for scripts
};

extern const GFX_tdst_ParamEntry GFX_gast_AxisQuadFloats[3];
extern const GFX_tdst_ParamEntry GFX_gast_AxisQuadInts[3];
extern const GFX_tdst_ParamEntry GFX_gast_AxisQuadVectors[2];
