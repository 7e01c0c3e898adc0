// Rows 652-666 of the model link table: the column node manager and the sand
// lizard.
#include "models/runtime/models.h"
#include "models/enemies/sand_komodo/sand_komodo.h"

namespace {

// Each row ties a link number and a key to the native routine and its name. The behaviours name
// their successor by key through FunctionOf, so key and routine must stay paired: ClimbToHero asks
// for SANDKOMODO_C_KeyJump, which row 662 ties to SandKomodo_bhv_Jump. The numbers run on without
// gaps, and a new behaviour needs its own row with a key no other row uses.
const MOD_tdst_LinkRow kRows[] = {
    {652, COLUMNNODEMANAGER_C_KeyInit, false, MOD_Native<ColumnNodeManager_Init>, "ColumnNodeManager_Init"},
    {653, COLUMNNODEMANAGER_C_KeyPlaceNodes, false, MOD_Native<ColumnNodeManager_PlaceNodes>,
     "ColumnNodeManager_PlaceNodes"},
    {654, SANDKOMODO_C_KeyInit, false, MOD_Native<SandKomodo_Init>, "SandKomodo_Init"},
    {655, SANDKOMODO_C_KeyClimbToHero, false, MOD_Native<SandKomodo_bhv_ClimbToHero>, "SandKomodo_bhv_ClimbToHero"},
    {656, SANDKOMODO_C_KeyUpdate, false, MOD_Native<SandKomodo_Update>, "SandKomodo_Update"},
    {657, SANDKOMODO_C_KeyReadMessages, false, MOD_Native<SandKomodo_ReadMessages>, "SandKomodo_ReadMessages"},
    {658, SANDKOMODO_C_KeyBite, false, MOD_Native<SandKomodo_bhv_Bite>, "SandKomodo_bhv_Bite"},
    {659, SANDKOMODO_C_KeyFall, false, MOD_Native<SandKomodo_bhv_Fall>, "SandKomodo_bhv_Fall"},
    {660, SANDKOMODO_C_KeyExpire, false, MOD_Native<SandKomodo_bhv_Expire>, "SandKomodo_bhv_Expire"},
    {661, SANDKOMODO_C_KeyDestroyLater, false, MOD_Native<SandKomodo_bhv_DestroyLater>, "SandKomodo_bhv_DestroyLater"},
    {662, SANDKOMODO_C_KeyJump, false, MOD_Native<SandKomodo_bhv_Jump>, "SandKomodo_bhv_Jump"},
    {663, SANDKOMODO_C_KeyIdle, false, MOD_Native<SandKomodo_bhv_Idle>, "SandKomodo_bhv_Idle"},
    {664, SANDKOMODO_C_KeyNothing, false, MOD_Native<SandKomodo_Nothing>, "SandKomodo_Nothing"},
    {665, SANDKOMODO_C_KeyOnGround, false, MOD_Native<SandKomodo_bhv_OnGround>, "SandKomodo_bhv_OnGround"},
    {666, SANDKOMODO_C_KeyVanish, false, MOD_Native<SandKomodo_bhv_Vanish>, "SandKomodo_bhv_Vanish"},
};

}  // namespace

// Stands outside the unnamed namespace while kRows stays private to it, so this line is the
// table's one way out. The column node manager's two rows are registered under the lizard's name
// too.
MOD_LINK_TABLE(SandKomodo, kRows);
