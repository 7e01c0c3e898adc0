// Global model procedures not built yet: no effect; the calls are reported
// to the pending-call listener.
#include "models/global/global.h"
#include "platform/p32.h"
#include "platform/pending_trace.h"

void Global_fn_GenerateEnvironmentParticles(OBJ_tdst_GameObject* global, i32 kind, i32 surfaceType,
                                            const MATH_tdst_Vector* position, const MATH_tdst_Vector* direction) {
  PLAT_PendingCall(0, "Global_fn_GenerateEnvironmentParticles %p %d %d %g %g %g %g %g %g", static_cast<void*>(global),
                   kind, surfaceType, position->x, position->y, position->z, direction->x, direction->y,
                   direction->z);
}

void Global_OpenInterfaceMenu(OBJ_tdst_GameObject* global) {
  PLAT_PendingCall(0, "Global_OpenInterfaceMenu %u", plat::PtrToWord(global));
}

void Global_IsBusy(OBJ_tdst_GameObject* global, i32* out) {
  *out = static_cast<i32>(PLAT_PendingCall(0, "Global_IsBusy %u", plat::PtrToWord(global)));
}
