// The display's rows (429-433).
#include "models/managers/game_interface/game_interface.h"
#include "models/runtime/models.h"

// Ties the five display routines to their keys, one row each: row number, key, a flag that is
// false throughout, the wrapper instantiated for that routine, and its name as text.
// MOD_LINK_TABLE then takes the array under the model's name.
const MOD_tdst_LinkRow MOD_gast_GameInterfaceManagerLinks[] = {
    {429, GIM_C_Create, false, MOD_Native<GameInterfaceManager_fn_Create>, "GameInterfaceManager_fn_Create"},
    {430, GIM_C_Update, false, MOD_Native<GameInterfaceManager_fn_Update>, "GameInterfaceManager_fn_Update"},
    {431, GIM_C_Watch, false, MOD_Native<GameInterfaceManager_fn_Watch>, "GameInterfaceManager_fn_Watch"},
    {432, GIM_C_UpdateOff, false, MOD_Native<GameInterfaceManager_fn_UpdateOff>,
     "GameInterfaceManager_fn_UpdateOff"},
    {433, GIM_C_WaitOn, false, MOD_Native<GameInterfaceManager_fn_WaitOn>, "GameInterfaceManager_fn_WaitOn"},
};
MOD_LINK_TABLE(GameInterfaceManager, MOD_gast_GameInterfaceManagerLinks);
