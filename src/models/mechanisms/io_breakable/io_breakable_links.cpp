// The breakable obstacle's rows: their keys are known, their row numbers are
// not (row -1).
#include "models/mechanisms/io_breakable/io_breakable.h"
#include "models/runtime/models.h"

// The string repeats the routine's name beside the pointer, so renaming a routine means changing
// both. The key is the only thing here that identifies a row, since the shared -1 tells none of
// them apart.
const MOD_tdst_LinkRow MOD_gast_BreakableLinks[] = {
    {-1, 0x0800146Au, false, MOD_Native<IO_Breakable_HandleMessages>, "IO_Breakable_HandleMessages"},
    {-1, 0x0800146Bu, false, MOD_Native<IO_Breakable_Init>, "IO_Breakable_Init"},
    {-1, 0x3200C22Cu, false, MOD_Native<IO_Breakable_SyncState>, "IO_Breakable_SyncState"},
    {-1, 0x3300015Fu, false, MOD_Native<IO_Breakable_Vanish>, "IO_Breakable_Vanish"},
    {-1, 0x32001165u, false, MOD_Native<IO_Breakable_Leave>, "IO_Breakable_Leave"},
    {-1, 0x32034339u, false, MOD_Native<IO_Breakable_Save>, "IO_Breakable_Save"},
};
MOD_LINK_TABLE(Breakable, MOD_gast_BreakableLinks);
