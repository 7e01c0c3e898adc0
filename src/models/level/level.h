// Level mechanisms: the procedures other models call on them.
#pragma once
#include "platform/types.h"

struct OBJ_tdst_GameObject;

// 1 when the actor is in the object's list of 10 actors.
void Level_fn_IsListedActor(OBJ_tdst_GameObject* object, i32* out, OBJ_tdst_GameObject* actor);
// 1 when the object's stage (its variable at byte 12) is 9, else 0.
void LevelObject_IsStage9(OBJ_tdst_GameObject* object, i32* out);
// Puts the object's stage (its variable at byte 12) back to 1.
void LevelObject_SetStage1(OBJ_tdst_GameObject* object);
