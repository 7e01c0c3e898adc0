// The world display pass: for every view of a world that draws into a
// display, the camera, the fog volumes, portal culling, every object's screen
// size and visibility, the objects themselves and the passes that follow.
#include <cmath>
#include <cstring>

#include "ai/interp/ai.h"
#include "effects/gfx/gfx.h"
#include "effects/gfx/gfx_effect.h"
#include "base/loader/loa_read.h"
#include "base/tab/table.h"
#include "engine/ani/ani.h"
#include "engine/eng/eng.h"
#include "engine/obj/obj.h"
#include "engine/vis/vis.h"
#include "engine/world/world.h"
#include "engine/world/world_display.h"
#include "gfx/cam/camera.h"
#include "gfx/color/color.h"
#include "gfx/gdi/display_list.h"
#include "gfx/gdi/gdi.h"
#include "gfx/geo/geo.h"
#include "gfx/geo/geo_pc.h"
#include "gfx/gro/gro.h"
#include "gfx/light/light.h"
#include "gfx/mat/mat.h"
#include "frontend/settings/settings.h"
#include "gfx/pcrender/pc_managers.h"
#include "gfx/pcrender/pc_render.h"
#include "menu/mnu/menu_system.h"
#include "modifiers/mdf/mdf.h"

// Draws a world once for each used view that targets the given display. A view sets up camera and
// frustum, scans the world's lights into the fog table and the light list, blends the fog entries
// with the selected one, and culls portals. The object pass then gives listed objects a size byte
// and a skip flag, and walks the same list again to render those not skipped. Stages pass results
// on through the display data, object status flags and this fog table, so their order matters. The
// comparison functions rank two objects by type, draw rank and point count.
WOR_tdst_FogVolumes WOR_gst_FogVolumes = {};
// WOR_Display sets this to 1 for each view it draws and does not set it back to 0.
u8 WOR_gb_ObjectsDrawn = 0;

namespace {

constexpr u32 kLightFogVolume = 0x200000;
constexpr u32 kLightFogLit = 0x4000;
constexpr u32 kLightListed = 0x200;

OBJ_tdst_GameObject* ObjectAt(const u32* e) { return plat::WordToPtr<OBJ_tdst_GameObject>(e[0]); }

// Returns null unless the object carries a light whose graphic object really has the light type.
// The type test has to come before the cast, which checks nothing itself.
LIGHT_tdst_Light* LightOf(OBJ_tdst_GameObject* o) {
  if (!(o->ul_IdentityFlags & OBJ_C_IdentityFlag_Lights) || !o->pst_Behaviour) return nullptr;
  GRO_tdst_Object* g = o->pst_Behaviour->pst_Light.get();
  if (!g || GRO_GetTypeOf(g) != GRO_Cl_Light) return nullptr;
  return reinterpret_cast<LIGHT_tdst_Light*>(g);
}

bool InBox(const MATH_tdst_Vector& p, const MATH_tdst_Vector& min, const MATH_tdst_Vector& max) {
  return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z && p.z <= max.z;
}

// Whether the camera lies in the light's volume: any of its sub-volumes, or
// without any the object's box.
bool CameraInside(LIGHT_tdst_Light* light, OBJ_tdst_GameObject* o, const MATH_tdst_Vector& eye) {
  LIGHT_tdst_MatrixTable* table = LIGHT_GetMatrices(light);
  if (table && table->ul_Count) {
    // The count comes from loaded data, so it is clamped to the number of links the code is
    // prepared to walk.
    const u32 n = table->ul_Count < LIGHT_Cul_MaxLinks ? table->ul_Count : LIGHT_Cul_MaxLinks;
    for (u32 i = 0; i < n; ++i) {
      MATH_tdst_Vector local;
      // Each sub-volume has its own matrix. Bringing the eye into that local space turns the test
      // into a plain comparison against an axis-aligned box.
      MATH_TransformVertex(&local, &table->ast_Matrix[i], &eye);
      if (InBox(local, table->ast_Entry[i].st_Min, table->ast_Entry[i].st_Max)) return true;
    }
    return false;
  }
  const OBJ_tdst_BV* bv = o->pst_BV.get();
  if (!bv) return false;
  MATH_tdst_Vector rel;
  MATH_SubVector(&rel, &eye, OBJ_pst_GetPosition(o));
  // Without sub-volumes, the object's position is subtracted but its rotation is not applied, so
  // this box stays aligned with the world axes.
  return InBox(rel, bv->st_Min, bv->st_Max);
}

// An object without a box counts as volume 0, so in BuildFogVolumes it beats a volume of positive
// size when both hold the camera.
float BoxVolume(OBJ_tdst_GameObject* o) {
  const OBJ_tdst_BV* bv = o->pst_BV.get();
  if (!bv) return 0.0f;
  return (bv->st_Max.x - bv->st_Min.x) * (bv->st_Max.y - bv->st_Min.y) * (bv->st_Max.z - bv->st_Min.z);
}

// Rebuilds the fog table from the world's lights and selects the smallest volume that holds the
// camera. Lights that are not fog volumes go to the display's light list in the same walk. The
// table is shared by all views, so its contents are those of the last view built.
void BuildFogVolumes(WOR_tdst_World* world, GDI_tdst_DisplayData* dd) {
  WOR_tdst_FogVolumes& fv = WOR_gst_FogVolumes;
  // The old owner is read before the table is reset, and is only compared further down, not
  // followed. On the first build the zeroed table selects slot 0, whose owner is null, so there is
  // no previous volume.
  OBJ_tdst_GameObject* previous = fv.l_Selected >= 0 && fv.l_Selected < static_cast<i32>(WOR_C_FogVolumeCapacity)
                                      ? fv.apst_Owner[fv.l_Selected]
                                      : nullptr;
  fv.l_Count = 0;
  fv.l_Selected = -1;
  float best = 0.0f;
  const MATH_tdst_Vector eye = dd->st_Camera.st_Matrix.T;
  TAB_tdst_Table* table = &world->st_Lights;
  if (table->pul_Base) {
    // An entry takes two words, and the first holds the object pointer, hence the step of 2.
    for (u32* e = TAB_pul_Base(table); e < TAB_pul_Next(table); e += 2) {
      if (TAB_IsEmptyEntry(e[0])) continue;
      OBJ_tdst_GameObject* o = ObjectAt(e);
      if (!(o->ul_StatusFlags & OBJ_C_StatusFlag_Ready)) continue;
      LIGHT_tdst_Light* light = LightOf(o);
      if (!light) continue;
      const u32 kind = LIGHT_Kind(light);
      if (light->ul_Flags & kLightFogVolume) {
        // A light with the fog-volume flag but another kind is dropped here altogether: it gets no
        // fog entry and does not reach the light list either.
        if (kind != 3) continue;
        // A full table skips the extra fog volumes.
        if (fv.l_Count >= static_cast<i32>(WOR_C_FogVolumeCapacity)) continue;
        const i32 index = fv.l_Count++;
        GDI_tdst_Fog& f = fv.ast_Fog[index];
        std::memset(&f, 0, sizeof f);
        // The value 5 contains bit 0x04, which makes BlendFogVolumes leave the entry as it is
        // built here. With 1 the entry can be moved and blended.
        f.uc_Flags = (light->ul_Flags & kLightFogLit) ? 5 : 1;
        f.f_Start = light->f_Near;
        f.f_End = light->f_Far;
        f.ul_Color = light->ul_Color;
        f.f_Density = light->f_Inner;
        fv.apst_Owner[index] = o;
        fv.af_Volume[index] = BoxVolume(o);
        const bool inside = CameraInside(light, o, eye);
        // With volumes of 1000 and 50 that both hold the camera, the one of 50 is selected. The
        // comparison is strict, so of two equal volumes the first in the table stays.
        if (inside && (fv.l_Selected < 0 || fv.af_Volume[index] < best)) {
          fv.l_Selected = index;
          best = fv.af_Volume[index];
        }
        // Bit 0 records whether the camera is inside, and the other bits are kept. BlendFogVolumes
        // reads it to choose how to measure the distance.
        light->uc_FogFlags = static_cast<u8>((light->uc_FogFlags & ~1u) | (inside ? 1u : 0u));
        light->uc_FogIndex = static_cast<u8>(index);
        continue;
      }
      // A light behind a closed portal stays out of the list only while portal culling is switched
      // on.
      if ((light->ul_Flags & kLightListed) && kind != 5 &&
          !(VIS_gi_PortalCulling && (o->ul_StatusFlags & OBJ_C_StatusFlag_PortalHidden)))
        LIGHT_ListAdd(&dd->st_LightList, o);
      if (kind == 3) light->uc_FogIndex = 0;
    }
  }
  // When the camera is in no volume, the volume selected by the previous build stays selected,
  // provided its owner has an entry again. It is looked up by owner because its index may have
  // changed. If it is gone, the selection stays at -1.
  if (fv.l_Selected < 0 && previous) {
    for (i32 i = 0; i < fv.l_Count; ++i) {
      if (fv.apst_Owner[i] == previous) {
        fv.l_Selected = i;
        break;
      }
    }
  }
}

// The distance that pushes an entry's fog back, from the light's portal
// points towards the selected owner.
bool PortalDepth(LIGHT_tdst_Light* light, OBJ_tdst_GameObject* selected, CAM_tdst_Camera* camera, float* d) {
  LIGHT_tdst_LinkTable* links = LIGHT_GetLinks(light);
  if (!links) return false;
  const MATH_tdst_Vector eye = camera->st_Matrix.T;
  MATH_tdst_Vector dir = camera->st_Matrix.K;  // the view direction
  bool found = false;
  float bestDistance = 0.0f;
  bool bestCulled = false;
  const u32 n = links->ul_Count < LIGHT_Cul_MaxLinks ? links->ul_Count : LIGHT_Cul_MaxLinks;
  for (u32 i = 0; i < n; ++i) {
    void* address = nullptr;
    if (links->apst_Handle[i]) LOA_GetHandleAddress(links->apst_Handle[i].get(), &address);
    // The address starts as null for each link, so an empty handle cannot match the selected
    // object.
    if (address != selected) continue;
    const MATH_tdst_Vector& position = links->ast_Position[i];
    MATH_tdst_Vector rel;
    MATH_SubVector(&rel, &position, &eye);
    // This is the depth along the view direction, which is what the fog uses. The straight-line
    // distance on the next line serves only to choose between portal points.
    const float projected = MATH_DotProduct(&rel, &dir);
    const float distance = MATH_NormVector(&rel);
    const bool culled = VIS_IsSphereCulled(&position, 1.0f) != 0;
    if (!found) {
      *d = projected - links->af_Runtime[i];
      bestDistance = distance;
      bestCulled = culled;
      found = true;
      continue;
    }
    if (distance >= bestDistance) continue;
    // A nearer point wins if the current best is culled, if it is itself in view, or if the best
    // is closer than 2.5. For example, a culled point at 4 does not replace a visible one at 10,
    // but a culled point at 1.5 does replace a visible one at 2.
    if (bestCulled || !culled || bestDistance < 2.5f) {
      *d = projected;
      bestDistance = distance;
      bestCulled = culled;
    }
  }
  return found;
}

// Adjusts the entries that BuildFogVolumes made, in place. It therefore has to run exactly once
// per build, since a second run would add the distances again.
void BlendFogVolumes(GDI_tdst_DisplayData* dd) {
  WOR_tdst_FogVolumes& fv = WOR_gst_FogVolumes;
  CAM_tdst_Camera* camera = &dd->st_Camera;
  for (i32 i = 0; i < fv.l_Count; ++i) {
    if (i == fv.l_Selected) continue;
    GDI_tdst_Fog& f = fv.ast_Fog[i];
    if (f.uc_Flags & 0x04) continue;
    // With no selected volume there is nothing to blend with: the fog range is just moved out by
    // the depth of its zone.
    if (fv.l_Selected < 0) {
      const float d = LIGHT_ZoneDepth(camera, fv.apst_Owner[i]);
      f.f_Start += d;
      f.f_End += d;
      continue;
    }
    const GDI_tdst_Fog& s = fv.ast_Fog[fv.l_Selected];
    OBJ_tdst_GameObject* selected = fv.apst_Owner[fv.l_Selected];
    LIGHT_tdst_Light* light = LightOf(fv.apst_Owner[i]);
    float d = 0.0f;
    if (!light || !PortalDepth(light, selected, camera, &d)) {
      const bool inside = light && (light->uc_FogFlags & 1);
      // A light whose volume also holds the camera uses the distance at which the selected zone is
      // left. Otherwise the depth of the light's own zone counts.
      d = inside ? LIGHT_ZoneExitDistance(camera, selected) : LIGHT_ZoneDepth(camera, fv.apst_Owner[i]);
    }
    // Up to the start of the selected fog that fog has no effect yet, so the entry keeps its
    // range, colour and density.
    if (d <= s.f_Start) continue;
    f.f_Start += d;
    f.f_End += d;
    // F is the density the selected fog has reached at distance d. With a start of 10, an end of
    // 30, a density of 0.5 and d at 20, it is 10 / (20 / 0.5) = 0.25. A zero density or an empty
    // range would divide by zero, so both give the full density instead.
    float F = s.f_Density != 0.0f && s.f_End != s.f_Start ? (d - s.f_Start) / ((s.f_End - s.f_Start) / s.f_Density)
                                                          : s.f_Density;
    if (F > s.f_Density) F = s.f_Density;
    // The blend weight runs three times as fast as F and is full once F reaches one third. An F of
    // 0.25 gives a weight of 0.75.
    float I = 3.0f * F;
    if (I > 1.0f) I = 1.0f;
    f.ul_Color = COLOR_Blend(f.ul_Color, s.ul_Color, I);
    f.f_Density += (s.f_Density - f.f_Density) * I;
    // Uses the density already blended on the line above. With F at 0.25, a range of 40, a blended
    // density of 0.4 and a selected start of 10, the range moves back by 0.25 * 40 / 0.4 + 10 =
    // 35.
    const float back = f.f_Density != 0.0f ? F * (f.f_End - f.f_Start) / f.f_Density + s.f_Start : s.f_Start;
    f.f_Start -= back;
    f.f_End -= back;
  }
}

// The draw rank of a geometry's visual in the display list.
i32 Rank(OBJ_tdst_Visual* v) {
  if (v->uc_DrawOrderFlags & 0x04) return 4;
  if (v->uc_DrawOrderFlags & 0x02) return 3;
  if (v->ul_DrawMask & 0x20000000u) return 5;
  if (v->ul_DrawMask & 0x10000000u) return 0;
  const u32 info = GRO_MaterialGetInfo(v->pst_Material.get(), -1,
                                       reinterpret_cast<GRO_tdst_Geometry*>(v->pst_GraphicObject.get()));
  if (info & 0x200) return 2;
  if (info & 0x40) return 5;
  if (info & (0x80 | 0x400)) return 1;
  return 0;
}

// The body is checked before the visual is asked for. Null covers every reason for not being
// drawable, so callers need a single test.
OBJ_tdst_Visual* Drawable(OBJ_tdst_GameObject* o) {
  if (!o || !(o->ul_IdentityFlags & OBJ_C_IdentityFlag_Visu) || !o->pst_Body) return nullptr;
  OBJ_tdst_Visual* v = OBJ_pst_GetVisual(o);
  return (v && v->pst_GraphicObject) ? v : nullptr;
}

}  // namespace

// A negative result puts the added object first. Two objects that are both undrawable give 1
// whichever is passed first, as do two geometries without material, so this is no strict ordering
// of the kind std::sort needs.
i32 WOR_DisplayListCompare(OBJ_tdst_GameObject* added, OBJ_tdst_GameObject* existing) {
  OBJ_tdst_Visual* a = Drawable(added);
  if (!a) return 1;
  OBJ_tdst_Visual* b = Drawable(existing);
  if (!b) return -1;
  const i32 ta = GRO_GetTypeOf(a->pst_GraphicObject.get());
  const i32 tb = GRO_GetTypeOf(b->pst_GraphicObject.get());
  // Rank and point count below are read through a geometry cast, so differing types are settled
  // here and equal types other than geometry count as ties.
  if (ta != tb) return ta < tb ? -1 : 1;
  if (ta != GRO_Cl_Geometry) return 0;
  if (!a->pst_Material) return 1;
  if (!b->pst_Material) return -1;
  const i32 ra = Rank(a), rb = Rank(b);
  if (ra != rb) return ra < rb ? -1 : 1;
  const i32 na = reinterpret_cast<GRO_tdst_Geometry*>(a->pst_GraphicObject.get())->l_NbPoints;
  const i32 nb = reinterpret_cast<GRO_tdst_Geometry*>(b->pst_GraphicObject.get())->l_NbPoints;
  // Within a rank the geometry with more points comes first: 500 points against 200 gives -1.
  if (na != nb) return na > nb ? -1 : 1;
  return 0;
}

i32 WOR_DisplayCompare(LST_tdst_Node* added, LST_tdst_Node* existing) {
  return WOR_DisplayListCompare(static_cast<OBJ_tdst_GameObject*>(LST_p_Item(added)),
                                static_cast<OBJ_tdst_GameObject*>(LST_p_Item(existing)));
}

// Takes the squared distance, not the distance. With a focal of 1, a sphere of radius 2 and d at
// 100, the root of 4 / 100 is about 0.2, which f_ByteScale turns into a byte. Missing data or a
// distance of 0 gives 255, the largest size.
u8 OBJ_ComputeScreenSize(OBJ_tdst_GameObject* object, CAM_tdst_Camera* camera, float d) {
  GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData;
  if (d == 0.0f || !dd || !camera) return 255;
  const OBJ_tdst_BV* bv = object->pst_BV.get();
  if (!bv) return 255;
  const float focal = camera->f_FocalX;
  float size2;
  if (OBJ_BV_IsSphere(bv)) {
    // A sphere keeps its radius in the x of its maximum, so the box extent below would not fit it.
    const float r = bv->st_Max.x;
    size2 = focal * focal * r * r;
  } else {
    const bool geo = object->ul_IdentityFlags & OBJ_C_IdentityFlag_GeoBV;
    MATH_tdst_Vector extent;
    MATH_SubVector(&extent, geo ? &bv->st_GeoMax : &bv->st_Max, geo ? &bv->st_GeoMin : &bv->st_Min);
    size2 = MATH_SqrNormVector(&extent) * focal * focal;
  }
  float value = MATH_FastSqrt(size2 / d) * dd->f_ByteScale;
  if (value > 255.0f) value = 255.0f;
  u32 result = static_cast<u32>(value);
  // A tiny object gets 1 because the visibility pass uses 0 for objects it has rejected.
  if ((result & 0xFF) == 0) result = 1;
  return static_cast<u8>(result);
}

// The current display data has priority over the view's own, so during WOR_Display the camera goes
// to the display being drawn.
void WOR_View_SetupCamera(WOR_tdst_View* view) {
  GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData ? GDI_gpst_CurrentDisplayData : view->pst_DisplayData;
  if (!dd) return;
  CAM_tdst_Camera* c = &dd->st_Camera;
  CAM_SetObjectMatrix(c, &view->st_CameraMatrix);
  c->f_FieldOfVision = view->f_FieldOfView;
  c->f_ViewportLeft = view->f_ViewportX;
  c->f_ViewportTop = view->f_ViewportY;
  c->f_ViewportScaleX = view->f_ViewportW;
  c->f_ViewportScaleY = view->f_ViewportH;
  if (dd->st_Driver.SetCamera) dd->st_Driver.SetCamera(c);
  CAM_ComputeViewMatrix(c);
  // The stack starts from the camera's inverse matrix, so it is set up after CAM_ComputeViewMatrix
  // has run on the new camera.
  GDI_InitMatrixStack(&dd->st_MatrixStack, &c->st_InverseMatrix);
}

void WOR_ComputeObjectVisibility(WOR_tdst_World* world, GDI_tdst_DisplayData* dd) {
  if (!world->ul_NbViews) return;
  CAM_tdst_Camera* camera = &dd->st_Camera;
  const MATH_tdst_Vector eye = world->dst_View[0].st_CameraMatrix.T;
  for (LST_tdst_Node* n = world->st_DisplayList.pst_Head.get(); n; n = n->pst_Next.get()) {
    auto* o = static_cast<OBJ_tdst_GameObject*>(LST_p_Item(n));
    if (!o) continue;
    // Objects start as skipped, and only the paths that accept one clear the flag again. Objects
    // that are not ready leave here with their old size byte.
    o->ul_StatusFlags |= OBJ_C_StatusFlag_NotDrawnYet;
    if (!(o->ul_StatusFlags & OBJ_C_StatusFlag_Ready) || (o->uc_Kind & 0x08)) continue;
    MATH_tdst_Vector rel;
    MATH_SubVector(&rel, OBJ_pst_GetPosition(o), &eye);
    const float d2 = MATH_SqrNormVector(&rel);
    if (VIS_gi_PortalCulling && (o->ul_StatusFlags & OBJ_C_StatusFlag_PortalHidden)) {
      o->uc_Fade = 0;
      continue;
    }
    // These objects pass without a draw-distance, size or frustum test, though a closed portal has
    // already hidden them above.
    if (o->ul_StatusFlags & OBJ_C_StatusFlag_AlwaysDrawn) {
      o->uc_Fade = OBJ_ComputeScreenSize(o, camera, d2);
      o->ul_StatusFlags &= ~OBJ_C_StatusFlag_NotDrawnYet;
      continue;
    }
    if (o->pst_Behaviour) {
      const u32 word = o->pst_Behaviour->ul_DrawDistance;
      float distance;
      std::memcpy(&distance, &word, 4);
      // The word holds the bits of a float, and all ones means no draw distance. The value is
      // compared with a squared distance, so 400 keeps an object up to 20 units away. Objects with
      // a usable value skip the size and frustum tests.
      if (word != 0xFFFFFFFFu && distance >= 1.0f) {
        o->uc_Fade = OBJ_ComputeScreenSize(o, camera, d2);
        if (distance > d2)
          o->ul_StatusFlags &= ~OBJ_C_StatusFlag_NotDrawnYet;
        else
          o->uc_Fade = 0;
        continue;
      }
    }
    // Tests the size byte left by the previous pass. With a threshold of 5, an object at 3 is
    // measured and skipped now; if it measures 8, the next pass takes it on to the frustum test.
    if (static_cast<i32>(o->uc_Fade) < world->l_SizeThreshold) {
      o->uc_Fade = OBJ_ComputeScreenSize(o, camera, d2);
      continue;
    }
    if (VIS_IsObjectCulledRelative(o)) {
      o->uc_Fade = 0;
      continue;
    }
    o->uc_Fade = OBJ_ComputeScreenSize(o, camera, d2);
    o->ul_StatusFlags &= ~OBJ_C_StatusFlag_NotDrawnYet;
  }
}

// The visibility pass has to come first, as this walk relies on the flag it leaves on each listed
// object.
void WOR_DisplayObjects(WOR_tdst_World* world, GDI_tdst_DisplayData* dd) {
  WOR_ComputeObjectVisibility(world, dd);
  for (LST_tdst_Node* n = world->st_DisplayList.pst_Head.get(); n; n = n->pst_Next.get()) {
    auto* o = static_cast<OBJ_tdst_GameObject*>(LST_p_Item(n));
    if (!o || (o->ul_StatusFlags & OBJ_C_StatusFlag_NotDrawnYet)) continue;
    // Modifiers flagged for display change the object just for its own drawing, and are taken back
    // after it.
    MDF_ApplyFlaggedModifiers(o, 0x1000000);
    if (OBJ_pst_GetVisual(o)) {
      dd->ul_DisplayParam = o->pst_Body->ul_DisplayParam;
      GRO_RenderObjectVisual(o);
    } else if (OBJ_pst_GetAnim(o) && o->pst_Body) {
      dd->ul_DisplayParam = o->pst_Body->ul_DisplayParam;
      // Skeletons run one reflex before their bones are drawn and another after.
      AI_RunReflex(o, 0);
      OBJ_DisplaySkeletonBones(o);
      AI_RunReflex(o, 1);
    }
    MDF_UnapplyDisplayModifiers(o);
    // The parameter and both flags are reset so that the next object does not inherit them.
    dd->ul_DisplayParam = 0;
    dd->ul_DisplayFlags &= ~(0x20000u | 0x100u);
  }
}

// The display may be null, which clears the main display and draws nothing. The world is read
// without a test and must exist.
void WOR_Display(WOR_tdst_World* world, GDI_tdst_DisplayData* dd) {
  GDI_gpst_MainDisplayData = dd;
  if (!dd) return;
  GDI_gpst_CurrentDisplayData = dd;
  for (u32 v = 0; v < world->ul_NbViews; ++v) {
    WOR_tdst_View* view = &world->dst_View[v];
    if (!(view->uc_ViewFlags & WOR_C_ViewFlag_Used) || view->pst_DisplayData != dd) continue;
    world->pst_CurrentView = view;
    WOR_View_SetupCamera(view);
    CAM_ComputeFrustumPlanes(&dd->st_Camera);
    // The frustum is set before the fog is blended, because PortalDepth already asks whether
    // portal points are culled.
    VIS_SetupFrustum(&dd->st_Camera);
    // Views after the first (drawn or not) start from a clear depth.
    if (v > 0 && dd->st_Driver.Clear) dd->st_Driver.Clear(2, 0);
    // BuildFogVolumes adds to this list, so without the clear the lights of the previous view
    // would stay in it.
    LIGHT_ListClear(&dd->st_LightList);
    BuildFogVolumes(world, dd);
    BlendFogVolumes(dd);
    VIS_CullPortals(&dd->st_Camera, world);
    MDF_Shadow_RequestAll();
    MDF_Water_UpdateAll();
    MDF_WaterSurface_FrameReset();
    WOR_gb_ObjectsDrawn = 1;
    WOR_DisplayObjects(world, dd);
    GRO_SecondPassDraw();

    ShadowMgr::Get().ProjectShadows();
    GFX_DrawList(&world->pst_GFXList, 0);
    MDF_Trail_DrawAll();
    GDI_DisplayListsFlushAll();
    GFX_DrawList(&world->pst_GFXLateList, 2);
    PCRenderState::Get().ResetMode();
    MDF_Overlay_DrawQueue();
    // The renderer's end-of-frame passes: the glow mask, the glares
    // measured by the occlusion queries, the surfaces drawn through a copy
    // of the screen.
    const GameSettingsMgr& settings = GSM_Get();
    if (settings.GetVideoOption(2) && (settings.GetCaps() & GSM_kCapsColorDiffusion))
      PCColorDiffusionList::Get().Flush();
    if (PCOcclusionMgr::Active()) PCOcclusionMgr::Get().Update();
    PCOffscreenTarget::Get().Draw();
    Xbox_DrawLetterbox(dd);

    if (world->pst_GFXFixedList) {
      if (dd->st_Driver.Request) dd->st_Driver.Request(31, 0);
      if (dd->st_Driver.Clear) dd->st_Driver.Clear(6, 0);
      // The fixed list is drawn with an identity camera, so its effects do not move with the view.
      // The whole camera is copied first and put back afterwards.
      const CAM_tdst_Camera saved = dd->st_Camera;
      MATH_tdst_Matrix identity;
      MATH_SetIdentityMatrix(&identity);
      CAM_SetObjectMatrix(&dd->st_Camera, &identity);
      if (dd->st_Driver.SetCamera) dd->st_Driver.SetCamera(&dd->st_Camera);
      CAM_ComputeViewMatrix(&dd->st_Camera);
      GDI_InitMatrixStack(&dd->st_MatrixStack, &dd->st_Camera.st_InverseMatrix);
      dd->ul_DrawState |= 0x800;
      GFX_DrawList(&world->pst_GFXFixedList, 1);
      dd->ul_DrawState &= ~0x800u;
      dd->st_Camera = saved;
      if (dd->st_Driver.Request) dd->st_Driver.Request(32, 0);
    }
    if (MNU_gp_MenuSystem) MNU_gp_MenuSystem->GetPageStack()->Draw();
  }
  // Leaves the camera of the first view in place after the loop. It runs before the current
  // display is cleared, so the setup still applies to this display.
  if (world->ul_NbViews) WOR_View_SetupCamera(&world->dst_View[0]);
  GDI_gpst_CurrentDisplayData = nullptr;
}
