// The timed queue model: the procedures other models call on it.
#pragma once
#include "platform/types.h"

struct OBJ_tdst_GameObject;

// Adds a timed entry (mode 1 or 2) of a duration and two values.
void TimedQueue_AddEntry(OBJ_tdst_GameObject* queue, i32 mode, float duration, float value1, float value2);
