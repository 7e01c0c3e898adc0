// What the hero answers to a pressure plate.
#include "models/runtime/call_log.h"
#include "models/hero/tarvek/tarvek.h"
#include "models/hero/tarvek/tarvek_vars.h"

namespace {
// Writes 0 for a pressure plate while the hero plays action 89 and 1 for any other action.
constexpr i32 kNoPressAction = 89;
}  // namespace

void Tarvek_IsPressingAllowed(OBJ_tdst_GameObject* hero, i32* out) {
  MOD_LogCall("Tarvek_IsPressingAllowed %u", plat::PtrToWord(hero));
  MOD_ProcFrame frame(hero);
  const Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  // Without hero variables *out keeps the caller's value.
  if (!v) return;
  *out = v->i_CurrentAction == kNoPressAction ? 0 : 1;
}
