// The pressure plate: a plate that the hero or the special actor presses by
// standing on it. A box zone above the plate finds what stands on it; at the
// press the plate sounds, tells up to five targets (each after its delay)
// and the hub's listeners, and sinks. Once nothing stands on it the targets
// are told it is free; a release (message 207) tells them it rises, and it
// rises back. The state is kept under the owner key.
#pragma once
#include "models/runtime/models.h"

struct OBJ_tdst_GameObject;

// Byte positions of the plate's variables (arrays: header word, then the
// elements).
constexpr u32 IOPLATE_C_PendingAnswers = 0;   // int: targets told at the press that have not answered
constexpr u32 IOPLATE_C_ObjectsOnPlate = 4;   // int: objects found by the last detection
constexpr u32 IOPLATE_C_Disabled = 8;         // int
constexpr u32 IOPLATE_C_ReleaseRequested = 12;// int
constexpr u32 IOPLATE_C_FollowsCarrier = 16;  // int: up and down positions taken anew at each press
constexpr u32 IOPLATE_C_PressingObject = 20;  // object
constexpr u32 IOPLATE_C_State = 24;           // int: 0 up ... 6 up again
constexpr u32 IOPLATE_C_StateTime = 28;       // float: game time the current movement started
constexpr u32 IOPLATE_C_ReleaseDelays = 60;   // float array of 5
constexpr u32 IOPLATE_C_IOKey = 84;           // int: key in the hub's table, press message value (-1 none)
constexpr u32 IOPLATE_C_Active = 88;          // int: the run starts at init
constexpr u32 IOPLATE_C_DownPosition = 116;   // vector
constexpr u32 IOPLATE_C_Targets = 128;        // object array of 5
constexpr u32 IOPLATE_C_Owner = 152;          // int: factory key, -1 none
constexpr u32 IOPLATE_C_ReleaseKey = 156;     // int: release message value (-1 none)
constexpr u32 IOPLATE_C_UpPosition = 160;     // vector
constexpr u32 IOPLATE_C_PressDelays = 172;    // float array of 5
constexpr u32 IOPLATE_C_ZoneCentre = 196;     // vector: world centre of the detection zone
constexpr u32 IOPLATE_C_MoveDuration = 220;   // float: seconds to sink or rise
constexpr i32 IOPLATE_C_NbTargets = 5;

// Targets of this model are told the press but never the release.
constexpr u32 IOPLATE_C_QuietModel = 0x080013DCu;
// The detection: how far the zone's list reaches, and how high above the
// plate the hero's origin must stand (his z + 1.2 above the plate's z).
constexpr i32 IOPLATE_C_NbFound = 16;
constexpr float IOPLATE_C_HeroReach = 1.2f;

extern const MOD_tdst_Model IOPLATE_gst_Model;
u8* IO_PressurePlate_Vars(AI_tdst_Instance* instance);

// Table routines.
int IO_PressurePlate_Init();
int IO_PressurePlate_Messages();
int IO_PressurePlate_Run();
int IO_PressurePlate_End();
int IO_PressurePlate_OnSave();

// The state in the owner key's factory integer: pending answers (bits 0-3),
// objects on the plate (bits 4-7, 15 for 15 or more), release request (bit
// 8), disabled (bit 9).
void IO_PressurePlate_SaveState(OBJ_tdst_GameObject* plate);
void IO_PressurePlate_RestoreState(OBJ_tdst_GameObject* plate);
