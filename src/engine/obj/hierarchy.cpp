// Object matrices and the father/child hierarchy: global from local, local
// from global, chains of fathers, bone matrices, the initial position and
// the accessors that scripts use.
#include <cmath>
#include <cstring>

#include "base/loader/loader.h"
#include "base/log/log.h"
#include "base/tab/table.h"
#include "engine/ani/ani.h"
#include "engine/obj/gao_load.h"
#include "engine/obj/obj.h"

namespace {

// dst = a x b (a first), safe when dst is one of the operands.
void Mul(MATH_tdst_Matrix* dst, const MATH_tdst_Matrix* a, const MATH_tdst_Matrix* b) {
  if (dst != a && dst != b) {
    // Straight into place: a copy read back at once from the single stores
    // of the product stalls.
    MATH_MulMatrixMatrix(dst, a, b);
    return;
  }
  // With dst among the operands, writing in place would overwrite values that the product has yet
  // to read, so it is built aside and copied.
  MATH_tdst_Matrix r;
  MATH_MulMatrixMatrix(&r, a, b);
  *dst = r;
}

// dst = a x inverse(b).
void MulInverse(MATH_tdst_Matrix* dst, const MATH_tdst_Matrix* a, const MATH_tdst_Matrix* b) {
  // The inverse goes into a local, so b stays unchanged and dst may be either operand.
  MATH_tdst_Matrix inverse;
  MATH_InvertMatrix(&inverse, b);
  Mul(dst, a, &inverse);
}

// A non-null result also proves that the object has a body and a hierarchy part. Callers rely on
// this when they go through pst_Body without another check.
OBJ_tdst_GameObject* Father(OBJ_tdst_GameObject* o) {
  OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(o);
  return h ? h->pst_Father.get() : nullptr;
}

bool Near(float a, float b) { return std::fabs(a - b) < 0.001f; }

}  // namespace

// An object without a father keeps its global matrix. Under an ordinary father the result is local
// x the father's global, so the father's must be up to date first.
void OBJ_ComputeGlobalFromLocal(OBJ_tdst_GameObject* object) {
  OBJ_tdst_GameObject* father = Father(object);
  if (!father) return;
  if (father->ul_IdentityFlags & OBJ_C_IdentityFlag_Bone) {
    // Below a bone the stored global of the father is not used; the local matrices are multiplied
    // all the way up to the root instead.
    OBJ_ComputeHierarchyMatrix(object, OBJ_pst_GetAbsoluteMatrix(object), true);
  } else {
    Mul(OBJ_pst_GetAbsoluteMatrix(object), &object->pst_Body->pst_Hierarchy->st_LocalMatrix,
        OBJ_pst_GetAbsoluteMatrix(father));
  }
}

namespace {

// Fathers are brought up to date before their children, since each step multiplies by the father's
// global matrix. The climb follows the initial fathers, and the depth limit ends it if they form a
// loop.
void GlobalFromLocalRecursive(OBJ_tdst_GameObject* object, u32 depth) {
  OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(object);
  if (!h) return;
  if (h->pst_InitialFather && depth < OBJ_kMaxFatherChain) {
    GlobalFromLocalRecursive(h->pst_InitialFather, depth + 1);
  }
  OBJ_ComputeGlobalFromLocal(object);
}

OBJ_tdst_GameObject* InitialFather(OBJ_tdst_GameObject* o) {
  OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(o);
  return h ? h->pst_InitialFather.get() : nullptr;
}

// True when the chain that next() walks from object comes back to it or
// does not end within the limit.
template <class Next>
bool ChainLoops(OBJ_tdst_GameObject* object, Next next) {
  OBJ_tdst_GameObject* f = next(object);
  for (u32 steps = 0; f; ++steps) {
    // The first test finds loops through the object itself. The step limit catches those further
    // up: in A -> B -> C -> B the walk from A never meets A again, yet it does not end.
    if (f == object || steps >= OBJ_kMaxFatherChain) return true;
    f = next(f);
  }
  return false;
}

}  // namespace

void OBJ_ComputeGlobalFromLocalRecursive(OBJ_tdst_GameObject* object) {
  GlobalFromLocalRecursive(object, 0);
}

// The two chains are tested separately, and only this object's own link is cut, so the other
// objects of the chain keep theirs. With pst_Father gone the object acts as a root, and its global
// matrix is no longer derived.
bool OBJ_BreakFatherCycle(OBJ_tdst_GameObject* object) {
  OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(object);
  // A loop among a skeleton's bones refuses the whole skeleton when the
  // animation part is set up; bones never join the hierarchy pass.
  if (!h || (object->ul_IdentityFlags & OBJ_C_IdentityFlag_Bone)) return false;
  bool broken = false;
  if (ChainLoops(object, Father)) {
    h->pst_Father = nullptr;
    broken = true;
  }
  if (ChainLoops(object, InitialFather)) {
    h->pst_InitialFather = nullptr;
    broken = true;
  }
  if (broken) {
    LOG_Printf("[Error] OBJ_BreakFatherCycle() - the fathers of object %08x come back to it: father removed\n",
               LOA_AddressToPos(object));
  }
  return broken;
}

// Multiplies the local matrices from the object upwards. For O below A below root R the result is
// local(O) x local(A), followed by global(R) when bWithRoot is set. An object without a father
// leaves out untouched, so the caller must not count on it being filled.
void OBJ_ComputeHierarchyMatrix(OBJ_tdst_GameObject* object, MATH_tdst_Matrix* out, bool bWithRoot) {
  if (!Father(object)) return;
  MATH_tdst_Matrix m;
  std::memset(&m, 0, sizeof m);
  MATH_SetIdentityMatrix(&m);
  OBJ_tdst_GameObject* current = object;
  u32 steps = 0;
  while (OBJ_tdst_GameObject* father = Father(current)) {
    // If the limit stops the walk, the object reached at that point serves as the root below.
    if (steps++ >= OBJ_kMaxFatherChain) break;
    Mul(&m, &m, &current->pst_Body->pst_Hierarchy->st_LocalMatrix);
    current = father;
  }
  // The product is gathered in m and copied out last, so out may be the object's own global
  // matrix.
  if (bWithRoot) Mul(&m, &m, OBJ_pst_GetAbsoluteMatrix(current));
  *out = m;
}

// The reverse of OBJ_ComputeGlobalFromLocal: global x inverse of the father's global. The stored
// local matrix is replaced only at the end, once the result has passed the checks.
void OBJ_ComputeLocalFromGlobal(OBJ_tdst_GameObject* object) {
  OBJ_tdst_GameObject* father = Father(object);
  if (!father) return;
  MATH_tdst_Matrix fm;
  // A father that has a father of its own gets its matrix rebuilt from the chain, so a stale
  // stored global does not leak into the result.
  if (Father(father)) OBJ_ComputeHierarchyMatrix(father, &fm, true);
  else fm = *OBJ_pst_GetAbsoluteMatrix(father);
  MATH_tdst_Matrix computed;
  MATH_tdst_Matrix* local = &computed;
  MulInverse(local, OBJ_pst_GetAbsoluteMatrix(object), &fm);
  // A scale within 0.001 of 1 on all three axes, or of 0 on all three, counts as none: its values
  // are zeroed and the type bit dropped. (1.0004, 1, 1) goes, while (1, 1, 2) stays.
  if (local->lType & MATH_Ci_Scale) {
    bool unit = Near(local->Sx, 1.0f) && Near(local->Sy, 1.0f) && Near(local->Sz, 1.0f);
    bool zero = Near(local->Sx, 0.0f) && Near(local->Sy, 0.0f) && Near(local->Sz, 0.0f);
    if (unit || zero) {
      local->Sx = local->Sy = local->Sz = 0.0f;
      local->lType &= ~MATH_Ci_Scale;
    }
  }
  MATH_Orthonormalize(local);
  // A global matrix without a whole frame (a zero axis, a value of no
  // number) has no local matrix: the last one stays.
  for (const float* f = &computed.I.x; f < &computed.w; ++f)
    if (!std::isfinite(*f)) return;
  object->pst_Body->pst_Hierarchy->st_LocalMatrix = computed;
}

// Gives the bone's matrix in the object's space by one of three routes: the local matrix alone
// when the object is the direct father, local x the father's extra matrix when the father is found
// in the skeleton, and otherwise the two global matrices. bApply also refreshes the bone's global
// matrix.
void OBJ_ComputeBoneMatrix(OBJ_tdst_GameObject* bone, OBJ_tdst_GameObject* object, MATH_tdst_Matrix* out,
                           bool bApply) {
  OBJ_tdst_GameObject* father = Father(bone);
  OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(bone);
  const MATH_tdst_Matrix* fatherMatrix = nullptr;
  if (h && father && father != object && object->pst_Body && object->pst_Body->pst_ExtraMatrices) {
    // The father's matrix in the object's space: its extra matrix, by the
    // father's place in the skeleton.
    OBJ_tdst_ExtraMatrices* extra = object->pst_Body->pst_ExtraMatrices;
    GRP_tdst_Group* skeleton = ANI_pst_GetSkeleton(object);
    TAB_tdst_Table* table = skeleton ? skeleton->pst_AllObjects.get() : nullptr;
    const TAB_tdst_KeyElem* bones = table && table->pul_Base ? TAB_pst_KeyBase(table) : nullptr;
    const u32 count = bones ? static_cast<u32>(TAB_pst_KeyNext(table) - bones) : 0;
    const u32 fatherWord = plat::PtrToWord(father);
    // A bone's place in the skeleton table is also its index in the extra matrices, so both must
    // keep the same order. The loop stops at the shorter of the two.
    for (u32 i = 0; i < count && i < extra->ul_Count; ++i) {
      if (bones[i].ul_Key != fatherWord) continue;
      // The identity flag tells what the array holds: references, each with a pointer to its
      // matrix, or the matrices themselves. Reading it as the wrong kind would use the wrong
      // element size.
      if (object->ul_IdentityFlags & OBJ_C_IdentityFlag_MatrixRefs) {
        fatherMatrix = static_cast<OBJ_tdst_MatrixRef*>(extra->p_Array.get())[i].pst_Matrix;
      } else {
        fatherMatrix = &static_cast<MATH_tdst_Matrix*>(extra->p_Array.get())[i];
      }
      break;
    }
  }
  if (h && father == object) {
    *out = h->st_LocalMatrix;
  } else if (fatherMatrix) {
    Mul(out, &h->st_LocalMatrix, fatherMatrix);
  } else {
    // No hierarchy, or a father outside the skeleton: from the global matrices.
    MulInverse(out, OBJ_pst_GetAbsoluteMatrix(bone), OBJ_pst_GetAbsoluteMatrix(object));
  }
  // Bones with the top status bit set keep their global matrix; out is filled for them all the
  // same.
  if (bApply && !(bone->ul_StatusFlags & 0x80000000u)) {
    // The object's own global matrix has to be current here, as the bone's is derived from it.
    Mul(OBJ_pst_GetAbsoluteMatrix(bone), out, OBJ_pst_GetAbsoluteMatrix(object));
  }
}

void OBJ_RestoreInitialPosition(OBJ_tdst_GameObject* object) {
  OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(object);
  MATH_tdst_Matrix* initial = OBJ_pst_GetInitialMatrix(object);
  MATH_tdst_Matrix* result = nullptr;
  if (h && h->pst_InitialFather) {
    // For an object with an initial father the initial matrix is relative to that father, so it
    // goes into the local matrix. Without one stored, the present local matrix is used.
    if (initial) h->st_LocalMatrix = *initial;
    Mul(OBJ_pst_GetAbsoluteMatrix(object), &h->st_LocalMatrix, OBJ_pst_GetAbsoluteMatrix(h->pst_InitialFather));
    result = &h->st_LocalMatrix;
  } else if (initial) {
    *OBJ_pst_GetAbsoluteMatrix(object) = *initial;
    result = OBJ_pst_GetAbsoluteMatrix(object);
  }
  // The animation root receives the matrix just restored: the local one under an initial father,
  // else the global one.
  if (result && (object->ul_IdentityFlags & OBJ_C_IdentityFlag_Anims)) OBJ_SetAnimRootMatrix(object, result);
}

void OBJ_SetInitialPosition(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* position) {
  MATH_tdst_Matrix* initial = OBJ_pst_GetInitialMatrix(object);
  // Without an initial matrix the object is moved directly, through its global matrix.
  MATH_tdst_Matrix* m = initial ? initial : OBJ_pst_GetAbsoluteMatrix(object);
  m->T = *position;
  // The type bits say which parts of a matrix count, so a new translation has to be flagged as
  // well.
  m->lType |= MATH_Ci_Translation;
  OBJ_tdst_GameObject* father = Father(object);
  if (initial && father) MulInverse(initial, initial, OBJ_pst_GetAbsoluteMatrix(father));
}

// Takes a global matrix. The initial one is then made relative to the initial father, so
// OBJ_RestoreInitialPosition, multiplying by that father again, comes back to the same place as
// long as the father has not moved.
void OBJ_SetInitialMatrix(OBJ_tdst_GameObject* object, const MATH_tdst_Matrix* matrix) {
  MATH_tdst_Matrix* initial = OBJ_pst_GetInitialMatrix(object);
  if (!initial) return;
  *initial = *matrix;
  // Copied from the argument, so the root gets the matrix as it was before the conversion below.
  if (MATH_tdst_Matrix* root = OBJ_pst_GetAnimRootMatrix(object)) *root = *matrix;
  OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(object);
  if (h && h->pst_InitialFather) MulInverse(initial, initial, OBJ_pst_GetAbsoluteMatrix(h->pst_InitialFather));
}

// pair must be two matrices in a row, the current one first and the previous one after it. source
// is read after the shift, so it must not be pair[1], which by then holds the current matrix.
void OBJ_SetMatrixKeepPrevious(MATH_tdst_Matrix* pair, const MATH_tdst_Matrix* source, bool bTranslationOnly) {
  pair[1] = pair[0];
  // Only the position is taken over; the axes and scale of the current matrix stay.
  if (bTranslationOnly) {
    pair[0].T = source->T;
    pair[0].lType |= MATH_Ci_Translation;
  } else {
    pair[0] = *source;
  }
}

// This is the live matrix, not a copy. Changing it does not update the global one;
// OBJ_ComputeGlobalFromLocal does that.
MATH_tdst_Matrix* OBJ_GetLocalMatrix(OBJ_tdst_GameObject* object) {
  OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(object);
  return h ? &h->st_LocalMatrix : nullptr;
}

// The local matrix is left alone. For an object with a father, OBJ_ComputeLocalFromGlobal must
// follow, or the next global-from-local pass puts the old placement back.
void OBJ_SetGlobalMatrix(OBJ_tdst_GameObject* object, const MATH_tdst_Matrix* matrix) {
  *OBJ_pst_GetAbsoluteMatrix(object) = *matrix;
}

void OBJ_GetGlobalMatrixCopy(OBJ_tdst_GameObject* object, MATH_tdst_Matrix* out) {
  *out = *OBJ_pst_GetAbsoluteMatrix(object);
}

// Returns the live global matrix, so the caller can go on editing it.
MATH_tdst_Matrix* OBJ_SetTranslation(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* position) {
  MATH_tdst_Matrix* m = OBJ_pst_GetAbsoluteMatrix(object);
  m->T = *position;
  m->lType |= MATH_Ci_Translation;
  return m;
}

namespace {
// A sight or banking that gives no direction (zero, which the dynamics pass
// for a sight along the up axis, or not a number) leaves the object's own.
bool IsDirection(const MATH_tdst_Vector* v) {
  if (!v) return false;
  const float n2 = v->x * v->x + v->y * v->y + v->z * v->z;
  // The limit applies to the squared length, so vectors of about a millionth or shorter are
  // refused. An infinite or not-a-number component fails the finite test.
  return std::isfinite(n2) && n2 > 1e-12f;
}

void FlipSigns(MATH_tdst_Vector* out, const MATH_tdst_Vector* v) {
  // The sign bits are flipped, so 0 becomes -0.
  out->x = -v->x;
  out->y = -v->y;
  out->z = -v->z;
}
}  // namespace

// The object looks along its negative J axis. The result is not normalized, unlike the banking and
// horizontal vectors.
void OBJ_GetSightVector(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out) {
  FlipSigns(out, &OBJ_pst_GetAbsoluteMatrix(object)->J);
}

// Without an initial matrix out is left as it was, so the caller should fill it beforehand.
void OBJ_GetInitialSightVector(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out) {
  if (MATH_tdst_Matrix* initial = OBJ_pst_GetInitialMatrix(object)) FlipSigns(out, &initial->J);
}

void OBJ_GetBankingVector(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out) {
  MATH_NormalizeVector(out, &OBJ_pst_GetAbsoluteMatrix(object)->K);
}

void OBJ_GetHorizontalVector(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out) {
  MATH_NormalizeVector(out, &OBJ_pst_GetAbsoluteMatrix(object)->I);
}

void OBJ_SetSight(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* sight) {
  MATH_MakeSightMatrixKeep(OBJ_pst_GetAbsoluteMatrix(object), sight, nullptr);
}

void OBJ_SetBanking(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* banking) {
  if (IsDirection(banking)) MATH_MakeUpMatrixKeep(OBJ_pst_GetAbsoluteMatrix(object), nullptr, banking);
}

void OBJ_SetSightKeepBanking(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* sight,
                             const MATH_tdst_Vector* banking) {
  MATH_MakeSightMatrixKeep(OBJ_pst_GetAbsoluteMatrix(object), sight, banking);
}

// Either direction may be unusable on its own. With no usable banking the present K axis serves as
// up, with no usable sight a null is passed on, and with neither the matrix is not touched.
void OBJ_SetSightAndBanking(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* sight,
                            const MATH_tdst_Vector* banking) {
  MATH_tdst_Matrix* m = OBJ_pst_GetAbsoluteMatrix(object);
  const bool turns = IsDirection(sight), banks = IsDirection(banking);
  if (!turns && !banks) return;
  // A copy, because the call below rewrites m and a pointer to its K axis would change during the
  // work.
  const MATH_tdst_Vector up = banks ? *banking : m->K;
  MATH_MakeUpMatrixKeep(m, turns ? sight : nullptr, &up);
}

void OBJ_SetScale(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* scale) {
  MATH_SetScale(OBJ_pst_GetAbsoluteMatrix(object), scale);
  // The bounding volume depends on the scale, so it is recomputed after the matrix has changed and
  // not before.
  OBJ_ComputeBV(object, 0, OBJ_C_BV_KeepType);
}

void OBJ_SetUniformScale(OBJ_tdst_GameObject* object, float scale) {
  MATH_SetUniformScale(OBJ_pst_GetAbsoluteMatrix(object), scale);
  OBJ_ComputeBV(object, 0, OBJ_C_BV_KeepType);
}
