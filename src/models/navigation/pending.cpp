// Navigation procedures not built yet: no node; the calls are reported to
// the pending-call listener, which may answer with an object word.
#include "models/navigation/navigation.h"
#include "platform/p32.h"
#include "platform/pending_trace.h"

void Navigation_GetNextNode(OBJ_tdst_GameObject* root, OBJ_tdst_GameObject* current, OBJ_tdst_GameObject** out) {
  *out = plat::WordToPtr<OBJ_tdst_GameObject>(static_cast<u32>(PLAT_PendingCall(
      0, "Navigation_GetNextNode %u %u", plat::PtrToWord(root), plat::PtrToWord(current))));
}
void NetworkNode_GetKind(OBJ_tdst_GameObject* node, i32* out) {
  *out = static_cast<i32>(PLAT_PendingCall(0, "NetworkNode_GetKind %u", plat::PtrToWord(node)));
}
