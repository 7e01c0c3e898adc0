// Cinematic procedures not built yet: no effect, the zero vector; the calls
// are reported to the pending-call listener.
#include "models/camera/cinematic/cinematic.h"
#include "platform/p32.h"
#include "platform/pending_trace.h"

void Cinematic_SetSpawnerDone(OBJ_tdst_GameObject* cinematic) {
  PLAT_PendingCall(0, "Cinematic_SetSpawnerDone %u", plat::PtrToWord(cinematic));
}
void Cinematic_PrepareAnimation(OBJ_tdst_GameObject* cinematic, i32 value, i32 index) {
  PLAT_PendingCall(0, "Cinematic_PrepareAnimation %u %d %d", plat::PtrToWord(cinematic), value, index);
}
void Cinematic_GetSlotPosition(OBJ_tdst_GameObject* cinematic, MATH_tdst_Vector* out, i32 index) {
  PLAT_PendingCall(0, "Cinematic_GetSlotPosition %u %d", plat::PtrToWord(cinematic), index);
  *out = MATH_tdst_Vector{0.0f, 0.0f, 0.0f};
}
