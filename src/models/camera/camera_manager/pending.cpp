// Procedures not built yet: no effect; the calls are reported to the
// pending-call listener.
#include "models/camera/camera_manager/camera_manager.h"
#include "platform/p32.h"
#include "platform/pending_trace.h"

void CAM_Manager_SetEventFlag(OBJ_tdst_GameObject* manager, i32 request) {
  PLAT_PendingCall(0, "CAM_Manager_SetEventFlag %u %d", plat::PtrToWord(manager), request);
}
