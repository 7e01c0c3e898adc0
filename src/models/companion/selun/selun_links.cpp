// The companion's rows of the model link table.
#include "models/runtime/models.h"
#include "models/companion/selun/selun.h"

// Ties the companion's behaviours and message reader to the runtime's model links. Each row pairs
// a link number and a 32-bit key with a native function wrapped by MOD_Native, and repeats the
// function's name as text. The numbers run without a gap from 686 to 707, while the keys follow no
// order. The order behaviours switch tracks by key, so the keys of rows 689, 693 and 696 must stay
// equal to the constants they pass to MOD_FunctionOfKey.
const MOD_tdst_LinkRow MOD_gast_SelunLinks[] = {
    {686, 0x33000689u, false, MOD_Native<Selun_Init686>, "Selun_Init686"},
    {687, 0x3300068au, false, MOD_Native<Selun_Remove>, "Selun_Remove"},
    {688, 0x3300068bu, false, MOD_Native<Selun_Init688>, "Selun_Init688"},
    {689, 0x3300068cu, false, MOD_Native<Selun_Bhv_Follow>, "Selun_Bhv_Follow"},
    {690, 0x0a000511u, false, MOD_Native<Selun_Bhv_TurnAction>, "Selun_Bhv_TurnAction"},
    {691, 0x33000695u, false, MOD_Native<Selun_Supervisor>, "Selun_Supervisor"},
    {692, 0x0a0004d9u, false, MOD_Native<Selun_Bhv_OrderDoneWait>, "Selun_Bhv_OrderDoneWait"},
    {693, 0x0a0004e2u, false, MOD_Native<Selun_Bhv_OrderDone>, "Selun_Bhv_OrderDone"},
    {694, 0x0a0004e9u, false, MOD_Native<Selun_ReadMessages>, "Selun_ReadMessages"},
    {695, 0x0a000503u, false, MOD_Native<Selun_Bhv_OrientToObject>, "Selun_Bhv_OrientToObject"},
    {696, 0x0a00050au, false, MOD_Native<Selun_Bhv_OrderSnap>, "Selun_Bhv_OrderSnap"},
    {697, 0x3300074eu, false, MOD_Native<Selun_Bhv_JumpStart>, "Selun_Bhv_JumpStart"},
    {698, 0x33000750u, false, MOD_Native<Selun_Bhv_Fall>, "Selun_Bhv_Fall"},
    {699, 0x33000756u, false, MOD_Native<Selun_Bhv_Ledge>, "Selun_Bhv_Ledge"},
    {700, 0x33000764u, false, MOD_Native<Selun_Bhv_Combat>, "Selun_Bhv_Combat"},
    {701, 0x0a000546u, false, MOD_Native<Selun_Bhv_Look>, "Selun_Bhv_Look"},
    {702, 0x6400052du, false, MOD_Native<Selun_Bhv_ScriptedAction>, "Selun_Bhv_ScriptedAction"},
    {703, 0x3300096du, false, MOD_Native<Selun_Bhv_LadderStart>, "Selun_Bhv_LadderStart"},
    {704, 0x33000979u, false, MOD_Native<Selun_Bhv_LadderEnd>, "Selun_Bhv_LadderEnd"},
    {705, 0x640009d5u, false, MOD_Native<Selun_ArmRemark>, "Selun_ArmRemark"},
    {706, 0x0a00051cu, false, MOD_Native<Selun_Bhv_Dead>, "Selun_Bhv_Dead"},
    {707, 0x6400744bu, false, MOD_Native<Selun_Bhv_Climb>, "Selun_Bhv_Climb"},
};
// Passes the rows to the runtime's macro under the companion's name. It names the array, so it has
// to stay below the definition.
MOD_LINK_TABLE(Selun, MOD_gast_SelunLinks);
