// Dynamics parts: creation, flags and their records, speed setters.
#include "collision/dyn/dyn.h"

#include <cmath>

#include "base/memory/allocator.h"
#include "collision/col/col_pass.h"
#include "engine/obj/obj.h"

float DYN_gaf_TurnRates[3] = {-1.0f, -3.0f, -10.0f};

void DYN_SetDefaults() {
  DYN_gaf_TurnRates[0] = -1.0f;
  DYN_gaf_TurnRates[1] = -3.0f;
  DYN_gaf_TurnRates[2] = -10.0f;
  // The collision defaults: the slope limit is the collision parameter word.
  COL_gst_PassContext.f_SlopeLimit = 0.5f;
}

namespace {

// "Unlimited": 3.40282e38 is this value at six digits.
constexpr float kFloatMax = 3.4028222e38f;

template <class T>
T* NewRecord() {
  return static_cast<T*>(MEM_AllocZeroed(sizeof(T)));
}

// The vertical of the speed limits and of banking: the unit gravity of the
// forces record, else straight down.
MATH_tdst_Vector UnitGravity(const DYN_tdst_Dynamics* dyna) {
  MATH_tdst_Vector u{0.0f, 0.0f, -1.0f};
  if ((dyna->ul_DynFlags & DYN_C_HasForces) && dyna->pst_Forces) {
    const MATH_tdst_Vector& g = dyna->pst_Forces->st_Gravity;
    if (MATH_SqrNormVector(&g) > 0.0f) MATH_NormalizeVector(&u, &g);
  }
  return u;
}

// The gravity of a part that applies it (forces record, no 0x40000) when it
// has a component above 0.0001; null otherwise.
const MATH_tdst_Vector* AppliedGravity(const DYN_tdst_Dynamics* dyna) {
  if (!(dyna->ul_DynFlags & DYN_C_HasForces) || (dyna->ul_DynFlags & DYN_C_NoGravity) || !dyna->pst_Forces)
    return nullptr;
  const MATH_tdst_Vector* g = &dyna->pst_Forces->st_Gravity;
  if (std::fabs(g->x) > 0.0001f || std::fabs(g->y) > 0.0001f || std::fabs(g->z) > 0.0001f) return g;
  return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// Parts and records.

DYN_tdst_Dynamics* DYN_CreateDynamics() { return NewRecord<DYN_tdst_Dynamics>(); }

void DYN_InitDynamics(DYN_tdst_Dynamics* dyna, u32 flags, float mass, float limit1, float limit2,
                      const MATH_tdst_Vector* direction, MATH_tdst_Vector* position) {
  if (!dyna) return;
  dyna->f_InvMass = 1.0f / mass;
  MATH_ScaleVector(&dyna->st_Momentum, direction, mass);
  dyna->pst_X = position;
  if (position) dyna->st_PreviousPosition = *position;
  dyna->f_SpeedLimitHoriz = limit1;
  dyna->f_SpeedLimitVert = limit2;
  DYN_SetDynamicsFlags(dyna, flags, dyna->ul_DynFlags);
  dyna->ul_DynFlags &= ~(DYN_C_TouchedWall | DYN_C_OnGround);
}

void DYN_FreeDynamics(DYN_tdst_Dynamics* dyna) {
  if (!dyna) return;
  MEM_Free(dyna->pst_Forces.get());
  MEM_Free(dyna->pst_RigidBody.get());
  MEM_Free(dyna->pst_ContactParams.get());
  MEM_Free(dyna->pst_Path.get());
  MEM_Free(dyna);
}

u32 DYN_GetDynamicsFlags(DYN_tdst_Dynamics* dyna) { return dyna ? dyna->ul_DynFlags : 0; }

DYN_tdst_RigidBody* DYN_AllocRigidBody() { return NewRecord<DYN_tdst_RigidBody>(); }

void DYN_InitRigidBody(DYN_tdst_RigidBody* body, const MATH_tdst_Vector* angular, const MATH_tdst_Vector* torque,
                       float limit) {
  body->st_AngularVector = *angular;
  body->st_Torque = *torque;
  body->f_AngularLimit = limit;
}

void DYN_InitPath(DYN_tdst_Path* path) {
  path->uc_Kind = DYN_C_PathNone;
  path->st_Direction = MATH_tdst_Vector{0.0f, 0.0f, 0.0f};
}

void DYN_SetPath(DYN_tdst_Path* path, u8 kind, const MATH_tdst_Vector* a, const MATH_tdst_Vector* b,
                 const MATH_tdst_Vector* c, float param) {
  if (!path) return;
  path->uc_Kind = kind;
  path->st_A = *a;
  path->st_B = *b;
  path->st_C = *c;
  path->f_Param = param;
}

// A record follows its flag: it is allocated when the flag is set and the
// record is missing, freed when the flag is clear and the record exists. With
// the old flags the part really had, these are exactly the flag's transitions;
// an old word that disagrees with the part can neither leave a set flag
// without its record nor leak one.
void DYN_SetDynamicsFlags(DYN_tdst_Dynamics* dyna, u32 newFlags, u32 /*oldFlags*/) {
  if (!dyna) return;
  if (newFlags & (DYN_C_ApplyStoredForce | DYN_C_HasForces | DYN_C_ForceCounts))
    newFlags &= ~DYN_C_NoForces;
  else
    newFlags |= DYN_C_NoForces;

  if (newFlags & DYN_C_HasForces) {
    if (!dyna->pst_Forces) {
      DYN_tdst_Forces* f = NewRecord<DYN_tdst_Forces>();
      f->st_Friction.x = 1.0f;
      dyna->pst_Forces = f;
      newFlags &= ~DYN_C_ApplyStoredForce;
    }
  } else if (dyna->pst_Forces) {
    MEM_Free(dyna->pst_Forces.get());
    dyna->pst_Forces = nullptr;
  }

  if (newFlags & DYN_C_HasRigidBody) {
    if (!dyna->pst_RigidBody) {
      DYN_tdst_RigidBody* body = DYN_AllocRigidBody();
      const MATH_tdst_Vector zero{0.0f, 0.0f, 0.0f};
      DYN_InitRigidBody(body, &zero, &zero, kFloatMax);
      dyna->pst_RigidBody = body;
    }
  } else if (dyna->pst_RigidBody) {
    MEM_Free(dyna->pst_RigidBody.get());
    dyna->pst_RigidBody = nullptr;
  }

  if (newFlags & DYN_C_HasContactParams) {
    if (!dyna->pst_ContactParams) {
      DYN_tdst_ContactParams* c = NewRecord<DYN_tdst_ContactParams>();
      c->f_Rebound = 0.0f;
      c->f_Slide = 1.0f;
      c->f_SlopeCos1 = 1.0f;
      c->f_SlopeCos2 = 1.0f;
      dyna->pst_ContactParams = c;
    }
  } else if (dyna->pst_ContactParams) {
    MEM_Free(dyna->pst_ContactParams.get());
    dyna->pst_ContactParams = nullptr;
  }

  if (newFlags & DYN_C_HasPath) {
    if (!dyna->pst_Path) {
      DYN_tdst_Path* p = NewRecord<DYN_tdst_Path>();
      DYN_InitPath(p);
      dyna->pst_Path = p;
    }
  } else if (dyna->pst_Path) {
    MEM_Free(dyna->pst_Path.get());
    dyna->pst_Path = nullptr;
  }

  dyna->ul_DynFlags = newFlags;
}

const MATH_tdst_Vector* DYN_GetPreviousPosition(OBJ_tdst_GameObject* object) {
  if (!object || !(object->ul_IdentityFlags & OBJ_C_IdentityFlag_Dyna) || !object->pst_Body) return nullptr;
  DYN_tdst_Dynamics* dyna = object->pst_Body->pst_Dyna.get();
  return dyna ? &dyna->st_PreviousPosition : nullptr;
}

// ---------------------------------------------------------------------------
// Speed.

void AI_GetDynSpeed(const DYN_tdst_Dynamics* dyna, MATH_tdst_Vector* out) {
  MATH_ScaleVector(out, &dyna->st_Momentum, dyna->f_InvMass);
}

void DYN_SetSpeedFromVector(DYN_tdst_Dynamics* dyna, const MATH_tdst_Vector* speed) {
  MATH_ScaleVector(&dyna->st_Momentum, speed, 1.0f / dyna->f_InvMass);
}

// The velocity the animation hands over: the object moves at it (speed and
// direction follow from the momentum); one that is not a number is dropped.
void DYN_SetSpeedVector(DYN_tdst_Dynamics* dyna, const MATH_tdst_Vector* velocity) {
  if (!dyna || !velocity || !MATH_IsFiniteVector(velocity)) return;
  DYN_SetSpeedFromVector(dyna, velocity);
}

void DYN_GetSpeedVector(DYN_tdst_Dynamics* dyna, MATH_tdst_Vector* out) {
  if (!dyna) {
    *out = MATH_tdst_Vector{0, 0, 0};
    return;
  }
  AI_GetDynSpeed(dyna, out);
}

void DYN_SetSpeedNoGravityPart(DYN_tdst_Dynamics* dyna, const MATH_tdst_Vector* speed) {
  MATH_tdst_Vector s = *speed;
  if (const MATH_tdst_Vector* g = AppliedGravity(dyna)) {
    MATH_tdst_Vector u;
    MATH_NormalizeVector(&u, g);
    MATH_AddScaleVector(&s, &s, &u, -MATH_DotProduct(&s, &u));
  }
  DYN_SetSpeedFromVector(dyna, &s);
}

void DYN_SetSpeedKeepGravityPart(DYN_tdst_Dynamics* dyna, const MATH_tdst_Vector* speed) {
  MATH_tdst_Vector s = *speed;
  if (const MATH_tdst_Vector* g = AppliedGravity(dyna)) {
    MATH_tdst_Vector u, v;
    MATH_NormalizeVector(&u, g);
    AI_GetDynSpeed(dyna, &v);
    MATH_AddScaleVector(&s, &s, &u, MATH_DotProduct(&v, &u));
  }
  DYN_SetSpeedFromVector(dyna, &s);
}

// k = -ln(|d / (e - d)| / 11) / (inverse mass x T), F = unit(t) d k inverse
// mass, with d = |t| and e = |speed|. e = d divides by zero, d = 0 takes the
// logarithm of 0 and T = 0 divides by zero: such a request stores nothing.
i32 DYN_SetApproachParams(DYN_tdst_Dynamics* dyna, float* outCoefficient, MATH_tdst_Vector* outForce,
                          const MATH_tdst_Vector* target, float time) {
  MATH_tdst_Vector v;
  AI_GetDynSpeed(dyna, &v);
  const float d = MATH_NormVector(target);
  const float e = MATH_NormVector(&v);
  if (e == d || d == 0.0f || time == 0.0f) return 0;
  const float k = -std::log(std::fabs(d / (e - d)) / 11.0f) / (dyna->f_InvMass * time);
  MATH_tdst_Vector f;
  MATH_NormalizeVector(&f, target);
  MATH_ScaleEqualVector(&f, d * k * dyna->f_InvMass);
  if (outCoefficient) *outCoefficient = k;
  if (outForce) *outForce = f;
  if ((dyna->ul_DynFlags & DYN_C_HasForces) && dyna->pst_Forces) {
    dyna->pst_Forces->st_Friction.x = k;
    dyna->pst_Forces->st_Force = f;
    return 1;
  }
  return 0;
}

float DYN_GetForceNormOver(DYN_tdst_Dynamics* dyna, float divisor) {
  if (!(dyna->ul_DynFlags & DYN_C_HasForces) || !dyna->pst_Forces) return 0.0f;
  return MATH_NormVector(&dyna->pst_Forces->st_Force) / divisor;
}

MATH_tdst_Vector DYN_GetVertical(const DYN_tdst_Dynamics* dyna) { return UnitGravity(dyna); }
