// Rows 719-727 of the model link table: the camera manager.
#include "models/camera/camera_manager/camera_manager.h"
#include "models/runtime/models.h"

// Ties each AI function key of the camera manager to the native routine that runs for it, so a
// row's number, key, routine and name text must be changed together: the routine is passed as a
// template argument of MOD_Native, while the name beside it is a plain string that the compiler
// does not check against it.
const MOD_tdst_LinkRow MOD_gast_CameraManagerLinks[] = {
    {719, CAM_C_KeyManagerOnStateMessage, false, MOD_Native<CAM_Manager_OnStateMessage>, "CAM_Manager_OnStateMessage"},
    {720, CAM_C_KeyManagerCheckActors, false, MOD_Native<CAM_Manager_CheckActors>, "CAM_Manager_CheckActors"},
    {721, CAM_C_KeyManagerZoneState, false, MOD_Native<CAM_Manager_ZoneState>, "CAM_Manager_ZoneState"},
    {722, CAM_C_KeyManagerIdleState, false, MOD_Native<CAM_Manager_IdleState>, "CAM_Manager_IdleState"},
    {723, CAM_C_KeyManagerScriptedState, false, MOD_Native<CAM_Manager_ScriptedState>, "CAM_Manager_ScriptedState"},
    {724, CAM_C_KeyManagerInit, false, MOD_Native<CAM_Manager_Init>, "CAM_Manager_Init"},
    {725, CAM_C_KeyManagerStart, false, MOD_Native<CAM_Manager_Start>, "CAM_Manager_Start"},
    {726, CAM_C_KeyManagerOnReflex, false, MOD_Native<CAM_Manager_OnReflex>, "CAM_Manager_OnReflex"},
    {727, CAM_C_KeyManagerHandOverDelay, false, MOD_Native<CAM_Manager_HandOverDelay>, "CAM_Manager_HandOverDelay"},
};
MOD_LINK_TABLE(CameraManager, MOD_gast_CameraManagerLinks);
