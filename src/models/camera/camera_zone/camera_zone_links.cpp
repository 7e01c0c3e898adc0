// The camera zone model's rows (their row numbers are not known: -1).
#include "models/camera/camera_zone/camera_zone.h"
#include "models/runtime/models.h"

// Binds the zone model's AI function keys to the native routines that carry them out; a key and
// its routine must stay paired, because the zone's own code resolves its register, unregister and
// message functions by these same key constants.
const MOD_tdst_LinkRow MOD_gast_CameraZoneLinks[] = {
    {-1, CAM_C_KeyZoneInitReference, false, MOD_Native<CAM_Zone_InitReference>, "CAM_Zone_InitReference"},
    {-1, CAM_C_KeyZoneMessages, false, MOD_Native<CAM_Zone_Messages>, "CAM_Zone_Messages"},
    {-1, CAM_C_KeyZoneInit, false, MOD_Native<CAM_Zone_Init>, "CAM_Zone_Init"},
    {-1, CAM_C_KeyZoneRegister, false, MOD_Native<CAM_Zone_Register>, "CAM_Zone_Register"},
    {-1, CAM_C_KeyZoneUnregisterOnReflex, false, MOD_Native<CAM_Zone_UnregisterOnReflex>,
     "CAM_Zone_UnregisterOnReflex"},
    {-1, CAM_C_KeyZoneUnregister, false, MOD_Native<CAM_Zone_Unregister>, "CAM_Zone_Unregister"},
};
MOD_LINK_TABLE(CameraZone, MOD_gast_CameraZoneLinks);
