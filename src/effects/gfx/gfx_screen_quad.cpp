// Quad screen elements: the common drawing sequence, the gauge bar and the
// icon.
#include "effects/gfx/gfx_screen_quad.h"

#include "effects/gfx/gfx.h"
#include "effects/gfx/gfx_screen_draw.h"
#include "engine/obj/obj.h"
#include "gfx/cam/camera.h"
#include "gfx/gdi/gdi.h"
#include "gfx/geo/geo.h"

using namespace gfx_screen;

// Drawing flags cleared and set around the quad passes.
constexpr u32 kDF_Cleared = 0x01000000u | 0x4000u | 0x100u | 0x20u;
constexpr u32 kDF_Set = 0x800u;

GFX_CQuadElement::GFX_CQuadElement(u32 flags, float x, float y, float w, float h, i8 mainMaterial,
                                   i8 secondMaterial)
    : GFX_CScreenElement(flags),
      f_X(x),
      f_Y(y),
      f_W(w),
      f_H(h),
      c_MainMaterial(mainMaterial),
      c_SecondMaterial(secondMaterial) {}

float GFX_CQuadElement::GetValue() { return f_Value; }
void GFX_CQuadElement::SetValue(float value) { f_Value = value; }

// Changes the element in place, so its flash, ratio and value carry on; the next Update uses the
// new rectangle.
void GFX_CQuadElement::SetRect(float x, float y, float w, float h, i8 mainMaterial, i8 secondMaterial) {
  f_X = x;
  f_Y = y;
  f_W = w;
  f_H = h;
  c_MainMaterial = mainMaterial;
  c_SecondMaterial = secondMaterial;
}

void GFX_CQuadElement::Update(GFX_tdst_ElementSet* set) {
  GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData;
  if (!dd) return;
  CAM_tdst_Camera* cam = &dd->st_Camera;
  const float vw = cam->f_ViewportWidth, vh = cam->f_ViewportHeight;
  // Fractions become pixels: 0.25 in the element plus 0.25 in the set gives 320 in a 640 wide
  // viewport that starts at 0. Width and height scale the same way, without the viewport's origin.
  const float sx = (f_X + set->st_Position.x) * vw + static_cast<float>(cam->l_ViewportX);
  const float sy = (f_Y + set->st_Position.y) * vh + static_cast<float>(cam->l_ViewportY);
  const u32 n = BuildGeometry(set, sx, sy, f_W * vw, f_H * vh, 1.0f);
  // Leaves before the camera, the visual or the draw mask is touched, so there is nothing to
  // restore.
  if (n == 0) return;
  GRO_tdst_Geometry* g = GFX_gpst_SharedGeometry;
  const u32 flags = cam->ul_Flags;
  // The points are converted with the perspective flag off. The camera belongs to the whole
  // display, so its flags must be put back before anything is drawn.
  cam->ul_Flags &= ~CAM_Cul_Flags_Perspective;
  for (u32 i = 0; i < n; ++i) {
    // Copied first because the result is written over the same point.
    const MATH_tdst_Vector screen = g->dst_Point.get()[i];
    CAM_ScreenToWorld(cam, &g->dst_Point.get()[i], &screen);
  }
  cam->ul_Flags = flags;
  OBJ_tdst_Visual* visual = OBJ_pst_GetVisual(GFX_gpst_SharedObject);
  // The visual borrows the geometry's colour array for these passes. The pointer is cleared at the
  // end because the shared object serves other elements too.
  visual->pul_VertexColors = g->pul_Colors;
  dd->ul_DrawState |= 0x08u | 0x04u;
  const u32 saved = dd->ul_CurrentDrawMask;
  dd->ul_CurrentDrawMask = (saved & ~kDF_Cleared) | kDF_Set;
  // Without a main material just this pass is skipped; the overlays still run on the geometry
  // built above.
  if (c_MainMaterial != -1) RenderShared();
  // The order matters: every pass reuses the shared geometry as the previous one left it, and may
  // replace its triangles, material and colours.
  DrawHighlight(set);
  DrawFill(set);
  DrawFlash(set);
  dd->ul_CurrentDrawMask = saved;
  visual->pul_VertexColors = nullptr;
}

// ---------------------------------------------------------------------------
// Gauge bar.

GFX_CQuadElement1::GFX_CQuadElement1(u32 flags, float x, float y, float w, float h, i8 mainMaterial,
                                     i8 secondMaterial)
    : GFX_CQuadElement(flags, x, y, w, h, mainMaterial, secondMaterial) {
  // The base class starts at 0. With the default parameters a value of 1 adds 3 x (1 - 0.4) = 1.8
  // widths to the bar.
  f_Value = 1.0f;
}

float GFX_CQuadElement1::Threshold() const {
  const float P = af_Params[0], Q = af_Params[1], K = af_Params[2], L = af_Params[3];
  // Solves FillEnd's second formula for the ratio that gives P, so the two branches meet without a
  // jump. The defaults give (0.09375 + 0.8125 + 0.03 - 1) / 3 + 0.4 = 0.37875. K must not be zero.
  return (Q + P + 0.03f - 1.0f) / K + L;
}

float GFX_CQuadElement1::FillEnd() const {
  const float P = af_Params[0], Q = af_Params[1], K = af_Params[2], L = af_Params[3];
  const float A = Threshold();
  // Up to the threshold the fill grows in proportion: at ratio 0.2 it ends at 0.8125 x 0.2 /
  // 0.37875 = 0.429 widths.
  if (f_Ratio <= A) return P * f_Ratio / A;
  // Past the threshold it grows by K widths per unit, as the frame does with the value. The 0.03
  // leaves room for the soft end: at ratio 1 the fill stops at 2.676 widths and the soft end at
  // 2.706.
  return 1.0f - Q + K * (f_Ratio - L) - 0.03f;
}

namespace {

// The frame: left part, stretch and right cap.
constexpr u16 kFrame[6][3] = {{0, 1, 8}, {1, 8, 9}, {8, 9, 10}, {9, 10, 11}, {10, 11, 2}, {11, 2, 3}};

}  // namespace

u32 GFX_CQuadElement1::BuildGeometry(GFX_tdst_ElementSet* set, float x0, float y0, float w, float h, float z) {
  GRO_tdst_Object* material = OwnerMaterial();
  if (!material) return 0;
  const bool glow = (ul_Flags & GFX_C_Element_FlashLookB) != 0;
  const u32 n = glow ? 16 : 12;
  // The glow needs four more points and a second element with two triangles. They are reserved
  // here because DrawFlash later works within this geometry.
  if (glow) {
    GFX_PrepareSharedGeometry(n, n, 2, 8, 1);
    GFX_SetElementTriangles(1, 2);
  } else {
    GFX_PrepareSharedGeometry(n, n, 1, 6, 1);
  }
  LendMaterial(material);
  GRO_tdst_Geometry* g = GFX_gpst_SharedGeometry;
  // The main pass draws the frame alone; DrawFlash raises the count when it fills in the glow
  // element.
  g->l_NbElements = 1;
  GFX_SetElementTriangles(0, 6);
  GRO_tdst_Element* e = ElementOf(0);
  e->l_MaterialId = c_MainMaterial;

  const float P = af_Params[0], Q = af_Params[1], K = af_Params[2], L = af_Params[3];
  const float r = f_Ratio, A = Threshold();
  // The extra length in pixels, zero when the value equals L. It moves the right cap without
  // scaling it.
  const float I = K * (f_Value - L) * w;
  const float f = FillEnd();
  const bool left = r <= A;
  const float end = left ? x0 + w * (f + 0.03f) : x0 + w * (1.0f - Q + K * (r - L));
  // Points come in top and bottom pairs: 0-1 left side, 2-3 right side, 4-5 soft end, 6-7 end of
  // the solid fill, 8-9 end of the left part, 10-11 start of the cap. When ratio and value are
  // equal and past the threshold, the soft end meets the cap.
  const float xs[12] = {x0, x0, x0 + w + I, x0 + w + I, end, end, x0 + w * f, x0 + w * f,
                        x0 + w * P, x0 + w * P, x0 + I + w * (1.0f - Q), x0 + I + w * (1.0f - Q)};
  for (u32 i = 0; i < 12; ++i) SetPoint(i, xs[i], (i & 1) ? y0 + h : y0, z);
  // In the left part U equals the position in widths, so the texture is uncovered undistorted.
  // Beyond it U stays fixed just before the cap and the strip from P onwards is stretched.
  const float endU = left ? f + 0.03f : 1.0f - Q;
  const float fillU = left ? f : 1.0f - Q - 0.03f;
  const float us[12] = {0.0f, 0.0f, 1.0f, 1.0f, endU, endU, fillU, fillU, P, P, 1.0f - Q, 1.0f - Q};
  for (u32 i = 0; i < 12; ++i) SetUV(i, us[i], (i & 1) ? 0.0f : 1.0f);
  if (glow) {
    // The glow is centred on the end of the solid fill and grows with the flash level and the
    // set's opacity. It is absent up to ratio 0.35 and ramps in until 0.4: at 0.375 it has half
    // its size.
    const float cx = xs[6], cy = y0 + 0.453125f * h;
    float s = 0.0f;
    if (r > 0.35f) {
      s = static_cast<float>(uc_Flash) * set->f_Alpha / 255.0f;
      if (r < 0.4f) s *= (r - 0.35f) / 0.05f;
    }
    const float dx = s * 0.4f * h, dy = s * 0.453125f * h;
    // Set even when s is 0, which folds the square into one point: Update converts all 16 points,
    // so none may be left undefined.
    SetPoint(12, cx - dx, cy - dy, z);
    SetPoint(13, cx - dx, cy + dy, z);
    SetPoint(14, cx + dx, cy - dy, z);
    SetPoint(15, cx + dx, cy + dy, z);
    SetUV(12, 0.0f, 1.0f);
    SetUV(13, 0.0f, 0.0f);
    SetUV(14, 1.0f, 1.0f);
    SetUV(15, 1.0f, 0.0f);
  }
  for (u32 i = 0; i < 6; ++i) SetTriangle(e, i, kFrame[i][0], kFrame[i][1], kFrame[i][2]);
  const u32 color = (static_cast<u32>(GFX_ElementSetAlphaByte(set)) << 24) | GFX_C_QuadGrey;
  SetColors(0, n, color);
  SetColors(4, 6, GFX_C_QuadGrey);
  return n;
}

void GFX_CQuadElement1::DrawHighlight(GFX_tdst_ElementSet* set) {
  if (!uc_Flash || c_HighlightMaterial == -1 || !(ul_Flags & GFX_C_Element_FlashLookA)) return;
  const u32 F = PassColor(set, uc_Flash, uc_Intensity);
  if (!F) return;
  // Runs before DrawFill replaces the triangles, so the highlight still covers the frame.
  GFX_gpst_SharedGeometry->l_NbElements = 1;
  ElementOf(0)->l_MaterialId = c_HighlightMaterial;
  SetColors(0, PointCount(), GFX_ElementGrey(F));
  SetColors(4, 6, 0);
  RenderShared();
}

void GFX_CQuadElement1::SetFillTriangles() {
  GRO_tdst_Element* e = ElementOf(0);
  // Uses the same test as BuildGeometry, so triangles and points agree. In the left part one quad
  // runs from the side to the fill end; beyond the threshold it is split at points 8-9, where the
  // texture starts to stretch.
  if (f_Ratio <= Threshold()) {
    GFX_SetElementTriangles(0, 4);
    SetTriangle(e, 2, 0, 1, 6);
    SetTriangle(e, 3, 6, 1, 7);
  } else {
    GFX_SetElementTriangles(0, 6);
    SetTriangle(e, 2, 8, 9, 6);
    SetTriangle(e, 3, 9, 6, 7);
    SetTriangle(e, 4, 0, 1, 8);
    SetTriangle(e, 5, 1, 8, 9);
  }
  // The soft end, between the solid fill and points 4-5, is the same in both cases.
  SetTriangle(e, 0, 6, 7, 4);
  SetTriangle(e, 1, 7, 4, 5);
}

void GFX_CQuadElement1::DrawFill(GFX_tdst_ElementSet* set) {
  GFX_gpst_SharedGeometry->l_NbElements = 1;
  SetFillTriangles();
  ElementOf(0)->l_MaterialId = c_SecondMaterial;
  SetColors(0, PointCount(), (static_cast<u32>(GFX_ElementSetAlphaByte(set)) << 24) | GFX_C_QuadGrey);
  // Points 4-5 get zero alpha, so the last 0.03 widths fade out.
  SetColors(4, 6, GFX_C_QuadGrey);
  RenderShared();
}

void GFX_CQuadElement1::DrawFlash(GFX_tdst_ElementSet* set) {
  if (!uc_Flash || c_FlashMaterial == -1) return;
  const u32 F = PassColor(set, uc_Flash, uc_Intensity);
  if (!F) return;
  GRO_tdst_Geometry* g = GFX_gpst_SharedGeometry;
  g->l_NbElements = 1;
  // Same triangles as the fill, so the flash lights up the filled length and not the frame.
  SetFillTriangles();
  ElementOf(0)->l_MaterialId = c_FlashMaterial;
  SetColors(0, PointCount(), GFX_ElementGrey(F));
  SetColors(4, 6, 0);
  const float r = f_Ratio;
  // The point count is checked because elements 12-15 exist only when BuildGeometry reserved the
  // glow.
  if ((ul_Flags & GFX_C_Element_FlashLookB) && r > 0.35f && PointCount() >= 16) {
    g->l_NbElements = 2;
    GRO_tdst_Element* glow = ElementOf(1);
    glow->l_MaterialId = 31;
    GFX_SetElementTriangles(1, 2);
    SetTriangle(glow, 0, 12, 13, 14);
    SetTriangle(glow, 1, 13, 14, 15);
    // F carries just an alpha byte. The glow also takes that byte, capped at 128, as its grey
    // level: 0x60000000 becomes 0x60606060, with the grey about halved at ratio 0.375.
    u32 grey = F >> 24;
    if (grey > 128) grey = 128;
    if (r < 0.4f) grey = static_cast<u32>(static_cast<i32>(static_cast<float>(grey) * (r - 0.35f) / 0.05f));
    SetColors(12, 16, F | grey | (grey << 8) | (grey << 16));
  }
  RenderShared();
}

// ---------------------------------------------------------------------------
// Icon.

GFX_CQuadElement2::GFX_CQuadElement2(u32 flags, float x, float y, float w, float h, i8 mainMaterial,
                                     i8 secondMaterial)
    : GFX_CQuadElement(flags, x, y, w, h, mainMaterial, secondMaterial) {}

i32 GFX_CQuadElement2::Frame() const {
  // The 0.3 makes the frame change early: 2.8 already shows frame 3, while 2.6 still shows 2. A
  // value of 15.8 reaches 16 and falls back to 0.
  const i32 s = GFX_Truncate(f_Value + 0.3f);
  return s < 0 || s > 15 ? 0 : s;
}

namespace {

// Frames 9-15 keep the main material in the upper half and need another element for the lower
// half's own material. A given second material turns this off.
bool HasSecondElement(i32 s, i8 second) { return s >= 9 && s <= 15 && second == -1; }

}  // namespace

u32 GFX_CQuadElement2::BuildGeometry(GFX_tdst_ElementSet* set, float x0, float y0, float w, float h, float z) {
  GRO_tdst_Object* material = OwnerMaterial();
  if (!material) return 0;
  const i32 s = Frame();
  const bool second = HasSecondElement(s, c_SecondMaterial);
  // StepFlash runs before any Update in a render, so this test and the one in DrawFlash see the
  // same flash level and flags.
  const bool glow = uc_Flash != 0 && c_FlashMaterial != -1 && !(ul_Flags & GFX_C_Element_FlashLookA);
  const u32 n = glow ? 9 : 6;
  GFX_PrepareSharedGeometry(n, 4, second ? 2 : 1, 4, 1);
  LendMaterial(material);
  GFX_SetElementTriangles(0, 2);
  if (second) GFX_SetElementTriangles(1, 2);
  // The icon is split at mid-height, with points 0 and 3 on the dividing line, so each half can
  // carry its own texture.
  const float t = y0 + h / 2.0f;
  SetPoint(0, x0, t, z);
  SetPoint(1, x0, y0, z);
  SetPoint(2, x0 + w, y0, z);
  SetPoint(3, x0 + w, t, z);
  SetPoint(4, x0 + w, y0 + h, z);
  SetPoint(5, x0, y0 + h, z);
  if (glow) {
    // A third column one icon width further right, used by the glow in DrawFlash.
    SetPoint(6, x0 + 2.0f * w, y0, z);
    SetPoint(7, x0 + 2.0f * w, t, z);
    SetPoint(8, x0 + 2.0f * w, y0 + h, z);
  }
  SetUV(0, 0.0f, 0.0f);
  SetUV(1, 0.0f, 1.0f);
  SetUV(2, 1.0f, 1.0f);
  SetUV(3, 1.0f, 0.0f);
  GRO_tdst_Element* e = ElementOf(0);
  e->l_MaterialId = c_MainMaterial;
  SetTriangle(e, 0, 2, 1, 3);
  SetTriangle(e, 1, 1, 3, 0);
  if (s == 0) {
    // The lower half mirrors the upper half's texture.
    GFX_SetElementTriangles(0, 4);
    // The bottom points reuse the V of the top ones, so a single texture gives a symmetrical icon.
    SetTriangle(e, 2, 3, 0, 4, 3, 0, 2);
    SetTriangle(e, 3, 0, 4, 5, 0, 2, 1);
  } else if (c_SecondMaterial == -1) {
    if (s <= 8) {
      // Frames 1-8 draw the upper half alone, with the material that lies s places after the main
      // one.
      e->l_MaterialId = s + c_MainMaterial;
    } else {
      GRO_tdst_Element* lower = ElementOf(1);
      // With main material 4 and frame 10 the lower half uses material 14. Its coordinates are not
      // mirrored: V is 1 at the middle and 0 at the bottom.
      lower->l_MaterialId = s + c_MainMaterial;
      SetTriangle(lower, 0, 3, 0, 4, 2, 1, 3);
      SetTriangle(lower, 1, 0, 4, 5, 1, 3, 0);
    }
  }
  SetColors(0, n, (static_cast<u32>(GFX_ElementSetAlphaByte(set)) << 24) | GFX_C_QuadGrey);
  return n;
}

void GFX_CQuadElement2::DrawHighlight(GFX_tdst_ElementSet* set) {
  if (!uc_Flash || c_HighlightMaterial == -1 || !(ul_Flags & GFX_C_Element_FlashLookA)) return;
  const u32 F = PassColor(set, uc_Flash, uc_Intensity);
  if (!F) return;
  GFX_gpst_SharedGeometry->l_NbElements = 1;
  ElementOf(0)->l_MaterialId = c_HighlightMaterial;
  // Six points are enough: this look excludes the glow column in BuildGeometry.
  SetColors(0, 6, GFX_ElementGrey(F));
  RenderShared();
}

void GFX_CQuadElement2::DrawFill(GFX_tdst_ElementSet* set) {
  const float r = f_Ratio;
  // The overlay applies to frame 0, whose single element covers both halves.
  if (!(r > 0.0f) || c_SecondMaterial == -1 || Frame() != 0) return;
  const i32 level = r >= 1.0f ? 255 : static_cast<i32>(r * 255.0f);
  if (level == 0) return;
  const u32 C = PassColor(set, static_cast<u8>(level), 255);
  if (!C) return;
  ElementOf(0)->l_MaterialId = c_SecondMaterial;
  SetColors(0, 6, C | GFX_C_QuadGrey);
  RenderShared();
}

void GFX_CQuadElement2::DrawFlash(GFX_tdst_ElementSet* set) {
  if (!uc_Flash || c_FlashMaterial == -1 || (ul_Flags & GFX_C_Element_FlashLookA)) return;
  const u32 F = PassColor(set, uc_Flash, uc_Intensity);
  // Points 6-8 must exist, since the triangles below refer to them.
  if (!F || PointCount() < 9) return;
  GRO_tdst_Element* e = ElementOf(0);
  e->l_MaterialId = c_FlashMaterial;
  // A double-width glow; frame 8 keeps only its upper half.
  const u32 count = Frame() == 8 ? 2 : 4;
  GFX_SetElementTriangles(0, count);
  // The quads run from the icon's left side to twice its width, with the whole texture spread
  // across that. The lower pair mirrors the upper one, as in frame 0.
  SetTriangle(e, 0, 6, 1, 7, 2, 1, 3);
  SetTriangle(e, 1, 1, 7, 0, 1, 3, 0);
  if (count == 4) {
    SetTriangle(e, 2, 7, 0, 8, 3, 0, 2);
    SetTriangle(e, 3, 0, 8, 5, 0, 2, 1);
  }
  SetColors(0, 6, GFX_ElementGrey(F));
  RenderShared();
}
