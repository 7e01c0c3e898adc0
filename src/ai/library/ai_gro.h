// Particle generators of objects: sources added, removed and refreshed,
// single particles emitted, the emitter moved, particles pushed, and the
// generator's flags, parameters and settings.
#pragma once
#include "base/math/math.h"
#include "platform/types.h"

// Forward declarations are enough, since the signatures use these types only through pointers.
struct AI_tdst_Node;
struct OBJ_tdst_GameObject;
struct GRO_tdst_ParticleGenerator;

// Gives 0 without a generator and -1 without a source store, so callers should tell these apart
// from a real result.
i32 AI_EvalFunc_GROAddElement_C(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* position,
                                const MATH_tdst_Vector* direction1, const MATH_tdst_Vector* direction2,
                                const MATH_tdst_Vector* direction3, OBJ_tdst_GameObject* linked);
// Does nothing on an object without a generator.
void AI_EvalFunc_GROEmitParticle_C(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* position,
                                   const MATH_tdst_Vector* direction1, const MATH_tdst_Vector* direction2,
                                   const MATH_tdst_Vector* direction3, i32 value);
// The object is the current script object only while the refresh runs.
void AI_EvalFunc_GRORefresh_C(OBJ_tdst_GameObject* object, i32 id);
// Bits in clear win over the same bits in set. The result is null for a null object or one without
// a generator.
GRO_tdst_ParticleGenerator* AI_EvalFunc_GROSetFlags_C(OBJ_tdst_GameObject* object, i32 set, i32 clear);
void AI_EvalFunc_GROSetFlags2_C(OBJ_tdst_GameObject* object, i32 set, i32 clear);
i32 AI_EvalFunc_GROGetFlags_C(OBJ_tdst_GameObject* object);
// Takes more indexes than GROGetParam can read back; a negative or unknown index is ignored.
void AI_EvalFunc_GROSetParam_C(OBJ_tdst_GameObject* object, i32 index, float value);
// Gives 0 for an index outside the float run.
float AI_EvalFunc_GROGetParam_C(OBJ_tdst_GameObject* object, i32 index);
// Passing null for other drops the target and keeps the current matrix.
void AI_EvalFunc_GROSetEmitterObject_C(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* other);
void AI_EvalFunc_GROSetEmitterMatrix_C(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* position,
                                       const MATH_tdst_Vector* x, const MATH_tdst_Vector* y,
                                       const MATH_tdst_Vector* z);
// Replaces the graphic object of the visual, so a pointer to the old one held across this call may
// no longer be valid.
void AI_EvalFunc_GRODuplicate_C(OBJ_tdst_GameObject* object);
void AI_EvalFunc_GROUpdateSources_C(OBJ_tdst_GameObject* object);
// The index must be 0, 1 or 2 to have an effect.
void AI_EvalFunc_GROSetSetting_C(OBJ_tdst_GameObject* object, i32 index, u32 value);

// Script handlers from here on: each one works on the script stack and returns the node to run
// next.
AI_tdst_Node* AI_EvalFunc_GROAddElement(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GRORemoveElement(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GROEmitParticle(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GRORefresh(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GROGetNextElementId(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GROSetFlags(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GROGetFlags(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GROSetParam(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GROGetParam(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GROSetEmitterObject(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GRODuplicate(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GROUpdateSources(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GROSetEmitterMatrix(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GROPushParticles(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GROSetSetting(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GROSetFlags2(AI_tdst_Node* node);
