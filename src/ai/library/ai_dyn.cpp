/*
 * Reads and writes the dynamics of a game object for scripts and for C++ callers. The small lookup
 * helpers go from the object to its body, its dynamics part and then one of the optional records,
 * giving null where a link is missing. The _C functions build on them and mostly turn a missing
 * record into a zero result or no action. The handlers at the end take their arguments from the
 * script, then the applied object, call a _C function or write the field themselves, push a result
 * if there is one and return the next node. All state lives in the object's records; this code
 * keeps none of its own.
 */
#include "ai/library/ai_dyn.h"

#include <bit>
#include <cmath>

#include "ai/library/ai_frame.h"
#include "base/log/log.h"
#include "collision/dyn/dyn.h"
#include "engine/obj/obj.h"

using namespace ailib;

namespace {

// Finite and just under the largest float, so comparing a speed with it works as with an ordinary
// limit that is not reached in practice.
constexpr float kUnlimited = 3.4028222e38f;
// The answer of the vector getters when the record they read is absent.
constexpr MATH_tdst_Vector kZero{0.0f, 0.0f, 0.0f};

// The first step of the other lookups. The pointer is borrowed: the body keeps ownership, so it
// must not be freed or kept beyond the body's life.
DYN_tdst_Dynamics* DynOf(OBJ_tdst_GameObject* o) {
  if (!o || !o->pst_Body) return nullptr;
  return o->pst_Body->pst_Dyna.get();
}

// The forces record when flag 0x4 is set.
DYN_tdst_Forces* ForcesOf(OBJ_tdst_GameObject* o) {
  // The flag decides, not just the pointer: a record that exists while the flag is clear counts as
  // absent, and setters that come through here leave it untouched.
  DYN_tdst_Dynamics* d = DynOf(o);
  if (!d || !(d->ul_DynFlags & DYN_C_HasForces)) return nullptr;
  return d->pst_Forces.get();
}

// Goes by the presence of the record alone; no dynamics flag is tested, unlike ForcesOf.
DYN_tdst_RigidBody* RotationOf(OBJ_tdst_GameObject* o) {
  DYN_tdst_Dynamics* d = DynOf(o);
  return d ? d->pst_RigidBody.get() : nullptr;
}

DYN_tdst_ContactParams* CoefsOf(OBJ_tdst_GameObject* o) {
  DYN_tdst_Dynamics* d = DynOf(o);
  return d ? d->pst_ContactParams.get() : nullptr;
}

DYN_tdst_Path* RailOf(OBJ_tdst_GameObject* o) {
  DYN_tdst_Dynamics* d = DynOf(o);
  return d ? d->pst_Path.get() : nullptr;
}

// Needs a non-null dynamics part, so callers check it first. A position held by the dynamics part
// takes precedence over the object's own.
MATH_tdst_Vector* PositionOf(OBJ_tdst_GameObject* o, DYN_tdst_Dynamics* d) {
  return d->pst_X ? d->pst_X.get() : OBJ_pst_GetPosition(o);
}

}  // namespace

// ---------------------------------------------------------------------------
// Motion state and forces.

i32 AI_EvalFunc_DYNGetFlags_C(OBJ_tdst_GameObject* object) {
  // A result of 0 means either no dynamics part or no flag set; the caller can't tell which.
  DYN_tdst_Dynamics* d = DynOf(object);
  return d ? static_cast<i32>(d->ul_DynFlags) : 0;
}

// Returns -1 without an object, 0 without dynamics, otherwise the new flags. Bits are cleared
// before others are set, so a bit in both masks ends up set: old 0x6 with set 0x1 and clear 0x2
// gives 0x5.
i32 AI_EvalFunc_DYNSetFlags_C(OBJ_tdst_GameObject* object, i32 set, i32 clear) {
  if (!object) return -1;
  DYN_tdst_Dynamics* d = DynOf(object);
  if (!d) return 0;
  const u32 old = d->ul_DynFlags;
  const u32 n = static_cast<u32>(set) | (old & ~static_cast<u32>(clear));
  // Takes the old flags as well as the new, which is why they were saved before the change. The
  // rotation centre is updated after this call, so that it sees the new flags.
  DYN_SetDynamicsFlags(d, n, old);
  DYN_UpdateRotationCentre(object);
  return static_cast<i32>(n);
}

// Changes the one bit directly, without the DYN_SetDynamicsFlags call and rotation centre update
// that DYNSetFlags makes.
i32 AI_EvalFunc_DYNActivate_C(OBJ_tdst_GameObject* object) {
  DYN_tdst_Dynamics* d = DynOf(object);
  if (!d) return 0;
  d->ul_DynFlags |= DYN_C_Awake;
  return 1;
}

// Returns 1 even when there is no dynamics part, unlike DYNActivate, so the result does not show
// whether anything changed.
i32 AI_EvalFunc_DYNDeactivate_C(OBJ_tdst_GameObject* object) {
  if (DYN_tdst_Dynamics* d = DynOf(object)) d->ul_DynFlags &= ~DYN_C_Awake;
  return 1;
}

i32 AI_EvalFunc_DYNSetSpeed_C(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* speed) {
  if (DYN_tdst_Dynamics* d = DynOf(object)) DYN_SetSpeedFromVector(d, speed);
  return 1;
}

void AI_EvalFunc_DYNGetSpeed_C(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out) {
  DYN_tdst_Dynamics* d = DynOf(object);
  if (d) AI_GetDynSpeed(d, out);
  else *out = kZero;
}

// Without dynamics the speed getter gives the null vector, so the length comes out as 0.
float AI_EvalFunc_DYNGetSpeedNorm_C(OBJ_tdst_GameObject* object) {
  MATH_tdst_Vector v;
  AI_EvalFunc_DYNGetSpeed_C(object, &v);
  return MATH_NormVector(&v);
}

void AI_EvalFunc_DYNSetSpeedNorm_C(OBJ_tdst_GameObject* object, float length) {
  DYN_SetSpeedNorm(DynOf(object), length);
}

// Keeps the length of the speed and replaces its direction by the object's negated Y axis. A speed
// of (3, 4, 0) with a Y axis of (0, 1, 0) becomes (0, -5, 0).
void AI_EvalFunc_DYNTurnSpeedAlongNegY_C(OBJ_tdst_GameObject* object) {
  DYN_tdst_Dynamics* d = DynOf(object);
  if (!d || !object->pst_Matrix) return;
  MATH_tdst_Vector s;
  AI_GetDynSpeed(d, &s);
  const float length = MATH_NormVector(&s);
  MATH_tdst_Vector dir;
  MATH_NegVector(&dir, &OBJ_pst_GetAbsoluteMatrix(object)->J);
  // A null axis has no direction and can't be normalised, so the speed stays as it was.
  // Normalising also removes any scale in the matrix, which would otherwise change the length.
  if (MATH_SqrNormVector(&dir) == 0.0f) return;
  MATH_NormalizeEqualVector(&dir);
  MATH_ScaleEqualVector(&dir, length);
  DYN_SetSpeedFromVector(d, &dir);
}

i32 AI_EvalFunc_DYNSetMass_C(OBJ_tdst_GameObject* object, float mass) {
  DYN_tdst_Dynamics* d = DynOf(object);
  if (!d) return 0;
  // A mass of 0 or less (or not a number) would give the step an infinite
  // inverse mass: refused, the mass stays.
  if (!(mass > 0.0f) || !std::isfinite(mass)) {
    // Infinity is refused as well, since its inverse would be 0. The negated comparison above is
    // what catches a value that is not a number, because every ordered comparison with one is
    // false.
    LOG_Printf("[Error] AI_EvalFunc_DYNSetMass_C() - mass %g refused\n", static_cast<double>(mass));
    return 0;
  }
  // Only the inverse is stored: a mass of 4 becomes 0.25, and the DYNGetMass handler inverts it
  // again.
  d->f_InvMass = 1.0f / mass;
  return 1;
}

void AI_EvalFunc_DYNSetGravity_C(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* gravity) {
  if (DYN_tdst_Forces* f = ForcesOf(object)) f->st_Gravity = *gravity;
}

void AI_EvalFunc_DYNGetGravity_C(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out) {
  DYN_tdst_Forces* f = ForcesOf(object);
  *out = f ? f->st_Gravity : kZero;
}

// Replaces all three friction components and reports 0 when there is no active forces record.
i32 AI_EvalFunc_DYNSetForcesVector_C(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* friction) {
  DYN_tdst_Forces* f = ForcesOf(object);
  if (!f) return 0;
  f->st_Friction = *friction;
  return 1;
}

void AI_EvalFunc_DYNGetFrictionVector_C(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out) {
  DYN_tdst_Forces* f = ForcesOf(object);
  *out = f ? f->st_Friction : kZero;
}

// Changes the x component only, leaving y and z alone, and returns 1 even when nothing was
// written.
i32 AI_EvalFunc_DYNSetFriction_C(OBJ_tdst_GameObject* object, float k) {
  if (DYN_tdst_Forces* f = ForcesOf(object)) f->st_Friction.x = k;
  return 1;
}

void AI_EvalFunc_DYNSetMaxHorizSpeed_C(OBJ_tdst_GameObject* object, float limit) {
  if (DYN_tdst_Dynamics* d = DynOf(object)) d->f_SpeedLimitHoriz = limit;
}

// The speed that takes the object to the target under its gravity, over an
// apex at the given height above the higher of the two points. A flight
// time of 0 (height 0 and the target level with the start) or no gravity
// changes nothing.
void AI_EvalFunc_DYNSetBallisticSpeed_C(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* target, float height) {
  DYN_tdst_Dynamics* d = DynOf(object);
  DYN_tdst_Forces* f = ForcesOf(object);
  if (!d || !f) return;
  // The strength of gravity, and below it the unit vector u pointing against it. Gravity (0, 0,
  // -10) gives g = 10 and u = (0, 0, 1), so "up" here follows gravity rather than a fixed axis.
  const float g = MATH_NormVector(&f->st_Gravity);
  if (!(g > 0.0f)) return;
  MATH_tdst_Vector u;
  MATH_ScaleVector(&u, &f->st_Gravity, -1.0f / g);
  const MATH_tdst_Vector p = *PositionOf(object, d);
  // A negative height counts as 0. The apex then lies no lower than either point, which keeps the
  // square roots below real.
  const float h = height < 0.0f ? 0.0f : height;
  MATH_tdst_Vector displacement;
  MATH_SubVector(&displacement, target, &p);
  // A positive dot product means the target is higher than the start, so the apex is measured from
  // the target; otherwise from the start.
  MATH_tdst_Vector apex = MATH_DotProduct(&displacement, &u) > 0.0f ? *target : p;
  MATH_AddScaleVector(&apex, &apex, &u, h);
  MATH_tdst_Vector a, b;
  MATH_SubVector(&a, &apex, &p);
  MATH_SubVector(&b, &apex, target);
  // h1 is the climb from start to apex and h2 the drop from apex to target, both measured along u.
  const float h1 = MATH_DotProduct(&a, &u);  // (P - A) . (-u)
  const float h2 = MATH_DotProduct(&b, &u);
  // Time to climb h1 plus time to fall h2. With g = 10 and h1 = h2 = 5, t is 2 and the launch
  // speed w below is 10. For a target 15 higher and a height of 5, h1 = 20 and h2 = 5 give t = 3
  // and w = 20.
  const float t = std::sqrt(2.0f / g) * (std::sqrt(h1) + std::sqrt(h2));
  // The last way out before anything is written, so a refused jump leaves forces, limits and speed
  // intact. The negated test also stops a time that is not a number.
  if (!(t > 0.0f)) return;
  const float w = std::sqrt(2.0f * g * h1);

  // The arc assumes gravity alone, so drive force, friction and both speed limits are lifted
  // first. They stay that way after the landing unless the caller sets them again; the base force
  // is not touched.
  f->st_Force = kZero;
  f->st_Friction = kZero;
  d->f_SpeedLimitHoriz = kUnlimited;
  d->f_SpeedLimitVert = kUnlimited;
  MATH_tdst_Vector speed;
  // Shortcut for up along Z, within a small tolerance: the part across u is then just x and y. A
  // displacement of (6, 0, 0) with t = 2 and w = 10 gives (3, 0, 10).
  if (std::fabs(u.x) < 0.0001f && std::fabs(u.y) < 0.0001f && std::fabs(u.z - 1.0f) < 0.0001f) {
    speed = MATH_tdst_Vector{displacement.x / t, displacement.y / t, w};
  } else {
    // Across u: the displacement less its part along u, over the time.
    MATH_AddScaleVector(&speed, &displacement, &u, -MATH_DotProduct(&displacement, &u));
    MATH_ScaleEqualVector(&speed, 1.0f / t);
    MATH_AddScaleVector(&speed, &speed, &u, w);
  }
  DYN_SetSpeedFromVector(d, &speed);
}

// ---------------------------------------------------------------------------
// Rotation, coefficients, rail, stop point and the extra values.

void AI_EvalFunc_DYNGetTorque_C(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out) {
  DYN_tdst_RigidBody* r = RotationOf(object);
  *out = r ? r->st_Torque : kZero;
}

// Writes the same field as DYNSetTurn_C, so each of the two setters overwrites the other's value.
void AI_EvalFunc_DYNSetAngularMomentum_C(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* value) {
  if (DYN_tdst_RigidBody* r = RotationOf(object)) r->st_AngularVector = *value;
}

void AI_EvalFunc_DYNGetAngularMomentum_C(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out) {
  DYN_tdst_RigidBody* r = RotationOf(object);
  *out = r ? r->st_AngularVector : kZero;
}

// The point is in the object's axes, the impulse in world axes. The arm from the centre of mass is
// brought into world axes and crossed with the impulse: arm (1, 0, 0) and impulse (0, 0, 2) add
// (0, -2, 0). An impulse at the centre of mass adds no turn, and the linear speed is not changed
// in either case.
void AI_EvalFunc_DYNAddAngularImpulse_C(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* point,
                                        const MATH_tdst_Vector* impulse) {
  DYN_tdst_RigidBody* r = RotationOf(object);
  if (!r || !object->pst_Matrix) return;
  MATH_tdst_Vector local, arm, turn;
  MATH_SubVector(&local, point, &r->st_CentreOfMass);
  MATH_TransformVector(&arm, OBJ_pst_GetAbsoluteMatrix(object), &local);
  MATH_CrossProduct(&turn, &arm, impulse);
  MATH_AddEqualVector(&r->st_AngularVector, &turn);
}

// Clears first and sets second, so a bit in both masks ends up set. DYNSetForcesFlags_C does the
// same to the same word.
void AI_EvalFunc_DYNSetRotationFlags_C(OBJ_tdst_GameObject* object, i32 set, i32 clear) {
  if (DYN_tdst_RigidBody* r = RotationOf(object))
    r->ul_Flags = static_cast<u32>(set) | (r->ul_Flags & ~static_cast<u32>(clear));
}

// The value is the f_Slide field, the one the DYNSetCoef1 and DYNGetCoef1 handlers work on.
void AI_EvalFunc_DYNSetPartWord_C(OBJ_tdst_GameObject* object, float value) {
  if (DYN_tdst_ContactParams* c = CoefsOf(object)) c->f_Slide = value;
}

// Sets the field that the DYNGetParam2 handler reads back.
void AI_EvalFunc_DYNSetExtraWord_C(OBJ_tdst_GameObject* object, float value) {
  if (DYN_tdst_Dynamics* d = DynOf(object)) d->f_SweepLength = value;
}

void AI_EvalFunc_DYNSetExtraVector_C(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* value) {
  if (DYN_tdst_Dynamics* d = DynOf(object)) d->st_SweepVector = *value;
}

void AI_EvalFunc_DYNGetExtraVector_C(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out) {
  DYN_tdst_Dynamics* d = DynOf(object);
  *out = d ? d->st_SweepVector : kZero;
}

// Reads the force that the DYNSetExtraForce handler stores, not the drive force, which is a
// separate field.
void AI_EvalFunc_DYNGetExternalVector_C(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out) {
  DYN_tdst_Forces* f = ForcesOf(object);
  *out = f ? f->st_BaseForce : kZero;
}

// Despite its general name this sets only the angular limit of the rigid body; the
// DYNSetMaxAngularMomentum handler ends here.
void AI_EvalFunc_DYNSetDynamicsParam_C(OBJ_tdst_GameObject* object, float value) {
  if (DYN_tdst_RigidBody* r = RotationOf(object)) r->f_AngularLimit = value;
}

// The position once the object is turned upright about its rotation centre:
// a quarter turn about the local Y or X axis or a half turn about X, by
// which axis points most up or down.
namespace {

// The turn about the rigid body's centre of mass (object axes) that brings
// the object's most vertical axis up; false when its Z axis already points
// up or without a rotation record.
bool UprightTurn(const MATH_tdst_Matrix* m, const DYN_tdst_RigidBody* r, MATH_tdst_Matrix* turn) {
  // The turn is written only when the result is true, so callers must not read it after false. The
  // angle is a whole quarter or half turn, not the exact lean: a body leaning 80 degrees to one
  // side ends 10 degrees off upright.
  if (!r) return false;
  constexpr float kQuarter = 1.5707964f;
  constexpr float kHalf = 3.1415927f;
  // The world Z component of each object axis, showing how far that axis points up (positive) or
  // down (negative).
  const float xz = m->I.z, yz = m->J.z, zz = m->K.z;
  MATH_tdst_Vector axis{1.0f, 0.0f, 0.0f};
  float angle = 0.0f;
  // Picks the axis with the largest of the three values. The comparisons are strict, so X loses a
  // tie with Y, and either loses a tie with Z. An X axis straight up (xz = 1) gives a quarter turn
  // about Y; a Y axis straight down (yz = -1) gives a positive quarter turn about X.
  if (std::fabs(yz) < std::fabs(xz)) {
    if (std::fabs(zz) < std::fabs(xz)) {
      axis = MATH_tdst_Vector{0.0f, 1.0f, 0.0f};
      angle = xz >= 0.0f ? kQuarter : -kQuarter;
    } else if (zz < 0.0f) {
      angle = kHalf;
    }
  } else {
    if (std::fabs(zz) < std::fabs(yz)) angle = yz >= 0.0f ? -kQuarter : kQuarter;
    else if (zz < 0.0f) angle = kHalf;
  }
  // The exact comparison works because the angle is either the untouched 0 or one of the
  // constants, not a computed value.
  if (angle == 0.0f) return false;
  MATH_SetIdentityMatrix(turn);
  // Turning about the centre of mass instead of the origin gives the turn a translation, which the
  // upright position below is taken from.
  MATH_MakeRotationAboutPoint(turn, &r->st_CentreOfMass, &axis, angle, nullptr, 1);
  return true;
}

}  // namespace

void AI_EvalFunc_COLGetUprightPosition_C(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out) {
  if (!object || !object->pst_Matrix) {
    *out = kZero;
    return;
  }
  const MATH_tdst_Matrix* m = OBJ_pst_GetAbsoluteMatrix(object);
  *out = m->T;
  MATH_tdst_Matrix turn;
  // The turn moves the object's origin to turn.T in its own axes, and the object's matrix takes
  // that to the world. For an object upside down at height 5 with its centre of mass at local (0,
  // 0, 1), the half turn gives (0, 0, 2) and so height 3; the centre stays at height 4. Without a
  // turn the current position stands. The object itself is not moved.
  if (UprightTurn(m, RotationOf(object), &turn)) MATH_TransformVertex(out, m, &turn.T);
}

// ---------------------------------------------------------------------------
// The rigid body's turn, its flags, standing up and the tipping services.

void AI_EvalFunc_DYNGetTurn_C(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out) {
  // Returns the same field as DYNGetAngularMomentum_C.
  DYN_tdst_RigidBody* r = RotationOf(object);
  *out = r ? r->st_AngularVector : kZero;
}

void AI_EvalFunc_DYNSetTurn_C(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* turn) {
  if (DYN_tdst_RigidBody* r = RotationOf(object)) r->st_AngularVector = *turn;
}

void AI_EvalFunc_DYNTurnUpright_C(OBJ_tdst_GameObject* object) {
  if (!object || !object->pst_Matrix) return;
  MATH_tdst_Matrix* m = object->pst_Matrix.get();
  MATH_tdst_Matrix turn;
  if (!UprightTurn(m, RotationOf(object), &turn)) return;
  // The turn in the object's axes first, then the object's matrix: the
  // centre of mass keeps its world place.
  MATH_tdst_Matrix turned;
  // The product goes into a separate matrix because the object's matrix is still being read as an
  // operand; it is copied over once complete.
  MATH_MulMatrixMatrix(&turned, &turn, m);
  // The result holds a rotation and a translation whatever the old type said, so both bits are
  // added. The scale bit is carried over only if the object's matrix had it.
  turned.lType |= MATH_Ci_Rotation | MATH_Ci_Translation | (m->lType & MATH_Ci_Scale);
  *m = turned;
}

void AI_EvalFunc_DYNSetForcesFlags_C(OBJ_tdst_GameObject* object, i32 set, i32 clear) {
  if (DYN_tdst_RigidBody* r = RotationOf(object))
    r->ul_Flags = static_cast<u32>(set) | (r->ul_Flags & ~static_cast<u32>(clear));
}

void AI_EvalFunc_DYNSettleOnGround_C(OBJ_tdst_GameObject* object) {
  if (object) DYN_StartTipping(object);
}

// Answers 0 without dynamics; otherwise the result is passed on from DYN_TipOverEdge, which does
// the test and the push in one call.
i32 AI_EvalFunc_COLOverhangs_C(OBJ_tdst_GameObject* object, float push, float turn) {
  if (!object || !DynOf(object)) return 0;
  return DYN_TipOverEdge(object, push, turn);
}

// ---------------------------------------------------------------------------
// Handlers

#define H(name) AI_tdst_Node* AI_EvalFunc_##name(AI_tdst_Node* node)

namespace {

// Handlers of a vector result computed by a C routine.
template <void (*F)(OBJ_tdst_GameObject*, MATH_tdst_Vector*)>
AI_tdst_Node* PushVectorOf(AI_tdst_Node* node) {
  // Left uninitialised, so the routine given as F has to write its output on every path. The
  // getters used here do so by falling back to the null vector.
  MATH_tdst_Vector v;
  F(TakeApplied(), &v);
  PushVector(v);
  return Next(node);
}

}  // namespace

// Arguments are taken in the reverse of their listed order, each in its own statement because C++
// does not fix the order in which call arguments are evaluated. They are taken before the object
// is checked, so the script's values are used up even when there is nothing to act on.
H(DYNSetSpeedTarget) {
  const float time = AI_TakeFloat();
  const MATH_tdst_Vector target = TakeVector();
  DYN_tdst_Dynamics* d = DynOf(TakeApplied());
  i32 r = 0;
  if (d) {
    float k;
    MATH_tdst_Vector force;
    // Only the return value goes to the script; the coefficient and force handed back through k
    // and force are dropped here.
    r = DYN_SetApproachParams(d, &k, &force, &target, time);
  }
  AI_PushInt(r);
  return Next(node);
}
H(DYNSetSpeed) {
  const MATH_tdst_Vector v = TakeVector();
  AI_PushInt(AI_EvalFunc_DYNSetSpeed_C(TakeApplied(), &v));
  return Next(node);
}
H(DYNGetSpeed) { return PushVectorOf<AI_EvalFunc_DYNGetSpeed_C>(node); }
// The clear mask comes off first, then the set mask. Swapping the two lines would exchange their
// meaning for every script.
H(DYNSetFlags) {
  const i32 clear = AI_TakeInt();
  const i32 set = AI_TakeInt();
  AI_PushInt(AI_EvalFunc_DYNSetFlags_C(TakeApplied(), set, clear));
  return Next(node);
}
H(DYNActivate) {
  AI_PushInt(AI_EvalFunc_DYNActivate_C(TakeApplied()));
  return Next(node);
}
H(DYNDeactivate) {
  AI_PushInt(AI_EvalFunc_DYNDeactivate_C(TakeApplied()));
  return Next(node);
}
H(DYNSetGravity) {
  const MATH_tdst_Vector v = TakeVector();
  AI_EvalFunc_DYNSetGravity_C(TakeApplied(), &v);
  return Next(node);
}
H(DYNSetDriveForce) {
  const MATH_tdst_Vector v = TakeVector();
  DYN_tdst_Dynamics* d = DynOf(TakeApplied());
  // Tests for the record itself and not flag 0x4, so a drive force can be stored while the flag is
  // clear. The extra force below does need the flag.
  if (d && d->pst_Forces) d->pst_Forces->st_Force = v;
  return Next(node);
}
H(DYNSetExtraForce) {
  const MATH_tdst_Vector v = TakeVector();
  if (DYN_tdst_Forces* f = ForcesOf(TakeApplied())) f->st_BaseForce = v;
  return Next(node);
}
H(DYNSetFrictionForMaxSpeed) {
  const float speed = AI_TakeFloat();
  DYN_tdst_Forces* f = ForcesOf(TakeApplied());
  // Chooses the linear friction at which friction balances the drive force at the wanted speed: a
  // force of length 20 and a speed of 5 give 4, and 4 * 5 = 20. The force is read now, so it must
  // be set first, and a later change of force needs another call.
  if (f) f->st_Friction.x = MATH_NormVector(&f->st_Force) / speed;
  AI_PushInt(f ? 1 : 0);
  return Next(node);
}
H(DYNSetFriction) {
  const float k = AI_TakeFloat();
  AI_PushInt(AI_EvalFunc_DYNSetFriction_C(TakeApplied(), k));
  return Next(node);
}
H(DYNGetSpeedNorm) {
  AI_PushFloat(AI_EvalFunc_DYNGetSpeedNorm_C(TakeApplied()));
  return Next(node);
}
H(DYNSetSpeedNorm) {
  const float length = AI_TakeFloat();
  AI_EvalFunc_DYNSetSpeedNorm_C(TakeApplied(), length);
  return Next(node);
}
H(DYNGetMaxHorizSpeed) {
  DYN_tdst_Dynamics* d = DynOf(TakeApplied());
  AI_PushFloat(d ? d->f_SpeedLimitHoriz : 0.0f);
  return Next(node);
}
// Sets the horizontal and vertical limits to one value; the two handlers further down set them
// separately.
H(DYNSetMaxSpeed) {
  const float limit = AI_TakeFloat();
  if (DYN_tdst_Dynamics* d = DynOf(TakeApplied())) d->f_SpeedLimitHoriz = d->f_SpeedLimitVert = limit;
  return Next(node);
}
// The bits are pushed in place, not shifted down, so the value can be handed back to
// DYNSetFlags1011 as it is.
H(DYNGetFlags1011) {
  AI_PushInt(AI_EvalFunc_DYNGetFlags_C(TakeApplied()) & static_cast<i32>(DYN_C_TurnRateMask));
  return Next(node);
}
H(DYNSetFlags1011) {
  const u32 bits = static_cast<u32>(AI_TakeInt());
  // Bits outside the mask are ignored in the argument and kept in the flags, so a script can't
  // disturb other flags through this handler.
  if (DYN_tdst_Dynamics* d = DynOf(TakeApplied()))
    d->ul_DynFlags = (d->ul_DynFlags & ~DYN_C_TurnRateMask) | (bits & DYN_C_TurnRateMask);
  return Next(node);
}
H(DYNSetRailSegment) {
  const MATH_tdst_Vector b = TakeVector();
  const MATH_tdst_Vector a = TakeVector();
  // A segment needs only its two end points, so the third vector and the scale are passed as zero.
  DYN_SetPath(RailOf(TakeApplied()), DYN_C_PathSegment, &a, &b, &kZero, 0.0f);
  return Next(node);
}
H(DYNSetRailParabola) {
  const float scale = AI_TakeFloat();
  const MATH_tdst_Vector c = TakeVector();
  const MATH_tdst_Vector b = TakeVector();
  const MATH_tdst_Vector a = TakeVector();
  DYN_SetPath(RailOf(TakeApplied()), DYN_C_PathParabola, &a, &b, &c, scale);
  return Next(node);
}
H(DYNSetFrictionVector) {
  const MATH_tdst_Vector v = TakeVector();
  AI_PushInt(AI_EvalFunc_DYNSetForcesVector_C(TakeApplied(), &v));
  return Next(node);
}
H(DYNGetFrictionVector) { return PushVectorOf<AI_EvalFunc_DYNGetFrictionVector_C>(node); }
H(DYNGetFriction) {
  DYN_tdst_Forces* f = ForcesOf(TakeApplied());
  AI_PushFloat(f ? f->st_Friction.x : 0.0f);
  return Next(node);
}
// The script gets 0 both for a refused mass and for an object without dynamics.
H(DYNSetMass) {
  const float mass = AI_TakeFloat();
  AI_PushInt(AI_EvalFunc_DYNSetMass_C(TakeApplied(), mass));
  return Next(node);
}
H(DYNGetMass) {
  DYN_tdst_Dynamics* d = DynOf(TakeApplied());
  AI_PushFloat(d ? 1.0f / d->f_InvMass : 0.0f);
  return Next(node);
}
H(DYNSetBallisticSpeed) {
  const float height = AI_TakeFloat();
  const MATH_tdst_Vector target = TakeVector();
  AI_EvalFunc_DYNSetBallisticSpeed_C(TakeApplied(), &target, height);
  return Next(node);
}
H(DYNSetTorque) {
  const MATH_tdst_Vector v = TakeVector();
  if (DYN_tdst_RigidBody* r = RotationOf(TakeApplied())) r->st_Torque = v;
  return Next(node);
}
H(DYNGetTorque) { return PushVectorOf<AI_EvalFunc_DYNGetTorque_C>(node); }
H(DYNSetAngularMomentum) {
  const MATH_tdst_Vector v = TakeVector();
  AI_EvalFunc_DYNSetAngularMomentum_C(TakeApplied(), &v);
  return Next(node);
}
H(DYNGetAngularMomentum) { return PushVectorOf<AI_EvalFunc_DYNGetAngularMomentum_C>(node); }
H(DYNSetMaxAngularMomentum) {
  const float limit = AI_TakeFloat();
  AI_EvalFunc_DYNSetDynamicsParam_C(TakeApplied(), limit);
  return Next(node);
}
H(DYNGetMaxAngularMomentum) {
  DYN_tdst_RigidBody* r = RotationOf(TakeApplied());
  AI_PushFloat(r ? r->f_AngularLimit : 0.0f);
  return Next(node);
}
H(DYNSetCoef1) {
  const float v = AI_TakeFloat();
  AI_EvalFunc_DYNSetPartWord_C(TakeApplied(), v);
  return Next(node);
}
H(DYNGetCoef1) {
  DYN_tdst_ContactParams* c = CoefsOf(TakeApplied());
  AI_PushFloat(c ? c->f_Slide : 0.0f);
  return Next(node);
}
H(DYNSetCoef0) {
  const float v = AI_TakeFloat();
  if (DYN_tdst_ContactParams* c = CoefsOf(TakeApplied())) c->f_Rebound = v;
  return Next(node);
}
H(DYNGetCoef0) {
  DYN_tdst_ContactParams* c = CoefsOf(TakeApplied());
  AI_PushFloat(c ? c->f_Rebound : 0.0f);
  return Next(node);
}
H(DYNSetCoef2) {
  const float v = AI_TakeFloat();
  if (DYN_tdst_ContactParams* c = CoefsOf(TakeApplied())) c->f_SlopeCos1 = v;
  return Next(node);
}
H(DYNGetCoef2) {
  DYN_tdst_ContactParams* c = CoefsOf(TakeApplied());
  AI_PushFloat(c ? c->f_SlopeCos1 : 0.0f);
  return Next(node);
}
H(DYNSetCoef3) {
  const float v = AI_TakeFloat();
  if (DYN_tdst_ContactParams* c = CoefsOf(TakeApplied())) c->f_SlopeCos2 = v;
  return Next(node);
}
H(DYNGetCoef3) {
  DYN_tdst_ContactParams* c = CoefsOf(TakeApplied());
  AI_PushFloat(c ? c->f_SlopeCos2 : 0.0f);
  return Next(node);
}
H(DYNSetCoef4) {
  const float v = AI_TakeFloat();
  // Keeps the bit pattern of the float in an integer word, without converting the number: 1.0 is
  // stored as 0x3F800000. A reader has to cast the bits back to get the value.
  if (DYN_tdst_ContactParams* c = CoefsOf(TakeApplied())) c->ul_Word = std::bit_cast<u32>(v);
  return Next(node);
}
H(DYNGetMaxVertSpeed) {
  DYN_tdst_Dynamics* d = DynOf(TakeApplied());
  AI_PushFloat(d ? d->f_SpeedLimitVert : 0.0f);
  return Next(node);
}
H(DYNSetMaxHorizSpeed) {
  const float limit = AI_TakeFloat();
  AI_EvalFunc_DYNSetMaxHorizSpeed_C(TakeApplied(), limit);
  return Next(node);
}
H(DYNSetMaxVertSpeed) {
  const float limit = AI_TakeFloat();
  if (DYN_tdst_Dynamics* d = DynOf(TakeApplied())) d->f_SpeedLimitVert = limit;
  return Next(node);
}
H(DYNSetSpeedOffGravity) {
  const MATH_tdst_Vector v = TakeVector();
  if (DYN_tdst_Dynamics* d = DynOf(TakeApplied())) DYN_SetSpeedNoGravityPart(d, &v);
  return Next(node);
}
H(DYNGetRailDirection) {
  DYN_tdst_Path* r = RailOf(TakeApplied());
  PushVector(r ? r->st_Direction : kZero);
  return Next(node);
}
H(DYNSetParam1) {
  const float v = AI_TakeFloat();
  if (DYN_tdst_Dynamics* d = DynOf(TakeApplied())) d->f_CollisionValue = v;
  return Next(node);
}
H(DYNSetStopPoint) {
  const MATH_tdst_Vector v = TakeVector();
  if (DYN_tdst_Dynamics* d = DynOf(TakeApplied())) d->st_Target = v;
  return Next(node);
}
H(DYNTurnSpeedAlongNegY) {
  AI_EvalFunc_DYNTurnSpeedAlongNegY_C(TakeApplied());
  return Next(node);
}
H(DYNGetExtraForce) {
  MATH_tdst_Vector v;
  AI_EvalFunc_DYNGetExternalVector_C(TakeApplied(), &v);
  PushVector(v);
  return Next(node);
}
H(DYNSetParam2) {
  const float v = AI_TakeFloat();
  AI_EvalFunc_DYNSetExtraWord_C(TakeApplied(), v);
  return Next(node);
}
H(DYNSetParamVector) {
  const MATH_tdst_Vector v = TakeVector();
  AI_EvalFunc_DYNSetExtraVector_C(TakeApplied(), &v);
  return Next(node);
}
H(DYNGetParam2) {
  DYN_tdst_Dynamics* d = DynOf(TakeApplied());
  AI_PushFloat(d ? d->f_SweepLength : 0.0f);
  return Next(node);
}
H(DYNGetParamVector) { return PushVectorOf<AI_EvalFunc_DYNGetExtraVector_C>(node); }
H(DYNGetFlags) {
  AI_PushInt(AI_EvalFunc_DYNGetFlags_C(TakeApplied()));
  return Next(node);
}
// The impulse is taken first and the point second, then passed on in the opposite order. The point
// is in the object's axes.
H(DYNAddAngularImpulse) {
  const MATH_tdst_Vector impulse = TakeVector();
  const MATH_tdst_Vector point = TakeVector();
  AI_EvalFunc_DYNAddAngularImpulse_C(TakeApplied(), &point, &impulse);
  return Next(node);
}
H(DYNGetGravity) { return PushVectorOf<AI_EvalFunc_DYNGetGravity_C>(node); }
H(DYNSetRotationFlags) {
  const i32 clear = AI_TakeInt();
  const i32 set = AI_TakeInt();
  AI_EvalFunc_DYNSetRotationFlags_C(TakeApplied(), set, clear);
  return Next(node);
}
// Only reports where the object would stand; it does not turn it.
H(COLGetUprightPosition) { return PushVectorOf<AI_EvalFunc_COLGetUprightPosition_C>(node); }
