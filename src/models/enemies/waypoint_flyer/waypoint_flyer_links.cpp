// The waypoint flyer's rows of the model link table.
#include "models/runtime/models.h"
#include "models/enemies/waypoint_flyer/waypoint_flyer.h"

// Each row pairs one of the header's key constants with the routine it stands for and repeats the
// routine's name as text, so a new or renamed routine needs key, MOD_Native argument and text
// changed together. The row numbers run from 634 to 639 without a gap.
const MOD_tdst_LinkRow MOD_gast_WaypointFlyerLinks[] = {
    {634, WAYPOINTFLYER_C_KeyInit, false, MOD_Native<WaypointFlyer_Init>, "WaypointFlyer_Init"},
    {635, WAYPOINTFLYER_C_KeyPlace, false, MOD_Native<WaypointFlyer_Place>, "WaypointFlyer_Place"},
    {636, WAYPOINTFLYER_C_KeyReadMessages, false, MOD_Native<WaypointFlyer_ReadMessages>,
     "WaypointFlyer_ReadMessages"},
    {637, WAYPOINTFLYER_C_KeyFly, false, MOD_Native<WaypointFlyer_bhv_Fly>, "WaypointFlyer_bhv_Fly"},
    {638, WAYPOINTFLYER_C_KeyStart, false, MOD_Native<WaypointFlyer_Start>, "WaypointFlyer_Start"},
    {639, WAYPOINTFLYER_C_KeyDestroyCarried, false, MOD_Native<WaypointFlyer_DestroyCarried>,
     "WaypointFlyer_DestroyCarried"},
};
MOD_LINK_TABLE(WaypointFlyer, MOD_gast_WaypointFlyerLinks);
