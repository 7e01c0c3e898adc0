// Camera functions for scripts: which object the views of the current world
// follow, their field of view and viewport, projecting points to the screen
// and back, and whether an object lies outside a view. With them, the small
// shared functions of the ids that have no effect of their own.
#pragma once
#include "platform/types.h"

struct AI_tdst_Node;
struct MATH_tdst_Vector;
struct OBJ_tdst_GameObject;

OBJ_tdst_GameObject* AI_EvalFunc_CAMSetViewObject_C(OBJ_tdst_GameObject* object, i32 view);
OBJ_tdst_GameObject* AI_EvalFunc_CAMGetViewObject_C(i32 view);
void AI_EvalFunc_CAMSetFieldOfView_C(i32 view, float fov);
void AI_EvalFunc_CAMBlendFieldOfView_C(i32 view, float from, float to);
float AI_EvalFunc_CAMGetFieldOfView_C(i32 view);
void AI_EvalFunc_CAMSetViewportPos_C(i32 view, const MATH_tdst_Vector* position);
void AI_EvalFunc_CAMSetViewportSize_C(i32 view, const MATH_tdst_Vector* size);
// Screen point of a world point: x and y in 0..1 across the view (y up),
// 1 / depth; (2^31, 2^31, 2^31) behind a perspective camera.
void AI_EvalFunc_CAMProjectPoint_C(i32 view, const MATH_tdst_Vector* point, MATH_tdst_Vector* out);
void AI_EvalFunc_CAMUnprojectPoint_C(i32 view, const MATH_tdst_Vector* screen, MATH_tdst_Vector* out);
i32 AI_EvalFunc_CAMIsObjectCulled_C(OBJ_tdst_GameObject* object, i32 view);

AI_tdst_Node* AI_EvalFunc_CAMSetViewObject(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_CAMAddView(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_CAMRemoveView(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_CAMGetViewObject(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_CAMSetFieldOfView(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_CAMGetFieldOfView(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_CAMSetViewportPos(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_CAMGetViewportPos(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_CAMSetViewportSize(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_CAMGetViewportSize(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_CAMProjectPoint(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_CAMGetDisplayWidth(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_CAMIsObjectCulled(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_CAMUnprojectPoint(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_CAMBlendFieldOfView(AI_tdst_Node* node);

// Shared functions of inert ids: they take their arguments and push a
// constant. "Reset" ones put the applied pair back to the current pair as
// other library functions do; the others keep it.
AI_tdst_Node* AI_EvalFunc_Drop1(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_Drop1Reset(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_Drop2(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_Drop2Reset(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_Drop4(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_PushMinusOne(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_PushZeroFloat(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_Drop1MinusOne(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_Drop1MinusOneReset(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_Drop1ZeroFloat(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_Drop2MinusOneReset(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_Drop2MinusOne(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_Drop2ZeroFloat(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_Drop4Zero(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_Drop5Zero(AI_tdst_Node* node);
