// The guided object model (moved along its track by the hero): the
// procedures the hero calls on it.
#pragma once
#include "base/math/math.h"
#include "platform/types.h"

struct OBJ_tdst_GameObject;

// The object's resistance 0..1.
void GuidedObject_GetResistance(OBJ_tdst_GameObject* object, float* out);
// The wanted push/pull mode, or the refused one when the object does not
// allow it.
void GuidedObject_FilterMode(OBJ_tdst_GameObject* object, i32 wanted, i32 refused, i32* out);
