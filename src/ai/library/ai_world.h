// World functions for scripts.
#pragma once
#include "platform/types.h"

struct AI_tdst_Node;

// Loads a world list; 0.
i32 AI_EvalFunc_WORLoadList_C(u32 key);
AI_tdst_Node* AI_EvalFunc_WORLoadList(AI_tdst_Node* node);
