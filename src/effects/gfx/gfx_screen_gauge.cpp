// Screen gauges and frames: the shapes, built in screen coordinates,
// turned into world points through the display's camera and drawn once.
#include "effects/gfx/gfx_screen_gauge.h"

#include <cstddef>

#include "base/memory/allocator.h"
#include "effects/gfx/gfx.h"
#include "effects/gfx/gfx_effect.h"
#include "effects/gfx/gfx_screen_draw.h"
#include "effects/gfx/gfx_types.h"
#include "engine/obj/obj.h"
#include "gfx/cam/camera.h"
#include "gfx/gdi/gdi.h"
#include "gfx/geo/geo.h"
#include "gfx/gro/gro.h"
#include "gfx/mat/mat.h"

using namespace gfx_screen;

namespace {

// Builds one flat screen shape per draw in the shared geometry and renders it with the owner's
// material. GFX_ScreenGaugeRender picks a builder from the two material indices, and the builder
// fills points, texture coordinates, triangles and colours and returns its point count. The points
// are then converted to world space through the display's camera, the material's layers are faded
// for the draw, and the changed camera flags, draw mask and layer levels are put back. A count of
// 0 ends the draw before any of that, so builders must return 0 when they have prepared nothing.
constexpr u32 kGrey = 0x808080u;
constexpr u32 kBlack = 0x000000u;
constexpr u32 kDim = 0x3E3E3Eu;
constexpr u32 kWhite = 0xFFFFFFu;
// Drawing flags cleared and set around the draw.
constexpr u32 kDF_Cleared = 0x01000000u | 0x4000u | 0x100u | 0x20u;
constexpr u32 kDF_Set = 0x800u;
constexpr i32 kFadeLayers = 4;

// f_Alpha as 0..255.
u32 AlphaByte(const GFX_tdst_ScreenGauge* g) {
  // Clamping comes before the conversion so that the result fits the top byte of a colour. An
  // opacity of 0.5 gives 127.
  if (g->f_Alpha <= 0.0f) return 0;
  if (g->f_Alpha >= 1.0f) return 255;
  return static_cast<u32>(static_cast<i32>(g->f_Alpha * 255.0f));
}
// The colour must have an empty top byte, since the alpha is merged in with an OR: kGrey at
// opacity 0.5 becomes 0x7F808080.
u32 WithAlpha(const GFX_tdst_ScreenGauge* g, u32 color) { return (AlphaByte(g) << 24) | color; }

// Null when there is no owner, no visual or no material. The identity flag is tested before the
// visual is asked for.
GRO_tdst_Object* OwnerMaterialOf(const GFX_tdst_ScreenGauge* g) {
  OBJ_tdst_GameObject* owner = g->pst_Owner;
  if (!owner || !(owner->ul_IdentityFlags & OBJ_C_IdentityFlag_Visu)) return nullptr;
  OBJ_tdst_Visual* visual = OBJ_pst_GetVisual(owner);
  return visual ? visual->pst_Material.get() : nullptr;
}

// Prepares the shared geometry with one colour per point and lends it the
// owner's material; false (nothing prepared) without one.
bool Prepare(const GFX_tdst_ScreenGauge* g, u32 points, u32 uvs, u32 elements, u32 triangles) {
  // The material is looked up first, so a failure leaves the shared geometry untouched and the
  // builder can return 0.
  GRO_tdst_Object* material = OwnerMaterialOf(g);
  if (!material) return false;
  GFX_PrepareSharedGeometry(points, uvs, elements, triangles, 1);
  LendMaterial(material);
  return true;
}

// The quad layout shared by the plain quad and the clipped bar: the right
// edge at x + w r with the texture cut at r.
u32 QuadShape(GFX_tdst_ScreenGauge* g, float x, float y, float w, float h, float z, float r, i32 material) {
  // Points go top-left, bottom-left, top-right, bottom-right, and the two triangles share the
  // diagonal 1-2. With w = 200 and r = 0.25 the right edge lies at x + 50 and U stops at 0.25, so
  // the picture is cut off rather than squeezed.
  if (!Prepare(g, 4, 4, 1, 2)) return 0;
  GRO_tdst_Element* e = ElementOf(0);
  e->l_MaterialId = material;
  SetPoint(0, x, y, z);
  SetPoint(1, x, y + h, z);
  SetPoint(2, x + w * r, y, z);
  SetPoint(3, x + w * r, y + h, z);
  SetUV(0, 0.0f, 1.0f);
  SetUV(1, 0.0f, 0.0f);
  SetUV(2, r, 1.0f);
  SetUV(3, r, 0.0f);
  SetTriangle(e, 0, 0, 1, 2);
  SetTriangle(e, 1, 1, 2, 3);
  SetColors(0, 4, WithAlpha(g, kGrey));
  return 4;
}

// The single material of a sub-material index (modulo the count), or null.
GRO_tdst_Object* SubMaterial(GRO_tdst_MultiMaterial* multi, i32 index) {
  // The count test also keeps the modulo below from dividing by zero. With three sub-materials,
  // index 5 selects number 2.
  if (multi->l_NbSubMaterials <= 0 || !multi->dpst_SubMaterial) return nullptr;
  const u32 count = static_cast<u32>(multi->l_NbSubMaterials);
  GRO_tdst_SingleMaterial* sub = multi->dpst_SubMaterial.get()[static_cast<u32>(index) % count].get();
  if (!sub || GRO_GetTypeOf(&sub->st_Header) != GRO_Cl_SingleMaterial) return nullptr;
  return &sub->st_Header;
}

}  // namespace

const GFX_tdst_ParamEntry GFX_gast_ScreenGaugeFloats[6] = {
    {GFX_C_Field_Float, offsetof(GFX_tdst_ScreenGauge, f_X)},     {GFX_C_Field_Float, offsetof(GFX_tdst_ScreenGauge, f_Y)},
    {GFX_C_Field_Float, offsetof(GFX_tdst_ScreenGauge, f_W)},     {GFX_C_Field_Float, offsetof(GFX_tdst_ScreenGauge, f_H)},
    {GFX_C_Field_Float, offsetof(GFX_tdst_ScreenGauge, f_Ratio)}, {GFX_C_Field_Float, offsetof(GFX_tdst_ScreenGauge, f_Alpha)},
};
const GFX_tdst_ParamEntry GFX_gast_ScreenGaugeInts[2] = {
    {GFX_C_Field_Long, offsetof(GFX_tdst_ScreenGauge, i_MainMaterial)},
    {GFX_C_Field_Long, offsetof(GFX_tdst_ScreenGauge, i_SecondMaterial)},
};

// With both material indices at -1 the render call builds nothing until one of them is set. The
// owner is kept as a plain pointer and read again at each draw.
void* GFX_ScreenGaugeCreate(OBJ_tdst_GameObject* pst_Owner) {
  auto* g = static_cast<GFX_tdst_ScreenGauge*>(MEM_AllocZeroed(sizeof(GFX_tdst_ScreenGauge)));
  g->f_Alpha = 1.0f;
  g->i_MainMaterial = -1;
  g->i_SecondMaterial = -1;
  g->pst_Owner = pst_Owner;
  return g;
}

u32 GFX_ScreenGaugeQuad(GFX_tdst_ScreenGauge* g, float x, float y, float w, float h, float z) {
  return QuadShape(g, x, y, w, h, z, 1.0f, g->i_MainMaterial);
}

// The ratio acts as the cut of the quad, and the picture comes from the second material because
// this shape is chosen when the main one is -1.
u32 GFX_ScreenGaugeClipped(GFX_tdst_ScreenGauge* g, float x, float y, float w, float h, float z) {
  return QuadShape(g, x, y, w, h, z, g->f_Ratio, g->i_SecondMaterial);
}

u32 GFX_ScreenGaugeVertical(GFX_tdst_ScreenGauge* g, float x, float y, float w, float h, float z) {
  if (!Prepare(g, 8, 8, 2, 2)) return 0;
  // The geometry was prepared with two triangles per element; the fill needs four, for its body
  // and its soft edge.
  GFX_SetElementTriangles(1, 4);
  const float r = g->f_Ratio;
  // The fill rises from the bottom. With y = 0, h = 100 and r = 0.6 its top lies at 40 and the
  // soft edge reaches down to 50.
  const float top = y + h * (1.0f - r), fade = y + h * (1.0f - r + 0.1f);
  SetPoint(0, x, y + h, z);
  SetPoint(1, x + w, y + h, z);
  SetPoint(2, x, y, z);
  SetPoint(3, x + w, y, z);
  SetPoint(4, x, top, z);
  SetPoint(5, x + w, top, z);
  SetPoint(6, x, fade, z);
  SetPoint(7, x + w, fade, z);
  SetUV(0, 0.0f, 1.0f);
  SetUV(1, 0.0f, 0.0f);
  SetUV(2, 1.0f, 1.0f);
  SetUV(3, 1.0f, 0.0f);
  // U runs up the height, 0 at the bottom and 1 at the top, so the fill's top edge takes U = r and
  // shows the part of its texture that belongs at that height.
  SetUV(4, r, 1.0f);
  SetUV(5, r, 0.0f);
  SetUV(6, r - 0.1f, 1.0f);
  SetUV(7, r - 0.1f, 0.0f);
  GRO_tdst_Element* back = ElementOf(0);
  back->l_MaterialId = g->i_MainMaterial;
  SetTriangle(back, 0, 0, 1, 2);
  SetTriangle(back, 1, 1, 2, 3);
  GRO_tdst_Element* fill = ElementOf(1);
  fill->l_MaterialId = g->i_SecondMaterial;
  SetTriangle(fill, 0, 0, 1, 6);
  SetTriangle(fill, 1, 1, 6, 7);
  SetTriangle(fill, 2, 6, 7, 4);
  SetTriangle(fill, 3, 7, 4, 5);
  SetColors(0, 8, WithAlpha(g, kGrey));
  // Points 4 and 5, the top edge of the fill, get alpha 0, so the fill blends out over the last
  // tenth of the height. It must come after the call above, which colours all eight points.
  SetColors(4, 6, kGrey);
  return 8;
}

u32 GFX_ScreenGaugeBand(GFX_tdst_ScreenGauge* g, float x, float y, float w, float h, float z) {
  if (!Prepare(g, 12, 12, 1, 10)) return 0;
  static constexpr float kRowY[6] = {0.0f, 0.05f, 0.3f, 0.7f, 0.95f, 1.0f};
  // V follows the row height as 0.8 - 0.6 * kRowY, so the texture is not distorted by the uneven
  // rows: 0.3 gives 0.62. A row moved in one table has to move in the other.
  static constexpr float kRowV[6] = {0.8f, 0.77f, 0.62f, 0.38f, 0.23f, 0.2f};
  static constexpr u32 kRowColor[6] = {kBlack, kDim, kWhite, kWhite, kDim, kBlack};
  GRO_tdst_Element* e = ElementOf(0);
  e->l_MaterialId = g->i_MainMaterial;
  for (u32 k = 0; k < 6; ++k) {
    const float yk = y + h * kRowY[k];
    SetPoint(2 * k, x, yk, z);
    SetPoint(2 * k + 1, x + w, yk, z);
    SetUV(2 * k, 0.2f, kRowV[k]);
    SetUV(2 * k + 1, 0.8f, kRowV[k]);
    SetColors(2 * k, 2 * k + 2, WithAlpha(g, kRowColor[k]));
  }
  for (u16 k = 0; k < 5; ++k) {
    // Neighbouring rows share their points, so five strips need only 12 points. For k = 1, a is 2
    // and the triangles are 3-2-5 and 2-5-4.
    const u16 a = static_cast<u16>(2 * k);
    SetTriangle(e, 2u * k, a + 1, a, a + 3);
    SetTriangle(e, 2u * k + 1, a, a + 3, a + 2);
  }
  return 12;
}

u32 GFX_ScreenGaugeFrame(GFX_tdst_ScreenGauge* g, float cx, float cy, float vw, float vh, float z, float borderX,
                         float borderY) {
  if (!Prepare(g, 16, 4, 1, 18)) return 0;
  const float hw = vw * g->f_W / 2.0f, hh = vh * g->f_H / 2.0f;
  // The border is a fraction of the viewport, not of the frame, so it keeps its thickness when f_W
  // or f_H changes. With vw = 640, f_W = 0.5 and borderX = 0.05, the frame is 320 wide with
  // borders of 32.
  const float bw = vw * borderX, bh = vh * borderY;
  const float L = cx - hw, R = cx + hw, T = cy - hh, B = cy + hh;
  const float cols[4] = {L, L + bw, R - bw, R};
  const float rows[4] = {T, T + bh, B - bh, B};
  for (u32 i = 0; i < 4; ++i)
    for (u32 j = 0; j < 4; ++j) SetPoint(4 * i + j, cols[j], rows[i], z);
  // Four coordinates serve all 16 points: the frame's corners use 0, the other points of the top
  // and bottom edges 1, those of the left and right edges 2, and the inner points 3. The corner
  // picture is thus mirrored into each corner, and the centre cell shows a single spot of the
  // texture.
  SetUV(0, 0.0f, 1.0f);
  SetUV(1, 1.0f, 1.0f);
  SetUV(2, 0.0f, 0.0f);
  SetUV(3, 1.0f, 0.0f);
  // Nine cells of two triangles: points, then UV indices.
  static constexpr u16 kTris[18][6] = {
      {0, 4, 1, 0, 2, 1},    {4, 1, 5, 2, 1, 3},    {1, 5, 2, 1, 3, 1},    {5, 2, 6, 3, 1, 3},
      {2, 6, 3, 1, 3, 0},    {6, 3, 7, 3, 0, 2},    {4, 8, 5, 2, 2, 3},    {8, 5, 9, 2, 3, 3},
      {5, 9, 6, 3, 3, 3},    {9, 6, 10, 3, 3, 3},   {6, 10, 7, 3, 3, 2},   {10, 7, 11, 3, 2, 2},
      {8, 12, 9, 2, 0, 3},   {12, 9, 13, 0, 3, 1},  {9, 13, 10, 3, 1, 3},  {13, 10, 14, 1, 3, 1},
      {10, 14, 11, 3, 1, 2}, {14, 11, 15, 1, 2, 0},
  };
  GRO_tdst_Element* e = ElementOf(0);
  e->l_MaterialId = g->i_MainMaterial;
  for (u32 i = 0; i < 18; ++i)
    SetTriangle(e, i, kTris[i][0], kTris[i][1], kTris[i][2], kTris[i][3], kTris[i][4], kTris[i][5]);
  SetColors(0, 16, WithAlpha(g, kGrey));
  // The veil is submitted during the build, ahead of the frame's own draw, so the frame comes over
  // it. Its alpha is half the frame's: 255 gives 127.
  if (g->i_SecondMaterial == GFX_C_Gauge_VeiledFrame) {
    GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData;
    if (dd && dd->st_Driver.DrawRectangle) dd->st_Driver.DrawRectangle(0.0f, 0.0f, 1.0f, 1.0f, (AlphaByte(g) / 2) << 24, 1);
  }
  return 16;
}

// The opacity of a layer is the top five bits of uw_Level, 0 to 31; the low 11 bits are preserved.
// The count runs on across calls, so a second material continues in the same array. Restoring must
// walk the same materials in the same order, as a saved value is matched to its layer by position
// alone.
void GFX_ScreenGaugeFadeMaterial(GRO_tdst_Object* material, float alpha, u8* saved, i32 size, i32* count,
                                 i32 restore) {
  auto* single = reinterpret_cast<GRO_tdst_SingleMaterial*>(material);
  // The layer chain ends at null or -1.
  for (GRO_tdst_MaterialLayer* layer = single->pst_FirstLayer.get(); layer;) {
    if (GRO_LayerColorSource(layer->ul_Flags) == 2 && (layer->ul_Flags & GRO_Cul_LF_AlphaFromLevel)) {
      // Layers beyond the array's size are left alone in both passes, so nothing is faded that
      // cannot be put back.
      if (*count >= size) return;
      const u32 keep = layer->uw_Level & 0x7FFu;
      u32 level;
      if (restore) {
        level = saved[*count] & 0x1Fu;
      } else {
        saved[*count] = static_cast<u8>(layer->uw_Level >> 11);
        // A negative opacity fades to 0 rather than wrapping round.
        const i32 faded = static_cast<i32>(static_cast<float>(saved[*count]) * alpha);
        level = faded < 0 ? 0u : static_cast<u32>(faded) & 0x1Fu;
      }
      layer->uw_Level = static_cast<u16>(keep | (level << 11));
      ++*count;
    }
    // The raw word is compared first because -1 is an end mark, not a layer to follow.
    const u32 next = layer->pst_Next.word();
    layer = next == 0xFFFFFFFFu ? nullptr : layer->pst_Next.get();
  }
}

i32 GFX_ScreenGaugeFadeLayers(GFX_tdst_ScreenGauge* g, u8* saved, i32 size, i32 restore) {
  // At full opacity nothing is changed or saved, and the count of 0 tells the caller that no
  // restore is needed. f_Alpha must not change between the fade and its restore.
  if (!(g->f_Alpha < 1.0f)) return 0;
  GRO_tdst_Object* material = OwnerMaterialOf(g);
  if (!material) return 0;
  i32 count = 0;
  const i32 type = GRO_GetTypeOf(material);
  if (type == GRO_Cl_MultiMaterial) {
    auto* multi = reinterpret_cast<GRO_tdst_MultiMaterial*>(material);
    // The test also keeps out the negative shape codes, which are not sub-material indices.
    if (g->i_MainMaterial > 0) {
      if (GRO_tdst_Object* sub = SubMaterial(multi, g->i_MainMaterial))
        GFX_ScreenGaugeFadeMaterial(sub, g->f_Alpha, saved, size, &count, restore);
    }
    // An index used twice is faded once; a second pass at 0.5 would take 31 to 15 and then to 7.
    if (g->i_SecondMaterial > 0 && g->i_SecondMaterial != g->i_MainMaterial) {
      if (GRO_tdst_Object* sub = SubMaterial(multi, g->i_SecondMaterial))
        GFX_ScreenGaugeFadeMaterial(sub, g->f_Alpha, saved, size, &count, restore);
    }
  } else if (type == GRO_Cl_SingleMaterial) {
    GFX_ScreenGaugeFadeMaterial(material, g->f_Alpha, saved, size, &count, restore);
  }
  return count;
}

i32 GFX_ScreenGaugeRender(void* pst_Data) {
  auto* g = static_cast<GFX_tdst_ScreenGauge*>(pst_Data);
  GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData;
  if (!g || !dd) return 1;
  CAM_tdst_Camera* cam = &dd->st_Camera;
  const float vw = cam->f_ViewportWidth, vh = cam->f_ViewportHeight;
  const float vx = static_cast<float>(cam->l_ViewportX), vy = static_cast<float>(cam->l_ViewportY);
  // Fractions become viewport coordinates: f_X = 0.25 in a viewport 640 wide that starts at 0
  // gives 160.
  const float sx = g->f_X * vw + vx, sy = g->f_Y * vh + vy;
  const float sw = g->f_W * vw, sh = g->f_H * vh;
  constexpr float z = 1.0f;

  u32 n = 0;
  if (g->i_MainMaterial != -1) {
    switch (g->i_SecondMaterial) {
      case GFX_C_Gauge_Band:
        n = GFX_ScreenGaugeBand(g, sx, sy, sw, sh, z);
        break;
      case GFX_C_Gauge_VeiledFrame:
      case GFX_C_Gauge_Frame:
        n = GFX_ScreenGaugeFrame(g, vx + vw / 2.0f, vy + vh / 2.0f, vw, vh, z, 0.05f, 0.066667f);
        break;
      case GFX_C_Gauge_SmallFrame:
        n = GFX_ScreenGaugeFrame(g, sx, sy, vw, vh, z, 0.015f, 0.03f);
        break;
      case -1:
        n = GFX_ScreenGaugeQuad(g, sx, sy, sw, sh, z);
        break;
      default:
        n = GFX_ScreenGaugeVertical(g, sx, sy, sw, sh, z);
        break;
    }
  } else if (g->i_SecondMaterial != -1) {
    n = GFX_ScreenGaugeClipped(g, sx, sy, sw, sh, z);
  }
  // Nothing built: the shared geometry holds another draw's shape.
  if (n == 0) return 1;

  GRO_tdst_Geometry* geo = GFX_gpst_SharedGeometry;
  const u32 camFlags = cam->ul_Flags;
  // Perspective is off only while the points are converted; the flags are back before the draw.
  cam->ul_Flags &= ~CAM_Cul_Flags_Perspective;
  for (u32 i = 0; i < n; ++i) {
    // The conversion writes into the point it reads from, so it works on a copy.
    const MATH_tdst_Vector screen = geo->dst_Point.get()[i];
    CAM_ScreenToWorld(cam, &geo->dst_Point.get()[i], &screen);
  }
  cam->ul_Flags = camFlags;
  OBJ_tdst_Visual* visual = OBJ_pst_GetVisual(GFX_gpst_SharedObject);
  // The visual borrows the geometry's colours for this draw only. The pointer is cleared at the
  // end because the shared object also serves other draws.
  visual->pul_VertexColors = geo->pul_Colors;

  u8 saved[kFadeLayers] = {};
  // The layers belong to the owner's own material, so their levels are changed just for this draw
  // and restored right after it.
  const i32 faded = GFX_ScreenGaugeFadeLayers(g, saved, kFadeLayers, 0);
  dd->ul_DrawState |= 0x08u | 0x04u;
  const u32 drawMask = dd->ul_CurrentDrawMask;
  dd->ul_CurrentDrawMask = (drawMask & ~kDF_Cleared) | kDF_Set;
  RenderShared();
  dd->ul_CurrentDrawMask = drawMask;
  if (faded) GFX_ScreenGaugeFadeLayers(g, saved, kFadeLayers, 1);
  visual->pul_VertexColors = nullptr;
  return 1;
}
