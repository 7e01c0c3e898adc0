// Procedures of the trap not built yet: the message is left as it is; the
// call is reported to the pending-call listener.
#include "models/io_traps/io_traps.h"

#include "platform/p32.h"
#include "platform/pending_trace.h"

void Trap_fn_BuildHurtMessage(OBJ_tdst_GameObject* trap, AI_tdst_Message*, OBJ_tdst_GameObject* actor) {
  PLAT_PendingCall(0, "Trap_fn_BuildHurtMessage %u %u", plat::PtrToWord(trap), plat::PtrToWord(actor));
}
