// Packed colours, the light an object carries, one drawing flag of the
// display context, and the two shared handlers of ids without behaviour.
#pragma once
#include "platform/types.h"

struct AI_tdst_Node;
struct OBJ_tdst_GameObject;

u32 AI_EvalFunc_COLORMake_C(i32 c0, i32 c1, i32 c2, i32 c3);
void AI_EvalFunc_LIGHTSetDistances_C(OBJ_tdst_GameObject* object, float first, float range);
void AI_EvalFunc_LIGHTSetFlag_C(OBJ_tdst_GameObject* object, i32 bit, i32 bOn);

AI_tdst_Node* AI_EvalFunc_COLORMake(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_COLORGetByte0(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_COLORGetByte1(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_COLORGetByte2(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_COLORBlend(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_COLORBlack(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_LIGHTGetColor(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_LIGHTSetColor(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_LIGHTSetDistances(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_LIGHTGetFirstDistance(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_LIGHTGetRange(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_LIGHTSetFlag(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_LIGHTTestFlag(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_LIGHTSetDrawFlag(AI_tdst_Node* node);
// Takes three values of any type.
AI_tdst_Node* AI_EvalFunc_Drop3(AI_tdst_Node* node);
// Replaces one value of any type with the int 0.
AI_tdst_Node* AI_EvalFunc_ReturnZero(AI_tdst_Node* node);
