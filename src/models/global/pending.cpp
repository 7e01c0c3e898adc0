// Procedures not built yet: no effect; the calls are reported to the
// pending-call listener.
#include "models/global/global.h"
#include "platform/p32.h"
#include "platform/pending_trace.h"

void Global_OpenInterfaceMenu(OBJ_tdst_GameObject* global) {
  PLAT_PendingCall(0, "Global_OpenInterfaceMenu %u", plat::PtrToWord(global));
}
