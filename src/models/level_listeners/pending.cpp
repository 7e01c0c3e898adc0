// Listener ready queries not built yet: not ready, unless the pending-call
// listener answers.
#include "models/level_listeners/level_listeners.h"
#include "platform/p32.h"
#include "platform/pending_trace.h"

#define LISTENER_READY(N)                                                                                  \
  void Listener##N##_IsReady(OBJ_tdst_GameObject* listener, i32* out) {                                  \
    *out = static_cast<i32>(PLAT_PendingCall(0, "Listener" #N "_IsReady %u", plat::PtrToWord(listener))); \
  }
LISTENER_READY(5)
