// Vertex lighting: light eligibility and weights, the static and dynamic
// light sets of objects, the ambient colour from providers and link blocks,
// and the per-vertex (or hardware) lighting of the current geometry.
#include "gfx/light/light_vertex.h"

#include <cmath>
#include <cstring>

#include "base/loader/loa_read.h"
#include "base/memory/allocator.h"
#include "collision/col/col_intersect.h"
#include "engine/ani/ani.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"
#include "gfx/color/color.h"
#include "gfx/gdi/gdi.h"
#include "gfx/geo/geo.h"
#include "gfx/mat/mat.h"
#include "gfx/pcrender/pc_render.h"

// Picks the world lights that reach an object, keeps up to three of them in a fading cache for
// animated objects, works out the object's ambient colour and adds the lights to the vertex
// colours or the hardware lights. LIGHT_UpdateObjectCache computes the ambient first, because the
// local-ambient state this leaves in the globals decides which lights pass as candidates.
// LIGHT_LightVertices then reads the cache together with the same blend globals, so it must run
// before another object's ambient is computed. LIGHT_gpst_CacheOwner redirects both the ambient
// search and the lighting pass to another object's data.
u8 LIGHT_gb_LocalAmbient = 0;
u8 LIGHT_gb_Blending = 0;
float LIGHT_gf_BlendFactor = 1.0f;
OBJ_tdst_GameObject* LIGHT_gpst_CacheOwner = nullptr;
LIGHT_tdst_ObjectLights LIGHT_gst_ObjectLights{};

namespace {

// The group number sits in bits 24 to 28 of a light's flags.
constexpr u32 kGroupShift = 24;
constexpr u32 kFlagPointAsDirectional = LIGHT_Cul_PointAsDirectional;
constexpr u32 kFlagKeep = LIGHT_Cul_KeepOnRestriction;
constexpr u32 kWordLocalAmbient = 0x400000;
constexpr float kStaticMoveLimit = 100.0f;  // squared: 10 units
constexpr float kCachedWeight = 1000000.0f;

// Shared result buffer of LIGHT_SelectStaticLights; the next call overwrites it, so callers must
// copy what they want to keep.
OBJ_tdst_GameObject* g_StaticLights[3];

bool IsAnimated(const OBJ_tdst_GameObject* o) { return (o->ul_IdentityFlags & OBJ_C_IdentityFlag_Anims) != 0; }
bool HasVisual(const OBJ_tdst_GameObject* o) { return (o->ul_IdentityFlags & OBJ_C_IdentityFlag_Visu) != 0; }

// Actors end the climb in LIGHT_ComputeAmbient: the father of an actor is taken as the ambient
// provider.
bool IsActor(const OBJ_tdst_GameObject* o) {
  return (o->uc_UserFlags & 3) || o == OBJ_gpst_MainActor || o == OBJ_gpst_SpecialActor;
}

OBJ_tdst_GameObject* FatherOf(OBJ_tdst_GameObject* o) {
  if (!(o->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy)) return nullptr;
  OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(o);
  return h ? h->pst_Father.get() : nullptr;
}

// An object's own link block, flag byte and first link: of its animation
// part when it is animated, else of its visual.
struct Link {
  OBJ_tdst_LinkBlock* block = nullptr;
  u8* flags = nullptr;
  OBJ_tdst_GameObject* link = nullptr;
  OBJ_tdst_GameObject* link2 = nullptr;
};
// An animated object without an animation part yields an empty link; its visual is not tried. The
// block and flag pointers refer to the live part, so writes through them change the object.
Link OwnLink(OBJ_tdst_GameObject* o) {
  Link l;
  if (IsAnimated(o)) {
    if (ANI_tdst_Anim* a = OBJ_pst_GetAnim(o)) {
      l = {&a->st_LinkBlock, &a->uc_DisplayFlags, a->pst_RefObject1.get(), a->pst_RefObject2.get()};
    }
  } else if (OBJ_tdst_Visual* v = OBJ_pst_GetVisual(o)) {
    l = {&v->st_LinkBlock, &v->uc_VisualFlags, v->pst_RefObject1.get(), v->pst_RefObject2.get()};
  }
  return l;
}
// Of the visual, else of the animation part.
Link VisualOrAnimLink(OBJ_tdst_GameObject* o) {
  if (HasVisual(o)) {
    if (OBJ_tdst_Visual* v = OBJ_pst_GetVisual(o))
      return {&v->st_LinkBlock, &v->uc_VisualFlags, v->pst_RefObject1.get(), v->pst_RefObject2.get()};
  }
  if (IsAnimated(o)) {
    if (ANI_tdst_Anim* a = OBJ_pst_GetAnim(o))
      return {&a->st_LinkBlock, &a->uc_DisplayFlags, a->pst_RefObject1.get(), a->pst_RefObject2.get()};
  }
  return {};
}

// A mask of 0 excludes no light group.
u32 ExclusionMask(OBJ_tdst_GameObject* o) {
  if (!HasVisual(o)) return 0;
  OBJ_tdst_Visual* v = OBJ_pst_GetVisual(o);
  return v ? v->uc_VisualByte : 0;
}

// Adds the three low bytes and ignores the top one, giving 0 to 765; 0x40404040 gives 192.
float ChannelSum(u32 c) {
  return static_cast<float>((c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF));
}

// The light's attenuation at the point, with a distance allowance.
float Attenuation(const LIGHT_tdst_Light* l, const MATH_tdst_Vector* lightPos, const MATH_tdst_Vector* point,
                  float allowance) {
  const u32 kind = LIGHT_Kind(l);
  if (kind != LIGHT_Cul_Point && kind != LIGHT_Cul_Spot) return 1.0f;
  // The allowance shortens the distance, so a large object counts as near once its extent gets
  // close. With near 10, far 30, distance 25 and allowance 5, f is 20 and the result (30 - 20) /
  // (30 - 10) = 0.5.
  float f = MATH_Distance(lightPos, point) - allowance;
  if (f < 0.0f) f = 0.0f;
  // Testing far first keeps the division below valid: it is reached only when near < f <= far, so
  // far - near is above zero.
  if (f > l->f_Far) return 0.0f;
  if (f > l->f_Near) return (l->f_Far - f) / (l->f_Far - l->f_Near);
  return 1.0f;
}

// While the ambient is local, directional lights and points treated as directional drop out unless
// they carry the keep flag. This reads the global set by the last ambient computation.
bool IsCandidate(OBJ_tdst_GameObject* o, OBJ_tdst_GameObject* lo, LIGHT_tdst_Light* l, u32 mask) {
  if (!LIGHT_IsObjectLit(o, lo, l, mask)) return false;
  const u32 kind = LIGHT_Kind(l);
  const bool ambientLike =
      kind == LIGHT_Cul_Directional || (kind == LIGHT_Cul_Point && (l->ul_Flags & kFlagPointAsDirectional));
  return !ambientLike || !LIGHT_gb_LocalAmbient || (l->ul_Flags & kFlagKeep);
}

LIGHT_tdst_Cache* CacheOf(OBJ_tdst_GameObject* o) {
  if (!o || !IsAnimated(o)) return nullptr;
  ANI_tdst_Anim* a = OBJ_pst_GetAnim(o);
  return a ? static_cast<LIGHT_tdst_Cache*>(a->pst_Lighting.get()) : nullptr;
}

// Gives the object its own copy of another cache, allocating one if needed. Copying a cache onto
// itself is refused, since the release below would drop the handles about to be copied.
void CopyCache(OBJ_tdst_GameObject* o, const LIGHT_tdst_Cache* from) {
  ANI_tdst_Anim* a = OBJ_pst_GetAnim(o);
  if (!a || !from) return;
  auto* mine = static_cast<LIGHT_tdst_Cache*>(a->pst_Lighting.get());
  if (mine == from) return;
  if (!mine) {
    mine = static_cast<LIGHT_tdst_Cache*>(MEM_AllocZeroed(sizeof(LIGHT_tdst_Cache)));
    a->pst_Lighting = mine;
  }
  // The old handles must go before the assignment overwrites them.
  for (i32 i = 0; i < mine->uw_Count && i < 3; ++i) LOA_ReleaseHandle(mine->apst_Handle[i]);
  *mine = *from;
  // The copy keeps the light pointers and count but no handles. Those stay with the source, so a
  // later copy over this cache cannot release them a second time.
  for (auto& h : mine->apst_Handle) h = nullptr;
}

// Refreshes the light pointers from the handles. A slot without a handle becomes null, which
// LIGHT_OfObject accepts and the lighting loop skips.
void ResolveHandles(LIGHT_tdst_Cache* cache) {
  for (i32 i = 0; i < cache->uw_Count && i < 3; ++i) {
    void* address = nullptr;
    if (cache->apst_Handle[i]) LOA_GetHandleAddress(cache->apst_Handle[i], &address);
    cache->apst_Light[i] = static_cast<OBJ_tdst_GameObject*>(address);
  }
}

// The object-space matrix of a light object for the light routines.
void SetLightMatrix(OBJ_tdst_GameObject* lightObject) {
  const MATH_tdst_Matrix* m = lightObject->pst_Matrix;
  const MATH_tdst_Matrix* inv = &LIGHT_gst_InverseObjectMatrix;
  // The identity fills whatever the four transforms below do not write.
  // LIGHT_gst_InverseObjectMatrix must already belong to the object being lit.
  MATH_SetIdentityMatrix(&LIGHT_gst_LightMatrix);
  MATH_TransformVector(&LIGHT_gst_LightMatrix.I, inv, &m->I);
  MATH_TransformVector(&LIGHT_gst_LightMatrix.J, inv, &m->J);
  MATH_TransformVector(&LIGHT_gst_LightMatrix.K, inv, &m->K);
  MATH_TransformVertex(&LIGHT_gst_LightMatrix.T, inv, &m->T);
}

// The light itself is not passed: matrix, current light and colour must be in the LIGHT_ globals
// before the call. The callers use hardware kind 1 for directional, 2 for point as directional, 3
// for point and 4 for spot.
void AddLight(u32 hardwareKind, void (*cpu)(u32*, const MATH_tdst_Vector*), const MATH_tdst_Vector* normals) {
  if (Xbox_HardwareLightingOn())
    Xbox_AddHardwareLight(hardwareKind);
  else
    cpu(GRO_gst_VertexWork.aul_Colors, normals);
}

}  // namespace

LIGHT_tdst_Light* LIGHT_OfObject(OBJ_tdst_GameObject* o) {
  // Accepts null, and the type is checked before the cast, so a behaviour holding another kind of
  // graphic object gives null.
  if (!o || !(o->ul_IdentityFlags & OBJ_C_IdentityFlag_Lights) || !o->pst_Behaviour) return nullptr;
  GRO_tdst_Object* g = o->pst_Behaviour->pst_Light.get();
  return GRO_GetTypeOf(g) == GRO_Cl_Light ? reinterpret_cast<LIGHT_tdst_Light*>(g) : nullptr;
}

bool LIGHT_IsObjectLit(OBJ_tdst_GameObject* o, OBJ_tdst_GameObject* lo, LIGHT_tdst_Light* l, u32 mask) {
  // Only groups 0 to 7 can be masked out. Flags 0x03000000 mean group 3, which mask bit 0x08
  // excludes; a light in group 8 or above passes any mask.
  const u32 group = (l->ul_Flags >> kGroupShift) & 0x1F;
  if (group < 8 && (mask & 0xFF & (1u << group))) return false;
  // An object without a box or matrix cannot be tested for range and counts as lit. Past this
  // point the light object's matrix is read unchecked, so callers must have made sure it exists,
  // as LIGHT_CollectCandidates does.
  if (!o->pst_BV || !o->pst_Matrix) return true;
  const MATH_tdst_Vector* p = OBJ_pst_GetPosition(o);
  const u32 kind = LIGHT_Kind(l);
  if (kind == LIGHT_Cul_Point) {
    MATH_tdst_Vector rel;
    // The light is taken relative to the object's position, and its far distance serves as the
    // tolerance around the box.
    MATH_SubVector(&rel, &lo->pst_Matrix->T, p);
    return COL_IsPointInBoxEps(&rel, l->f_Far, &o->pst_BV->st_Min, &o->pst_BV->st_Max) != 0;
  }
  if (kind == LIGHT_Cul_Spot) {
    // The whole box diagonal is used as the sphere radius, so the test errs towards accepting the
    // light.
    const float size = MATH_Distance(&o->pst_BV->st_Min, &o->pst_BV->st_Max);
    MATH_tdst_Vector axis;
    // A spot shines along its negative J axis.
    MATH_ScaleVector(&axis, &lo->pst_Matrix->J, -1.0f);
    MATH_NormalizeEqualVector(&axis);
    // Cheap rejection before the cone test: at distance 50 with size 10 and far 30, 40 > 30 and
    // the light is out.
    if (MATH_Distance(p, &lo->pst_Matrix->T) - size > l->f_Far) return false;
    return COL_SphereHitsCone(p, size, &lo->pst_Matrix->T, &axis, l->f_Far, l->f_Outer) != 0;
  }
  return true;
}

// The candidates and weights arrays need room for LIGHT_Cl_MaxCandidates entries. Collection stops
// at that number in list order, so lights further down the list are not considered, however
// strong. A null list gives a count of 0.
void LIGHT_CollectCandidates(LIGHT_tdst_LightList* list, OBJ_tdst_GameObject* o, OBJ_tdst_GameObject** candidates,
                             float* weights, i32* count, u32 mask, const MATH_tdst_Vector* reference,
                             float allowance) {
  *count = 0;
  if (!list || !list->dpst_Light) return;
  const MATH_tdst_Vector* point = reference ? reference : OBJ_pst_GetPosition(o);
  for (i32 i = 0; i < list->l_Current && *count < LIGHT_Cl_MaxCandidates; ++i) {
    OBJ_tdst_GameObject* lo = list->dpst_Light[i];
    LIGHT_tdst_Light* l = LIGHT_OfObject(lo);
    if (!l || !lo->pst_Matrix || !IsCandidate(o, lo, l, mask)) continue;
    candidates[*count] = lo;
    // The weight is attenuation times brightness: colour 0x00FF8000 sums to 383, so at half
    // attenuation it weighs 191.5.
    weights[*count] = Attenuation(l, &lo->pst_Matrix->T, point, allowance) * ChannelSum(l->ul_Color);
    ++*count;
  }
}

// The result points into the shared static buffer, not into memory owned by the caller.
void LIGHT_SelectStaticLights(LIGHT_tdst_LightList* list, OBJ_tdst_GameObject* o, LIGHT_tdst_ObjectLights* out) {
  OBJ_tdst_GameObject* candidates[LIGHT_Cl_MaxCandidates];
  float weights[LIGHT_Cl_MaxCandidates];
  i32 n = 0;
  LIGHT_CollectCandidates(list, o, candidates, weights, &n, ExclusionMask(o), nullptr, 0.0f);
  float best[3];
  i32 chosen = 0;
  LIGHT_PickStrongest(candidates, weights, n, g_StaticLights, best, &chosen);
  out->l_Count = out->l_Count2 = chosen;
  out->dpst_Light = g_StaticLights;
}

// The caller takes over both the block, to be freed with MEM_Free, and the handles in it. Handles
// are stored because the selected pointers live in the shared buffer.
LIGHT_tdst_Snapshot* LIGHT_TakeStaticSnapshot(OBJ_tdst_GameObject* o) {
  auto* s = static_cast<LIGHT_tdst_Snapshot*>(MEM_AllocZeroed(sizeof(LIGHT_tdst_Snapshot)));
  LIGHT_tdst_ObjectLights chosen{};
  GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData;
  LIGHT_SelectStaticLights(dd ? &dd->st_LightList : nullptr, o, &chosen);
  for (i32 i = 0; i < chosen.l_Count; ++i) s->apst_Handle[i] = LOA_HandleFromAddress(chosen.dpst_Light[i]);
  s->ul_Count = static_cast<u32>(chosen.l_Count);
  s->st_Position = *OBJ_pst_GetPosition(o);
  return s;
}

// One frame's step of the cache: resolve the lights, gather candidates, advance the fades, then
// mark slots as staying or leaving and fill free slots with newcomers.
void LIGHT_UpdateDynamicCache(LIGHT_tdst_LightList* list, OBJ_tdst_GameObject* o, LIGHT_tdst_Cache* cache, u32 mask,
                              const MATH_tdst_Vector* reference, float allowance) {
  // Must come first, since the matching below compares light pointers.
  ResolveHandles(cache);
  OBJ_tdst_GameObject* candidates[LIGHT_Cl_MaxCandidates];
  float weights[LIGHT_Cl_MaxCandidates];
  i32 n = 0;
  LIGHT_CollectCandidates(list, o, candidates, weights, &n, mask, reference, allowance);
  float frame[3] = {kCachedWeight, kCachedWeight, kCachedWeight};
  for (i32 s = 0; s < cache->uw_Count && s < 3; ++s)
    for (i32 i = 0; i < n; ++i)
      if (candidates[i] == cache->apst_Light[s].get()) frame[s] = weights[i];

  OBJ_tdst_GameObject* best[3] = {};
  float bestWeights[3] = {};
  i32 nb = 0;
  LIGHT_PickStrongest(candidates, weights, n, best, bestWeights, &nb);
  // The fade runs before the states are revised, so a state set below takes effect in a later
  // fade. The loops after it use the slots and count as the fade leaves them.
  LIGHT_CacheFade(cache, frame);

  for (i32 s = 0; s < cache->uw_Count; ++s) {
    bool kept = false;
    for (i32 b = 0; b < nb; ++b) {
      if (best[b] && best[b] == cache->apst_Light[s].get()) {
        kept = true;
        // Clearing a matched entry leaves only the lights not yet cached for the insertion loop.
        best[b] = nullptr;
      }
    }
    if (kept) {
      // A returning light changes direction from its present weight; the weight is not reset, so
      // there is no jump.
      if (cache->auc_State[s] == LIGHT_Cuc_FadingOut) cache->auc_State[s] = LIGHT_Cuc_FadingIn;
    } else {
      cache->auc_State[s] = LIGHT_Cuc_FadingOut;
    }
  }
  // Read before the flag is set at the end: the very first fill shows its lights at full weight,
  // while later arrivals start at 0 and fade in.
  const bool filled = (cache->uc_Flags & LIGHT_Cuc_CacheFilled) != 0;
  // Lights that are fading out still occupy their slots. With A, B, C cached and A, B, D
  // strongest, C is marked as leaving and D has to wait until the count is below three.
  for (i32 b = 0; b < nb && cache->uw_Count < 3; ++b) {
    if (!best[b] || !(bestWeights[b] > 0.0f)) continue;
    const u16 s = cache->uw_Count++;
    cache->apst_Light[s] = best[b];
    cache->apst_Handle[s] = LOA_HandleFromAddress(best[b]);
    cache->auc_State[s] = filled ? LIGHT_Cuc_FadingIn : LIGHT_Cuc_Steady;
    cache->af_Weight[s] = filled ? 0.0f : 1.0f;
  }
  cache->uc_Flags |= LIGHT_Cuc_CacheFilled;
}

void LIGHT_CacheReference(OBJ_tdst_GameObject* o, MATH_tdst_Vector* reference, float* allowance) {
  *reference = *OBJ_pst_GetPosition(o);
  *allowance = 0.0f;
  // Without a box the object's bare position and a zero allowance stand.
  if (!o->pst_BV) return;
  const MATH_tdst_Vector& mn = o->pst_BV->st_Min;
  const MATH_tdst_Vector& mx = o->pst_BV->st_Max;
  // Adds the middle of the box to the position: a box from x = -1 to x = 3 moves the reference by
  // 1.
  reference->x += (mn.x + mx.x) * 0.5f;
  reference->y += (mn.y + mx.y) * 0.5f;
  reference->z += (mn.z + mx.z) * 0.5f;
  *allowance = MATH_Distance(&mn, &mx) * 0.5f;
}

// Brings the cache that lights this object up to date, either its own or that of the animated
// owner found by the ambient search. The second visual reference of the provider goes to
// outReference, or null when there is no provider.
void LIGHT_UpdateObjectCache(OBJ_tdst_GameObject* o, OBJ_tdst_GameObject** outReference) {
  GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData;
  *outReference = nullptr;
  Link own = OwnLink(o);
  OBJ_tdst_GameObject* owner = nullptr;
  OBJ_tdst_GameObject* provider = nullptr;
  // Runs before any candidate is collected, for the globals it sets. The word 0 means that an
  // ambient taken from a linked light does not count as local here.
  const u32 ambient = LIGHT_ComputeAmbient(o, own.block, own.flags, own.link, 0, &owner, &provider);
  u32 mask = 0;
  // The provider's exclusion mask takes precedence. An animated object without a provider gets
  // mask 0, so no group is excluded.
  if (provider) {
    OBJ_tdst_Visual* pv = OBJ_pst_GetVisual(provider);
    mask = pv ? pv->uc_VisualByte : 0;
    *outReference = pv ? pv->pst_RefObject2.get() : nullptr;
  } else if (!IsAnimated(o)) {
    mask = ExclusionMask(o);
  }
  const u32 frame = dd ? dd->ul_FrameCounter : 0;

  // Another animated object's cache, already updated this frame, is shared.
  if (owner && owner != o && IsAnimated(owner)) {
    ANI_tdst_Anim* oa = OBJ_pst_GetAnim(owner);
    if (oa && (oa->uc_LightFlags & 1) && oa->ul_SkinFrame == frame && oa->pst_Lighting) {
      if (IsAnimated(o)) CopyCache(o, static_cast<LIGHT_tdst_Cache*>(oa->pst_Lighting.get()));
      return;
    }
  }
  // With no animated owner the object itself holds the cache; if it is not animated either, there
  // is nowhere to store one.
  OBJ_tdst_GameObject* target = owner && IsAnimated(owner) ? owner : o;
  if (!IsAnimated(target)) return;
  ANI_tdst_Anim* a = OBJ_pst_GetAnim(target);
  if (!a) return;
  auto* cache = static_cast<LIGHT_tdst_Cache*>(a->pst_Lighting.get());
  if (!cache) {
    // Zeroed memory means neither static nor dynamic, so the mode is decided just below.
    cache = static_cast<LIGHT_tdst_Cache*>(MEM_AllocZeroed(sizeof(LIGHT_tdst_Cache)));
    a->pst_Lighting = cache;
  }
  // User flag bits 0 and 1 or light flag 2 force the dynamic mode. Other objects take one static
  // snapshot while no mode is set.
  if ((target->uc_UserFlags & 3) || (a->uc_LightFlags & 2)) {
    cache->uc_Flags = static_cast<u8>((cache->uc_Flags & ~LIGHT_Cuc_CacheStatic) | LIGHT_Cuc_CacheDynamic);
  } else if (!(cache->uc_Flags & (LIGHT_Cuc_CacheDynamic | LIGHT_Cuc_CacheStatic))) {
    LIGHT_tdst_Snapshot* snap = LIGHT_TakeStaticSnapshot(target);
    cache->uw_Count = static_cast<u16>(snap->ul_Count < 3 ? snap->ul_Count : 3);
    // The handles move from the snapshot to the cache, so they are not released here.
    for (u32 i = 0; i < cache->uw_Count; ++i) {
      cache->apst_Handle[i] = snap->apst_Handle[i];
      cache->auc_State[i] = LIGHT_Cuc_Steady;
      cache->af_Weight[i] = 1.0f;
    }
    // Handles that found no slot must be released now, as freeing the snapshot would lose them.
    for (u32 i = cache->uw_Count; i < snap->ul_Count && i < 4; ++i) LOA_ReleaseHandle(snap->apst_Handle[i]);
    cache->st_Position = snap->st_Position;
    // Marking the cache as filled makes lights that join after a later switch to dynamic fade in.
    cache->uc_Flags |= LIGHT_Cuc_CacheStatic | LIGHT_Cuc_CacheFilled;
    MEM_Free(snap);
  }
  if (cache->uc_Flags & LIGHT_Cuc_CacheStatic) {
    MATH_tdst_Vector moved;
    MATH_SubVector(&moved, OBJ_pst_GetPosition(target), &cache->st_Position);
    // Both sides are squared: a move of (6, 8, 0) gives 100 and stays static, (6, 8, 1) gives 101
    // and switches.
    if (MATH_SqrNormVector(&moved) > kStaticMoveLimit) {
      cache->uc_Flags = static_cast<u8>((cache->uc_Flags & ~LIGHT_Cuc_CacheStatic) | LIGHT_Cuc_CacheDynamic);
      // Keeps the object dynamic on later calls through the test above; nothing here sets it back
      // to static.
      a->uc_LightFlags |= 2;
      // The snapshot's lights enter the dynamic mode at full weight, so the switch itself is not
      // visible.
      for (i32 i = 0; i < cache->uw_Count; ++i) {
        cache->auc_State[i] = LIGHT_Cuc_Steady;
        cache->af_Weight[i] = 1.0f;
      }
    }
  }
  MATH_tdst_Vector reference;
  float allowance = 0.0f;
  LIGHT_CacheReference(target, &reference, &allowance);
  // The top byte is forced to 0xFF whatever the ambient held there.
  cache->ul_Ambient = ambient | 0xFF000000u;
  if (cache->uc_Flags & LIGHT_Cuc_CacheStatic)
    ResolveHandles(cache);
  else
    LIGHT_UpdateDynamicCache(dd ? &dd->st_LightList : nullptr, target, cache, mask, &reference, allowance);
  // The frame stamp and flag 1 let other objects with this owner share the cache for the rest of
  // the frame, so they are set only after the update.
  a->ul_SkinFrame = frame;
  a->uc_LightFlags |= 1;
  if (target != o && IsAnimated(o)) CopyCache(o, cache);
}

// Finds the ambient colour and blends towards it as the object moves. A given link supplies the
// colour directly and leaves owner and provider null; without one, a provider is searched for. The
// block and flag byte carry the blend from call to call.
u32 LIGHT_ComputeAmbient(OBJ_tdst_GameObject* o, OBJ_tdst_LinkBlock* block, u8* flags, OBJ_tdst_GameObject* link,
                         u32 word, OBJ_tdst_GameObject** outOwner, OBJ_tdst_GameObject** outProvider) {
  LIGHT_gf_BlendFactor = 1.0f;
  if (outOwner) *outOwner = nullptr;
  if (outProvider) *outProvider = nullptr;
  OBJ_tdst_GameObject* s = nullptr;
  OBJ_tdst_GameObject* p = nullptr;
  bool searched = false;
  if (!link) {
    GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData;
    WOR_tdst_World* world = dd ? dd->pst_World : nullptr;
    // Without a world or its networks there is nothing to search, and the result is 0.
    if (!world || !world->pst_Networks) return 0;
    searched = true;
    s = LIGHT_gpst_CacheOwner ? LIGHT_gpst_CacheOwner : o;
    p = WOR_FindLinkedObject(s, world, 64, 128);
    if (!p) {
      if (IsActor(s)) {
        p = FatherOf(s);
      } else if (s->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy) {
        // Up the fathers; the walk is bounded against loops.
        for (int depth = 0; depth < 256; ++depth) {
          OBJ_tdst_GameObject* f = FatherOf(s);
          if (!f) break;
          // The climb moves s itself, so the owner reported is the ancestor reached. For a sword
          // held by a hand of an actor riding a cart, s ends at the actor and p is the cart.
          s = f;
          if (IsActor(s)) {
            p = FatherOf(s);
            break;
          }
          if (!(s->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy)) break;
        }
      }
      // Second search, now from the ancestor reached by the climb.
      if (!p) p = WOR_FindLinkedObject(s, world, 64, 128);
      // The blend state now comes from that object, so its block replaces the one passed in where
      // it has one.
      Link sl = VisualOrAnimLink(s);
      if (sl.block) {
        block = sl.block;
        flags = sl.flags;
        link = sl.link;
      }
    }
    if (outOwner) *outOwner = s;
    if (p && HasVisual(p) && OBJ_pst_GetVisual(p)) {
      if (outProvider) *outProvider = p;
      link = OBJ_pst_GetVisual(p)->pst_RefObject1.get();
    } else {
      // A provider without a visual has no reference to read, so it is dropped and the link chosen
      // so far stands.
      p = nullptr;
    }
  }
  const bool provider = p != nullptr;
  u32 f = 0, c = 0;
  if (link) {
    // A link that is not a light leaves both colour and local flag at 0.
    if (LIGHT_tdst_Light* l = (link->ul_IdentityFlags & OBJ_C_IdentityFlag_Lights) ? LIGHT_OfObject(link) : nullptr) {
      f = (word & kWordLocalAmbient) ? 1 : 0;
      c = l->ul_Color;
    }
  } else {
    // With neither link nor provider after a search, the main actor's block supplies the colour it
    // last showed.
    if (searched && !provider && OBJ_gpst_MainActor) {
      Link ml = OwnLink(OBJ_gpst_MainActor);
      if (ml.block) {
        block = ml.block;
        flags = ml.flags;
      }
    }
    if (block && flags) {
      f = *flags & LIGHT_Cuc_LinkLocalAmbient;
      c = block->ul_Current;
    }
  }
  if (!block || !flags) {
    LIGHT_gb_LocalAmbient = static_cast<u8>(f);
    LIGHT_gb_Blending = 0;
    return c;
  }
  // When neither object has a matrix, the block's own position is used and the distance below
  // comes out as 0.
  const MATH_tdst_Vector* here = s && s->pst_Matrix ? OBJ_pst_GetPosition(s)
                                 : (o && o->pst_Matrix ? OBJ_pst_GetPosition(o) : &block->st_Position);
  if (provider) {
    // Refresh sets target, current colour and both local bits to the new ambient together, then
    // clears itself so that it acts once.
    if (*flags & LIGHT_Cuc_LinkRefresh) {
      block->ul_Target = block->ul_Current = c;
      *flags = static_cast<u8>((*flags & ~(LIGHT_Cuc_LinkTargetLocal | LIGHT_Cuc_LinkStartLocal |
                                           LIGHT_Cuc_LinkRefresh)) |
                               (f ? LIGHT_Cuc_LinkTargetLocal | LIGHT_Cuc_LinkStartLocal : 0));
    } else if (f != ((*flags & LIGHT_Cuc_LinkTargetLocal) ? 1u : 0u) || c != block->ul_Target) {
      const bool running = (*flags & LIGHT_Cuc_LinkBlending) != 0;
      // A new target blends from the colour currently shown, even if an earlier blend was still
      // under way, and the old target's local bit becomes the start bit.
      block->ul_BlendStart = block->ul_Current;
      const u8 oldTarget = (*flags & LIGHT_Cuc_LinkTargetLocal) ? LIGHT_Cuc_LinkStartLocal : 0;
      *flags = static_cast<u8>((*flags & ~(LIGHT_Cuc_LinkTargetLocal | LIGHT_Cuc_LinkStartLocal)) | oldTarget |
                               (f ? LIGHT_Cuc_LinkTargetLocal : 0) | LIGHT_Cuc_LinkBlending);
      block->ul_Target = c;
      // A running blend must be measured afresh from here. When none was running, the stored
      // position is already that of the last call.
      if (running) block->st_Position = *here;
    }
  }
  u32 colour = c;
  if (*flags & LIGHT_Cuc_LinkBlending) {
    // The blend advances with distance from the stored position, not with time, and is complete at
    // 2 units. Half a unit gives 0.25; an object that stands still keeps its mix.
    const float d = MATH_Distance(&block->st_Position, here);
    const float factor = (d < 2.0f ? d : 2.0f) * 0.5f;
    if (factor < 1.0f) {
      LIGHT_gb_Blending = 1;
      LIGHT_gf_BlendFactor = factor;
    } else {
      *flags = static_cast<u8>((*flags & ~(LIGHT_Cuc_LinkBlending | LIGHT_Cuc_LinkStartLocal)) |
                               (f ? LIGHT_Cuc_LinkStartLocal : 0));
      // The blend is over: start colour, start bit and position take the reached state, ready for
      // the next change.
      LIGHT_gb_Blending = 0;
      block->ul_BlendStart = c;
      block->st_Position = *here;
      LIGHT_gf_BlendFactor = 1.0f;
    }
    colour = COLOR_Blend(block->ul_BlendStart, c, LIGHT_gf_BlendFactor);
  } else {
    LIGHT_gf_BlendFactor = 1.0f;
    LIGHT_gb_Blending = 0;
    // The position follows the object while no blend runs, so a new blend starts near 0.
    block->st_Position = *here;
  }
  LIGHT_gb_LocalAmbient = static_cast<u8>(f);
  // Stored for two uses: as the start of the next blend and as the colour for a call that finds no
  // link.
  block->ul_Current = colour;
  *flags = static_cast<u8>((*flags & ~LIGHT_Cuc_LinkLocalAmbient) | (f ? LIGHT_Cuc_LinkLocalAmbient : 0));
  return colour;
}

// Lights the current geometry from the owner's cache if that holds any lights, else from the given
// list. Geometry without normals is left untouched.
void LIGHT_LightVertices(LIGHT_tdst_ObjectLights* list, OBJ_tdst_GameObject* o) {
  GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData;
  if (!dd || !o || !o->pst_Matrix) return;
  OBJ_tdst_GameObject* owner = LIGHT_gpst_CacheOwner ? LIGHT_gpst_CacheOwner : o;
  LIGHT_tdst_Cache* cache = CacheOf(owner);
  const bool cached = cache && cache->uw_Count > 0;
  if ((!list || list->l_Count <= 0) && !cached) return;
  if (GRO_GetTypeOf(dd->pst_CurrentGraphicObject) != GRO_Cl_Geometry) return;
  auto* g = reinterpret_cast<GRO_tdst_Geometry*>(dd->pst_CurrentGraphicObject);
  const MATH_tdst_Vector* normals = g->dst_Normal.get();
  if (!normals) return;
  GRO_gst_VertexWork.ul_ColorConstant = 0;
  // SetLightMatrix and the fill light below depend on this inverse, so it comes before the loop.
  MATH_InvertMatrix(&LIGHT_gst_InverseObjectMatrix, o->pst_Matrix);
  // Points set in the display data, where present, take the place of the geometry's own.
  LIGHT_gpst_CurrentPoints = dd->pst_CurrentPoints ? dd->pst_CurrentPoints : g->dst_Point.get();
  LIGHT_gl_CurrentPointCount = g->l_NbPoints;
  const bool dynamic = cache && (cache->uc_Flags & LIGHT_Cuc_CacheDynamic);
  Link own = OwnLink(o);
  const bool startLocal = own.flags && (*own.flags & LIGHT_Cuc_LinkStartLocal);

  const i32 n = cached ? cache->uw_Count : list->l_Count;
  for (i32 i = 0; i < n && i < (cached ? 3 : n); ++i) {
    OBJ_tdst_GameObject* lo = cached ? cache->apst_Light[i].get() : list->dpst_Light[i];
    LIGHT_tdst_Light* l = LIGHT_OfObject(lo);
    if (!l || !lo->pst_Matrix) continue;
    const u32 kind = LIGHT_Kind(l);
    if (kind == LIGHT_Cul_Unlit) continue;
    SetLightMatrix(lo);
    u32 colour = l->ul_Color;
    // Fade weights apply to dynamic caches; static ones use the full colour.
    if (dynamic) colour = COLOR_Scale(colour, cache->af_Weight[i]);
    LIGHT_gpst_CurrentLight = l;
    const bool keep = (l->ul_Flags & kFlagKeep) != 0;
    if (kind == LIGHT_Cul_Directional) {
      if (LIGHT_gb_Blending) {
        // During an ambient blend, a directional light rises from black if the blend started from
        // a local ambient, and otherwise sinks to black.
        colour = startLocal ? COLOR_Blend(0, colour, LIGHT_gf_BlendFactor)
                            : COLOR_Blend(colour, 0, LIGHT_gf_BlendFactor);
      } else if (LIGHT_gb_LocalAmbient && !keep) {
        // A local ambient stands in for directional lights that lack the keep flag.
        continue;
      }
      LIGHT_gul_CurrentColor = colour;
      AddLight(1, LIGHT_ApplyDirectional, normals);
    } else if (kind == LIGHT_Cul_Spot) {
      LIGHT_gul_CurrentColor = colour;
      AddLight(4, LIGHT_ApplySpot, normals);
    } else if (kind == LIGHT_Cul_Point && !(l->ul_Flags & kFlagPointAsDirectional)) {
      LIGHT_gul_CurrentColor = colour;
      AddLight(3, LIGHT_ApplyPoint, normals);
    } else if (kind == LIGHT_Cul_Point) {
      if (LIGHT_gb_LocalAmbient && !keep) continue;
      // The hardware path hands over the unscaled colour; the distance falloff below belongs to
      // the CPU path.
      if (Xbox_HardwareLightingOn()) {
        LIGHT_gul_CurrentColor = colour;
        Xbox_AddHardwareLight(2);
        continue;
      }
      // One falloff for the whole object, taken at its position: with near 10, far 30 and distance
      // 20 the colour is halved.
      const float d = MATH_Distance(&lo->pst_Matrix->T, OBJ_pst_GetPosition(o));
      if (d > l->f_Far) continue;
      if (d > l->f_Near) colour = COLOR_Scale(colour, (l->f_Far - d) / (l->f_Far - l->f_Near));
      // Applied as a directional light along the light's own axis, as the
      // shader path applies it.
      LIGHT_gul_CurrentColor = colour;
      LIGHT_ApplyDirectional(GRO_gst_VertexWork.aul_Colors, normals);
    }
  }

  if (dynamic) {
    // A soft light from behind the camera, slightly from above.
    static LIGHT_tdst_Light fill{};
    fill.ul_Flags = LIGHT_Cul_Directional;
    fill.ul_Color = 0x40404040u;
    const MATH_tdst_Vector* p = OBJ_pst_GetPosition(o);
    const MATH_tdst_Vector* eye = &dd->st_Camera.st_Matrix.T;
    // The half turn makes the direction point from the object back to the camera.
    const float azimuth = std::atan2(p->y - eye->y, p->x - eye->x) + 3.1415927f;
    // The z part is about 3.23 against a horizontal length of 1, so after normalising the
    // direction lies mostly along z.
    MATH_tdst_Vector dir{std::cos(azimuth), std::sin(azimuth), 1.0f / std::tan(0.3f)};
    MATH_NormalizeEqualVector(&dir);
    MATH_SetIdentityMatrix(&LIGHT_gst_LightMatrix);
    MATH_TransformVector(&LIGHT_gst_LightMatrix.J, &LIGHT_gst_InverseObjectMatrix, &dir);
    MATH_NormalizeEqualVector(&LIGHT_gst_LightMatrix.J);
    LIGHT_gpst_CurrentLight = &fill;
    LIGHT_gul_CurrentColor = fill.ul_Color;
    AddLight(1, LIGHT_ApplyDirectional, normals);
  }
}

// Adds up the lights at a bare point, without normals, fades or the ambient globals. A spot counts
// like a point light here, with no cone test.
u32 LIGHT_GetColorAtPoint(const MATH_tdst_Vector* point, u32 base, bool includeDirectional, u32 mask) {
  GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData;
  u32 colour = base;
  if (!dd || !dd->st_LightList.dpst_Light) return colour;
  LIGHT_tdst_LightList* list = &dd->st_LightList;
  for (i32 i = 0; i < list->l_Current; ++i) {
    OBJ_tdst_GameObject* lo = list->dpst_Light[i];
    LIGHT_tdst_Light* l = LIGHT_OfObject(lo);
    if (!l || !lo->pst_Matrix) continue;
    const u32 group = (l->ul_Flags >> kGroupShift) & 0x1F;
    if (group < 8 && (mask & 0xFF & (1u << group))) continue;
    const u32 kind = LIGHT_Kind(l);
    const bool keep = (l->ul_Flags & kFlagKeep) != 0;
    if (kind == LIGHT_Cul_Directional) {
      // The keep flag works the other way round from the vertex pass: here lights that carry it
      // are left out.
      if (includeDirectional && !keep) COLOR_AddSaturate(&colour, l->ul_Color);
      continue;
    }
    if (kind != LIGHT_Cul_Point && kind != LIGHT_Cul_Spot) continue;
    if (kind == LIGHT_Cul_Point && (l->ul_Flags & kFlagPointAsDirectional) && !(includeDirectional && !keep))
      continue;
    MATH_tdst_Vector d;
    MATH_SubVector(&d, point, &lo->pst_Matrix->T);
    const float d2 = MATH_SqrNormVector(&d);
    const float far2 = l->f_Far * l->f_Far, near2 = l->f_Near * l->f_Near;
    if (d2 > far2) continue;
    u32 c = l->ul_Color;
    // The falloff is linear in the squared distance. With near 10, far 20 and distance 15 it is
    // (400 - 225) / (400 - 100), about 0.58, where the vertex pass would give 0.5.
    if (d2 > near2 && far2 > near2) c = COLOR_Scale(c, (far2 - d2) / (far2 - near2));
    COLOR_AddSaturate(&colour, c);
  }
  return colour;
}

// ---------------------------------------------------------------------------
// Normals.

void GRO_ComputeNormals(GRO_tdst_Geometry* g, const MATH_tdst_Vector* points) {
  if (GRO_GetTypeOf(&g->st_Header) == 12) return;
  MATH_tdst_Vector* normals = g->dst_Normal.get();
  if (!normals || !points || g->l_NbPoints <= 0) return;
  const u32 count = static_cast<u32>(g->l_NbPoints);
  // The normals are summed up per vertex below, so they must start from zero.
  std::memset(static_cast<void*>(normals), 0, count * sizeof(MATH_tdst_Vector));
  GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData;
  const bool mirrored = dd && (dd->ul_CurrentDrawMask & 0x8000);
  GRO_tdst_Element* el = g->dst_Element.get();
  for (i32 e = 0; el && e < g->l_NbElements; ++e) {
    const GRO_tdst_Triangle* t = el[e].dst_Triangle.get();
    for (i32 k = 0; t && k < el[e].l_NbTriangles; ++k) {
      const u16* idx = t[k].auw_Index;
      // Triangles with an index beyond the point count are skipped, which keeps reads and writes
      // inside the arrays.
      if (idx[0] >= count || idx[1] >= count || idx[2] >= count) continue;
      MATH_tdst_Vector a, b, n;
      MATH_SubVector(&a, &points[idx[0]], &points[idx[1]]);
      MATH_SubVector(&b, &points[idx[0]], &points[idx[2]]);
      // Negating x in both edges keeps the x of the cross product and flips its y and z: (0, 0, 1)
      // becomes (0, 0, -1).
      if (mirrored) {
        a.x = -a.x;
        b.x = -b.x;
      }
      // Left unnormalised: its length is twice the triangle's area, so large triangles pull the
      // vertex normal more.
      MATH_CrossProduct(&n, &a, &b);
      for (u16 i : {idx[0], idx[1], idx[2]}) MATH_AddVector(&normals[i], &normals[i], &n);
    }
  }
  for (u32 i = 0; i < count; ++i) {
    const float inv = MATH_InvNormVector(&normals[i]);
    MATH_ScaleVector(&normals[i], &normals[i], inv);
  }
}
