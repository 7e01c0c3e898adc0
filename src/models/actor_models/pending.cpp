// Procedures not built yet: no effect; an empty group; the list accepts;
// interactions answer 0. The interaction calls are reported to the
// pending-call listener, which may answer.
#include "models/actor_models/actor_models.h"

#include "ai/library/ai_msg.h"
#include "platform/p32.h"
#include "platform/pending_trace.h"

// Answers calls on the actor list, the groups and the dispatcher without changing any object. Two
// procedures store a constant. The others turn their pointers into words, format them as one line
// of text and pass it to PLAT_PendingCall with 0 as the first argument. Where there is an out
// parameter, the returned value is cast to i32 and stored there; otherwise it is dropped. Out is
// written without a null test, so callers must pass a real address.
void ActorList_AddActor(OBJ_tdst_GameObject*, OBJ_tdst_GameObject*, i32, i32* out) { *out = 1; }
void ActorGroup_GetCount(OBJ_tdst_GameObject*, i32* out) { *out = 0; }
void ManagerModel_SetOwnerAndFlag(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* owner, i32 value) {
  PLAT_PendingCall(0, "ManagerModel_SetOwnerAndFlag %u %u %d", plat::PtrToWord(manager), plat::PtrToWord(owner),
                   value);
}
void ActorModels_DoInteraction(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor, i32* out) {
  *out = static_cast<i32>(
      PLAT_PendingCall(0, "ActorModels_DoInteraction %u %u", plat::PtrToWord(manager), plat::PtrToWord(actor)));
}
void ActorModels_HeroInteraction(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* hero, OBJ_tdst_GameObject* target,
                                 i32 kind, i32* out) {
  *out = static_cast<i32>(PLAT_PendingCall(0, "ActorModels_HeroInteraction %u %u %u %d", plat::PtrToWord(manager),
                                           plat::PtrToWord(hero), plat::PtrToWord(target), kind));
}
void ActorModels_GetInteraction(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor, i32* out) {
  *out = static_cast<i32>(
      PLAT_PendingCall(0, "ActorModels_GetInteraction %u %u", plat::PtrToWord(manager), plat::PtrToWord(actor)));
}
void ActorList_SetHeroDying(OBJ_tdst_GameObject* list) {
  PLAT_PendingCall(0, "ActorList_SetHeroDying %u", plat::PtrToWord(list));
}
// The message is read field by field before the call, so it must not be null. The sender is
// already kept as a word and needs no PtrToWord. Nine significant digits (%.9g) are enough to get
// the same float back from the text. The thirteen conversions must stay in step with the thirteen
// arguments that follow.
void ActorModels_SendHurt(OBJ_tdst_GameObject* dispatcher, OBJ_tdst_GameObject* actor, const AI_tdst_Message* message,
                          i32* out) {
  *out = static_cast<i32>(PLAT_PendingCall(
      0, "ActorModels_SendHurt %u %u %u %d %d %.9g %.9g %.9g %.9g %.9g %.9g %.9g %d", plat::PtrToWord(dispatcher),
      plat::PtrToWord(actor), message->pst_Sender.word(), message->i_Id, message->i_Type, message->st_Vector1.x,
      message->st_Vector1.y, message->st_Vector1.z, message->st_Vector2.x, message->st_Vector2.y,
      message->st_Vector2.z, message->f_Float1, message->i_Value));
}
void ActorModels_SetFastForward(OBJ_tdst_GameObject* manager, i32 on) {
  PLAT_PendingCall(0, "ActorModels_SetFastForward %u %d", plat::PtrToWord(manager), on);
}
void ActorModels_StartInteraction(OBJ_tdst_GameObject* manager, i32 kind, OBJ_tdst_GameObject* actor, i32* out) {
  *out = static_cast<i32>(PLAT_PendingCall(0, "ActorModels_StartInteraction %u %d %u", plat::PtrToWord(manager), kind,
                                           plat::PtrToWord(actor)));
}
void ActorModels_GetBusyFlag(OBJ_tdst_GameObject* manager, i32* out) {
  *out = static_cast<i32>(PLAT_PendingCall(0, "ActorModels_GetBusyFlag %u", plat::PtrToWord(manager)));
}
