// Object functions: position, sight, banking, local matrix, rotations,
// scale and distances.
#include <cmath>

#include "ai/library/ai_frame.h"
#include "ai/library/ai_obj.h"
#include "collision/col/col.h"
#include "engine/ani/ani.h"
#include "engine/eve/eve.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"

using namespace ailib;

namespace {

// Both conditions count: a hierarchy part without a father leaves the global matrix as the one to
// edit. The functions below use this test to decide whether a local matrix must be kept in step
// with the global one.
bool IsChild(OBJ_tdst_GameObject* o) {
  return (o->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy) && OBJ_HasFather(o);
}

bool HasAnimRoot(OBJ_tdst_GameObject* o) { return (o->ul_IdentityFlags & OBJ_C_IdentityFlag_AnimRoot) != 0; }

// (A): the animation roots follow the change.
void UpdateRoots(OBJ_tdst_GameObject* o) {
  if (HasAnimRoot(o)) ANI_UpdateRootMatrices(o, 3);
}

// (D): the object was moved from outside the dynamics step.
void MarkMoved(OBJ_tdst_GameObject* o) {
  // The body and its dynamics are checked before they are read, so an object with no dynamics is
  // left unmarked.
  if (!(o->ul_IdentityFlags & OBJ_C_IdentityFlag_Dyna) || !o->pst_Body || !o->pst_Body->pst_Dyna) return;
  DYN_tdst_Dynamics* d = o->pst_Body->pst_Dyna;
  const u32 flags = DYN_GetDynamicsFlags(d);
  // The bit is OR-ed into the flags just read, so the bits already set stay set.
  DYN_SetDynamicsFlags(d, flags | 0x800000u, flags);
}

// (E): while the event pass plays an event, a change is spread over the
// event's duration. An event of 0 frames applies it whole.
float EventScale() {
  // Outside an event the factor is 1, so callers can multiply by it without a test of their own.
  if (!EVE_gb_WorldUpdate || !EVE_gpst_CurrentEvent) return 1.0f;
  const u16 n = EVE_gpst_CurrentEvent->uw_NumFrames;
  if (n == 0) return 1.0f;
  // Frames count as sixtieths of a second: an event of 30 frames lasts 0.5 s, so a time value of
  // 0.25 gives a factor of 0.5. The result is not clamped here.
  return EVE_gf_TimeInEvent / (static_cast<float>(n) / 60.0f);
}

MATH_tdst_Matrix* Global(OBJ_tdst_GameObject* o) { return OBJ_pst_GetAbsoluteMatrix(o); }

// A sight or banking the scripts give can be zero (two opposite directions
// blended halfway) or not a number: it then gives no direction, and the
// object keeps its own.
bool IsDirection(const MATH_tdst_Vector* v) {
  if (!v) return false;
  // The squared length covers every bad case at once: a NaN or infinite component makes it
  // non-finite, and so does an overflow. The limit 1e-12 stands for a length of 1e-6. Halfway
  // between (1,0,0) and (-1,0,0) is (0,0,0), which fails the test.
  const float n2 = v->x * v->x + v->y * v->y + v->z * v->z;
  return std::isfinite(n2) && n2 > 1e-12f;
}

// (K) with keep = true, (G) with keep = false: the change is made on the
// global matrix through the whole chain, then taken back into the local one.
template <class F>
void ChangeOrientation(OBJ_tdst_GameObject* o, bool keep, F change) {
  // Without a father there is no local matrix to bring back in step, so the global one is edited
  // directly and keep has no effect.
  if (!IsChild(o)) {
    change(Global(o));
    return;
  }
  MATH_tdst_Matrix* local = OBJ_GetLocalMatrix(o);
  // Rebuilding the local matrix from the global one rewrites its translation too. The copy taken
  // here lets keep = true put back the exact old offset from the father, so turning a child does
  // not shift it.
  const MATH_tdst_Vector saved = local->T;
  // The global matrix has to be current before the change. A stale one would be carried into the
  // local matrix two steps further on.
  OBJ_ComputeHierarchyMatrix(o, Global(o), true);
  change(Global(o));
  OBJ_ComputeLocalFromGlobal(o);
  if (keep) local->T = saved;
}

// (P): the global matrix from the local one before, the local from the
// global after.
template <class F>
void ChangePosition(OBJ_tdst_GameObject* o, F change) {
  // Tested once, so that the conversion before the change and the one after it go together.
  const bool child = IsChild(o);
  // The change may touch only part of the matrix, such as the translation. The rest must be up to
  // date, because all of it goes back into the local matrix afterwards.
  if (child) OBJ_ComputeGlobalFromLocal(o);
  change();
  if (child) OBJ_ComputeLocalFromGlobal(o);
}

// Used before reads of the global axes: it refreshes the global matrix through the chain and
// writes nothing back to the local one.
void ChainIfChild(OBJ_tdst_GameObject* o) {
  if (IsChild(o)) OBJ_ComputeHierarchyMatrix(o, Global(o), true);
}

using RotateFn = void (*)(MATH_tdst_Matrix*, float);

void RotateOne(OBJ_tdst_GameObject* o, float angle, RotateFn fn, bool keep) {
  // A zero angle leaves before the matrices are refreshed or rebuilt.
  if (!o || angle == 0.0f) return;
  angle *= EventScale();
  ChangeOrientation(o, keep, [&](MATH_tdst_Matrix* m) { fn(m, angle); });
  // The animation root gets the same turn directly, with the angle already scaled, so the
  // rotations do not call UpdateRoots as the sight setters do.
  if (MATH_tdst_Matrix* root = OBJ_pst_GetAnimRootMatrix(o)) fn(root, angle);
}

// Turns about x, then y, then z, each on the result of the one before. The order matters, since
// rotations about different axes do not commute. The angles are scaled in place, so the caller's
// vector is changed.
void RotateThree(OBJ_tdst_GameObject* o, MATH_tdst_Vector* angles, RotateFn fx, RotateFn fy, RotateFn fz, bool keep) {
  if (!o) return;
  MATH_ScaleEqualVector(angles, EventScale());
  // Copied after the scaling, so the object and its animation root turn by the same amounts. A
  // zero angle skips its axis.
  const float a[3] = {angles->x, angles->y, angles->z};
  const RotateFn fn[3] = {fx, fy, fz};
  ChangeOrientation(o, keep, [&](MATH_tdst_Matrix* m) {
    for (int i = 0; i < 3; ++i)
      if (a[i] != 0.0f) fn[i](m, a[i]);
  });
  if (MATH_tdst_Matrix* root = OBJ_pst_GetAnimRootMatrix(o))
    for (int i = 0; i < 3; ++i)
      if (a[i] != 0.0f) fn[i](root, a[i]);
}

// The inverse length is computed before anything is written, so out and v may be the same vector,
// as in AI_EvalFunc_OBJPointInSight_C.
void Normalized(MATH_tdst_Vector* out, const MATH_tdst_Vector* v) { MATH_ScaleVector(out, v, MATH_InvNormVector(v)); }

}  // namespace

MATH_tdst_Matrix* OBJ_GetInitialMatrix(OBJ_tdst_GameObject* object) {
  MATH_tdst_Matrix* initial = OBJ_pst_GetInitialMatrix(object);
  // An object with no initial matrix answers with its current one, so its initial position and
  // sight are then the present ones.
  return initial ? initial : OBJ_pst_GetAbsoluteMatrix(object);
}

// This points into the matrix itself. After the fallback in OBJ_GetInitialMatrix, a write through
// it would move the object.
MATH_tdst_Vector* OBJ_GetInitialPositionPtr(OBJ_tdst_GameObject* object) { return &OBJ_GetInitialMatrix(object)->T; }

MATH_tdst_Matrix* OBJ_GetAnimRootMatrix(OBJ_tdst_GameObject* object) { return OBJ_pst_GetAnimRootMatrix(object); }

// Climbs the fathers while the object is a bone and returns the first one that is not. An object
// that is no bone is its own root. If the chain ends on a bone, the object passed in comes back.
OBJ_tdst_GameObject* OBJ_FindSkeletonRoot(OBJ_tdst_GameObject* object) {
  OBJ_tdst_GameObject* o = object;
  // Bounded against a father cycle in data.
  for (int i = 0; i < 256 && (o->ul_IdentityFlags & OBJ_C_IdentityFlag_Bone); ++i) {
    OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(o);
    if (!h || !h->pst_Father) return object;
    o = h->pst_Father;
  }
  // Still standing on a bone here means that the 256 steps ran out, which is handled like a broken
  // chain.
  return (o->ul_IdentityFlags & OBJ_C_IdentityFlag_Bone) ? object : o;
}

namespace {
// The world matrix of a bone through its chain of local matrices up to the
// skeleton root (its own global matrix is not kept up to date).
void BoneWorldMatrix(OBJ_tdst_GameObject* bone, MATH_tdst_Matrix* out) {
  // If no root is found, this is the bone itself: the loop does not run and the result is the
  // bone's own global matrix.
  OBJ_tdst_GameObject* root = OBJ_FindSkeletonRoot(bone);
  MATH_tdst_Matrix m;
  std::memset(&m, 0, sizeof m);
  MATH_SetIdentityMatrix(&m);
  OBJ_tdst_GameObject* o = bone;
  for (int i = 0; i < 256 && o && o != root; ++i) {
    MATH_tdst_Matrix* local = OBJ_GetLocalMatrix(o);
    if (!local) break;
    MATH_tdst_Matrix r;
    // Each father's matrix goes on the right. For a bone B under a bone A, m becomes B, then B *
    // A, and the root's global matrix is the last factor. The product is built in r because m is
    // still being read.
    MATH_MulMatrixMatrix(&r, &m, local);
    m = r;
    o = OBJ_GetFather(o);
  }
  MATH_MulMatrixMatrix(out, &m, Global(root));
}

bool IsBoneObject(OBJ_tdst_GameObject* o) { return (o->ul_IdentityFlags & OBJ_C_IdentityFlag_Bone) != 0; }
}  // namespace

void AI_EvalFunc_OBJGetPosition_C(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out) {
  if (!object) {
    *out = MATH_tdst_Vector{0, 0, 0};
    return;
  }
  // Bones take the route through the chain, because the refresh further down works on the object's
  // own global matrix.
  if (IsBoneObject(object)) {
    MATH_tdst_Matrix m;
    BoneWorldMatrix(object, &m);
    *out = m.T;
    return;
  }
  OBJ_ComputeGlobalFromLocal(object);
  *out = Global(object)->T;
}

void AI_EvalFunc_OBJGetInitialPosition_C(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out) {
  *out = *OBJ_GetInitialPositionPtr(object);
}

void AI_EvalFunc_OBJSetPosition_C(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* position) {
  if (!object) return;
  // For the main actor, the pending portal is dropped before the new position is set.
  if (object == OBJ_gpst_MainActor) WOR_ForgetPendingPortal();
  ChangePosition(object, [&] { OBJ_SetTranslation(object, position); });
  // The roots are left alone while the event pass runs, unlike in the setters that call
  // UpdateRoots.
  if (!EVE_gb_WorldUpdate && HasAnimRoot(object)) ANI_UpdateRootMatrices(object, 3);
  MarkMoved(object);
}

void AI_EvalFunc_OBJSetPositionFromObject_C(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* source) {
  if (!object || !source) return;
  const bool child = IsChild(object);
  if (child) OBJ_ComputeGlobalFromLocal(source);
  OBJ_SetTranslation(object, &Global(source)->T);
  // Without this the local matrix would still hold the old place, and the next refresh of the
  // global matrix from it would put the object back.
  if (child) OBJ_ComputeLocalFromGlobal(object);
  UpdateRoots(object);
}

void AI_EvalFunc_OBJCopyMatrix_C(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* source) {
  if (!object || !source) return;
  const bool child = IsChild(object);
  if (child) OBJ_ComputeGlobalFromLocal(source);
  // Takes the whole matrix of the source, orientation included, where
  // AI_EvalFunc_OBJSetPositionFromObject_C takes the translation alone.
  OBJ_SetGlobalMatrix(object, Global(source));
  if (child) OBJ_ComputeLocalFromGlobal(object);
  UpdateRoots(object);
  MarkMoved(object);
}

void AI_EvalFunc_OBJMove_C(OBJ_tdst_GameObject* object, MATH_tdst_Vector* vector) {
  if (!object) return;
  // Scales the caller's vector in place. Inside an event only the share given by EventScale is
  // added.
  MATH_ScaleEqualVector(vector, EventScale());
  MATH_AddEqualVector(&Global(object)->T, vector);
  // The matrix may have had no translation before, so its type has to say that it has one now.
  Global(object)->lType |= MATH_Ci_Translation;
  MarkMoved(object);
}

void AI_EvalFunc_OBJMoveLocal_C(OBJ_tdst_GameObject* object, MATH_tdst_Vector* vector) {
  if (!object) return;
  MATH_ScaleEqualVector(vector, EventScale());
  MATH_tdst_Matrix* m = Global(object);
  MATH_tdst_Vector local;
  MATH_InvTransformVectorNoScale(&local, m, &m->T);
  MATH_AddEqualVector(&local, vector);
  MATH_tdst_Vector noScale = local;
  MATH_tdst_Matrix rotation;
  // The scale is left out on the way back, as it was on the way in, so the object's own scale does
  // not stretch the vector.
  MATH_CopyRotationNoScale(&rotation, m);
  MATH_RotateVector(&m->T, &rotation, &noScale);
  m->lType |= MATH_Ci_Translation;
  MarkMoved(object);
}

void AI_EvalFunc_OBJSetLocalMatrix_C(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* position,
                                     const MATH_tdst_Vector* xAxis, const MATH_tdst_Vector* sight,
                                     const MATH_tdst_Vector* zAxis) {
  // An object without a local matrix is left as it is.
  MATH_tdst_Matrix* local = object ? OBJ_GetLocalMatrix(object) : nullptr;
  if (!local) return;
  local->I = *xAxis;
  // The J axis points backwards, so a sight of (0,1,0) is stored as (0,-1,0). The sight getters
  // negate it again.
  MATH_NegVector(&local->J, sight);
  local->K = *zAxis;
  local->T = *position;
  local->lType |= MATH_Ci_Translation;
  // Must follow the writes to the axes, since the type has to describe the new contents.
  MATH_UpdateMatrixType(local);
  // Here the local matrix is the source and the global one is derived from it, the reverse of the
  // other setters.
  OBJ_ComputeGlobalFromLocal(object);
  if (MATH_tdst_Matrix* root = OBJ_pst_GetAnimRootMatrix(object)) *root = *local;
}

void AI_EvalFunc_OBJGetSight_C(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out) {
  if (IsBoneObject(object)) {
    MATH_tdst_Matrix m;
    BoneWorldMatrix(object, &m);
    MATH_NegVector(out, &m.J);
    return;
  }
  ChainIfChild(object);
  OBJ_GetSightVector(object, out);
}

void AI_EvalFunc_OBJGetInitialSight_C(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out) {
  // Matters when there is no initial matrix: OBJ_GetInitialMatrix then returns the global one,
  // which has to be current for a child.
  if (IsChild(object)) OBJ_ComputeGlobalFromLocal(object);
  MATH_NegVector(out, &OBJ_GetInitialMatrix(object)->J);
}

void AI_EvalFunc_OBJGetBanking_C(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out) {
  ChainIfChild(object);
  // The matrix carries the scale as well, so the axis is brought to length one before it is
  // returned.
  Normalized(out, &Global(object)->K);
}

void AI_EvalFunc_OBJGetHorizontal_C(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out) {
  ChainIfChild(object);
  Normalized(out, &Global(object)->I);
}

void AI_EvalFunc_OBJSetSight_C(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* sight) {
  if (!object) return;
  // No hint is passed for the remaining axes, unlike in AI_EvalFunc_OBJOrientBySight_C. A child
  // keeps its local translation.
  ChangeOrientation(object, true, [&](MATH_tdst_Matrix* m) { MATH_MakeSightMatrixKeep(m, sight, nullptr); });
  UpdateRoots(object);
}

void AI_EvalFunc_OBJOrientBySight_C(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* sight,
                                    const MATH_tdst_Vector* hint) {
  if (!object) return;
  ChangeOrientation(object, true, [&](MATH_tdst_Matrix* m) { MATH_MakeSightMatrixKeep(m, sight, hint); });
  UpdateRoots(object);
}

void AI_EvalFunc_OBJSetSightAndBanking_C(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* sight,
                                         const MATH_tdst_Vector* banking) {
  if (!object) return;
  // Each vector is judged by itself. A zero sight with a banking of (0,0,1) still banks the object
  // and keeps its sight; only when both are unusable does nothing change.
  const bool turns = IsDirection(sight), banks = IsDirection(banking);
  if (!turns && !banks) return;
  ChangeOrientation(object, true, [&](MATH_tdst_Matrix* m) {
    // Taken as a copy, because m->K belongs to the matrix that the next call rewrites.
    const MATH_tdst_Vector up = banks ? *banking : m->K;
    MATH_MakeUpMatrixKeep(m, turns ? sight : nullptr, &up);
  });
  UpdateRoots(object);
}

void AI_EvalFunc_OBJSetBanking_C(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* banking) {
  if (!object || !IsDirection(banking)) return;
  ChangeOrientation(object, true, [&](MATH_tdst_Matrix* m) { MATH_MakeUpMatrixKeep(m, nullptr, banking); });
  UpdateRoots(object);
}

void AI_EvalFunc_OBJSightToObject_C(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* target) {
  if (!object || !target) return;
  const bool child = IsChild(object);
  MATH_tdst_Matrix* local = child ? OBJ_GetLocalMatrix(object) : nullptr;
  // Saved for the same reason as in ChangeOrientation: the rebuild of the local matrix would
  // otherwise replace the child's offset.
  const MATH_tdst_Vector saved = local ? local->T : MATH_tdst_Vector{0, 0, 0};
  if (child) OBJ_ComputeGlobalFromLocal(object);
  MATH_tdst_Vector sight;
  // Runs from the object to the target: from (1,0,0) to (4,4,0) it is (3,4,0). It is not
  // normalized here.
  MATH_SubVector(&sight, &Global(target)->T, &Global(object)->T);
  MATH_MakeSightMatrixKeep(Global(object), &sight, &MATH_gst_BaseVectorK);
  if (child) {
    OBJ_ComputeLocalFromGlobal(object);
    local->T = saved;
  }
  UpdateRoots(object);
}

void AI_EvalFunc_OBJRotateLocalXYZ_C(OBJ_tdst_GameObject* object, MATH_tdst_Vector* angles) {
  RotateThree(object, angles, MATH_RotateLocalX, MATH_RotateLocalY, MATH_RotateLocalZ, true);
}
void AI_EvalFunc_OBJRotateLocalX_C(OBJ_tdst_GameObject* object, float angle) {
  RotateOne(object, angle, MATH_RotateLocalX, true);
}
void AI_EvalFunc_OBJRotateLocalY_C(OBJ_tdst_GameObject* object, float angle) {
  RotateOne(object, angle, MATH_RotateLocalY, true);
}
void AI_EvalFunc_OBJRotateLocalZ_C(OBJ_tdst_GameObject* object, float angle) {
  RotateOne(object, angle, MATH_RotateLocalZ, true);
}
void AI_EvalFunc_OBJRotateGlobalXYZ_C(OBJ_tdst_GameObject* object, MATH_tdst_Vector* angles) {
  RotateThree(object, angles, MATH_RotateGlobalX, MATH_RotateGlobalY, MATH_RotateGlobalZ, false);
}
void AI_EvalFunc_OBJRotateGlobalX_C(OBJ_tdst_GameObject* object, float angle) {
  RotateOne(object, angle, MATH_RotateGlobalX, false);
}
void AI_EvalFunc_OBJRotateGlobalY_C(OBJ_tdst_GameObject* object, float angle) {
  RotateOne(object, angle, MATH_RotateGlobalY, false);
}
void AI_EvalFunc_OBJRotateGlobalZ_C(OBJ_tdst_GameObject* object, float angle) {
  RotateOne(object, angle, MATH_RotateGlobalZ, false);
}

// The angle is applied whole even during an event, since EventScale plays no part here, unlike in
// RotateOne.
void AI_EvalFunc_OBJRotateAroundAxis_C(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* axis, float angle) {
  if (!object) return;
  const bool child = IsChild(object);
  if (child) OBJ_ComputeHierarchyMatrix(object, Global(object), true);
  MATH_tdst_Matrix r;
  std::memset(&r, 0, sizeof r);
  MATH_MakeRotationAxisAngle(&r, axis, angle, nullptr, 1);
  MATH_tdst_Matrix result;
  // The rotation is the left factor, the place a child's matrix has in BoneWorldMatrix, so it acts
  // before the object's own matrix and the axis is read in the object's axes. The product needs
  // its own storage because the global matrix is an operand.
  MATH_MulMatrixMatrix(&result, &r, Global(object));
  *Global(object) = result;
  if (MATH_tdst_Matrix* root = OBJ_pst_GetAnimRootMatrix(object)) {
    MATH_MulMatrixMatrix(&result, &r, root);
    *root = result;
  }
  if (child) OBJ_ComputeLocalFromGlobal(object);
}

// Returns the square, so limits must be squared too: a distance of 5 gives 25. The global matrices
// are read as they stand, with no refresh through the chain.
float AI_EvalFunc_OBJSqrDist_C(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* other) {
  const MATH_tdst_Vector& a = Global(object)->T;
  const MATH_tdst_Vector& b = Global(other)->T;
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return dx * dx + dy * dy + dz * dz;
}

float AI_EvalFunc_OBJSqrDistHorizontal_C(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* other) {
  const MATH_tdst_Vector& a = Global(object)->T;
  const MATH_tdst_Vector& b = Global(other)->T;
  // Height is ignored: (0,0,0) and (3,4,10) give 25 here and 125 in the full distance.
  const float dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy;
}

// Returns the distance to the point when it is seen and 0 when it is not, so the result serves as
// both test and measure. cosLimit is the cosine of the half angle: 0.5 accepts points less than 60
// degrees off the sight.
float AI_EvalFunc_OBJPointInSight_C(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* point, float cosLimit,
                                    float maxDistance, i32 bFlat) {
  MATH_tdst_Vector d;
  MATH_SubVector(&d, point, &Global(object)->T);
  // Done before the length is taken, so in flat mode maxDistance and the returned distance are
  // horizontal as well.
  if (bFlat) d.z = 0.0f;
  const float l = MATH_NormVector(&d);
  // A point exactly at the object has no direction. Leaving here also keeps the division below
  // from dividing by zero.
  if (l > maxDistance || l == 0.0f) return 0.0f;
  MATH_ScaleEqualVector(&d, 1.0f / l);
  MATH_tdst_Vector sight;
  OBJ_GetSightVector(object, &sight);
  if (bFlat) {
    sight.z = 0.0f;
    // Dropping z shortens the sight: (0.6,0,0.8) becomes (0.6,0,0). Without bringing it back to
    // (1,0,0), the product below could not exceed 0.6 even straight ahead.
    Normalized(&sight, &sight);
  }
  // The comparison is strict, so a point exactly on the limit is not seen.
  return MATH_DotProduct(&d, &sight) > cosLimit ? l : 0.0f;
}

// ---------------------------------------------------------------------------
// Handlers

#define H(name) AI_tdst_Node* AI_EvalFunc_##name(AI_tdst_Node* node)

namespace {

using VectorGetter = void (*)(OBJ_tdst_GameObject*, MATH_tdst_Vector*);

AI_tdst_Node* PushGot(AI_tdst_Node* node, VectorGetter get) {
  OBJ_tdst_GameObject* o = TakeApplied();
  MATH_tdst_Vector v{0, 0, 0};
  // The getters do not all check for null, so it is done here. A result is pushed in either case,
  // so the script still finds its vector.
  if (o) get(o, &v);
  PushVector(v);
  return Next(node);
}

AI_tdst_Node* TakeAngle(AI_tdst_Node* node, void (*rotate)(OBJ_tdst_GameObject*, float)) {
  OBJ_tdst_GameObject* o = TakeApplied();
  // The angle is taken even when there is no object, so it does not stay behind for the next node;
  // the rotate functions check for null themselves.
  rotate(o, AI_TakeFloat());
  return Next(node);
}

AI_tdst_Node* TakeAngles(AI_tdst_Node* node, void (*rotate)(OBJ_tdst_GameObject*, MATH_tdst_Vector*)) {
  OBJ_tdst_GameObject* o = TakeApplied();
  // A local copy, which the called function is free to scale in place.
  MATH_tdst_Vector v = TakeVector();
  rotate(o, &v);
  return Next(node);
}

// Reads of the local matrix: the object must have a hierarchy part; without
// one the zero vector is pushed.
AI_tdst_Node* PushLocal(AI_tdst_Node* node, int what) {
  OBJ_tdst_GameObject* o = TakeApplied();
  MATH_tdst_Matrix* local = o ? OBJ_GetLocalMatrix(o) : nullptr;
  MATH_tdst_Vector v{0, 0, 0};
  if (local) {
    // 0 is the position, 1 the sight, 2 the horizontal axis and any other value the banking. The
    // numbers must match those given by the OBJGetLocal handlers below.
    switch (what) {
      case 0: v = local->T; break;
      case 1: MATH_NegVector(&v, &local->J); break;
      case 2: Normalized(&v, &local->I); break;
      default: Normalized(&v, &local->K); break;
    }
  }
  PushVector(v);
  return Next(node);
}

}  // namespace

H(OBJGetPosition) { return PushGot(node, AI_EvalFunc_OBJGetPosition_C); }
H(OBJGetInitialPosition) { return PushGot(node, AI_EvalFunc_OBJGetInitialPosition_C); }
H(OBJGetSight) { return PushGot(node, AI_EvalFunc_OBJGetSight_C); }
H(OBJGetInitialSight) { return PushGot(node, AI_EvalFunc_OBJGetInitialSight_C); }
H(OBJGetBanking) { return PushGot(node, AI_EvalFunc_OBJGetBanking_C); }
H(OBJGetHorizontal) { return PushGot(node, AI_EvalFunc_OBJGetHorizontal_C); }
H(OBJGetLocalPosition) { return PushLocal(node, 0); }
H(OBJGetLocalSight) { return PushLocal(node, 1); }
H(OBJGetLocalHorizontal) { return PushLocal(node, 2); }
H(OBJGetLocalBanking) { return PushLocal(node, 3); }

H(OBJSetPosition) {
  OBJ_tdst_GameObject* o = TakeApplied();
  MATH_tdst_Vector v = TakeVector();
  AI_EvalFunc_OBJSetPosition_C(o, &v);
  return Next(node);
}

H(OBJSetPositionFromObject) {
  OBJ_tdst_GameObject* o = TakeApplied();
  AI_EvalFunc_OBJSetPositionFromObject_C(o, TakeObject());
  return Next(node);
}

H(OBJCopyMatrix) {
  OBJ_tdst_GameObject* o = TakeApplied();
  AI_EvalFunc_OBJCopyMatrix_C(o, TakeObject());
  return Next(node);
}

H(OBJRestoreInitialPosition) {
  if (OBJ_tdst_GameObject* o = TakeApplied()) OBJ_RestoreInitialPosition(o);
  return Next(node);
}

// The helper fits any function that takes an object and a vector it may modify; here the vector is
// a displacement.
H(OBJMove) { return TakeAngles(node, AI_EvalFunc_OBJMove_C); }
H(OBJMoveLocal) { return TakeAngles(node, AI_EvalFunc_OBJMoveLocal_C); }

H(OBJSetLocalMatrix) {
  OBJ_tdst_GameObject* o = TakeApplied();
  // Arguments come off in reverse: the z axis first and the position last. Each has its own
  // statement because C++ does not fix the order in which the arguments of one call are evaluated.
  MATH_tdst_Vector z = TakeVector();
  MATH_tdst_Vector sight = TakeVector();
  MATH_tdst_Vector x = TakeVector();
  MATH_tdst_Vector position = TakeVector();
  AI_EvalFunc_OBJSetLocalMatrix_C(o, &position, &x, &sight, &z);
  return Next(node);
}

H(OBJSetSight) {
  OBJ_tdst_GameObject* o = TakeApplied();
  MATH_tdst_Vector v = TakeVector();
  AI_EvalFunc_OBJSetSight_C(o, &v);
  return Next(node);
}

H(OBJOrientBySight) {
  OBJ_tdst_GameObject* o = TakeApplied();
  // The hint comes off before the sight, the reverse of the parameter order of the function called
  // below.
  MATH_tdst_Vector hint = TakeVector();
  MATH_tdst_Vector sight = TakeVector();
  AI_EvalFunc_OBJOrientBySight_C(o, &sight, &hint);
  return Next(node);
}

H(OBJSetSightAndBanking) {
  OBJ_tdst_GameObject* o = TakeApplied();
  // Banking first, then sight; swapping the two would exchange the directions without any error.
  MATH_tdst_Vector banking = TakeVector();
  MATH_tdst_Vector sight = TakeVector();
  AI_EvalFunc_OBJSetSightAndBanking_C(o, &sight, &banking);
  return Next(node);
}

H(OBJSetBanking) {
  OBJ_tdst_GameObject* o = TakeApplied();
  MATH_tdst_Vector v = TakeVector();
  AI_EvalFunc_OBJSetBanking_C(o, &v);
  return Next(node);
}

H(OBJSightToObject) {
  OBJ_tdst_GameObject* o = TakeApplied();
  AI_EvalFunc_OBJSightToObject_C(o, TakeObject());
  return Next(node);
}

H(OBJRotateLocalXYZ) { return TakeAngles(node, AI_EvalFunc_OBJRotateLocalXYZ_C); }
H(OBJRotateLocalX) { return TakeAngle(node, AI_EvalFunc_OBJRotateLocalX_C); }
H(OBJRotateLocalY) { return TakeAngle(node, AI_EvalFunc_OBJRotateLocalY_C); }
H(OBJRotateLocalZ) { return TakeAngle(node, AI_EvalFunc_OBJRotateLocalZ_C); }
H(OBJRotateGlobalXYZ) { return TakeAngles(node, AI_EvalFunc_OBJRotateGlobalXYZ_C); }
H(OBJRotateGlobalX) { return TakeAngle(node, AI_EvalFunc_OBJRotateGlobalX_C); }
H(OBJRotateGlobalY) { return TakeAngle(node, AI_EvalFunc_OBJRotateGlobalY_C); }
H(OBJRotateGlobalZ) { return TakeAngle(node, AI_EvalFunc_OBJRotateGlobalZ_C); }

H(OBJRotateAroundAxis) {
  OBJ_tdst_GameObject* o = TakeApplied();
  // The angle lies above the axis, so it is taken first.
  const float angle = AI_TakeFloat();
  MATH_tdst_Vector axis = TakeVector();
  AI_EvalFunc_OBJRotateAroundAxis_C(o, &axis, angle);
  return Next(node);
}

H(OBJSetScale) {
  OBJ_tdst_GameObject* o = TakeApplied();
  MATH_tdst_Vector v = TakeVector();
  if (o) OBJ_SetScale(o, &v);
  return Next(node);
}

H(OBJGetScale) {
  OBJ_tdst_GameObject* o = TakeApplied();
  // Starts at 1 on each axis, so a missing object reads as unscaled.
  MATH_tdst_Vector v{1, 1, 1};
  if (o) MATH_GetScale(&v, Global(o));
  PushVector(v);
  return Next(node);
}

H(OBJSetUniformScale) {
  OBJ_tdst_GameObject* o = TakeApplied();
  const float s = AI_TakeFloat();
  // Goes through ChangePosition so that a child's local matrix takes over the new scale; otherwise
  // the next refresh from it would undo the change.
  if (o) ChangePosition(o, [&] { OBJ_SetUniformScale(o, s); });
  return Next(node);
}

H(OBJGetMaxScale) {
  OBJ_tdst_GameObject* o = TakeApplied();
  MATH_tdst_Vector v{1, 1, 1};
  if (o) MATH_GetScale(&v, Global(o));
  // The largest of the three axes: a scale of (1,2,3) gives 3, and a missing object gives 1.
  AI_PushFloat(MATH_Max3(v.x, v.y, v.z));
  return Next(node);
}

H(OBJSqrDist) {
  OBJ_tdst_GameObject* o = TakeApplied();
  // The second object is taken while the arguments are evaluated, hence before the result is
  // pushed.
  AI_PushFloat(AI_EvalFunc_OBJSqrDist_C(o, TakeObject()));
  return Next(node);
}

H(OBJSqrDistHorizontal) {
  OBJ_tdst_GameObject* o = TakeApplied();
  AI_PushFloat(AI_EvalFunc_OBJSqrDistHorizontal_C(o, TakeObject()));
  return Next(node);
}

H(OBJPointInSight) {
  OBJ_tdst_GameObject* o = TakeApplied();
  // The flat flag is on top, then the distance, the cosine and the point. The two floats have the
  // same type, so only this order tells them apart.
  const i32 flat = AI_TakeInt();
  const float maxDistance = AI_TakeFloat();
  const float cosLimit = AI_TakeFloat();
  MATH_tdst_Vector point = TakeVector();
  AI_PushFloat(AI_EvalFunc_OBJPointInSight_C(o, &point, cosLimit, maxDistance, flat));
  return Next(node);
}
