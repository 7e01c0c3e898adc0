// The companion switch's rows: their keys are known, their row numbers are
// not (row -1).
#include "models/mechanisms/io_companion_switch/io_companion_switch.h"
#include "models/runtime/models.h"

const MOD_tdst_LinkRow MOD_gast_CompanionSwitchLinks[] = {
    {-1, 0x0A0004FEu, false, MOD_Native<IO_CompanionSwitch_fn_Register>, "IO_CompanionSwitch_fn_Register"},
    {-1, 0x3200288Cu, false, MOD_Native<IO_CompanionSwitch_fn_Remove>, "IO_CompanionSwitch_fn_Remove"},
};
MOD_LINK_TABLE(CompanionSwitch, MOD_gast_CompanionSwitchLinks);
