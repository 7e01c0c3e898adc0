// Procedures not built yet: no effect; the calls are reported to the
// pending-call listener.
#include "models/io_staged_breakable/io_staged_breakable.h"
#include "platform/p32.h"
#include "platform/pending_trace.h"

void IO_StagedBreakable_SetBroken(OBJ_tdst_GameObject* breakable) {
  PLAT_PendingCall(0, "IO_StagedBreakable_SetBroken %u", plat::PtrToWord(breakable));
}
