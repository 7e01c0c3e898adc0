// World functions for scripts.
#pragma once
#include "platform/types.h"

struct AI_tdst_Node;
struct WOR_tdst_World;

// Loads a world list; 0.
i32 AI_EvalFunc_WORLoadList_C(u32 key);
AI_tdst_Node* AI_EvalFunc_WORLoadList(AI_tdst_Node* node);
// Marks the world of a world-table entry active; the display world becomes
// the first active world at or after the entry (null when none).
WOR_tdst_World* AI_EvalFunc_WORActivate_C(i32 index);
AI_tdst_Node* AI_EvalFunc_WORActivate(AI_tdst_Node* node);
