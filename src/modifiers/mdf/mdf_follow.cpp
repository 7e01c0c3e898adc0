// Inertia without physics: the lagging orientation (type 13) eases a child's
// z axis back to its rest direction, and the follower chain (type 14) makes
// up to 20 objects of a group turn toward and trail behind the link before
// them.
#include <cstring>

#include "ai/library/ai_math.h"
#include "base/clock/engine_clock.h"
#include "base/loader/loa_read.h"
#include "base/memory/allocator.h"
#include "base/tab/table.h"
#include "engine/obj/gao_load.h"
#include "engine/obj/obj.h"
#include "modifiers/mdf/mdf.h"
#include "modifiers/mdf/mdf_swing.h"
#include "modifiers/mdf/mdf_types.h"

namespace {

MDF_tdst_LagOrient* LagOf(MDF_tdst_Modifier* m) { return static_cast<MDF_tdst_LagOrient*>(m->p_Data.get()); }
MDF_tdst_FollowChain* FollowOf(MDF_tdst_Modifier* m) { return static_cast<MDF_tdst_FollowChain*>(m->p_Data.get()); }

// Null-tolerant at each step: no object, no body, no hierarchy or no father gives null, which
// callers read as "no father".
OBJ_tdst_GameObject* FatherOf(OBJ_tdst_GameObject* o) {
  if (!o || !o->pst_Body) return nullptr;
  OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(o);
  return h ? h->pst_Father.get() : nullptr;
}

// Unit length, a zero vector staying zero.
MATH_tdst_Vector Unit(const MATH_tdst_Vector& v) {
  MATH_tdst_Vector out;
  MATH_ScaleVector(&out, &v, MATH_InvNormVector(&v));
  return out;
}

// The father is cleared first, so an owner without one leaves the modifier idle: Apply returns on
// a null father. The rest axis is the K of the local matrix, so it is expressed in the father's
// space.
void LagReinit(MDF_tdst_Modifier* modifier, MDF_tdst_LagOrient* d) {
  d->pst_Father = nullptr;
  OBJ_tdst_GameObject* owner = modifier->pst_Owner.get();
  if (OBJ_tdst_GameObject* father = FatherOf(owner)) {
    d->pst_Father = father;
    d->st_RestAxis = OBJ_pst_GetHierarchy(owner)->st_LocalMatrix.K;
  }
}

// Limits the count at each use, so an index never passes the fixed arrays. A negative count comes
// through unchanged, and callers stop on anything below 2.
i32 Objects(const MDF_tdst_FollowChain* d) {
  return d->l_NbObjects < MDF_C_FollowMax ? d->l_NbObjects : MDF_C_FollowMax;
}

void BuildChain(MDF_tdst_Modifier* modifier, MDF_tdst_FollowChain* d) {
  // pst_First doubles as the ready mark. It is set only once every object has resolved, so one
  // missing member or matrix leaves the whole chain idle and the entries already stored unread.
  d->pst_First = nullptr;
  GRP_tdst_Group* group = MDF_GetModifierGroup(modifier);
  const i32 n = Objects(d);
  if (n <= 1 || !group) return;
  for (i32 i = 0; i < n; ++i) {
    TAB_tdst_KeyElem* e = GRP_GetObjectByIndex(group, d->aul_Index[i]);
    OBJ_tdst_GameObject* o = (e && !TAB_IsEmptyEntry(e->ul_Key)) ? plat::WordToPtr<OBJ_tdst_GameObject>(e->ul_Key) : nullptr;
    if (!o || !o->pst_Matrix) return;
    OBJ_RestoreInitialPosition(o);
    d->apst_Objects[i] = o;
  }
  // Distances wait for this second loop because both ends of a link must already be back at their
  // initial position. Four objects give three lengths, entry 0 lying between objects 0 and 1.
  d->pst_First = d->apst_Objects[0];
  for (i32 i = 1; i < n; ++i)
    d->af_RestLength[i - 1] = MATH_Distance(OBJ_pst_GetPosition(d->apst_Objects[i - 1].get()),
                                            OBJ_pst_GetPosition(d->apst_Objects[i].get()));
}

}  // namespace

// ---------------------------------------------------------------------------
// Type 13.

void MDF_LagOrientation_Create(OBJ_tdst_GameObject*, MDF_tdst_Modifier* modifier, void* source) {
  auto* d = static_cast<MDF_tdst_LagOrient*>(MEM_AllocZeroed(sizeof(MDF_tdst_LagOrient)));
  modifier->p_Data = d;
  modifier->ul_Flags = MDF_C_Flag_DisplayTime;
  if (source)
    *d = *static_cast<const MDF_tdst_LagOrient*>(source);
  else
    LagReinit(modifier, d);
  // Copied or fresh, the modifier starts without a father, so Apply does nothing until a Reinit
  // finds the owner's own.
  d->pst_Father = nullptr;
}

u32 MDF_LagOrientation_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* c) {
  MDF_tdst_LagOrient* d = LagOf(modifier);
  const u8* start = c->pc_Cur;
  c->Skip(4, LOA_kAbsentInStream);
  // Values go to locals first and reach the record only after the b_Bad check, so a short stream
  // leaves the data as it was and returns 0.
  const u32 stored1 = MDF_ReadU32(c);
  const float x = MDF_ReadF32(c);
  const float y = MDF_ReadF32(c);
  const float z = MDF_ReadF32(c);
  const u32 stored2 = MDF_ReadU32(c);
  if (c->b_Bad) return 0;
  d->ul_Stored1 = stored1;
  d->f_RateX = x;
  d->f_RateY = y;
  d->f_RateZ = z;
  d->ul_Stored2 = stored2;
  // Loading unlinks the father, and a Reinit must follow before Apply has an effect.
  d->pst_Father = nullptr;
  return MDF_UsedSince(c, start);
}

void MDF_LagOrientation_Reinit(MDF_tdst_Modifier* modifier) {
  if (MDF_tdst_LagOrient* d = LagOf(modifier)) LagReinit(modifier, d);
}

void MDF_LagOrientation_Apply(MDF_tdst_Modifier* modifier, void*) {
  MDF_tdst_LagOrient* d = LagOf(modifier);
  OBJ_tdst_GameObject* owner = modifier->pst_Owner.get();
  OBJ_tdst_GameObject* father = d ? d->pst_Father.get() : nullptr;
  if (!father || !father->pst_Matrix || !owner || !OBJ_pst_GetHierarchy(owner)) return;
  const float dt = ENG_gf_FrameTime;
  MATH_tdst_Matrix* global = OBJ_pst_GetAbsoluteMatrix(owner);
  // A copy, not a reference: the next call is handed this same matrix to recompute, and the
  // previous position and z axis are needed afterwards.
  const MATH_tdst_Matrix P = *global;
  OBJ_ComputeHierarchyMatrix(owner, global, true);
  MATH_tdst_Vector s;
  // The vector runs from the new position to the tip of the old z axis, so movement tilts it
  // backwards. An owner that moved 0.5 along x with old axis (0,0,1) gives (-0.5,0,1), about
  // (-0.45,0,0.89) at unit length.
  MATH_SubVector(&s, &P.T, &global->T);
  MATH_AddEqualVector(&s, &P.K);
  s = Unit(s);
  MATH_tdst_Vector local;
  // The rest axis was recorded in the father's space, so the lagging direction has to be brought
  // there before the two are blended.
  MATH_InvTransformVectorNoScale(&local, OBJ_pst_GetAbsoluteMatrix(father), &s);
  MATH_tdst_Vector z;
  // Each component has its own rate: a rate of 2 with a frame time of 0.02 gives a blend factor of
  // 0.04. Blending by component changes the length, hence the second normalisation.
  z.x = AI_EvalFunc_MATHLerp_C(local.x, d->st_RestAxis.x, dt * d->f_RateX);
  z.y = AI_EvalFunc_MATHLerp_C(local.y, d->st_RestAxis.y, dt * d->f_RateY);
  z.z = AI_EvalFunc_MATHLerp_C(local.z, d->st_RestAxis.z, dt * d->f_RateZ);
  z = Unit(z);
  MATH_tdst_Matrix& L = OBJ_pst_GetHierarchy(owner)->st_LocalMatrix;
  MATH_tdst_Vector y, x;
  // The old x axis serves only to fix the roll around the new z. y is made perpendicular to both,
  // then x is rebuilt from y and z so that the three axes are orthogonal.
  MATH_CrossProduct(&y, &z, &L.I);
  y = Unit(y);
  MATH_CrossProduct(&x, &y, &z);
  x = Unit(x);
  // Values from data never put a non-number into the matrix.
  if (!MATH_IsFiniteVector(&x) || !MATH_IsFiniteVector(&y) || !MATH_IsFiniteVector(&z)) return;
  L.K = z;
  L.J = y;
  L.I = x;
  L.lType |= MATH_Ci_Rotation;
}

// ---------------------------------------------------------------------------
// Type 14.

void MDF_FollowerChain_Create(OBJ_tdst_GameObject*, MDF_tdst_Modifier* modifier, void* source) {
  auto* d = static_cast<MDF_tdst_FollowChain*>(MEM_AllocZeroed(sizeof(MDF_tdst_FollowChain)));
  modifier->p_Data = d;
  modifier->ul_Flags = MDF_C_Flag_DisplayTime;
  // A copy takes over the source's resolved object pointers until its own Reinit. A fresh record
  // is all zero, so BuildChain stops at once on the count and the chain stays idle.
  if (source)
    *d = *static_cast<const MDF_tdst_FollowChain*>(source);
  else
    BuildChain(modifier, d);
}

u32 MDF_FollowerChain_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* c) {
  MDF_tdst_FollowChain* d = FollowOf(modifier);
  const u8* start = c->pc_Cur;
  c->Skip(4, LOA_kAbsentInStream);
  const i32 n = static_cast<i32>(MDF_ReadU32(c));
  const float turn = MDF_ReadF32(c);
  const float length = MDF_ReadF32(c);
  const float step = MDF_ReadF32(c);
  u32 index[MDF_C_FollowMax];
  // The whole index table is read whatever the count says, so the cursor ends at the same place
  // for short and long chains.
  for (u32& i : index) i = MDF_ReadU32(c);
  if (c->b_Bad) return 0;
  // The record holds 20 objects: a larger count is cut here.
  d->l_NbObjects = n < MDF_C_FollowMax ? n : MDF_C_FollowMax;
  d->f_TurnRate = turn;
  d->f_LengthRate = length;
  d->f_TurnRateStep = step;
  std::memcpy(d->aul_Index, index, sizeof index);
  // Only the indices are stored here. Reinit turns them into objects and measures the links.
  return MDF_UsedSince(c, start);
}

void MDF_FollowerChain_Reinit(MDF_tdst_Modifier* modifier) {
  if (MDF_tdst_FollowChain* d = FollowOf(modifier)) BuildChain(modifier, d);
}

void MDF_FollowerChain_Apply(MDF_tdst_Modifier* modifier, void*) {
  MDF_tdst_FollowChain* d = FollowOf(modifier);
  OBJ_tdst_GameObject* first = d ? d->pst_First.get() : nullptr;
  if (!first) return;
  const float dt = ENG_gf_FrameTime;
  // The leader takes its place from the hierarchy first, because the followers are positioned from
  // its global matrix.
  OBJ_ComputeHierarchyMatrix(first, OBJ_pst_GetAbsoluteMatrix(first), true);
  const i32 n = Objects(d);
  if (n < 2) return;
  float extra = 0.0f;
  // The walk must go from front to back: from the second link on, A has already been moved in this
  // call, so a movement of the leader runs down the whole chain in one frame.
  for (i32 i = 1; i < n; ++i) {
    OBJ_tdst_GameObject* A = d->apst_Objects[i - 1].get();
    OBJ_tdst_GameObject* B = d->apst_Objects[i].get();
    const MATH_tdst_Matrix* a = OBJ_pst_GetAbsoluteMatrix(A);
    MATH_tdst_Matrix* b = OBJ_pst_GetAbsoluteMatrix(B);
    const float rest = d->af_RestLength[i - 1];
    MATH_tdst_Vector from, to, y;
    // The negated J axis is the sight direction passed to OBJ_SetSightAndBanking below. It turns
    // toward the predecessor's at the plain turn rate, without the per-link step.
    MATH_NegVector(&from, &b->J);
    MATH_NegVector(&to, &a->J);
    MATH_InterpolateVector(&from, &to, dt * d->f_TurnRate, &y);
    MATH_tdst_Vector cur;
    MATH_SubVector(&cur, &b->T, &a->T);
    const float L = MATH_NormVector(&cur);
    MATH_tdst_Vector ref;
    // The direction the link tends to: the leader's K axis for the first link, and for later ones
    // the continuation of the link before, which straightens the chain.
    if (i == 1)
      ref = a->K;
    else
      MATH_SubVector(&ref, &a->T, OBJ_pst_GetPosition(d->apst_Objects[i - 2].get()));
    ref = Unit(ref);
    MATH_ScaleEqualVector(&ref, rest);
    MATH_tdst_Vector v;
    MATH_InterpolateVector(&cur, &ref, (extra + d->f_TurnRate) * dt, &v);
    extra += d->f_TurnRateStep;
    // Keeps the summed rate from going below zero, which would turn a link away from its target.
    // With a rate of 5 and a step of -2 the links use 5, 3, 1, then 0 for all the rest.
    if (extra + d->f_TurnRate < 0.0f) extra = -d->f_TurnRate;
    float k = dt * d->f_LengthRate;
    if (k < 0.0f) k = 0.0f;
    if (k > 1.0f) k = 1.0f;
    // k says how much of the current stretch survives: 0 snaps to the rest length, 1 keeps the
    // measured distance. With rest 2, L 3 and k 0.25 the link becomes 2.25 long.
    const float length = (1.0f - k) * rest + k * L;
    v = Unit(v);
    MATH_ScaleEqualVector(&v, length);
    MATH_tdst_Vector at;
    MATH_AddVector(&at, &a->T, &v);
    // Values from data never put a non-number into a position.
    if (!MATH_IsFiniteVector(&at) || !MATH_IsFiniteVector(&y)) continue;
    OBJ_SetSightAndBanking(B, &y, &v);
    b->T = at;
    b->lType |= MATH_Ci_Translation;
    // The placement was made on the global matrix, so a child's local matrix is derived again from
    // it. Otherwise the next hierarchy update would put the object back where its old local matrix
    // says.
    if (OBJ_tdst_GameObject* father = FatherOf(B)) {
      MATH_tdst_Matrix inv;
      MATH_InvertMatrix(&inv, OBJ_pst_GetAbsoluteMatrix(father));
      MATH_tdst_Matrix& local = OBJ_pst_GetHierarchy(B)->st_LocalMatrix;
      MATH_MulMatrixMatrix(&local, b, &inv);
      MATH_Orthonormalize(&local);
    }
  }
}
