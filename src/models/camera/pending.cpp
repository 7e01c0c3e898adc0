// Camera procedures not built yet (hero point, targets and trajectory settings):
// no effect; the calls are reported to the pending-call listener.
#include "models/camera/camera.h"
#include "platform/p32.h"
#include "platform/pending_trace.h"

namespace {
u32 W(const void* p) { return plat::PtrToWord(p); }
}  // namespace

void CAM_Main_GetHeroPosition(OBJ_tdst_GameObject* camera, MATH_tdst_Vector* out) {
  PLAT_PendingCall(0, "CAM_Main_GetHeroPosition %u", W(camera));
  *out = MATH_tdst_Vector{0.0f, 0.0f, 0.0f};
}

// Targets and trajectory settings.
void fnv_UpdateTargetList(OBJ_tdst_GameObject* camera) { PLAT_PendingCall(0, "fnv_UpdateTargetList %u", W(camera)); }
void fnf_ComputeZShift(OBJ_tdst_GameObject* camera, float* out, i32 source) {
  *out = static_cast<float>(PLAT_PendingCall(0, "fnf_ComputeZShift %u %d", W(camera), source));
}
void CAM_Main_LimitTrajDistance(OBJ_tdst_GameObject* camera, i32* out, float minimum, float maximum) {
  PLAT_PendingCall(0, "CAM_Main_LimitTrajDistance %u %g %g", W(camera), static_cast<double>(minimum),
                   static_cast<double>(maximum));
  *out = 0;
}
void CAM_Main_GetActorPosition(OBJ_tdst_GameObject* camera, MATH_tdst_Vector* out, OBJ_tdst_GameObject* object) {
  PLAT_PendingCall(0, "CAM_Main_GetActorPosition %u %u", W(camera), W(object));
  *out = MATH_tdst_Vector{0.0f, 0.0f, 0.0f};
}
void CAM_Main_GetLookAtOffset(OBJ_tdst_GameObject* camera, MATH_tdst_Vector* out, const MATH_tdst_Vector* fallback) {
  PLAT_PendingCall(0, "CAM_Main_GetLookAtOffset %u", W(camera));
  *out = *fallback;
}
