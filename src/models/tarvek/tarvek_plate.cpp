// What the hero answers to a pressure plate, and the control flag that
// mechanisms take from the player.
#include "models/call_log.h"
#include "models/tarvek/tarvek.h"
#include "models/tarvek/tarvek_vars.h"

namespace {
constexpr i32 kNoPressAction = 89;
}  // namespace

void Tarvek_IsPressingAllowed(OBJ_tdst_GameObject* hero, i32* out) {
  MOD_LogCall("Tarvek_IsPressingAllowed %u", plat::PtrToWord(hero));
  MOD_ProcFrame frame(hero);
  const Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v) return;
  *out = v->i_CurrentAction == kNoPressAction ? 0 : 1;
}

void Tarvek_SetControlEnabled(OBJ_tdst_GameObject* hero, i32 enabled) {
  MOD_LogCall("Tarvek_SetControlEnabled %u %d", plat::PtrToWord(hero), enabled);
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v) return;
  v->b_InputEnabled = enabled;
  if (enabled) Tarvek_ResetViewFrame(hero);
}
