// Quad screen elements: flat interface pieces built from textured triangles
// in the shared drawing object, in screen coordinates turned into world
// coordinates through the display's camera, and drawn in up to four passes
// (the main shape, then a highlight, a fill and a flash overlay) with
// sub-materials of the set owner's multi-material (-1: none).
#pragma once
#include "effects/gfx/gfx_screen_set.h"

// Element flag bits of the quad classes.
constexpr u32 GFX_C_Quad_TurnTexture = 0x10;  // textured quad: texture turned by a quarter
constexpr u32 GFX_C_Quad_Tinted = 0x1000;     // pie: tinted base colour, no flash overlay

constexpr u32 GFX_C_QuadGrey = 0x808080;
constexpr u32 GFX_C_QuadTint = 0x608000;

class GFX_CQuadElement : public GFX_CScreenElement {
 public:
  GFX_CQuadElement(u32 flags, float x, float y, float w, float h, i8 mainMaterial, i8 secondMaterial);
  // The common drawing sequence of every quad class.
  void Update(GFX_tdst_ElementSet* set) override;
  float GetValue() override;
  void SetValue(float value) override;
  void SetRect(float x, float y, float w, float h, i8 mainMaterial, i8 secondMaterial) override;
  // Fills the shared geometry in screen coordinates; the number of points
  // (0: nothing to draw).
  virtual u32 BuildGeometry(GFX_tdst_ElementSet* set, float sx, float sy, float sw, float sh, float z) = 0;
  virtual void DrawHighlight(GFX_tdst_ElementSet* set) = 0;
  virtual void DrawFill(GFX_tdst_ElementSet* set) = 0;
  virtual void DrawFlash(GFX_tdst_ElementSet* set) = 0;

  float f_X, f_Y;  // fractions of the viewport, added to the set's position
  float f_W, f_H;
  float f_Value = 0.0f;
  i8 c_MainMaterial;
  i8 c_SecondMaterial;
};

// Gauge bar: a frame, a fill that runs to the ratio and a soft end.
class GFX_CQuadElement1 : public GFX_CQuadElement {
 public:
  GFX_CQuadElement1(u32 flags, float x, float y, float w, float h, i8 mainMaterial, i8 secondMaterial);
  u32 BuildGeometry(GFX_tdst_ElementSet* set, float sx, float sy, float sw, float sh, float z) override;
  void DrawHighlight(GFX_tdst_ElementSet* set) override;
  void DrawFill(GFX_tdst_ElementSet* set) override;
  void DrawFlash(GFX_tdst_ElementSet* set) override;

  // Where the left part ends in the texture, the right cap's texture width,
  // the length per unit of value, the value of the base length.
  float af_Params[4] = {0.8125f, 0.09375f, 3.0f, 0.4f};

  // The ratio at which the fill switches from the left part to the stretch.
  float Threshold() const;
  // The fill's end in widths from the left side.
  float FillEnd() const;

 private:
  void SetFillTriangles();
};

// Icon: one of up to 16 frames chosen by the value, a ratio overlay and a
// glow.
class GFX_CQuadElement2 : public GFX_CQuadElement {
 public:
  GFX_CQuadElement2(u32 flags, float x, float y, float w, float h, i8 mainMaterial, i8 secondMaterial);
  u32 BuildGeometry(GFX_tdst_ElementSet* set, float sx, float sy, float sw, float sh, float z) override;
  void DrawHighlight(GFX_tdst_ElementSet* set) override;
  void DrawFill(GFX_tdst_ElementSet* set) override;
  void DrawFlash(GFX_tdst_ElementSet* set) override;

  // The frame index: the value plus 0.3 truncated, 0 outside 0-15.
  i32 Frame() const;
};

// Pie wipe: a square swept clockwise from twelve o'clock by the ratio;
// (f_X, f_Y) is its centre and (f_W, f_H) its full size.
class GFX_CQuadElement3 : public GFX_CQuadElement {
 public:
  GFX_CQuadElement3(u32 flags, float x, float y, float w, float h, i8 mainMaterial, i8 secondMaterial);
  u32 BuildGeometry(GFX_tdst_ElementSet* set, float sx, float sy, float sw, float sh, float z) override;
  void DrawHighlight(GFX_tdst_ElementSet* set) override;
  void DrawFill(GFX_tdst_ElementSet* set) override;
  void DrawFlash(GFX_tdst_ElementSet* set) override;

  // The number of points of the shape at the current ratio.
  u32 ShapePoints() const;
};

// Textured quad: a chosen rectangle of the texture, optionally turned by a
// quarter, with a ratio overlay and a flash overlay.
class GFX_CQuadElement4 : public GFX_CQuadElement {
 public:
  GFX_CQuadElement4(u32 flags, float x, float y, float w, float h, i8 mainMaterial, i8 secondMaterial);
  void SetParams4(float u0, float v0, float u1, float v1) override;
  u32 BuildGeometry(GFX_tdst_ElementSet* set, float sx, float sy, float sw, float sh, float z) override;
  void DrawHighlight(GFX_tdst_ElementSet* set) override;
  void DrawFill(GFX_tdst_ElementSet* set) override;
  void DrawFlash(GFX_tdst_ElementSet* set) override;

  float af_Params[4] = {0.0f, 0.0f, 1.0f, 1.0f};  // u0, v0, u1, v1
};
