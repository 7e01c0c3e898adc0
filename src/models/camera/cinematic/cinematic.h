// The cinematic objects (model key 0x3200026e): the procedures other models
// call on them.
#pragma once
#include "base/math/math.h"
#include "platform/types.h"

struct OBJ_tdst_GameObject;

// Its int at byte 336 becomes 1: the spawner it waits for is done.
void Cinematic_SetSpawnerDone(OBJ_tdst_GameObject* cinematic);
// Animation `index` prepared with the value.
void Cinematic_PrepareAnimation(OBJ_tdst_GameObject* cinematic, i32 value, i32 index);
// The position of the object of slot `index`.
void Cinematic_GetSlotPosition(OBJ_tdst_GameObject* cinematic, MATH_tdst_Vector* out, i32 index);
