// Rows 100-103 of the model link table: the action toggle.
#include "models/mechanisms/io_action_toggle/io_action_toggle.h"
#include "models/runtime/models.h"
#include "models/mechanisms/vcr_control/vcr_control.h"

namespace {

// The first row's key must stay the one Init looks up for track 0, or the message function would
// not be found. Row 101 uses a routine that the toggle's own header does not declare.
const MOD_tdst_LinkRow kRows[] = {
    {100, IOACTIONTOGGLE_C_OnMessageFunction, false, MOD_Native<IO_ActionToggle_fn_OnMessage>,
     "IO_ActionToggle_fn_OnMessage"},
    {101, 0x3200E604u, false, MOD_Native<Shared_ActivateMessages>, "Shared_ActivateMessages"},
    {102, 0x3200E605u, false, MOD_Native<IO_ActionToggle_fn_Init>, "IO_ActionToggle_fn_Init"},
    {103, 0x3200E606u, false, MOD_Native<IO_ActionToggle_fn_Save>, "IO_ActionToggle_fn_Save"},
};

}  // namespace

MOD_LINK_TABLE(ActionToggle, kRows);
