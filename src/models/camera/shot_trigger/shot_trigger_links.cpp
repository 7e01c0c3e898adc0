// The shot trigger's rows (711-716).
#include "models/runtime/models.h"
#include "models/camera/shot_trigger/shot_trigger.h"

// Ties the model's function keys to the native routines behind them, one routine per row with its
// number and name. The start and run code resolve their track functions by these same keys, so a
// key and its routine must stay paired.
const MOD_tdst_LinkRow MOD_gast_ShotTriggerLinks[] = {
    {711, CAM_C_KeyShotTriggerStart, false, MOD_Native<CAM_ShotTrigger_Start>, "CAM_ShotTrigger_Start"},
    {712, CAM_C_KeyShotTriggerRun, false, MOD_Native<CAM_ShotTrigger_Run>, "CAM_ShotTrigger_Run"},
    {713, CAM_C_KeyShotTriggerOnSaveMessage, false, MOD_Native<CAM_ShotTrigger_OnSaveMessage>,
     "CAM_ShotTrigger_OnSaveMessage"},
    {714, CAM_C_KeyShotTriggerIdle, false, MOD_Native<CAM_ShotTrigger_Idle>, "CAM_ShotTrigger_Idle"},
    {715, CAM_C_KeyShotTriggerCheckOwnerKey, false, MOD_Native<CAM_ShotTrigger_CheckOwnerKey>,
     "CAM_ShotTrigger_CheckOwnerKey"},
    {716, CAM_C_KeyShotTriggerSequence, false, MOD_Native<CAM_ShotTrigger_Sequence>, "CAM_ShotTrigger_Sequence"},
};
MOD_LINK_TABLE(ShotTrigger, MOD_gast_ShotTriggerLinks);
