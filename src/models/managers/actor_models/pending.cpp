// Procedures not built yet: no effect; an empty group; the list accepts.
// The calls are reported to the pending-call listener, which may answer.
#include "models/managers/actor_models/actor_models.h"

#include "ai/library/ai_msg.h"
#include "models/runtime/models.h"
#include "platform/p32.h"
#include "platform/pending_trace.h"

// No object, unless the listener answers an object's word.

// The enemy models' choices not built yet: refusals, no action (-1), no
// category; each reports its call (object words as numbers) and gives the
// listener's answer when there is one.
namespace {
u32 Ow(OBJ_tdst_GameObject* o) { return plat::PtrToWord(o); }
i32 Ask(double neutral, const char* name, OBJ_tdst_GameObject* actor) {
  return static_cast<i32>(PLAT_PendingCall(neutral, "%s %u", name, Ow(actor)));
}
}  // namespace


// The actor models' answering procedures not built yet: 0 (no rating, no
// flag, not handled), unless the listener answers.
void Allied_GetActionRating(OBJ_tdst_GameObject* actor, i32* out) { *out = Ask(0, "Allied_GetActionRating", actor); }
