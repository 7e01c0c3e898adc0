// The video trigger: on its chosen message it plays a full-screen video of
// a kind and number (or hands four cinematics to the game-state and Global
// objects), and on the next frame tells up to two objects it is over.
#pragma once
#include "models/runtime/models.h"

constexpr u32 IOVIDEO_C_VideoTens = 0;       // int: 0 disables the trigger
constexpr u32 IOVIDEO_C_TriggerMessage = 4;  // int: id low 16 bits, kind high 16 bits (0 any)
constexpr u32 IOVIDEO_C_EndMessage = 8;      // int: id low 16 bits, kind high 16 bits
constexpr u32 IOVIDEO_C_TriggerAtStart = 12; // int
constexpr u32 IOVIDEO_C_EndReceiverA = 20;   // object
constexpr u32 IOVIDEO_C_EndReceiverB = 24;   // object
constexpr u32 IOVIDEO_C_VideoUnits = 28;     // int
constexpr u32 IOVIDEO_C_Played = 32;         // int
constexpr u32 IOVIDEO_C_VideoKind = 36;      // int

constexpr u32 IOVIDEO_C_KeyRun = 0x320036C3u, IOVIDEO_C_KeyActivate = 0x320036C6u, IOVIDEO_C_KeyInit = 0x320036C7u;
// Where the cinematics run by the engine go: the game-state object's
// variable 264 (numbers 10, 110 and 820) and the Global object's 516 (830).
constexpr u32 IOVIDEO_C_GameStateKey = 0xCC00008Eu, IOVIDEO_C_GameStateVar = 264;
constexpr u32 IOVIDEO_C_GlobalKey = 0x4E000254u, IOVIDEO_C_GlobalVar = 516;

extern const MOD_tdst_Model IOVIDEO_gst_Model;

int IO_VideoTrigger_Run();
int IO_VideoTrigger_Activate();
int IO_VideoTrigger_Init();
