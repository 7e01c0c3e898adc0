// Procedures not built yet: no effect; the calls are reported to the
// pending-call listener.
#include "models/timed_queue/timed_queue.h"
#include "platform/p32.h"
#include "platform/pending_trace.h"

void TimedQueue_AddEntry(OBJ_tdst_GameObject* queue, i32 mode, float duration, float value1, float value2) {
  PLAT_PendingCall(0, "TimedQueue_AddEntry %u %d %.9g %.9g %.9g", plat::PtrToWord(queue), mode, duration, value1,
                   value2);
}
