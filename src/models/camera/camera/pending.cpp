// Camera procedures not built yet: no effect; the calls are reported to the
// pending-call listener.
#include "models/managers/spawner/spawner.h"
#include "platform/p32.h"
#include "platform/pending_trace.h"

void Camera_ReleaseHero(OBJ_tdst_GameObject* camera) {
  PLAT_PendingCall(0, "Camera_ReleaseHero %u", plat::PtrToWord(camera));
}
