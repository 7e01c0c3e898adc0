// Questions other models ask the vizier.
#pragma once
#include "platform/types.h"

struct OBJ_tdst_GameObject;

// The vizier's interaction state (its variable at byte 28); 0 when its
// variables do not reach it.
void Vizier_fn_GetInteractionState(OBJ_tdst_GameObject* vizier, i32* out);
