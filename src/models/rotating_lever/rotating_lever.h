// The rotating lever model: the procedures the hero calls while it turns one.
#pragma once
#include "base/math/math.h"
#include "platform/types.h"

struct OBJ_tdst_GameObject;

// The distance at which the actor holds the lever.
void IO_RotatingLever_GetGrabDistance(OBJ_tdst_GameObject* lever, float* out);
// Whether the lever turns when pushed along the direction.
void IO_RotatingLever_CanTurn(OBJ_tdst_GameObject* lever, const MATH_tdst_Vector* direction, i32* out);
// The turn step the actor's push gives the lever (0 none).
void IO_RotatingLever_Turn(OBJ_tdst_GameObject* lever, OBJ_tdst_GameObject* actor, float reach, i32 sign, float* out);
// Keeps the actor at the distance around the lever.
void IO_RotatingLever_PlaceActor(OBJ_tdst_GameObject* lever, OBJ_tdst_GameObject* actor, float distance, float reach);
// Whether the lever has finished a quarter turn.
void IO_RotatingLever_IsTurnDone(OBJ_tdst_GameObject* lever, i32* out);
// The lever's limits from its current angle: a negative step locks that
// direction there, 0 clears the limit, a positive step allows that much.
void IO_RotatingLever_SetLimits(OBJ_tdst_GameObject* lever, float up, float down);
// Sets or clears the lever's lock flag (0x20).
void IO_RotatingLever_SetLocked(OBJ_tdst_GameObject* lever, i32 bLocked);
