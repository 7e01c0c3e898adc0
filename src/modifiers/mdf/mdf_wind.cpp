// Wind sources (type 27): a half-infinite box in front of the owner, along
// its y axis, in which wind blows with gusts and a wavering direction. The
// sources in effect are in the global wind source table, which the objects'
// wind receivers scan.
#include <cmath>

#include "base/clock/engine_clock.h"
#include "base/loader/loa_read.h"
#include "base/memory/allocator.h"
#include "collision/col/col_ray.h"
#include "engine/eng/wind_sources.h"
#include "engine/obj/obj.h"
#include "engine/obj/wind_receiver.h"
#include "engine/world/world.h"
#include "modifiers/mdf/mdf.h"
#include "modifiers/mdf/mdf_swing.h"
#include "modifiers/mdf/mdf_types.h"
#include "sound/sndi/value_noise.h"

namespace {

// Gives a modifier a reference-counted wind source and answers whether an object stands in its
// wind. MDF_WindSource_Create builds the source, the modifier's Reinit stores the inverse of the
// owner's matrix and enters the source in the global table, and Apply recomputes the wind vector
// from the game time. MDF_WindSource_TestObject needs that inverse, so Reinit has to come first.
// Destroy takes the source out of the table and gives up the modifier's reference. This constant,
// just under the largest float, is the distance reported when no wind reaches the object.
constexpr float kFar = 3.402822e38f;

MDF_tdst_WindSource* SourceOf(MDF_tdst_Modifier* m) {
  auto* h = static_cast<MDF_tdst_WindHolder*>(m->p_Data.get());
  return h ? h->pst_Source.get() : nullptr;
}

// Expects zeroed memory: the gust bias, jitter and randomness and the waver amplitude stay 0, so
// the default wind blows straight along y. The count of 1 is the holder's own reference.
void Defaults(MDF_tdst_WindSource* s) {
  s->l_RefCount = 1;
  s->f_HalfWidth = 10.0f;
  s->f_HalfDepth = 10.0f;
  s->f_MinStrength = 0.0f;
  s->f_MaxStrength = 1.0f;
  s->f_GustFrequency = 1.0f;
  s->f_WaverFrequency = 1.0f;
  s->st_LocalDir = MATH_tdst_Vector{0, 1, 0};
}

// The axis (0 x, 1 y, 2 z) in which v has its largest absolute component;
// ties go to y over x, then to z over the winner.
int LargestAxis(const MATH_tdst_Vector& v) {
  int axis = 1;
  float best = std::fabs(v.y);
  if (best < std::fabs(v.x)) {
    axis = 0;
    best = std::fabs(v.x);
  }
  if (best <= std::fabs(v.z)) axis = 2;
  return axis;
}

}  // namespace

// ---------------------------------------------------------------------------
// The source.

void MDF_WindSource_AddRef(MDF_tdst_WindSource* source) {
  if (source) source->l_RefCount++;
}

// The last release frees the source, so the caller must not use its pointer afterwards.
void MDF_WindSource_Release(MDF_tdst_WindSource* source) {
  if (!source) return;
  if (--source->l_RefCount <= 0) MEM_Free(source);
}

MDF_tdst_WindSource* MDF_WindSource_OfModifier(MDF_tdst_Modifier* modifier) {
  // The type is checked before the data is read, because p_Data has a different layout for each
  // modifier type.
  if (!modifier || MDF_GetTypeId(modifier) != static_cast<int>(MDF_C_Type_WindSource)) return nullptr;
  return SourceOf(modifier);
}

void MDF_WindSource_Reinit(MDF_tdst_WindSource* source, OBJ_tdst_GameObject* owner) {
  source->pst_Owner = owner;
  MATH_tdst_Matrix m = *OBJ_pst_GetAbsoluteMatrix(owner);
  // Without the owner's scale, the half width and half depth of the box are in world units.
  if (m.lType & MATH_Ci_Scale) {
    m.Sx = m.Sy = m.Sz = 0.0f;
    m.lType &= ~MATH_Ci_Scale;
  }
  MATH_InvertMatrix(&source->st_InvMatrix, &m);
  source->st_LocalDir = MATH_tdst_Vector{0, 1, 0};
}

void MDF_WindSource_Update(MDF_tdst_WindSource* s) {
  OBJ_tdst_GameObject* owner = s->pst_Owner.get();
  if (!owner) return;
  const float t = ENG_gf_GameTime;
  const float g = MATH_JitteredWave(t * s->f_GustFrequency, s->f_GustBias, s->f_GustJitter, s->f_GustRandom);
  // The gust value blends the two strengths: minimum 2, maximum 6 and a gust of 0.25 give 3.
  const float strength = s->f_MinStrength + g * (s->f_MaxStrength - s->f_MinStrength);
  s->st_LocalDir.x = MATH_ValueNoise1D(t * s->f_WaverFrequency) * s->f_WaverAmplitude;
  // The offset reads the noise at another place, so the x and z wavering do not move together.
  s->st_LocalDir.z = MATH_ValueNoise1D(t * s->f_WaverFrequency + 46.71f) * s->f_WaverAmplitude;
  // The fixed y part keeps the direction from being zero; x and z only tilt it.
  s->st_LocalDir.y = 1.0f;
  MATH_tdst_Vector w;
  MATH_TransformVector(&w, OBJ_pst_GetAbsoluteMatrix(owner), &s->st_LocalDir);
  // Normalised after the transform, so neither the tilt nor the owner's scale changes the strength
  // of the wind.
  MATH_ScaleEqualVector(&w, MATH_InvNormVector(&w));
  MATH_ScaleVector(&w, &w, strength);
  // Parameters from data never put a non-number into the wind.
  if (MATH_IsFiniteVector(&w)) s->st_Wind = w;
}

i32 MDF_WindSource_TestObject(MDF_tdst_WindSource* s, OBJ_tdst_GameObject* object, float* out) {
  if (out) *out = kFar;
  if (!s || !object || !object->pst_Matrix) return 0;
  OBJ_tdst_GameObject* owner = s->pst_Owner.get();
  if (!owner) return 0;
  OBJ_tdst_BV* bv = object->pst_BV.get();
  MATH_tdst_Vector c, p;
  if (bv)
    OBJ_BV_GetWorldCenter(object, &c);
  else
    c = *OBJ_pst_GetPosition(object);
  MATH_TransformVertex(&p, &s->st_InvMatrix, &c);
  // The box has no far end: y only has to be at or past the owner. Written as a negated test, so a
  // position that is not a number also counts as outside.
  if (!(p.y >= 0.0f && std::fabs(p.x) <= s->f_HalfWidth && std::fabs(p.z) <= s->f_HalfDepth)) return 0;
  const MATH_tdst_Vector Y = OBJ_pst_GetAbsoluteMatrix(owner)->J;
  float e = 0.0f;
  if (bv) {
    if (OBJ_BV_GetType(bv) == OBJ_C_BV_AABBox) {
      // The box extent is taken on the axis closest to the wind direction, which spares projecting
      // the whole box.
      const int axis = LargestAxis(Y);
      e = ((&bv->st_Max.x)[axis] - (&bv->st_Min.x)[axis]) * 0.5f;
    } else {
      e = bv->st_Max.x;
    }
  }
  // With the halving above, a box 4 units long gives e = 1, a quarter of its length.
  e = e / 2.0f;
  MATH_tdst_Vector origin = c;
  float length = p.y;
  // Starts the ray e nearer to the source and shortens it to match: with p.y = 10 and e = 1 it
  // runs 9 units. An object closer than e keeps its centre as the start, as the ray would
  // otherwise begin behind the owner.
  if (p.y >= e) {
    MATH_AddScaleVector(&origin, &c, &Y, -e);
    length = p.y - e;
  }
  MATH_tdst_Vector down;
  MATH_NegVector(&down, &Y);
  // Starts as clear, so without a current world nothing blocks the wind.
  i32 clear = 1;
  if (WOR_gpst_CurrentWorld)
    COL_RayCastZones(WOR_gpst_CurrentWorld, object, &origin, &down, length, 0xFFFFFFFFu, 0, 0, &clear, 1, 1, 1, 0);
  if (out && clear && length < *out) *out = length;
  return clear ? 1 : 0;
}

// Climbs from a bone to its father until it meets an object that is not a bone in a hierarchy or
// has no father. The step limit ends the walk even if the fathers form a ring.
OBJ_tdst_GameObject* MDF_WindObject(OBJ_tdst_GameObject* owner) {
  OBJ_tdst_GameObject* o = owner;
  for (u32 i = 0; o && i < OBJ_kMaxFatherChain; ++i) {
    const u32 both = OBJ_C_IdentityFlag_Hierarchy | OBJ_C_IdentityFlag_Bone;
    if ((o->ul_IdentityFlags & both) != both) break;
    OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(o);
    if (!h || !h->pst_Father) break;
    o = h->pst_Father.get();
  }
  return o;
}

i32 MDF_EvaluateWindAt(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out) {
  OBJ_WindReceiver* receiver =
      (object && object->pst_Behaviour) ? object->pst_Behaviour->pst_WindReceiver.get() : nullptr;
  return MDF_WindSources_Evaluate(MDF_GetWindSources(), object, receiver, out);
}

// ---------------------------------------------------------------------------
// The type's operations.

void MDF_WindSource_Create(OBJ_tdst_GameObject*, MDF_tdst_Modifier* modifier, void* source) {
  auto* h = static_cast<MDF_tdst_WindHolder*>(MEM_AllocZeroed(sizeof(MDF_tdst_WindHolder)));
  auto* s = static_cast<MDF_tdst_WindSource*>(MEM_AllocZeroed(sizeof(MDF_tdst_WindSource)));
  Defaults(s);
  // A copy takes only the tuning values. Owner, inverse matrix, wind and reference count belong to
  // the new source, which enters the table only through Reinit.
  const auto* from = source ? static_cast<const MDF_tdst_WindHolder*>(source)->pst_Source.get() : nullptr;
  if (from) {
    s->f_HalfWidth = from->f_HalfWidth;
    s->f_HalfDepth = from->f_HalfDepth;
    s->f_MinStrength = from->f_MinStrength;
    s->f_MaxStrength = from->f_MaxStrength;
    s->f_GustRandom = from->f_GustRandom;
    s->f_GustBias = from->f_GustBias;
    s->f_GustJitter = from->f_GustJitter;
    s->f_GustFrequency = from->f_GustFrequency;
    s->f_WaverAmplitude = from->f_WaverAmplitude;
    s->f_WaverFrequency = from->f_WaverFrequency;
  }
  h->pst_Source = s;
  modifier->p_Data = h;
  modifier->ul_Flags = MDF_C_Flag_DisplayTime;
}

void MDF_WindSource_Destroy(MDF_tdst_Modifier* modifier) {
  if (MDF_tdst_WindSource* s = SourceOf(modifier)) {
    // The table entry goes first: another holder's reference may keep the source alive after the
    // release, and it must not go on blowing.
    if (TAB_tdst_Table* t = MDF_GetWindSources()) MDF_RemoveWindSource(t, s);
    MDF_WindSource_Release(s);
  }
  MDF_FreeDataAndClear(modifier);
}

void MDF_WindSource_Apply(MDF_tdst_Modifier* modifier, void*) {
  if (MDF_tdst_WindSource* s = SourceOf(modifier)) MDF_WindSource_Update(s);
}

u32 MDF_WindSource_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* c) {
  const u8* start = c->pc_Cur;
  const u32 version = MDF_ReadU32(c);
  if (c->b_Bad) return 0;
  // Another version uses up only the version word and leaves the values as they were.
  if (version != 0) return 4;
  MDF_ReadU32(c);
  float f[10];
  // Read into a local array first, so a record that ends early changes nothing in the source. The
  // values are also read when there is no source, which keeps the cursor in step with the data.
  for (float& v : f) v = MDF_ReadF32(c);
  if (c->b_Bad) return 0;
  if (MDF_tdst_WindSource* s = SourceOf(modifier)) {
    s->f_MinStrength = f[0];
    s->f_MaxStrength = f[1];
    s->f_GustRandom = f[2];
    s->f_GustBias = f[3];
    s->f_GustJitter = f[4];
    s->f_GustFrequency = f[5];
    s->f_HalfWidth = f[6];
    s->f_HalfDepth = f[7];
    s->f_WaverAmplitude = f[8];
    s->f_WaverFrequency = f[9];
  }
  return MDF_UsedSince(c, start);
}

void MDF_WindSource_Reinit(MDF_tdst_Modifier* modifier) {
  MDF_tdst_WindSource* s = SourceOf(modifier);
  OBJ_tdst_GameObject* owner = modifier->pst_Owner.get();
  if (!s || !owner || !owner->pst_Matrix) return;
  // The inverse matrix is set before the source enters the table, so a scan of the table finds it
  // ready for use.
  MDF_WindSource_Reinit(s, owner);
  if (TAB_tdst_Table* t = MDF_GetWindSources()) MDF_AddWindSource(t, s);
}
