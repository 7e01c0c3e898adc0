// Procedures not built yet: no effect; the calls are reported to the
// pending-call listener.
#include "models/sand_bird/sand_bird.h"
#include "platform/p32.h"
#include "platform/pending_trace.h"

void SandBird_fn_Repulse(OBJ_tdst_GameObject* bird) {
  PLAT_PendingCall(0, "SandBird_fn_Repulse %u", plat::PtrToWord(bird));
}

void SandBird_fn_ReleaseFromOwner(OBJ_tdst_GameObject* bird) {
  PLAT_PendingCall(0, "SandBird_fn_ReleaseFromOwner %u", plat::PtrToWord(bird));
}

// The spawner's release of a generated bird, not built yet: no effect.
#include "models/spawner/spawner.h"
void SecondEnemy_Release(OBJ_tdst_GameObject* enemy) {
  PLAT_PendingCall(0, "SecondEnemy_Release %u", plat::PtrToWord(enemy));
}
