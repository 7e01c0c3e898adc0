// Procedures of the vizier not built yet: no effect; the calls are reported
// to the pending-call listener.
#include "models/vizier/vizier.h"
#include "platform/p32.h"
#include "platform/pending_trace.h"

// Turns five creature notifications and one spark request into a formatted report each, passing
// objects as number words to fit the %u fields. Each format starts with the procedure's own name,
// which tells otherwise identical reports apart. The result of PLAT_PendingCall is dropped, so
// nothing a listener answers reaches the caller.
void Vizier_OnBossRemoved(OBJ_tdst_GameObject* vizier, OBJ_tdst_GameObject* creature) {
  PLAT_PendingCall(0, "Vizier_OnBossRemoved %u %u", plat::PtrToWord(vizier), plat::PtrToWord(creature));
}
void Vizier_OnBossAttack(OBJ_tdst_GameObject* vizier, OBJ_tdst_GameObject* creature) {
  PLAT_PendingCall(0, "Vizier_OnBossAttack %u %u", plat::PtrToWord(vizier), plat::PtrToWord(creature));
}
void Vizier_OnBossCounter(OBJ_tdst_GameObject* vizier, OBJ_tdst_GameObject* creature) {
  PLAT_PendingCall(0, "Vizier_OnBossCounter %u %u", plat::PtrToWord(vizier), plat::PtrToWord(creature));
}
void Vizier_OnBossHurt(OBJ_tdst_GameObject* vizier, OBJ_tdst_GameObject* creature) {
  PLAT_PendingCall(0, "Vizier_OnBossHurt %u %u", plat::PtrToWord(vizier), plat::PtrToWord(creature));
}
void Vizier_OnBossHit(OBJ_tdst_GameObject* vizier, OBJ_tdst_GameObject* creature) {
  PLAT_PendingCall(0, "Vizier_OnBossHit %u %u", plat::PtrToWord(vizier), plat::PtrToWord(creature));
}
// Carries no creature, so the format has a single %u; fields and arguments must stay matched.
void Vizier_fn_FxHeroSpark(OBJ_tdst_GameObject* vizier) {
  PLAT_PendingCall(0, "Vizier_fn_FxHeroSpark %u", plat::PtrToWord(vizier));
}
