// The one-way door: opens once, by playing its opening action, and keeps a
// collision object closed until then. Its opened state is kept under its
// owner key; it may add a value to a rectangle of the navigation grid.
#pragma once
#include "models/runtime/models.h"

struct OBJ_tdst_GameObject;

constexpr u32 IOONEWAY_C_Blocker = 0;    // object: the collision object held closed
constexpr u32 IOONEWAY_C_Opening = 4;    // int
constexpr u32 IOONEWAY_C_UseGrid = 12;   // int
constexpr u32 IOONEWAY_C_Owner = 16;     // int: factory key, -1 none
constexpr u32 IOONEWAY_C_Open = 20;      // int: saved
constexpr u32 IOONEWAY_C_GridMin = 24;   // vector
constexpr u32 IOONEWAY_C_GridMax = 36;   // vector
constexpr u32 IOONEWAY_C_GridValue = 48; // int
// The door's actions: closed, opening, open.
constexpr i32 IOONEWAY_C_ActionClosed = 0, IOONEWAY_C_ActionOpening = 1, IOONEWAY_C_ActionOpen = 2;

extern const MOD_tdst_Model IOONEWAY_gst_Model;

int IO_OneWayDoor_fn_Messages();
int IO_OneWayDoor_fn_Init();
int IO_OneWayDoor_fn_GridBlock();
int IO_OneWayDoor_fn_Open();
int IO_OneWayDoor_fn_Save();

void IO_OneWayDoor_LoadState(OBJ_tdst_GameObject* door);
void IO_OneWayDoor_SaveState(OBJ_tdst_GameObject* door);
