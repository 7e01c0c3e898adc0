// Procedures of the soldier not built yet: no effect and the neutral answer
// (no hurt taken, no weapon, not frozen, no stored order, not waiting); each
// reports its call (objects as words) to the pending-call listener, which
// may answer in place of the neutral value.
#include "ai/library/ai_msg.h"
#include "models/sand_man/sand_man.h"
#include "models/sand_man/sand_man_fight.h"
#include "platform/p32.h"
#include "platform/pending_trace.h"

namespace {

u32 W(OBJ_tdst_GameObject* o) { return plat::PtrToWord(o); }
void Call(const char* name, OBJ_tdst_GameObject* soldier) { PLAT_PendingCall(0, "%s %u", name, W(soldier)); }
i32 Ask(double neutral, const char* name, OBJ_tdst_GameObject* soldier) {
  return static_cast<i32>(PLAT_PendingCall(neutral, "%s %u", name, W(soldier)));
}

}  // namespace

void SandMan_fn_GetAttackSide(OBJ_tdst_GameObject* soldier, i32* out, const MATH_tdst_Vector* targetSight,
                              const MATH_tdst_Vector* fromTarget) {
  *out = static_cast<i32>(PLAT_PendingCall(0, "SandMan_fn_GetAttackSide %u %.9g %.9g %.9g %.9g %.9g %.9g", W(soldier),
                                           targetSight->x, targetSight->y, targetSight->z, fromTarget->x,
                                           fromTarget->y, fromTarget->z));
}
void SandMan_fn_SetAttackChance(OBJ_tdst_GameObject* soldier) { Call("SandMan_fn_SetAttackChance", soldier); }
void SandMan_fn_SetBlockChance(OBJ_tdst_GameObject* soldier) { Call("SandMan_fn_SetBlockChance", soldier); }
void SandMan_fn_ResetSpeedHistory(OBJ_tdst_GameObject* soldier, const MATH_tdst_Vector* speed) {
  PLAT_PendingCall(0, "SandMan_fn_ResetSpeedHistory %u %.9g %.9g %.9g", W(soldier), speed->x, speed->y, speed->z);
}
void SandMan_fn_MarkCell(OBJ_tdst_GameObject* soldier) { Call("SandMan_fn_MarkCell", soldier); }
void SandMan_fn_ReleaseCell(OBJ_tdst_GameObject* soldier) { Call("SandMan_fn_ReleaseCell", soldier); }
void SandMan_fn_ShareChannelGraphics(OBJ_tdst_GameObject* soldier, OBJ_tdst_GameObject* shape,
                                     OBJ_tdst_GameObject* source) {
  PLAT_PendingCall(0, "SandMan_fn_ShareChannelGraphics %u %u %u", W(soldier), W(shape), W(source));
}
// Procedures of other areas and services of the managers that the hurts,
// weapons and action routines call.
void SandMan_fn_AdvanceHitSequence(OBJ_tdst_GameObject* soldier, i32 step) {
  PLAT_PendingCall(0, "SandMan_fn_AdvanceHitSequence %u %d", W(soldier), step);
}
void SandMan_fn_RewindBlockTimer(OBJ_tdst_GameObject* soldier) { Call("SandMan_fn_RewindBlockTimer", soldier); }
void SandMan_fn_SetFastForwardDelay(OBJ_tdst_GameObject* soldier, const MATH_tdst_Vector* from) {
  PLAT_PendingCall(0, "SandMan_fn_SetFastForwardDelay %u %.9g %.9g %.9g", W(soldier), from->x, from->y, from->z);
}
void SandMan_fn_SetDisintegrationEnvelope(OBJ_tdst_GameObject* soldier, OBJ_tdst_GameObject* shape, float seconds) {
  PLAT_PendingCall(0, "SandMan_fn_SetDisintegrationEnvelope %u %u %.9g", W(soldier), W(shape), seconds);
}
void SandMan_fn_SetDisintegrationEnvelopeMin0(OBJ_tdst_GameObject* soldier, OBJ_tdst_GameObject* shape,
                                              float seconds) {
  PLAT_PendingCall(0, "SandMan_fn_SetDisintegrationEnvelopeMin0 %u %u %.9g", W(soldier), W(shape), seconds);
}
void SandMan_fn_AddSlashElement(OBJ_tdst_GameObject* soldier, i32 direction) {
  PLAT_PendingCall(0, "SandMan_fn_AddSlashElement %u %d", W(soldier), direction);
}
void SandMan_fn_ArmWound(OBJ_tdst_GameObject* soldier) { Call("SandMan_fn_ArmWound", soldier); }
void SandMan_fn_HideStanceFx(OBJ_tdst_GameObject* soldier) { Call("SandMan_fn_HideStanceFx", soldier); }
void SandMan_fn_PlayHitSound(OBJ_tdst_GameObject* soldier, OBJ_tdst_GameObject* victim, i32 bladeKind) {
  PLAT_PendingCall(0, "SandMan_fn_PlayHitSound %u %u %d", W(soldier), W(victim), bladeKind);
}
void SandMan_fn_ClearRetrieveFlags(OBJ_tdst_GameObject* soldier) { Call("SandMan_fn_ClearRetrieveFlags", soldier); }
void SandMan_fn_StartScreenPulse(OBJ_tdst_GameObject* soldier) { Call("SandMan_fn_StartScreenPulse", soldier); }
void SandMan_fn_ClearTimeScales(OBJ_tdst_GameObject* soldier) { Call("SandMan_fn_ClearTimeScales", soldier); }
void SandMan_fn_ResetWoundSlots(OBJ_tdst_GameObject* soldier) { Call("SandMan_fn_ResetWoundSlots", soldier); }
void SandMan_fn_RestartTransition(OBJ_tdst_GameObject* soldier) { Call("SandMan_fn_RestartTransition", soldier); }
void SandMan_fn_UpdateSway(OBJ_tdst_GameObject* soldier) { Call("SandMan_fn_UpdateSway", soldier); }
void SandMan_fn_NotifyOwnerGone(OBJ_tdst_GameObject* soldier) { Call("SandMan_fn_NotifyOwnerGone", soldier); }
void Spawner_IsReady(OBJ_tdst_GameObject* owner, i32* out) {
  *out = static_cast<i32>(PLAT_PendingCall(1, "Spawner_IsReady %u", W(owner)));
}
void ActorList_fn_SetHeroDelay(OBJ_tdst_GameObject* list, OBJ_tdst_GameObject* hero, float seconds) {
  PLAT_PendingCall(0, "ActorList_fn_SetHeroDelay %u %u %.9g", W(list), W(hero), seconds);
}
void ActorModels_GetAttackOwner(OBJ_tdst_GameObject* list, OBJ_tdst_GameObject** out, OBJ_tdst_GameObject* attacker) {
  *out = plat::WordToPtr<OBJ_tdst_GameObject>(
      static_cast<u32>(PLAT_PendingCall(0, "ActorModels_GetAttackOwner %u %u", W(list), W(attacker))));
}
void ActorList_fn_ChooseBetweenTargets(OBJ_tdst_GameObject* list, OBJ_tdst_GameObject** out,
                                       OBJ_tdst_GameObject* soldier, OBJ_tdst_GameObject* a, OBJ_tdst_GameObject* b) {
  // Neutral: the first of the two.
  *out = plat::WordToPtr<OBJ_tdst_GameObject>(static_cast<u32>(
      PLAT_PendingCall(W(a), "ActorList_fn_ChooseBetweenTargets %u %u %u %u", W(list), W(soldier), W(a), W(b))));
}
void ActorList_BuildOrderMessage2(OBJ_tdst_GameObject* list, AI_tdst_Message* out, OBJ_tdst_GameObject* target) {
  PLAT_PendingCall(0, "ActorList_BuildOrderMessage2 %u %u", W(list), W(target));
  *out = MOD_NewMessage();
}
void ActorList_BuildOrderMessage3(OBJ_tdst_GameObject* list, AI_tdst_Message* out, OBJ_tdst_GameObject* target) {
  PLAT_PendingCall(0, "ActorList_BuildOrderMessage3 %u %u", W(list), W(target));
  *out = MOD_NewMessage();
}
void ActorList_fn_MarkAttackDone(OBJ_tdst_GameObject* list, OBJ_tdst_GameObject* soldier, OBJ_tdst_GameObject* target) {
  PLAT_PendingCall(0, "ActorList_fn_MarkAttackDone %u %u %u", W(list), W(soldier), W(target));
}
void ActorList_fn_CanTeleportAttack(OBJ_tdst_GameObject* list, i32* out, OBJ_tdst_GameObject* target) {
  *out = static_cast<i32>(PLAT_PendingCall(0, "ActorList_fn_CanTeleportAttack %u %u", W(list), W(target)));
}
void ActorList_fn_StampTeleportAttack(OBJ_tdst_GameObject* list, OBJ_tdst_GameObject* target) {
  PLAT_PendingCall(0, "ActorList_fn_StampTeleportAttack %u %u", W(list), W(target));
}
void Network_GetNextNode(OBJ_tdst_GameObject* node, OBJ_tdst_GameObject** out) {
  *out = plat::WordToPtr<OBJ_tdst_GameObject>(static_cast<u32>(PLAT_PendingCall(0, "Network_GetNextNode %u", W(node))));
}
void Network_GetLinkFlags(OBJ_tdst_GameObject* from, OBJ_tdst_GameObject* to, i32* out) {
  *out = static_cast<i32>(PLAT_PendingCall(0, "Network_GetLinkFlags %u %u", W(from), W(to)));
}
void SandMan_fn_SetWeaponFade(OBJ_tdst_GameObject* soldier, i32 weapon, i32 kind) {
  PLAT_PendingCall(0, "SandMan_fn_SetWeaponFade %u %d %d", W(soldier), weapon, kind);
}
void SandMan_fn_OnZoneEnter(OBJ_tdst_GameObject* soldier, i32 zoneKey) {
  PLAT_PendingCall(0, "SandMan_fn_OnZoneEnter %u %d", W(soldier), zoneKey);
}
void SandMan_fn_OnZoneLeave(OBJ_tdst_GameObject* soldier, i32 zoneKey) {
  PLAT_PendingCall(0, "SandMan_fn_OnZoneLeave %u %d", W(soldier), zoneKey);
}
void SandMan_fn_OnSpawn(OBJ_tdst_GameObject* soldier, const AI_tdst_Message* message) {
  CallWithMessage("SandMan_fn_OnSpawn", soldier, message);
}
void SandMan_fn_OnGotoOrder(OBJ_tdst_GameObject* soldier, const AI_tdst_Message* message) {
  CallWithMessage("SandMan_fn_OnGotoOrder", soldier, message);
}
void SandMan_fn_CheckStopMessage(OBJ_tdst_GameObject* soldier, const AI_tdst_Message* message) {
  CallWithMessage("SandMan_fn_CheckStopMessage", soldier, message);
}
void SandMan_fn_SetFreezeOrder(OBJ_tdst_GameObject* soldier, const AI_tdst_Message* message) {
  CallWithMessage("SandMan_fn_SetFreezeOrder", soldier, message);
}
void SandMan_fn_Freeze(OBJ_tdst_GameObject* soldier) { Call("SandMan_fn_Freeze", soldier); }
void SandMan_fn_FreezeNow(OBJ_tdst_GameObject* soldier) { Call("SandMan_fn_FreezeNow", soldier); }
void SandMan_fn_IsNotFrozen(OBJ_tdst_GameObject* soldier, i32* out) { *out = Ask(1, "SandMan_fn_IsNotFrozen", soldier); }
void SandMan_fn_Unfreeze(OBJ_tdst_GameObject* soldier) { Call("SandMan_fn_Unfreeze", soldier); }
void SandMan_fn_QueueOrder(OBJ_tdst_GameObject* soldier, const AI_tdst_Message* order) {
  CallWithMessage("SandMan_fn_QueueOrder", soldier, order);
}
void SandMan_fn_PickOrder(OBJ_tdst_GameObject* soldier, i32 keep, i32 byKind) {
  PLAT_PendingCall(0, "SandMan_fn_PickOrder %u %d %d", W(soldier), keep, byKind);
}
void SandMan_fn_HasStoredOrder(OBJ_tdst_GameObject* soldier, i32* out) {
  *out = Ask(0, "SandMan_fn_HasStoredOrder", soldier);
}
void SandMan_fn_EnterCombatMode(OBJ_tdst_GameObject* soldier) { Call("SandMan_fn_EnterCombatMode", soldier); }
void SandMan_fn_StartDisintegration(OBJ_tdst_GameObject* soldier, OBJ_tdst_GameObject* shape) {
  PLAT_PendingCall(0, "SandMan_fn_StartDisintegration %u %u", W(soldier), W(shape));
}
void SandMan_fn_ShowStanceFx(OBJ_tdst_GameObject* soldier) { Call("SandMan_fn_ShowStanceFx", soldier); }
void SandMan_fn_ReleaseOwnerSlot(OBJ_tdst_GameObject* soldier, OBJ_tdst_GameObject* owner) {
  PLAT_PendingCall(0, "SandMan_fn_ReleaseOwnerSlot %u %u", W(soldier), W(owner));
void SandMan_fn_HideWeapons(OBJ_tdst_GameObject* soldier, i32 destroy) {
  PLAT_PendingCall(0, "SandMan_fn_HideWeapons %u %d", W(soldier), destroy);
}
void SandMan_fn_DestroyEffects(OBJ_tdst_GameObject* soldier, i32 ignored) {
  PLAT_PendingCall(0, "SandMan_fn_DestroyEffects %u %d", W(soldier), ignored);
}
void SandMan_fn_StopTeleportFx(OBJ_tdst_GameObject* soldier) { Call("SandMan_fn_StopTeleportFx", soldier); }
void SandMan_fn_StopScreenPulse(OBJ_tdst_GameObject* soldier) { Call("SandMan_fn_StopScreenPulse", soldier); }
void SandMan_fn_EndMound(OBJ_tdst_GameObject* soldier) { Call("SandMan_fn_EndMound", soldier); }
void SandMan_fn_StopSliceBeam(OBJ_tdst_GameObject* soldier) { Call("SandMan_fn_StopSliceBeam", soldier); }
void SandMan_fn_StopWounds(OBJ_tdst_GameObject* soldier) { Call("SandMan_fn_StopWounds", soldier); }
void SandMan_fn_PushBack(OBJ_tdst_GameObject* soldier, const MATH_tdst_Vector* direction, float a, float b) {
  PLAT_PendingCall(0, "SandMan_fn_PushBack %u %.9g %.9g %.9g %.9g %.9g", W(soldier), direction->x, direction->y,
                   direction->z, a, b);
}
void SandMan_fn_MarkWound(OBJ_tdst_GameObject* soldier, i32 kind) {
  PLAT_PendingCall(0, "SandMan_fn_MarkWound %u %d", W(soldier), kind);
}
void SandMan_fn_SkipMoundHold(OBJ_tdst_GameObject* soldier) { Call("SandMan_fn_SkipMoundHold", soldier); }
void SandMan_fn_GetTotalLife(OBJ_tdst_GameObject* soldier, i32* out) {
  *out = Ask(0, "SandMan_fn_GetTotalLife", soldier);
}
void Spawner_SetFlag(OBJ_tdst_GameObject* spawner, i32 value) {
  PLAT_PendingCall(0, "Spawner_SetFlag %u %d", W(spawner), value);
}
void SandMan_fn_HasPendingOrder(OBJ_tdst_GameObject* soldier, i32* out) {
  *out = Ask(0, "SandMan_fn_HasPendingOrder", soldier);
}
void SandMan_fn_ProcessOrder(OBJ_tdst_GameObject* soldier) { Call("SandMan_fn_ProcessOrder", soldier); }
void SandMan_fn_CheckFastForwardRange(OBJ_tdst_GameObject* soldier) {
  Call("SandMan_fn_CheckFastForwardRange", soldier);
}
void SandMan_fn_CancelGoto(OBJ_tdst_GameObject* soldier) { Call("SandMan_fn_CancelGoto", soldier); }
void SandMan_fn_GetBestTargetPos(OBJ_tdst_GameObject* soldier, MATH_tdst_Vector* out, OBJ_tdst_GameObject* of) {
  PLAT_PendingCall(0, "SandMan_fn_GetBestTargetPos %u %u", W(soldier), W(of));
  *out = MATH_tdst_Vector{0.0f, 0.0f, 0.0f};
}
void SandMan_fn_RequestPath(OBJ_tdst_GameObject* soldier, const MATH_tdst_Vector* to) {
  PLAT_PendingCall(0, "SandMan_fn_RequestPath %u %.9g %.9g %.9g", W(soldier), to->x, to->y, to->z);
}
void SandMan_fn_FollowPath(OBJ_tdst_GameObject* soldier) { Call("SandMan_fn_FollowPath", soldier); }
void SandMan_fn_UpdateGoalPos(OBJ_tdst_GameObject* soldier) { Call("SandMan_fn_UpdateGoalPos", soldier); }
void SandMan_fn_ResetToTargetHistory(OBJ_tdst_GameObject* soldier, const MATH_tdst_Vector* v) {
  PLAT_PendingCall(0, "SandMan_fn_ResetToTargetHistory %u %.9g %.9g %.9g", W(soldier), v->x, v->y, v->z);
}
void SandMan_fn_IsTargetAlive(OBJ_tdst_GameObject* soldier, i32* out) {
  *out = Ask(1, "SandMan_fn_IsTargetAlive", soldier);
}
void SandMan_fn_AcquireNearestHeroSide(OBJ_tdst_GameObject* soldier, i32* out, OBJ_tdst_GameObject* excluded) {
  *out = static_cast<i32>(PLAT_PendingCall(0, "SandMan_fn_AcquireNearestHeroSide %u %u", W(soldier), W(excluded)));
}
void SandMan_fn_HasPathWhenNeeded(OBJ_tdst_GameObject* soldier, i32* out) {
  *out = Ask(1, "SandMan_fn_HasPathWhenNeeded", soldier);
}
void SandMan_fn_NavigateNetwork(OBJ_tdst_GameObject* soldier, OBJ_tdst_GameObject* from, OBJ_tdst_GameObject* to) {
  PLAT_PendingCall(0, "SandMan_fn_NavigateNetwork %u %u %u", W(soldier), W(from), W(to));
}
void SandMan_fn_DrawWeapons(OBJ_tdst_GameObject* soldier) { Call("SandMan_fn_DrawWeapons", soldier); }
void SandMan_fn_GroundParticles(OBJ_tdst_GameObject* soldier, float size, float amount) {
  PLAT_PendingCall(0, "SandMan_fn_GroundParticles %u %.9g %.9g", W(soldier), size, amount);
}
void SandMan_fn_DieAsSand(OBJ_tdst_GameObject* soldier) { Call("SandMan_fn_DieAsSand", soldier); }
void SandMan_fn_DieAsSandTowardsHero(OBJ_tdst_GameObject* soldier) { Call("SandMan_fn_DieAsSandTowardsHero", soldier); }
void SandMan_fn_UpdateFastForwardDelay(OBJ_tdst_GameObject* soldier) {
  Call("SandMan_fn_UpdateFastForwardDelay", soldier);
}
void SandMan_fn_UpdateTimeScale(OBJ_tdst_GameObject* soldier) { Call("SandMan_fn_UpdateTimeScale", soldier); }
void SandMan_fn_PushOutOfBlockedCell(OBJ_tdst_GameObject* soldier) { Call("SandMan_fn_PushOutOfBlockedCell", soldier); }
void SandMan_fn_CheckAllowedZone(OBJ_tdst_GameObject* soldier) { Call("SandMan_fn_CheckAllowedZone", soldier); }
void SandMan_fn_UpdateMoveFlags(OBJ_tdst_GameObject* soldier) { Call("SandMan_fn_UpdateMoveFlags", soldier); }
void SandMan_fn_UpdateTeleportRequest(OBJ_tdst_GameObject* soldier) {
  Call("SandMan_fn_UpdateTeleportRequest", soldier);
}
void SandMan_fn_UpdateTeleportFx(OBJ_tdst_GameObject* soldier) { Call("SandMan_fn_UpdateTeleportFx", soldier); }
void SandMan_fn_UpdateScreenPulse(OBJ_tdst_GameObject* soldier) { Call("SandMan_fn_UpdateScreenPulse", soldier); }
void SandMan_fn_UpdateMound(OBJ_tdst_GameObject* soldier) { Call("SandMan_fn_UpdateMound", soldier); }
void SandMan_fn_UpdateSliceBeam(OBJ_tdst_GameObject* soldier) { Call("SandMan_fn_UpdateSliceBeam", soldier); }
void SandMan_fn_UpdateWeaponFade(OBJ_tdst_GameObject* soldier) { Call("SandMan_fn_UpdateWeaponFade", soldier); }
void SandMan_fn_UpdateWounds(OBJ_tdst_GameObject* soldier) { Call("SandMan_fn_UpdateWounds", soldier); }
void SandMan_fn_CheckGotoReached(OBJ_tdst_GameObject* soldier) { Call("SandMan_fn_CheckGotoReached", soldier); }
void SandMan_fn_UpdateBlockWish(OBJ_tdst_GameObject* soldier) { Call("SandMan_fn_UpdateBlockWish", soldier); }
void SandMan_fn_UpdateAttackWish(OBJ_tdst_GameObject* soldier) { Call("SandMan_fn_UpdateAttackWish", soldier); }
void SandMan_fn_CheckHitSequenceTimeout(OBJ_tdst_GameObject* soldier) {
  Call("SandMan_fn_CheckHitSequenceTimeout", soldier);
}
void SandMan_fn_ScanAllies(OBJ_tdst_GameObject* soldier) { Call("SandMan_fn_ScanAllies", soldier); }
void SandMan_fn_IsOwnerBusy(OBJ_tdst_GameObject* soldier, i32* out) { *out = Ask(0, "SandMan_fn_IsOwnerBusy", soldier); }
void SandMan_fn_UpdateCellMark(OBJ_tdst_GameObject* soldier) { Call("SandMan_fn_UpdateCellMark", soldier); }
void SandMan_fn_UpdateDodge(OBJ_tdst_GameObject* soldier) { Call("SandMan_fn_UpdateDodge", soldier); }
void SandMan_fn_UpdateLayoutPlacement(OBJ_tdst_GameObject* soldier) {
  Call("SandMan_fn_UpdateLayoutPlacement", soldier);
}
void SandMan_fn_StartPush(OBJ_tdst_GameObject* soldier, const MATH_tdst_Vector* direction, float seconds,
                         float speed) {
  PLAT_PendingCall(0, "SandMan_fn_StartPush %u %.9g %.9g %.9g %.9g %.9g", W(soldier), direction->x, direction->y,
                   direction->z, seconds, speed);
}
void SandMan_fn_SmoothSpeed(OBJ_tdst_GameObject* soldier, const MATH_tdst_Vector* speed) {
  PLAT_PendingCall(0, "SandMan_fn_SmoothSpeed %u %.9g %.9g %.9g", W(soldier), speed->x, speed->y, speed->z);
}
void SandMan_fn_SmoothMoveDir(OBJ_tdst_GameObject* soldier, const MATH_tdst_Vector* direction) {
  PLAT_PendingCall(0, "SandMan_fn_SmoothMoveDir %u %.9g %.9g %.9g", W(soldier), direction->x, direction->y,
                   direction->z);
}
void SandMan_fn_SetDisintegrationEnvelope(OBJ_tdst_GameObject* soldier, OBJ_tdst_GameObject* pelvis, float total) {
  PLAT_PendingCall(0, "SandMan_fn_SetDisintegrationEnvelope %u %u %.9g", W(soldier), W(pelvis), total);
}
void SandMan_fn_FadeOutDisintegrationNow(OBJ_tdst_GameObject* soldier, OBJ_tdst_GameObject* pelvis) {
  PLAT_PendingCall(0, "SandMan_fn_FadeOutDisintegrationNow %u %u", W(soldier), W(pelvis));
}
void SandMan_fn_ResetWoundSlots(OBJ_tdst_GameObject* soldier) { Call("SandMan_fn_ResetWoundSlots", soldier); }
