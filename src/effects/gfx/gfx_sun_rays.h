// Effect type 18, sun rays: a burst of thin triangles radiating from a point
// in the camera plane, in two interleaved families, whose eight angular
// sectors fade with the occlusion of the point's surroundings.
#pragma once
#include "base/math/math.h"
#include "effects/gfx/gfx_effect.h"
#include "platform/types.h"

constexpr i32 GFX_Cl_MaxSunRays = 128;
constexpr i32 GFX_Cl_SunSectors = 8;

constexpr u32 GFX_Cul_Sun_WorldPos = 0x4;     // the centre is st_Pos, else a sky direction
constexpr u32 GFX_Cul_Sun_Occlusion = 0x8;    // occlusion test on
constexpr u32 GFX_Cul_Sun_Behind = 0x1000000;  // the centre is behind the camera (set by the test)

// History bits of one frame: ring sample k occluded (bits 0-7), centre (bit 8).
constexpr u32 GFX_Cul_Sun_RingBits = 0xFF;
constexpr u32 GFX_Cul_Sun_CentreBit = 0x100;

struct GFX_tdst_Ray {
  float f_Cos, f_Sin;  // direction
  float f_Length;
  float f_Width;
  float f_Frac;  // place between its sector and the next
  u8 uc_Sector;
  u8 uc_NextSector;
  u8 auc_Spare[2];
};

struct GFX_tdst_SunRays {
  MATH_tdst_Vector st_Pos;               // 18200
  float f_Jitter1;                       // 18000: radians, +/-
  float f_LenMin1, f_LenMax1;            // 18001, 18002
  float f_WidthMin1, f_WidthMax1;        // 18003, 18004
  float f_Jitter2;                       // 18005
  float f_LenMin2, f_LenMax2;            // 18006, 18007
  float f_WidthMin2, f_WidthMax2;        // 18008, 18009
  float f_RayScale;                      // 18010: base beyond the centre, in ray lengths
  float f_RingRadius;                    // 18011: occlusion ring, also the unit of the moving fade
  float f_FadeTime;                      // 18012
  float f_Distance;                      // 18013: distance of a sky centre
  i32 l_NbRays;                          // 18101: even, at most 128
  u32 ul_Color;                          // 18102
  u32 ul_Flags;                          // 18103
  u8 uc_Hidden;                          // 18104: every sample counts as occluded
  GFX_tdst_Ray ast_Rays[GFX_Cl_MaxSunRays];
  float af_Intensity[GFX_Cl_SunSectors];
  u32 ul_History;  // this frame's bits low, the previous frame's high
  MATH_tdst_Vector st_LastPos;
};

void GFX_SunRaysGenerate(GFX_tdst_SunRays* rays);
void GFX_SunRaysTestOcclusion(GFX_tdst_SunRays* rays);

extern const GFX_tdst_ParamEntry GFX_gast_SunRaysFloats[14];
extern const GFX_tdst_ParamEntry GFX_gast_SunRaysInts[5];
extern const GFX_tdst_ParamEntry GFX_gast_SunRaysVectors[1];
