// Rows 95-99 of the model link table: the state switch.
#include "models/mechanisms/io_state_switch/io_state_switch.h"
#include "models/runtime/models.h"
#include "models/mechanisms/vcr_control/vcr_control.h"

namespace {

// Links the state switch's four routines and one shared message routine, row 96. The handler and
// step rows take their keys from the header constants that the switch also uses to change tracks,
// so both sides stay in agreement.
const MOD_tdst_LinkRow kRows[] = {
    {95, IOSTATESWITCH_C_OnMessage, false, MOD_Native<IO_StateSwitch_fn_OnMessage>, "IO_StateSwitch_fn_OnMessage"},
    {96, 0x3200E5DFu, false, MOD_Native<Shared_ActivateMessages>, "Shared_ActivateMessages"},
    {97, 0x3200E5E0u, false, MOD_Native<IO_StateSwitch_fn_Init>, "IO_StateSwitch_fn_Init"},
    {98, 0x3200E5E1u, false, MOD_Native<IO_StateSwitch_fn_Save>, "IO_StateSwitch_fn_Save"},
    {99, IOSTATESWITCH_C_Step, false, MOD_Native<IO_StateSwitch_fn_Step>, "IO_StateSwitch_fn_Step"},
};

}  // namespace

MOD_LINK_TABLE(StateSwitch, kRows);
