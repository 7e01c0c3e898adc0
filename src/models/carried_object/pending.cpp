// Procedures not built yet: no effect; the calls are reported to the
// pending-call listener.
#include "models/carried_object/carried_object.h"
#include "platform/p32.h"
#include "platform/pending_trace.h"

namespace {
u32 W(OBJ_tdst_GameObject* o) { return plat::PtrToWord(o); }
}  // namespace

void CarriedObject_Release(OBJ_tdst_GameObject* object) { PLAT_PendingCall(0, "CarriedObject_Release %u", W(object)); }
