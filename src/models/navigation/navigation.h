// The waypoint-network navigation model: the procedures other models call.
#pragma once
#include "platform/types.h"

struct OBJ_tdst_GameObject;

// The waypoint that follows the current node in the root's network; null
// when the query is invalid.
void Navigation_GetNextNode(OBJ_tdst_GameObject* root, OBJ_tdst_GameObject* current, OBJ_tdst_GameObject** out);
// The kind of a network node (2: an area node).
void NetworkNode_GetKind(OBJ_tdst_GameObject* node, i32* out);
