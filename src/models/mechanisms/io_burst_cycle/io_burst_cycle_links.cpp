// The burst cycle's rows: their keys are known, their row numbers are not
// (row -1).
#include "models/mechanisms/io_burst_cycle/io_burst_cycle.h"
#include "models/runtime/models.h"

const MOD_tdst_LinkRow MOD_gast_BurstCycleLinks[] = {
    {-1, IOBC_C_MessagesKey, false, MOD_Native<IO_BurstCycle_fn_Messages>, "IO_BurstCycle_fn_Messages"},
    {-1, IOBC_C_InitKey, false, MOD_Native<IO_BurstCycle_fn_Init>, "IO_BurstCycle_fn_Init"},
    {-1, IOBC_C_RunKey, false, MOD_Native<IO_BurstCycle_fn_Run>, "IO_BurstCycle_fn_Run"},
    {-1, IOBC_C_SaveKey, false, MOD_Native<IO_BurstCycle_fn_Save>, "IO_BurstCycle_fn_Save"},
    {-1, IOBC_C_OnRewindKey, false, MOD_Native<IO_BurstCycle_fn_OnRewind>, "IO_BurstCycle_fn_OnRewind"},
};
MOD_LINK_TABLE(BurstCycle, MOD_gast_BurstCycleLinks);
