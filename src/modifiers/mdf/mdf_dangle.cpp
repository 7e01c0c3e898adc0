// The dangling child (type 19): the owner's position follows a damped
// spring toward its rest point relative to its father, falls, is pushed by
// wind and is held in a box in the father's axes. Its orientation is left
// as it is.
#include "base/clock/engine_clock.h"
#include "base/loader/loa_read.h"
#include "base/memory/allocator.h"
#include "engine/obj/obj.h"
#include "engine/vcr/vcr.h"
#include "modifiers/mdf/mdf.h"
#include "modifiers/mdf/mdf_swing.h"
#include "modifiers/mdf/mdf_types.h"

namespace {

MDF_tdst_Dangle* DangleOf(MDF_tdst_Modifier* m) { return static_cast<MDF_tdst_Dangle*>(m->p_Data.get()); }

// The owner's father, null without a body part, a hierarchy or a father.
OBJ_tdst_GameObject* FatherOf(OBJ_tdst_GameObject* o) {
  if (!o || !o->pst_Body) return nullptr;
  OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(o);
  return h ? h->pst_Father.get() : nullptr;
}

// Without a father the stored rest point stays as it was: zero in a fresh block, which is the
// origin of a father attached later.
void TakeRest(MDF_tdst_Dangle* d, OBJ_tdst_GameObject* owner) {
  if (FatherOf(owner)) d->st_RestLocal = OBJ_pst_GetHierarchy(owner)->st_LocalMatrix.T;
}

// Above the maximum: the maximum; else below the minimum: the minimum.
float Clamp(float v, float lo, float hi) {
  // A non-number fails both tests and comes back unchanged, so the finite check at the end of
  // Apply still catches it.
  if (v > hi) return hi;
  if (v < lo) return lo;
  return v;
}

}  // namespace

void MDF_DanglingChild_Create(OBJ_tdst_GameObject* object, MDF_tdst_Modifier* modifier, void* source) {
  auto* d = static_cast<MDF_tdst_Dangle*>(MEM_AllocZeroed(sizeof(MDF_tdst_Dangle)));
  // A copy keeps the source's rest point; only the default path reads it from the owner. The
  // zeroed block leaves b_Started at 0, so the first Apply seeds the history.
  if (source) {
    *d = *static_cast<const MDF_tdst_Dangle*>(source);
  } else {
    d->f_Stiffness = 10.0f;
    d->f_Damping = 0.1f;
    d->f_WindFactor = 5.0f;
    d->st_Min = MATH_tdst_Vector{-2, 0, 0};
    d->st_Max = MATH_tdst_Vector{2, 2, 2};
    d->st_Gravity = MATH_tdst_Vector{0, 0, -10};
    TakeRest(d, object);
  }
  modifier->p_Data = d;
  modifier->ul_Flags = MDF_C_Flag_DisplayTime;
}

// Values are read into locals and stored only after the last b_Bad test, so a record that ends
// early returns 0 and changes no field. Version 0 carries no values and keeps those already in the
// block.
u32 MDF_DanglingChild_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* c) {
  MDF_tdst_Dangle* d = DangleOf(modifier);
  const u8* start = c->pc_Cur;
  c->Skip(4, LOA_kAbsentInStream);
  const u32 version = MDF_ReadU32(c);
  if (c->b_Bad) return 0;
  if (version == 0) return MDF_UsedSince(c, start);
  const float stiffness = MDF_ReadF32(c);
  const float damping = MDF_ReadF32(c);
  const MATH_tdst_Vector min = MDF_ReadVector(c);
  const MATH_tdst_Vector max = MDF_ReadVector(c);
  const MATH_tdst_Vector gravity = MDF_ReadVector(c);
  // Only version 2 stores a wind factor; any other keeps the present one.
  const float wind = version == 2 ? MDF_ReadF32(c) : d->f_WindFactor;
  if (c->b_Bad) return 0;
  d->f_Stiffness = stiffness;
  d->f_Damping = damping;
  d->st_Min = min;
  d->st_Max = max;
  d->st_Gravity = gravity;
  d->f_WindFactor = wind;
  return MDF_UsedSince(c, start);
}

// The rest point becomes the owner's local translation as it stands at this call, the same field
// Apply writes. Clearing b_Started makes the next Apply seed its history from the owner's current
// position.
void MDF_DanglingChild_Reinit(MDF_tdst_Modifier* modifier) {
  MDF_tdst_Dangle* d = DangleOf(modifier);
  if (!d) return;
  TakeRest(d, modifier->pst_Owner.get());
  d->b_Started = 0;
}

void MDF_DanglingChild_Apply(MDF_tdst_Modifier* modifier, void*) {
  MDF_tdst_Dangle* d = DangleOf(modifier);
  OBJ_tdst_GameObject* owner = modifier->pst_Owner.get();
  if (!d || (modifier->ul_Flags & MDF_C_Flag_ObjectDeactivated)) return;
  OBJ_tdst_GameObject* father = FatherOf(owner);
  if (!father || !father->pst_Matrix) return;
  const float dt = ENG_gf_FrameTime;
  // The step divides by the frame time: a frame of no time is no step.
  if (dt == 0.0f) return;
  const MATH_tdst_Matrix* F = OBJ_pst_GetAbsoluteMatrix(father);
  MATH_tdst_Vector* p = OBJ_pst_GetPosition(owner);
  // From here on the step works from the block's own history; the owner's position is read only
  // for this seeding.
  if (!d->b_Started) {
    d->st_LastTarget = d->st_LastPos = d->st_Pos = *p;
    d->b_Started = 1;
  }
  MATH_tdst_Vector g;
  MATH_TransformVertex(&g, F, &d->st_RestLocal);
  MATH_tdst_Matrix Fi;
  MATH_InvertMatrix(&Fi, F);

  const bool rewinding = VCR_IsRewinding();
  MATH_tdst_Vector m, s, v;
  // Swapping the operands negates both moves while time runs backwards.
  if (rewinding) {
    MATH_SubVector(&m, &d->st_LastTarget, &g);
    MATH_SubVector(&s, &d->st_LastPos, &d->st_Pos);
  } else {
    MATH_SubVector(&m, &g, &d->st_LastTarget);
    MATH_SubVector(&s, &d->st_Pos, &d->st_LastPos);
  }
  // Velocity relative to the moving rest point: with dt 0.02, a point that moved 0.03 while its
  // target moved 0.01 gives 1.
  MATH_SubVector(&v, &s, &m);
  MATH_ScaleEqualVector(&v, 1.0f / dt);

  MATH_tdst_Vector e, n{0, 0, 0};
  MATH_SubVector(&e, &d->st_Pos, &g);
  const float L = MATH_NormVector(&e);
  MATH_tdst_Vector a = d->st_Gravity;
  // At the rest point there is no direction to divide out: n stays zero, so neither the spring nor
  // the carried motion acts. Otherwise, with stiffness 10, damping 0.1, L 0.5 and an outward speed
  // of 1, the pull is 0.1 + 5 = 5.1 toward rest.
  if (L > 0.0f) {
    MATH_ScaleVector(&n, &e, 1.0f / L);
    MATH_AddScaleVector(&a, &a, &n, -(d->f_Damping * MATH_DotProduct(&v, &n) + d->f_Stiffness * L));
  }
  MATH_tdst_Vector wind;
  if (MDF_EvaluateWindAt(MDF_WindObject(owner), &wind))
    MATH_AddScaleVector(&a, &a, &wind, rewinding ? -d->f_WindFactor : d->f_WindFactor);

  MATH_tdst_Vector q = d->st_Pos;
  // Only the part of the last move along the spring's direction is carried on; sideways motion is
  // dropped.
  MATH_AddScaleVector(&q, &q, &n, MATH_DotProduct(&n, &s));
  MATH_AddScaleVector(&q, &q, &a, dt * dt);
  MATH_tdst_Vector l;
  MATH_TransformVertex(&l, &Fi, &q);
  // The box is measured from the father's origin, not from the rest point. With the default limits
  // a y of -0.5 becomes 0.
  l.x = Clamp(l.x, d->st_Min.x, d->st_Max.x);
  l.y = Clamp(l.y, d->st_Min.y, d->st_Max.y);
  l.z = Clamp(l.z, d->st_Min.z, d->st_Max.z);
  MATH_tdst_Vector world;
  MATH_TransformVertex(&world, F, &l);
  // Values from data never put a non-number into the owner's position.
  if (!MATH_IsFiniteVector(&world) || !MATH_IsFiniteVector(&l)) return;
  *p = world;
  OBJ_pst_GetAbsoluteMatrix(owner)->lType |= MATH_Ci_Translation;
  // The hierarchy cannot be null here, since FatherOf found a father through it.
  MATH_tdst_Matrix& local = OBJ_pst_GetHierarchy(owner)->st_LocalMatrix;
  local.T = l;
  local.lType |= MATH_Ci_Translation;
  // The old position must be saved before st_Pos is overwritten, or the next step would see no
  // motion.
  d->st_LastPos = d->st_Pos;
  d->st_LastTarget = g;
  d->st_Pos = world;
}
