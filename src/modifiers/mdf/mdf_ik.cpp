// Two-bone inverse kinematics: the knee modifier (type 3) on a middle
// joint, the reach chain (type 25) on an end object, and the matrix solver
// that scripts and event keys call. All three place the middle joint by the
// law of cosines and bend it towards a reference axis.
//
// Root and goal at one place leave the chain as it is: the law of cosines
// has no answer there (it would divide by zero).
#include <initializer_list>

#include "base/loader/loa_read.h"
#include "base/loader/loader.h"
#include "base/memory/allocator.h"
#include "engine/ani/ani.h"
#include "engine/obj/gao_load.h"
#include "engine/obj/obj.h"
#include "gfx/gdi/gdi.h"
#include "modifiers/mdf/mdf.h"
#include "modifiers/mdf/mdf_data.h"
#include "modifiers/mdf/mdf_types.h"
#include "modifiers/mdf/mdf_vector.h"

namespace {

using mdfvec::Cross;
using mdfvec::SetAxes;
using mdfvec::Sub;

constexpr u32 kNone = 0xFFFFFFFFu;

// The type bits are or-ed in, so a rotation already marked in the matrix stays marked.
void SetTranslation(MATH_tdst_Matrix* m, const MATH_tdst_Vector& t) {
  m->T = t;
  m->lType |= MATH_Ci_Translation;
}

// A zero vector gets no special treatment here. The solvers test their results with Finite before
// they write anything.
MATH_tdst_Vector Unit(const MATH_tdst_Vector& a) {
  MATH_tdst_Vector r;
  MATH_NormalizeVector(&r, &a);
  return r;
}

MATH_tdst_Vector Scale(const MATH_tdst_Vector& a, float f) {
  MATH_tdst_Vector r;
  MATH_ScaleVector(&r, &a, f);
  return r;
}

MATH_tdst_Vector Add(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b) {
  MATH_tdst_Vector r;
  MATH_AddVector(&r, &a, &b);
  return r;
}

bool Finite(std::initializer_list<MATH_tdst_Vector> vectors) {
  for (const MATH_tdst_Vector& v : vectors)
    if (!MATH_IsFiniteVector(&v)) return false;
  return true;
}

// The initial matrix, or the global matrix of an object without one.
const MATH_tdst_Matrix* Reference(OBJ_tdst_GameObject* o) {
  const MATH_tdst_Matrix* m = OBJ_pst_GetInitialMatrix(o);
  return m ? m : OBJ_pst_GetAbsoluteMatrix(o);
}

// The length of the reference translation, which MDF_IKChain_Init takes as the bone length from
// the father. An object that is absent or has no matrix gives 0, and MDF_IKChain_Solve refuses a
// chain with such a length.
float ReferenceLength(OBJ_tdst_GameObject* o) {
  if (!o || !o->pst_Matrix) return 0.0f;
  return MATH_NormVector(&Reference(o)->T);
}

// Accepts null, so MDF_IKChain_Init can climb two steps without a test in between.
OBJ_tdst_GameObject* InitialFather(OBJ_tdst_GameObject* o) {
  OBJ_tdst_Hierarchy* h = o ? OBJ_pst_GetHierarchy(o) : nullptr;
  return h ? h->pst_InitialFather.get() : nullptr;
}

// Places the middle joint of root-middle-end so that the end is reached,
// pulling the end in when it lies beyond the limit; X runs along each bone.
void SolveChain(OBJ_tdst_GameObject* root, OBJ_tdst_GameObject* middle, OBJ_tdst_GameObject* end, float l1,
                float l2, float limit) {
  // The globals are rebuilt from the locals, root first, so that a joint parented to the one
  // before it builds on a current matrix.
  OBJ_ComputeGlobalFromLocal(root);
  OBJ_ComputeGlobalFromLocal(middle);
  OBJ_ComputeGlobalFromLocal(end);
  MATH_tdst_Matrix* rm = OBJ_pst_GetAbsoluteMatrix(root);
  MATH_tdst_Matrix* mm = OBJ_pst_GetAbsoluteMatrix(middle);
  MATH_tdst_Matrix* em = OBJ_pst_GetAbsoluteMatrix(end);
  MATH_tdst_Vector toEnd = Sub(em->T, rm->T);
  float d = MATH_NormVector(&toEnd);
  if (d == 0.0f) return;
  MATH_tdst_Vector endAt = em->T;
  // The end is drawn back along the line to the root. d has to change with it, because the law of
  // cosines below works on the shortened distance.
  if (d > limit) {
    endAt = Add(rm->T, Scale(toEnd, limit / d));
    toEnd = Sub(endAt, rm->T);
    d = limit;
  }
  // c is the distance from the root, along the line to the end, at which the middle joint's foot
  // lies, and h is its height above that line. Lengths 5 and 5 with d 8 give c = 64 / 16 = 4 and h
  // = sqrt(25 - 16) = 3.
  const float c = (l1 * l1 - l2 * l2 + d * d) / (2.0f * d);
  const float h = MATH_FastSqrt(l1 * l1 - c * c);
  // The bend is perpendicular to both the middle joint's K axis and the line to the end, so the
  // joint folds around its own K, and the sign of K picks the side.
  const MATH_tdst_Vector bend = Scale(Unit(Cross(mm->K, toEnd)), h);
  const MATH_tdst_Vector along = Scale(Unit(toEnd), c);
  const MATH_tdst_Vector middleAt = Add(Add(rm->T, along), bend);
  MATH_tdst_Vector o = Sub(middleAt, rm->T);
  const MATH_tdst_Vector rx = Unit(o);
  const MATH_tdst_Vector rz = Unit(Cross(o, rm->J));
  o = Sub(endAt, middleAt);
  const MATH_tdst_Vector mx = Unit(o);
  const MATH_tdst_Vector mz = Unit(Cross(o, mm->J));
  // A goal the bones cannot bend toward (a bone along its reference axis,
  // values from data past float range) leaves the chain as it is.
  if (!Finite({endAt, middleAt, rx, rz, mx, mz})) return;
  // A father that cannot be inverted would give the joints local matrices
  // of no number: the chain then stays as it was.
  OBJ_tdst_GameObject* const joints[3] = {root, middle, end};
  MATH_tdst_Matrix saved[3], savedLocal[3];
  // Both matrices of each joint are kept, since the steps below rewrite the globals and then the
  // locals. A joint without a hierarchy has no local matrix to save, and the restore makes the
  // same test.
  for (int i = 0; i < 3; ++i) {
    saved[i] = *OBJ_pst_GetAbsoluteMatrix(joints[i]);
    if (OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(joints[i])) savedLocal[i] = h->st_LocalMatrix;
  }
  // The order matters: each local matrix is derived only after the global matrices of the joints
  // before it are final. The root is turned but not moved, and the end keeps its global
  // orientation, so its local matrix absorbs the turn of the middle joint.
  SetTranslation(em, endAt);
  SetTranslation(mm, middleAt);
  SetAxes(rm, rx, Cross(rz, rx), rz);
  OBJ_ComputeLocalFromGlobal(root);
  SetAxes(mm, mx, Cross(mz, mx), mz);
  OBJ_ComputeLocalFromGlobal(middle);
  OBJ_ComputeLocalFromGlobal(end);
  bool finite = true;
  for (OBJ_tdst_GameObject* o : joints)
    if (OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(o))
      finite = finite && Finite({h->st_LocalMatrix.I, h->st_LocalMatrix.J, h->st_LocalMatrix.K, h->st_LocalMatrix.T});
  if (finite) return;
  // All three joints go back together, as restoring just the bad one would leave the chain torn.
  for (int i = 0; i < 3; ++i) {
    *OBJ_pst_GetAbsoluteMatrix(joints[i]) = saved[i];
    if (OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(joints[i])) h->st_LocalMatrix = savedLocal[i];
  }
}

// A stored object reference: a key queued for the game-object loader, or
// none for 0 and -1.
void RequestObject(u32 key, P32<OBJ_tdst_GameObject>* slot) {
  *slot = nullptr;
  // The slot was cleared above, so a skipped key reads as no object. A queued request holds the
  // slot's address, so the record must stay in place until the loader has served it.
  if (key == 0 || key == kNone) return;
  LOA_AddRequest(key, LOA_Slot(slot), OBJ_LoadGaoFile, LOA_kMustExist);
}

}  // namespace

// ---------------------------------------------------------------------------
// The matrix solver. Z runs along each bone here.

void MDF_SolveTwoBoneIK(MATH_tdst_Matrix* root, MATH_tdst_Matrix* middle, const MATH_tdst_Matrix* target,
                        float length1, float length2) {
  // Works on bare matrices that must share one space. Only the target's position is used, and its
  // orientation plays no part. Local matrices are left to the caller.
  const MATH_tdst_Vector toGoal = Sub(target->T, root->T);
  const float d = MATH_NormVector(&toGoal);
  if (d == 0.0f) return;
  // There is no limit on the distance here, unlike in SolveChain. Lengths 3 and 4 with a goal at
  // 10 give c = 93 / 20 = 4.65, beyond the first bone's length, so the bones keep their lengths
  // only for a goal within reach.
  const float c = (length1 * length1 - length2 * length2 + d * d) / (2.0f * d);
  // The table root takes a negative argument as its absolute value: a goal
  // out of reach still gives a middle joint.
  const float h = MATH_FastSqrt(length1 * length1 - c * c);
  const MATH_tdst_Vector q = Scale(Unit(toGoal), c);
  // The two cross products leave the part of the root's K axis that is perpendicular to the goal
  // line, so the middle joint is pushed out toward the side K points to.
  const MATH_tdst_Vector p = Cross(root->K, q);
  const MATH_tdst_Vector w = Scale(Unit(Cross(q, p)), h);
  const MATH_tdst_Vector k = Add(Add(root->T, q), w);

  const MATH_tdst_Vector f = Sub(k, root->T);
  const MATH_tdst_Vector rz = Unit(f);
  // The old J axes again fix only the roll: X is perpendicular to J and the bone, and Y is
  // completed from Z and X.
  const MATH_tdst_Vector rx = Unit(Cross(root->J, f));
  const MATH_tdst_Vector down = Sub(target->T, k);
  const MATH_tdst_Vector mz = Unit(down);
  const MATH_tdst_Vector mx = Unit(Cross(middle->J, down));
  // Tested before the first write, so a failed solve leaves both matrices untouched.
  if (!Finite({k, rz, rx, mz, mx})) return;
  SetAxes(root, rx, Cross(rz, rx), rz);
  SetAxes(middle, mx, Cross(mz, mx), mz);
  SetTranslation(middle, k);
}

// ---------------------------------------------------------------------------
// Type 3: the knee.

void MDF_IKKnee_Create(OBJ_tdst_GameObject*, MDF_tdst_Modifier* modifier, void* source) {
  auto* d = static_cast<MDF_tdst_IKKnee*>(MEM_AllocZeroed(sizeof(MDF_tdst_IKKnee)));
  // A copy brings along the source's references, lengths and flags, including the mark that its
  // lengths have been measured.
  if (source) {
    *d = *static_cast<const MDF_tdst_IKKnee*>(source);
  } else {
    d->f_Length1 = 5.0f;
    d->f_Length2 = 5.0f;
  }
  modifier->p_Data = d;
  modifier->ul_Flags |= MDF_C_Flag_DisplayTime;
}

u32 MDF_IKKnee_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* c) {
  auto* d = static_cast<MDF_tdst_IKKnee*>(modifier->p_Data.get());
  c->Skip(4);
  const u32 root = MDF_ReadU32(c);
  const u32 end = MDF_ReadU32(c);
  d->f_Length1 = MDF_ReadF32(c);
  d->f_Length2 = MDF_ReadF32(c);
  const u32 other = MDF_ReadU32(c);
  // The measured mark is runtime state, so it is masked out of the stored flags. A record that
  // asks for measuring then gets it on its first Apply.
  d->ul_Flags = MDF_ReadU32(c) & ~MDF_C_IK_Measured;
  modifier->ul_Flags |= MDF_C_Flag_DisplayTime;
  if (c->b_Bad) return 0;
  // With this flag the three slots hold group indices in place of pointers and must not be
  // followed. MDF_IK_Apply translates them for the length of one call.
  if (d->ul_Flags & MDF_C_IK_GroupIndices) {
    d->pst_Root = P32<OBJ_tdst_GameObject>::FromWord(root);
    d->pst_End = P32<OBJ_tdst_GameObject>::FromWord(end);
    d->pst_Other = P32<OBJ_tdst_GameObject>::FromWord(other);
  } else {
    RequestObject(root, &d->pst_Root);
    RequestObject(end, &d->pst_End);
    RequestObject(other, &d->pst_Other);
  }
  // Seven words of four bytes: the one skipped and the six read.
  return 28;
}

void MDF_IK_Reinit(MDF_tdst_Modifier* modifier) {
  // The next Apply measures the bones again, provided the record asks for measured lengths.
  // Otherwise the stored ones stay in use.
  if (auto* d = static_cast<MDF_tdst_IKKnee*>(modifier->p_Data.get())) d->ul_Flags &= ~MDF_C_IK_Measured;
}

// Expects real object pointers, so group indices must be translated beforehand.
void MDF_IK_SolveKnee(MDF_tdst_IKKnee* data, OBJ_tdst_GameObject* middle) {
  OBJ_tdst_GameObject* root = data->pst_Root.get();
  OBJ_tdst_GameObject* end = data->pst_End.get();
  if (!root || !end || !middle) return;
  // Stopping at 95% of the full length keeps the knee slightly bent. Lengths of 5 and 5 limit the
  // distance to 9.5, where the knee still stands about 1.56 off the line.
  SolveChain(root, middle, end, data->f_Length1, data->f_Length2, 0.95f * (data->f_Length1 + data->f_Length2));
}

void MDF_IK_Apply(MDF_tdst_Modifier* modifier, void*) {
  auto* d = static_cast<MDF_tdst_IKKnee*>(modifier->p_Data.get());
  if (!d) return;
  OBJ_tdst_GameObject* owner = MDF_DrawnObject(modifier);
  // Kept for the three references alone. Lengths and flags changed below are meant to last beyond
  // this call.
  const MDF_tdst_IKKnee saved = *d;
  // The references are group indices only with their flag: a group that
  // stands in for plain object references leaves them as they are.
  GRP_tdst_Group* group = MDF_GetModifierGroup(modifier);
  if (group && (d->ul_Flags & MDF_C_IK_GroupIndices)) {
    auto member = [group](P32<OBJ_tdst_GameObject> index) -> OBJ_tdst_GameObject* {
      // An index without a live entry becomes null, and MDF_IK_SolveKnee then leaves the joints
      // alone.
      TAB_tdst_KeyElem* e = GRP_GetObjectByIndex(group, index.word());
      return (e && !TAB_IsEmptyEntry(e->ul_Key)) ? plat::WordToPtr<OBJ_tdst_GameObject>(e->ul_Key) : nullptr;
    };
    d->pst_Root = member(saved.pst_Root);
    d->pst_End = member(saved.pst_End);
    d->pst_Other = member(saved.pst_Other);
  }
  // Indices without a group cannot be resolved, so neither measuring nor solving may touch the
  // slots.
  const bool usable = !(d->ul_Flags & MDF_C_IK_GroupIndices) || group;
  if (usable && (d->ul_Flags & MDF_C_IK_MeasureLengths) && !(d->ul_Flags & MDF_C_IK_Measured)) {
    // Marked before the attempt, so measuring is tried once per Reinit. If an object or its
    // initial matrix is missing, the stored lengths remain in force.
    d->ul_Flags |= MDF_C_IK_Measured;
    OBJ_tdst_GameObject* root = d->pst_Root.get();
    OBJ_tdst_GameObject* end = d->pst_End.get();
    if (root && end && owner) {
      const MATH_tdst_Matrix* ri = OBJ_pst_GetInitialMatrix(root);
      const MATH_tdst_Matrix* oi = OBJ_pst_GetInitialMatrix(owner);
      const MATH_tdst_Matrix* ei = OBJ_pst_GetInitialMatrix(end);
      if (ri && oi && ei) {
        // The owner is the middle joint, so both bones are measured from it. Initial matrices give
        // the length at rest, whatever the current pose.
        d->f_Length1 = MATH_Distance(&ri->T, &oi->T);
        d->f_Length2 = MATH_Distance(&ei->T, &oi->T);
      }
    }
  }
  if (usable) MDF_IK_SolveKnee(d, owner);
  // Puts the indices back. Left as pointers, they would be taken for group indices by the next
  // Apply.
  d->pst_Root = saved.pst_Root;
  d->pst_End = saved.pst_End;
  d->pst_Other = saved.pst_Other;
}

// ---------------------------------------------------------------------------
// Type 25: the reach chain.

void MDF_IKChain_Create(OBJ_tdst_GameObject*, MDF_tdst_Modifier* modifier, void* source) {
  auto* d = static_cast<MDF_tdst_IKChain*>(MEM_AllocZeroed(sizeof(MDF_tdst_IKChain)));
  if (source) {
    *d = *static_cast<const MDF_tdst_IKChain*>(source);
  } else {
    // The reach is a fraction of the summed bone lengths, so 1 allows a fully stretched chain.
    d->f_Reach = 1.0f;
    MATH_SetIdentityMatrix(&d->st_RootMatrix);
    MATH_SetIdentityMatrix(&d->st_MiddleMatrix);
    MATH_SetIdentityMatrix(&d->st_EndMatrix);
  }
  modifier->p_Data = d;
  modifier->ul_Flags |= MDF_C_Flag_DisplayTime;
}

u32 MDF_IKChain_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* c) {
  auto* d = static_cast<MDF_tdst_IKChain*>(modifier->p_Data.get());
  c->Skip(8);
  d->ul_Extra = MDF_ReadU32(c);
  d->f_Reach = MDF_ReadF32(c);
  modifier->ul_Flags |= MDF_C_Flag_DisplayTime;
  // Sixteen bytes: eight skipped, then two words read.
  return c->b_Bad ? 0 : 16;
}

void MDF_IKChain_Init(OBJ_tdst_GameObject* end, MDF_tdst_IKChain* data) {
  if (!data) return;
  data->pst_End = end;
  // The chain is found from the end upward through the initial fathers, so a later change of
  // father does not alter it. The middle must be stored first, as the root is looked up from it. A
  // missing father leaves null links and a zero length.
  data->pst_Middle = InitialFather(end);
  data->pst_Root = InitialFather(data->pst_Middle.get());
  data->f_Length1 = ReferenceLength(data->pst_Middle.get());
  data->f_Length2 = ReferenceLength(end);
}

void MDF_IKChain_Solve(MDF_tdst_IKChain* data) {
  if (!data) return;
  OBJ_tdst_GameObject* root = data->pst_Root.get();
  OBJ_tdst_GameObject* middle = data->pst_Middle.get();
  OBJ_tdst_GameObject* end = data->pst_End.get();
  if (!root || !middle || !end) return;
  // Written as negated comparisons so that a value that is no number is refused along with zero
  // and negative ones. Lengths 3 and 2 with a reach of 0.9 then limit the distance to 4.5.
  if (!(data->f_Reach > 0.0f) || !(data->f_Length1 > 0.0f) || !(data->f_Length2 > 0.0f)) return;
  SolveChain(root, middle, end, data->f_Length1, data->f_Length2,
             (data->f_Length1 + data->f_Length2) * data->f_Reach);
  // SolveChain derives the root's local matrix from its global one. Its translation is set back to
  // the reference here, so the root's offset from its father stays fixed from frame to frame.
  if (OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(root)) SetTranslation(&h->st_LocalMatrix, Reference(root)->T);
}

void MDF_IKChain_Apply(MDF_tdst_Modifier* modifier, void*) {
  auto* d = static_cast<MDF_tdst_IKChain*>(modifier->p_Data.get());
  if (!d) return;
  // The joints are looked up on first use, and only the end is tested. If a father was missing
  // then, Solve returns early on the null link.
  if (!d->pst_End) MDF_IKChain_Init(MDF_DrawnObject(modifier), d);
  MDF_IKChain_Solve(d);
}

void MDF_IKChain_SaveMatrices(OBJ_tdst_GameObject* object, GRP_tdst_Group* skeleton) {
  if (!object || !skeleton || !skeleton->pst_AllObjects || !skeleton->pst_AllObjects->pul_Base) return;
  u32 n = static_cast<u32>(TAB_pst_KeyNext(skeleton->pst_AllObjects) - TAB_pst_KeyBase(skeleton->pst_AllObjects));
  const u32 bones = (object->ul_IdentityFlags & OBJ_C_IdentityFlag_ExtraMatrices) && object->pst_Body &&
                            object->pst_Body->pst_ExtraMatrices
                        ? object->pst_Body->pst_ExtraMatrices->ul_Count
                        : 0;
  // The walk covers the smaller of the two counts: 30 group entries with 24 extra matrices visit
  // 24 bones. An object without extra matrices counts 0 and saves nothing.
  if (n > bones) n = bones;
  for (u32 i = 0; i < n; ++i) {
    TAB_tdst_KeyElem* e = GRP_GetObjectByIndex(skeleton, i);
    if (!e || TAB_IsEmptyEntry(e->ul_Key)) continue;
    OBJ_tdst_GameObject* bone = plat::WordToPtr<OBJ_tdst_GameObject>(e->ul_Key);
    MDF_tdst_Modifier* m = MDF_FindModifier(bone, MDF_C_Type_Reach, true, 0);
    auto* d = m ? static_cast<MDF_tdst_IKChain*>(m->p_Data.get()) : nullptr;
    if (!d) continue;
    // A chain that has not been applied yet is set up here. If it still lacks a joint, the bone is
    // skipped and its stored matrices stay as they were.
    if (!d->pst_Root || !d->pst_Middle || !d->pst_End) MDF_IKChain_Init(bone, d);
    if (!d->pst_Root || !d->pst_Middle || !d->pst_End) continue;
    // The globals are brought up to date, root first, before being copied. The record holds
    // copies, so later movement of the joints does not change them.
    OBJ_ComputeGlobalFromLocal(d->pst_Root.get());
    OBJ_ComputeGlobalFromLocal(d->pst_Middle.get());
    OBJ_ComputeGlobalFromLocal(d->pst_End.get());
    d->st_RootMatrix = *OBJ_pst_GetAbsoluteMatrix(d->pst_Root.get());
    d->st_MiddleMatrix = *OBJ_pst_GetAbsoluteMatrix(d->pst_Middle.get());
    d->st_EndMatrix = *OBJ_pst_GetAbsoluteMatrix(d->pst_End.get());
  }
}
