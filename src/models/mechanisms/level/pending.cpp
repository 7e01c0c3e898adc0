// Procedures of the level mechanisms not built yet: the actor is not listed,
// unless the pending-call listener answers; the calls are reported to it.
#include "models/mechanisms/level/level.h"
#include "platform/p32.h"
#include "platform/pending_trace.h"

void Level_fn_IsListedActor(OBJ_tdst_GameObject* object, i32* out, OBJ_tdst_GameObject* actor) {
  *out = static_cast<i32>(
      PLAT_PendingCall(0, "Level_fn_IsListedActor %u %u", plat::PtrToWord(object), plat::PtrToWord(actor)));
}
