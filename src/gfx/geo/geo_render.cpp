// Drawing a geometry: the deferral decision, the colour source and the
// element passes.
#include <cstring>

#include "ai/interp/ai.h"
#include "base/loader/loa_read.h"
#include "engine/obj/obj.h"
#include "engine/world/world_display.h"
#include "gfx/gdi/display_list.h"
#include "gfx/gdi/gdi.h"
#include "gfx/light/light.h"
#include "gfx/light/light_vertex.h"
#include "engine/ani/ani.h"
#include "gfx/geo/geo.h"
#include "gfx/geo/geo_pc.h"
#include "gfx/mat/mat.h"
#include "gfx/pcrender/pc_managers.h"
#include "gfx/pcrender/pc_render.h"
#include "gfx/pcrender/pc_stream.h"
#include "gfx/pcrender/pc_render_state.h"
#include "gfx/pcrender/pc_buffer_mgr.h"
#include "modifiers/mdf/mdf.h"

namespace {

// Drawing-state bits of the display data.
constexpr u32 kDS_Transparent = 0x4;
constexpr u32 kDS_NoDefer = 0x8;
constexpr u32 kDS_NormalsDirty = GDI_Cul_DS_PositionsInWork;
// Current drawing flags.
constexpr u32 kDF_Textured = 0x1;
constexpr u32 kDF_Visible = 0x8;
constexpr u32 kDF_OverrideMaterial = 0x20;
constexpr u32 kDF_Lighting = 0x20;
constexpr u32 kDF_Prelit = 0x40;
constexpr u32 kDF_Ambient = 0x100;
constexpr u32 kDF_ReceivesShadows = 0x10000;
constexpr u32 kDF_ComputeNormals = 0x800000;
constexpr u32 kDF_DisplayListed = 0x01000000;
// Visual draw-mask bits.
constexpr u32 kVM_VisualColors = 0x40;
constexpr u32 kVM_ForceTransparent = 0x20000000;
constexpr u32 kVM_NeverDefer = 0x10000000;

bool HasModifiers(OBJ_tdst_GameObject* o) {
  return (o->ul_IdentityFlags & OBJ_C_IdentityFlag_ExtendedObject) && o->pst_Behaviour &&
         o->pst_Behaviour->pst_Modifiers;
}

}  // namespace

void GRO_GeometrySetupColors(GDI_tdst_DisplayData* dd, GRO_tdst_Geometry* g, OBJ_tdst_Visual* v) {
  GRO_tdst_VertexWork* w = &GRO_gst_VertexWork;
  GRO_tdst_DrawState* ds = &GRO_gst_DrawState;
  u32* visualColors = v->pul_VertexColors.get();
  ds->pul_GeometryColors = g->pul_Colors.get();
  if ((v->ul_DrawMask & kVM_VisualColors) && visualColors) {
    w->pul_Colors = visualColors + 1;
    dd->ul_CurrentDrawMask &= ~kDF_Lighting;
    ds->pul_PrelitColors = visualColors;
  } else {
    ds->pul_PrelitColors = visualColors;
    const u32 n = static_cast<u32>(g->l_NbPoints) < GRO_Cul_WorkMaxPoints ? g->l_NbPoints : GRO_Cul_WorkMaxPoints;
    if (visualColors && (dd->ul_CurrentDrawMask & kDF_Prelit)) {
      dd->ul_CurrentDrawMask &= ~kDF_Lighting;
      // A visual colour block shorter than the geometry gives zero for the rest.
      const u32 have = visualColors[0] < n ? visualColors[0] : n;
      std::memcpy(w->aul_Colors, visualColors + 1, have * 4);
      std::memset(w->aul_Colors + have, 0, (n - have) * 4);
    } else {
      std::memset(w->aul_Colors, 0, n * 4);
    }
  }
  w->ul_Flags &= ~GRO_Cul_WF_ObjectColors;
}

namespace {

// The object whose lighting the drawn object takes: the display data's
// lighting object (the skeleton owner while its skinned bones are drawn),
// when its light cache was refreshed in this frame.
OBJ_tdst_GameObject* ValidLightingObject(GDI_tdst_DisplayData* dd) {
  OBJ_tdst_GameObject* l = LIGHT_gpst_CacheOwner;
  if (!l || !(l->ul_IdentityFlags & OBJ_C_IdentityFlag_Anims)) return nullptr;
  ANI_tdst_Anim* a = OBJ_pst_GetAnim(l);
  if (!a || !a->pst_Lighting || !(a->uc_LightFlags & 1) || a->ul_SkinFrame != dd->ul_FrameCounter) return nullptr;
  return l;
}

// The lights and ambient colour of a lit object: those of its lighting
// object, else an animated object's light cache, else the three strongest
// lights for its position; the vertices are lit when the drawing flags ask
// for lighting.
void LightObject(GDI_tdst_DisplayData* dd, OBJ_tdst_GameObject* o, OBJ_tdst_Visual* v, GRO_tdst_Geometry* g,
                 OBJ_tdst_GameObject* lighting) {
  LIGHT_tdst_ObjectLights* lights = &LIGHT_gst_ObjectLights;
  lights->l_Count = lights->l_Count2 = 0;
  const bool animated = (o->ul_IdentityFlags & OBJ_C_IdentityFlag_Anims) != 0;
  if (lighting) {
    // The lighting object's cache (refreshed this frame) lights the
    // vertices; its ambient colour is the object's.
    if (dd->ul_CurrentDrawMask & kDF_Ambient)
      GRO_gst_DrawState.ul_Ambient =
          static_cast<LIGHT_tdst_Cache*>(OBJ_pst_GetAnim(lighting)->pst_Lighting.get())->ul_Ambient;
  } else if (dd->ul_CurrentDrawMask & kDF_Ambient) {
    if (animated) {
      OBJ_tdst_GameObject* reference = nullptr;
      LIGHT_UpdateObjectCache(o, &reference);
      ANI_tdst_Anim* a = OBJ_pst_GetAnim(o);
      auto* cache = a ? static_cast<LIGHT_tdst_Cache*>(a->pst_Lighting.get()) : nullptr;
      GRO_gst_DrawState.ul_Ambient = cache ? cache->ul_Ambient : 0;
    } else {
      GRO_gst_DrawState.ul_Ambient = LIGHT_ComputeAmbient(o, &v->st_LinkBlock, &v->uc_VisualFlags,
                                                          v->pst_RefObject1.get(), v->ul_DrawMask, nullptr, nullptr);
      LIGHT_SelectStaticLights(&dd->st_LightList, o, lights);
    }
  } else if (dd->ul_CurrentDrawMask & kDF_Lighting) {
    if (!animated) LIGHT_SelectStaticLights(&dd->st_LightList, o, lights);
  }
  if (dd->ul_CurrentDrawMask & kDF_Lighting) {
    // Geometries drawn from their static buffer are lit by the vertex
    // program; the others on the CPU.
    PCRenderState::Get().SetLighting(!g->b_NoDeviceBuffer);
    LIGHT_LightVertices(lights, o);
  }
}

// The fog of a drawn object: the fog-volume entry of its lighting object's
// zone (the fog link its lighting refresh found), else the selected entry
// of the fog-volume table, else the display's own fog record.
const GDI_tdst_Fog* ObjectFog(GDI_tdst_DisplayData* dd, OBJ_tdst_GameObject* lighting) {
  const WOR_tdst_FogVolumes* fog = &WOR_gst_FogVolumes;
  const i32 count = fog->l_Count < static_cast<i32>(WOR_C_FogVolumeCapacity) ? fog->l_Count
                                                                              : static_cast<i32>(WOR_C_FogVolumeCapacity);
  if (ANI_tdst_Anim* a = lighting ? OBJ_pst_GetAnim(lighting) : nullptr; a && a->h_Handle) {
    void* record = nullptr;
    LOA_GetHandleAddress(a->h_Handle.get(), &record);
    if (OBJ_tdst_GameObject* zone =
            LIGHT_GetLightObject(static_cast<OBJ_tdst_GameObject*>(record), LIGHT_Cul_FogLink)) {
      auto* light = reinterpret_cast<LIGHT_tdst_Light*>(zone->pst_Behaviour->pst_Light.get());
      if (light->uc_FogIndex < count) return &fog->ast_Fog[light->uc_FogIndex];
    }
  }
  if (fog->l_Selected >= 0 && fog->l_Selected < count) return &fog->ast_Fog[fog->l_Selected];
  return &dd->st_Fog;
}

}  // namespace

void GRO_GeometryRender(OBJ_tdst_GameObject* o) {
  GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData;
  OBJ_tdst_Visual* v = OBJ_pst_GetVisual(o);
  if (!dd || !v) return;
  auto* g = reinterpret_cast<GRO_tdst_Geometry*>(v->pst_GraphicObject.get());
  GRO_tdst_Object* m = v->pst_Material.get();
  GRO_tdst_DrawState* ds = &GRO_gst_DrawState;
  GRO_tdst_VertexWork* w = &GRO_gst_VertexWork;

  dd->ul_DrawState &= ~GDI_Cul_DS_Queued;
  dd->pst_CurrentGraphicObject = &g->st_Header;
  dd->pst_CurrentObject = o;
  if ((v->uc_DrawOrderFlags & 0x4) && !((v->uc_DrawOrderFlags & 0x2) && ds->uc_PostPass))
    dd->ul_CurrentDrawMask &= ~kDF_DisplayListed;
  if (!(dd->ul_CurrentDrawMask & kDF_Visible)) {
    if (HasModifiers(o)) {
      // The modifiers read this object's points, not the last drawn one's.
      dd->pst_CurrentPoints = g->dst_Point.get();
      MDF_ApplyGeometryModifiers(o);
      MDF_UnapplyGeometryModifiers(o);
    }
    return;
  }

  if (v->pst_SharedLighting) LIGHT_RegisterSharedLighting(o);
  if (dd->ul_CurrentDrawMask & kDF_ReceivesShadows) ShadowMgr::Get().AddReceiver(o);
  u32 info = GRO_MaterialGetInfo(m, -1, g);
  if (info & 0x400) info &= ~0x40u;
  PCOffscreenTarget& offscreen = PCOffscreenTarget::Get();
  if (!(dd->ul_DrawState & (kDS_NoDefer | kDS_Transparent)) && (info & 0xC0) &&
      ((info & 0x40) || (v->ul_DrawMask & kVM_ForceTransparent)) && !(v->ul_DrawMask & kVM_NeverDefer) &&
      !(v->uc_DrawOrderFlags & 6) && !offscreen.IsRegistered(o)) {
    // Transparent objects are drawn later, far to near. Draw order 1 asks
    // for the renderer's off-screen pass; without it (or with its table
    // full) the object is drawn as the others.
    if (v->uc_DrawOrderFlags == 1 && PCOffscreenTarget::Available() &&
        offscreen.Register(o, dd->st_MatrixStack.pst_Top))
      return;
    GDI_DisplayListAddObject(dd, o);
    return;
  }

  // The lighting object (held by the display data) and whether it lights
  // this object.
  OBJ_tdst_GameObject* const lightingObject = LIGHT_gpst_CacheOwner;
  OBJ_tdst_GameObject* const lightFrom = ValidLightingObject(dd);

  dd->ul_DrawState &= ~kDS_NormalsDirty;
  dd->pst_CurrentPoints = g->dst_Point.get();
  if (!g->dst_Point || g->l_NbPoints <= 0) return;
  if (HasModifiers(o)) MDF_ApplyGeometryModifiers(o);
  PCRenderState::Get().ResetMode();
  bool normals = false;
  if (g->p_Skin) {
    GRO_SkinVertices(o, g);
    normals = g->l_BufferKind != 3;
  }
  if (normals || ((dd->ul_CurrentDrawMask & kDF_ComputeNormals) && (dd->ul_DrawState & kDS_NormalsDirty)))
    GRO_ComputeNormals(g, dd->pst_CurrentPoints);
  w->ul_LightCount = 0;
  if (dd->pst_VertexBuffer) std::memset(dd->pst_VertexBuffer, 0, 4);

  if (info & 0x13) {
    GRO_GeometrySetupColors(dd, g, v);
    if (!(dd->ul_CurrentDrawMask & kDF_Prelit) && (info & 3)) LightObject(dd, o, v, g, lightFrom);
    if (g->b_NoDeviceBuffer) {
      COLOR_FinishVertexColors(g->l_NbPoints, 0);
    } else {
      w->pul_Colors = w->aul_Colors;
      w->ul_ColorCount = 0;
    }
  }
  if (dd->st_Driver.Request)
    dd->st_Driver.Request(GDI_Cul_Request_SetFog, reinterpret_cast<uintptr_t>(ObjectFog(dd, lightingObject)));

  // The static buffer made at load carries the elements' index lists.
  if (!g->b_NoDeviceBuffer && g->pst_DeviceBuffer)
    PCStream::Get().Select(g->l_BufferKind == 3 ? 3 : 2, static_cast<PCVertexBufferBase*>(g->pst_DeviceBuffer.get()),
                           nullptr);
  const u32 saved = dd->ul_CurrentDrawMask;
  GRO_tdst_Element* el = g->dst_Element.get();
  if (!(dd->ul_DrawState & kDS_Transparent) && (info & 0xC0)) {
    for (int pass = 0; pass < 2; ++pass) {
      for (i32 i = 0; i < g->l_NbElements; ++i) {
        const bool transparent = (GRO_MaterialGetInfo(m, el[i].l_MaterialId, nullptr) & 0xC0) != 0;
        if (transparent != (pass == 1)) continue;
        GRO_RenderElement(g, m, &el[i]);
        dd->ul_CurrentDrawMask = saved;
      }
    }
  } else {
    for (i32 i = 0; i < g->l_NbElements; ++i) {
      GRO_RenderElement(g, m, &el[i]);
      dd->ul_CurrentDrawMask = saved;
    }
  }
  GRO_tdst_SpriteElement* sp = g->dst_Sprite.get();
  for (i32 i = 0; i < g->l_NbSprites; ++i) {
    GRO_RenderSpriteElement(g, m, &sp[i]);
    dd->ul_CurrentDrawMask = saved;
  }
  if (ds->pst_OverrideMaterial && (dd->ul_CurrentDrawMask & kDF_OverrideMaterial)) {
    const u32 state = dd->ul_DrawState;
    if (GRO_MaterialHasAlpha(ds->pst_OverrideMaterial, -1, nullptr, g))
      dd->ul_DrawState |= kDS_Transparent;
    else
      dd->ul_DrawState &= ~kDS_Transparent;
    for (i32 i = 0; i < g->l_NbElements; ++i) GRO_RenderElement(g, ds->pst_OverrideMaterial, &el[i]);
    dd->ul_CurrentDrawMask = saved;
    dd->ul_DrawState = state;
  }
  PCRenderState::Get().SetLighting(false);
  w->pul_Colors = w->aul_Colors;
  w->ul_Flags &= ~GRO_Cul_WF_ObjectColors;

  // The object drawn for: the lighting object (its skinned bones make its
  // silhouette), else the current object.
  if (OBJ_tdst_GameObject* drawing = lightingObject ? lightingObject : dd->pst_CurrentObject;
      drawing && drawing->pst_Behaviour && drawing->pst_Behaviour->pst_ShadowState)
    ShadowMgr::Get().RenderCaster(drawing, g);
  if (MDF_gpst_WaterList) MDF_Water_Disturb(dd->pst_CurrentObject, &g->st_Header);
  if (o->pst_Behaviour) {
    MDF_UnapplyGeometryModifiers(o);
    if (o->pst_Behaviour->pst_AIInstance) AI_RunReflex(o, 1);
  }
  ds->ul_Ambient = 0;
  (void)kDF_Textured;
}
