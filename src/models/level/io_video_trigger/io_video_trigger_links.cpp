// The video trigger's rows.
#include "models/level/io_video_trigger/io_video_trigger.h"
#include "models/runtime/models.h"

// Init finds Run through IOVIDEO_C_KeyRun, the same constant as in row 708, so a changed key has
// to be changed in the header for both.
const MOD_tdst_LinkRow MOD_gast_VideoTriggerLinks[] = {
    {708, IOVIDEO_C_KeyRun, false, MOD_Native<IO_VideoTrigger_Run>, "IO_VideoTrigger_Run"},
    {709, IOVIDEO_C_KeyActivate, false, MOD_Native<IO_VideoTrigger_Activate>, "IO_VideoTrigger_Activate"},
    {710, IOVIDEO_C_KeyInit, false, MOD_Native<IO_VideoTrigger_Init>, "IO_VideoTrigger_Init"},
};
MOD_LINK_TABLE(VideoTrigger, MOD_gast_VideoTriggerLinks);
