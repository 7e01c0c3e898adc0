// Table routines not built yet: each ends its frame normally and does nothing.
#include "models/tarvek/tarvek.h"

#include "base/math/math.h"
#include "models/models.h"

int Tarvek_OrientToObject() { return MOD_C_Done; }
int Tarvek_Airborne() { return MOD_C_Done; }
int Tarvek_InAir() { return MOD_C_Done; }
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
int Tarvek_JumpTakeOff() { return MOD_C_Done; }
int Tarvek_ProbeSideLanding() { return MOD_C_Done; }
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
int Tarvek_CircleAroundPivot() { return MOD_C_Done; }
int Tarvek_ClimbOntoEdge() { return MOD_C_Done; }
int Tarvek_FightStance() { return MOD_C_Done; }
int Tarvek_Healing() { return MOD_C_Done; }
int Tarvek_Bhv_LifeUpgrade() { return MOD_C_Done; }
int Tarvek_VaultOverEnemy() { return MOD_C_Done; }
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
int Tarvek_StopRunEffect() { return MOD_C_Done; }

// Procedures not built yet: every answer is "no", zero or "none".
void Tarvek_fn_bIsButtonJustPressed(OBJ_tdst_GameObject*, i32, i32, i32* out) { *out = 0; }
void Tarvek_fn_bIsButtonJustReleased(OBJ_tdst_GameObject*, i32, i32, i32* out) { *out = 0; }
void Tarvek_fn_iIsButtonDown(OBJ_tdst_GameObject*, i32, i32, i32* out) { *out = 0; }
void Tarvek_fn_bWasButtonPressedWithin(OBJ_tdst_GameObject*, i32, i32, float, i32* out) { *out = 0; }
void Tarvek_fn_fGetStickAngle(OBJ_tdst_GameObject*, i32, float* out) { *out = 0.0f; }
void Tarvek_fn_ResetInputState(OBJ_tdst_GameObject*) {}
void Tarvek_fn_bHitTouchedObjects(OBJ_tdst_GameObject*, i32, i32, i32* out) { *out = 0; }
void Tarvek_fn_bPushTouchedObjects(OBJ_tdst_GameObject*, i32, i32* out) { *out = 0; }
void Tarvek_CheckFallOff(OBJ_tdst_GameObject*, i32, i32* out) { *out = 0; }
void Tarvek_fn_TransitionToBhv_OrientToObject(OBJ_tdst_GameObject*, i32, const MATH_tdst_Vector*,
                                              const MATH_tdst_Vector*, const MATH_tdst_Vector*, float, i32, i32,
                                              AI_tdst_Function*, i32) {}
void Tarvek_fn_StartBhv_OrientToObject(OBJ_tdst_GameObject*, i32, i32) {}
void Tarvek_TryDropToHangOrGrab(OBJ_tdst_GameObject*, i32, i32* out) { *out = 0; }
void Tarvek_TryClimbOntoEdge(OBJ_tdst_GameObject*, i32, i32* out) { *out = 0; }
void Tarvek_TryGrabColumn(OBJ_tdst_GameObject*, i32, i32* out) { *out = 0; }
void Tarvek_TryGrabAnyColumn(OBJ_tdst_GameObject*, i32, i32* out) { *out = 0; }
void Tarvek_fn_UpdateIdleSequence(OBJ_tdst_GameObject*) {}
void Tarvek_fn_fGetCoefNormWithBoundary(OBJ_tdst_GameObject*, float, float, float, float* out) { *out = 0.0f; }
void Tarvek_fn_GotoWallingEntry(OBJ_tdst_GameObject*, i32* out) { *out = 0; }
void Tarvek_TryStartPushPull(OBJ_tdst_GameObject*, i32* out) { *out = 0; }
void Tarvek_fn_bBeginHealing(OBJ_tdst_GameObject*, i32* out) { *out = 0; }
void Tarvek_TryArmedJump(OBJ_tdst_GameObject*, i32* out) { *out = 0; }
void Tarvek_FindEdgeInFront(OBJ_tdst_GameObject*, float, float, float, float, MATH_tdst_Vector* out) {
  *out = {100000.0f, 100000.0f, 100000.0f};
}
void Tarvek_fn_SetupHangType(OBJ_tdst_GameObject*, i32) {}
void Tarvek_fn_vScanForNearbyAutoOrientObject(OBJ_tdst_GameObject*, const MATH_tdst_Vector*, float, float, float, i32,
                                              MATH_tdst_Vector* out) {
  *out = {0.0f, 0.0f, 0.0f};
}
void Tarvek_fn_TransitionToFall(OBJ_tdst_GameObject*, i32, i32, i32, i32, i32, i32, i32) {}
void Tarvek_fn_TransitionToFight(OBJ_tdst_GameObject*, i32) {}
void Tarvek_fn_NotifySpecialActor(OBJ_tdst_GameObject*, i32) {}
void Tarvek_TryUseNearbyObject(OBJ_tdst_GameObject*, i32* out) { *out = 0; }
void Tarvek_fn_ReduceBodyMark(OBJ_tdst_GameObject*, i32, float) {}
void Tarvek_fn_ChangeBodyMarks(OBJ_tdst_GameObject*, i32) {}
void Tarvek_fn_ClearBodyMarks(OBJ_tdst_GameObject*) {}
void Tarvek_fn_AttachToPlatform(OBJ_tdst_GameObject*, OBJ_tdst_GameObject*) {}
void Tarvek_HierarchyDiagnostic(OBJ_tdst_GameObject*) {}
void Tarvek_CheckDebugKeys(OBJ_tdst_GameObject*, i32* out) { *out = 0; }
void Tarvek_CheckButtonCodes(OBJ_tdst_GameObject*) {}
void Tarvek_fn_SetCameraFocusPoint(OBJ_tdst_GameObject*, const MATH_tdst_Vector*) {}
void Tarvek_SetupZde(OBJ_tdst_GameObject*, i32) {}
void Tarvek_fn_SnapSword(OBJ_tdst_GameObject*, i32, i32) {}
void Tarvek_SetWeaponZonesActive(OBJ_tdst_GameObject*, i32, i32) {}
void Tarvek_SetWeaponTrailsEnabled(OBJ_tdst_GameObject*, i32, i32) {}
void Tarvek_fn_ResetZdeCentres(OBJ_tdst_GameObject*) {}
void Tarvek_fn_UpdateZdeCentreBlend(OBJ_tdst_GameObject*) {}
void Tarvek_fn_ApplyZdeCentreBlend(OBJ_tdst_GameObject*) {}
void Tarvek_fn_StartFootPlacementBlend(OBJ_tdst_GameObject*, i32, float, float) {}
void Tarvek_fn_StartHandPlacementBlend(OBJ_tdst_GameObject*, i32, float) {}
void Tarvek_fn_UpdateFootPlacement(OBJ_tdst_GameObject*) {}
void Tarvek_fn_UpdateHandPlacement(OBJ_tdst_GameObject*) {}
void Tarvek_fn_InitExpressionTables(OBJ_tdst_GameObject*) {}
void Tarvek_fn_InitIdleSequences(OBJ_tdst_GameObject*) {}
void Tarvek_RestoreProgress(OBJ_tdst_GameObject*) {}
void Tarvek_PlayFaceReaction(OBJ_tdst_GameObject*, i32, i32, i32) {}
void Tarvek_EquipSword(OBJ_tdst_GameObject*, OBJ_tdst_GameObject*, i32) {}
void Tarvek_ResetMark(OBJ_tdst_GameObject*) {}
void Tarvek_SetGauge(OBJ_tdst_GameObject*, i32) {}
void Tarvek_UpdateFightTracking(OBJ_tdst_GameObject*) {}
void Tarvek_UpdateGlowLayer(OBJ_tdst_GameObject*) {}
void Tarvek_fn_UpdateFlashLayer(OBJ_tdst_GameObject*) {}
void Tarvek_fn_StepFadeLevel(OBJ_tdst_GameObject*) {}
void Tarvek_fn_RegenerateHealth(OBJ_tdst_GameObject*) {}
void Tarvek_UpdateExpression(OBJ_tdst_GameObject*) {}
void Tarvek_fn_UpdateOverlay(OBJ_tdst_GameObject*) {}
void Tarvek_fn_EmitFootParticles(OBJ_tdst_GameObject*) {}
void Tarvek_fn_EmitBodyParticles(OBJ_tdst_GameObject*) {}
void Tarvek_fn_SetupClimbType(OBJ_tdst_GameObject*, i32) {}
void Tarvek_fn_ClearGlowLayer(OBJ_tdst_GameObject*) {}
