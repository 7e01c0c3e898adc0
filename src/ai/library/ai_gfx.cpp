#include "ai/library/ai_gfx.h"

#include "ai/library/ai_frame.h"
#include "gfx/pcrender/pc_effect_mgr.h"

using namespace ailib;

void AI_EvalFunc_GFXSetScreenEffect_C(i32 index, i32 bEnable, i32 a, float b) {
  PCEffect_EnableAndSet(index, bEnable != 0, a, b);
}

#define H(name) AI_tdst_Node* AI_EvalFunc_##name(AI_tdst_Node* node)

// These handlers leave the applied pair as it is.
H(GFXQuery) {
  for (int i = 0; i < 4; ++i) AI_TakeInt();
  AI_PushInt(0);
  return Next(node);
}
H(GFXSetScreenEffect) {
  const float b = AI_TakeFloat();
  const i32 a = AI_TakeInt();
  const i32 on = AI_TakeInt();
  AI_EvalFunc_GFXSetScreenEffect_C(AI_TakeInt(), on, a, b);
  return Next(node);
}
H(GFXGetScreenEffectParam) {
  const i32 param = AI_TakeInt();
  AI_PushFloat(PCEffect_GetParam(AI_TakeInt(), param));
  return Next(node);
}
H(GFXIsScreenEffectOn) {
  AI_PushInt(PCEffect_IsEnabled(AI_TakeInt()));
  return Next(node);
}
