// Procedures not built yet: each gives the neutral result and reports the call.
#include "models/selun/selun.h"

#include "platform/p32.h"
#include "platform/pending_trace.h"

namespace {
u32 W(const OBJ_tdst_GameObject* o) { return plat::PtrToWord(o); }
}  // namespace

void Selun_ComputeAvoidance(OBJ_tdst_GameObject*, const MATH_tdst_Vector* p, const MATH_tdst_Vector*,
                            const MATH_tdst_Vector*, const MATH_tdst_Vector*, MATH_tdst_Vector* out) {
  *out = *p;
  PLAT_PendingCall(0, "Selun_ComputeAvoidance %g %g %g", p->x, p->y, p->z);
}

void Selun_OnHeroFatalTrap(OBJ_tdst_GameObject* companion) {
  PLAT_PendingCall(0, "Selun_OnHeroFatalTrap %u", W(companion));
}

i32 Selun_SetTimerActive(OBJ_tdst_GameObject* companion, i32 on) {
  PLAT_PendingCall(0, "Selun_SetTimerActive %u %d", W(companion), on);
  return on;
}

void Selun_ComputePathTo(OBJ_tdst_GameObject* companion, float* out, const MATH_tdst_Vector* position) {
  *out = 0.0f;
  PLAT_PendingCall(0, "Selun_ComputePathTo %u %.9g %.9g %.9g", W(companion), position->x, position->y, position->z);
}

void Selun_JoinHero(OBJ_tdst_GameObject* companion) { PLAT_PendingCall(0, "Selun_JoinHero %u", W(companion)); }

void Selun_Unregister(OBJ_tdst_GameObject* companion) { PLAT_PendingCall(0, "Selun_Unregister %u", W(companion)); }

// 0, unless the listener answers another value.
void Selun_GetCheckpointValue(OBJ_tdst_GameObject* companion, i32* out) {
  *out = static_cast<i32>(PLAT_PendingCall(0, "Selun_GetCheckpointValue %u", W(companion)));
}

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
  PLAT_PendingCall(0, "Selun_PlaceAt %u %.9g %.9g %.9g %.9g %.9g %.9g", plat::PtrToWord(companion),
                   position ? position->x : 0.0f, position ? position->y : 0.0f, position ? position->z : 0.0f,
                   sight ? sight->x : 0.0f, sight ? sight->y : 0.0f, sight ? sight->z : 0.0f);
}
void Selun_ApplyOrderSlot(OBJ_tdst_GameObject* companion, i32 slot) {
  PLAT_PendingCall(0, "Selun_ApplyOrderSlot %u %d", plat::PtrToWord(companion), slot);
}

