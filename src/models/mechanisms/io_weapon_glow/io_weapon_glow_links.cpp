// The weapon glow's rows.
#include "models/mechanisms/io_weapon_glow/io_weapon_glow.h"
#include "models/runtime/models.h"

// These rows carry fixed numbers beside their keys. The Watch and Glow keys are the same constants
// that Resolved looks up to switch between the two routines.
const MOD_tdst_LinkRow MOD_gast_WeaponGlowLinks[] = {
    {771, IOGLOW_C_KeyInit, false, MOD_Native<IO_WeaponGlow_fn_Init>, "IO_WeaponGlow_fn_Init"},
    {772, IOGLOW_C_KeyWatch, false, MOD_Native<IO_WeaponGlow_fn_Watch>, "IO_WeaponGlow_fn_Watch"},
    {773, IOGLOW_C_KeyGlow, false, MOD_Native<IO_WeaponGlow_fn_Glow>, "IO_WeaponGlow_fn_Glow"},
};
MOD_LINK_TABLE(WeaponGlow, MOD_gast_WeaponGlowLinks);
