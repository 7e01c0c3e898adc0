// The companion sent back to the hero by a mechanism.
#include "models/companion/companion_recall/companion_recall.h"

#include "models/runtime/call_log.h"
#include "models/companion/selun/selun.h"

namespace {
// The mechanism's variables name the companion through this one-entry layout, and the recall then
// runs three calls on her in turn.
constexpr MOD_tdst_VarLayout kLayout[] = {
    {COMPANIONRECALL_C_Companion, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Companion"},
};
}  // namespace

const MOD_tdst_Model COMPANIONRECALL_gst_Model = {"CompanionRecall", kLayout, 1};

void Companion_RecallToHero(OBJ_tdst_GameObject* mechanism) {
  MOD_LogCall("Companion_RecallToHero %u", plat::PtrToWord(mechanism));
  MOD_ProcFrame frame(mechanism);
  const u8* v = MOD_VarsOf<const u8>(COMPANIONRECALL_gst_Model, frame.Instance());
  // Variables that do not bind to the layout end the recall before any order changes.
  if (!v) return;
  OBJ_tdst_GameObject* companion = MOD_Object(MOD_GetObjectWord(v, COMPANIONRECALL_C_Companion));
  // Drops every order first; the second argument is unused, hence null.
  Selun_ReleaseInteraction(companion, nullptr);
  Selun_SetCombatEnabled(companion, 1);
  Selun_FollowHero(companion);
}
