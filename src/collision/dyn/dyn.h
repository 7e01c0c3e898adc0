// Dynamics: the dynamics part of an object, its optional records, and the
// per-frame step that integrates forces, friction and speed limits into the
// momentum and the momentum into the position.
#pragma once
#include <cstddef>

#include "base/math/math.h"
#include "platform/p32.h"
#include "platform/types.h"

struct OBJ_tdst_GameObject;
struct WOR_tdst_World;

// ---------------------------------------------------------------------------
// Flags of a dynamics part.

constexpr u32 DYN_C_NoForces = 0x00000001;
constexpr u32 DYN_C_ApplyStoredForce = 0x00000002;
constexpr u32 DYN_C_HasForces = 0x00000004;
constexpr u32 DYN_C_ForceCounts = 0x00000008;
constexpr u32 DYN_C_OrientAlongSpeed = 0x00000200;
constexpr u32 DYN_C_TurnRateMask = 0x00000C00;
constexpr u32 DYN_C_AnisotropicFriction = 0x00001000;
constexpr u32 DYN_C_Banking = 0x00002000;
constexpr u32 DYN_C_StopAtTarget = 0x00004000;
constexpr u32 DYN_C_HasRigidBody = 0x00010000;
constexpr u32 DYN_C_HasContactParams = 0x00020000;
constexpr u32 DYN_C_NoGravity = 0x00040000;
constexpr u32 DYN_C_NoConstantForce = 0x00080000;
constexpr u32 DYN_C_NoBaseForce = 0x00100000;
constexpr u32 DYN_C_HasPath = 0x00200000;
constexpr u32 DYN_C_OnGround = 0x00400000;
constexpr u32 DYN_C_TouchedWall = 0x00800000;
constexpr u32 DYN_C_TakesImpulses = 0x02000000;
constexpr u32 DYN_C_IgnoreTimeFactor = 0x04000000;
constexpr u32 DYN_C_NoSpeedAveraging = 0x08000000;
constexpr u32 DYN_C_FixedStep = 0x10000000;
constexpr u32 DYN_C_LeftOut = 0x20000000;
constexpr u32 DYN_C_Swept = 0x40000000;
constexpr u32 DYN_C_Awake = 0x80000000;

// The flags of a new dynamics part.
constexpr u32 DYN_C_DefaultFlags = 0x80000041;

// ---------------------------------------------------------------------------
// Records.

// Forces (flag 0x4).
struct DYN_tdst_Forces {
  MATH_tdst_Vector st_Gravity;    // an acceleration
  MATH_tdst_Vector st_Force;      // the constant force
  MATH_tdst_Vector st_BaseForce;
  MATH_tdst_Vector st_Friction;   // x alone, or one coefficient per local axis with 0x1000
  u32 ul_Word;
};
static_assert(sizeof(DYN_tdst_Forces) == 52);

// Path constraint (flag 0x200000).
constexpr u8 DYN_C_PathNone = 0;
constexpr u8 DYN_C_PathSegment = 1;
constexpr u8 DYN_C_PathParabola = 2;
struct DYN_tdst_Path {
  MATH_tdst_Vector st_A;
  MATH_tdst_Vector st_B;
  MATH_tdst_Vector st_C;
  float f_Param;
  MATH_tdst_Vector st_Direction;  // unit
  u8 uc_Kind;
};
static_assert(sizeof(DYN_tdst_Path) == 56);

// Rigid body (flag 0x10000).
struct DYN_tdst_RigidBody {
  u32 ul_Flags;
  MATH_tdst_Vector st_AngularVector;
  MATH_tdst_Vector st_Torque;
  float f_AngularLimit;
  MATH_tdst_Matrix st_Inertia;
  MATH_tdst_Matrix st_InvInertia;
  MATH_tdst_Vector st_CentreOfMass;
};
static_assert(sizeof(DYN_tdst_RigidBody) == 180);

// Contact parameters (flag 0x20000).
struct DYN_tdst_ContactParams {
  float f_Rebound;
  float f_Slide;
  float f_SlopeCos1;
  float f_SlopeCos2;
  u32 ul_Word;
};
static_assert(sizeof(DYN_tdst_ContactParams) == 20);

// The dynamics part. Speed = f_InvMass x st_Momentum.
struct DYN_tdst_Dynamics {
  u32 ul_DynFlags;
  P32<MATH_tdst_Vector> pst_X;  // the translation of the global matrix
  MATH_tdst_Vector st_Momentum;
  MATH_tdst_Vector st_Force;
  float f_InvMass;
  P32<DYN_tdst_Forces> pst_Forces;
  float f_SpeedLimitHoriz;
  P32<DYN_tdst_RigidBody> pst_RigidBody;
  P32<DYN_tdst_ContactParams> pst_ContactParams;
  float f_SpeedLimitVert;
  P32<DYN_tdst_Path> pst_Path;
  float f_CollisionValue;
  MATH_tdst_Vector st_Target;
  float f_SweepLength;
  MATH_tdst_Vector st_SweepVector;
  // The position before the last position step.
  MATH_tdst_Vector st_PreviousPosition;
};
static_assert(sizeof(DYN_tdst_Dynamics) == 104);
static_assert(offsetof(DYN_tdst_Dynamics, st_Target) == 64);

// ---------------------------------------------------------------------------
// Globals.

// The turn rates per second of the rate selector 3, 2 and 1.
extern float DYN_gaf_TurnRates[3];
void DYN_SetDefaults();

// ---------------------------------------------------------------------------
// Parts and records.

DYN_tdst_Dynamics* DYN_CreateDynamics();
void DYN_InitDynamics(DYN_tdst_Dynamics* dyna, u32 flags, float mass, float limit1, float limit2,
                      const MATH_tdst_Vector* direction, MATH_tdst_Vector* position);
void DYN_FreeDynamics(DYN_tdst_Dynamics* dyna);
u32 DYN_GetDynamicsFlags(DYN_tdst_Dynamics* dyna);
// Stores the flags, allocating a record when its flag becomes set and freeing
// it when the flag becomes clear.
void DYN_SetDynamicsFlags(DYN_tdst_Dynamics* dyna, u32 newFlags, u32 oldFlags);
DYN_tdst_RigidBody* DYN_AllocRigidBody();
void DYN_InitRigidBody(DYN_tdst_RigidBody* body, const MATH_tdst_Vector* angular, const MATH_tdst_Vector* torque,
                       float limit);
void DYN_InitPath(DYN_tdst_Path* path);
void DYN_SetPath(DYN_tdst_Path* path, u8 kind, const MATH_tdst_Vector* a, const MATH_tdst_Vector* b,
                 const MATH_tdst_Vector* c, float param);
// The object's position before its last position step; null without dynamics.
const MATH_tdst_Vector* DYN_GetPreviousPosition(OBJ_tdst_GameObject* object);

// ---------------------------------------------------------------------------
// Speed.

// Speed = inverse mass x momentum: the one computation of an object's speed.
void AI_GetDynSpeed(const DYN_tdst_Dynamics* dyna, MATH_tdst_Vector* out);
// Momentum = speed / inverse mass.
void DYN_SetSpeedFromVector(DYN_tdst_Dynamics* dyna, const MATH_tdst_Vector* speed);
void DYN_SetSpeedNoGravityPart(DYN_tdst_Dynamics* dyna, const MATH_tdst_Vector* speed);
void DYN_SetSpeedKeepGravityPart(DYN_tdst_Dynamics* dyna, const MATH_tdst_Vector* speed);
// 1 when the coefficient and force were stored in the forces record.
i32 DYN_SetApproachParams(DYN_tdst_Dynamics* dyna, float* outCoefficient, MATH_tdst_Vector* outForce,
                          const MATH_tdst_Vector* target, float time);
float DYN_GetForceNormOver(DYN_tdst_Dynamics* dyna, float divisor);
// The unit gravity of the forces record; (0, 0, -1) without a record or
// without gravity.
MATH_tdst_Vector DYN_GetVertical(const DYN_tdst_Dynamics* dyna);

// ---------------------------------------------------------------------------
// The step.

void DYN_UpdateWorld(WOR_tdst_World* world);
void DYN_UpdateObject(OBJ_tdst_GameObject* object);
void DYN_IntegrateForces(DYN_tdst_Dynamics* dyna, float dt, u32 flags);
void DYN_IntegrateAnisotropicFriction(DYN_tdst_Dynamics* dyna, float dt);
void DYN_ApplySpeedLimits(DYN_tdst_Dynamics* dyna);
void DYN_IntegratePosition(OBJ_tdst_GameObject* object, DYN_tdst_Dynamics* dyna, float dt, u32 flags,
                           const MATH_tdst_Vector* speedBefore);
void DYN_OrientAlongSpeed(OBJ_tdst_GameObject* object, DYN_tdst_Dynamics* dyna, u32 flags, float dt);
i32 DYN_IsParallel(const MATH_tdst_Vector* a, const MATH_tdst_Vector* b);
void DYN_FollowPath(DYN_tdst_Dynamics* dyna);

// Rigid-body rotation of the step.
void DYN_UpdateAngularVector(DYN_tdst_Dynamics* dyna, float dt);
void DYN_ClampAngularSpeed(DYN_tdst_Dynamics* dyna);
void DYN_RotateStep(OBJ_tdst_GameObject* object, DYN_tdst_Dynamics* dyna, float dt);
