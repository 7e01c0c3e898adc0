// The speed of a dynamics part scaled to a length, direction kept.
#include "collision/dyn/dyn.h"

void DYN_SetSpeedNorm(DYN_tdst_Dynamics* dyna, float length) {
  if (!dyna) return;
  const float m = MATH_NormVector(&dyna->st_Momentum);
  if (m == 0.0f) return;
  MATH_ScaleEqualVector(&dyna->st_Momentum, (1.0f / dyna->f_InvMass) * length / m);
}
