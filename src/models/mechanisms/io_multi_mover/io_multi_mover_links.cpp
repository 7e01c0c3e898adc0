// The multi-object mover's rows: their keys are known, their row numbers
// are not (row -1).
#include "models/mechanisms/io_multi_mover/io_multi_mover.h"
#include "models/runtime/models.h"

const MOD_tdst_LinkRow MOD_gast_MultiMoverLinks[] = {
    {-1, 0x32001126u, false, MOD_Native<IO_MultiMover_fn_Init>, "IO_MultiMover_fn_Init"},
    {-1, 0x32001127u, false, MOD_Native<IO_MultiMover_fn_Restore>, "IO_MultiMover_fn_Restore"},
    {-1, 0x3200111Eu, false, MOD_Native<IO_MultiMover_fn_Listen>, "IO_MultiMover_fn_Listen"},
    {-1, 0x32001125u, false, MOD_Native<IO_MultiMover_fn_Move>, "IO_MultiMover_fn_Move"},
    {-1, 0x32001128u, false, MOD_Native<IO_MultiMover_fn_Save>, "IO_MultiMover_fn_Save"},
};
MOD_LINK_TABLE(MultiMover, MOD_gast_MultiMoverLinks);
