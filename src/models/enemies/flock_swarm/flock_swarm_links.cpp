// The bat swarm's rows of the model link table.
#include "models/enemies/flock_swarm/flock_swarm.h"
#include "models/runtime/models.h"

// Ties rows 645 to 651 to the swarm's native routines. Each row joins a row number and a function
// key from the swarm's header to a routine wrapped by MOD_Native, with the routine's name as text.
// The routines take no arguments, so no row names a swarm.
const MOD_tdst_LinkRow MOD_gast_FlockSwarmLinks[] = {
    {645, FLOCKSWARM_C_KeyReadMessages, false, MOD_Native<FlockSwarm_ReadMessages>, "FlockSwarm_ReadMessages"},
    {646, FLOCKSWARM_C_KeyInit, false, MOD_Native<FlockSwarm_Init>, "FlockSwarm_Init"},
    {647, FLOCKSWARM_C_KeyWaitForHero, false, MOD_Native<FlockSwarm_bhv_WaitForHero>, "FlockSwarm_bhv_WaitForHero"},
    {648, FLOCKSWARM_C_KeyGenerate, false, MOD_Native<FlockSwarm_bhv_Generate>, "FlockSwarm_bhv_Generate"},
    {649, FLOCKSWARM_C_KeyAttack, false, MOD_Native<FlockSwarm_bhv_Attack>, "FlockSwarm_bhv_Attack"},
    {650, FLOCKSWARM_C_KeyFly, false, MOD_Native<FlockSwarm_bhv_Fly>, "FlockSwarm_bhv_Fly"},
    {651, FLOCKSWARM_C_KeyIdleSound, false, MOD_Native<FlockSwarm_IdleSound>, "FlockSwarm_IdleSound"},
};
MOD_LINK_TABLE(FlockSwarm, MOD_gast_FlockSwarmLinks);
