// Procedures not built yet: each gives the neutral result and reports the call.
#include "models/io_companion_switch/io_companion_switch.h"

#include "platform/p32.h"
#include "platform/pending_trace.h"

void IO_CompanionSwitch_NotifyListeners(OBJ_tdst_GameObject* sw) {
  PLAT_PendingCall(0, "IO_CompanionSwitch_NotifyListeners %u", plat::PtrToWord(sw));
}
