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

void SandMan_fn_ResetSpeedHistory(OBJ_tdst_GameObject* soldier, const MATH_tdst_Vector* speed) {
  PLAT_PendingCall(0, "SandMan_fn_ResetSpeedHistory %u %.9g %.9g %.9g", W(soldier), speed->x, speed->y, speed->z);
}
void SandMan_fn_MarkCell(OBJ_tdst_GameObject* soldier) { Call("SandMan_fn_MarkCell", soldier); }
void SandMan_fn_ReleaseCell(OBJ_tdst_GameObject* soldier) { Call("SandMan_fn_ReleaseCell", soldier); }
void SandMan_fn_ShareChannelGraphics(OBJ_tdst_GameObject* soldier, OBJ_tdst_GameObject* shape,
                                     OBJ_tdst_GameObject* source) {
  PLAT_PendingCall(0, "SandMan_fn_ShareChannelGraphics %u %u %u", W(soldier), W(shape), W(source));
}
void SandMan_fn_InitBuriedDuration(OBJ_tdst_GameObject* soldier) { Call("SandMan_fn_InitBuriedDuration", soldier); }
void SandMan_fn_OnHurt(OBJ_tdst_GameObject* soldier, i32* out, const AI_tdst_Message* message) {
  *out = static_cast<i32>(PLAT_PendingCall(0, "SandMan_fn_OnHurt %u %u %d %d %.9g", W(soldier),
                                           message->pst_Sender.word(), message->i_Type, message->i_Value,
                                           message->f_Float1));
}
void SandMan_fn_ClearHitList(OBJ_tdst_GameObject* soldier) { Call("SandMan_fn_ClearHitList", soldier); }
void SandMan_fn_UpdateWeaponActivation(OBJ_tdst_GameObject* soldier) {
  Call("SandMan_fn_UpdateWeaponActivation", soldier);
}
void SandMan_fn_DeactivateWeapons(OBJ_tdst_GameObject* soldier) { Call("SandMan_fn_DeactivateWeapons", soldier); }
void SandMan_fn_GetWeaponIndex(OBJ_tdst_GameObject* soldier, i32* out, i32 channel) {
  *out = static_cast<i32>(PLAT_PendingCall(-1, "SandMan_fn_GetWeaponIndex %u %d", W(soldier), channel));
}
void SandMan_fn_SetWeaponFade(OBJ_tdst_GameObject* soldier, i32 weapon, i32 kind) {
  PLAT_PendingCall(0, "SandMan_fn_SetWeaponFade %u %d %d", W(soldier), weapon, kind);
}
void SandMan_fn_EnterCombatMode(OBJ_tdst_GameObject* soldier) { Call("SandMan_fn_EnterCombatMode", soldier); }
void SandMan_fn_StartDisintegration(OBJ_tdst_GameObject* soldier, OBJ_tdst_GameObject* shape) {
  PLAT_PendingCall(0, "SandMan_fn_StartDisintegration %u %u", W(soldier), W(shape));
}
void SandMan_fn_ShowStanceFx(OBJ_tdst_GameObject* soldier) { Call("SandMan_fn_ShowStanceFx", soldier); }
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
void SandMan_fn_IsTeleportBlocked(OBJ_tdst_GameObject* soldier, i32* out) {
  *out = Ask(0, "SandMan_fn_IsTeleportBlocked", soldier);
}
void SandMan_fn_CancelTeleport(OBJ_tdst_GameObject* soldier) { Call("SandMan_fn_CancelTeleport", soldier); }
void SandMan_fn_IsNearObstacle(OBJ_tdst_GameObject* soldier, i32* out) {
  *out = Ask(0, "SandMan_fn_IsNearObstacle", soldier);
}
void SandMan_fn_IsAtPathEnd(OBJ_tdst_GameObject* soldier, i32* out) { *out = Ask(0, "SandMan_fn_IsAtPathEnd", soldier); }
void SandMan_fn_GetTotalLife(OBJ_tdst_GameObject* soldier, i32* out) {
  *out = Ask(0, "SandMan_fn_GetTotalLife", soldier);
}
void Spawner_SetFlag(OBJ_tdst_GameObject* spawner, i32 value) {
  PLAT_PendingCall(0, "Spawner_SetFlag %u %d", W(spawner), value);
}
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
void SandMan_fn_UpdatePush(OBJ_tdst_GameObject* soldier) { Call("SandMan_fn_UpdatePush", soldier); }
void SandMan_fn_UpdateWounds(OBJ_tdst_GameObject* soldier) { Call("SandMan_fn_UpdateWounds", soldier); }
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
