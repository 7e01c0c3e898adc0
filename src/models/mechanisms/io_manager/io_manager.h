// The interactive-object manager model: the procedures other models call.
#pragma once
#include "base/math/math.h"
#include "platform/types.h"

struct OBJ_tdst_GameObject;

// Asked of the level mechanism's object: 1 while the hero's current action
// is 382 or 383, else 0.
void IO_HeroInAction382Or383(OBJ_tdst_GameObject* object, i32* out);
