// Camera procedures not built yet: no effect; the calls are reported to the
// pending-call listener.
#include "models/camera/camera.h"
#include "platform/pending_trace.h"

void Camera_SetFocusFlag(OBJ_tdst_GameObject* camera, i32 flag) {
  PLAT_PendingCall(0, "Camera_SetFocusFlag %p %d", static_cast<void*>(camera), flag);
}
