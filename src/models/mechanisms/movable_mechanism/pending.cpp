// Procedures not built yet: each does nothing and reports the call.
#include "models/mechanisms/movable_mechanism/movable_mechanism.h"

#include "platform/p32.h"
#include "platform/pending_trace.h"

void Movable_Mechanism_CheckSide(OBJ_tdst_GameObject* mechanism) {
  PLAT_PendingCall(0, "Movable_Mechanism_CheckSide %u", plat::PtrToWord(mechanism));
}
