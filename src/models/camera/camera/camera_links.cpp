// The main camera's rows built so far (rows 728-750 hold the model's
// functions).
#include "models/camera/camera/camera.h"
#include "models/runtime/models.h"

// Binds script function rows to native C++ functions and hands the table to the model runtime
// under the name Camera. Each entry holds a row number, a 32-bit key, a flag, a wrapper made by
// MOD_Native and the function's name as text. The wrapper takes the function as a template
// argument, so a misspelt function stops the build, while a misspelt name string or wrong key
// compiles unnoticed. Rows run upward without gaps from 728 to 750, and no key appears twice.
const MOD_tdst_LinkRow MOD_gast_CameraLinks[] = {
    {728, 0xb60024ddu, false, MOD_Native<CAM_Main_DebugCheck>, "CAM_Main_DebugCheck"},
    {729, 0xb60024e0u, false, MOD_Native<CAM_Main_OnMessage>, "CAM_Main_OnMessage"},
    {730, 0xb60024dfu, false, MOD_Native<CAM_Main_StopBehaviour>, "CAM_Main_StopBehaviour"},
    {731, 0xb6002511u, false, MOD_Native<CAM_Main_FollowNoZone>, "CAM_Main_FollowNoZone"},
    {732, 0xb6002512u, false, MOD_Native<CAM_Main_ZoneStandard>, "CAM_Main_ZoneStandard"},
    {733, 0x33004aa4u, false, MOD_Native<CAM_Main_DebugTrace>, "CAM_Main_DebugTrace"},
    {734, 0x5500004eu, false, MOD_Native<CAM_Main_HeroVisibilityAndFov>, "CAM_Main_HeroVisibilityAndFov"},
    {735, 0x3200043du, false, MOD_Native<CAM_Main_Start>, "CAM_Main_Start"},
    {736, 0x3200043eu, false, MOD_Native<CAM_Main_Init>, "CAM_Main_Init"},
    {737, 0x08002787u, false, MOD_Native<CAM_Main_FreeDebugCamera>, "CAM_Main_FreeDebugCamera"},
    {738, 0xb60025bdu, false, MOD_Native<CAM_Main_CutToZone>, "CAM_Main_CutToZone"},
    {739, 0x08000010u, false, MOD_Native<CAM_Main_ZoneArbitration>, "CAM_Main_ZoneArbitration"},
    {740, 0x32000eb1u, false, MOD_Native<CAM_Main_Update>, "CAM_Main_Update"},
    {741, 0x080009c9u, false, MOD_Native<CAM_Main_ZoneReference>, "CAM_Main_ZoneReference"},
    {742, 0x32000451u, false, MOD_Native<CAM_Main_ScriptedHold>, "CAM_Main_ScriptedHold"},
    {743, 0x55000018u, false, MOD_Native<CAM_Main_FreeCamera>, "CAM_Main_FreeCamera"},
    {744, 0x5500001au, false, MOD_Native<CAM_Main_CommonUpdate>, "CAM_Main_CommonUpdate"},
    {745, 0x5500002du, false, MOD_Native<CAM_Main_FirstPersonLook>, "CAM_Main_FirstPersonLook"},
    {746, 0x5500003cu, false, MOD_Native<CAM_Main_DetachListener>, "CAM_Main_DetachListener"},
    {747, 0x5500003eu, false, MOD_Native<CAM_Main_Combat>, "CAM_Main_Combat"},
    {748, 0x55000040u, false, MOD_Native<CAM_Main_Shot>, "CAM_Main_Shot"},
    {749, 0x55000048u, false, MOD_Native<CAM_Main_FixedView>, "CAM_Main_FixedView"},
    {750, 0x9000114bu, false, MOD_Native<CAM_Main_Event>, "CAM_Main_Event"},
};
// The count comes from the array's own size, 23 entries here, so adding a row needs no second
// edit. It works only while the name stands for the array itself, not a pointer to it.
const i32 MOD_gi_NbCameraLinks = static_cast<i32>(sizeof(MOD_gast_CameraLinks) / sizeof(MOD_gast_CameraLinks[0]));
MOD_LINK_TABLE(Camera, MOD_gast_CameraLinks);
