// Procedures not built yet: each gives the neutral result and reports the call.
#include "models/selun/selun.h"

#include "platform/p32.h"
#include "platform/pending_trace.h"

namespace {
// Turns the pointer into the word that the %u in the trace formats expects.
u32 W(const OBJ_tdst_GameObject* o) { return plat::PtrToWord(o); }
}  // namespace

// Hands the input point p back unchanged, so the caller's point gets no correction. The companion
// and the other three vectors play no part in the result, and both p and out must point to valid
// vectors.
void Selun_ComputeAvoidance(OBJ_tdst_GameObject*, const MATH_tdst_Vector* p, const MATH_tdst_Vector*,
                            const MATH_tdst_Vector*, const MATH_tdst_Vector*, MATH_tdst_Vector* out) {
  *out = *p;
  PLAT_PendingCall(0, "Selun_ComputeAvoidance %g %g %g", p->x, p->y, p->z);
}

void Selun_OnHeroFatalTrap(OBJ_tdst_GameObject* companion) {
  PLAT_PendingCall(0, "Selun_OnHeroFatalTrap %u", W(companion));
}

// Echoes the requested state: on = 1 returns 1 and on = 0 returns 0, while nothing is stored on
// the companion.
i32 Selun_SetTimerActive(OBJ_tdst_GameObject* companion, i32 on) {
  PLAT_PendingCall(0, "Selun_SetTimerActive %u %d", W(companion), on);
  return on;
}

// The answer is a fixed 0.0. The value PLAT_PendingCall returns is dropped, so the listener cannot
// alter it.
void Selun_fn_StandOff(OBJ_tdst_GameObject* companion, float* out) {
  *out = 0.0f;
  PLAT_PendingCall(0, "Selun_fn_StandOff %u", W(companion));
}

void Selun_fn_TurnHeadForLine(OBJ_tdst_GameObject* companion, float value) {
  PLAT_PendingCall(0, "Selun_fn_TurnHeadForLine %u %.9g", W(companion), value);
}
void Selun_OnActorRemoved(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* actor) {
  PLAT_PendingCall(0, "Selun_OnActorRemoved %u %u", plat::PtrToWord(companion), plat::PtrToWord(actor));
}
void Selun_PlaceAt(OBJ_tdst_GameObject* companion, const MATH_tdst_Vector* position, const MATH_tdst_Vector* sight) {
  // Position and sight may each be null. A null prints as three zeros, so the trace alone cannot
  // tell it from a real zero vector.
  PLAT_PendingCall(0, "Selun_PlaceAt %u %.9g %.9g %.9g %.9g %.9g %.9g", plat::PtrToWord(companion),
                   position ? position->x : 0.0f, position ? position->y : 0.0f, position ? position->z : 0.0f,
                   sight ? sight->x : 0.0f, sight ? sight->y : 0.0f, sight ? sight->z : 0.0f);
}
void Selun_ApplyOrderSlot(OBJ_tdst_GameObject* companion, i32 slot) {
  PLAT_PendingCall(0, "Selun_ApplyOrderSlot %u %d", plat::PtrToWord(companion), slot);
}


void Selun_AdvanceOnPath(OBJ_tdst_GameObject* companion, i32 repath) {
  PLAT_PendingCall(0, "Selun_AdvanceOnPath %u %d", W(companion), repath);
}
// The result is null on every call, so callers must be ready for having no target. The object
// passed in is the manager, not the companion.
void Selun_ChooseCombatTarget(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject** out) {
  *out = nullptr;
  PLAT_PendingCall(0, "Selun_ChooseCombatTarget %u", W(manager));
}
void Selun_JoinCombat(OBJ_tdst_GameObject* companion, i32 action) {
  PLAT_PendingCall(0, "Selun_JoinCombat %u %d", W(companion), action);
}
// Only the trace sees the arguments, in the order of the signature; the companion's action and
// track stay as they are.
void Selun_StartFall(OBJ_tdst_GameObject* companion, i32 action, i32 onTrack, i32 ballistic, i32 transition, i32 a,
                     i32 b) {
  PLAT_PendingCall(0, "Selun_StartFall %u %d %d %d %d %d %d", W(companion), action, onTrack, ballistic, transition, a, b);
}
// Gives 0 whatever state the companion is in; out is written without a test, so it must point to
// an integer.
void Selun_UseLadder(OBJ_tdst_GameObject* companion, i32* out) {
  *out = 0;
  PLAT_PendingCall(0, "Selun_UseLadder %u", W(companion));
}
void Selun_UseTarget(OBJ_tdst_GameObject* companion, i32* out) {
  *out = 0;
  PLAT_PendingCall(0, "Selun_UseTarget %u", W(companion));
}
void Selun_fn_SetNbBhv_OrientToObjectTransitions(OBJ_tdst_GameObject* companion, i32 count) {
  PLAT_PendingCall(0, "Selun_fn_SetNbBhv_OrientToObjectTransitions %u %d", W(companion), count);
}
// The trace reads the components of target and sight, so both must be non-null, whereas
// Selun_PlaceAt accepts null. The unnamed third vector and the function are neither traced nor
// used, so that function is not put on a track by this call.
void Selun_fn_TransitionToBhv_OrientToObject(OBJ_tdst_GameObject* companion, i32 step, const MATH_tdst_Vector* target,
                                             const MATH_tdst_Vector* sight, const MATH_tdst_Vector*, float seconds,
                                             i32 startAction, i32 fitTime, AI_tdst_Function*, i32 endAction) {
  PLAT_PendingCall(0, "Selun_fn_TransitionToBhv_OrientToObject %u %d %.9g %.9g %.9g %.9g %.9g %.9g %.9g %d %d %d",
                   W(companion), step, target->x, target->y, target->z, sight->x, sight->y, sight->z, seconds,
                   startAction, fitTime, endAction);
}
void Selun_StartOrientStep(OBJ_tdst_GameObject* companion, i32 stopSpeed, i32 freeze) {
  PLAT_PendingCall(0, "Selun_StartOrientStep %u %d %d", W(companion), stopSpeed, freeze);
}
void Selun_StepAside(OBJ_tdst_GameObject* companion, i32* out) {
  *out = 0;
  PLAT_PendingCall(0, "Selun_StepAside %u", W(companion));
}

// Behaviours of her other states: the frame ends normally.
namespace {
// Shared body of the behaviour rows below: it traces the row's name with the current object and
// returns MOD_C_Done, without changing or ending a track.
int PendingRow(const char* name) {
  PLAT_PendingCall(0, "%s %u", name, W(AI_gpst_CurrentGameObject));
  return MOD_C_Done;
}
}  // namespace
// Each row passes its own name, because that text is all that tells the rows apart in the trace. A
// row that gets a real body should stop calling PendingRow.
int Selun_Bhv_TurnAction() { return PendingRow("Selun_Bhv_TurnAction"); }
int Selun_Bhv_OrderDoneWait() { return PendingRow("Selun_Bhv_OrderDoneWait"); }
int Selun_Bhv_OrderDone() { return PendingRow("Selun_Bhv_OrderDone"); }
int Selun_Bhv_OrientToObject() { return PendingRow("Selun_Bhv_OrientToObject"); }
int Selun_Bhv_OrderSnap() { return PendingRow("Selun_Bhv_OrderSnap"); }
int Selun_Bhv_JumpStart() { return PendingRow("Selun_Bhv_JumpStart"); }
int Selun_Bhv_Fall() { return PendingRow("Selun_Bhv_Fall"); }
int Selun_Bhv_Ledge() { return PendingRow("Selun_Bhv_Ledge"); }
int Selun_Bhv_Combat() { return PendingRow("Selun_Bhv_Combat"); }
int Selun_Bhv_ScriptedAction() { return PendingRow("Selun_Bhv_ScriptedAction"); }
int Selun_Bhv_LadderStart() { return PendingRow("Selun_Bhv_LadderStart"); }
int Selun_Bhv_LadderEnd() { return PendingRow("Selun_Bhv_LadderEnd"); }
int Selun_Bhv_Climb() { return PendingRow("Selun_Bhv_Climb"); }
// The output is set to 0 before the trace, so the caller reads a defined value on every call.
void Selun_fn_DetectEdge(OBJ_tdst_GameObject* companion, i32* out) {
  *out = 0;
  PLAT_PendingCall(0, "Selun_fn_DetectEdge %u", W(companion));
}
