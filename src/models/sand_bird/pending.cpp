// Procedures not built yet: no effect; the calls are reported to the
// pending-call listener.
#include "models/sand_bird/sand_bird.h"
#include "platform/p32.h"
#include "platform/pending_trace.h"

// The death double's time factor, not built yet: no effect.
void DeathDouble_fn_SetTimeFactor(OBJ_tdst_GameObject* death_double, float factor) {
  PLAT_PendingCall(0, "DeathDouble_fn_SetTimeFactor %u %.9g", plat::PtrToWord(death_double), static_cast<double>(factor));
}
