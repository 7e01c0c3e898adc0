// The multi-object mover: switched on, it moves up to five objects
// together, each sliding a distance along one of its own axes or turning an
// angle about an axis over its own duration, with start and end sounds and
// optional stamps into the navigation grid. A repeatable mover moves them one
// more step at each activation. Which objects moved, the step count and the
// finished flag are kept under the owner key; a load puts the objects
// straight into their moved places.
#pragma once
#include "models/runtime/models.h"

struct OBJ_tdst_GameObject;

// Byte positions of the variables: arrays of 5 (header word, then element i
// at base + 4 + size x i; size 12 for vectors, 4 otherwise).
constexpr u32 IOMOVER_C_Progress = 0;          // float[5]: progress 0..1 reached so far
constexpr u32 IOMOVER_C_StartTime = 24;        // float
constexpr u32 IOMOVER_C_Finished = 28;         // int
constexpr u32 IOMOVER_C_States = 32;           // int[5]: 2 about to start, 16 moving, 8 arrived
constexpr u32 IOMOVER_C_Steps = 56;            // int: repeated activations
constexpr u32 IOMOVER_C_MotionKinds = 60;      // int[5]: 0 slide, 1 turn
constexpr u32 IOMOVER_C_GridStampA = 84;       // int[5]
constexpr u32 IOMOVER_C_GridValuesB = 108;     // int[5]
constexpr u32 IOMOVER_C_Durations = 132;       // float[5]
constexpr u32 IOMOVER_C_EndSoundModes = 156;   // int[5]
constexpr u32 IOMOVER_C_Axes = 180;            // int[5]: 1, 2, 3 local X, Y, Z; negative the opposite way
constexpr u32 IOMOVER_C_Distances = 204;       // float[5]
constexpr u32 IOMOVER_C_Movers = 228;          // object[5]
constexpr u32 IOMOVER_C_GridStampB = 252;      // int[5]
constexpr u32 IOMOVER_C_Repeatable = 276;      // int
constexpr u32 IOMOVER_C_Angles = 280;          // float[5]: degrees in the data, radians after set-up
constexpr u32 IOMOVER_C_StartSoundsB = 304;    // sound[5]
constexpr u32 IOMOVER_C_EndSounds = 328;       // sound[5]
constexpr u32 IOMOVER_C_Owner = 352;           // int: factory key, -1 none
constexpr u32 IOMOVER_C_StartSoundModesA = 356;// int[5]
constexpr u32 IOMOVER_C_GridValuesA = 380;     // int[5]
constexpr u32 IOMOVER_C_StartSoundsA = 404;    // sound[5]
constexpr u32 IOMOVER_C_StartPositions = 428;  // vector[5]
constexpr u32 IOMOVER_C_StartSoundModesB = 492;// int[5]
constexpr u32 IOMOVER_C_CollisionOnStart = 516;// int[5]
constexpr u32 IOMOVER_C_AxisVectors = 540;     // vector[5]: unit slide direction, or turn axis
constexpr u32 IOMOVER_C_KeepPlaceOnLoad = 604; // int
constexpr i32 IOMOVER_C_NbMovers = 5;
constexpr i32 IOMOVER_C_Waiting = 2, IOMOVER_C_Moving = 16, IOMOVER_C_Arrived = 8;

extern const MOD_tdst_Model IOMOVER_gst_Model;
u8* IO_MultiMover_Vars(AI_tdst_Instance* instance);

// Table routines.
int IO_MultiMover_fn_Init();
int IO_MultiMover_fn_Restore();
int IO_MultiMover_fn_Listen();
int IO_MultiMover_fn_Move();
int IO_MultiMover_fn_Save();

// The factory integer: bit 5 - i for each moved object i, 0x20000000 for
// one step, 0x10000000 for two, 0x40000000 when finished.
void IO_MultiMover_LoadState(OBJ_tdst_GameObject* mover);
void IO_MultiMover_SaveState(OBJ_tdst_GameObject* mover);
