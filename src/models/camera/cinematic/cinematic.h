// The cinematic objects (model key 0x3200026e): the procedures other models
// call on them.
#pragma once
#include "base/math/math.h"
#include "platform/types.h"

struct OBJ_tdst_GameObject;

// Its int at byte 336 becomes 1: the spawner it waits for is done.
void Cinematic_SetSpawnerDone(OBJ_tdst_GameObject* cinematic);
// Slot `index` (0-9) prepared: the value into its entry of the int array at
// byte 584, its entry of the flag array at byte 12 set; another index is
// reported and changes nothing.
void Cinematic_PrepareAnimation(OBJ_tdst_GameObject* cinematic, i32 value, i32 index);
// The position of the object of slot `index` (0-9) of the object array at
// byte 132 (codes 1 and 2 stand for the actors); out unchanged without one.
void Cinematic_GetSlotPosition(OBJ_tdst_GameObject* cinematic, MATH_tdst_Vector* out, i32 index);
