// The applied object's bounding volume for scripts: size, box corners and a
// random point inside it.
#pragma once
#include "platform/types.h"

struct AI_tdst_Node;
struct MATH_tdst_Vector;
struct OBJ_tdst_GameObject;

// Without a volume the result is 0, the same as for a volume of no size.
float AI_EvalFunc_COLGetBVRadius_C(OBJ_tdst_GameObject* object);
// Both corner getters write out in each case, with zeros when there is no volume, so it needs no
// initial value.
void AI_EvalFunc_COLGetBVMin_C(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out);
void AI_EvalFunc_COLGetBVMax_C(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out);
// A nonzero middle fixes the height instead of drawing it.
void AI_COLGetBVRandomPoint(OBJ_tdst_GameObject* object, i32 middle, MATH_tdst_Vector* out);

AI_tdst_Node* AI_EvalFunc_COLGetBVRadius(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_COLGetBVRandomPoint(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_COLGetBVMin(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_COLSetBVMin(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_COLGetBVMax(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_COLSetBVMax(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_COLGetBVMinRadius(AI_tdst_Node* node);
