// Morph channels of objects and their bones: the targets a channel blends,
// its two blend values, copies between objects and blends driven by an
// object's position.
#pragma once
#include "platform/types.h"

// Declares morph routines in two layers: the _C functions take plain arguments, and the node
// functions take theirs from the script stack and return the node to continue with.
struct AI_tdst_Node;
struct OBJ_tdst_GameObject;

// Bone -1 means the object itself. An unreachable channel or slot, or a target at or above the
// morph's target count, changes nothing.
void AI_EvalFunc_OBJMorphSetBoneTarget_C(OBJ_tdst_GameObject* object, i32 bone, i32 channel, i32 slot, i32 target);
void AI_EvalFunc_OBJMorphClearTargets_C(OBJ_tdst_GameObject* object, i32 bone, i32 channel);
// Copies as many channels and slots as both sides have.
void AI_EvalFunc_OBJMorphCopyFrom_C(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* source);
// Here the target's morph is changed, and the object's x and y drive it.
void AI_EvalFunc_OBJMorphDriveByPosition_C(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* target, i32 bone,
                                           i32 channel, i32 target0, i32 target1);
void AI_EvalFunc_OBJMorphDriveByPosition2_C(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* target, i32 bone,
                                            i32 channel);

// These node handlers act on the applied object.
AI_tdst_Node* AI_EvalFunc_OBJMorphGetTargetCount(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJMorphGetChannelCount(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJMorphGetBlend(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJMorphSetBlend(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJMorphGetBlend2(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJMorphSetBlend2(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJMorphGetTarget(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJMorphSetTarget(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJMorphDriveByPosition(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJMorphDriveByPosition2(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJMorphSetBoneTarget(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJMorphClearTargets(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJMorphCopyFrom(AI_tdst_Node* node);
