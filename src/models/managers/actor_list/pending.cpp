// Procedures of the combat hub and the actor list not built yet: the
// neutral answer; the calls are reported to the pending-call listener,
// which may answer.
#include "models/managers/actor_list/actor_list.h"

#include "ai/library/ai_msg.h"
#include "models/runtime/models.h"

#include "base/math/math.h"
#include "platform/p32.h"
#include "platform/pending_trace.h"
#include "models/managers/spawner/spawner.h"

void ActorList_AddInterest(OBJ_tdst_GameObject* list, OBJ_tdst_GameObject* object) {
  PLAT_PendingCall(0, "ActorList_AddInterest %u %u", plat::PtrToWord(list), plat::PtrToWord(object));
}
void ActorList_RemoveInterest(OBJ_tdst_GameObject* list, OBJ_tdst_GameObject* object) {
  PLAT_PendingCall(0, "ActorList_RemoveInterest %u %u", plat::PtrToWord(list), plat::PtrToWord(object));
}
void ActorList_SetHeroLayoutSwitch(OBJ_tdst_GameObject* list, i32* out, OBJ_tdst_GameObject* actor, i32 value) {
  *out = 0;
  PLAT_PendingCall(0, "ActorList_SetHeroLayoutSwitch %u %u %d", plat::PtrToWord(list), plat::PtrToWord(actor), value);
}

// The message to every attacker, not built yet: no effect.
void ActorList_SendToAttackers(OBJ_tdst_GameObject* manager, i32 value, i32 list, i32 type) {
  PLAT_PendingCall(0, "ActorList_SendToAttackers %u %d %d %d", plat::PtrToWord(manager), value, list, type);
}
