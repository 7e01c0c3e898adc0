// The target list's track routines.
#include "models/mechanisms/io_target_list/io_target_list.h"
#include "models/runtime/models.h"

// Each row ties a row number and a function key to a native routine, with the routine's name
// repeated as text.
const MOD_tdst_LinkRow MOD_gast_TargetListLinks[] = {
    {891, 0x33000B5Bu, false, MOD_Native<IO_TargetList_fn_SwitchOff>, "IO_TargetList_fn_SwitchOff"},
    {892, 0x70005DB1u, false, MOD_Native<IO_TargetList_fn_DelayedSend>, "IO_TargetList_fn_DelayedSend"},
};
MOD_LINK_TABLE(TargetList, MOD_gast_TargetListLinks);
