// Procedures not built yet: zero answers, nothing moves; the calls are
// reported to the pending-call listener, which may answer.
#include "models/mechanisms/push_object/push_object.h"
#include "platform/p32.h"
#include "platform/pending_trace.h"

namespace {
u32 W(OBJ_tdst_GameObject* o) { return plat::PtrToWord(o); }
}  // namespace

void PushObject_Grab(OBJ_tdst_GameObject* block, float* out) {
  *out = static_cast<float>(PLAT_PendingCall(0, "PushObject_Grab %u", W(block)));
}
void PushObject_GetResistance(OBJ_tdst_GameObject* block, float* out) {
  *out = static_cast<float>(PLAT_PendingCall(0, "PushObject_GetResistance %u", W(block)));
}
void PushObject_CanMoveAlong(OBJ_tdst_GameObject* block, const MATH_tdst_Vector* d, i32* out) {
  *out = static_cast<i32>(PLAT_PendingCall(0, "PushObject_CanMoveAlong %u %g %g %g", W(block), d->x, d->y, d->z));
}
void PushObject_GetOtherFaceValue(OBJ_tdst_GameObject* block, float face, float* out) {
  *out = static_cast<float>(PLAT_PendingCall(0, "PushObject_GetOtherFaceValue %u %g", W(block), face));
}
