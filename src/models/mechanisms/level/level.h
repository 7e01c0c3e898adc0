// Level mechanisms: the procedures other models call on them.
#pragma once
#include "platform/types.h"

struct OBJ_tdst_GameObject;

// 1 when the actor is in the object's list of 10 actors.
void Level_fn_IsListedActor(OBJ_tdst_GameObject* object, i32* out, OBJ_tdst_GameObject* actor);
