// The trapeze trigger's rows: their keys are known, their row numbers are
// not (row -1).
#include "models/mechanisms/io_trapeze_trigger/io_trapeze_trigger.h"
#include "models/runtime/models.h"

const MOD_tdst_LinkRow MOD_gast_TrapezeTriggerLinks[] = {
    {-1, 0x080015A9u, false, MOD_Native<IO_TrapezeTrigger_Init>, "IO_TrapezeTrigger_Init"},
    {-1, 0x080015A8u, false, MOD_Native<IO_TrapezeTrigger_Messages>, "IO_TrapezeTrigger_Messages"},
    {-1, 0x080015AAu, false, MOD_Native<IO_TrapezeTrigger_Run>, "IO_TrapezeTrigger_Run"},
    {-1, 0x3200115Cu, false, MOD_Native<IO_TrapezeTrigger_End>, "IO_TrapezeTrigger_End"},
};
MOD_LINK_TABLE(TrapezeTrigger, MOD_gast_TrapezeTriggerLinks);
