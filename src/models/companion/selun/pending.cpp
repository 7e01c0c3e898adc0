// Procedures not built yet: each gives the neutral result and reports the call.
#include "models/companion/selun/selun.h"

#include "platform/p32.h"
#include "platform/pending_trace.h"

namespace {
u32 W(const OBJ_tdst_GameObject* o) { return plat::PtrToWord(o); }
}  // namespace


void Selun_ChooseCombatTarget(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject** out) {
  *out = nullptr;
  PLAT_PendingCall(0, "Selun_ChooseCombatTarget %u", W(manager));
}
