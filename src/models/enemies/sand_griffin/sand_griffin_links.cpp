// The griffin's rows of the model link table: 628-633.
#include "models/runtime/models.h"
#include "models/enemies/sand_griffin/sand_griffin.h"

// Ties the griffin's function keys to its native routines, one row per routine with row number,
// key, wrapped function and name; the watch and blow keys are also the ones that References
// resolves for track changes, so both places must use the same constants.
const MOD_tdst_LinkRow MOD_gast_SandGriffinLinks[] = {
    {628, SANDGRIFFIN_C_KeyInit, false, MOD_Native<SandGriffin_Init>, "SandGriffin_Init"},
    {629, SANDGRIFFIN_C_KeyWatch, false, MOD_Native<SandGriffin_bhv_Watch>, "SandGriffin_bhv_Watch"},
    {630, SANDGRIFFIN_C_KeyUpdateWeapons, false, MOD_Native<SandGriffin_UpdateWeapons>, "SandGriffin_UpdateWeapons"},
    {631, SANDGRIFFIN_C_KeyRegister, false, MOD_Native<SandGriffin_Register>, "SandGriffin_Register"},
    {632, SANDGRIFFIN_C_KeyBlow, false, MOD_Native<SandGriffin_bhv_Blow>, "SandGriffin_bhv_Blow"},
    {633, SANDGRIFFIN_C_KeyWatchNear, false, MOD_Native<SandGriffin_bhv_WatchNear>, "SandGriffin_bhv_WatchNear"},
};
MOD_LINK_TABLE(SandGriffin, MOD_gast_SandGriffinLinks);
