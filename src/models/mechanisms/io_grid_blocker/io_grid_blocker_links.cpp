// The grid blocker's rows.
#include "models/mechanisms/io_grid_blocker/io_grid_blocker.h"
#include "models/runtime/models.h"

// The key of the Run row must stay equal to kRun in io_grid_blocker.cpp, because Start looks up
// the routine it switches to by that key.
const MOD_tdst_LinkRow MOD_gast_GridBlockerLinks[] = {
    {767, 0x32003671u, false, MOD_Native<IO_GridBlocker_fn_Init>, "IO_GridBlocker_fn_Init"},
    {768, 0x32003672u, false, MOD_Native<IO_GridBlocker_fn_Start>, "IO_GridBlocker_fn_Start"},
    {769, 0x3200366Eu, false, MOD_Native<IO_GridBlocker_fn_Run>, "IO_GridBlocker_fn_Run"},
};
MOD_LINK_TABLE(GridBlocker, MOD_gast_GridBlockerLinks);
