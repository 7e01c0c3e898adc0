// Procedures not built yet: no effect, no actor found; the calls the hero
// makes are reported to the pending-call listener (which may answer an
// actor's word).
#include "models/actor_manager/actor_manager.h"

#include "base/math/math.h"
#include "platform/p32.h"
#include "platform/pending_trace.h"

void Actor_Manager_AddToGroup(OBJ_tdst_GameObject* manager, i32 group, OBJ_tdst_GameObject* actor) {
  PLAT_PendingCall(0, "Actor_Manager_AddToGroup %u %d %u", plat::PtrToWord(manager), group, plat::PtrToWord(actor));
}

// 0 (no flag), unless the pending-call listener answers one.
void Actor_Manager_GetFlag688(OBJ_tdst_GameObject* manager, i32* out) {
  *out = static_cast<i32>(PLAT_PendingCall(0, "Actor_Manager_GetFlag688 %u", plat::PtrToWord(manager)));
}

// No owner, unless the pending-call listener answers an object's word.
void Actor_Manager_GetSlowMotionOwner(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject** out) {
  const u32 word =
      static_cast<u32>(PLAT_PendingCall(0, "Actor_Manager_GetSlowMotionOwner %u", plat::PtrToWord(manager)));
  *out = plat::WordToPtr<OBJ_tdst_GameObject>(word);
}

