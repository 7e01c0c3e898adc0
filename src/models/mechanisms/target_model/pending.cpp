// The targets' switch procedure not built yet: no effect; the calls are
// reported to the pending-call listener.
#include "models/mechanisms/target_model/target_model.h"
#include "platform/p32.h"
#include "platform/pending_trace.h"

void TargetModel_Switch(OBJ_tdst_GameObject* target, OBJ_tdst_GameObject* source) {
  PLAT_PendingCall(0, "TargetModel_Switch %u %u", plat::PtrToWord(target), plat::PtrToWord(source));
}
