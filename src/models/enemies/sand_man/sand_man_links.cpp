// The sand soldier's rows of the model link table built so far: its
// initialisation, message loop, registration, dead routine, the physics
// and visibility by life state, the fight decisions and their transition,
// and the small track routines (actions 34/35, the stop on a block, the
// wait for an order, jump, moves and frozen).
#include "models/runtime/models.h"
#include "models/enemies/sand_man/sand_man.h"
#include "models/enemies/sand_man/sand_man_fight.h"

// Connects each numbered routine of the sand soldier with its key, its native function and its
// name. Every number from 576 to 617 occurs once, but the rows stand in groups, not in numeric
// order. The keys follow no fixed step, so a key cannot be worked out from its number: 602 has
// 0x32000da7 and 603 has 0x3200582d. SandMan_bhv_ActionDone serves two rows, 587 and 609, so a
// function or a name does not identify a single row, while the number and the key do. The function
// is a template argument, so a row whose function is not declared in the included headers does not
// compile.
const MOD_tdst_LinkRow MOD_gast_SandManLinks[] = {
    {576, 0x320007bdu, false, MOD_Native<SandMan_bhv_MessageLoop>, "SandMan_bhv_MessageLoop"},
    {579, 0x320007c0u, false, MOD_Native<SandMan_bhv_Decision3>, "SandMan_bhv_Decision3"},
    {583, 0x320007c4u, false, MOD_Native<SandMan_bhv_Action34>, "SandMan_bhv_Action34"},
    // The end of action 44.
    {586, 0x320007c9u, false, MOD_Native<SandMan_bhv_EndAction44>, "SandMan_bhv_EndAction44"},
    {588, 0x320007ccu, false, MOD_Native<SandMan_bhv_Register>, "SandMan_bhv_Register"},
    {589, 0x320007cdu, false, MOD_Native<SandMan_bhv_Init>, "SandMan_bhv_Init"},
    {590, 0x320007ceu, false, MOD_Native<SandMan_bhv_AwaitOrder>, "SandMan_bhv_AwaitOrder"},
    {591, 0x320007cfu, false, MOD_Native<SandMan_bhv_Navigate>, "SandMan_bhv_Navigate"},
    {593, 0x320007d1u, false, MOD_Native<SandMan_bhv_Jump>, "SandMan_bhv_Jump"},
    {594, 0x320007d2u, false, MOD_Native<SandMan_bhv_LockedMove>, "SandMan_bhv_LockedMove"},
    {596, 0x320007d4u, false, MOD_Native<SandMan_bhv_FreeMove>, "SandMan_bhv_FreeMove"},
    {597, 0x320007d5u, false, MOD_Native<SandMan_bhv_Decision2>, "SandMan_bhv_Decision2"},
    {598, 0x320007d6u, false, MOD_Native<SandMan_bhv_Retarget>, "SandMan_bhv_Retarget"},
    {599, 0x320007d8u, false, MOD_Native<SandMan_bhv_Transition1>, "SandMan_bhv_Transition1"},
    {600, 0x320007d9u, false, MOD_Native<SandMan_bhv_Engage>, "SandMan_bhv_Engage"},
    {601, 0x32000875u, false, MOD_Native<SandMan_bhv_Update>, "SandMan_bhv_Update"},
    {612, 0x32001ab9u, false, MOD_Native<SandMan_bhv_Dead>, "SandMan_bhv_Dead"},
    {614, 0x32002799u, false, MOD_Native<SandMan_bhv_StopOnBlock>, "SandMan_bhv_StopOnBlock"},
    {615, 0x3200319fu, false, MOD_Native<SandMan_bhv_Frozen>, "SandMan_bhv_Frozen"},
    {616, 0x32003477u, false, MOD_Native<SandMan_bhv_DeadVisibility>, "SandMan_bhv_DeadVisibility"},
    // Hurts, weapons, action routines and behaviour functions.
    {577, 0x320007beu, false, MOD_Native<SandMan_bhv_AttackAction>, "SandMan_bhv_AttackAction"},
    {578, 0x320007bfu, false, MOD_Native<SandMan_bhv_BlockAction>, "SandMan_bhv_BlockAction"},
    {580, 0x320007c1u, false, MOD_Native<SandMan_bhv_PlayAction>, "SandMan_bhv_PlayAction"},
    {581, 0x320007c2u, false, MOD_Native<SandMan_bhv_MoveAction>, "SandMan_bhv_MoveAction"},
    {582, 0x320007c3u, false, MOD_Native<SandMan_bhv_GuardAction>, "SandMan_bhv_GuardAction"},
    {584, 0x320007c6u, false, MOD_Native<SandMan_bhv_Idle>, "SandMan_bhv_Idle"},
    {585, 0x320007c8u, false, MOD_Native<SandMan_bhv_PlainAction>, "SandMan_bhv_PlainAction"},
    {587, 0x320007cau, false, MOD_Native<SandMan_bhv_ActionDone>, "SandMan_bhv_ActionDone"},
    {592, 0x320007d0u, false, MOD_Native<SandMan_bhv_Fall>, "SandMan_bhv_Fall"},
    {595, 0x320007d3u, false, MOD_Native<SandMan_bhv_StandAction>, "SandMan_bhv_StandAction"},
    {602, 0x32000da7u, false, MOD_Native<SandMan_bhv_PlayOnce>, "SandMan_bhv_PlayOnce"},
    {603, 0x3200582du, false, MOD_Native<SandMan_bhv_Sway>, "SandMan_bhv_Sway"},
    {604, 0x32001293u, false, MOD_Native<SandMan_OnRemove>, "SandMan_OnRemove"},
    {605, 0x320012aeu, false, MOD_Native<SandMan_bhv_KnockDownAction>, "SandMan_bhv_KnockDownAction"},
    {607, 0x320012b3u, false, MOD_Native<SandMan_bhv_DeathStart>, "SandMan_bhv_DeathStart"},
    {608, 0x320012b5u, false, MOD_Native<SandMan_bhv_DeathEnd>, "SandMan_bhv_DeathEnd"},
    {609, 0x320017b8u, false, MOD_Native<SandMan_bhv_ActionDone>, "SandMan_bhv_ActionDone"},
    {610, 0x320017f4u, false, MOD_Native<SandMan_bhv_RecoverAction>, "SandMan_bhv_RecoverAction"},
    {613, 0x32001f76u, false, MOD_Native<SandMan_bhv_Teleport>, "SandMan_bhv_Teleport"},
    {606, 0x320012afu, false, MOD_Native<SandMan_bhv_Collapse>, "SandMan_bhv_Collapse"},
    {611, 0x320017f5u, false, MOD_Native<SandMan_bhv_CutInTwo>, "SandMan_bhv_CutInTwo"},
    {617, 0x32000f90u, false, MOD_Native<SandMan_bhv_Reactivate>, "SandMan_bhv_Reactivate"},
};
// Hands the finished array over under the name SandMan. It has to stand after the array, which it
// names. A routine without a row above is not part of what is handed over here, even if its
// function exists; a new one needs its number, its key, the function and the same name as text in
// one row.
MOD_LINK_TABLE(SandMan, MOD_gast_SandManLinks);
