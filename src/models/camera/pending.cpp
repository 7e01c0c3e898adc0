// Camera procedures not built yet: no effect.
#include "models/camera/camera.h"

void Camera_SetFocusFlag(OBJ_tdst_GameObject*, i32) {}
