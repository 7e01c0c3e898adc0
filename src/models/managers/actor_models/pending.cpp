// The allied model's rating, not built yet: 0 (no rating), unless the
// pending-call listener answers.
#include "models/managers/actor_models/actor_models.h"

#include "platform/p32.h"
#include "platform/pending_trace.h"

void Allied_GetActionRating(OBJ_tdst_GameObject* actor, i32* out) {
  *out = static_cast<i32>(PLAT_PendingCall(0, "Allied_GetActionRating %u", plat::PtrToWord(actor)));
}
