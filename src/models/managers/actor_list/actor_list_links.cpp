// Rows 344-350 of the model link table: the combat hub.
#include "models/managers/actor_list/actor_list.h"
#include "models/runtime/models.h"

// Ties each numbered row and its 32-bit key to a native hub procedure wrapped by MOD_Native, with
// the procedure's name beside it as text. The rows run in ascending number, and MOD_LINK_TABLE
// then registers the array under ActorList.
const MOD_tdst_LinkRow MOD_gast_ActorListLinks[] = {
    {344, 0x08001e23u, false, MOD_Native<ActorList_Start>, "ActorList_Start"},
    {345, 0x08001e24u, false, MOD_Native<ActorList_HandleMessages>, "ActorList_HandleMessages"},
    {346, 0x08001e25u, false, MOD_Native<ActorList_Update>, "ActorList_Update"},
    {347, 0x0800277eu, false, MOD_Native<ActorList_Init>, "ActorList_Init"},
    {348, 0x0800277fu, false, MOD_Native<ActorList_RegisterReflex>, "ActorList_RegisterReflex"},
    {349, 0x32002fa5u, false, MOD_Native<ActorList_OnRemoved>, "ActorList_OnRemoved"},
    {350, 0x320116f4u, false, MOD_Native<ActorList_Resync>, "ActorList_Resync"},
};
MOD_LINK_TABLE(ActorList, MOD_gast_ActorListLinks);
