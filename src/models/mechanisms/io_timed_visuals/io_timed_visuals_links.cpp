// The timed visuals' rows: their keys are known, their row numbers are not
// (row -1).
#include "models/mechanisms/io_timed_visuals/io_timed_visuals.h"
#include "models/runtime/models.h"

// The keys are the header's constants. The message and save code look up the run routine by the
// same IOTV_C_RunKey, so a changed value reaches the row and its users together.
const MOD_tdst_LinkRow MOD_gast_TimedVisualsLinks[] = {
    {-1, IOTV_C_MessagesKey, false, MOD_Native<IO_TimedVisuals_fn_Messages>, "IO_TimedVisuals_fn_Messages"},
    {-1, IOTV_C_InitKey, false, MOD_Native<IO_TimedVisuals_fn_Init>, "IO_TimedVisuals_fn_Init"},
    {-1, IOTV_C_RunKey, false, MOD_Native<IO_TimedVisuals_fn_Run>, "IO_TimedVisuals_fn_Run"},
    {-1, IOTV_C_SaveKey, false, MOD_Native<IO_TimedVisuals_fn_Save>, "IO_TimedVisuals_fn_Save"},
    {-1, IOTV_C_OnRewindKey, false, MOD_Native<IO_TimedVisuals_fn_OnRewind>, "IO_TimedVisuals_fn_OnRewind"},
};
MOD_LINK_TABLE(TimedVisuals, MOD_gast_TimedVisualsLinks);
