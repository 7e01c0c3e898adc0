// The power source's rows 811-820.
#include "models/mechanisms/io_power_source/io_power_source.h"
#include "models/runtime/models.h"

// The keys are the header's constants, and the model itself starts routines by them: Setup asks
// for Glow, Restore for Listen and Cleanup, Listen for FadeOut, FadeOut for Expire, and Expire for
// Cleanup. A key set against the wrong routine would therefore break the chain from pick-up to
// removal, not just this table.
const MOD_tdst_LinkRow MOD_gast_PowerSourceLinks[] = {
    {811, IOPOWER_C_InitKey, false, MOD_Native<IO_PowerSource_fn_Init>, "IO_PowerSource_fn_Init"},
    {812, IOPOWER_C_SetupKey, false, MOD_Native<IO_PowerSource_fn_Setup>, "IO_PowerSource_fn_Setup"},
    {813, IOPOWER_C_RestoreKey, false, MOD_Native<IO_PowerSource_fn_Restore>, "IO_PowerSource_fn_Restore"},
    {814, IOPOWER_C_ListenKey, false, MOD_Native<IO_PowerSource_fn_Listen>, "IO_PowerSource_fn_Listen"},
    {815, IOPOWER_C_HoverKey, false, MOD_Native<IO_PowerSource_fn_Hover>, "IO_PowerSource_fn_Hover"},
    {816, IOPOWER_C_GlowKey, false, MOD_Native<IO_PowerSource_fn_Glow>, "IO_PowerSource_fn_Glow"},
    {817, IOPOWER_C_ExpireKey, false, MOD_Native<IO_PowerSource_fn_Expire>, "IO_PowerSource_fn_Expire"},
    {818, IOPOWER_C_CleanupKey, false, MOD_Native<IO_PowerSource_fn_Cleanup>, "IO_PowerSource_fn_Cleanup"},
    {819, IOPOWER_C_FadeOutKey, false, MOD_Native<IO_PowerSource_FadeOut>, "IO_PowerSource_FadeOut"},
    {820, IOPOWER_C_SaveKey, false, MOD_Native<IO_PowerSource_Save>, "IO_PowerSource_Save"},
};
MOD_LINK_TABLE(PowerSource, MOD_gast_PowerSourceLinks);
