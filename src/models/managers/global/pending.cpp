// Procedures of the Global object not built yet: no bit set, unless the
// pending-call listener answers.
#include "models/managers/spawner/spawner.h"
#include "platform/p32.h"
#include "platform/pending_trace.h"

void Global_TestStateBits(OBJ_tdst_GameObject* global, i32* out, i32 mask) {
  *out = static_cast<i32>(PLAT_PendingCall(0, "Global_TestStateBits %u %d", plat::PtrToWord(global), mask));
}
