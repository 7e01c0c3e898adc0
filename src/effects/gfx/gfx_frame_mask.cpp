// Effect type 14, the frame mask: four bands covering the viewport outside a
// window, optional L-shaped brackets in the window's corners, and the window
// closing in from the whole viewport after a delay and opening out again.
#include <cstddef>

#include "base/clock/engine_clock.h"
#include "base/memory/allocator.h"
#include "effects/gfx/gfx_overlays.h"
#include "effects/gfx/gfx_particles.h"
#include "effects/gfx/gfx_screen_draw.h"
#include "effects/gfx/gfx_types.h"

using namespace gfx_overlay;

namespace {

// GFX_FrameMaskDraw turns the window's stored edges into viewport coordinates once, works out how
// far the window has closed in, and hands the resulting edges to DrawBands and, if asked,
// DrawBrackets. Both fill the same shared geometry, so each must finish its draw before the other
// prepares it again. The animation runs on f_Clock, which is reset whenever no animation is on.
// The draw returns 0 only when the opening-out has ended, and 1 otherwise.
constexpr u16 Of(size_t offset) { return static_cast<u16>(offset); }
constexpr GFX_tdst_ParamEntry F(size_t offset) { return {GFX_C_Field_Float, Of(offset)}; }
constexpr GFX_tdst_ParamEntry L(size_t offset) { return {GFX_C_Field_Long, Of(offset)}; }

// Screen depth of the mask.
constexpr float kDepth = 0.1f;

// The shared geometry with n points, 4 UVs and t triangles, all points
// coloured.
void Prepare(u32 points, u32 triangles) {
  GFX_PrepareSharedGeometry1(points, 4, triangles, 1);
  gfx_screen::ElementOf(0)->l_MaterialId = 0;
  // These are the corners of the unit square. The bands give corner n of a quad UV n, while the
  // brackets use UV 0 throughout.
  gfx_screen::SetUV(0, 0.0f, 0.0f);
  gfx_screen::SetUV(1, 1.0f, 0.0f);
  gfx_screen::SetUV(2, 1.0f, 1.0f);
  gfx_screen::SetUV(3, 0.0f, 1.0f);
}

void Put(u32 i, float x, float y, u32 color) {
  gfx_particles::Points()[i] = ScreenPoint(x, y, kDepth);
  gfx_particles::Colors()[i] = color;
}

void DrawBands(const GFX_tdst_FrameMask* m, const Viewport& v, float x0, float y0, float x1, float y1) {
  const float L = v.L, T = v.T, R = v.L + v.W, B = v.T + v.H;
  Prepare(12, 8);
  // Points 0 to 3 are the viewport's corners, 4 to 7 the window's, and 8 to 11 the window's left
  // and right edges carried to the viewport's top and bottom.
  const float xy[12][2] = {{L, T},  {R, T},  {R, B},  {L, B},  {x0, y0}, {x1, y0},
                           {x1, y1}, {x0, y1}, {x0, T}, {x1, T}, {x1, B},  {x0, B}};
  for (u32 i = 0; i < 12; ++i) Put(i, xy[i][0], xy[i][1], m->ul_Color);
  // In order: left, top, right and bottom. The side bands take the full height and the other two
  // only the window's width, so no area is covered twice. In a 640 by 480 viewport with a window
  // from (100, 100) to (540, 380), the left band is 100 by 480 and the top one 440 by 100.
  static constexpr u16 kQuads[4][4] = {{0, 8, 11, 3}, {8, 9, 5, 4}, {9, 1, 2, 10}, {7, 6, 10, 11}};
  GRO_tdst_Element* e = gfx_screen::ElementOf(0);
  for (u32 q = 0; q < 4; ++q) {
    const u16* k = kQuads[q];
    gfx_screen::SetTriangle(e, 2 * q, k[0], k[1], k[2], 0, 1, 2);
    gfx_screen::SetTriangle(e, 2 * q + 1, k[2], k[3], k[0], 2, 3, 0);
  }
  gfx_particles::DrawShared(gfx_particles::kDF_Cleared, gfx_particles::kDF_Set);
}

void DrawBrackets(const GFX_tdst_FrameMask* m, float x0, float y0, float x1, float y1) {
  Prepare(24, 16);
  const float xa = x0 + m->f_InsetX, xb = x1 - m->f_InsetX;
  const float ya = y0 + m->f_InsetY, yb = y1 - m->f_InsetY;
  const float w = m->f_Thickness, ax = m->f_ArmX, ay = m->f_ArmY;
  struct Corner {
    float cx, cy, sx, sy;
  };
  // The signs point from each corner towards the window's middle, so one outline, mirrored, serves
  // all four.
  const Corner corners[4] = {{xa, ya, 1, 1}, {xb, ya, -1, 1}, {xb, yb, -1, -1}, {xa, yb, 1, -1}};
  // The first two triangles make the horizontal arm and the last two the vertical one; they meet
  // along the line from point 0 to point 3.
  static constexpr u16 kTris[4][3] = {{0, 1, 3}, {1, 2, 3}, {0, 3, 5}, {3, 4, 5}};
  GRO_tdst_Element* e = gfx_screen::ElementOf(0);
  for (u32 k = 0; k < 4; ++k) {
    const Corner& c = corners[k];
    const u32 b = 6 * k;
    // The six points go round the L. For the top left corner at (100, 100), arms of 40 and 30 and
    // thickness 4, they are (100, 100), (140, 100), (140, 104), (104, 104), (104, 130) and (100,
    // 130).
    Put(b + 0, c.cx, c.cy, m->ul_BorderColor);
    Put(b + 1, c.cx + c.sx * ax, c.cy, m->ul_BorderColor);
    Put(b + 2, c.cx + c.sx * ax, c.cy + c.sy * w, m->ul_BorderColor);
    Put(b + 3, c.cx + c.sx * w, c.cy + c.sy * w, m->ul_BorderColor);
    Put(b + 4, c.cx + c.sx * w, c.cy + c.sy * ay, m->ul_BorderColor);
    Put(b + 5, c.cx, c.cy + c.sy * ay, m->ul_BorderColor);
    for (u32 t = 0; t < 4; ++t)
      gfx_screen::SetTriangle(e, 4 * k + t, static_cast<u16>(b + kTris[t][0]), static_cast<u16>(b + kTris[t][1]),
                              static_cast<u16>(b + kTris[t][2]), 0, 0, 0);
  }
  gfx_particles::DrawShared(gfx_particles::kDF_Cleared, gfx_particles::kDF_Set);
}

}  // namespace

const GFX_tdst_ParamEntry GFX_gast_FrameMaskFloats[12] = {
    F(offsetof(GFX_tdst_FrameMask, f_X0)),      F(offsetof(GFX_tdst_FrameMask, f_Y0)),
    F(offsetof(GFX_tdst_FrameMask, f_X1)),      F(offsetof(GFX_tdst_FrameMask, f_Y1)),
    F(offsetof(GFX_tdst_FrameMask, f_Delay)),   F(offsetof(GFX_tdst_FrameMask, f_InTime)),
    F(offsetof(GFX_tdst_FrameMask, f_OutTime)), F(offsetof(GFX_tdst_FrameMask, f_InsetX)),
    F(offsetof(GFX_tdst_FrameMask, f_InsetY)),  F(offsetof(GFX_tdst_FrameMask, f_ArmX)),
    F(offsetof(GFX_tdst_FrameMask, f_ArmY)),    F(offsetof(GFX_tdst_FrameMask, f_Thickness))};
const GFX_tdst_ParamEntry GFX_gast_FrameMaskInts[3] = {L(offsetof(GFX_tdst_FrameMask, ul_Flags)),
                                                       L(offsetof(GFX_tdst_FrameMask, ul_Color)),
                                                       L(offsetof(GFX_tdst_FrameMask, ul_BorderColor))};

void* GFX_FrameMaskCreate() { return MEM_AllocZeroed(sizeof(GFX_tdst_FrameMask)); }

i32 GFX_FrameMaskDraw(void* data) {
  auto* m = static_cast<GFX_tdst_FrameMask*>(data);
  Viewport v;
  if (!CurrentViewport(&v)) return 1;
  const float L = v.L, T = v.T, R = v.L + v.W, B = v.T + v.H;

  // The results overwrite the fractions, so this may run only once: 0.25 of a 640 wide viewport at
  // 0 becomes 160, and a second pass would make it 102400. Clearing the flags below prevents that.
  if (m->ul_Flags & GFX_C_Mask_Fractions) {
    m->f_X0 = L + (R - L) * m->f_X0;
    m->f_X1 = L + (R - L) * m->f_X1;
    m->f_Y0 = T + (B - T) * m->f_Y0;
    m->f_Y1 = T + (B - T) * m->f_Y1;
  }
  if (m->ul_Flags & GFX_C_Mask_CentredSize) {
    // Here f_X0 and f_Y0 hold a width and a height, copied first because the edges replace them. A
    // size of 320 by 240 in a 640 by 480 viewport at 0 gives x 160 to 480 and y 120 to 360.
    const float W = m->f_X0, H = m->f_Y0;
    m->f_X1 = (L + R + W) / 2.0f;
    m->f_X0 = (L + R - W) / 2.0f;
    m->f_Y1 = (T + B + H) / 2.0f;
    m->f_Y0 = (T + B - H) / 2.0f;
  }
  m->ul_Flags &= ~(GFX_C_Mask_Fractions | GFX_C_Mask_CentredSize);

  // d is the share of the way from the viewport's edges (0) to the window's own edges (1).
  float d = 1.0f;
  if (m->ul_Flags & GFX_C_Mask_AnimOut) {
    m->f_Clock += ENG_gf_FrameTime;
    // This also catches an f_OutTime of 0 before the division below.
    if (m->f_Clock >= m->f_OutTime) return 0;
    d = 1.0f - m->f_Clock / m->f_OutTime;
  } else if (m->ul_Flags & GFX_C_Mask_AnimIn) {
    m->f_Clock += ENG_gf_FrameTime;
    // Nothing is drawn during the delay, yet the effect goes on.
    if (m->f_Clock < m->f_Delay) return 1;
    if (m->f_Clock < m->f_Delay + m->f_InTime) {
      d = (m->f_Clock - m->f_Delay) / m->f_InTime;
    } else {
      // The closing-in is over: d stays 1, and the clock goes back to 0 so that a later
      // opening-out starts from its beginning.
      m->ul_Flags &= ~GFX_C_Mask_AnimIn;
      m->f_Clock = 0.0f;
    }
  } else {
    m->f_Clock = 0.0f;
  }
  float x0 = m->f_X0, y0 = m->f_Y0, x1 = m->f_X1, y1 = m->f_Y1;
  // Each edge travels from its own side of the viewport: with d 0.5 and a window from 160 to 480
  // in a width of 640, the edges stand at 80 and 560.
  if (d != 1.0f) {
    x0 = L + d * (m->f_X0 - L);
    y0 = T + d * (m->f_Y0 - T);
    x1 = R + d * (m->f_X1 - R);
    y1 = B + d * (m->f_Y1 - B);
  }
  DrawBands(m, v, x0, y0, x1, y1);
  if (m->ul_Flags & GFX_C_Mask_Brackets) DrawBrackets(m, x0, y0, x1, y1);
  return 1;
}
