// Paired actions: two objects that play the same action together. Running,
// whenever the first object's action has finished both get a new random
// action 0..3, never the one just played; a stop request takes effect when
// the first object's action item changes, and leaves both on action 4.
#pragma once
#include "models/runtime/models.h"

constexpr u32 IOPAIR_C_Running = 0;      // int
constexpr u32 IOPAIR_C_LastItem = 4;     // int: the first object's action item at the last run (-1 none)
constexpr u32 IOPAIR_C_StopRequest = 8;  // int
constexpr u32 IOPAIR_C_Stopped = 12;     // int
constexpr u32 IOPAIR_C_Action = 16;      // int: the action both play
constexpr u32 IOPAIR_C_Second = 20;      // object
constexpr u32 IOPAIR_C_StartOn = 28;     // int
constexpr u32 IOPAIR_C_First = 32;       // object
constexpr i32 IOPAIR_C_StopAction = 4;

extern const MOD_tdst_Model IOPAIR_gst_Model;

int IO_PairedActions_fn_Init();
int IO_PairedActions_fn_MessagesOn();
int IO_PairedActions_fn_Messages();
int IO_PairedActions_fn_Play();
