// Procedures of the combat hub and the actor list not built yet: the
// neutral answer (no alert); the calls are reported to the pending-call
// listener, which may answer.
#include "models/actor_list/actor_list.h"
#include "platform/p32.h"
#include "platform/pending_trace.h"

void ActorList_ApplyHeroCombatEnd(OBJ_tdst_GameObject* manager, i32* out) {
  *out = static_cast<i32>(PLAT_PendingCall(0, "ActorList_ApplyHeroCombatEnd %u", plat::PtrToWord(manager)));
}
void ActorList_GetValue(OBJ_tdst_GameObject* list, i32* out) {
  *out = static_cast<i32>(PLAT_PendingCall(0, "ActorList_GetValue %u", plat::PtrToWord(list)));
}
void ActorList_RemoveActor(OBJ_tdst_GameObject* list, i32 type, OBJ_tdst_GameObject* actor) {
  PLAT_PendingCall(0, "ActorList_RemoveActor %u %d %u", plat::PtrToWord(list), type, plat::PtrToWord(actor));
}
void ActorList_GetEngagedCount(OBJ_tdst_GameObject* list, i32* out) {
  *out = static_cast<i32>(PLAT_PendingCall(0, "ActorList_GetEngagedCount %u", plat::PtrToWord(list)));
}
void ActorList_fn_GetFastForward(OBJ_tdst_GameObject* list, i32* out) {
  *out = static_cast<i32>(PLAT_PendingCall(0, "ActorList_fn_GetFastForward %u", plat::PtrToWord(list)));
}
