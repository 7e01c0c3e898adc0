// Procedures of this folder not built yet: no effect; the call is reported
// to the pending-call listener.
#include "models/timed_queue/timed_queue.h"

#include "platform/p32.h"
#include "platform/pending_trace.h"

void TimedQueue_ScaleVectors(OBJ_tdst_GameObject* object, float factor) {
  PLAT_PendingCall(0, "TimedQueue_ScaleVectors %u %.9g", plat::PtrToWord(object), static_cast<double>(factor));
}
