// The breakable obstacle: blocks the navigation-grid cell under it and is
// registered with the hub as a breakable until a hit, a break message or the
// hub's segment test breaks it for good. A broken obstacle frees its cell,
// plays its break modifier and sound, and disappears three seconds later.
// The broken state is saved under the owner key.
#pragma once
#include "models/runtime/models.h"

struct OBJ_tdst_GameObject;

// Byte positions of the obstacle's variables.
constexpr u32 IOBREAK_C_BreakTime = 0;    // float: game time of breaking, 0 whole
constexpr u32 IOBREAK_C_BreakParamA = 4;  // float
constexpr u32 IOBREAK_C_BreakParamB = 8;  // float
constexpr u32 IOBREAK_C_SizeClass = 20;   // int: 0-11
constexpr u32 IOBREAK_C_BreakParamC = 24; // float
constexpr u32 IOBREAK_C_CellBlocked = 28; // int
constexpr u32 IOBREAK_C_Owner = 44;       // int: factory key, -1 none
constexpr u32 IOBREAK_C_BreakSound = 60;  // int: sound event

// The hub's registry type of breakables and the grid value of a blocked cell.
constexpr i32 IOBREAK_C_HubType = 10;
constexpr i32 IOBREAK_C_CellValue = 32;

extern const MOD_tdst_Model IOBREAK_gst_Model;
u8* IO_Breakable_Vars(AI_tdst_Instance* instance);

// Table routines.
int IO_Breakable_HandleMessages();
int IO_Breakable_Init();
int IO_Breakable_SyncState();
int IO_Breakable_Vanish();
int IO_Breakable_Leave();
int IO_Breakable_Save();

// Breaks the object (the hub's segment test): nothing when already broken.
void IO_Breakable_fn_Break(OBJ_tdst_GameObject* object);
void IO_Breakable_fn_IsBroken(OBJ_tdst_GameObject* object, i32* out);
void IO_Breakable_fn_SetBroken(OBJ_tdst_GameObject* object);
void IO_Breakable_fn_BlockGridCell(OBJ_tdst_GameObject* object);
void IO_Breakable_fn_FreeGridCell(OBJ_tdst_GameObject* object);
void IO_Breakable_fn_SaveState(OBJ_tdst_GameObject* object);
void IO_Breakable_fn_RestoreState(OBJ_tdst_GameObject* object);
