// The network flyer's rows of the model link table: 499-501.
#include "models/runtime/models.h"
#include "models/enemies/network_flyer/network_flyer.h"

// Links three numbered rows to the network flyer's update, init and fly routines, each row giving
// the routine's key, its MOD_Native wrapper and its name as text.
const MOD_tdst_LinkRow MOD_gast_NetworkFlyerLinks[] = {
    {499, NETWORKFLYER_C_KeyUpdate, false, MOD_Native<NetworkFlyer_Update>, "NetworkFlyer_Update"},
    {500, NETWORKFLYER_C_KeyInit, false, MOD_Native<NetworkFlyer_Init>, "NetworkFlyer_Init"},
    {501, NETWORKFLYER_C_KeyFly, false, MOD_Native<NetworkFlyer_Fly>, "NetworkFlyer_Fly"},
};
MOD_LINK_TABLE(NetworkFlyer, MOD_gast_NetworkFlyerLinks);
