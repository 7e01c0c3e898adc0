// A generated object that ramps two values and then destroys itself; an
// object placed in the level is only deactivated and hidden.
#pragma once
#include <cstddef>

#include "models/runtime/models.h"

struct FadeAndDestroy_tdst_Vars {
  float f_Remaining;  // +0 decreased by 5 per second in the second ramp
  float f_Ramp;       // +4 increased by 4 per second, then by 3 per second
};
static_assert(sizeof(FadeAndDestroy_tdst_Vars) == 8);

extern const MOD_tdst_Model FADEANDDESTROY_gst_Model;
inline FadeAndDestroy_tdst_Vars* FadeAndDestroy_Vars(AI_tdst_Instance* instance) {
  return MOD_VarsOf<FadeAndDestroy_tdst_Vars>(FADEANDDESTROY_gst_Model, instance);
}

int FadeAndDestroy_Start();
int FadeAndDestroy_FadeIn();
int FadeAndDestroy_FadeOut();
