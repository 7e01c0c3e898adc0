// The fly camera's rows (rows 717-718).
#include "models/camera/cam_flycam/cam_flycam.h"
#include "models/runtime/models.h"

// Ties rows 717 and 718 to the keys and native routines of the fly camera's flight and start.
const MOD_tdst_LinkRow MOD_gast_FlyCamLinks[] = {
    {717, CAM_C_KeyFlyCamFly, false, MOD_Native<CAM_FlyCam_Fly>, "CAM_FlyCam_Fly"},
    {718, CAM_C_KeyFlyCamInit, false, MOD_Native<CAM_FlyCam_Init>, "CAM_FlyCam_Init"},
};
MOD_LINK_TABLE(FlyCam, MOD_gast_FlyCamLinks);
