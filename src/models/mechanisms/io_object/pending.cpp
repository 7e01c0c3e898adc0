// Interactive-object procedures not built yet: neutral answers, no effect;
// the calls are reported to the pending-call listener.
#include "models/mechanisms/io_object/io_object.h"
#include "platform/pending_trace.h"

namespace {
// The %p conversion in a variadic call takes a void pointer, so the object pointer is cast here.
// The object itself is not read, so a null one is printed like any other.
void* P(OBJ_tdst_GameObject* o) { return static_cast<void*>(o); }
}  // namespace

// The first argument of PLAT_PendingCall stands for the neutral answer; its result is converted to
// the caller's type and written on each call, so out must point to valid storage.
void IoObject_GetState(OBJ_tdst_GameObject* object, float* out) {
  *out = static_cast<float>(PLAT_PendingCall(0, "IoObject_GetState %p", P(object)));
}
void IoObject_StartPushed(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* direction) {
  // The direction is read for the report, so it must not be null here, unlike the object.
  PLAT_PendingCall(0, "IoObject_StartPushed %p %g %g %g", P(object), direction->x, direction->y, direction->z);
}
void IoObject_GetStartSound(OBJ_tdst_GameObject* object, u32* out) {
  *out = static_cast<u32>(PLAT_PendingCall(0, "IoObject_GetStartSound %p", P(object)));
}
void IoObject_GetLoopSound(OBJ_tdst_GameObject* object, u32* out) {
  *out = static_cast<u32>(PLAT_PendingCall(0, "IoObject_GetLoopSound %p", P(object)));
}
void IoObject_GetEndSound(OBJ_tdst_GameObject* object, u32* out) {
  *out = static_cast<u32>(PLAT_PendingCall(0, "IoObject_GetEndSound %p", P(object)));
}
// Nine significant digits are enough to tell any two floats apart in the report. No amount is kept
// or lowered here.
void IoObject_TakeAmount(OBJ_tdst_GameObject* object, float wanted, float* taken) {
  *taken = static_cast<float>(PLAT_PendingCall(0, "IoObject_TakeAmount %p %.9g", P(object), wanted));
}
void IoObject_GetRemaining(OBJ_tdst_GameObject* object, float* out) {
  *out = static_cast<float>(PLAT_PendingCall(0, "IoObject_GetRemaining %p", P(object)));
}
void IoObject_GetUseFlag(OBJ_tdst_GameObject* object, i32* out) {
  *out = static_cast<i32>(PLAT_PendingCall(0, "IoObject_GetUseFlag %p", P(object)));
}
void IoObject_SetUseFlag(OBJ_tdst_GameObject* object, i32 flag) {
  // The flag goes only into the report: nothing is stored for IoObject_GetUseFlag to read back.
  PLAT_PendingCall(0, "IoObject_SetUseFlag %p %d", P(object), flag);
}
void IO_GetRequiredSword(OBJ_tdst_GameObject* object, i32* out) {
  *out = static_cast<i32>(PLAT_PendingCall(0, "IO_GetRequiredSword %p", P(object)));
}
