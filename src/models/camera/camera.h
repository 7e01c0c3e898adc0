// The camera model: the procedures other models call.
#pragma once
#include "platform/types.h"

struct OBJ_tdst_GameObject;

// Tells the camera whether a focus point is set (restarts its blend on a change).
void Camera_SetFocusFlag(OBJ_tdst_GameObject* camera, i32 flag);
