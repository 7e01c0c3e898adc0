// Table routines not built yet: each ends its frame normally and does nothing.
#include "models/tarvek/tarvek.h"

#include "models/models.h"
#include "platform/p32.h"

int Tarvek_InitTracks() { return MOD_C_Done; }
int Tarvek_Movement() { return MOD_C_Done; }
int Tarvek_OrientToObject() { return MOD_C_Done; }
int Tarvek_Death() { return MOD_C_Done; }
int Tarvek_Hang() { return MOD_C_Done; }
int Tarvek_HoldRotatingObject() { return MOD_C_Done; }
int Tarvek_WallRun() { return MOD_C_Done; }
int Tarvek_ProcessMessages() { return MOD_C_Done; }
int Tarvek_DebugFly() { return MOD_C_Done; }
int Tarvek_EdgeSwing() { return MOD_C_Done; }
int Tarvek_DebugDisplay() { return MOD_C_Done; }
int Tarvek_ClimbPoleOrRope() { return MOD_C_Done; }
int Tarvek_SwingHangOnBone() { return MOD_C_Done; }
int Tarvek_ProbeSideLanding() { return MOD_C_Done; }
int Tarvek_Control() { return MOD_C_Done; }
int Tarvek_FrameUpdate() { return MOD_C_Done; }
int Tarvek_Bhv_LedgeHang() { return MOD_C_Done; }
int Tarvek_PushPullObject() { return MOD_C_Done; }
int Tarvek_PowerStrike() { return MOD_C_Done; }
int Tarvek_ColumnClimb() { return MOD_C_Done; }
int Tarvek_BeamAttack() { return MOD_C_Done; }
int Tarvek_ScanForPoleOrBeam() { return MOD_C_Done; }
int Tarvek_EndTurnAround() { return MOD_C_Done; }
int Tarvek_ScanEdgeTarget() { return MOD_C_Done; }
int Tarvek_HangAttack() { return MOD_C_Done; }
int Tarvek_BeamWalk() { return MOD_C_Done; }
int Tarvek_ClimbOntoEdge() { return MOD_C_Done; }
int Tarvek_FightStance() { return MOD_C_Done; }
int Tarvek_Healing() { return MOD_C_Done; }
int Tarvek_Bhv_LifeUpgrade() { return MOD_C_Done; }
int Tarvek_Init() { return MOD_C_Done; }
int Tarvek_VaultOverEnemy() { return MOD_C_Done; }
int Tarvek_UpdateBodyEffects() { return MOD_C_Done; }
int Tarvek_PlaceHandObjects() { return MOD_C_Done; }
int Tarvek_ColumnSwingAround() { return MOD_C_Done; }
int Tarvek_RopeSwing() { return MOD_C_Done; }
int Tarvek_DrainEnemy() { return MOD_C_Done; }
int Tarvek_LandOnHold() { return MOD_C_Done; }
int Tarvek_Bhv_KnockDownEnd() { return MOD_C_Done; }
int Tarvek_GuardStance() { return MOD_C_Done; }
int Tarvek_PoleOrRopeAttack() { return MOD_C_Done; }
int Tarvek_ColumnAttack() { return MOD_C_Done; }
int Tarvek_FinishSlideAction() { return MOD_C_Done; }
int Tarvek_SwingHang() { return MOD_C_Done; }
int Tarvek_Bhv_LedgeHangAttack() { return MOD_C_Done; }
int Tarvek_PushRotatingObject() { return MOD_C_Done; }
int Tarvek_ScanEdgeTargetAtDrop() { return MOD_C_Done; }
int Tarvek_Bhv_CarryOnSupport() { return MOD_C_Done; }
int Tarvek_ApproachWallForClimb() { return MOD_C_Done; }
int Tarvek_Bhv_Walling() { return MOD_C_Done; }
int Tarvek_PowerState() { return MOD_C_Done; }
int Tarvek_WalkToArrived() { return MOD_C_Done; }
int Tarvek_ReapplySetup() { return MOD_C_Done; }
int Tarvek_StopRunEffect() { return MOD_C_Done; }

// Hero procedures not built yet: each reports its call and gives the neutral
// answer (or the pending hook's).
namespace {
double W(const void* p) { return static_cast<double>(plat::PtrToWord(p)); }
double V(const MATH_tdst_Vector* v, int axis) { return v ? (axis == 0 ? v->x : axis == 1 ? v->y : v->z) : 0.0; }
}  // namespace

void Tarvek_fn_bIsButtonJustPressed(OBJ_tdst_GameObject*, i32* out, i32 pad, i32 button) {
  *out = MOD_PendingCall("Tarvek_fn_bIsButtonJustPressed", {double(pad), double(button)});
}
void Tarvek_fn_bWasButtonPressedWithin(OBJ_tdst_GameObject*, i32* out, i32 pad, i32 button, float seconds) {
  *out = MOD_PendingCall("Tarvek_fn_bWasButtonPressedWithin", {double(pad), double(button), seconds});
}
void Tarvek_fn_bIsStickInCone(OBJ_tdst_GameObject*, i32* out, float maxAngle, float minRatio, i32 reading) {
  *out = MOD_PendingCall("Tarvek_fn_bIsStickInCone", {maxAngle, minRatio, double(reading)});
}
void Tarvek_fn_NotifySpecialActor(OBJ_tdst_GameObject*, i32 value, OBJ_tdst_GameObject* object) {
  MOD_PendingCall("Tarvek_fn_NotifySpecialActor", {double(value), W(object)});
}
void Tarvek_fn_SetCameraFocusPoint(OBJ_tdst_GameObject*, const MATH_tdst_Vector* point) {
  MOD_PendingCall("Tarvek_fn_SetCameraFocusPoint", {V(point, 0), V(point, 1), V(point, 2)});
}
void Tarvek_fn_SetNbBhv_OrientToObjectTransitions(OBJ_tdst_GameObject*, i32 count) {
  MOD_PendingCall("Tarvek_fn_SetNbBhv_OrientToObjectTransitions", {double(count)});
}
void Tarvek_fn_TransitionToBhv_OrientToObject(OBJ_tdst_GameObject*, i32 step, const MATH_tdst_Vector* position,
                                              const MATH_tdst_Vector* sight, const MATH_tdst_Vector* up, float time,
                                              i32 action, i32 fitFrequency, AI_tdst_Function* next, i32 endAction) {
  MOD_PendingCall("Tarvek_fn_TransitionToBhv_OrientToObject",
                  {double(step), V(position, 0), V(position, 1), V(position, 2), V(sight, 0), V(sight, 1), V(sight, 2),
                   V(up, 0), V(up, 1), V(up, 2), time, double(action), double(fitFrequency), W(next),
                   double(endAction)});
}
void Tarvek_fn_StartBhv_OrientToObject(OBJ_tdst_GameObject*, i32 zeroSpeedNow, i32 holdStill) {
  MOD_PendingCall("Tarvek_fn_StartBhv_OrientToObject", {double(zeroSpeedNow), double(holdStill)});
}
void Tarvek_fn_AttachToPlatform(OBJ_tdst_GameObject*, OBJ_tdst_GameObject* object) {
  MOD_PendingCall("Tarvek_fn_AttachToPlatform", {W(object)});
}
void Tarvek_fn_bHitTouchedObjects(OBJ_tdst_GameObject*, i32* out, i32 mask, i32 needTwo) {
  *out = MOD_PendingCall("Tarvek_fn_bHitTouchedObjects", {double(mask), double(needTwo)});
}
void Tarvek_fn_bPushTouchedObjects(OBJ_tdst_GameObject*, i32* out, i32 mask) {
  *out = MOD_PendingCall("Tarvek_fn_bPushTouchedObjects", {double(mask)});
}
void Tarvek_PushOffTouchingObjects(OBJ_tdst_GameObject*, i32* out, i32 mask) {
  *out = MOD_PendingCall("Tarvek_PushOffTouchingObjects", {double(mask)});
}
void Tarvek_fn_SetRandomHorizontalSpeed(OBJ_tdst_GameObject*, float vertical, float horizontal) {
  MOD_PendingCall("Tarvek_fn_SetRandomHorizontalSpeed", {vertical, horizontal});
}
void Tarvek_fn_StartZdeCentreBlend(OBJ_tdst_GameObject*, const MATH_tdst_Vector* offset, float duration) {
  MOD_PendingCall("Tarvek_fn_StartZdeCentreBlend", {V(offset, 0), V(offset, 1), V(offset, 2), duration});
}
void Tarvek_SetupZde(OBJ_tdst_GameObject*, i32 mode) { MOD_PendingCall("Tarvek_SetupZde", {double(mode)}); }
void Tarvek_fn_SetExpression(OBJ_tdst_GameObject*, i32 row, i32 apply, float hold) {
  MOD_PendingCall("Tarvek_fn_SetExpression", {double(row), double(apply), hold});
}
void Tarvek_fn_PlayReaction(OBJ_tdst_GameObject*, i32 row, float duration) {
  MOD_PendingCall("Tarvek_fn_PlayReaction", {double(row), duration});
}
void Tarvek_fn_StartFootPlacementBlend(OBJ_tdst_GameObject*, i32 mode, float rate, float delay) {
  MOD_PendingCall("Tarvek_fn_StartFootPlacementBlend", {double(mode), rate, delay});
}
void Tarvek_fn_ProbeGroundSurface(OBJ_tdst_GameObject*, const MATH_tdst_Vector* position, i32 force) {
  MOD_PendingCall("Tarvek_fn_ProbeGroundSurface", {V(position, 0), V(position, 1), V(position, 2), double(force)});
}
void Tarvek_fn_SpawnLandingParticles(OBJ_tdst_GameObject*, const MATH_tdst_Vector* position, float speed) {
  MOD_PendingCall("Tarvek_fn_SpawnLandingParticles", {V(position, 0), V(position, 1), V(position, 2), speed});
}
void Tarvek_fn_SpawnImpactParticles(OBJ_tdst_GameObject*, float speed) {
  MOD_PendingCall("Tarvek_fn_SpawnImpactParticles", {speed});
}
void Tarvek_fn_SnapSword(OBJ_tdst_GameObject*, i32 position, i32 drawType) {
  MOD_PendingCall("Tarvek_fn_SnapSword", {double(position), double(drawType)});
}
void Tarvek_StartDeath(OBJ_tdst_GameObject*, i32 action, i32 transition, i32 transitionFlags, i32 transitionFrames,
                       float value, i32 force) {
  MOD_PendingCall("Tarvek_StartDeath", {double(action), double(transition), double(transitionFlags),
                                        double(transitionFrames), value, double(force)});
}
void Tarvek_fn_TransitionToFight(OBJ_tdst_GameObject*, i32 action) {
  MOD_PendingCall("Tarvek_fn_TransitionToFight", {double(action)});
}
void Tarvek_fn_TransitionToMovement(OBJ_tdst_GameObject*, i32 speed, i32 transition, i32 transitionFlags,
                                    i32 transitionFrames) {
  MOD_PendingCall("Tarvek_fn_TransitionToMovement",
                  {double(speed), double(transition), double(transitionFlags), double(transitionFrames)});
}
void Tarvek_fn_StopSecondaryAction222(OBJ_tdst_GameObject*) { MOD_PendingCall("Tarvek_fn_StopSecondaryAction222"); }
void Tarvek_TryStopAtSlipEdge(OBJ_tdst_GameObject*, i32* out) { *out = MOD_PendingCall("Tarvek_TryStopAtSlipEdge"); }
void Tarvek_TryStopAtEdgeMoving(OBJ_tdst_GameObject*, i32* out) {
  *out = MOD_PendingCall("Tarvek_TryStopAtEdgeMoving");
}
void Tarvek_CheckFallOff(OBJ_tdst_GameObject*, i32* out, i32 chosen) {
  *out = MOD_PendingCall("Tarvek_CheckFallOff", {double(chosen)});
}
void Tarvek_PushAwayFromBlocker(OBJ_tdst_GameObject*, i32* out) {
  *out = MOD_PendingCall("Tarvek_PushAwayFromBlocker");
}
void Tarvek_TryGrabPole(OBJ_tdst_GameObject*, i32* out) { *out = MOD_PendingCall("Tarvek_TryGrabPole"); }
void Tarvek_GetEdgeObjectAtGrabPoint(OBJ_tdst_GameObject*, OBJ_tdst_GameObject** out) {
  *out = plat::WordToPtr<OBJ_tdst_GameObject>(static_cast<u32>(MOD_PendingCall("Tarvek_GetEdgeObjectAtGrabPoint")));
}
void Tarvek_TryGrabHangPoint(OBJ_tdst_GameObject*, i32* out, i32 list) {
  *out = MOD_PendingCall("Tarvek_TryGrabHangPoint", {double(list)});
}
void Tarvek_TryCatchInAir(OBJ_tdst_GameObject*, i32* out) { *out = MOD_PendingCall("Tarvek_TryCatchInAir"); }
void Tarvek_BufferAttackButton(OBJ_tdst_GameObject*) { MOD_PendingCall("Tarvek_BufferAttackButton"); }
void Tarvek_fn_vScanForNearbyAutoOrientObject(OBJ_tdst_GameObject*, MATH_tdst_Vector* out,
                                              const MATH_tdst_Vector* direction, float width, float distance,
                                              float maxAngle, i32 mask) {
  MOD_PendingCall("Tarvek_fn_vScanForNearbyAutoOrientObject",
                  {V(direction, 0), V(direction, 1), V(direction, 2), width, distance, maxAngle, double(mask)});
  *out = {0, 0, 0};
}
