// Procedures not built yet: each gives the neutral result and reports the call.
#include "models/companion/selun/selun.h"

#include "platform/p32.h"
#include "platform/pending_trace.h"

namespace {
u32 W(const OBJ_tdst_GameObject* o) { return plat::PtrToWord(o); }
}  // namespace

void Selun_OnHeroFatalTrap(OBJ_tdst_GameObject* companion) {
  PLAT_PendingCall(0, "Selun_OnHeroFatalTrap %u", W(companion));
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

void Selun_fn_DetectEdge(OBJ_tdst_GameObject* companion, i32* out) {
  *out = 0;
  PLAT_PendingCall(0, "Selun_fn_DetectEdge %u", W(companion));
}
