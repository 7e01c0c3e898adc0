// The logic gate's rows: their keys are known, their row numbers are not
// (row -1).
#include "models/mechanisms/io_logic_gate/io_logic_gate.h"
#include "models/runtime/models.h"

const MOD_tdst_LinkRow MOD_gast_LogicGateLinks[] = {
    {-1, 0x32001315u, false, MOD_Native<IO_LogicGate_fn_Init>, "IO_LogicGate_fn_Init"},
    {-1, 0x32001317u, false, MOD_Native<IO_LogicGate_fn_Start>, "IO_LogicGate_fn_Start"},
    {-1, 0x32001310u, false, MOD_Native<IO_LogicGate_fn_Gate>, "IO_LogicGate_fn_Gate"},
    {-1, 0x32001319u, false, MOD_Native<IO_LogicGate_fn_OnRemove>, "IO_LogicGate_fn_OnRemove"},
};
MOD_LINK_TABLE(LogicGate, MOD_gast_LogicGateLinks);
