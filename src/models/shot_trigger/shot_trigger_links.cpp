// The shot trigger's rows built so far (rows 711-716 hold the model's
// functions).
#include "models/models.h"
#include "models/shot_trigger/shot_trigger.h"

const MOD_tdst_LinkRow MOD_gast_ShotTriggerLinks[] = {
    {711, CAM_C_KeyShotTriggerStart, false, MOD_Native<CAM_ShotTrigger_Start>, "CAM_ShotTrigger_Start"},
};
MOD_LINK_TABLE(ShotTrigger, MOD_gast_ShotTriggerLinks);
