// The interactive-object model: the procedures other models call.
#pragma once
#include "base/math/math.h"
#include "platform/types.h"

struct OBJ_tdst_GameObject;

// The object's state (an int variable) as a float.
void IoObject_GetState(OBJ_tdst_GameObject* object, float* out);
// Starts the object moving along the direction when it is not moving yet.
void IoObject_StartPushed(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* direction);
// The object's sound references (0 when none).
void IoObject_GetStartSound(OBJ_tdst_GameObject* object, u32* out);
void IoObject_GetLoopSound(OBJ_tdst_GameObject* object, u32* out);
void IoObject_GetEndSound(OBJ_tdst_GameObject* object, u32* out);
// Lowers the object's remaining amount by up to the wanted amount (never
// below 0); what was taken.
void IoObject_TakeAmount(OBJ_tdst_GameObject* object, float wanted, float* taken);
// The object's remaining amount (0 = empty).
void IoObject_GetRemaining(OBJ_tdst_GameObject* object, float* out);
// The object's use flag (set while the hero uses it).
void IoObject_GetUseFlag(OBJ_tdst_GameObject* object, i32* out);
void IoObject_SetUseFlag(OBJ_tdst_GameObject* object, i32 flag);
// The lowest sword index that cuts the object.
void IO_GetRequiredSword(OBJ_tdst_GameObject* object, i32* out);
