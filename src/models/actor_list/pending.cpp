// Procedures of the combat hub and the actor list not built yet: the
// neutral answer (no alert); the calls are reported to the pending-call
// listener, which may answer.
#include "models/actor_list/actor_list.h"

#include "ai/library/ai_msg.h"
#include "models/models.h"

#include "base/math/math.h"
#include "platform/p32.h"
#include "platform/pending_trace.h"

// The first argument of PLAT_PendingCall is the answer that stands unless the listener gives
// another; here 0 tells the caller that no combat was ended. Objects are converted to words to
// match %u. out is written on each call, so it must not be null.
void ActorList_ApplyHeroCombatEnd(OBJ_tdst_GameObject* manager, i32* out) {
  *out = static_cast<i32>(PLAT_PendingCall(0, "ActorList_ApplyHeroCombatEnd %u", plat::PtrToWord(manager)));
}
void ActorList_GetValue(OBJ_tdst_GameObject* list, i32* out) {
  *out = static_cast<i32>(PLAT_PendingCall(0, "ActorList_GetValue %u", plat::PtrToWord(list)));
}
// No slot changes here: the call is only reported, and the listener's answer is dropped.
void ActorList_RemoveActor(OBJ_tdst_GameObject* list, i32 type, OBJ_tdst_GameObject* actor) {
  PLAT_PendingCall(0, "ActorList_RemoveActor %u %d %u", plat::PtrToWord(list), type, plat::PtrToWord(actor));
}
// With no answer from the listener, the count is 0.
void ActorList_GetEngagedCount(OBJ_tdst_GameObject* list, i32* out) {
  *out = static_cast<i32>(PLAT_PendingCall(0, "ActorList_GetEngagedCount %u", plat::PtrToWord(list)));
}
void ActorList_fn_GetFastForward(OBJ_tdst_GameObject* list, i32* out) {
  *out = static_cast<i32>(PLAT_PendingCall(0, "ActorList_fn_GetFastForward %u", plat::PtrToWord(list)));
}
// The target is reported too, so a listener can answer for each target. The stamping procedures
// below store nothing, so calling them does not change the 0 given here.
void ActorList_IsTargetRested(OBJ_tdst_GameObject* list, i32* out, OBJ_tdst_GameObject* target) {
  *out = static_cast<i32>(
      PLAT_PendingCall(0, "ActorList_IsTargetRested %u %u", plat::PtrToWord(list), plat::PtrToWord(target)));
}
// No record of turns is kept: unless the listener answers, no actor gets the turn, whichever asks
// first.
void ActorList_TakeAttackTurn(OBJ_tdst_GameObject* list, i32* out, OBJ_tdst_GameObject* actor,
                              OBJ_tdst_GameObject* target) {
  *out = static_cast<i32>(PLAT_PendingCall(0, "ActorList_TakeAttackTurn %u %u %u", plat::PtrToWord(list),
                                           plat::PtrToWord(actor), plat::PtrToWord(target)));
}
void ActorList_fn_StampTarget(OBJ_tdst_GameObject* list, OBJ_tdst_GameObject* target) {
  PLAT_PendingCall(0, "ActorList_fn_StampTarget %u %u", plat::PtrToWord(list), plat::PtrToWord(target));
}
void ActorList_fn_SetAttackDelay(OBJ_tdst_GameObject* list, OBJ_tdst_GameObject* target, float seconds) {
  // Nine significant digits are enough to get the same float back from the text.
  PLAT_PendingCall(0, "ActorList_fn_SetAttackDelay %u %u %.9g", plat::PtrToWord(list), plat::PtrToWord(target),
                   seconds);
}
void ActorList_fn_StampNearTarget(OBJ_tdst_GameObject* list, OBJ_tdst_GameObject* target,
                                  const MATH_tdst_Vector* position) {
  // position is read for the report, so it must not be null.
  PLAT_PendingCall(0, "ActorList_fn_StampNearTarget %u %u %.9g %.9g %.9g", plat::PtrToWord(list),
                   plat::PtrToWord(target), position->x, position->y, position->z);
}
void ActorList_NoteHeroEngaged(OBJ_tdst_GameObject* list, OBJ_tdst_GameObject* target) {
  PLAT_PendingCall(0, "ActorList_NoteHeroEngaged %u %u", plat::PtrToWord(list), plat::PtrToWord(target));
}
// The ignored object is still reported, so the report holds all the arguments in parameter order.
void ActorList_fn_SetTime(OBJ_tdst_GameObject* list, OBJ_tdst_GameObject* ignored, i32 dataType, i32 value) {
  PLAT_PendingCall(0, "ActorList_fn_SetTime %u %u %d %d", plat::PtrToWord(list), plat::PtrToWord(ignored), dataType,
                   value);
}
// The one default of 1 among these procedures: the turn counts as free. With 0, a caller that
// waits for a free turn would be held back on each try.
void ActorList_IsPathTurnFree(OBJ_tdst_GameObject* list, i32* out) {
  *out = static_cast<i32>(PLAT_PendingCall(1, "ActorList_IsPathTurnFree %u", plat::PtrToWord(list)));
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
// Actors all get the same 0 unless the listener tells them apart by the reported words.
void GetActorPriority(OBJ_tdst_GameObject* object, i32* out, OBJ_tdst_GameObject* actor) {
  *out = static_cast<i32>(
      PLAT_PendingCall(0, "GetActorPriority %u %u", plat::PtrToWord(object), plat::PtrToWord(actor)));
}
// The listener's answer is dropped, so it cannot supply the message: the caller gets what
// MOD_NewMessage returns, whichever target it names. Anything put in out before the call is
// overwritten.
void ActorList_BuildOrderMessage2(OBJ_tdst_GameObject* list, AI_tdst_Message* out, OBJ_tdst_GameObject* target) {
  PLAT_PendingCall(0, "ActorList_BuildOrderMessage2 %u %u", plat::PtrToWord(list), plat::PtrToWord(target));
  *out = MOD_NewMessage();
}
// Gives the same result as ActorList_BuildOrderMessage2; the name in the report lets a listener
// tell the two apart.
void ActorList_BuildOrderMessage3(OBJ_tdst_GameObject* list, AI_tdst_Message* out, OBJ_tdst_GameObject* target) {
  PLAT_PendingCall(0, "ActorList_BuildOrderMessage3 %u %u", plat::PtrToWord(list), plat::PtrToWord(target));
  *out = MOD_NewMessage();
}
void ActorList_FindTargetInCone(OBJ_tdst_GameObject* list, OBJ_tdst_GameObject** out, i32 actorType,
                                OBJ_tdst_GameObject* actor, const MATH_tdst_Vector* position,
                                const MATH_tdst_Vector* direction, float angle, float minZ, float maxZ, i32 flags) {
  // The answer stands for an object here, not a number, so it is taken as an unsigned word and
  // turned into a pointer by MOD_Object. Position and direction are both read for the report, so
  // neither may be null.
  const u32 found = static_cast<u32>(PLAT_PendingCall(
      0, "ActorList_FindTargetInCone %u %d %u %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %d", plat::PtrToWord(list),
      actorType, plat::PtrToWord(actor), position->x, position->y, position->z, direction->x, direction->y,
      direction->z, angle, minZ, maxZ, flags));
  *out = MOD_Object(found);
}
void MatrixLayout_NoteEngagement(OBJ_tdst_GameObject* list, OBJ_tdst_GameObject* target) {
  PLAT_PendingCall(0, "MatrixLayout_NoteEngagement %u %u", plat::PtrToWord(list), plat::PtrToWord(target));
}
// No list is kept here, so adding an object twice, or removing one that was not added, does
// nothing beyond the report.
void ActorList_AddInterest(OBJ_tdst_GameObject* list, OBJ_tdst_GameObject* object) {
  PLAT_PendingCall(0, "ActorList_AddInterest %u %u", plat::PtrToWord(list), plat::PtrToWord(object));
}
void ActorList_RemoveInterest(OBJ_tdst_GameObject* list, OBJ_tdst_GameObject* object) {
  PLAT_PendingCall(0, "ActorList_RemoveInterest %u %u", plat::PtrToWord(list), plat::PtrToWord(object));
}
