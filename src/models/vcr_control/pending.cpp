// Procedures not built yet: no effect; no rewind starts (the pending-call
// listener may answer).
#include "models/vcr_control/vcr_control.h"
#include "platform/p32.h"
#include "platform/pending_trace.h"

// Reported to the pending-call listener.
void TimeRewind_Start(OBJ_tdst_GameObject* controller, float duration, i32 a, i32 b, i32* out) {
  *out = static_cast<i32>(
      PLAT_PendingCall(0, "TimeRewind_Start %u %g %d %d", plat::PtrToWord(controller), duration, a, b));
}
// Not ready, unless the pending-call listener answers.
void VCR_Control_IsReady(OBJ_tdst_GameObject* controller, i32* out) {
  *out = static_cast<i32>(PLAT_PendingCall(0, "VCR_Control_IsReady %u", plat::PtrToWord(controller)));
}
