// Global model procedures not built yet (the end actions): no
// effect; the calls are reported to the pending-call listener.
#include "models/global/global.h"
#include "platform/p32.h"
#include "platform/pending_trace.h"

void Global_RunEndAction(OBJ_tdst_GameObject* global) {
  PLAT_PendingCall(0, "Global_RunEndAction %u", plat::PtrToWord(global));
}
