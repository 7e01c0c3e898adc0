// The movable box model: the procedures other models call on a box.
#pragma once
#include "platform/types.h"

struct OBJ_tdst_GameObject;

// Non-zero when the box rests where it may be climbed.
void IO_Box_fn_IsSettled(OBJ_tdst_GameObject* box, i32* out);
