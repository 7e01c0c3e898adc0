// Procedures not built yet: no effect (the pending-call listener may
// answer).
#include "models/mechanisms/vcr_control/vcr_control.h"
#include "platform/p32.h"
#include "platform/pending_trace.h"

// Not ready, unless the pending-call listener answers.
void VCR_Control_IsReady(OBJ_tdst_GameObject* controller, i32* out) {
  *out = static_cast<i32>(PLAT_PendingCall(0, "VCR_Control_IsReady %u", plat::PtrToWord(controller)));
}
