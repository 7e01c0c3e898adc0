// The sand vision's rows (296-301).
#include "models/runtime/models.h"
#include "models/managers/sand_vision/sand_vision.h"

// Ties the sand vision's routines to their row numbers and link keys. The key constants carry the
// same row numbers in their header comments, so the number, key, routine and name of a row have to
// change together.
const MOD_tdst_LinkRow MOD_gast_SandVisionLinks[] = {
    {296, SANDVISION_C_Messages, false, MOD_Native<SandVision_HandleMessages>, "SandVision_HandleMessages"},
    {297, SANDVISION_C_Init, false, MOD_Native<SandVision_Init>, "SandVision_Init"},
    {298, SANDVISION_C_Start, false, MOD_Native<SandVision_Start>, "SandVision_Start"},
    {299, SANDVISION_C_Sequence, false, MOD_Native<SandVision_Sequence>, "SandVision_Sequence"},
    {300, SANDVISION_C_OnSave, false, MOD_Native<SandVision_OnSave>, "SandVision_OnSave"},
    {301, SANDVISION_C_Shutdown, false, MOD_Native<SandVision_Shutdown>, "SandVision_Shutdown"},
};
MOD_LINK_TABLE(SandVision, MOD_gast_SandVisionLinks);
