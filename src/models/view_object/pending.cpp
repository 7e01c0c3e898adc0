// Procedures of the view object not built yet: no effect; the calls are
// reported to the pending-call listener.
#include "models/view_object/view_object.h"
#include "platform/p32.h"
#include "platform/pending_trace.h"

void ViewObject_StartEffect(OBJ_tdst_GameObject* view, float a, float b, float c, i32 d, float e, float f) {
  PLAT_PendingCall(0, "ViewObject_StartEffect %u %.9g %.9g %.9g %d %.9g %.9g", plat::PtrToWord(view), a, b, c, d, e,
                   f);
}
