// Move speed from a stick ratio: the last threshold the ratio reaches.
#include "models/hero/tarvek/tarvek.h"
#include "models/hero/tarvek/tarvek_vars.h"

void Tarvek_fn_iGetMovementActionBasedOnJoy(OBJ_tdst_GameObject* hero, float ratio, i32* out) {
  MOD_ProcFrame frame(hero);
  *out = 0;
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v) return;
  if (ratio > 1.0001f) MOD_Report("Tarvek->fn_iGetMovementActionBasedOnJoy : Ratio > 1");
  for (i32 i = 0; i < 3; ++i)
    if (ratio >= v->af_MoveSpeedThresholds[i]) *out = i;
}
