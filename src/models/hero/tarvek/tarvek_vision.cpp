// The hero's answers to the sand vision.
#include "models/hero/tarvek/tarvek.h"
#include "models/hero/tarvek/tarvek_vars.h"

// Both getters look up the hero's variables through a frame and write one number to *out, which
// keeps the caller's value when there are none.
void Tarvek_CanBeInterrupted(OBJ_tdst_GameObject* hero, i32* out) {
  MOD_ProcFrame frame(hero);
  const Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v) return;
  *out = v->i_Behaviour == 4 || v->i_CurrentAction == 523 || v->i_CurrentAction == 524 ? 0 : 1;
}

void Tarvek_GetFlag1788(OBJ_tdst_GameObject* hero, i32* out) {
  MOD_ProcFrame frame(hero);
  if (const Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance())) *out = v->b_InteractionDone;
}
