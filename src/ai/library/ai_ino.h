// Input for scripts: buttons and sticks of player 0, the input mask words
// and the flush of the input state.
#pragma once
#include "base/math/math.h"
#include "platform/types.h"

struct AI_tdst_Node;

// Gives 1 or 0 from the low byte of code alone.
i32 AI_EvalFunc_INOIsCode_C(i32 code);
// Gives 255 while the button is down, otherwise 0.
i32 AI_EvalFunc_INOButton_C(i32 pad, i32 button);
// The result goes to out, which the caller provides.
void AI_EvalFunc_INOGetStick_C(i32 pad, MATH_tdst_Vector* out);
void AI_EvalFunc_INOGetStick2_C(i32 pad, MATH_tdst_Vector* out);
// Gives 1 or 0, unlike the 255 of INOButton.
i32 AI_EvalFunc_INOButtonJustPressed_C(i32 pad, i32 button);
i32 AI_EvalFunc_INOButtonJustReleased_C(i32 pad, i32 button);
// Flushes the input state whatever the pad, and the result is 0.
u8 AI_EvalFunc_INOReadKey_C(i32 pad);
void AI_EvalFunc_INOSetMask_C(i32 mask);
i32 AI_EvalFunc_INOGetMask_C();
void AI_EvalFunc_INOSetFlag_C(i32 value);

// Handlers take the current script node and return the next one.
AI_tdst_Node* AI_EvalFunc_INOIsCode(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_INOReturnZero(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_INOButton(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_INOGetStick(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_INOGetStick2(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_INOButtonJustPressed(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_INOButtonJustReleased(AI_tdst_Node* node);
// Swaps one mask word, and pushes the previous value in the script's own sense, where a set bit
// disables.
AI_tdst_Node* AI_EvalFunc_INOExchangeMask(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_INOIgnore2(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_INOIgnore3(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_INOReadKey(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_INOSetMask(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_INOGetMask(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_INOReturnZero2(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_INOSetMask2(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_INOSetFlag(AI_tdst_Node* node);
