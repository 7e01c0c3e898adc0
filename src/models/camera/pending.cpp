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
void CAM_Main_GetLookAtOffset(OBJ_tdst_GameObject* camera, MATH_tdst_Vector* out, const MATH_tdst_Vector* fallback) {
  PLAT_PendingCall(0, "CAM_Main_GetLookAtOffset %u", W(camera));
  *out = *fallback;
}

// A camera effect request (three parameters, a force flag and two more).
void Camera_RequestEffect(OBJ_tdst_GameObject* camera, float p1, float p2, float p3, i32 bForce, float p5, float p6) {
  PLAT_PendingCall(0, "Camera_RequestEffect %u %.9g %.9g %.9g %d %.9g %.9g", W(camera), p1, p2, p3, bForce, p5, p6);
}
