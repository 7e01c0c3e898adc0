// The map loading and map zone rows: their keys are known, their row numbers
// are not (row -1).
#include "models/managers/game_state/game_state.h"
#include "models/runtime/models.h"

namespace {
const MOD_tdst_LinkRow kRows[] = {
    {-1, GAMESTATE_C_KeyLoadMap, false, MOD_Native<GameState_fn_LoadMap>, "GameState_fn_LoadMap"},
    {-1, GAMESTATE_C_KeyScreenFxReset, false, MOD_Native<ScreenFx_fn_Reset>, "ScreenFx_fn_Reset"},
    {-1, GAMESTATE_C_KeyZoneMessages, false, MOD_Native<IO_MapChangeZone_fn_Messages>, "IO_MapChangeZone_fn_Messages"},
    {-1, GAMESTATE_C_KeyZoneWatch, false, MOD_Native<IO_MapChangeZone_fn_Watch>, "IO_MapChangeZone_fn_Watch"},
    {-1, GAMESTATE_C_KeyZoneInit, false, MOD_Native<IO_MapChangeZone_fn_Init>, "IO_MapChangeZone_fn_Init"},
    {-1, GAMESTATE_C_KeyRequestWatch, false, MOD_Native<IO_MapRequestZone_fn_Watch>, "IO_MapRequestZone_fn_Watch"},
    {-1, GAMESTATE_C_KeyStartPointInit, false, MOD_Native<IO_ActorStartPoint_fn_Init>,
     "IO_ActorStartPoint_fn_Init"},
};
}  // namespace
MOD_LINK_TABLE(GameState, kRows);
