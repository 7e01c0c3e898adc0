// The pushable block model: the procedures the hero calls on a held block.
#pragma once
#include "base/math/math.h"
#include "platform/types.h"

struct OBJ_tdst_GameObject;

// Starts the block's grabbed track; the value of the grabbed face.
void PushObject_Grab(OBJ_tdst_GameObject* block, float* out);
// The block's resistance 0..1.
void PushObject_GetResistance(OBJ_tdst_GameObject* block, float* out);
// Whether the block can be moved along the direction.
void PushObject_CanMoveAlong(OBJ_tdst_GameObject* block, const MATH_tdst_Vector* direction, i32* out);
// The value of the face opposite the one given.
void PushObject_GetOtherFaceValue(OBJ_tdst_GameObject* block, float face, float* out);
