// Procedures not built yet: no effect, no actor found; the calls the hero
// makes are reported to the pending-call listener (which may answer an
// actor's word).
#include "models/managers/actor_manager/actor_manager.h"

#include "base/math/math.h"
#include "platform/p32.h"
#include "platform/pending_trace.h"

void Actor_Manager_AddToGroup(OBJ_tdst_GameObject* manager, i32 group, OBJ_tdst_GameObject* actor) {
  PLAT_PendingCall(0, "Actor_Manager_AddToGroup %u %d %u", plat::PtrToWord(manager), group, plat::PtrToWord(actor));
}



