// Procedures not built yet: no resistance, every mode refused; the calls are
// reported to the pending-call listener, which may answer.
#include "models/mechanisms/guided_object/guided_object.h"
#include "platform/p32.h"
#include "platform/pending_trace.h"

namespace {
u32 W(OBJ_tdst_GameObject* o) { return plat::PtrToWord(o); }
}  // namespace

void GuidedObject_GetResistance(OBJ_tdst_GameObject* object, float* out) {
  *out = static_cast<float>(PLAT_PendingCall(0, "GuidedObject_GetResistance %u", W(object)));
}
void GuidedObject_FilterMode(OBJ_tdst_GameObject* object, i32 wanted, i32 refused, i32* out) {
  *out = static_cast<i32>(PLAT_PendingCall(refused, "GuidedObject_FilterMode %u %d %d", W(object), wanted, refused));
}
