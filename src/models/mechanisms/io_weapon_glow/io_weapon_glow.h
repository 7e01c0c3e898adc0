// The weapon glow: layer 0 of material 1 of the object lights up while the
// hero, holding the weapon of the object's kind, comes within 10 m; fully
// lit at 2 m and closer, dark at 10 m. Changing weapons while it glows does
// not put it out; only leaving does.
#pragma once
#include <cstddef>

#include "models/runtime/models.h"

struct IO_WeaponGlow_tdst_Vars {
  i32 mi_WeaponKind;  // +0 the kind (0-3) the hero must hold
};
static_assert(sizeof(IO_WeaponGlow_tdst_Vars) == 4);

constexpr u32 IOGLOW_C_HeroKey = 0xCC000431u;
constexpr u32 IOGLOW_C_KeyInit = 0x33001003u, IOGLOW_C_KeyWatch = 0x33000FFDu, IOGLOW_C_KeyGlow = 0x33000FFAu;
// The material and layer that glow.
constexpr i32 IOGLOW_C_Material = 1, IOGLOW_C_Layer = 0;

extern const MOD_tdst_Model IOGLOW_gst_Model;
inline IO_WeaponGlow_tdst_Vars* IO_WeaponGlow_Vars(AI_tdst_Instance* instance) {
  return MOD_VarsOf<IO_WeaponGlow_tdst_Vars>(IOGLOW_gst_Model, instance);
}

// The layer level for a squared distance: 255 at 4 (2 m) and below, 0 at
// 100 (10 m) and beyond, falling linearly with the squared distance between.
i32 IO_WeaponGlow_LevelAt(float squaredDistance);

// Table routines.
int IO_WeaponGlow_fn_Init();
int IO_WeaponGlow_fn_Watch();
int IO_WeaponGlow_fn_Glow();
