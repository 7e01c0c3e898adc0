// The actor registry's rows of the model link table.
#include "models/managers/actor_manager/actor_manager.h"
#include "models/runtime/models.h"

// Each row pairs a number and a key with a procedure wrapped by MOD_Native. The string repeats the
// procedure's name by hand, so renaming a procedure means changing both; the numbers run from 570
// to 575 without a gap.
const MOD_tdst_LinkRow MOD_gast_ActorManagerLinks[] = {
    {570, 0x080003acu, false, MOD_Native<Actor_Manager_ReadMessages>, "Actor_Manager_ReadMessages"},
    {571, 0x080003adu, false, MOD_Native<Actor_Manager_StartWait>, "Actor_Manager_StartWait"},
    {572, 0x32000868u, false, MOD_Native<Actor_Manager_Wait>, "Actor_Manager_Wait"},
    {573, 0x320003a8u, false, MOD_Native<Actor_Manager_Init>, "Actor_Manager_Init"},
    {574, 0x320003a9u, false, MOD_Native<Actor_Manager_Start>, "Actor_Manager_Start"},
    {575, 0x32002fa0u, false, MOD_Native<Actor_Manager_OnRemove>, "Actor_Manager_OnRemove"},
};
MOD_LINK_TABLE(ActorManager, MOD_gast_ActorManagerLinks);
