// The game-state object's map loading (GameState_fn_LoadMap), the screen
// effects reset, and the small level models that ask for maps: map-change
// zones, map-request zones and actor start points.
#pragma once
#include "models/runtime/models.h"
#include "platform/types.h"

constexpr u32 GAMESTATE_C_ObjectKey = 0xCC00008Eu;
constexpr u32 GAMESTATE_C_KeyLoadMap = 0xCC000089u, GAMESTATE_C_KeyScreenFxReset = 0x0B0044F1u;
constexpr u32 GAMESTATE_C_KeyZoneMessages = 0x33005784u, GAMESTATE_C_KeyZoneWatch = 0x33005785u,
              GAMESTATE_C_KeyZoneInit = 0x33005786u, GAMESTATE_C_KeyRequestWatch = 0x0A000103u,
              GAMESTATE_C_KeyStartPointInit = 0x057CC73Du;
// The first map (loaded when none ever was) and the map whose loading drops
// every factory record.
constexpr i32 GAMESTATE_C_FirstMap = 0x0B015CEA, GAMESTATE_C_ResetMap = 0x0E00016C;

// The game-state variables the map loading uses (byte positions).
constexpr u32 GAMESTATE_C_MapEntry = 0, GAMESTATE_C_MapCounter = 164, GAMESTATE_C_ScriptMode = 220,
              GAMESTATE_C_RequestedMap = 240, GAMESTATE_C_MapRequestState = 256, GAMESTATE_C_LoadCinematic = 264,
              GAMESTATE_C_TargetMap = 272, GAMESTATE_C_CurrentMap = 296;

extern const MOD_tdst_Model GAMESTATE_gst_MapModel;
extern const MOD_tdst_Model IO_gst_MapChangeZoneModel;
extern const MOD_tdst_Model IO_gst_MapRequestZoneModel;
extern const MOD_tdst_Model IO_gst_ActorStartPointModel;

// Table routines.
int GameState_fn_LoadMap();
int ScreenFx_fn_Reset();
int IO_MapChangeZone_fn_Init();
int IO_MapChangeZone_fn_Messages();
int IO_MapChangeZone_fn_Watch();
int IO_MapRequestZone_fn_Watch();
int IO_ActorStartPoint_fn_Init();
