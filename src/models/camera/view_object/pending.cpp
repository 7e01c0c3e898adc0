// Procedures of the view object not built yet: no effect; the calls are
// reported to the pending-call listener.
#include "models/camera/view_object/view_object.h"
#include "platform/p32.h"
#include "platform/pending_trace.h"

void ViewObject_StartEffect(OBJ_tdst_GameObject* view, float a, float b, float c, i32 d, float e, float f) {
  PLAT_PendingCall(0, "ViewObject_StartEffect %u %.9g %.9g %.9g %d %.9g %.9g", plat::PtrToWord(view), a, b, c, d, e,
                   f);
}

// Not in view, unless the listener answers 1.
void ViewObject_IsCompanionInView(OBJ_tdst_GameObject* view, i32* out) {
  *out = static_cast<i32>(PLAT_PendingCall(0, "ViewObject_IsCompanionInView %u", plat::PtrToWord(view)));
}

void ViewObject_EndCompanionView(OBJ_tdst_GameObject* view) {
  PLAT_PendingCall(0, "ViewObject_EndCompanionView %u", plat::PtrToWord(view));
}
