// The view object: the procedures other models call on it.
#pragma once
#include "platform/types.h"

struct OBJ_tdst_GameObject;

// Starts the view object's effect with these values when its control object
// is in mode 1.
void ViewObject_StartEffect(OBJ_tdst_GameObject* view, float a, float b, float c, i32 d, float e, float f);
