// Lever procedures not built yet: zero answers, no turn; the calls are
// reported to the pending-call listener, which may answer.
#include "models/io_rotating_lever/io_rotating_lever.h"
#include "platform/p32.h"
#include "platform/pending_trace.h"

namespace {
u32 W(OBJ_tdst_GameObject* o) { return plat::PtrToWord(o); }
}  // namespace

void IO_RotatingLever_Rotate(OBJ_tdst_GameObject* lever, i32* out, float angle, i32 flag) {
  *out = static_cast<i32>(PLAT_PendingCall(0, "IO_RotatingLever_Rotate %u %.9g %d", W(lever), angle, flag));
}

void IO_RotatingLever_GetGrabDistance(OBJ_tdst_GameObject* lever, float* out) {
  *out = static_cast<float>(PLAT_PendingCall(0, "IO_RotatingLever_GetGrabDistance %u", W(lever)));
}
void IO_RotatingLever_CanTurn(OBJ_tdst_GameObject* lever, const MATH_tdst_Vector* d, i32* out) {
  *out = static_cast<i32>(PLAT_PendingCall(0, "IO_RotatingLever_CanTurn %u %g %g %g", W(lever), d->x, d->y, d->z));
}
void IO_RotatingLever_Turn(OBJ_tdst_GameObject* lever, OBJ_tdst_GameObject* actor, float reach, i32 sign, float* out) {
  *out = static_cast<float>(
      PLAT_PendingCall(0, "IO_RotatingLever_Turn %u %u %g %d", W(lever), W(actor), reach, sign));
}
void IO_RotatingLever_IsTurnDone(OBJ_tdst_GameObject* lever, i32* out) {
  *out = static_cast<i32>(PLAT_PendingCall(0, "IO_RotatingLever_IsTurnDone %u", W(lever)));
}
