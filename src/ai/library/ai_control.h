// AI control functions: the tracks of the running instance.
#pragma once
#include "platform/types.h"

struct AI_tdst_Node;

i32 AI_EvalFunc_AITrackCurEnd_C();
AI_tdst_Node* AI_EvalFunc_AITrackCurEnd(AI_tdst_Node* node);
