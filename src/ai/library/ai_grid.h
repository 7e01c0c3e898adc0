// Navigation grids for scripts: cell values read, written and added to
// around positions, the in-grid test and cell centres, window moves, a free
// point toward a target, path trimming and the shortest-way search.
//
// The grid of a function is the one GRID_FindGridAtPosition gives for its
// (first) position. With no grid registered the message goes to the run log
// and the function gives its outside answer.
#pragma once
#include "platform/types.h"

struct AI_tdst_Node;
struct MATH_tdst_Vector;
struct OBJ_tdst_GameObject;

i32 AI_EvalFunc_GRIDGetCellValue_C(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* position);
void AI_EvalFunc_GRIDSetCellValue_C(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* position, i32 value);
i32 AI_EvalFunc_GRIDAddCellValue_C(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* position, i32 amount);
i32 AI_EvalFunc_GRIDIsInGrid_C(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* position);
i32 AI_EvalFunc_GRIDGetCellCenter_C(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* position,
                                    MATH_tdst_Vector* out);
i32 AI_EvalFunc_GRIDAddValueInRect_C(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* a,
                                     const MATH_tdst_Vector* b, i32 amount);
void AI_EvalFunc_GRIDCenterWindows_C(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* position);
// path: the array variable of vectors (dimension word first).
i32 AI_EvalFunc_GRIDShortWay_C(OBJ_tdst_GameObject* object, u8* path, const MATH_tdst_Vector* from,
                               const MATH_tdst_Vector* to, i32 b, i32 c, float d, i32 e, i32 f);
i32 AI_EvalFunc_GRIDGetGridCount_C();
void AI_EvalFunc_GRIDSetEditMode_C(i32 value);
void AI_EvalFunc_GRIDSetPathParam_C(i32 value);
void AI_EvalFunc_GRIDSetPathParamOnce_C(i32 value);
// 12663: the free point toward a target, the null vector when none.
void AI_GRIDGetFreePointToward(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* target, float maxDistance,
                               MATH_tdst_Vector* out);
// 12658: the number of leading points to keep.
i32 AI_GRIDTrimPath(u8* path, i32 count);

AI_tdst_Node* AI_EvalFunc_GRIDCenterWindows(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GRIDSetCellValue(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GRIDGetCellValue(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GRIDIsInGrid(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GRIDShortWay(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GRIDGetCellCenter(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GRIDAddCellValue(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GRIDAddValueInBlock(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GRIDTrimPath(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GRIDAddValueAlong(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GRIDSetPathParam(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GRIDSetPathParamOnce(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GRIDSetEditMode(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GRIDGetFreePointToward(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GRIDAddValueAround(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GRIDProbeSight(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GRIDAddValueInRect(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GRIDGetGridCount(AI_tdst_Node* node);
