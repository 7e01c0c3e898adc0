// Procedures not built yet: no effect; the calls are reported to the
// pending-call listener.
#include "base/math/math.h"
#include "models/actor_manager/actor_manager.h"
#include "platform/p32.h"
#include "platform/pending_trace.h"

void Actor_Manager_fn_Repulse_At(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor,
                                 const MATH_tdst_Vector* point, float radius, float a, float b, float c, float d) {
  PLAT_PendingCall(0, "Actor_Manager_fn_Repulse_At %u %u %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g",
                   plat::PtrToWord(manager), plat::PtrToWord(actor), point->x, point->y, point->z, radius, a, b, c,
                   d);
}
