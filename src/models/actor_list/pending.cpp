// Procedures of the combat hub not built yet: the neutral answer; the calls
// are reported to the pending-call listener.
#include "models/actor_list/actor_list.h"
#include "platform/p32.h"
#include "platform/pending_trace.h"

void ActorList_ApplyHeroCombatEnd(OBJ_tdst_GameObject* manager, i32* out) {
  *out = static_cast<i32>(PLAT_PendingCall(0, "ActorList_ApplyHeroCombatEnd %u", plat::PtrToWord(manager)));
}
