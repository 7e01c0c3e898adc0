// Quad screen elements: the pie wipe and the textured quad.
#include <cmath>

#include "effects/gfx/gfx_screen_draw.h"
#include "effects/gfx/gfx_screen_quad.h"

using namespace gfx_screen;

namespace {

constexpr float kTwoPi = 6.2831855f;
// The soft lead-in and trailing edge: a fortieth of a turn.
constexpr float kEdge = 0.025f;
// At this ratio the pie closes into the whole square.
constexpr float kClosed = 0.975f;

// f_Ratio is stored as given, so the pie limits it here: -0.2 becomes 0 and 1.4 becomes 1.
// BuildGeometry, ShapePoints and DrawFlash all go through this, so they agree on the shape.
float Ratio(float r) { return r < 0.0f ? 0.0f : r > 1.0f ? 1.0f : r; }

// How many of the eighths 1/8 ... 7/8 the ratio passes.
u32 Eighths(float r) {
  u32 k = 0;
  // The comparison is strict: a ratio of exactly 0.125 still counts as eighth 0, where the tangent
  // is 1 and the edge point lands on the corner. A ratio of 0.3 passes 0.125 and 0.25 and gives 2.
  for (u32 j = 1; j <= 7; ++j)
    if (r > 0.125f * static_cast<float>(j)) ++k;
  return k;
}

// Takes the angle in turns, so an eighth of a turn gives 1, the distance from an axis to a corner
// in half-sizes.
float Tan(float turns) { return std::tan(turns * kTwoPi); }

}  // namespace

GFX_CQuadElement3::GFX_CQuadElement3(u32 flags, float x, float y, float w, float h, i8 mainMaterial,
                                     i8 secondMaterial)
    : GFX_CQuadElement(flags, x, y, w, h, mainMaterial, secondMaterial) {}

// Must give the same number as BuildGeometry returns, because DrawFlash uses it to recolour the
// points built earlier in the same Update.
u32 GFX_CQuadElement3::ShapePoints() const {
  const float r = Ratio(f_Ratio);
  if (r <= 0.0f) return 0;
  // An open pie has the centre, the lead-in point, twelve o'clock, k passed corners or side
  // middles, the edge and the trailing point: k + 5. At 0.3 that is 7. The closed square needs
  // neither edge nor trailing point, hence 10.
  return r >= kClosed ? 10 : Eighths(r) + 5;
}

u32 GFX_CQuadElement3::BuildGeometry(GFX_tdst_ElementSet* set, float x, float y, float sw, float sh, float z) {
  GRO_tdst_Object* material = OwnerMaterial();
  if (!material) return 0;
  // Sized for the largest shape, not the current one: an open pie past seven eighths uses 12
  // points and 10 triangles.
  GFX_PrepareSharedGeometry(12, 6, 1, 11, 1);
  LendMaterial(material);
  GRO_tdst_Element* e = ElementOf(0);
  e->l_MaterialId = c_MainMaterial;
  const float r = Ratio(f_Ratio);
  // An empty pie leaves the element without triangles and returns 0, which makes Update stop
  // before any pass.
  if (r <= 0.0f) {
    GFX_SetElementTriangles(0, 0);
    return 0;
  }
  const u32 k = Eighths(r);
  const float hw = sw / 2.0f, hh = sh / 2.0f;
  const float L = x - hw, R = x + hw, T = y - hh, B = y + hh;

  SetPoint(0, x, y, z);
  // The lead-in point lies on the top edge just before twelve o'clock, tan(9 degrees) = 0.158
  // half-widths to the left.
  SetPoint(1, x - Tan(kEdge) * hw, T, z);
  SetPoint(2, x, T, z);
  // Clockwise from the top right, one point per eighth, so entry j - 1 is the outline at j eighths
  // and becomes point j + 2. Screen y grows downwards, so T is the smaller value.
  const float corners[7][2] = {{R, T}, {R, y}, {R, B}, {x, B}, {L, B}, {L, y}, {L, T}};
  for (u32 j = 1; j <= k; ++j) SetPoint(j + 2, corners[j - 1][0], corners[j - 1][1], z);

  // The edge point E at the ratio's angle and the trailing point E' a
  // fortieth of a turn further, on the side that holds the angle; a and a'
  // are the tangents of their angles to the nearest axis.
  float ex, ey, tx, ty, a, at;
  bool side;
  // Each case measures from the nearest axis, which keeps the edge tangent between 0 and 1. At
  // 0.3, k is 2: 0.05 turns past three o'clock gives a = 0.325, so E lies on the right side 0.325
  // half-heights below the middle, and E' follows at 0.51.
  switch (k) {
    case 0:
      a = Tan(r), at = Tan(r + kEdge);
      ex = x + a * hw, ey = T, tx = x + at * hw, ty = T, side = false;
      break;
    case 1:
      // When the angle is within a fortieth of the axis, the trailing tangent turns negative and
      // E' moves on to the other side of the axis, along the same edge.
      a = Tan(0.25f - r), at = Tan(0.25f - r - kEdge);
      ex = R, ey = y - a * hh, tx = R, ty = y - at * hh, side = true;
      break;
    case 2:
      a = Tan(r - 0.25f), at = Tan(r - 0.25f + kEdge);
      ex = R, ey = y + a * hh, tx = R, ty = y + at * hh, side = true;
      break;
    case 3:
      a = Tan(0.5f - r), at = Tan(0.5f - r - kEdge);
      ex = x + a * hw, ey = B, tx = x + at * hw, ty = B, side = false;
      break;
    case 4:
      a = Tan(r - 0.5f), at = Tan(r - 0.5f + kEdge);
      ex = x - a * hw, ey = B, tx = x - at * hw, ty = B, side = false;
      break;
    case 5:
      a = Tan(0.75f - r), at = Tan(0.75f - r - kEdge);
      ex = L, ey = y + a * hh, tx = L, ty = y + at * hh, side = true;
      break;
    case 6:
      a = Tan(r - 0.75f), at = Tan(r - 0.75f + kEdge);
      ex = L, ey = y - a * hh, tx = L, ty = y - at * hh, side = true;
      break;
    default:
      // An open pie stays below 0.975, so 1 - r - kEdge is above zero and E' stops short of twelve
      // o'clock. That is why the closed shape takes over at 1 - kEdge.
      a = Tan(1.0f - r), at = Tan(1.0f - r - kEdge);
      ex = x - a * hw, ey = T, tx = x - at * hw, ty = T, side = false;
      break;
  }

  // One texture serves all four quadrants by mirroring: coordinate 0 is the centre, 1 the middle
  // of the top or bottom edge, 2 a corner, 3 the middle of a side.
  SetUV(0, 1.0f, 0.0f);
  SetUV(1, 1.0f, 1.0f);
  SetUV(2, 0.0f, 1.0f);
  SetUV(3, 0.0f, 0.0f);
  u32 n;
  if (r >= kClosed) {
    // Closed: the last corner joins twelve o'clock.
    n = 10;
    GFX_SetElementTriangles(0, 8);
    // This triangle joins point 9, the top left corner, to point 2. The loop adds the other seven
    // eighths from row 1 of the table on; the lead-in point 1 is in no triangle.
    SetTriangle(e, 0, 9, 0, 2, 2, 0, 1);
    for (u32 i = 1; i < 8; ++i) {
      static constexpr u16 kUV[8][3] = {{1, 0, 1}, {1, 0, 2}, {2, 0, 3}, {3, 0, 2},
                                        {2, 0, 1}, {1, 0, 2}, {2, 0, 3}, {3, 0, 2}};
      SetTriangle(e, i, static_cast<u16>(i + 1), 0, static_cast<u16>(i + 2), kUV[i][0], kUV[i][1], kUV[i][2]);
    }
  } else {
    // The two cut points follow the last passed corner, so the fan below can run through
    // consecutive point numbers.
    n = k + 5;
    SetPoint(k + 3, ex, ey, z);
    SetPoint(k + 4, tx, ty, z);
    if (side) {
      // On a vertical side V runs from 0 at the middle to 1 at the corner, so it equals the
      // tangent. On the top and bottom edges U runs from 1 at the middle to 0 at the corner, hence
      // 1 - a.
      SetUV(4, 0.0f, a);
      SetUV(5, 0.0f, at);
    } else {
      SetUV(4, 1.0f - a, 1.0f);
      SetUV(5, 1.0f - at, 1.0f);
    }
    static constexpr u16 kUV[10][3] = {{1, 0, 1}, {1, 0, 2}, {2, 0, 3}, {3, 0, 2}, {2, 0, 1},
                                       {1, 0, 2}, {2, 0, 3}, {3, 0, 2}, {2, 0, 1}, {4, 0, 5}};
    const u32 count = k + 3;
    GFX_SetElementTriangles(0, count);
    for (u32 i = 0; i < count; ++i)
      SetTriangle(e, i, static_cast<u16>(i + 1), 0, static_cast<u16>(i + 2), kUV[i][0], kUV[i][1], kUV[i][2]);
    // The table holds coordinates for whole eighths. The last two triangles end at E and E', so
    // their outer corners are switched to coordinates 4 and 5, otherwise the texture would be
    // squeezed into the cut part.
    e->dst_Triangle.get()[count - 2].auw_UV[2] = 4;
    e->dst_Triangle.get()[count - 1].auw_UV[0] = 4;
    e->dst_Triangle.get()[count - 1].auw_UV[2] = 5;
  }

  const u32 base = (ul_Flags & GFX_C_Quad_Tinted) ? GFX_C_QuadTint : GFX_C_QuadGrey;
  SetColors(0, n, (static_cast<u32>(GFX_ElementSetAlphaByte(set)) << 24) | base);
  // Zero alpha on the lead-in and trailing points lets the colour fade out across the first and
  // last triangle, while the edge point E keeps full opacity. A closed pie has no such ends.
  if (n > 2 && r < kClosed) {
    // Soft start and soft edge.
    SetColors(1, 2, base);
    SetColors(n - 1, n, base);
  }
  return n;
}

// The sweep itself shows the ratio, so the pie adds nothing in these two passes.
void GFX_CQuadElement3::DrawHighlight(GFX_tdst_ElementSet*) {}
void GFX_CQuadElement3::DrawFill(GFX_tdst_ElementSet*) {}

void GFX_CQuadElement3::DrawFlash(GFX_tdst_ElementSet* set) {
  if (!uc_Flash || c_FlashMaterial == -1 || (ul_Flags & GFX_C_Quad_Tinted)) return;
  const u32 F = PassColor(set, uc_Flash, uc_Intensity);
  if (!F) return;
  // Points and triangles are still those of the main pass; this pass changes only the material and
  // the colours.
  const u32 n = ShapePoints();
  GFX_gpst_SharedGeometry->l_NbElements = 1;
  ElementOf(0)->l_MaterialId = c_FlashMaterial;
  SetColors(0, n, GFX_ElementGrey(F));
  // The soft ends go to zero here too, so the flash fades out where the pie does.
  if (n > 2 && Ratio(f_Ratio) < kClosed) {
    SetColors(1, 2, 0);
    SetColors(n - 1, n, 0);
  }
  RenderShared();
}

// ---------------------------------------------------------------------------
// Textured quad.

GFX_CQuadElement4::GFX_CQuadElement4(u32 flags, float x, float y, float w, float h, i8 mainMaterial,
                                     i8 secondMaterial)
    : GFX_CQuadElement(flags, x, y, w, h, mainMaterial, secondMaterial) {}

// Takes effect at the next BuildGeometry, which reads the rectangle afresh each time.
void GFX_CQuadElement4::SetParams4(float u0, float v0, float u1, float v1) {
  af_Params[0] = u0;
  af_Params[1] = v0;
  af_Params[2] = u1;
  af_Params[3] = v1;
}

u32 GFX_CQuadElement4::BuildGeometry(GFX_tdst_ElementSet* set, float x0, float y0, float w, float h, float z) {
  GRO_tdst_Object* material = OwnerMaterial();
  if (!material) return 0;
  GFX_PrepareSharedGeometry(4, 4, 1, 2, 1);
  LendMaterial(material);
  GRO_tdst_Element* e = ElementOf(0);
  e->l_MaterialId = c_MainMaterial;
  const float u0 = af_Params[0], v0 = af_Params[1], u1 = af_Params[2], v1 = af_Params[3];
  SetPoint(0, x0, y0, z);
  SetPoint(1, x0, y0 + h, z);
  SetPoint(2, x0 + w, y0 + h, z);
  SetPoint(3, x0 + w, y0, z);
  // The upper points take v1 and the lower ones v0. Unlike the pie, (x0, y0) is the top left
  // corner here, not the centre.
  SetUV(0, u0, v1);
  SetUV(1, u0, v0);
  SetUV(2, u1, v0);
  SetUV(3, u1, v1);
  // Each point takes the coordinate of the next one: the top left corner shows what the bottom
  // left showed, a quarter turn clockwise. Position and size stay the same.
  if (ul_Flags & GFX_C_Quad_TurnTexture) {
    SetTriangle(e, 0, 0, 1, 2, 1, 2, 3);
    SetTriangle(e, 1, 0, 2, 3, 1, 3, 0);
  } else {
    SetTriangle(e, 0, 0, 1, 2);
    SetTriangle(e, 1, 0, 2, 3);
  }
  SetColors(0, 4, (static_cast<u32>(GFX_ElementSetAlphaByte(set)) << 24) | GFX_C_QuadGrey);
  return 4;
}

void GFX_CQuadElement4::DrawHighlight(GFX_tdst_ElementSet*) {}

void GFX_CQuadElement4::DrawFill(GFX_tdst_ElementSet* set) {
  const float r = f_Ratio;
  // Written as a negated test so that a NaN ratio is also rejected before the conversion to an
  // integer.
  if (!(r > 0.0f) || c_SecondMaterial == -1) return;
  // The ratio sets the overlay's opacity, not its extent: 0.5 gives level 127. Ratios below 1/255
  // truncate to 0 and skip the pass.
  const i32 level = r >= 1.0f ? 255 : static_cast<i32>(r * 255.0f);
  if (level == 0) return;
  const u32 C = PassColor(set, static_cast<u8>(level), 255);
  if (!C) return;
  ElementOf(0)->l_MaterialId = c_SecondMaterial;
  SetColors(0, 4, C | GFX_C_QuadGrey);
  RenderShared();
}

void GFX_CQuadElement4::DrawFlash(GFX_tdst_ElementSet* set) {
  if (!uc_Flash || c_FlashMaterial == -1) return;
  const u32 F = PassColor(set, uc_Flash, uc_Intensity);
  if (!F) return;
  // Reuses the four points and the texture rectangle of the main pass, whatever material the fill
  // left in the element.
  ElementOf(0)->l_MaterialId = c_FlashMaterial;
  SetColors(0, 4, GFX_ElementGrey(F));
  RenderShared();
}
