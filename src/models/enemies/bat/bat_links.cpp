// The bat's rows of the model link table.
#include "models/enemies/bat/bat.h"
#include "models/runtime/models.h"

// Ties fourteen bat routines to their function keys: each row holds a number from 517 to 530, a
// BAT_C_Key constant, the flag false, the routine wrapped by MOD_Native and its name as text.
// MOD_LINK_TABLE then takes the whole array under the name Bat, so a row added here needs no other
// change in this table.
const MOD_tdst_LinkRow MOD_gast_BatLinks[] = {
    {517, BAT_C_KeyDive, false, MOD_Native<Bat_Dive>, "Bat_Dive"},
    {518, BAT_C_KeyMain, false, MOD_Native<Bat_Main>, "Bat_Main"},
    {519, BAT_C_KeyApproachHero, false, MOD_Native<Bat_ApproachHero>, "Bat_ApproachHero"},
    {520, BAT_C_KeyWaitLanded, false, MOD_Native<Bat_WaitLanded>, "Bat_WaitLanded"},
    {521, BAT_C_KeyFall, false, MOD_Native<Bat_Fall>, "Bat_Fall"},
    {522, BAT_C_KeyWander, false, MOD_Native<Bat_Wander>, "Bat_Wander"},
    {523, BAT_C_KeyHover, false, MOD_Native<Bat_Hover>, "Bat_Hover"},
    {524, BAT_C_KeyFollowPath, false, MOD_Native<Bat_FollowPath>, "Bat_FollowPath"},
    {525, BAT_C_KeyFlock, false, MOD_Native<Bat_Flock>, "Bat_Flock"},
    {526, BAT_C_KeyStart, false, MOD_Native<Bat_Start>, "Bat_Start"},
    {527, BAT_C_KeyRemove, false, MOD_Native<Bat_Remove>, "Bat_Remove"},
    {528, BAT_C_KeyRegisterActor, false, MOD_Native<Bat_RegisterActor>, "Bat_RegisterActor"},
    {529, BAT_C_KeyInit, false, MOD_Native<Bat_Init>, "Bat_Init"},
    {530, BAT_C_KeyReadMessages, false, MOD_Native<Bat_ReadMessages>, "Bat_ReadMessages"},
};
MOD_LINK_TABLE(Bat, MOD_gast_BatLinks);
