// Procedures not built yet: each does nothing and reports the call.
#include "models/swing_pole/swing_pole.h"

#include "platform/p32.h"
#include "platform/pending_trace.h"

void SwingPole_UpdateHang(OBJ_tdst_GameObject* carrier, const MATH_tdst_Vector* p) {
  PLAT_PendingCall(0, "SwingPole_UpdateHang %p %g %g %g", static_cast<void*>(carrier), p->x, p->y, p->z);
}
void SwingPole_Release(OBJ_tdst_GameObject* carrier) {
  PLAT_PendingCall(0, "SwingPole_Release %p", static_cast<void*>(carrier));
}
