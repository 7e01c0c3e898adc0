// The sector zone model: a level object whose bounding volume is a region
// the sector manager tests against the hero and the companion. A zone
// registers itself with the manager while it is active; the manager sends
// it id 110 when a tested object enters and id 111 when none is inside any
// more, and the zone then runs its enter or leave actions on track 4 by its
// mode: configured messages to up to 25 targets, a checkpoint, a report.
// Other objects enable and disable it; it can fire once or repeat for a
// time, and it keeps its state in the factory under its owner key.
//
// Variables are reached by byte position through the runtime's typed access.
#pragma once
#include "models/runtime/models.h"

struct OBJ_tdst_GameObject;

// The model key that identifies zones.
constexpr u32 SECTOR_C_ModelKey = 0x080003f0u;

// Byte positions of the model's variables (fixed by its variables file).
constexpr u32 SECTOR_C_RepeatTime = 0;       // float: seconds the enter actions repeat
constexpr u32 SECTOR_C_Mode4Cond = 4;        // int
constexpr u32 SECTOR_C_Activator = 8;        // object: what caused the last enter
constexpr u32 SECTOR_C_Registered = 12;      // int: registered in the manager
constexpr u32 SECTOR_C_Flags = 16;           // int: 0x8 has fired, 0x2000 disabled for good
constexpr u32 SECTOR_C_Mode4OnEnter = 28;    // int
constexpr u32 SECTOR_C_QueryActivator = 32;  // int: 1 looks the activator up in the zone
constexpr u32 SECTOR_C_SectorId = 72;        // int: id told to the manager's listeners, -1 none
constexpr u32 SECTOR_C_Active = 76;          // int: enabled
constexpr u32 SECTOR_C_EnterKinds = 88;      // int[25]: mode 1, kind of message per target on enter
constexpr u32 SECTOR_C_Mode = 208;           // int
constexpr u32 SECTOR_C_Delays = 212;         // float array of 25: per target, > 0 sends delayed
constexpr u32 SECTOR_C_Mode4Count = 316;     // int
constexpr u32 SECTOR_C_OneShot = 320;        // int: fire once, then disable
constexpr u32 SECTOR_C_LeaveKinds = 332;     // int[25]: mode 1, kind of message per target on leave
constexpr u32 SECTOR_C_OwnerKey = 456;       // int: factory key of the saved state, -1 none
constexpr u32 SECTOR_C_IgnoreMask = 460;     // int: 0x1 the hero is not tested, 0x2 the companion
constexpr u32 SECTOR_C_StartActive = 472;    // int: start with the enter actions running
constexpr u32 SECTOR_C_RegisteredCopy = 480; // int: last registration state told to the manager
constexpr u32 SECTOR_C_LeaveActions = 484;   // int: 1 runs the leave actions
constexpr u32 SECTOR_C_Targets = 524;        // object[25]: message targets, 0 empty
// Checkpoint zones (mode 5).
constexpr u32 SECTOR_C_WorldListKey = 20;       // key: world list of the checkpoint's level
constexpr u32 SECTOR_C_CompanionSpot = 36;      // object: the companion's place without a saved state
constexpr u32 SECTOR_C_VisualSource = 68;       // object: the hero's visual set-up, 0 his own
constexpr u32 SECTOR_C_RespawnSpot = 188;       // object: the hero's place, 0 the zone
constexpr u32 SECTOR_C_ResetFactory = 192;      // int: drop all factory data on storing
constexpr u32 SECTOR_C_HeroStage = 196;         // int: 1 to 10 handed to the hero on storing
constexpr u32 SECTOR_C_CompanionOff = 204;      // int
constexpr u32 SECTOR_C_CheckpointId = 324;      // int
constexpr u32 SECTOR_C_RestartSounds = 432;     // sound-event array of 5, 0 none
constexpr u32 SECTOR_C_DefaultCheckpoint = 464; // int: used when no checkpoint is stored
constexpr u32 SECTOR_C_VisualVariant = 468;     // int
constexpr u32 SECTOR_C_WorldKey = 488;          // key: -1 the hero joins the zone's world
constexpr u32 SECTOR_C_SoundModes = 496;        // int[5]: 1 or 2 play on the zone, else a music slot
constexpr u32 SECTOR_C_RestartValue = 516;      // int: copied to the game state on restart
constexpr i32 SECTOR_C_NbRestartSounds = 5;
constexpr i32 SECTOR_C_NbTargets = 25;

// ul_Flags bits and the saved word's bits.
constexpr i32 SECTOR_C_FlagFired = 0x8, SECTOR_C_FlagDisabled = 0x2000;
constexpr i32 SECTOR_C_SavedActive = 0x4, SECTOR_C_SavedFired = 0x8, SECTOR_C_SavedRegistered = 0x1000,
              SECTOR_C_SavedDisabled = 0x2000;

// Modes of the enter and leave actions (other values act as none).
constexpr i32 SECTOR_C_ModeKinds = 1, SECTOR_C_ModeCounted = 4, SECTOR_C_ModeCheckpoint = 5,
              SECTOR_C_ModeActivator = 6, SECTOR_C_ModeReport = 7, SECTOR_C_ModeEnter = 10,
              SECTOR_C_ModeLeave = 11;

extern const MOD_tdst_Model SECTOR_gst_Model;
// The zone's variable buffer, null when its variables do not bind.
u8* Sector_Vars(AI_tdst_Instance* instance);

// Table routines (rows 310-317 of the model link table).
int Sector_HandleMessages();
int Sector_OnEnter();
int Sector_OnLeave();
int Sector_Resync();
int Sector_Init();
int Sector_Start();
int Sector_OnRemoved();
int Sector_OnSave();

// Procedures: the zone first; out arguments are written only when the
// zone's variables bind.
void Sector_GetId(OBJ_tdst_GameObject* zone, i32* out);
// The mask when it is 1, 2 or 3, else 0.
void Sector_GetIgnoreMask(OBJ_tdst_GameObject* zone, i32* out);
void Sector_IsActive(OBJ_tdst_GameObject* zone, i32* out);
// The saved word under the owner key (nothing without one).
void Sector_Save(OBJ_tdst_GameObject* zone);
// Back from the saved word when the owner key has one; the data's values
// otherwise.
void Sector_Restore(OBJ_tdst_GameObject* zone);
// The first object the zone's query finds that is not a zone or tagged 8.
void Sector_FindActivator(OBJ_tdst_GameObject* zone, OBJ_tdst_GameObject** out);
// Fires the zone from outside: disabled-for-good and fired cleared, the
// enter actions on track 4.
void Sector_Trigger(OBJ_tdst_GameObject* zone);

// Checkpoint zones (mode 5): the enter action that stores the game, and the
// restart at the checkpoint that the start runs. The store answers true
// while the hero is busy: track 4 keeps running and it tries again next turn.
bool Sector_StoreCheckpoint(OBJ_tdst_GameObject* zone);
void Sector_RestartAtCheckpoint(OBJ_tdst_GameObject* zone);
