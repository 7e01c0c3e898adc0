// Factory functions of scripts: the applied instance's record per owner key.
#pragma once
#include "base/math/math.h"
#include "platform/types.h"

struct AI_tdst_Node;

// The setters and getters down to FACTGetInteger work on the applied instance, so it has to be
// chosen before the call.
void AI_EvalFunc_FACTSetPosition_C(const MATH_tdst_Vector* position);
void AI_EvalFunc_FACTSetSight_C(const MATH_tdst_Vector* sight);
void AI_EvalFunc_FACTSetInteger_C(i32 value);
// out is written in every case, with zeros when no position can be read.
void AI_EvalFunc_FACTGetPosition_C(MATH_tdst_Vector* out);
void AI_EvalFunc_FACTGetSight_C(MATH_tdst_Vector* out);
i32 AI_EvalFunc_FACTGetInteger_C();
// Returns 1 if at least one flag in mask is set, otherwise 0.
i32 AI_EvalFunc_FACTHas_C(i32 mask);
void AI_EvalFunc_FACTAttach_C(u32 key);
// Returns 0 without searching when there is no applied instance or the key is 0xFFFFFFFF.
i32 AI_EvalFunc_FACTFind_C(u32 key);
void AI_EvalFunc_FACTStoreAll_C();
// offset counts 32-bit words, not bytes, and must be 0 to 6.
void AI_EvalFunc_FACTSetIntAt_C(i32 offset, i32 value);
i32 AI_EvalFunc_FACTGetIntAt_C(i32 offset);
void AI_EvalFunc_FACTSetFloatAt_C(i32 offset, float value);
float AI_EvalFunc_FACTGetFloatAt_C(i32 offset);
void AI_EvalFunc_FACTReset_C();
void AI_EvalFunc_FACTStore_C();

// The script handlers take their arguments from the stack and return the node after the one given.
AI_tdst_Node* AI_EvalFunc_FACTSetPosition(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_FACTSetSight(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_FACTSetInteger(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_FACTGetPosition(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_FACTGetSight(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_FACTGetInteger(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_FACTHas(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_FACTAttach(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_FACTClear(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_FACTFind(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_FACTStoreAll(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_FACTSetIntAt(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_FACTGetIntAt(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_FACTSetFloatAt(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_FACTGetFloatAt(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_FACTReset(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_FACTStore(AI_tdst_Node* node);
