// The effect trigger's rows: their keys are known, their row numbers are not
// (row -1).
#include "models/mechanisms/io_effect_trigger/io_effect_trigger.h"
#include "models/runtime/models.h"

// The keys are not consecutive: 0x320028A9 and 0x320028ABu have no row here, and the key of
// IO_EffectTrigger_fn_OnRewind lies in another range. A new row therefore needs its own known key;
// it cannot be counted on from the row above.
const MOD_tdst_LinkRow MOD_gast_EffectTriggerLinks[] = {
    {-1, 0x320028A6u, false, MOD_Native<IO_EffectTrigger_fn_Init>, "IO_EffectTrigger_fn_Init"},
    {-1, 0x320028A7u, false, MOD_Native<IO_EffectTrigger_fn_Start>, "IO_EffectTrigger_fn_Start"},
    {-1, 0x320028A8u, false, MOD_Native<IO_EffectTrigger_fn_WaitDone>, "IO_EffectTrigger_fn_WaitDone"},
    {-1, 0x320028AAu, false, MOD_Native<IO_EffectTrigger_fn_Messages>, "IO_EffectTrigger_fn_Messages"},
    {-1, 0x320028ACu, false, MOD_Native<IO_EffectTrigger_fn_Save>, "IO_EffectTrigger_fn_Save"},
    {-1, 0x3204B0FAu, false, MOD_Native<IO_EffectTrigger_fn_OnRewind>, "IO_EffectTrigger_fn_OnRewind"},
};
MOD_LINK_TABLE(EffectTrigger, MOD_gast_EffectTriggerLinks);
