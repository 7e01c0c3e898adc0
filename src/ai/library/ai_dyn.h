// Dynamics of the applied object for scripts: the dynamics step on and off,
// flag bits, speed, mass, gravity, forces, friction, speed limits, ballistic
// jumps and speed targets; the rotation, coefficient and rail records, the
// stop point and the values kept at the end of the dynamics part.
#pragma once
#include "platform/types.h"

struct AI_tdst_Node;
struct MATH_tdst_Vector;
struct OBJ_tdst_GameObject;

// Motion state and forces.
i32 AI_EvalFunc_DYNGetFlags_C(OBJ_tdst_GameObject* object);
i32 AI_EvalFunc_DYNSetFlags_C(OBJ_tdst_GameObject* object, i32 set, i32 clear);
i32 AI_EvalFunc_DYNActivate_C(OBJ_tdst_GameObject* object);
i32 AI_EvalFunc_DYNDeactivate_C(OBJ_tdst_GameObject* object);
i32 AI_EvalFunc_DYNSetSpeed_C(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* speed);
void AI_EvalFunc_DYNGetSpeed_C(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out);
float AI_EvalFunc_DYNGetSpeedNorm_C(OBJ_tdst_GameObject* object);
void AI_EvalFunc_DYNSetSpeedNorm_C(OBJ_tdst_GameObject* object, float length);
void AI_EvalFunc_DYNTurnSpeedAlongNegY_C(OBJ_tdst_GameObject* object);
i32 AI_EvalFunc_DYNSetMass_C(OBJ_tdst_GameObject* object, float mass);
void AI_EvalFunc_DYNSetGravity_C(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* gravity);
void AI_EvalFunc_DYNGetGravity_C(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out);
// The friction vector of the forces record.
i32 AI_EvalFunc_DYNSetForcesVector_C(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* friction);
void AI_EvalFunc_DYNGetFrictionVector_C(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out);
i32 AI_EvalFunc_DYNSetFriction_C(OBJ_tdst_GameObject* object, float k);
void AI_EvalFunc_DYNSetMaxHorizSpeed_C(OBJ_tdst_GameObject* object, float limit);
void AI_EvalFunc_DYNSetBallisticSpeed_C(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* target, float height);

// Rotation, coefficients, rail, stop point and the extra values.
void AI_EvalFunc_DYNGetTorque_C(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out);
void AI_EvalFunc_DYNSetAngularMomentum_C(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* value);
void AI_EvalFunc_DYNGetAngularMomentum_C(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out);
void AI_EvalFunc_DYNAddAngularImpulse_C(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* point,
                                        const MATH_tdst_Vector* impulse);
void AI_EvalFunc_DYNSetRotationFlags_C(OBJ_tdst_GameObject* object, i32 set, i32 clear);
// The second coefficient of the coefficient record.
void AI_EvalFunc_DYNSetPartWord_C(OBJ_tdst_GameObject* object, float value);
// The float and the vector kept at the end of the dynamics part.
void AI_EvalFunc_DYNSetExtraWord_C(OBJ_tdst_GameObject* object, float value);
void AI_EvalFunc_DYNSetExtraVector_C(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* value);
void AI_EvalFunc_DYNGetExtraVector_C(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out);
// The extra force of the forces record (flag 0x4), zero without it; the
// angular limit of the rigid-body record (flag 0x10000), nothing without it.
void AI_EvalFunc_DYNGetExternalVector_C(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out);
void AI_EvalFunc_DYNSetDynamicsParam_C(OBJ_tdst_GameObject* object, float value);
void AI_EvalFunc_COLGetUprightPosition_C(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out);
// The angular (turn) vector of the rigid-body record, the null vector
// without one, and its setter.
void AI_EvalFunc_DYNGetTurn_C(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out);
void AI_EvalFunc_DYNSetTurn_C(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* turn);
// Turns an object lying on a side or upside down about its centre of mass
// until its Z axis points up (the turn whose end position
// AI_EvalFunc_COLGetUprightPosition_C gives); nothing when it stands.
void AI_EvalFunc_DYNTurnUpright_C(OBJ_tdst_GameObject* object);
// Set and clear bits of the rigid-body record's flags (0x1 tipping, 0x2 sleep
// on settling).
void AI_EvalFunc_DYNSetForcesFlags_C(OBJ_tdst_GameObject* object, i32 set, i32 clear);
// A falling body that meets the ground starts tipping onto its nearest face
// (DYN_StartTipping); the answer is dropped.
void AI_EvalFunc_DYNSettleOnGround_C(OBJ_tdst_GameObject* object);
// 1 when the body stands over an edge of its support: it is then pushed over
// it at the push speed and turned by the turn torque (DYN_TipOverEdge).
i32 AI_EvalFunc_COLOverhangs_C(OBJ_tdst_GameObject* object, float push, float turn);

AI_tdst_Node* AI_EvalFunc_DYNSetSpeedTarget(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_DYNSetSpeed(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_DYNGetSpeed(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_DYNSetFlags(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_DYNActivate(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_DYNDeactivate(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_DYNSetGravity(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_DYNSetDriveForce(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_DYNSetExtraForce(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_DYNSetFrictionForMaxSpeed(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_DYNSetFriction(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_DYNGetSpeedNorm(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_DYNSetSpeedNorm(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_DYNGetMaxHorizSpeed(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_DYNSetMaxSpeed(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_DYNGetFlags1011(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_DYNSetFlags1011(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_DYNSetRailSegment(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_DYNSetRailParabola(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_DYNSetFrictionVector(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_DYNGetFrictionVector(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_DYNGetFriction(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_DYNSetMass(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_DYNGetMass(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_DYNSetBallisticSpeed(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_DYNSetTorque(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_DYNGetTorque(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_DYNSetAngularMomentum(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_DYNGetAngularMomentum(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_DYNSetMaxAngularMomentum(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_DYNGetMaxAngularMomentum(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_DYNSetCoef1(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_DYNGetCoef1(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_DYNSetCoef0(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_DYNGetCoef0(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_DYNSetCoef3(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_DYNGetCoef3(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_DYNSetCoef2(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_DYNGetCoef2(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_DYNGetMaxVertSpeed(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_DYNSetMaxHorizSpeed(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_DYNSetMaxVertSpeed(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_DYNSetSpeedOffGravity(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_DYNGetRailDirection(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_DYNSetCoef4(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_DYNSetParam1(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_DYNSetStopPoint(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_DYNTurnSpeedAlongNegY(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_DYNGetExtraForce(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_DYNSetParam2(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_DYNSetParamVector(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_DYNGetParam2(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_DYNGetParamVector(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_DYNGetFlags(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_DYNAddAngularImpulse(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_DYNGetGravity(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_DYNSetRotationFlags(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_COLGetUprightPosition(AI_tdst_Node* node);
