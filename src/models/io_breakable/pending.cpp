// Breakable procedures not built yet: no effect; the calls are reported to
// the pending-call listener.
#include "models/io_breakable/io_breakable.h"
#include "platform/p32.h"
#include "platform/pending_trace.h"

void IO_Breakable_fn_Break(OBJ_tdst_GameObject* object) {
  PLAT_PendingCall(0, "IO_Breakable_fn_Break %u", plat::PtrToWord(object));
}
