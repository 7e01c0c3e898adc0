// Object modifiers for scripts: the rope an object hangs on, the chain
// element an object is, soft bodies, and the parameters of the modifier
// types that expose them (9, 11, 23, 25, 28, 29, 31).
#pragma once
#include "platform/types.h"

// Only pointers to these types appear below, so forward declarations are enough. A caller that
// builds a vector has to include the math header itself.
struct AI_tdst_Node;
struct MATH_tdst_Vector;
struct OBJ_tdst_GameObject;

// Ropes: the type-20 modifier of the object's initial father.
float AI_EvalFunc_MDFRopeGetSwingSpeed_C(OBJ_tdst_GameObject* object);
void AI_MDFRopeSwing(OBJ_tdst_GameObject* object, float direction);
i32 AI_MDFRopeGetSwingCount(OBJ_tdst_GameObject* object);
// The direction is followed by two numbers that reach MDF_Rope_SetTurnDirection in the same order.
void AI_EvalFunc_MDFRopePush_C(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* direction, float a, float b);
void AI_EvalFunc_MDFRopeGrab_C(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* toward);
void AI_EvalFunc_MDFRopeRelease_C(OBJ_tdst_GameObject* object);
// Test the result against zero and not against 1, because it is a masked flag.
i32 AI_EvalFunc_MDFRopeTestFlag10_C(OBJ_tdst_GameObject* object);
// Gives 0 when the object hangs on no rope, so 0 alone does not prove that a rope exists.
i32 AI_EvalFunc_MDFRopeGetAttachState_C(OBJ_tdst_GameObject* object);
void AI_EvalFunc_MDFRopeStartSwing_C(OBJ_tdst_GameObject* object);
// Also accepts the object that carries the rope. A result of 0.0f means that neither the initial
// father nor the object has rope data.
float AI_EvalFunc_MDFRopeGetLength_C(OBJ_tdst_GameObject* object);
// The object returned is the one MDF_Rope_GetPivot finds for this object on its rope.
OBJ_tdst_GameObject* AI_EvalFunc_MDFRopeGetAttached_C(OBJ_tdst_GameObject* object);
void AI_EvalFunc_MDFRopeSetPullFactor_C(OBJ_tdst_GameObject* object, float factor);
i32 AI_EvalFunc_MDFRopePivotWithin_C(OBJ_tdst_GameObject* object, float distance);
// Passes bOn to MDF_Rope_Reverse, so look there for the effect and not to the name.
void AI_EvalFunc_MDFRopeHoldPivot_C(OBJ_tdst_GameObject* object, i32 bOn);
float AI_EvalFunc_MDFRopeGetPullSpeed_C(OBJ_tdst_GameObject* object);
void AI_EvalFunc_MDFRopeAddOffset_C(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* offset);
// The three numbers keep their order on the way to MDF_Rope_SetSwing.
void AI_EvalFunc_MDFRopeSetSwing_C(OBJ_tdst_GameObject* object, i32 direction, float a, float b, float c);
float AI_EvalFunc_MDFRopeGetMaxAngle_C(OBJ_tdst_GameObject* object);
float AI_EvalFunc_MDFRopeGetSwingRatio_C(OBJ_tdst_GameObject* object);
float AI_EvalFunc_MDFRopeGetAmplitude_C(OBJ_tdst_GameObject* object);

// Chains: type-10 modifiers.
void AI_MDFChainSetOff(OBJ_tdst_GameObject* object, i32 ignored, i32 value);
// Does in one call what AI_MDFChainPush and AI_MDFChainLift do apart. In all three the object is
// an element, and its current father must carry the chain.
void AI_MDFChainPushLift(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* push, float amount);
void AI_MDFChainPush(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* push);
void AI_MDFChainLift(OBJ_tdst_GameObject* object, float amount);
// Name any element to reach the chain; the forces cleared are not limited to that element.
void AI_MDFChainClearForces(OBJ_tdst_GameObject* object);

// Soft bodies: the object's type-18 modifier.
OBJ_tdst_GameObject* AI_EvalFunc_MDFSoftBodyGetObject_C(OBJ_tdst_GameObject* object);
// Returns 0.0f for an object without a behaviour part, which a script cannot tell from a body that
// is not stretched.
float AI_EvalFunc_MDFSoftBodyGetStretch_C(OBJ_tdst_GameObject* object);
// The two vectors go to MDF_SoftBody_SetWind. Nothing happens if the object has no behaviour part.
void AI_EvalFunc_MDFSoftBodySetVectors_C(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* first,
                                         const MATH_tdst_Vector* second);
void AI_EvalFunc_MDFSoftBodyReinit_C(OBJ_tdst_GameObject* object);

// Parameter types.
void AI_EvalFunc_MDFType9Enable_C(OBJ_tdst_GameObject* object, i32 dataId, i32 bEnable);
// The two wildcards are independent: -1 for dataId takes all trails, -1 for entryId all points.
// With both at -1, each point of each trail on the object and its bones gets the width.
void AI_MDFType9SetValue(OBJ_tdst_GameObject* object, i32 dataId, i32 entryId, float value);
// Returns -1 if no trail matches, so a stored value of -1 looks the same as a missing trail. With
// dataId -1 the first trail found answers.
i32 AI_MDFType9GetValue(OBJ_tdst_GameObject* object, i32 dataId);
// Overlays are chosen by exact data id; a bit outside the permitted range leaves the flags
// unchanged.
void AI_MDFType23SetFlag(OBJ_tdst_GameObject* object, i32 dataId, i32 bit, i32 value);
// A parameter outside 0 to MDF_C_OverlayNbParams - 1 is ignored.
void AI_EvalFunc_MDFType23SetParam_C(OBJ_tdst_GameObject* object, i32 dataId, i32 parameter, float value);
// The value is stored as unsigned, so a negative number becomes a large one: -1 is kept as
// 0xFFFFFFFF.
void AI_EvalFunc_MDFType23SetWord_C(OBJ_tdst_GameObject* object, i32 dataId, i32 which, i32 value);
// The position is in global space. The object moves there first, and the chain is then solved in
// the same call.
void AI_EvalFunc_MDFType25Reach_C(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* position);
void AI_MDFType25SetBonePosition(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* position);
// The out pointer must be valid, since it is written even when the object has no type-25 modifier.
void AI_EvalFunc_MDFType25GetVector_C(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out);
void AI_EvalFunc_MDFType28SetParam_C(OBJ_tdst_GameObject* object, i32 key, i32 parameter, float value);
// Returns 0.0f if the key finds nothing or the parameter has no field, so a zero is not proof of a
// stored zero.
float AI_EvalFunc_MDFType28GetParam_C(OBJ_tdst_GameObject* object, i32 key, i32 parameter);
// Sets the phase when flag is 0.
void AI_EvalFunc_MDFType28SetValue_C(OBJ_tdst_GameObject* object, i32 key, i32 flag, i32 value);
// The result is nonzero only if the flag really changed; an unknown key or selector gives 0.
i32 AI_EvalFunc_MDFType28SetFlag_C(OBJ_tdst_GameObject* object, i32 key, i32 which, i32 bOn);
// The action matters in mode 0 only.
void AI_EvalFunc_MDFType28Trigger_C(OBJ_tdst_GameObject* object, i32 key, i32 action);
void AI_EvalFunc_MDFType28SetObject_C(OBJ_tdst_GameObject* object, i32 key, i32 flag, OBJ_tdst_GameObject* target);
// Builds the matrix with unit scale from the axes as given; lengths and right angles are not
// checked here.
void AI_EvalFunc_MDFType28SetMatrix_C(OBJ_tdst_GameObject* object, i32 key, i32 flag,
                                      const MATH_tdst_Vector* translation, const MATH_tdst_Vector* x,
                                      const MATH_tdst_Vector* y, const MATH_tdst_Vector* z);
void AI_EvalFunc_MDFType31SetCount_C(OBJ_tdst_GameObject* object, i32 value);
void AI_EvalFunc_MDFType31SetMatrix_C(OBJ_tdst_GameObject* object, i32 index, const MATH_tdst_Vector* translation,
                                      const MATH_tdst_Vector* x, const MATH_tdst_Vector* y,
                                      const MATH_tdst_Vector* z);
// Entry A is the object setting of an entry and entry B its enabled state, as the routines behind
// them show. Both take the entry index before the value.
void AI_EvalFunc_MDFType31SetEntryA_C(OBJ_tdst_GameObject* object, i32 index, i32 value);
i32 AI_EvalFunc_MDFType31GetEntryA_C(OBJ_tdst_GameObject* object, i32 index);
void AI_EvalFunc_MDFType31SetEntryB_C(OBJ_tdst_GameObject* object, i32 index, i32 value);
OBJ_tdst_GameObject* AI_EvalFunc_MDFType31GetObject_C(OBJ_tdst_GameObject* object, i32 slot);

// The handlers from here on share one signature: each gets the node of its own call and returns
// the node to go on with. Operands and results travel through the script's values, not through
// this signature. A handler added with the macro in the source file needs its declaration here by
// hand.
AI_tdst_Node* AI_EvalFunc_MDFRopeSetSwing(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MDFRopeGetMaxAngle(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MDFRopeGetSwingRatio(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MDFRopeGetAmplitude(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MDFType9Enable(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MDFType9SetValue(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MDFChainSetOff(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MDFChainPushLift(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MDFChainPush(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MDFChainLift(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MDFChainClearForces(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MDFSoftBodyGetObject(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MDFRopeGetSwingSpeed(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MDFRopeSwing(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MDFRopeGetSwingCount(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MDFRopePush(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MDFRopeGrab(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MDFRopeRelease(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MDFRopeTestFlag10(AI_tdst_Node* node);
// These two have no plain counterpart above, because they look nothing up.
AI_tdst_Node* AI_EvalFunc_MDFRopeQueryA(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MDFRopeQueryB(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MDFRopeGetAttachState(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MDFRopeStartSwing(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MDFRopeGetLength(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MDFRopeGetAttached(AI_tdst_Node* node);
// The type-11 handlers also stand alone: they write the point cloud's fields directly, so C++ code
// has no function for this in the list above.
AI_tdst_Node* AI_EvalFunc_MDFType11SetValueC(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MDFType11SetEntryInt(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MDFType11SetEntryFloat3(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MDFType11SetEntryFloat2(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MDFType11SetEntryFloat1(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MDFType11SetValueA(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MDFType11SetValueB(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MDFType11SetValueD(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MDFType11SetValueE(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MDFRopeSetPullFactor(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MDFRopePivotWithin(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MDFRopeHoldPivot(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MDFRopeGetPullSpeed(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MDFRopeAddOffset(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MDFType23SetFlag(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MDFType23SetParam(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MDFType23SetWord(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MDFType9GetValue(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MDFSoftBodyGetStretch(AI_tdst_Node* node);
// Takes two objects from the script, the one that carries the modifier and the one to add.
AI_tdst_Node* AI_EvalFunc_MDFType29AddObject(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MDFType28SetParam(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MDFType28SetValue(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MDFType28SetFlag(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MDFType28Trigger(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MDFType28SetObject(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MDFType31SetCount(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MDFType31SetMatrix(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MDFType31SetEntryA(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MDFType31SetEntryB(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MDFType31GetEntryA(AI_tdst_Node* node);
// Reads the entry state without a plain function in between, unlike its setter.
AI_tdst_Node* AI_EvalFunc_MDFType31GetEntryB(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MDFType31GetObject(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MDFType28GetParam(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MDFType28SetMatrix(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MDFSoftBodySetVectors(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MDFSoftBodyReinit(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MDFType25Reach(AI_tdst_Node* node);
// Takes its object with TakeObject, while the two other type-25 handlers use TakeApplied.
AI_tdst_Node* AI_EvalFunc_MDFType25SetBonePosition(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MDFType25GetVector(AI_tdst_Node* node);
