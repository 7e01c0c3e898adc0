// Procedures not built yet: zero answers, no turn; the calls are reported
// to the pending-call listener, which may answer.
#include "models/rotating_lever/rotating_lever.h"
#include "platform/p32.h"
#include "platform/pending_trace.h"

namespace {
// Gives the 32-bit word that the %u conversions below expect; a raw pointer would not match that
// format.
u32 W(OBJ_tdst_GameObject* o) { return plat::PtrToWord(o); }
}  // namespace

// The answer comes back through the pending call and is narrowed to float, so a listener's value
// is rounded to float precision.
void IO_RotatingLever_GetGrabDistance(OBJ_tdst_GameObject* lever, float* out) {
  *out = static_cast<float>(PLAT_PendingCall(0, "IO_RotatingLever_GetGrabDistance %u", W(lever)));
}
// The direction is read here for its three components and must not be null.
void IO_RotatingLever_CanTurn(OBJ_tdst_GameObject* lever, const MATH_tdst_Vector* d, i32* out) {
  *out = static_cast<i32>(PLAT_PendingCall(0, "IO_RotatingLever_CanTurn %u %g %g %g", W(lever), d->x, d->y, d->z));
}
// The arguments must stay in the order of the format: two words, the reach, then the sign as a
// signed integer.
void IO_RotatingLever_Turn(OBJ_tdst_GameObject* lever, OBJ_tdst_GameObject* actor, float reach, i32 sign, float* out) {
  *out = static_cast<float>(
      PLAT_PendingCall(0, "IO_RotatingLever_Turn %u %u %g %d", W(lever), W(actor), reach, sign));
}
void IO_RotatingLever_PlaceActor(OBJ_tdst_GameObject* lever, OBJ_tdst_GameObject* actor, float distance, float reach) {
  PLAT_PendingCall(0, "IO_RotatingLever_PlaceActor %u %u %g %g", W(lever), W(actor), distance, reach);
}
void IO_RotatingLever_IsTurnDone(OBJ_tdst_GameObject* lever, i32* out) {
  *out = static_cast<i32>(PLAT_PendingCall(0, "IO_RotatingLever_IsTurnDone %u", W(lever)));
}
// Nine significant digits are enough to recover a float exactly, so the reported limits can be
// compared without rounding error.
void IO_RotatingLever_SetLimits(OBJ_tdst_GameObject* lever, float up, float down) {
  PLAT_PendingCall(0, "IO_RotatingLever_SetLimits %u %.9g %.9g", W(lever), up, down);
}
void IO_RotatingLever_SetLocked(OBJ_tdst_GameObject* lever, i32 bLocked) {
  PLAT_PendingCall(0, "IO_RotatingLever_SetLocked %u %d", W(lever), bLocked);
}
