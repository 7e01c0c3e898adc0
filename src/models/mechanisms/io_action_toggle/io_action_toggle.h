// The action toggle: a small switch that plays action 1 on its on message
// and action 2 on its off message; its rest poses are actions 3 (on) and 0
// (off). A toggle already turning or turned the asked way ignores the
// message. The state is kept under the owner key.
#pragma once
#include "models/runtime/models.h"

struct OBJ_tdst_GameObject;

// Byte positions of the toggle's variables.
constexpr unsigned IOACTIONTOGGLE_C_State = 0;  // int: 0 off, 1 turning on, 2 turning off, 3 on
constexpr unsigned IOACTIONTOGGLE_C_OffMessage = 4;  // int: selector (low 16 bits id, high 16 bits type)
constexpr unsigned IOACTIONTOGGLE_C_OnMessage = 8;   // int: selector
constexpr unsigned IOACTIONTOGGLE_C_Owner = 12;      // key: factory record, -1 none

// Key of the toggle's message function.
constexpr u32 IOACTIONTOGGLE_C_OnMessageFunction = 0x3200E601u;

extern const MOD_tdst_Model IOACTIONTOGGLE_gst_Model;
u8* IO_ActionToggle_Vars(AI_tdst_Instance* instance);

// Table routines (rows 100, 102 and 103 of the model link table).
int IO_ActionToggle_fn_OnMessage();
int IO_ActionToggle_fn_Init();
int IO_ActionToggle_fn_Save();

// Stores the state under the owner key; a moving toggle is put at (and
// stored as) the state it is moving to.
void IO_ActionToggle_SaveState(OBJ_tdst_GameObject* object);
// Takes back the state stored under the owner key, with its action; without
// an owner key, a diagnostic and the state stays.
void IO_ActionToggle_LoadState(OBJ_tdst_GameObject* object);
