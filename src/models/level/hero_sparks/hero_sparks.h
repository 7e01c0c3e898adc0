// Up to four objects that jump to the hero and show themselves on message
// (2, 248).
#pragma once
#include <cstddef>

#include "models/runtime/models.h"

struct HeroSparks_tdst_Vars {
  i32 i_Unused0;                  // +0
  MOD_tdst_ObjRef ao_Objects[4];  // +4, +8, +12, +16
};
static_assert(sizeof(HeroSparks_tdst_Vars) == 20);

extern const MOD_tdst_Model HEROSPARKS_gst_Model;
inline HeroSparks_tdst_Vars* HeroSparks_Vars(AI_tdst_Instance* instance) {
  return MOD_VarsOf<HeroSparks_tdst_Vars>(HEROSPARKS_gst_Model, instance);
}

int HeroSparks_Messages();
int HeroSparks_Init();
