// The flock manager's rows of the model link table.
#include "models/managers/flock_manager/flock_manager.h"
#include "models/runtime/models.h"

// Binds five consecutive row numbers, 640 to 644, to the flock manager's native routines; each row
// pairs a link key with the routine's wrapper and its name as text, and MOD_LINK_TABLE then
// publishes the array under the FlockManager name.
const MOD_tdst_LinkRow MOD_gast_FlockManagerLinks[] = {
    {640, FLOCKMANAGER_C_KeyInit, false, MOD_Native<FlockManager_Init>, "FlockManager_Init"},
    {641, FLOCKMANAGER_C_KeyFlock, false, MOD_Native<FlockManager_bhv_Flock>, "FlockManager_bhv_Flock"},
    {642, FLOCKMANAGER_C_KeyReadMessages, false, MOD_Native<FlockManager_ReadMessages>, "FlockManager_ReadMessages"},
    {643, FLOCKMANAGER_C_KeyGenerate, false, MOD_Native<FlockManager_bhv_Generate>, "FlockManager_bhv_Generate"},
    {644, FLOCKMANAGER_C_KeyWaitForHero, false, MOD_Native<FlockManager_bhv_WaitForHero>,
     "FlockManager_bhv_WaitForHero"},
};
MOD_LINK_TABLE(FlockManager, MOD_gast_FlockManagerLinks);
