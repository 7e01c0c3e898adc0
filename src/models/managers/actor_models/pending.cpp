// Procedures not built yet: no effect; an empty group; the list accepts.
// The calls are reported to the pending-call listener, which may answer.
#include "models/managers/actor_models/actor_models.h"

#include "ai/library/ai_msg.h"
#include "models/runtime/models.h"
#include "platform/p32.h"
#include "platform/pending_trace.h"

void ActorGroup_GetCount(OBJ_tdst_GameObject*, i32* out) { *out = 0; }
void ManagerModel_SetOwnerAndFlag(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* owner, i32 value) {
  PLAT_PendingCall(0, "ManagerModel_SetOwnerAndFlag %u %u %d", plat::PtrToWord(manager), plat::PtrToWord(owner),
                   value);
}
void ActorModels_SetFastForward(OBJ_tdst_GameObject* manager, i32 on) {
  PLAT_PendingCall(0, "ActorModels_SetFastForward %u %d", plat::PtrToWord(manager), on);
}
void ActorModels_BlockGridCell(u32 actor) { PLAT_PendingCall(0, "ActorModels_BlockGridCell %u", actor); }
void ActorModels_RestoreGridCell(u32 actor) { PLAT_PendingCall(0, "ActorModels_RestoreGridCell %u", actor); }
// No object, unless the listener answers an object's word.
void ActorModels_FindNearestSlotObject(OBJ_tdst_GameObject* layout, OBJ_tdst_GameObject* actor, i32 range, i32 mode,
                                       OBJ_tdst_GameObject** out) {
  *out = plat::WordToPtr<OBJ_tdst_GameObject>(static_cast<u32>(PLAT_PendingCall(
      0, "ActorModels_FindNearestSlotObject %u %u %d %d", plat::PtrToWord(layout), plat::PtrToWord(actor), range,
      mode)));
}

// The enemy models' choices not built yet: refusals, no action (-1), no
// category; each reports its call (object words as numbers) and gives the
// listener's answer when there is one.
namespace {
u32 Ow(OBJ_tdst_GameObject* o) { return plat::PtrToWord(o); }
i32 Ask(double neutral, const char* name, OBJ_tdst_GameObject* actor) {
  return static_cast<i32>(PLAT_PendingCall(neutral, "%s %u", name, Ow(actor)));
}
}  // namespace

void ActorModels_GetOrderKind(OBJ_tdst_GameObject* actor, i32 requested, i32* out) {
  *out = static_cast<i32>(PLAT_PendingCall(0, "ActorModels_GetOrderKind %u %d", Ow(actor), requested));
}
void ActorModels_BuildAttackOrder(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* target, AI_tdst_Message* out) {
  *out = AI_tdst_Message{};
  PLAT_PendingCall(0, "ActorModels_BuildAttackOrder %u %u", Ow(manager), Ow(target));
}
void ActorModels_GetReactionAction(OBJ_tdst_GameObject* actor, i32 code, i32* out) {
  *out = static_cast<i32>(PLAT_PendingCall(-1, "ActorModels_GetReactionAction %u %d", Ow(actor), code));
}
void ActorModels_HasReserve(OBJ_tdst_GameObject* actor, i32* out) { *out = Ask(0, "ActorModels_HasReserve", actor); }
void ActorModels_IsHurtThresholdReached(OBJ_tdst_GameObject* actor, i32* out) {
  *out = Ask(0, "ActorModels_IsHurtThresholdReached", actor);
}
void ActorModels_ChooseFrontBackHurt(OBJ_tdst_GameObject* actor, i32* out) {
  *out = Ask(-1, "ActorModels_ChooseFrontBackHurt", actor);
}
void ActorModels_GetBusyFlag(OBJ_tdst_GameObject* manager, i32* out) {
  *out = static_cast<i32>(PLAT_PendingCall(0, "ActorModels_GetBusyFlag %u", plat::PtrToWord(manager)));
}

// The actor models' answering procedures not built yet: 0 (no rating, no
// flag, not handled), unless the listener answers.
void SecondEnemy_IsFighting(OBJ_tdst_GameObject* enemy, i32* out) { *out = Ask(0, "SecondEnemy_IsFighting", enemy); }
void FirstEnemy_IsWaveLeader(OBJ_tdst_GameObject* enemy, i32* out) {
  *out = Ask(0, "FirstEnemy_IsWaveLeader", enemy);
}
void FirstEnemy_IsWaveReady(OBJ_tdst_GameObject* enemy, i32* out) { *out = Ask(0, "FirstEnemy_IsWaveReady", enemy); }
void FirstEnemy_PrepareStrike(OBJ_tdst_GameObject* enemy) { Ask(0, "FirstEnemy_PrepareStrike", enemy); }
void FirstEnemy_Strike(OBJ_tdst_GameObject* enemy, i32 flag) {
  PLAT_PendingCall(0, "FirstEnemy_Strike %u %d", Ow(enemy), flag);
}
void FirstEnemy_IsStrikeGoingOn(OBJ_tdst_GameObject* enemy, i32* out) {
  *out = Ask(0, "FirstEnemy_IsStrikeGoingOn", enemy);
}
void FirstEnemy_CanWaveGoOn(OBJ_tdst_GameObject* enemy, i32* out) { *out = Ask(0, "FirstEnemy_CanWaveGoOn", enemy); }
void FirstEnemy_EndWave(OBJ_tdst_GameObject* enemy) { Ask(0, "FirstEnemy_EndWave", enemy); }
void Network_GetNextNode(OBJ_tdst_GameObject* node, OBJ_tdst_GameObject** out) {
  *out = MOD_Object(static_cast<u32>(PLAT_PendingCall(0, "Network_GetNextNode %u", plat::PtrToWord(node))));
}
