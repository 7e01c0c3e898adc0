// The soft body (type 18): capes, flags and hanging cloth as points and
// distance constraints. A point is a bone of the owner's skin (one of its
// extra matrices, relative to the owner) or an object of the modifier's
// group (world space); free points are integrated, pinned ones follow the
// owner's initial father.
#include "modifiers/mdf/mdf_softbody.h"

#include <cmath>

#include "base/clock/engine_clock.h"
#include "base/loader/loa_read.h"
#include "base/memory/allocator.h"
#include "base/system/exception.h"
#include "base/tab/table.h"
#include "engine/eng/wind_sources.h"
#include "engine/obj/gao_load.h"
#include "engine/obj/obj.h"
#include "gfx/geo/geo.h"
#include "gfx/geo/geo_pc.h"
#include "gfx/gro/gro.h"
#include "modifiers/mdf/mdf.h"
#include "modifiers/mdf/mdf_types.h"

namespace {

// The step length starts at kThirtieth and is capped there on return from StepTime. kMinStep and
// kMaxStep bound the raw frame time before it is smoothed, so a stalled or very short frame can't
// upset the integration.
constexpr float kThirtieth = 0.033333335f;
constexpr float kMinStep = 0.005f;
constexpr float kMaxStep = 0.0333333f;
// The limit applies to rounds and passes separately, so a loaded body runs at most 64 x 64 = 4096
// sweeps over its constraints in a step.
constexpr u32 kMaxRepeats = 64;

MDF_tdst_SoftBody* Body(MDF_tdst_Modifier* m) { return static_cast<MDF_tdst_SoftBody*>(m->p_Data.get()); }

// This also serves as the null guard: callers dereference pst_Position straight after it, so the
// test for an unresolved point has to stay here.
bool Free(const MDF_tdst_SoftPoint& p) { return p.pst_Position && !(p.ul_Flags & MDF_C_SoftPoint_Pinned); }

// Expects a zeroed block: what is not set here, such as the counts, arrays, wind bounds and noise
// offsets, stays zero. A smoothing of 1 means that the step follows the clamped frame time at
// once.
void SetDefaults(MDF_tdst_SoftBody* d) {
  d->ul_NbRelaxRounds = 2;
  d->ul_NbConstraintPasses = 2;
  d->st_Gravity = MATH_tdst_Vector{0.0f, 0.0f, -5.0f};
  d->f_TimeSmoothing = 1.0f;
  d->f_NoiseScaleU = d->f_NoiseScaleV = 0.8f;
  d->f_NoiseSpeedU = d->f_NoiseSpeedV = 1.2f;
  d->f_SlowContactKeep = 0.5f;
  d->f_FastContactKeep = 0.95f;
  d->f_SmoothedTime = kThirtieth;
  MATH_SetIdentityMatrix(&d->st_InvOwnerMatrix);
}

// Allocates count records of size bytes (none for 0); a failure throws.
void* AllocArray(u32 count, u32 size) {
  if (!count) return nullptr;
  void* p = MEM_AllocZeroed(count * size);
  if (!p) throw zor::MemoryException("There is not enough memory!");
  return p;
}

// Copies element by element into a new array that the caller owns. Copied points still carry the
// source's position pointers until Resolve replaces them.
template <class T>
T* Duplicate(const T* source, u32 count) {
  if (!source || !count) return nullptr;
  T* p = static_cast<T*>(AllocArray(count, sizeof(T)));
  for (u32 i = 0; i < count; ++i) p[i] = source[i];
  return p;
}

// The owner's extra matrices as full matrices, or null (none, or references).
MATH_tdst_Matrix* ExtraMatrices(OBJ_tdst_GameObject* owner, u32* count) {
  *count = 0;
  if (!owner || !(owner->ul_IdentityFlags & OBJ_C_IdentityFlag_ExtraMatrices) || !owner->pst_Body) return nullptr;
  // With this flag the array holds references, so the cast below would read them as matrices.
  if (owner->ul_IdentityFlags & OBJ_C_IdentityFlag_MatrixRefs) return nullptr;
  OBJ_tdst_ExtraMatrices* e = owner->pst_Body->pst_ExtraMatrices.get();
  if (!e || !e->p_Array) return nullptr;
  *count = e->ul_Count;
  return static_cast<MATH_tdst_Matrix*>(e->p_Array.get());
}

// Points the positions at their translations; points whose matrix does not
// exist are left unresolved. 0 when there is neither group nor skin.
i32 Resolve(MDF_tdst_Modifier* m, MDF_tdst_SoftBody* d) {
  // Makes the next Integrate take the current places as the previous ones, so that points start
  // without velocity after being resolved.
  d->ul_Flags |= MDF_C_SoftBody_FromRest;
  MDF_tdst_SoftPoint* p = d->dst_Point.get();
  // The group decides what ul_Index means: with a group it selects an object in it, without one it
  // selects an extra matrix of the owner. The stored positions are pointers into those matrices,
  // so they hold only while the matrices stay where they are; Resolve must run again if they move.
  GRP_tdst_Group* group = MDF_GetModifierGroup(m);
  if (!group) {
    u32 n = 0;
    MATH_tdst_Matrix* extra = ExtraMatrices(d->pst_Owner.get(), &n);
    if (!extra) {
      for (u32 i = 0; i < d->ul_NbPoints; ++i) p[i].pst_Position = nullptr;
      return 0;
    }
    for (u32 i = 0; i < d->ul_NbPoints; ++i)
      p[i].pst_Position = p[i].ul_Index < n ? &extra[p[i].ul_Index].T : nullptr;
  } else {
    for (u32 i = 0; i < d->ul_NbPoints; ++i) {
      TAB_tdst_KeyElem* e = GRP_GetObjectByIndex(group, p[i].ul_Index);
      OBJ_tdst_GameObject* o =
          (e && e->ul_Key && !TAB_IsEmptyEntry(e->ul_Key)) ? plat::WordToPtr<OBJ_tdst_GameObject>(e->ul_Key) : nullptr;
      p[i].pst_Position = (o && o->pst_Matrix) ? OBJ_pst_GetPosition(o) : nullptr;
    }
  }
  // Clears the state left from an earlier run; forces still pending from before would otherwise
  // enter the next step.
  for (u32 i = 0; i < d->ul_NbPoints; ++i) {
    if (p[i].pst_Position) p[i].st_PrevPos = *p[i].pst_Position;
    p[i].st_Accel = p[i].st_Force = MATH_tdst_Vector{0, 0, 0};
  }
  return 1;
}

// The noise weight of a point, in [0, 1].
float Noise(const MDF_tdst_SoftBody* d, const MDF_tdst_SoftPoint& p) {
  // A point's U and V place it on a noise sheet that the offsets scroll over time, so points close
  // in U and V get similar weights and the wind passes over the cloth in waves. The sum below maps
  // noise of -1, 0 and 1 to weights of 0, 0.5 and 1.
  const float at[2] = {p.f_U * d->f_NoiseScaleU + d->f_NoiseOffsetU, p.f_V * d->f_NoiseScaleV + d->f_NoiseOffsetV};
  return (MATH_PerlinNoise2D(&MATH_gst_PerlinNoise, at) + 1.0f) * 0.5f;
}

// The rotation part of a matrix applied to v.
MATH_tdst_Vector Rotate(const MATH_tdst_Matrix* m, const MATH_tdst_Vector& v) {
  MATH_tdst_Vector out;
  MATH_TransformVector(&out, m, &v);
  return out;
}

void Sub(MATH_tdst_Vector* d, const MATH_tdst_Vector& a, const MATH_tdst_Vector& b) { MATH_SubVector(d, &a, &b); }

}  // namespace

// ---------------------------------------------------------------------------
// The type's operations.

void MDF_SoftBody_Create(OBJ_tdst_GameObject* object, MDF_tdst_Modifier* modifier, void* source) {
  auto* d = static_cast<MDF_tdst_SoftBody*>(MEM_AllocZeroed(sizeof(MDF_tdst_SoftBody)));
  if (!d) throw zor::MemoryException("There is not enough memory!");
  modifier->ul_Flags |= MDF_C_Flag_DisplayTime;
  modifier->p_Data = d;
  if (source) {
    const auto* s = static_cast<const MDF_tdst_SoftBody*>(source);
    *d = *s;
    // The assignment above copied the source's array pointers too. Each array needs its own
    // duplicate, since Destroy and Load free the arrays of their block and would otherwise free
    // those of the source.
    d->dst_Point = Duplicate(s->dst_Point.get(), s->ul_NbPoints);
    d->dst_Constraint = Duplicate(s->dst_Constraint.get(), s->ul_NbConstraints);
    d->dst_Plane = Duplicate(s->dst_Plane.get(), s->ul_NbPlanes);
  } else {
    SetDefaults(d);
  }
  d->pst_Owner = object;
  d->pst_LastHitObject = nullptr;
  // A copy resolves against its own owner and group, never keeping the
  // source's positions.
  Resolve(modifier, d);
}

void MDF_SoftBody_Destroy(MDF_tdst_Modifier* modifier) {
  MDF_tdst_SoftBody* d = Body(modifier);
  if (!d) return;
  // The arrays go first, because the block that holds their pointers is released last.
  MEM_Free(d->dst_Point.get());
  MEM_Free(d->dst_Constraint.get());
  MEM_Free(d->dst_Plane.get());
  MDF_FreeDataAndClear(modifier);
}

void MDF_SoftBody_Reinit(MDF_tdst_Modifier* modifier) {
  MDF_tdst_SoftBody* d = Body(modifier);
  if (!d) return;
  // Sets FromRest before the bones are moved below. Integrate then takes its previous positions
  // from the reset places, so the jump is not read as velocity.
  Resolve(modifier, d);
  d->f_NoiseOffsetU = d->f_NoiseOffsetV = 0.0f;
  d->f_SmoothedTime = kThirtieth;
  // Replaces the default or loaded smoothing: after a reinit each step takes half of the new frame
  // time and half of the smoothed one.
  d->f_TimeSmoothing = 0.5f;
  // A skinned owner's bone matrices go back to the bones' reference
  // places, negated.
  u32 n = 0;
  MATH_tdst_Matrix* extra = ExtraMatrices(d->pst_Owner.get(), &n);
  OBJ_tdst_Visual* visual = extra ? OBJ_pst_GetVisual(d->pst_Owner.get()) : nullptr;
  GRO_tdst_Object* graphic = visual ? visual->pst_GraphicObject.get() : nullptr;
  // The cast below is valid only for a geometry; other graphic objects have no bone table to read.
  if (GRO_GetTypeOf(graphic) != GRO_Cl_Geometry) return;
  const auto* table = static_cast<const GRO_tdst_BoneTable*>(reinterpret_cast<GRO_tdst_Geometry*>(graphic)->p_Skin.get());
  if (!table) return;
  const P32<GRO_tdst_Bone>* bones = table->dpst_Bones.get();
  // The bound is the smaller of the two counts, as the skin's bones and the owner's extra matrices
  // are counted separately. Null bones leave their matrix's translation as it was.
  for (u32 i = 0; bones && i < n && i < table->uw_NbBones; ++i) {
    if (const GRO_tdst_Bone* bone = bones[i].get()) {
      extra[i].T = bone->st_Offset.T;
      extra[i].lType |= MATH_Ci_Translation;
    }
  }
  for (u32 i = 0; i < n; ++i) MATH_NegVector(&extra[i].T, &extra[i].T);
}

// Reads the whole record into locals and new arrays and changes the block only at the end, so a
// refused record returns 0 and leaves the body as it was. The points come out without positions;
// until Resolve runs, which Reinit does, the step passes shown here skip them.
u32 MDF_SoftBody_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* c) {
  MDF_tdst_SoftBody* d = Body(modifier);
  const u8* start = c->pc_Cur;
  c->Skip(4, LOA_kAbsentInStream);
  const u32 version = MDF_ReadU32(c);
  if (c->b_Bad) return 0;
  // A version 0 record ends after its version word and keeps the block's current values.
  if (version == 0) return MDF_UsedSince(c, start);
  // Only version 3 has a flags word. Reading one from another version would shift every field
  // after it.
  const u32 flags = version == 3 ? MDF_ReadU32(c) : d->ul_Flags;
  const u32 rounds = MDF_ReadU32(c);
  const u32 passes = MDF_ReadU32(c);
  const u32 nbPoints = MDF_ReadU32(c);
  const u32 nbConstraints = MDF_ReadU32(c);
  const u32 nbPlanes = MDF_ReadU32(c);
  MATH_tdst_Vector gravity, windMin, windMax;
  auto vec = [&](MATH_tdst_Vector* v) {
    v->x = MDF_ReadF32(c);
    v->y = MDF_ReadF32(c);
    v->z = MDF_ReadF32(c);
  };
  vec(&gravity);
  const float smoothing = MDF_ReadF32(c);
  vec(&windMin);
  vec(&windMax);
  float noise[4];
  for (float& f : noise) f = MDF_ReadF32(c);
  // Records before version 2 lack these two values, so the block's current ones carry over.
  float slow = d->f_SlowContactKeep, fast = d->f_FastContactKeep;
  if (version >= 2) {
    slow = MDF_ReadF32(c);
    fast = MDF_ReadF32(c);
  }
  // Every step runs rounds x passes over the constraints: counts past any
  // real body would stall the game, so they refuse the record.
  if (rounds > kMaxRepeats || passes > kMaxRepeats) {
    c->b_Bad = true;
    return 0;
  }
  // The arrays, as running totals against what is left.
  const u64 need = static_cast<u64>(nbPoints) * 16 + static_cast<u64>(nbConstraints) * 12 +
                   static_cast<u64>(nbPlanes) * 16;
  // Checked before allocating, so a corrupt count can't ask for a huge array. The sizes are those
  // in the stream: four words for a point or plane, three for a constraint. The sum is 64-bit
  // because 0x10000000 points x 16 would wrap to 0 in 32 bits and pass.
  if (c->b_Bad || need > c->Left()) {
    c->b_Bad = true;
    return 0;
  }
  auto* points = static_cast<MDF_tdst_SoftPoint*>(AllocArray(nbPoints, sizeof(MDF_tdst_SoftPoint)));
  for (u32 i = 0; i < nbPoints; ++i) {
    points[i].ul_Flags = MDF_ReadU32(c);
    points[i].ul_Index = MDF_ReadU32(c);
    points[i].f_U = MDF_ReadF32(c);
    points[i].f_V = MDF_ReadF32(c);
  }
  auto* constraints = static_cast<MDF_tdst_SoftConstraint*>(AllocArray(nbConstraints, sizeof(MDF_tdst_SoftConstraint)));
  // A bad index is only noted here, so that all three arrays are released in one place below.
  bool bad = false;
  for (u32 i = 0; i < nbConstraints; ++i) {
    constraints[i].ul_A = MDF_ReadU32(c);
    constraints[i].ul_B = MDF_ReadU32(c);
    constraints[i].f_Rest = MDF_ReadF32(c);
    if (constraints[i].ul_A >= nbPoints || constraints[i].ul_B >= nbPoints) bad = true;
  }
  auto* planes = static_cast<MDF_tdst_SoftPlane*>(AllocArray(nbPlanes, sizeof(MDF_tdst_SoftPlane)));
  for (u32 i = 0; i < nbPlanes; ++i) {
    planes[i].st_Normal.x = MDF_ReadF32(c);
    planes[i].st_Normal.y = MDF_ReadF32(c);
    planes[i].st_Normal.z = MDF_ReadF32(c);
    planes[i].f_D = MDF_ReadF32(c);
  }
  if (bad || c->b_Bad) {
    MEM_Free(points);
    MEM_Free(constraints);
    MEM_Free(planes);
    c->b_Bad = true;
    return 0;
  }
  // The old arrays are released only now that the new ones are complete and checked.
  MEM_Free(d->dst_Point.get());
  MEM_Free(d->dst_Constraint.get());
  MEM_Free(d->dst_Plane.get());
  d->ul_Flags = flags;
  d->ul_NbRelaxRounds = rounds;
  d->ul_NbConstraintPasses = passes;
  d->ul_NbPoints = nbPoints;
  d->ul_NbConstraints = nbConstraints;
  d->ul_NbPlanes = nbPlanes;
  d->dst_Point = points;
  d->dst_Constraint = constraints;
  d->dst_Plane = planes;
  d->st_Gravity = gravity;
  d->f_TimeSmoothing = smoothing;
  d->st_WindMin = windMin;
  d->st_WindMax = windMax;
  d->f_NoiseScaleU = noise[0];
  d->f_NoiseScaleV = noise[1];
  d->f_NoiseSpeedU = noise[2];
  d->f_NoiseSpeedV = noise[3];
  d->f_SlowContactKeep = slow;
  d->f_FastContactKeep = fast;
  d->pst_Owner = modifier->pst_Owner;
  return MDF_UsedSince(c, start);
}

// Runs one step: forces are gathered, turned into accelerations and integrated, then the points
// are corrected by repeated rounds of planes, objects and constraints. Constraints can pull a
// point back through a surface, so objects and planes are run once more after the last round. With
// the default 2 rounds of 2 passes that makes 4 constraint sweeps and 3 plane passes.
void MDF_SoftBody_Apply(MDF_tdst_Modifier* modifier, void*) {
  MDF_tdst_SoftBody* d = Body(modifier);
  if (!d || (modifier->ul_Flags & MDF_C_Flag_ObjectDeactivated)) return;
  OBJ_tdst_GameObject* owner = d->pst_Owner.get();
  if (!owner || !owner->pst_Matrix) return;
  // Cleared in each step, so a script never sees a hit from before the latest step that ran.
  d->pst_LastHitObject = nullptr;
  const float h = MDF_SoftBody_StepTime(d);
  // Must come before the wind, the gravity and the integration, which all use this inverse to get
  // into the owner's space.
  MATH_InvertMatrix(&d->st_InvOwnerMatrix, OBJ_pst_GetAbsoluteMatrix(owner));
  MDF_SoftBody_Wind(d, h);
  const MATH_tdst_Vector g = Rotate(&d->st_InvOwnerMatrix, d->st_Gravity);
  MDF_tdst_SoftPoint* p = d->dst_Point.get();
  for (u32 i = 0; i < d->ul_NbPoints; ++i) {
    if (!Free(p[i])) continue;
    // Gravity is added to the gathered force without any mass. The force is then cleared, so that
    // the next step gathers from zero.
    MATH_AddVector(&p[i].st_Accel, &g, &p[i].st_Force);
    p[i].st_Force = MATH_tdst_Vector{0, 0, 0};
  }
  MDF_SoftBody_Integrate(d, h);
  const bool objects = !(d->ul_Flags & MDF_C_SoftBody_NoObjects);
  for (u32 r = 0; r < d->ul_NbRelaxRounds; ++r) {
    MDF_SoftBody_PlanePass(d);
    if (objects) MDF_SoftBody_CollideObjects(d);
    MDF_SoftBody_ConstraintPass(d);
  }
  if (objects) MDF_SoftBody_CollideObjects(d);
  MDF_SoftBody_PlanePass(d);
}

// ---------------------------------------------------------------------------
// The step.

float MDF_SoftBody_StepTime(MDF_tdst_SoftBody* d) {
  float t = ENG_gf_FrameTime;
  // Written as a negated comparison so that a NaN frame time also becomes the minimum.
  if (!(t >= kMinStep)) t = kMinStep;
  if (t > kMaxStep) t = kMaxStep;
  const float s = d->f_TimeSmoothing;
  // Blends the old smoothed time with the new one: with s = 0.5, a smoothed 0.033 and a frame of
  // 0.017 give 0.025. The cap below applies to the returned step only, not to the stored value.
  d->f_SmoothedTime = (1.0f - s) * d->f_SmoothedTime + s * t;
  return d->f_SmoothedTime > kThirtieth ? kThirtieth : d->f_SmoothedTime;
}

// Adds wind to the free points' forces, each weighted by its noise. When the wind sources give a
// result, that wind is turned into the owner's space and st_WindMin acts as a scale per axis.
// Otherwise st_WindMin and st_WindMax are the bounds of a force already in the owner's axes.
void MDF_SoftBody_Wind(MDF_tdst_SoftBody* d, float h) {
  OBJ_tdst_GameObject* owner = d->pst_Owner.get();
  MDF_tdst_SoftPoint* p = d->dst_Point.get();
  MATH_tdst_Vector wind{0, 0, 0};
  OBJ_WindReceiver* receiver = owner->pst_Behaviour ? owner->pst_Behaviour->pst_WindReceiver.get() : nullptr;
  if (MDF_WindSources_Evaluate(MDF_GetWindSources(), owner, receiver, &wind)) {
    MATH_tdst_Vector w = Rotate(&d->st_InvOwnerMatrix, wind);
    w.x *= d->st_WindMin.x;
    w.y *= d->st_WindMin.y;
    w.z *= d->st_WindMin.z;
    for (u32 i = 0; i < d->ul_NbPoints; ++i)
      if (Free(p[i])) MATH_AddScaleVector(&p[i].st_Force, &p[i].st_Force, &w, Noise(d, p[i]));
  } else {
    MATH_tdst_Vector span;
    Sub(&span, d->st_WindMax, d->st_WindMin);
    // Equal bounds leave the forces untouched and the noise where it stands.
    if (span.x == 0.0f && span.y == 0.0f && span.z == 0.0f) return;
    for (u32 i = 0; i < d->ul_NbPoints; ++i) {
      if (!Free(p[i])) continue;
      MATH_tdst_Vector f;
      // The noise picks a force between the bounds: on an axis from 1 to 3, a weight of 0.25 gives
      // 1.5.
      MATH_AddScaleVector(&f, &d->st_WindMin, &span, Noise(d, p[i]));
      MATH_AddEqualVector(&p[i].st_Force, &f);
    }
  }
  d->f_NoiseOffsetU += h * d->f_NoiseSpeedU;
  // Wrapping keeps the offset small, as small increments would lose precision when added to an
  // ever larger float.
  if (d->f_NoiseOffsetU > 512.0f) d->f_NoiseOffsetU -= 512.0f;
  d->f_NoiseOffsetV += h * d->f_NoiseSpeedV;
  if (d->f_NoiseOffsetV > 512.0f) d->f_NoiseOffsetV -= 512.0f;
}

// Moves free points by Verlet integration: velocity is not stored but implied by the distance
// between the position and st_PrevPos. Whatever moves a point later in the step therefore also
// changes its speed in the next one, unless st_PrevPos is moved too.
void MDF_SoftBody_Integrate(MDF_tdst_SoftBody* d, float h) {
  OBJ_tdst_GameObject* owner = d->pst_Owner.get();
  MDF_tdst_SoftPoint* p = d->dst_Point.get();
  const bool fromRest = (d->ul_Flags & MDF_C_SoftBody_FromRest) != 0;
  bool follow = false;
  MATH_tdst_Matrix T;
  if (!(d->ul_Flags & MDF_C_SoftBody_NoFather) && (owner->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy)) {
    OBJ_tdst_Hierarchy* hier = OBJ_pst_GetHierarchy(owner);
    OBJ_tdst_GameObject* father = hier ? hier->pst_InitialFather.get() : nullptr;
    if (father && father->pst_Matrix) {
      MATH_tdst_Matrix a;
      // Builds where the owner would be if it still hung from its initial father, then expresses
      // that in the owner's present space. Pinned points transformed by it stay with the father
      // while the owner itself moves.
      MATH_MulMatrixMatrix(&a, &hier->st_LocalMatrix, OBJ_pst_GetAbsoluteMatrix(father));
      MATH_MulMatrixMatrix(&T, &a, &d->st_InvOwnerMatrix);
      MATH_Orthonormalize(&T);
      hier->pst_Father = nullptr;
      follow = true;
    }
  }
  const float h2 = h * h;
  for (u32 i = 0; i < d->ul_NbPoints; ++i) {
    MDF_tdst_SoftPoint& pt = p[i];
    if (!pt.pst_Position) continue;
    MATH_tdst_Vector* pos = pt.pst_Position.get();
    if (!(pt.ul_Flags & MDF_C_SoftPoint_Pinned)) {
      if (fromRest) pt.st_PrevPos = *pos;
      MATH_tdst_Vector n;
      // With no acceleration the last move is repeated: from 9 to 10, the next place is 11. An
      // acceleration of -5 with a step of 1/30 adds about -0.0056.
      n.x = 2.0f * pos->x - pt.st_PrevPos.x + pt.st_Accel.x * h2;
      n.y = 2.0f * pos->y - pt.st_PrevPos.y + pt.st_Accel.y * h2;
      n.z = 2.0f * pos->z - pt.st_PrevPos.z + pt.st_Accel.z * h2;
      // Values from data never put a point at infinity.
      if (!MATH_IsFiniteVector(&n)) continue;
      // Must precede the write to the position, or the velocity would be lost.
      pt.st_PrevPos = *pos;
      *pos = n;
    } else if (follow) {
      // For a pinned point st_PrevPos is its rest place, taken once and not advanced here. Each
      // step transforms that same place afresh, so errors don't build up.
      if (fromRest) pt.st_PrevPos = *pos;
      MATH_tdst_Vector n;
      MATH_TransformVertex(&n, &T, &pt.st_PrevPos);
      if (MATH_IsFiniteVector(&n)) *pos = n;
    }
  }
  d->ul_Flags &= ~MDF_C_SoftBody_FromRest;
}

// Restores each pair of points to its rest length in turn. Every correction sees the ones before
// it and may undo part of them, which is why the list is swept several times and why its order
// affects the result.
void MDF_SoftBody_ConstraintPass(MDF_tdst_SoftBody* d) {
  MDF_tdst_SoftPoint* p = d->dst_Point.get();
  const MDF_tdst_SoftConstraint* k = d->dst_Constraint.get();
  for (u32 pass = 0; pass < d->ul_NbConstraintPasses; ++pass) {
    for (u32 i = 0; i < d->ul_NbConstraints; ++i) {
      if (k[i].ul_A >= d->ul_NbPoints || k[i].ul_B >= d->ul_NbPoints) continue;
      MDF_tdst_SoftPoint& a = p[k[i].ul_A];
      MDF_tdst_SoftPoint& b = p[k[i].ul_B];
      if (!a.pst_Position || !b.pst_Position) continue;
      MATH_tdst_Vector* pa = a.pst_Position.get();
      MATH_tdst_Vector* pb = b.pst_Position.get();
      const float dx = pb->x - pa->x, dy = pb->y - pa->y, dz = pb->z - pa->z;
      const float sq = dx * dx + dy * dy + dz * dz;
      // Points in the same place give no direction to push along and would divide by zero; the
      // negated test also skips NaN.
      if (!(sq > 0.0f)) continue;
      const float L = std::sqrt(sq);
      if (!std::isfinite(L - k[i].f_Rest)) continue;
      const bool aPinned = (a.ul_Flags & MDF_C_SoftPoint_Pinned) != 0;
      const bool bPinned = (b.ul_Flags & MDF_C_SoftPoint_Pinned) != 0;
      if (aPinned || bPinned) {
        // The free end takes the whole correction. With a length of 3 and a rest of 2, c is 1/3,
        // so the end moves by 1 toward the pinned one; the sign turns the move around according to
        // which end is pinned.
        const float c = (L - k[i].f_Rest) / L;
        MATH_tdst_Vector* moved = aPinned ? pb : pa;
        const float f = aPinned ? -c : c;
        moved->x += f * dx;
        moved->y += f * dy;
        moved->z += f * dz;
      } else {
        // Both ends share the correction: with a length of 3 and a rest of 2, c is 1/6 and each
        // end moves by 0.5. A constraint shorter than its rest gives a negative c and pushes the
        // ends apart.
        const float c = 0.5f * (L - k[i].f_Rest) / L;
        pa->x += c * dx;
        pa->y += c * dy;
        pa->z += c * dz;
        pb->x -= c * dx;
        pb->y -= c * dy;
        pb->z -= c * dz;
      }
    }
  }
}

void MDF_SoftBody_PlanePass(MDF_tdst_SoftBody* d) {
  MDF_tdst_SoftPoint* p = d->dst_Point.get();
  const MDF_tdst_SoftPlane* pl = d->dst_Plane.get();
  for (u32 j = 0; j < d->ul_NbPlanes; ++j) {
    for (u32 i = 0; i < d->ul_NbPoints; ++i) {
      if (!Free(p[i])) continue;
      MATH_tdst_Vector* pos = p[i].pst_Position.get();
      // Signed distance to the plane, negative behind it; this needs a unit normal. With normal
      // (0, 0, 1) and f_D = 2, a point at z = 1.5 gives -0.5 and is lifted to z = 2.
      const float m = MATH_DotProduct(&pl[j].st_Normal, pos) - pl[j].f_D;
      if (!(m < 0.0f)) continue;
      MATH_tdst_Vector n;
      MATH_AddScaleVector(&n, pos, &pl[j].st_Normal, -m);
      if (!MATH_IsFiniteVector(&n)) continue;
      *pos = n;
      // Called after the push, since it measures the move up to the corrected position.
      MDF_SoftBody_Contact(d, &p[i], &pl[j].st_Normal);
    }
  }
}

// Changes a touching point's speed by moving st_PrevPos, from which Integrate derives the
// velocity; the position itself stays. The blend factor is chosen by how far the point slid along
// the surface.
void MDF_SoftBody_Contact(const MDF_tdst_SoftBody* d, MDF_tdst_SoftPoint* p, const MATH_tdst_Vector* n) {
  const MATH_tdst_Vector* pos = p->pst_Position.get();
  MATH_tdst_Vector v, s;
  MATH_SubVector(&v, pos, &p->st_PrevPos);
  // Taking out the part along the normal leaves the slide. The threshold below is on its square,
  // so it separates slides above and below 0.01 units per step, whatever the step's length.
  MATH_AddScaleVector(&s, &v, n, -MATH_DotProduct(&v, n));
  const float k = MATH_SqrNormVector(&s) > 0.0001f ? d->f_FastContactKeep : d->f_SlowContactKeep;
  // Copied because the blend writes to the same vector that it reads.
  const MATH_tdst_Vector prev = p->st_PrevPos;
  MATH_BlendVector(&p->st_PrevPos, pos, &prev, k);
}

// ---------------------------------------------------------------------------
// Script accessors.

namespace {
MDF_tdst_SoftBody* FirstBody(OBJ_tdst_GameObject* object) {
  if (!object || !object->pst_Behaviour) return nullptr;
  MDF_tdst_Modifier* m = MDF_FindModifier(object, static_cast<int>(MDF_C_Type_SoftBody), true, 0);
  return m ? Body(m) : nullptr;
}
}  // namespace

// Takes effect from the next step. While a wind source acts on the owner, min scales that wind per
// axis and max is not used.
void MDF_SoftBody_SetWind(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* min, const MATH_tdst_Vector* max) {
  if (MDF_tdst_SoftBody* d = FirstBody(object)) {
    d->st_WindMin = *min;
    d->st_WindMax = *max;
  }
}

OBJ_tdst_GameObject* MDF_SoftBody_GetLastHitObject(OBJ_tdst_GameObject* object) {
  MDF_tdst_SoftBody* d = FirstBody(object);
  return d ? d->pst_LastHitObject.get() : nullptr;
}

float MDF_SoftBody_GetMeanStretch(OBJ_tdst_GameObject* object) {
  MDF_tdst_SoftBody* d = FirstBody(object);
  if (!d || ENG_gf_FrameTime == 0.0f) return 0.0f;
  const MDF_tdst_SoftPoint* p = d->dst_Point.get();
  float sum = 0.0f;
  u32 n = 0;
  for (u32 i = 0; i < d->ul_NbPoints; ++i) {
    if (!Free(p[i])) continue;
    MATH_tdst_Vector v;
    MATH_SubVector(&v, p[i].pst_Position.get(), &p[i].st_PrevPos);
    sum += MATH_NormVector(&v);
    ++n;
  }
  if (!n) return 0.0f;
  return sum / static_cast<float>(n) / (ENG_gf_FrameTime * ENG_gf_FrameTime);
}
