// Procedures not built yet: answer 0; the calls are reported to the
// pending-call listener, which may answer.
#include "models/actor_models/actor_models.h"
#include "platform/p32.h"
#include "platform/pending_trace.h"

void ActorModels_DoInteraction(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor, i32* out) {
  *out = static_cast<i32>(
      PLAT_PendingCall(0, "ActorModels_DoInteraction %u %u", plat::PtrToWord(manager), plat::PtrToWord(actor)));
}
void ActorModels_HeroInteraction(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* hero, OBJ_tdst_GameObject* target,
                                 i32 kind, i32* out) {
  *out = static_cast<i32>(PLAT_PendingCall(0, "ActorModels_HeroInteraction %u %u %u %d", plat::PtrToWord(manager),
                                           plat::PtrToWord(hero), plat::PtrToWord(target), kind));
}
