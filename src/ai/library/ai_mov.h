// Object arrays and bit arrays in script array variables: nearest and best
// entries, filters, searches and copies; single bits, bit ranges, lists of
// bit conditions and bit fields.
//
// An array argument is the array variable itself: its dimension word, then
// its elements. No function reads or writes past the dimension, whatever
// count the script passes.
#pragma once
#include "platform/types.h"

struct AI_tdst_Node;
struct MATH_tdst_Vector;
struct OBJ_tdst_GameObject;

// The current bit array (the variable chosen by 10517), null until chosen.
extern i32* AI_gpi_CurrentBitArray;

i32 AI_EvalFunc_MOVFindNearestObject_C(u8* array, i32 count, const MATH_tdst_Vector* point);
i32 AI_MOVFindBestInDirection(u8* array, i32 count, const MATH_tdst_Vector* origin,
                              const MATH_tdst_Vector* direction, float weight);
i32 AI_MOVFindBestInDirectionBV(u8* array, i32 count, const MATH_tdst_Vector* origin,
                                const MATH_tdst_Vector* direction, float weight);
i32 AI_MOVFilterByCriterion(u8* array, i32 count, u32 include, u32 exclude, i32 criterion);
i32 AI_BitsMatchAll(u8* bits, u8* numbers, u8* wanted, i32 count, i32 ignored);
i32 AI_BitsMatchAny(u8* bits, u8* numbers, u8* wanted, i32 count, i32 ignored);
i32 AI_BitsTestConditions(u8* bits, i32 c1, i32 c2, i32 c3, i32 c4);
// The bit field of count bits from bit first.
i32 AI_GetBitField(u32 value, i32 first, i32 count);

AI_tdst_Node* AI_EvalFunc_MOVFindNearestObject(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MOVArrayCopy(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MOVFilterByIdentity(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MOVFilterByStatus(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MOVFindBestInDirection(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MOVArrayFind(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MOVBitSet(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MOVBitClear(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MOVBitSetRange(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MOVBitClearRange(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MOVBitTest(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MOVBitToggle(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MOVBitsMatchAll(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MOVBitsMatchAny(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MOVBitsTestConditions(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MOVFindBestInDirectionBV(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MOVBitSelectArray(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MOVCurBitSet(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MOVCurBitClear(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MOVCurBitTest(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MOVFilterByCriterion(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MOVGetBitField(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MOVArrayFindInt(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MOVArrayFindMasked(AI_tdst_Node* node);
