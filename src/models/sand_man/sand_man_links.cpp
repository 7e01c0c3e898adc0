// The sand soldier's rows of the model link table built so far: its
// initialisation, message loop, registration, dead routine, the physics
// and visibility by life state, and the track routines of actions 34/35 and
// of the stop on a block.
#include "models/models.h"
#include "models/sand_man/sand_man.h"

const MOD_tdst_LinkRow MOD_gast_SandManLinks[] = {
    {576, 0x320007bdu, false, MOD_Native<SandMan_bhv_MessageLoop>, "SandMan_bhv_MessageLoop"},
    {583, 0x320007c4u, false, MOD_Native<SandMan_bhv_Action34>, "SandMan_bhv_Action34"},
    {588, 0x320007ccu, false, MOD_Native<SandMan_bhv_Register>, "SandMan_bhv_Register"},
    {589, 0x320007cdu, false, MOD_Native<SandMan_bhv_Init>, "SandMan_bhv_Init"},
    {612, 0x32001ab9u, false, MOD_Native<SandMan_bhv_Dead>, "SandMan_bhv_Dead"},
    {614, 0x32002799u, false, MOD_Native<SandMan_bhv_StopOnBlock>, "SandMan_bhv_StopOnBlock"},
    {616, 0x32003477u, false, MOD_Native<SandMan_bhv_DeadVisibility>, "SandMan_bhv_DeadVisibility"},
};
MOD_LINK_TABLE(SandMan, MOD_gast_SandManLinks);
