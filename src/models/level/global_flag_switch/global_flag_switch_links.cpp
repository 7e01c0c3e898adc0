// Row 176 of the model link table: the global flag switch.
#include "models/level/global_flag_switch/global_flag_switch.h"
#include "models/runtime/models.h"

namespace {

const MOD_tdst_LinkRow kRows[] = {
    {176, GLOBALFLAGSWITCH_C_SetKey, false, MOD_Native<GlobalFlagSwitch_Set>, "GlobalFlagSwitch_Set"},
};

}  // namespace

MOD_LINK_TABLE(GlobalFlagSwitch, kRows);
