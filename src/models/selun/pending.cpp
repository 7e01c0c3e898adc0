// Procedures not built yet: each gives the neutral result and reports the call.
#include "models/selun/selun.h"

#include "platform/p32.h"
#include "platform/pending_trace.h"

void Selun_ComputeAvoidance(OBJ_tdst_GameObject*, const MATH_tdst_Vector* p, const MATH_tdst_Vector*,
                            const MATH_tdst_Vector*, const MATH_tdst_Vector*, MATH_tdst_Vector* out) {
  *out = *p;
  PLAT_PendingCall(0, "Selun_ComputeAvoidance %g %g %g", p->x, p->y, p->z);
}

void Selun_OnHeroFatalTrap(OBJ_tdst_GameObject* companion) {
  PLAT_PendingCall(0, "Selun_OnHeroFatalTrap %u", plat::PtrToWord(companion));
}

void Selun_ForgetObject(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* object) {
  PLAT_PendingCall(0, "Selun_ForgetObject %u %u", plat::PtrToWord(companion), plat::PtrToWord(object));
}

void Selun_ReleaseInteraction(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* object) {
  PLAT_PendingCall(0, "Selun_ReleaseInteraction %u %u", plat::PtrToWord(companion), plat::PtrToWord(object));
}

void Selun_GoToPosition(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* place) {
  PLAT_PendingCall(0, "Selun_GoToPosition %u %u", plat::PtrToWord(companion), plat::PtrToWord(place));
}

void Selun_GoToObject(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* target) {
  PLAT_PendingCall(0, "Selun_GoToObject %u %u", plat::PtrToWord(companion), plat::PtrToWord(target));
}

void Selun_FollowHero(OBJ_tdst_GameObject* companion) {
  PLAT_PendingCall(0, "Selun_FollowHero %u", plat::PtrToWord(companion));
}

void Selun_SetVar120(OBJ_tdst_GameObject* companion, i32 value) {
  PLAT_PendingCall(0, "Selun_SetVar120 %u %d", plat::PtrToWord(companion), value);
}

void Selun_ProcessInteraction(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* object) {
  PLAT_PendingCall(0, "Selun_ProcessInteraction %u %u", plat::PtrToWord(companion), plat::PtrToWord(object));
}

void Selun_SetVar1604(OBJ_tdst_GameObject* companion, i32 value) {
  PLAT_PendingCall(0, "Selun_SetVar1604 %u %d", plat::PtrToWord(companion), value);
}

i32 Selun_SetTimerActive(OBJ_tdst_GameObject* companion, i32 on) {
  PLAT_PendingCall(0, "Selun_SetTimerActive %u %d", plat::PtrToWord(companion), on);
  return on;
}

// Mode 0, unless the pending-call listener answers another.
void Selun_GetVar124(OBJ_tdst_GameObject* companion, i32* out) {
  *out = static_cast<i32>(PLAT_PendingCall(0, "Selun_GetVar124 %u", plat::PtrToWord(companion)));
}
void Selun_OnActorRemoved(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* actor) {
  PLAT_PendingCall(0, "Selun_OnActorRemoved %u %u", plat::PtrToWord(companion), plat::PtrToWord(actor));
}
