// Table routines not built yet: each ends its frame normally and does nothing.
#include "models/tarvek/tarvek.h"

#include "base/math/math.h"
#include "models/models.h"
#include "platform/p32.h"
#include "platform/pending_trace.h"

int Tarvek_OrientToObject() { return MOD_C_Done; }
int Tarvek_Death() { return MOD_C_Done; }
int Tarvek_HoldRotatingObject() { return MOD_C_Done; }
int Tarvek_WallRun() { return MOD_C_Done; }
int Tarvek_ProcessMessages() { return MOD_C_Done; }
int Tarvek_DebugFly() { return MOD_C_Done; }
int Tarvek_DebugDisplay() { return MOD_C_Done; }
int Tarvek_ClimbPoleOrRope() { return MOD_C_Done; }
int Tarvek_SwingHangOnBone() { return MOD_C_Done; }
int Tarvek_ProbeSideLanding() { return MOD_C_Done; }
int Tarvek_PushPullObject() { return MOD_C_Done; }
int Tarvek_PowerStrike() { return MOD_C_Done; }
int Tarvek_ColumnClimb() { return MOD_C_Done; }
int Tarvek_BeamAttack() { return MOD_C_Done; }
int Tarvek_ScanForPoleOrBeam() { return MOD_C_Done; }
int Tarvek_EndTurnAround() { return MOD_C_Done; }
int Tarvek_ScanEdgeTarget() { return MOD_C_Done; }
int Tarvek_BeamWalk() { return MOD_C_Done; }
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
int Tarvek_PushRotatingObject() { return MOD_C_Done; }
int Tarvek_ScanEdgeTargetAtDrop() { return MOD_C_Done; }
int Tarvek_Bhv_CarryOnSupport() { return MOD_C_Done; }
int Tarvek_ApproachWallForClimb() { return MOD_C_Done; }
int Tarvek_Bhv_Walling() { return MOD_C_Done; }
int Tarvek_PowerState() { return MOD_C_Done; }
int Tarvek_WalkToArrived() { return MOD_C_Done; }
int Tarvek_StopRunEffect() { return MOD_C_Done; }

// Hero procedures not built yet: each reports its call (object words as
// numbers, floats exactly) and gives the neutral answer, or the pending-call
// listener's.
namespace {
u32 W(const void* p) { return plat::PtrToWord(p); }
i32 Answer(double a) { return static_cast<i32>(a); }
constexpr MATH_tdst_Vector kNoVector{0, 0, 0};
const MATH_tdst_Vector& Or0(const MATH_tdst_Vector* v) { return v ? *v : kNoVector; }
}  // namespace

void Tarvek_PushOffTouchingObjects(OBJ_tdst_GameObject*, i32 mask, i32* out) {
  *out = Answer(PLAT_PendingCall(0, "Tarvek_PushOffTouchingObjects %d", mask));
}
void Tarvek_fn_TransitionToFight(OBJ_tdst_GameObject*, i32 action) {
  PLAT_PendingCall(0, "Tarvek_fn_TransitionToFight %d", action);
}
void Tarvek_fn_TransitionToMovement(OBJ_tdst_GameObject*, i32 speed, i32 transition, i32 transitionFlags,
                                    i32 transitionBlend) {
  PLAT_PendingCall(0, "Tarvek_fn_TransitionToMovement %d %d %d %d", speed, transition, transitionFlags,
                   transitionBlend);
}
void Tarvek_fn_StopSecondaryAction222(OBJ_tdst_GameObject*) {
  PLAT_PendingCall(0, "Tarvek_fn_StopSecondaryAction222");
}
void Tarvek_TryStopAtSlipEdge(OBJ_tdst_GameObject*, i32* out) {
  *out = Answer(PLAT_PendingCall(0, "Tarvek_TryStopAtSlipEdge"));
}
void Tarvek_TryStopAtEdgeMoving(OBJ_tdst_GameObject*, i32* out) {
  *out = Answer(PLAT_PendingCall(0, "Tarvek_TryStopAtEdgeMoving"));
}
void Tarvek_CheckFallOff(OBJ_tdst_GameObject*, i32 chosen, i32* out) {
  *out = Answer(PLAT_PendingCall(0, "Tarvek_CheckFallOff %d", chosen));
}
void Tarvek_PushAwayFromBlocker(OBJ_tdst_GameObject*, i32* out) {
  *out = Answer(PLAT_PendingCall(0, "Tarvek_PushAwayFromBlocker"));
}
void Tarvek_TryGrabPole(OBJ_tdst_GameObject*, i32* out) {
  *out = static_cast<i32>(PLAT_PendingCall(0, "Tarvek_TryGrabPole"));
}
void Tarvek_GetEdgeObjectAtGrabPoint(OBJ_tdst_GameObject*, OBJ_tdst_GameObject** out) {
  *out = plat::WordToPtr<OBJ_tdst_GameObject>(static_cast<u32>(PLAT_PendingCall(0, "Tarvek_GetEdgeObjectAtGrabPoint")));
}
void Tarvek_TryGrabHangPoint(OBJ_tdst_GameObject*, i32 list, i32* out) {
  *out = static_cast<i32>(PLAT_PendingCall(0, "Tarvek_TryGrabHangPoint %d", list));
}
void Tarvek_TryCatchInAir(OBJ_tdst_GameObject*, i32* out) { *out = Answer(PLAT_PendingCall(0, "Tarvek_TryCatchInAir")); }
void Tarvek_TryDropToHangOrGrab(OBJ_tdst_GameObject*, i32 force, i32* out) {
  *out = static_cast<i32>(PLAT_PendingCall(0, "Tarvek_TryDropToHangOrGrab %d", force));
}
void Tarvek_TryClimbOntoEdge(OBJ_tdst_GameObject*, i32, i32* out) { *out = 0; }
void Tarvek_TryGrabColumn(OBJ_tdst_GameObject*, i32, i32* out) { *out = 0; }
void Tarvek_TryGrabAnyColumn(OBJ_tdst_GameObject*, i32, i32* out) { *out = 0; }
void Tarvek_fn_GotoWallingEntry(OBJ_tdst_GameObject*, i32* out) { *out = 0; }
void Tarvek_TryStartPushPull(OBJ_tdst_GameObject*, i32* out) { *out = 0; }
void Tarvek_TryArmedJump(OBJ_tdst_GameObject*, i32* out) { *out = 0; }
void Tarvek_fn_TransitionToFall(OBJ_tdst_GameObject*, i32 action, i32 jump, i32 ballistic, i32 transition,
                                i32 transitionFlags, i32 transitionBlend, i32 flags) {
  PLAT_PendingCall(0, "Tarvek_fn_TransitionToFall %d %d %d %d %d %d %d", action, jump, ballistic, transition,
                   transitionFlags, transitionBlend, flags);
}
void Tarvek_TryUseNearbyObject(OBJ_tdst_GameObject*, i32* out) { *out = 0; }
void Tarvek_HierarchyDiagnostic(OBJ_tdst_GameObject*) {}
void Tarvek_CheckDebugKeys(OBJ_tdst_GameObject*, i32* out) { *out = 0; }
void Tarvek_CheckButtonCodes(OBJ_tdst_GameObject*) {}
void Tarvek_RestoreProgress(OBJ_tdst_GameObject*) {}
void Tarvek_PlayFaceReaction(OBJ_tdst_GameObject*, i32, i32, i32) {}
void Tarvek_ResetMark(OBJ_tdst_GameObject*) {}
void Tarvek_SetGauge(OBJ_tdst_GameObject*, i32) {}
void Tarvek_UpdateFightTracking(OBJ_tdst_GameObject*) {}
void Tarvek_UpdateGlowLayer(OBJ_tdst_GameObject*) {}
void Tarvek_UpdateExpression(OBJ_tdst_GameObject*) {}

// Procedures the hang behaviours call.
void Tarvek_fn_ChangeBehaviour(OBJ_tdst_GameObject*, AI_tdst_Function* function, i32 action, i32 behaviour,
                               i32 subState) {
  PLAT_PendingCall(0, "Tarvek_fn_ChangeBehaviour %p %d %d %d", static_cast<void*>(function), action, behaviour,
                   subState);
}
void Tarvek_ClassifyEdgeCorner(OBJ_tdst_GameObject*, i32 list, i32 entry, i32 next, i32* out) {
  *out = static_cast<i32>(PLAT_PendingCall(0, "Tarvek_ClassifyEdgeCorner %d %d %d", list, entry, next));
}
void Tarvek_LetGoAndFall(OBJ_tdst_GameObject*, i32 action) { PLAT_PendingCall(0, "Tarvek_LetGoAndFall %d", action); }
// Procedures not built yet: every answer is "no", zero or "none".
// The healing start the health procedures call.
void Tarvek_TryStartHealing(OBJ_tdst_GameObject*, i32* out) {
  *out = static_cast<i32>(PLAT_PendingCall(0, "Tarvek_TryStartHealing"));
}
