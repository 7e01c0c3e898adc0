// Procedures not built yet: each does nothing and reports the call.
#include "models/swing_pole/swing_pole.h"

#include "platform/p32.h"
#include "platform/pending_trace.h"

void SwingPole_SetMode(OBJ_tdst_GameObject* carrier, i32 mode) {
  PLAT_PendingCall(0, "SwingPole_SetMode %u %d", plat::PtrToWord(carrier), mode);
}
