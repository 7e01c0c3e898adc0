// The transfer trigger's rows: their keys are known, their row numbers are
// not (row -1).
#include "models/mechanisms/io_transfer_trigger/io_transfer_trigger.h"
#include "models/runtime/models.h"

const MOD_tdst_LinkRow MOD_gast_TransferTriggerLinks[] = {
    {-1, 0x320028DAu, false, MOD_Native<IO_TransferTrigger_fn_Init>, "IO_TransferTrigger_fn_Init"},
    {-1, 0x320028DBu, false, MOD_Native<IO_TransferTrigger_fn_Restore>, "IO_TransferTrigger_fn_Restore"},
    {-1, 0x320028D9u, false, MOD_Native<IO_TransferTrigger_fn_Listen>, "IO_TransferTrigger_fn_Listen"},
    {-1, 0x320028DEu, false, MOD_Native<IO_TransferTrigger_fn_Run>, "IO_TransferTrigger_fn_Run"},
};
MOD_LINK_TABLE(TransferTrigger, MOD_gast_TransferTriggerLinks);
