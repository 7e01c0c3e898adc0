// The per-frame dynamics step of a world and of one object.
#include <cmath>

#include "base/clock/engine_clock.h"
#include "base/tab/table.h"
#include "collision/col/col.h"
#include "collision/col/col_res.h"
#include "base/log/log.h"
#include "collision/dyn/dyn.h"
#include "engine/eng/eng.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"
#include "platform/p32.h"

namespace {

OBJ_tdst_GameObject* FatherOf(OBJ_tdst_GameObject* object) {
  OBJ_tdst_Hierarchy* h = object->pst_Body ? object->pst_Body->pst_Hierarchy.get() : nullptr;
  return h ? h->pst_Father.get() : nullptr;
}

DYN_tdst_Dynamics* DynamicsOf(OBJ_tdst_GameObject* object) {
  if (!(object->ul_IdentityFlags & OBJ_C_IdentityFlag_Dyna) || !object->pst_Body) return nullptr;
  return object->pst_Body->pst_Dyna.get();
}

// True does not promise a father: the hierarchy part may hold none, so DYN_IntegratePosition asks
// for him separately.
bool IsChild(OBJ_tdst_GameObject* object) {
  return (object->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy) && object->pst_Body &&
         object->pst_Body->pst_Hierarchy;
}

// The zone set's reference matrix takes the object's global matrix.
void CopyToZoneReference(OBJ_tdst_GameObject* object) {
  OBJ_tdst_BehaviourParts* b = object->pst_Behaviour.get();
  COL_tdst_CollisionParts* parts = b ? b->pst_Collision.get() : nullptr;
  COL_tdst_ZoneSet* zones = parts ? parts->pst_Zones.get() : nullptr;
  if (zones && zones->pst_RefMatrix && object->pst_Matrix) *zones->pst_RefMatrix = *object->pst_Matrix;
}

bool FatherResetsZones(OBJ_tdst_GameObject* object) {
  OBJ_tdst_GameObject* father = FatherOf(object);
  return father && father->pst_Behaviour && (father->pst_Behaviour->uw_BehaviourFlags & 0x2000);
}

MATH_tdst_Vector* PositionOf(OBJ_tdst_GameObject* object, DYN_tdst_Dynamics* dyna) {
  return dyna->pst_X ? dyna->pst_X.get() : OBJ_pst_GetPosition(object);
}

// DYN_UpdateObject and DYN_IntegratePosition must agree on this test: the first puts the force in
// place of the momentum, the second then leaves the step unscaled by time.
bool FixedStepWithForces(const DYN_tdst_Dynamics* dyna, u32 flags) {
  return (flags & DYN_C_FixedStep) && (dyna->ul_DynFlags & DYN_C_HasForces) && dyna->pst_Forces;
}

// P = P_inf - exp(-w dt) (P_inf - P) with w = k x inverse mass, P_inf = F / w.
float Relax(float p, float f, float w, float dt) {
  // The exact solution stays stable at long frames. With p = 0, f = 10, w = 2 and dt = 0.5 the
  // limit is 5 and the result about 3.16. w must not be 0, so callers test the friction first.
  const float pInf = f / w;
  return pInf - std::exp(-w * dt) * (pInf - p);
}

}  // namespace

void DYN_UpdateWorld(WOR_tdst_World* world) {
  TAB_tdst_Table* table = &world->st_DynaObjects;
  const float frameTime = ENG_gf_FrameTime;
  const u32 counter = world->ul_DynaPassCounter;
  if (table->pul_Base) {
    TAB_tdst_KeyElem* e = TAB_pst_KeyBase(table);
    while (e < TAB_pst_KeyNext(table)) {
      OBJ_tdst_GameObject* o =
          TAB_IsEmptyEntry(e->ul_Key) ? nullptr : plat::WordToPtr<OBJ_tdst_GameObject>(e->ul_Key);
      if (!o || !(o->ul_StatusFlags & OBJ_C_StatusFlag_Ready)) {
        ++e;
        continue;
      }
      // DYN_UpdateObject may rescale this global, so each visit starts from the saved value.
      ENG_gf_FrameTime = frameTime;
      // Comes before the mark test, so an entry already stepped as somebody's father gets its copy
      // too.
      if ((ENG_gb_FirstFrame && (o->ul_IdentityFlags & (OBJ_C_IdentityFlag_ZDM | OBJ_C_IdentityFlag_ZDE))) ||
          FatherResetsZones(o))
        CopyToZoneReference(o);
      if (OBJ_IsFrameMarkSet(o, counter, OBJ_C_Mark_DynaPass)) {
        ++e;
        continue;
      }
      // Fathers first: the same element is visited again afterwards.
      OBJ_tdst_GameObject* current = o;
      // Set when the walk climbed to a father, in which case the entry is not left yet. A child
      // with an unstepped father and grandfather takes three visits: grandfather, father, then the
      // child itself.
      bool stepped = false;
      // Bounded as every hierarchy walk: a loop of fathers ends here.
      for (u32 steps = 0; steps < OBJ_kMaxFatherChain; ++steps) {
        OBJ_tdst_GameObject* father = FatherOf(current);
        if (!father || OBJ_IsFrameMarkSet(father, counter, OBJ_C_Mark_DynaPass)) break;
        current = father;
        stepped = true;
      }
      // Marked even without dynamics or when left out; otherwise the children would climb to this
      // object again on each visit and not get their own turn.
      OBJ_SetFrameMark(current, counter, OBJ_C_Mark_DynaPass);
      if (DYN_tdst_Dynamics* dyna = DynamicsOf(current))
        if (!(dyna->ul_DynFlags & DYN_C_LeftOut)) DYN_UpdateObject(current);
      if (!stepped) ++e;
    }
  }
  // An object whose flags changed during its step cannot leave the frame
  // time of the rest of the frame scaled.
  ENG_gf_FrameTime = frameTime;
  // The next pass compares against a new number, so the marks of this one stop counting without
  // being cleared.
  world->ul_DynaPassCounter++;
}

// One step in fixed order: forces, speed limits, position, orientation, rotation. Most tests use
// the flags as read at the start, so a change made during the step, such as DYN_RotateStep putting
// the body to sleep, mostly counts from the next one.
void DYN_UpdateObject(OBJ_tdst_GameObject* object) {
  DYN_tdst_Dynamics* dyna = object ? DynamicsOf(object) : nullptr;
  if (!dyna) return;
  const u32 flags = dyna->ul_DynFlags;
  if (!(flags & DYN_C_Awake)) return;
  // Takes the time factor back out before dt is read: a frame time of 0.01 at factor 0.5 becomes
  // 0.02.
  if (flags & DYN_C_IgnoreTimeFactor) ENG_gf_FrameTime /= TIM_gf_TimeFactor;
  const float dt = ENG_gf_FrameTime;
  const bool child = IsChild(object);
  // The father has moved already in this pass, so the child's global matrix is renewed before the
  // step works on it. The local one is rebuilt at the end, after both move and rotation.
  if (child) OBJ_ComputeGlobalFromLocal(object);

  MATH_tdst_Vector before;
  AI_GetDynSpeed(dyna, &before);
  const bool fixedStep = FixedStepWithForces(dyna, flags);
  if (!(flags & DYN_C_NoForces)) {
    // With all three forces off, the integration is skipped as a whole, friction included.
    constexpr u32 kAllOff = DYN_C_NoGravity | DYN_C_NoConstantForce | DYN_C_NoBaseForce;
    // The force replaces the momentum here, so nothing builds up from frame to frame.
    if (fixedStep)
      dyna->st_Momentum = dyna->pst_Forces->st_Force;
    else if ((flags & kAllOff) != kAllOff)
      DYN_IntegrateForces(dyna, dt, flags);
  }
  if (!fixedStep) DYN_ApplySpeedLimits(dyna);
  const bool average = !(dyna->ul_DynFlags & DYN_C_NoSpeedAveraging) && !fixedStep;
  DYN_IntegratePosition(object, dyna, dt, flags, average ? &before : nullptr);
  if (flags & DYN_C_OrientAlongSpeed) DYN_OrientAlongSpeed(object, dyna, flags, dt);
  if ((flags & DYN_C_HasRigidBody) && dyna->pst_RigidBody) {
    DYN_UpdateAngularVector(dyna, dt);
    DYN_ClampAngularSpeed(dyna);
    DYN_RotateStep(object, dyna, dt);
  }
  if (child) OBJ_ComputeLocalFromGlobal(object);
  if (dyna->ul_DynFlags & DYN_C_IgnoreTimeFactor) ENG_gf_FrameTime *= TIM_gf_TimeFactor;
}

void DYN_IntegrateForces(DYN_tdst_Dynamics* dyna, float dt, u32 flags) {
  MATH_tdst_Vector& p = dyna->st_Momentum;
  if ((flags & DYN_C_HasForces) && dyna->pst_Forces) {
    const DYN_tdst_Forces* forces = dyna->pst_Forces.get();
    MATH_tdst_Vector f{0.0f, 0.0f, 0.0f};
    if (!(flags & DYN_C_NoBaseForce)) MATH_AddEqualVector(&f, &forces->st_BaseForce);
    if (!(flags & DYN_C_NoConstantForce)) MATH_AddEqualVector(&f, &forces->st_Force);
    // Gravity is an acceleration and the other terms are forces, hence the product with the mass.
    if (!(flags & DYN_C_NoGravity)) MATH_AddScaleVector(&f, &f, &forces->st_Gravity, 1.0f / dyna->f_InvMass);
    // Kept in the part because DYN_IntegrateAnisotropicFriction reads it from there.
    dyna->st_Force = f;
    if (!(flags & DYN_C_AnisotropicFriction)) {
      // Without the anisotropic flag the x friction serves all three axes. The speed then tends to
      // force / friction: -10 with friction 2 settles at -5. Below 0.0001 the plain sum further
      // down avoids dividing by almost nothing.
      const float k = forces->st_Friction.x;
      if (std::fabs(k) >= 0.0001f) {
        const float w = k * dyna->f_InvMass;
        p.x = Relax(p.x, f.x, w, dt);
        p.y = Relax(p.y, f.y, w, dt);
        p.z = Relax(p.z, f.z, w, dt);
        return;
      }
    } else {
      const MATH_tdst_Vector& k = forces->st_Friction;
      if (std::fabs(k.x) > 0.0001f || std::fabs(k.y) > 0.0001f || std::fabs(k.z) > 0.0001f) {
        DYN_IntegrateAnisotropicFriction(dyna, dt);
        return;
      }
    }
    MATH_AddScaleVector(&p, &p, &f, dt);
  } else if (flags & DYN_C_ApplyStoredForce) {
    MATH_AddScaleVector(&p, &p, &dyna->st_Force, dt);
  }
}

// Works in the object's own axes, so that friction can differ along each: force and momentum are
// turned into them, relaxed axis by axis, and the momentum is turned back. pst_X must point at the
// translation inside a matrix, not at a lone vector.
void DYN_IntegrateAnisotropicFriction(DYN_tdst_Dynamics* dyna, float dt) {
  if (!dyna->pst_Forces || !dyna->pst_X) return;
  // The global matrix begins 12 floats before the translation.
  const auto* matrix = reinterpret_cast<const MATH_tdst_Matrix*>(reinterpret_cast<const float*>(dyna->pst_X.get()) - 12);
  MATH_tdst_Vector f, p;
  MATH_InvTransformVectorNoScale(&f, matrix, &dyna->st_Force);
  MATH_InvTransformVectorNoScale(&p, matrix, &dyna->st_Momentum);
  const float k[3] = {dyna->pst_Forces->st_Friction.x, dyna->pst_Forces->st_Friction.y,
                      dyna->pst_Forces->st_Friction.z};
  float* fi[3] = {&f.x, &f.y, &f.z};
  float* pi[3] = {&p.x, &p.y, &p.z};
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(k[i]) < 1e-7f)
      *pi[i] += dt * *fi[i];
    else
      *pi[i] = Relax(*pi[i], *fi[i], dyna->f_InvMass * k[i], dt);
  }
  MATH_RotateVector(&dyna->st_Momentum, matrix, &p);
}

void DYN_ApplySpeedLimits(DYN_tdst_Dynamics* dyna) {
  const float a = dyna->f_SpeedLimitHoriz;
  const float b = dyna->f_SpeedLimitVert;
  MATH_tdst_Vector v;
  AI_GetDynSpeed(dyna, &v);
  // Equal limits bound the length of the whole speed. Different ones bound the horizontal and
  // vertical parts separately: with limits 3 and 10, a speed of 6 across and 4 down becomes 3
  // across and still 4 down.
  if (a == b) {
    const float n = MATH_NormVector(&v);
    if (n > a) MATH_ScaleEqualVector(&dyna->st_Momentum, a / n);
    return;
  }
  const MATH_tdst_Vector u = DYN_GetVertical(dyna);
  const float along = MATH_DotProduct(&v, &u);
  MATH_tdst_Vector vu, vh;
  MATH_ScaleVector(&vu, &u, along);
  MATH_SubVector(&vh, &v, &vu);
  bool changed = false;
  const float h = MATH_NormVector(&vh);
  if (h > a) {
    MATH_ScaleEqualVector(&vh, a / h);
    changed = true;
  }
  if (std::fabs(along) > b) {
    MATH_ScaleEqualVector(&vu, b / std::fabs(along));
    changed = true;
  }
  if (changed) {
    MATH_AddVector(&v, &vh, &vu);
    DYN_SetSpeedFromVector(dyna, &v);
  }
}

void DYN_IntegratePosition(OBJ_tdst_GameObject* object, DYN_tdst_Dynamics* dyna, float dt, u32 flags,
                           const MATH_tdst_Vector* speedBefore) {
  MATH_tdst_Vector* position = PositionOf(object, dyna);
  const MATH_tdst_Vector old = *position;
  dyna->st_PreviousPosition = old;
  MATH_tdst_Vector v, d;
  AI_GetDynSpeed(dyna, &v);
  // The mean of the speeds before and after the forces is exact under constant acceleration: from
  // 0 to 2 in 0.5 the object moves 0.5.
  if (speedBefore) {
    MATH_AddVector(&d, &v, speedBefore);
    MATH_ScaleEqualVector(&d, 0.5f);
  } else {
    d = v;
  }
  if (!FixedStepWithForces(dyna, flags)) MATH_ScaleEqualVector(&d, dt);
  // A step that is not a number never reaches the position.
  if (!MATH_IsFiniteVector(&d)) {
    LOG_Printf("[Error] DYN_IntegratePosition() - a step that is not a number, the object stays\n");
    return;
  }

  DYN_tdst_Path* path = dyna->pst_Path.get();
  if ((flags & DYN_C_HasPath) && path) {
    const MATH_tdst_Vector& dir = path->st_Direction;
    // A null direction means there is nothing to project on, so the step stays whole;
    // DYN_FollowPath then brings the position onto the path and sets the direction.
    if (std::fabs(dir.x) > 0.0001f || std::fabs(dir.y) > 0.0001f || std::fabs(dir.z) > 0.0001f)
      MATH_ScaleVector(&d, &dir, MATH_DotProduct(&d, &dir));
    MATH_AddEqualVector(position, &d);
    DYN_FollowPath(dyna);
  } else {
    MATH_AddEqualVector(position, &d);
    if (flags & DYN_C_StopAtTarget) {
      MATH_tdst_Vector left;
      MATH_SubVector(&left, &dyna->st_Target, position);
      // A negative product means the step went past the target. From 0 with target 5 and step 6,
      // left is -1, so the object is put at 5 and the step cut to 5 for the animation below.
      if (MATH_DotProduct(&left, &d) < 0.0f) {
        MATH_SubVector(&d, &dyna->st_Target, &old);
        *position = dyna->st_Target;
      }
    }
  }

  // The step is in world axes; for a child it is turned into the father's before the animation
  // gets it.
  if (IsChild(object)) {
    if (OBJ_tdst_GameObject* father = FatherOf(object); father && father->pst_Matrix) {
      MATH_tdst_Matrix inverse;
      MATH_InvertMatrix(&inverse, father->pst_Matrix.get());
      MATH_TransformVector(&d, &inverse, &d);
    }
  }
  OBJ_TranslateAnimation(object, &d, 3);
}

void DYN_OrientAlongSpeed(OBJ_tdst_GameObject* object, DYN_tdst_Dynamics* dyna, u32 flags, float dt) {
  const MATH_tdst_Vector& p = dyna->st_Momentum;
  // Almost no momentum gives no usable direction, so the object keeps facing as it did.
  if (std::fabs(p.x) < 0.01f && std::fabs(p.y) < 0.01f && std::fabs(p.z) < 0.01f) return;
  MATH_tdst_Vector sight = p;
  if (const u32 selector = (flags & DYN_C_TurnRateMask) >> 10) {
    MATH_tdst_Vector s, current;
    MATH_NormalizeVector(&s, &p);
    OBJ_GetSightVector(object, &current);
    const float r = DYN_gaf_TurnRates[3 - selector];
    MATH_tdst_Vector diff;
    MATH_SubVector(&diff, &current, &s);
    // Keeps a share exp(r * dt) of the gap between the present sight and the direction of travel.
    // With r = -2 and dt = 0.5 about 37 percent is left, and a shorter frame closes less of it.
    MATH_AddScaleVector(&sight, &s, &diff, std::exp(r * dt));
  }
  if (!(flags & DYN_C_Banking)) {
    OBJ_SetSight(object, &sight);
    return;
  }
  MATH_tdst_Vector up;
  const MATH_tdst_Vector down = DYN_GetVertical(dyna);
  MATH_NegVector(&up, &down);
  // Moving straight up or down leaves the sideways axis undefined, so a null sight is passed
  // instead.
  if (DYN_IsParallel(&up, &sight)) sight = MATH_tdst_Vector{0.0f, 0.0f, 0.0f};
  OBJ_SetSightAndBanking(object, &sight, &up);
}

// Opposite vectors and null ones pass too. The inputs are not normalized, so the tolerance depends
// on their lengths.
i32 DYN_IsParallel(const MATH_tdst_Vector* a, const MATH_tdst_Vector* b) {
  MATH_tdst_Vector c;
  MATH_CrossProduct(&c, a, b);
  return std::fabs(c.x) <= 1e-7f && std::fabs(c.y) <= 1e-7f && std::fabs(c.z) <= 1e-7f;
}

// Pulls the position to the nearest point of the path, then renews the direction there and keeps
// the part of the speed along it. Other path kinds change nothing.
void DYN_FollowPath(DYN_tdst_Dynamics* dyna) {
  DYN_tdst_Path* path = dyna->pst_Path.get();
  if (!path || !(dyna->ul_DynFlags & DYN_C_HasPath) || !dyna->pst_X) return;
  MATH_tdst_Vector* position = dyna->pst_X.get();
  const MATH_tdst_Vector at = *position;
  if (path->uc_Kind == DYN_C_PathSegment) {
    MATH_ClosestPointOnSegment(position, &at, &path->st_A, &path->st_B);
    MATH_tdst_Vector ab;
    MATH_SubVector(&ab, &path->st_B, &path->st_A);
    MATH_NormalizeVector(&path->st_Direction, &ab);
  } else if (path->uc_Kind == DYN_C_PathParabola) {
    MATH_tdst_Vector dir;
    MATH_ParabolaClosestPoint(position, &dir, &at, &path->st_A, &path->st_B, &path->st_C, path->f_Param);
    MATH_NormalizeVector(&path->st_Direction, &dir);
  } else {
    return;
  }
  MATH_tdst_Vector v;
  AI_GetDynSpeed(dyna, &v);
  if (std::fabs(v.x) > 0.0001f || std::fabs(v.y) > 0.0001f || std::fabs(v.z) > 0.0001f) {
    // Speed across the path is lost and the sign is kept: along (1, 0, 0), a speed of (-3, 4, 0)
    // becomes (-3, 0, 0).
    MATH_ScaleVector(&v, &path->st_Direction, MATH_DotProduct(&v, &path->st_Direction));
    DYN_SetSpeedFromVector(dyna, &v);
  }
}
