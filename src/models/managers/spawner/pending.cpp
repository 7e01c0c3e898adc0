// Procedures not built yet: no effect; the calls are reported to the
// pending-call listener.
#include "models/managers/spawner/spawner.h"
#include "platform/p32.h"
#include "platform/pending_trace.h"

void Spawner_fn_ReleaseActor(OBJ_tdst_GameObject* spawner, i32* out, OBJ_tdst_GameObject* actor, i32 raise) {
  PLAT_PendingCall(0, "Spawner_fn_ReleaseActor %u %u %d", plat::PtrToWord(spawner), plat::PtrToWord(actor), raise);
  *out = 0;
}
