// The carried object model: what the hero calls when it drops one (the
// movable box, model 0xB6002471).
#pragma once
#include "base/math/math.h"
#include "platform/types.h"

struct OBJ_tdst_GameObject;

void CarriedObject_Release(OBJ_tdst_GameObject* object);
