// Navigation procedures not built yet: the neutral answer; the calls are
// reported to the pending-call listener, which may answer.
#include "models/navigation/navigation.h"
#include "platform/p32.h"
#include "platform/pending_trace.h"

void NetworkNode_GetKind(OBJ_tdst_GameObject* node, i32* out) {
  *out = static_cast<i32>(PLAT_PendingCall(0, "NetworkNode_GetKind %u", plat::PtrToWord(node)));
}
