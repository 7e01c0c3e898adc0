// Effect types 4 and 5: a camera-facing glow at a point (type 4, one quad)
// or a halo of nine concentric quads (type 5), hidden with a fade when the
// point is occluded. Both share one record and one draw.
#pragma once
#include "base/math/math.h"
#include "effects/gfx/gfx_effect.h"
#include "platform/types.h"

// Glow flags.
constexpr u32 GFX_Cul_Glow_SizeFade = 0x1;        // size times the intensity
constexpr u32 GFX_Cul_Glow_ColorFade = 0x2;       // colour follows the intensity
constexpr u32 GFX_Cul_Glow_Perspective = 0x4;     // size divided by the view depth
constexpr u32 GFX_Cul_Glow_Occlusion = 0x8;       // occlusion test on
constexpr u32 GFX_Cul_Glow_NoMoveCheck = 0x10;    // no movement check before the test
constexpr u32 GFX_Cul_Glow_FadeBeforeEnd = 0x20;  // type 4: fade out before removal
constexpr u32 GFX_Cul_Glow_FourSamples = 0x100;
constexpr u32 GFX_Cul_Glow_NineSamples = 0x200;
constexpr u32 GFX_Cul_Glow_Fading = 0x1000000;    // found occluded, intensity running down
constexpr u32 GFX_Cul_Glow_Nine = 0x2000000;      // nine-element halo
constexpr u32 GFX_Cul_Glow_Dying = 0x4000000;     // removed once the intensity reaches 0
constexpr u32 GFX_Cul_Glow_Occluded = 0x8000000;  // found by the end-of-frame pass

// Effect flag: the position is relative to the owner.
constexpr u16 GFX_Cuw_Glow_OwnerRelative = 0x100;

constexpr i32 GFX_Cl_HaloElements = 9;

// The quad colours of type 4, kept where type 5 keeps its first element
// positions.
struct GFX_tdst_GlowColors {
  u32 ul_Color;
  u32 ul_FadeColor;  // reached when the intensity is 0
};

struct GFX_tdst_Glow {
  MATH_tdst_Vector st_Pos;     // 4200
  MATH_tdst_Vector st_Offset;  // 4201: added for the drawing and the samples
  float f_Size;                // 4000: half size before the factor 0.2
  u32 ul_Flags;                // 4100: low 16 bits
  float f_Fade;                // current intensity 0..1
  float f_FadeTime;            // 4001
  float f_SampleSpacing;       // 4002: view-space distance between samples
  float f_Visibility;          // visible fraction at the last test
  MATH_tdst_Vector st_LastPos;  // world position at the last test
  i32 l_SubMaterial;            // 4101
  union {
    GFX_tdst_GlowColors st_Colors;                // type 4: 4102, 4103
    float af_ElemPos[GFX_Cl_HaloElements];        // type 5: 4003-4011, kept for scripts
  };
  float af_ElemSize[GFX_Cl_HaloElements];         // 4012-4020
  i32 al_ElemSubMaterial[GFX_Cl_HaloElements];    // 4102-4110
  u32 aul_ElemColor[GFX_Cl_HaloElements];         // 4111-4119
};

// The world position of the glow being handled (draw and test).
extern MATH_tdst_Vector GFX_gst_GlowWorldPos;

// 1 when the glow counts as occluded, 0 when visible.
i32 GFX_GlowTestOcclusion(GFX_tdst_Glow* glow);

extern const GFX_tdst_ParamEntry GFX_gast_GlowFloats[3];
extern const GFX_tdst_ParamEntry GFX_gast_GlowInts[4];
extern const GFX_tdst_ParamEntry GFX_gast_GlowVectors[2];
extern const GFX_tdst_ParamEntry GFX_gast_HaloFloats[21];
extern const GFX_tdst_ParamEntry GFX_gast_HaloInts[20];
