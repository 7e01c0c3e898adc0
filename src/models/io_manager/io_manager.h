// The interactive-object manager model: the procedures other models call.
#pragma once
#include "base/math/math.h"
#include "platform/types.h"

struct OBJ_tdst_GameObject;

// A registered object of the kind in front of the position, within the range
// and the height band; null when none.
void IoManager_FindObjectInFront(OBJ_tdst_GameObject* manager, i32 flags, i32 kind, const MATH_tdst_Vector* position,
                                 const MATH_tdst_Vector* sight, float range, float minRange, float lowest,
                                 float highest, OBJ_tdst_GameObject** out);
// The type under which the manager registers the object; 0 when it is not
// registered.
void IoManager_GetObjectType(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* object, i32* out);
