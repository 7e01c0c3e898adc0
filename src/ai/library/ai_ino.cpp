/*
 * Gives scripts access to buttons, sticks and input masks. Handlers pop their arguments, call the
 * thin wrappers above, which forward to the input layer, and push the result. Some handlers only
 * keep the stack level, dropping arguments or pushing a constant 0. The state behind it all is the
 * input layer's own, and INOExchangeMask reads and writes its mask words directly.
 */
#include "ai/library/ai_ino.h"

#include "ai/library/ai_frame.h"
#include "base/input/input.h"

using namespace ailib;

namespace {
// The input layer's comparison byte of the code test: 0 for the whole run.
constexpr u8 kCodeByte = 0;
}  // namespace

// Only the low byte counts: 256 is cut to 0 and matches, 1 does not.
i32 AI_EvalFunc_INOIsCode_C(i32 code) { return static_cast<u8>(code) == kCodeByte ? 1 : 0; }

// A held button gives 255, while the just-pressed and just-released tests give 1, so compare with
// 0.
i32 AI_EvalFunc_INOButton_C(i32 pad, i32 button) {
  return INO_IsButtonDown(pad, static_cast<u32>(button)) ? 255 : 0;
}

// The two stick readers differ only in the last argument.
void AI_EvalFunc_INOGetStick_C(i32 pad, MATH_tdst_Vector* out) { INO_GetStick(pad, out, 0); }
void AI_EvalFunc_INOGetStick2_C(i32 pad, MATH_tdst_Vector* out) { INO_GetStick(pad, out, 1); }

i32 AI_EvalFunc_INOButtonJustPressed_C(i32 pad, i32 button) {
  return INO_IsButtonPressed(pad, static_cast<u32>(button)) ? 1 : 0;
}

i32 AI_EvalFunc_INOButtonJustReleased_C(i32 pad, i32 button) {
  return INO_IsButtonReleased(pad, static_cast<u32>(button)) ? 1 : 0;
}

// The flush of the input layer gives no byte here: 0.
u8 AI_EvalFunc_INOReadKey_C(i32) {
  INO_Flush();
  return 0;
}

void AI_EvalFunc_INOSetMask_C(i32 mask) { INO_SetMask1(mask); }
i32 AI_EvalFunc_INOGetMask_C() { return INO_GetMask1(); }
void AI_EvalFunc_INOSetFlag_C(i32 value) { INO_SetMessageFlag(value); }

#define H(name) AI_tdst_Node* AI_EvalFunc_##name(AI_tdst_Node* node)

H(INOIsCode) {
  AI_PushInt(AI_EvalFunc_INOIsCode_C(AI_TakeInt()));
  return Next(node);
}

H(INOReturnZero) {
  AI_PopEntry();
  AI_PushInt(0);
  return Next(node);
}

// The button is the last argument, so it comes off before the pad.
H(INOButton) {
  const i32 button = AI_TakeInt();
  AI_PushInt(AI_EvalFunc_INOButton_C(AI_TakeInt(), button));
  return Next(node);
}

H(INOGetStick) {
  MATH_tdst_Vector v;
  AI_EvalFunc_INOGetStick_C(AI_TakeInt(), &v);
  PushVector(v);
  return Next(node);
}

H(INOGetStick2) {
  MATH_tdst_Vector v;
  AI_EvalFunc_INOGetStick2_C(AI_TakeInt(), &v);
  PushVector(v);
  return Next(node);
}

H(INOButtonJustPressed) {
  const i32 button = AI_TakeInt();
  AI_PushInt(AI_EvalFunc_INOButtonJustPressed_C(AI_TakeInt(), button));
  return Next(node);
}

H(INOButtonJustReleased) {
  const i32 button = AI_TakeInt();
  AI_PushInt(AI_EvalFunc_INOButtonJustReleased_C(AI_TakeInt(), button));
  return Next(node);
}

// Scripts work with disable bits, the words hold enable bits. A mask index
// outside 0-2 changes nothing and gives 0.
H(INOExchangeMask) {
  const u32 value = static_cast<u32>(AI_TakeInt());
  const i32 index = AI_TakeInt();
  // The order of this table is the index scripts use.
  u32* const words[3] = {&INO_gul_EnableMask, &INO_gul_ScriptWord1, &INO_gul_ScriptWord2};
  // Both arguments are already popped here, and the pushed 0 keeps the stack the same as on the
  // normal path.
  if (index < 0 || index > 2) {
    AI_PushInt(0);
    return Next(node);
  }
  // The old word must be read before it is overwritten. Passing 0x3 stores 0xFFFFFFFC, and the
  // next exchange gives 0x3 back.
  const u32 previous = *words[index];
  *words[index] = ~value;
  AI_PushInt(static_cast<i32>(~previous));
  return Next(node);
}

// Drops two arguments and pushes nothing.
H(INOIgnore2) {
  AI_PopEntry();
  AI_PopEntry();
  return Next(node);
}

H(INOIgnore3) {
  AI_PopEntry();
  AI_PopEntry();
  AI_PopEntry();
  return Next(node);
}

// The byte read is discarded, so a script gets only the flush.
H(INOReadKey) {
  AI_EvalFunc_INOReadKey_C(AI_TakeInt());
  return Next(node);
}

H(INOSetMask) {
  AI_EvalFunc_INOSetMask_C(AI_TakeInt());
  return Next(node);
}

H(INOGetMask) {
  AI_PushInt(AI_EvalFunc_INOGetMask_C());
  return Next(node);
}

// Unlike INOReturnZero, this takes no argument off the stack before pushing.
H(INOReturnZero2) {
  AI_PushInt(0);
  return Next(node);
}

H(INOSetMask2) {
  INO_SetMask2(AI_TakeInt());
  return Next(node);
}

H(INOSetFlag) {
  AI_EvalFunc_INOSetFlag_C(AI_TakeInt());
  return Next(node);
}
