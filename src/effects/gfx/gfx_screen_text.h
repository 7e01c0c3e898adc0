// Effect types 19 and 17: a sub-string of the owner's text visual shown as
// flat letters in front of the camera for five seconds, and the owner drawn
// a second time elsewhere in the same frame.
#pragma once
#include "base/math/math.h"
#include "effects/gfx/gfx_effect.h"
#include "platform/types.h"

struct OBJ_tdst_GameObject;

// One letter's four corners (x, y, depth; screen fractions) or UVs.
struct GFX_tdst_LetterCorners {
  MATH_tdst_Vector ast_Corner[4];
};
struct GFX_tdst_LetterUVs {
  float af_UV[4][2];
};

struct GFX_tdst_ScreenText {
  i32 l_NbLetters;
  u32 ul_ColorTop;
  u32 ul_ColorBottom;
  float f_Timer;  // seconds left
  OBJ_tdst_GameObject* pst_Object;
  GFX_tdst_LetterCorners* dst_Corners;
  GFX_tdst_LetterUVs* dst_UVs;
};

struct GFX_tdst_ObjectRedraw {
  OBJ_tdst_GameObject* pst_Object;
  float f_Reserved;
  MATH_tdst_Vector st_Pos;  // offset (0x100), screen point (0x200) or world position
};

// Effect flags of the redraw.
constexpr u16 GFX_C_Redraw_Offset = 0x100;
constexpr u16 GFX_C_Redraw_Screen = 0x200;

constexpr float GFX_Cf_ScreenTextLife = 5.0f;
constexpr float GFX_Cf_ScreenTextDepth = 0.06f;

extern const GFX_tdst_ParamEntry GFX_gast_ScreenTextInts[3];
extern const GFX_tdst_ParamEntry GFX_gast_ObjectRedrawFloats[1];
extern const GFX_tdst_ParamEntry GFX_gast_ObjectRedrawVectors[1];
