// Rigid-body rotation: the angular vector turns the body about its centre of
// mass; tipping bodies stop when an axis reaches the vertical; the inertia
// comes from the body's sphere zones.
#include <cmath>

#include "base/clock/engine_clock.h"
#include "collision/col/col_line_event.h"
#include "collision/col/col_pass.h"
#include "collision/col/col_report.h"
#include "collision/dyn/dyn.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"

namespace {

using V = MATH_tdst_Vector;
using M = MATH_tdst_Matrix;

constexpr float kFloatMax = 3.402822e38f;

float Dot(const V& a, const V& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V Cross(const V& a, const V& b) { return V{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

DYN_tdst_Dynamics* DynamicsOf(OBJ_tdst_GameObject* o) {
  if (!o || !(o->ul_IdentityFlags & OBJ_C_IdentityFlag_Dyna) || !o->pst_Body) return nullptr;
  return o->pst_Body->pst_Dyna.get();
}

DYN_tdst_RigidBody* RigidBodyOf(DYN_tdst_Dynamics* d) {
  return d && (d->ul_DynFlags & DYN_C_HasRigidBody) ? d->pst_RigidBody.get() : nullptr;
}

// The 3x3 part of m alone, as a rotation.
M Rotation33(const M* m) {
  M r;
  MATH_SetIdentityMatrix(&r);
  r.I = m->I;
  r.J = m->J;
  r.K = m->K;
  r.lType = MATH_Ci_Rotation;
  return r;
}

void Diagonal(M* m, float x, float y, float z) {
  MATH_SetIdentityMatrix(m);
  m->I.x = x;
  m->J.y = y;
  m->K.z = z;
  m->lType = MATH_Ci_Rotation;
}

V* Axis(M* m, int i) { return i == 0 ? &m->I : (i == 1 ? &m->J : &m->K); }

}  // namespace

// Torque gathers in st_Torque between steps, for instance from DYN_TipOverEdge. It is cleared once
// used, or the same push would be added again at the next step.
void DYN_UpdateAngularVector(DYN_tdst_Dynamics* dyna, float dt) {
  DYN_tdst_RigidBody* body = dyna->pst_RigidBody.get();
  if (!body) return;
  MATH_AddScaleVector(&body->st_AngularVector, &body->st_AngularVector, &body->st_Torque, dt);
  body->st_Torque = V{0, 0, 0};
}

void DYN_ClampAngularSpeed(DYN_tdst_Dynamics* dyna) {
  DYN_tdst_RigidBody* body = dyna->pst_RigidBody.get();
  if (!body) return;
  const float n = MATH_NormVector(&body->st_AngularVector);
  if (n > body->f_AngularLimit) MATH_ScaleEqualVector(&body->st_AngularVector, body->f_AngularLimit / n);
}

// First-order rotation, good for small angles: each axis gains dt * (a x axis). With a = (0, 0, 1)
// and dt = 0.1 the first axis becomes (1, 0.1, 0), slightly too long, which is why DYN_RotateStep
// orthonormalizes the product.
void DYN_MakeRotationStep(MATH_tdst_Matrix* out, const MATH_tdst_Vector* a, float dt) {
  const float x = dt * a->x, y = dt * a->y, z = dt * a->z;
  MATH_SetIdentityMatrix(out);
  out->I = V{1, z, -y};
  out->J = V{-z, 1, x};
  out->K = V{y, -x, 1};
  out->T = V{0, 0, 0};
  out->lType = MATH_Ci_Rotation;
}

// Carries the body's own inverse inertia into world axes as rotation * inertia * inverse rotation.
// The translations are zeroed so that the 3x3 parts alone count.
void DYN_GetWorldInvInertia(MATH_tdst_Matrix* out, const DYN_tdst_RigidBody* body, const MATH_tdst_Matrix* m) {
  const M rot = Rotation33(m);
  M inverse;
  MATH_SetIdentityMatrix(&inverse);
  MATH_Invert33(&inverse, &rot);
  inverse.lType = MATH_Ci_Rotation;
  M invInertia = body->st_InvInertia;
  invInertia.T = V{0, 0, 0};
  invInertia.lType = MATH_Ci_Rotation;
  M tmp;
  MATH_MulMatrixMatrix(&tmp, &rot, &invInertia);
  tmp.lType = MATH_Ci_Rotation;
  MATH_MulMatrixMatrix(out, &tmp, &inverse);
  out->T = V{0, 0, 0};
  out->lType = MATH_Ci_Rotation;
}

// Ends a tip once an axis is closer to the vertical than this frame's turn, estimated in s, could
// carry it. An axis (0.1, 0, 0.995) is tilted by about 0.1, so s = 0.12 snaps it and s = 0.05 does
// not. The first axis that qualifies wins.
i32 DYN_SnapTippedAxis(OBJ_tdst_GameObject* object, MATH_tdst_Matrix* m, DYN_tdst_RigidBody* body, float invMass) {
  const float s = MATH_NormVector(&body->st_AngularVector) * ENG_gf_FrameTime * invMass;
  for (int i = 0; i < 3; ++i) {
    V* axis = Axis(m, i);
    const float tilt = std::fabs(std::asin(std::fmin(1.0f, std::sqrt(axis->x * axis->x + axis->y * axis->y))));
    if (!(s > tilt)) continue;
    *axis = V{0, 0, axis->z > 0.0f ? 1.0f : -1.0f};
    // The snapped axis is the one kept; the other two are rebuilt around it to stay at right
    // angles.
    if (i == 0)
      MATH_OrthonormalizeKeepX(m, 0);
    else if (i == 1)
      MATH_OrthonormalizeKeepY(m, 0);
    else
      MATH_OrthonormalizeKeepZ(m, 0);
    if (body->ul_Flags & DYN_C_RigidReorientOnSettle) COL_OrientLineEvents(object, m, &body->st_CentreOfMass);
    return 1;
  }
  return 0;
}

void DYN_RotateStep(OBJ_tdst_GameObject* object, DYN_tdst_Dynamics* dyna, float dt) {
  DYN_tdst_RigidBody* body = dyna->pst_RigidBody.get();
  if (!body || !object->pst_Matrix) return;
  // Without rotation the matrix is left as it is; the negated test also stops a value that is not
  // a number.
  if (!(MATH_SqrNormVector(&body->st_AngularVector) > 0.0f)) return;
  M* m = object->pst_Matrix.get();
  M invInertia;
  DYN_GetWorldInvInertia(&invInertia, body, m);
  V local;
  MATH_InvTransformVectorNoScale(&local, m, &body->st_AngularVector);
  V a;
  MATH_TransformVector(&a, &invInertia, &local);
  // The snap has already written the final matrix, so the step ends here with the turn and the
  // momentum cleared. Dropping the tipping flag stops the snap test from running again.
  if ((body->ul_Flags & DYN_C_RigidTipping) && DYN_SnapTippedAxis(object, m, body, dyna->f_InvMass)) {
    body->ul_Flags &= ~DYN_C_RigidTipping;
    body->st_AngularVector = V{0, 0, 0};
    dyna->st_Momentum = V{0, 0, 0};
    // With f_Slide at 0, DYN_ContactVelocity removes the speed along the surface, so the settled
    // body does not glide on.
    if ((dyna->ul_DynFlags & DYN_C_HasContactParams) && dyna->pst_ContactParams) dyna->pst_ContactParams->f_Slide = 0.0f;
    if ((body->ul_Flags & DYN_C_RigidReorientOnSettle) &&
        COL_HasReport(object, WOR_gpst_CurrentWorld, COL_C_ReportGround))
      dyna->ul_DynFlags &= ~DYN_C_Awake;
    return;
  }
  M r;
  DYN_MakeRotationStep(&r, &a, dt);
  V c;
  MATH_TransformVertex(&c, m, &body->st_CentreOfMass);
  // m->T holds the world centre of mass from here on. The translation is worked out again below,
  // so that the body turns about this point and not about its origin.
  m->T = c;
  M turned;
  MATH_MulMatrixMatrix(&turned, &r, m);
  turned.lType |= MATH_Ci_Rotation | (m->lType & MATH_Ci_Scale);
  MATH_Orthonormalize(&turned);
  V offset;
  MATH_TransformVectorNoScale(&offset, &turned, &body->st_CentreOfMass);
  // Puts the origin where the centre of mass stays still: with the centre at (5, 0, 1) and a
  // turned offset of (1, 0, 0), the origin goes to (4, 0, 1).
  MATH_SubVector(&turned.T, &m->T, &offset);
  turned.lType |= MATH_Ci_Translation;
  *m = turned;
}

void DYN_ComputeInertiaFromZones(OBJ_tdst_GameObject* object) {
  DYN_tdst_RigidBody* body = RigidBodyOf(DynamicsOf(object));
  COL_tdst_ZoneSet* set = COL_GetZoneSet(object);
  if (!body || !set || !set->p_Slots) return;
  V centre{0, 0, 0};
  V mn{kFloatMax, kFloatMax, kFloatMax};
  V mx{-kFloatMax, -kFloatMax, -kFloatMax};
  u32 count = 0;
  // Cobs sphere zones with geometry count. The centre of mass is the plain mean of their centres,
  // whatever their radii, while the box encloses the whole spheres.
  for (u32 i = 0; i < set->uc_NbZones; ++i) {
    COL_tdst_Zone* zone = plat::WordToPtr<COL_tdst_Zone>(set->p_Slots[i]);
    if (!zone || !(zone->uc_Flags & COL_C_ZoneFlag_Cobs) || zone->uc_Type != COL_C_ZoneSphere || !zone->p_Geometry)
      continue;
    const auto* s = static_cast<const COL_tdst_SphereShape*>(zone->p_Geometry.get());
    MATH_AddEqualVector(&centre, &s->st_Center);
    mn = V{std::fmin(mn.x, s->st_Center.x - s->f_Radius), std::fmin(mn.y, s->st_Center.y - s->f_Radius),
           std::fmin(mn.z, s->st_Center.z - s->f_Radius)};
    mx = V{std::fmax(mx.x, s->st_Center.x + s->f_Radius), std::fmax(mx.y, s->st_Center.y + s->f_Radius),
           std::fmax(mx.z, s->st_Center.z + s->f_Radius)};
    ++count;
  }
  // Without a sphere zone the box keeps its start values and the inertia
  // would be infinite: nothing changes.
  if (!count) return;
  if (count > 1) MATH_ScaleEqualVector(&centre, 1.0f / static_cast<float>(count));
  body->st_CentreOfMass = centre;
  const V e{mx.x - mn.x, mx.y - mn.y, mx.z - mn.z};
  const float mass = 1.0f / DynamicsOf(object)->f_InvMass;
  const float k = mass / 3.0f;
  Diagonal(&body->st_Inertia, k * (e.y * e.y + e.z * e.z), k * (e.x * e.x + e.z * e.z), k * (e.x * e.x + e.y * e.y));
  Diagonal(&body->st_InvInertia, 1, 1, 1);
  // Both matrices must be renewed together: DYN_GetWorldInvInertia reads the inverse,
  // DYN_TipOverEdge the inertia itself.
  MATH_Invert33(&body->st_InvInertia, &body->st_Inertia);
}

// Redirects the present rotation, at the same strength, so that the axis nearest the vertical
// turns the rest of the way. For an axis (0.6, 0, 0.8) and strength 2 the vector becomes (0, -2,
// 0), which lifts the axis; one pointing downwards gets the opposite sign. Returns 0 without a
// ground report or without rotation.
i32 DYN_StartTipping(OBJ_tdst_GameObject* object) {
  DYN_tdst_RigidBody* body = RigidBodyOf(DynamicsOf(object));
  if (!body || !object->pst_Matrix || !COL_HasReport(object, WOR_gpst_CurrentWorld, COL_C_ReportGround)) return 0;
  const float l = MATH_NormVector(&body->st_AngularVector);
  if (!(l > 0.0f)) return 0;
  body->ul_Flags |= DYN_C_RigidTipping;
  M* m = object->pst_Matrix.get();
  int best = 0;
  for (int i = 1; i < 3; ++i)
    if (std::fabs(Axis(m, i)->z) >= std::fabs(Axis(m, best)->z)) best = i;
  const V up{0, 0, 1};
  V w = Cross(*Axis(m, best), up);
  MATH_NormalizeNonNullVector(&w);
  const float sign = Axis(m, best)->z < 0.0f ? -l : l;
  MATH_ScaleVector(&body->st_AngularVector, &w, sign);
  return 1;
}

// Looks for a contact at the lowest face that lies in line with the body's lean, then adds a
// torque and a push that way. Returns 1 if the body was tipped, 0 with nothing changed.
i32 DYN_TipOverEdge(OBJ_tdst_GameObject* object, float pushSpeed, float torque) {
  DYN_tdst_Dynamics* dyna = DynamicsOf(object);
  DYN_tdst_RigidBody* body = RigidBodyOf(dyna);
  if (!body || !(dyna->ul_DynFlags & DYN_C_HasForces) || !dyna->pst_Forces || !object->pst_Matrix) return 0;
  WOR_tdst_World* world = WOR_gpst_CurrentWorld;
  const float im = dyna->f_InvMass;
  const float ixx = body->st_Inertia.I.x, iyy = body->st_Inertia.J.y, izz = body->st_Inertia.K.z;
  // Undoes DYN_ComputeInertiaFromZones to get half the box sizes back. For inverse mass 1 and
  // sizes (2, 4, 6) the inertia is 52/3, 40/3, 20/3; the first line gives 1.5 * 8/3 = 4, whose
  // root halved is 1. The fmax keeps rounding from putting a negative value under the root.
  const float h[3] = {0.5f * std::sqrt(std::fmax(0.0f, 1.5f * im * (izz - ixx + iyy))),
                      0.5f * std::sqrt(std::fmax(0.0f, 1.5f * im * (izz - iyy + ixx))),
                      0.5f * std::sqrt(std::fmax(0.0f, 1.5f * im * (ixx - izz + iyy)))};
  M* m = object->pst_Matrix.get();
  int up = 0;
  for (int i = 1; i < 3; ++i)
    if (std::fabs(Axis(m, i)->z) > std::fabs(Axis(m, up)->z)) up = i;
  // The box, centred on the body's box in the two other axes (the centre of
  // mass taken with its sign reversed there), reaches 0.2 beyond and inside
  // the lowest face along the up axis.
  const float* com = &body->st_CentreOfMass.x;
  float lo[3], hi[3];
  for (int i = 0; i < 3; ++i) {
    lo[i] = -com[i] - h[i];
    hi[i] = -com[i] + h[i];
  }
  // The lowest face is on the negative side when the axis points up. With centre 0.5 and half size
  // 1 it lies at -0.5, and the box spans -0.7 to -0.3.
  const float down = Axis(m, up)->z > 0.0f ? -1.0f : 1.0f;
  const float face = com[up] + down * h[up];
  lo[up] = face - 0.2f;
  hi[up] = face + 0.2f;
  u32 mask = 0;
  if (COL_HasReport(object, world, COL_C_ReportGround))
    mask = COL_C_ReportGround;
  else if (COL_HasReport(object, world, COL_C_ReportWall))
    mask = COL_C_ReportWall;
  if (!mask) return 0;
  V p;
  COL_GetReportsMeanPoint(object, world, mask, &p);
  V c;
  MATH_TransformVertex(&c, m, &body->st_CentreOfMass);
  V d{c.x - p.x, c.y - p.y, 0.0f};
  MATH_NormalizeNonNullVector(&d);
  const V boxMin{lo[0], lo[1], lo[2]}, boxMax{hi[0], hi[1], hi[2]};
  COL_DetectBoxLocal(0, object, &boxMin, &boxMax);
  COL_tdst_DetectionList* list = COL_GetDetectionList(world, 0);
  bool accepted = false;
  for (u32 i = 0; list && i < list->GetCount() && !accepted; ++i) {
    if (list->GetObject(static_cast<i32>(i)) == object) continue;
    V near, dir;
    if (!list->GetNearestPointTo(static_cast<i32>(i), &p, &near) || !list->GetDirection(static_cast<i32>(i), &dir))
      continue;
    V diff;
    MATH_SubVector(&diff, &near, &p);
    V unit = dir;
    MATH_NormalizeNonNullVector(&unit);
    // Accepted when within about 0.22 of the mean contact point and within about 11 degrees of the
    // direction from that point to the centre of mass. The loop stops at the first match, whose
    // direction replaces d.
    if (MATH_SqrNormVector(&diff) <= 0.05f && Dot(unit, d) >= 0.98f) {
      accepted = true;
      d = unit;
    }
  }
  if (!accepted) return 0;
  // Turning about d x gravity moves the top of the body towards d: d = (1, 0, 0) with gravity
  // along -z gives the y axis.
  V axis = Cross(d, dyna->pst_Forces->st_Gravity);
  MATH_NormalizeNonNullVector(&axis);
  V turn;
  MATH_ScaleVector(&turn, &axis, torque);
  MATH_AddEqualVector(&body->st_Torque, &turn);
  V v;
  AI_GetDynSpeed(dyna, &v);
  MATH_AddScaleVector(&v, &v, &d, pushSpeed);
  DYN_SetSpeedFromVector(dyna, &v);
  return 1;
}

// The scripts' name for the same step: the rotation centre (centre of mass)
// and extents from the object's sphere zones.
void DYN_UpdateRotationCentre(OBJ_tdst_GameObject* object) { DYN_ComputeInertiaFromZones(object); }
