// Screen overlays: the timed colour and alpha fades (types 11 and 25), the
// frame mask with its corner brackets (14), the iris shutter (15), the camera
// streak (8) and the screen grid (7). Their records, created zeroed with the
// defaults below, and their parameter entries.
#pragma once
#include "base/math/math.h"
#include "effects/gfx/gfx_effect.h"
#include "platform/types.h"

// 11: blends colour A to colour B and back through five phases.
struct GFX_tdst_ColorFade {
  u32 ul_ColorA;
  u32 ul_ColorB;
  float af_Phase[5];  // 0, ramp up, 1, ramp down, 0 (seconds)
  float f_Time;
  float f_Data;  // kept for scripts
};

// 25: one colour whose alpha ramps up, holds and ramps down.
struct GFX_tdst_AlphaFade {
  u32 ul_Color;  // the alpha byte is written every frame
  float f_FadeIn;
  float f_Hold;
  float f_FadeOut;
  float f_Time;
};

// 14: four bands around a window, corner brackets inside it.
constexpr u32 GFX_C_Mask_CentredSize = 0x1;
constexpr u32 GFX_C_Mask_Fractions = 0x2;
constexpr u32 GFX_C_Mask_Brackets = 0x10;
constexpr u32 GFX_C_Mask_AnimIn = 0x100;
constexpr u32 GFX_C_Mask_AnimOut = 0x200;
struct GFX_tdst_FrameMask {
  u32 ul_Flags;
  u32 ul_Color;
  u32 ul_BorderColor;
  float f_X0, f_Y0, f_X1, f_Y1;  // window, screen pixels
  float f_Delay;
  float f_InTime;
  float f_OutTime;
  float f_Clock;
  float f_InsetX, f_InsetY;
  float f_ArmX, f_ArmY;
  float f_Thickness;
};

// 15: eight blades turning in from the viewport's corner circle.
struct GFX_tdst_Iris {
  u32 ul_Color;
  float af_Phase[4];  // open wait, closing, closed, opening (seconds)
  float f_Time;
};

// 8: a streak from a world point to where it was seen the frame before.
struct GFX_tdst_CameraStreak {
  MATH_tdst_Vector st_Pos;
  float f_Life;
  float f_Width;
  u32 ul_Color;
  MATH_tdst_Vector st_PrevView;  // x bits 0xFFFFFFFF: none yet
};
constexpr u32 GFX_Cul_NoPrevView = 0xFFFFFFFFu;

// 7: up to 8 x 8 cells of palette colours.
constexpr i32 GFX_Cl_GridMax = 8;
struct GFX_tdst_Grid {
  u16 uw_Data;  // kept for scripts
  i8 uc_NbRows;
  i8 uc_NbColumns;
  u32 aul_Palette[8];
  float f_OriginX, f_OriginY;  // fractions of the viewport
  float f_Depth;
  float af_RowHeight[GFX_Cl_GridMax];
  float af_ColumnWidth[GFX_Cl_GridMax];
  u8 auc_Cell[GFX_Cl_GridMax][GFX_Cl_GridMax];  // palette index by row, column
};

// Parameter entries.
extern const GFX_tdst_ParamEntry GFX_gast_ColorFadeFloats[6];
extern const GFX_tdst_ParamEntry GFX_gast_ColorFadeInts[2];
extern const GFX_tdst_ParamEntry GFX_gast_AlphaFadeFloats[3];
extern const GFX_tdst_ParamEntry GFX_gast_AlphaFadeInts[1];
extern const GFX_tdst_ParamEntry GFX_gast_FrameMaskFloats[12];
extern const GFX_tdst_ParamEntry GFX_gast_FrameMaskInts[3];
extern const GFX_tdst_ParamEntry GFX_gast_IrisFloats[4];
extern const GFX_tdst_ParamEntry GFX_gast_IrisInts[1];
extern const GFX_tdst_ParamEntry GFX_gast_CameraStreakFloats[5];
extern const GFX_tdst_ParamEntry GFX_gast_CameraStreakInts[1];
extern const GFX_tdst_ParamEntry GFX_gast_CameraStreakVectors[1];
extern const GFX_tdst_ParamEntry GFX_gast_GridInts[11];
extern const GFX_tdst_ParamEntry GFX_gast_GridVectors[4];

// The viewport of the current display's camera in pixels (left, top, width,
// height); false without a display.
namespace gfx_overlay {
struct Viewport {
  float L, T, W, H;
};
bool CurrentViewport(Viewport* v);
// The envelope of timed phases (wait, ramp up, full, ramp down, wait) at
// time t: t is walked through the first count durations while it is
// greater than each; false once it passes them all, else *v is 0, t over
// the ramp, 1, 1 - t over the ramp or 0 by the phase reached.
bool PhaseEnvelope(const float* phases, i32 count, float t, float* v);
// Screen point (x, y) at depth z to a world point through the current
// display's camera.
MATH_tdst_Vector ScreenPoint(float x, float y, float z);
}  // namespace gfx_overlay
