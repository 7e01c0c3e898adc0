// Screen gauges and frames (effect type 23): one flat screen piece drawn in
// the screen-overlay pass with sub-materials of its owner's multi-material:
// a plain quad, a vertical gauge, a clipped horizontal bar, a bright band,
// or a nine-part frame (optionally over a darkening veil). The interface
// scripts drive its opacity, size and fill.
#pragma once
#include "platform/types.h"

struct GRO_tdst_Object;
struct OBJ_tdst_GameObject;

// Shape codes of i_SecondMaterial.
constexpr i32 GFX_C_Gauge_Band = -2;
constexpr i32 GFX_C_Gauge_VeiledFrame = -3;
constexpr i32 GFX_C_Gauge_Frame = -4;
constexpr i32 GFX_C_Gauge_SmallFrame = -5;

struct GFX_tdst_ScreenGauge {
  float f_X, f_Y;  // fractions of the viewport: top-left corner (centre of the small frame)
  float f_W, f_H;  // fractions of the viewport
  float f_Ratio;   // fill of the gauge shapes
  float f_Alpha;   // opacity 0 to 1
  i32 i_MainMaterial;    // -1: only the clipped bar can be drawn
  i32 i_SecondMaterial;  // fill sub-material, or a shape code
  OBJ_tdst_GameObject* pst_Owner;  // its visual's material supplies the sub-materials
};

void* GFX_ScreenGaugeCreate(OBJ_tdst_GameObject* pst_Owner);
// Always 1.
i32 GFX_ScreenGaugeRender(void* pst_Data);

// Builders of the shared geometry in screen coordinates: the number of
// points, 0 when the owner has no material.
u32 GFX_ScreenGaugeQuad(GFX_tdst_ScreenGauge* pst_Data, float f_SX, float f_SY, float f_SW, float f_SH, float f_Z);
u32 GFX_ScreenGaugeVertical(GFX_tdst_ScreenGauge* pst_Data, float f_SX, float f_SY, float f_SW, float f_SH,
                            float f_Z);
u32 GFX_ScreenGaugeClipped(GFX_tdst_ScreenGauge* pst_Data, float f_SX, float f_SY, float f_SW, float f_SH, float f_Z);
u32 GFX_ScreenGaugeBand(GFX_tdst_ScreenGauge* pst_Data, float f_SX, float f_SY, float f_SW, float f_SH, float f_Z);
u32 GFX_ScreenGaugeFrame(GFX_tdst_ScreenGauge* pst_Data, float f_CX, float f_CY, float f_VW, float f_VH, float f_Z,
                         float f_BorderX, float f_BorderY);

// Fades (or restores) the vertex-coloured layers of the main and second
// sub-materials by f_Alpha, keeping their alphas in pac_Saved (at most
// l_Size layers): the number of layers handled.
i32 GFX_ScreenGaugeFadeLayers(GFX_tdst_ScreenGauge* pst_Data, u8* pac_Saved, i32 l_Size, i32 b_Restore);
void GFX_ScreenGaugeFadeMaterial(GRO_tdst_Object* pst_Material, float f_Alpha, u8* pac_Saved, i32 l_Size,
                                 i32* pl_Count, i32 b_Restore);
