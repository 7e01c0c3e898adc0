// Drawing one element or sprite element with its material: the sub-material
// choice and one driver pass per texture layer.
#include <cstring>

#include "effects/gfx/gfx.h"
#include "effects/gfx/gfx_scatter.h"
#include "base/log/log.h"
#include "gfx/gdi/gdi.h"
#include "gfx/geo/geo.h"
#include "gfx/mat/mat.h"
#include "gfx/pcrender/pc_render_state.h"
#include "gfx/tex/tex.h"

namespace {

// Both this word and a null link end a layer chain; FirstLayer and NextLayer map them to nullptr,
// so the loops test for nullptr alone.
constexpr u32 kLayerEnd = 0xFFFFFFFFu;
constexpr u32 kDF_Textured = 0x1;
// Set in ul_DrawState when coordinate i belongs to point i. Together with kDS_FixedUVs it forms
// the 0x12 mask that both draw functions clear when they finish.
constexpr u32 kDS_UVsByPoint = 0x2;
constexpr u32 kDS_FixedUVs = 0x10;
constexpr float kDepthBias = -0.000002f;

GRO_tdst_MaterialLayer* NextLayer(GRO_tdst_MaterialLayer* layer) {
  return layer->pst_Next.word() == kLayerEnd ? nullptr : layer->pst_Next.get();
}
GRO_tdst_MaterialLayer* FirstLayer(GRO_tdst_SingleMaterial* m) {
  return m->pst_FirstLayer.word() == kLayerEnd ? nullptr : m->pst_FirstLayer.get();
}

// The single material that draws an element of material index id.
GRO_tdst_SingleMaterial* ChooseMaterial(GRO_tdst_Object* material, i32 id) {
  GRO_tdst_Object* chosen = material;
  if (GRO_GetTypeOf(material) == GRO_Cl_MultiMaterial) {
    // An empty slot makes sub null, which leads to the default material below. An object of some
    // other type gives nullptr instead, and the callers then draw nothing.
    GRO_tdst_SingleMaterial* sub = GRO_MultiMaterialGetSub(reinterpret_cast<GRO_tdst_MultiMaterial*>(material), id);
    chosen = sub ? &sub->st_Header : nullptr;
  }
  if (!chosen) return &GRO_gst_DefaultMaterial;
  if (GRO_GetTypeOf(chosen) != GRO_Cl_SingleMaterial) return nullptr;
  return reinterpret_cast<GRO_tdst_SingleMaterial*>(chosen);
}

// A layer whose texture is a descriptor texture is drawn by the effects.
bool IsSpecial(const GRO_tdst_MaterialLayer* l) {
  // A negative index means the layer has no texture, so it must be ruled out before the lookup.
  if (l->w_Texture < 0) return false;
  const TEX_tdst_Texture* t = TEX_GetTexture(l->w_Texture);
  return t && (t->uw_Flags & TEX_Cuw_Descriptor);
}

// Vertex-colour source of a layer (bits 13-15 of its flags).
void SetupColors(GRO_tdst_MaterialLayer* l, GRO_tdst_SingleMaterial* m, u32* geometryColors) {
  // Sources 1, 3 and 5 and the default choose an array; 2 and 4 write just the constant and leave
  // pul_Colors as it was; 7 changes nothing. The values written here have a zero top byte, which
  // SetupAlpha fills in afterwards.
  GRO_tdst_VertexWork* w = &GRO_gst_VertexWork;
  switch (GRO_LayerColorSource(l->ul_Flags)) {
    case 1:
      w->pul_Colors = (w->ul_Flags & GRO_Cul_WF_ObjectColors) ? w->aul_Colors : nullptr;
      break;
    case 2:
      w->ul_ColorConstant = m->ul_Color & 0xFFFFFF;
      break;
    case 3:
      // The first word of the geometry's colour array is skipped: the colours start at the second
      // one.
      w->pul_Colors = geometryColors ? geometryColors + 1 : nullptr;
      break;
    case 4:
      w->ul_ColorConstant = 0x808080;
      break;
    case 5:
      w->ul_AlphaOverride = 0x808080;
      w->pul_Colors = geometryColors ? geometryColors + 1 : nullptr;
      break;
    case 7:
      break;
    default:
      w->pul_Colors = w->aul_Colors;
      break;
  }
}

// Alpha of a layer: from its level, or opaque on the constant colour.
void SetupAlpha(GRO_tdst_MaterialLayer* l) {
  GRO_tdst_VertexWork* w = &GRO_gst_VertexWork;
  // The high byte of the level is inverted into the top byte of the override. Level 0x4000 gives
  // 0x40000000, and the XOR turns it into 0xBF000000; with colour source 5 the result is
  // 0xBF808080. The XOR touches the top byte alone, so the colour bits survive. Without the flag a
  // constant of 0x00123456 becomes 0xFF123456.
  if (l->ul_Flags & GRO_Cul_LF_AlphaFromLevel)
    w->ul_AlphaOverride = (w->ul_AlphaOverride | (static_cast<u32>(l->uw_Level >> 8) << 24)) ^ 0xFF000000u;
  else
    w->ul_ColorConstant |= 0xFF000000u;
}

// Starts from the layer's flags and adds bits for the material and the second pass. It also has a
// side effect: the depth bias is stored in the draw state and in PCDrawModeState, and stays there
// until the calling draw function resets it after its last layer.
u32 DrawModeOf(GRO_tdst_MaterialLayer* l, GRO_tdst_SingleMaterial* m) {
  u32 mode = l->ul_Flags;
  if (m->ul_MatFlags & 0x40) {
    GRO_gst_DrawState.f_DepthBias = kDepthBias;
    PCDrawModeState::Get().SetDepthBias(0.0f, kDepthBias);
    mode |= 0x200;
  }
  if (l->ul_Flags & GRO_Cul_LF_SecondPass) mode |= 0x40;
  return mode;
}

}  // namespace

// Picks the coordinate array for the next draw and leaves it in pf_CurrentUVs, with the matching
// matrix and index mode in the shared state. It has to run before the driver's draw call, which
// gets that pointer.
void GRO_LayerSetupUVs(GRO_tdst_Geometry* g, GRO_tdst_Element*, GRO_tdst_MaterialLayer* l) {
  GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData;
  GRO_tdst_DrawState* ds = &GRO_gst_DrawState;
  dd->ul_DrawState &= ~kDS_FixedUVs;
  // Sources 1 to 8 are told apart just for layers with a descriptor texture. For another layer
  // only source 10 goes on to the switch; the rest read the geometry's own coordinates and let the
  // renderer apply the matrix.
  if (!IsSpecial(l) && GRO_LayerUVSource(l->ul_Flags) != 10) {
    ds->b_UVTransform = GRO_LayerIsTransformed(l);
    if (ds->b_UVTransform) GRO_MaterialLayerGetUVTransform(l, ds->af_UVTransform);
    // The renderer applies the layer's tiling, offset, rotation and scroll.
    PCRenderState::Get().SetTextureMatrix2D(ds->b_UVTransform ? ds->af_UVTransform : nullptr);
    dd->ul_DrawState &= ~kDS_UVsByPoint;
    ds->pf_CurrentUVs = g->dst_UV.get();
    return;
  }
  ds->b_UVTransform = 0;
  // Generated coordinates carry their transform: no earlier layer's matrix
  // may apply to them.
  PCRenderState::Get().SetTextureMatrix2D(nullptr);
  GRO_tdst_VertexWork* w = &GRO_gst_VertexWork;
  // Set for source 7 alone. Sources 3, 6 and 8 apply the matrix inside their own case, so leaving
  // this false for them keeps it from being applied twice.
  bool generated = false;
  switch (GRO_LayerUVSource(l->ul_Flags)) {
    case 1:
      // UVs indexed by point when there are as many as points.
      ds->pf_CurrentUVs = g->dst_UV.get();
      if (g->dst_UV && g->l_NbUVs >= g->l_NbPoints) dd->ul_DrawState |= kDS_UVsByPoint;
      break;
    case 4:
      LOG_DebugPrintf("GRO_LayerSetupUVs() - texture-coordinate source 4 is not supported\n");
      ds->pf_CurrentUVs = nullptr;
      break;
    case 5:
      // Source 5 goes on with the coordinates of the layer before it and falls back to the
      // geometry's when there are none.
      if (!ds->pf_CurrentUVs) ds->pf_CurrentUVs = g->dst_UV.get();
      break;
    case 7: {
      static const float kFixed[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
      std::memcpy(w->af_UV, kFixed, sizeof(kFixed));
      ds->pf_CurrentUVs = w->af_UV;
      dd->ul_DrawState |= kDS_FixedUVs;
      generated = true;
      break;
    }
    case 2:
    case 10:
      // Generated on the device from the normals.
      ds->pf_CurrentUVs = nullptr;
      // Without normals there is nothing to generate from, so no generation is set up and the
      // layer has no coordinates.
      if (g->dst_Normal) PCRenderState::Get().SetNormalTexGen(dd->pst_CurrentMatrix);
      break;
    case 3:
    case 6:
    case 8: {
      // The result is the number of points written. Zero means the geometry lacks something the
      // source needs, and the layer is then drawn with null coordinates.
      const u32 made = GRO_GenerateLayerUVs(g, l, GRO_LayerUVSource(l->ul_Flags));
      ds->pf_CurrentUVs = made ? w->af_UV : nullptr;
      if (made) {
        dd->ul_DrawState |= kDS_UVsByPoint;
        if (GRO_LayerIsTransformed(l)) {
          float m[6];
          GRO_MaterialLayerGetUVTransform(l, m);
          for (u32 i = 0; i < made; ++i) {
            // Both values are read before either is stored, since the second result needs the old
            // u. The matrix holds two columns and then the offset: with {2, 0, 0, 2, 0.5, 0} the
            // pair (0.25, 0.5) becomes (1, 1).
            const float u = w->af_UV[i][0], v = w->af_UV[i][1];
            w->af_UV[i][0] = m[0] * u + m[2] * v + m[4];
            w->af_UV[i][1] = m[1] * u + m[3] * v + m[5];
          }
        }
      }
      break;
    }
    default:
      dd->ul_DrawState &= ~kDS_UVsByPoint;
      ds->pf_CurrentUVs = g->dst_UV.get();
      break;
  }
  // Generated coordinates of a transformed layer are transformed in place
  // (the renderer gets no transform for them).
  if (generated && GRO_LayerIsTransformed(l)) {
    float m[6];
    GRO_MaterialLayerGetUVTransform(l, m);
    i32 n = (dd->ul_DrawState & kDS_UVsByPoint) ? g->l_NbPoints : g->l_NbUVs;
    if (n < 0) n = 0;
    if (n > static_cast<i32>(GRO_Cul_WorkMaxPoints)) n = static_cast<i32>(GRO_Cul_WorkMaxPoints);
    for (i32 i = 0; i < n; ++i) {
      const float u = w->af_UV[i][0], v = w->af_UV[i][1];
      w->af_UV[i][0] = m[0] * u + m[2] * v + m[4];
      w->af_UV[i][1] = m[1] * u + m[3] * v + m[5];
    }
  }
}

// Runs the layers in chain order, and for each visible one sets colours, alpha, mode and
// coordinates before the draw. The order counts: SetupAlpha builds on what SetupColors stored.
void GRO_DrawElementLayers(GRO_tdst_Geometry* g, GRO_tdst_Element* e, GRO_tdst_SingleMaterial* m) {
  GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData;
  GRO_tdst_DrawState* ds = &GRO_gst_DrawState;
  GRO_tdst_VertexWork* w = &GRO_gst_VertexWork;
  GDI_tdst_DriverInterface& drv = dd->st_Driver;
  const u32 count = static_cast<u32>(g->l_NbPoints);
  ds->pst_CurrentMaterial = &m->st_Header;
  GRO_tdst_MaterialLayer* l = FirstLayer(m);
  if (l && (dd->ul_CurrentDrawMask & kDF_Textured)) {
    for (; l; l = NextLayer(l)) {
      if (l->ul_Flags & GRO_Cul_LF_Hidden) continue;
      // Both words start from zero for each layer, because SetupAlpha combines with their old
      // values and would otherwise carry over bits of the layer before.
      w->ul_AlphaOverride = 0;
      w->ul_ColorConstant = 0;
      SetupColors(l, m, ds->pul_GeometryColors);
      SetupAlpha(l);
      const u32 mode = DrawModeOf(l, m);
      // The effects draw this layer with the colours and depth bias just set; no driver pass
      // follows for it.
      if (IsSpecial(l)) {
        GFX_DrawSpriteLayer(dd, g, l, e);
        continue;
      }
      drv.SetDrawMode(l->w_Texture, mode, l->ul_Flags2);
      GRO_LayerSetupUVs(g, e, l);
      GRO_tdst_MaterialLayer* next = NextLayer(l);
      if (next && (next->ul_Flags & GRO_Cul_LF_Combined)) {
        // The next layer goes to the second texture stage of the same pass.
        w->ul_ColorConstant = m->ul_Color & 0xFFFFFF;
        PCDrawModeState::Get().SetEnvironmentLayer(l);
        drv.DrawElement(e, dd->pst_CurrentPoints, ds->pf_CurrentUVs, count);
        Xbox_EndEnvironmentLayer();
        // Moving on to the combined layer makes the loop step past it. In a chain A, B (combined),
        // C, one pass draws A with B and the loop goes on at C.
        l = next;
        continue;
      }
      drv.DrawElement(e, dd->pst_CurrentPoints, ds->pf_CurrentUVs, count);
      if (l->ul_Flags & GRO_Cul_LF_SecondPass) {
        // The same coordinates are drawn again with bits 0x40 and 0x10 removed and 0x200 added:
        // mode 0x1050 becomes 0x1200.
        drv.SetDrawMode(l->w_Texture, (mode & ~0x50u) | 0x200, l->ul_Flags2);
        drv.DrawElement(e, dd->pst_CurrentPoints, ds->pf_CurrentUVs, count);
      }
    }
  } else {
    // With no layers, or with texturing masked off, the element is drawn once with texture index
    // -1 and the work buffer's colours.
    w->pul_Colors = w->aul_Colors;
    drv.SetDrawMode(-1, 7, 0);
    drv.DrawElement(e, dd->pst_CurrentPoints, g->dst_UV.get(), count);
  }
  // DrawModeOf may have set a bias for this material; the next element must not inherit it, nor
  // the coordinate flags cleared below.
  ds->f_DepthBias = 0.0f;
  PCDrawModeState::Get().SetDepthBias(0.0f, 0.0f);
  dd->ul_DrawState &= ~0x12u;
}

// Unlike the element version it makes one pass for each visible layer, whatever its combined or
// second-pass flags say, and takes the geometry colours from pul_PrelitColors.
void GRO_DrawSpriteLayers(GRO_tdst_Geometry* g, GRO_tdst_SpriteElement* s, GRO_tdst_SingleMaterial* m) {
  GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData;
  GRO_tdst_DrawState* ds = &GRO_gst_DrawState;
  GRO_tdst_VertexWork* w = &GRO_gst_VertexWork;
  GDI_tdst_DriverInterface& drv = dd->st_Driver;
  ds->pst_CurrentMaterial = &m->st_Header;
  // Colour sources 2, 4 and 7 leave this pointer alone, and the untextured branch sets no colours,
  // so it needs a value before either path.
  w->pul_Colors = w->aul_Colors;
  GRO_tdst_MaterialLayer* l = FirstLayer(m);
  if (l && (dd->ul_CurrentDrawMask & kDF_Textured)) {
    for (; l; l = NextLayer(l)) {
      if (l->ul_Flags & GRO_Cul_LF_Hidden) continue;
      w->ul_AlphaOverride = 0;
      w->ul_ColorConstant = 0;
      SetupColors(l, m, ds->pul_PrelitColors);
      SetupAlpha(l);
      drv.SetDrawMode(l->w_Texture, DrawModeOf(l, m), l->ul_Flags2);
      GRO_LayerSetupUVs(g, nullptr, l);
      drv.DrawSprites(s, dd->pst_CurrentPoints);
    }
  } else {
    drv.SetDrawMode(-1, 7, 0);
    drv.DrawSprites(s, dd->pst_CurrentPoints);
  }
  ds->f_DepthBias = 0.0f;
  PCDrawModeState::Get().SetDepthBias(0.0f, 0.0f);
  dd->ul_DrawState &= ~0x12u;
}

void GRO_RenderElement(GRO_tdst_Geometry* g, GRO_tdst_Object* material, GRO_tdst_Element* e) {
  GRO_gst_DrawState.pst_CurrentGeometry = g;
  // A null material means the object was of a type that can't be drawn, and the element is
  // skipped.
  if (GRO_tdst_SingleMaterial* m = ChooseMaterial(material, e->l_MaterialId)) GRO_DrawElementLayers(g, e, m);
}

void GRO_RenderSpriteElement(GRO_tdst_Geometry* g, GRO_tdst_Object* material, GRO_tdst_SpriteElement* s) {
  // An empty element returns before the shared draw state is touched.
  if (s->l_NbSprites <= 0) return;
  GRO_gst_DrawState.pst_CurrentGeometry = g;
  if (GRO_tdst_SingleMaterial* m = ChooseMaterial(material, s->l_MaterialId)) GRO_DrawSpriteLayers(g, s, m);
}
