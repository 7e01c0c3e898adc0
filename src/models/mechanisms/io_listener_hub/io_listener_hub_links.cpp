// The interactive-object hub's rows: their keys are known, their row numbers
// are not (row -1).
#include "models/mechanisms/io_listener_hub/io_listener_hub.h"
#include "models/runtime/models.h"

const MOD_tdst_LinkRow MOD_gast_ListenerHubLinks[] = {
    {-1, 0xB6002476u, false, MOD_Native<IO_ListenerHub_fn_Relay>, "IO_ListenerHub_fn_Relay"},
    {-1, 0x32002F9Au, false, MOD_Native<IO_ListenerHub_fn_OnRemove>, "IO_ListenerHub_fn_OnRemove"},
    {-1, 0x330009E5u, false, MOD_Native<IO_ListenerHub_fn_Init>, "IO_ListenerHub_fn_Init"},
};
MOD_LINK_TABLE(ListenerHub, MOD_gast_ListenerHubLinks);
