// Procedures not built yet: no effect; no rewind starts.
#include "models/vcr_control/vcr_control.h"
#include "platform/p32.h"
#include "platform/pending_trace.h"

void TimeRewind_Start(OBJ_tdst_GameObject*, float, i32, i32, i32* out) { *out = 0; }
// Reported to the pending-call listener.
void VCR_Control_RaiseAvailableTime(OBJ_tdst_GameObject* controller, float seconds) {
  PLAT_PendingCall(0, "VCR_Control_RaiseAvailableTime %u %g", plat::PtrToWord(controller), seconds);
}
void VCR_Control_SetAvailableTime(OBJ_tdst_GameObject* controller, float seconds) {
  PLAT_PendingCall(0, "VCR_Control_SetAvailableTime %u %g", plat::PtrToWord(controller), seconds);
}
