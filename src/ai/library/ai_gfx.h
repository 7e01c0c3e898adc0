// Graphic-effect functions: the PC renderer's full-screen effects.
#pragma once
#include "platform/types.h"

struct AI_tdst_Node;

void AI_EvalFunc_GFXSetScreenEffect_C(i32 index, i32 bEnable, i32 a, float b);

AI_tdst_Node* AI_EvalFunc_GFXQuery(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GFXSetScreenEffect(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GFXGetScreenEffectParam(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GFXIsScreenEffectOn(AI_tdst_Node* node);
