// The hover follower's rows: their keys are known, their row numbers are not
// (row -1).
#include "models/mechanisms/io_hover_follower/io_hover_follower.h"
#include "models/runtime/models.h"

const MOD_tdst_LinkRow MOD_gast_HoverFollowerLinks[] = {
    {-1, IOHOVER_C_KeyMessages, false, MOD_Native<IO_HoverFollower_fn_Messages>, "IO_HoverFollower_fn_Messages"},
    {-1, IOHOVER_C_KeyInit, false, MOD_Native<IO_HoverFollower_fn_Init>, "IO_HoverFollower_fn_Init"},
    {-1, IOHOVER_C_KeyFollow, false, MOD_Native<IO_HoverFollower_fn_Follow>, "IO_HoverFollower_fn_Follow"},
};
MOD_LINK_TABLE(HoverFollower, MOD_gast_HoverFollowerLinks);
