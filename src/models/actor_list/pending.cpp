// Procedures of the combat hub and the actor list not built yet: the
// neutral answer (no alert); the calls are reported to the pending-call
// listener, which may answer.
#include "models/actor_list/actor_list.h"

#include "base/math/math.h"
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
void LayoutMatrix_IsFull(OBJ_tdst_GameObject* list, i32* out, i32 targetIndex, i32 layout,
                         OBJ_tdst_GameObject* actor) {
  *out = static_cast<i32>(PLAT_PendingCall(0, "LayoutMatrix_IsFull %u %d %d %u", plat::PtrToWord(list), targetIndex,
                                           layout, plat::PtrToWord(actor)));
}
// Not fitted (the answer without a grid), unless the listener answers.
void MatrixLayout_FitSlotPoint(OBJ_tdst_GameObject* list, i32* out, const MATH_tdst_Vector* centre,
                               OBJ_tdst_GameObject* point) {
  *out = static_cast<i32>(PLAT_PendingCall(0, "MatrixLayout_FitSlotPoint %u %.9g %.9g %.9g %u", plat::PtrToWord(list),
                                           centre->x, centre->y, centre->z, plat::PtrToWord(point)));
}
void GetActorPriority(OBJ_tdst_GameObject* object, i32* out, OBJ_tdst_GameObject* actor) {
  *out = static_cast<i32>(
      PLAT_PendingCall(0, "GetActorPriority %u %u", plat::PtrToWord(object), plat::PtrToWord(actor)));
}
