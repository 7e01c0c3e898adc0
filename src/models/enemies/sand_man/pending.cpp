// Procedures of the soldier not built yet: no effect and the neutral answer
// (no hurt taken, no weapon, not frozen, no stored order, not waiting); each
// reports its call (objects as words) to the pending-call listener, which
// may answer in place of the neutral value.
#include "ai/library/ai_msg.h"
#include "models/enemies/sand_man/sand_man.h"
#include "platform/p32.h"
#include "platform/pending_trace.h"

namespace {

u32 W(OBJ_tdst_GameObject* o) { return plat::PtrToWord(o); }

}  // namespace

void ActorModels_GetAttackOwner(OBJ_tdst_GameObject* list, OBJ_tdst_GameObject** out, OBJ_tdst_GameObject* attacker) {
  *out = plat::WordToPtr<OBJ_tdst_GameObject>(
      static_cast<u32>(PLAT_PendingCall(0, "ActorModels_GetAttackOwner %u %u", W(list), W(attacker))));
}
void ActorList_fn_ChooseBetweenTargets(OBJ_tdst_GameObject* list, OBJ_tdst_GameObject** out,
                                       OBJ_tdst_GameObject* soldier, OBJ_tdst_GameObject* a, OBJ_tdst_GameObject* b) {
  // Neutral: the first of the two.
  *out = plat::WordToPtr<OBJ_tdst_GameObject>(static_cast<u32>(
      PLAT_PendingCall(W(a), "ActorList_fn_ChooseBetweenTargets %u %u %u %u", W(list), W(soldier), W(a), W(b))));
}
void ActorList_fn_MarkAttackDone(OBJ_tdst_GameObject* list, OBJ_tdst_GameObject* soldier, OBJ_tdst_GameObject* target) {
  PLAT_PendingCall(0, "ActorList_fn_MarkAttackDone %u %u %u", W(list), W(soldier), W(target));
}
void Network_GetLinkFlags(OBJ_tdst_GameObject* from, OBJ_tdst_GameObject* to, i32* out) {
  *out = static_cast<i32>(PLAT_PendingCall(0, "Network_GetLinkFlags %u %u", W(from), W(to)));
}

