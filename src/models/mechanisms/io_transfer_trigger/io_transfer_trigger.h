// The transfer trigger: once every set actor stands in zone 2 of the
// trigger, it tells the hub's listeners, optionally fades the screen and
// holds rewinding back, places each actor at its placement object (the hero
// by his teleport), plays up to two sounds or music tracks and switches on
// up to two targets. It fires once, or again and again when repeatable.
// Nothing of its state is kept over a world load.
#pragma once
#include "models/runtime/models.h"

struct OBJ_tdst_GameObject;

// Byte positions of the variables (arrays: header word, then the elements).
constexpr u32 IOTRANSFER_C_ActorStates = 0;    // int array of 3: 0 waiting, 1 held for the fade, 2 to place, 3 placed
constexpr u32 IOTRANSFER_C_Phase = 16;         // int: 0 watching the zone, 1-3 fade phases
constexpr u32 IOTRANSFER_C_PhaseTime = 20;     // float: game time the fade phases began
constexpr u32 IOTRANSFER_C_Done = 24;          // int: fired and not repeatable
constexpr u32 IOTRANSFER_C_CopySight = 28;     // int: other actors take the placement's sight and banking
constexpr u32 IOTRANSFER_C_Targets = 32;       // object array of 2
constexpr u32 IOTRANSFER_C_ListenerValue = 44; // int: told to the hub's listeners; -1 none
constexpr u32 IOTRANSFER_C_TargetMode = 48;    // int: 0 message 110 from the trigger, else 104 from the target
constexpr u32 IOTRANSFER_C_AutoStart = 56;     // int
constexpr u32 IOTRANSFER_C_Actors = 60;        // object array of 3
constexpr u32 IOTRANSFER_C_Repeatable = 76;    // int
constexpr u32 IOTRANSFER_C_SendArrival = 80;   // int: other placed actors get message 106
constexpr u32 IOTRANSFER_C_Sounds = 84;        // sound array of 2
constexpr u32 IOTRANSFER_C_Owner = 96;         // int: factory key, -1 none
constexpr u32 IOTRANSFER_C_FadeColour = 100;   // int
constexpr u32 IOTRANSFER_C_UseFade = 104;      // int
constexpr u32 IOTRANSFER_C_PlaceActors = 108;  // int
constexpr u32 IOTRANSFER_C_Placements = 112;   // object array of 3
constexpr u32 IOTRANSFER_C_SoundModes = 128;   // int array of 2: 1 or 2 play mode, else music slot
constexpr i32 IOTRANSFER_C_NbActors = 3, IOTRANSFER_C_NbTargets = 2, IOTRANSFER_C_NbSounds = 2;
// Room of the zone query's list.
constexpr i32 IOTRANSFER_C_NbListed = 10;

extern const MOD_tdst_Model IOTRANSFER_gst_Model;
u8* IO_TransferTrigger_Vars(AI_tdst_Instance* instance);

// Table routines.
int IO_TransferTrigger_fn_Init();
int IO_TransferTrigger_fn_Restore();
int IO_TransferTrigger_fn_Listen();
int IO_TransferTrigger_fn_Run();

// Nothing is kept: the load always answers 0 (not fired); both report a
// missing owner key.
void IO_TransferTrigger_LoadState(OBJ_tdst_GameObject* trigger, i32* out);
void IO_TransferTrigger_SaveState(OBJ_tdst_GameObject* trigger);
