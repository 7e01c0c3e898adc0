// The rewind manager's rows: their keys are known, their row numbers are not
// (row -1).
#include "models/runtime/models.h"
#include "models/managers/vcr_manager/vcr_manager.h"

namespace {
const MOD_tdst_LinkRow kRows[] = {
    {-1, VCRMGR_C_KeyInit, false, MOD_Native<VCR_Manager_fn_Init>, "VCR_Manager_fn_Init"},
    {-1, VCRMGR_C_KeyMessages, false, MOD_Native<VCR_Manager_fn_Messages>, "VCR_Manager_fn_Messages"},
    {-1, VCRMGR_C_KeyBlockCountdown, false, MOD_Native<VCR_Manager_fn_BlockCountdown>, "VCR_Manager_fn_BlockCountdown"},
    {-1, VCRMGR_C_KeyControl, false, MOD_Native<VCR_Manager_fn_Control>, "VCR_Manager_fn_Control"},
    {-1, VCRMGR_C_KeyClear, false, MOD_Native<VCR_Manager_fn_Clear>, "VCR_Manager_fn_Clear"},
};
}  // namespace
MOD_LINK_TABLE(VcrManager, kRows);
