// The state switch: a small switch that a configured message moves one step
// through its actions, 0 -> 1 -> 2 (a rest), then 2 -> 3 -> 4 (the end).
// States 1 and 3 play actions 1 and 3 to their end before the switch takes
// the rest pose of the next state. The state is kept under the owner key so
// that a reloaded level shows the switch as it was left.
#pragma once
#include "models/runtime/models.h"

struct OBJ_tdst_GameObject;

// Byte positions of the switch's variables.
constexpr unsigned IOSTATESWITCH_C_State = 0;  // int: 0 to 4
constexpr unsigned IOSTATESWITCH_C_StepMessage = 4;  // int: selector (low 16 bits id, high 16 bits type)
constexpr unsigned IOSTATESWITCH_C_Owner = 8;  // key: factory record, -1 none

// Keys of the switch's functions.
constexpr u32 IOSTATESWITCH_C_OnMessage = 0x3200E5DCu, IOSTATESWITCH_C_Step = 0x3200E5E5u;

extern const MOD_tdst_Model IOSTATESWITCH_gst_Model;
u8* IO_StateSwitch_Vars(AI_tdst_Instance* instance);

// Table routines (rows 95 and 97-99 of the model link table).
int IO_StateSwitch_fn_OnMessage();
int IO_StateSwitch_fn_Init();
int IO_StateSwitch_fn_Save();
int IO_StateSwitch_fn_Step();

// Stores the state under the owner key; a moving switch is put at (and
// stored as) the state it is moving to.
void IO_StateSwitch_SaveState(OBJ_tdst_GameObject* object);
// Takes back the state stored under the owner key, with its action; without
// an owner key, a diagnostic and the state stays.
void IO_StateSwitch_LoadState(OBJ_tdst_GameObject* object);

// Whether the message matches the selector: its id is the selector's low 16
// bits and, for a selector of 0x10000 or more, its type the high 16 bits.
bool IO_MessageMatchesSelector(const AI_tdst_Message& message, i32 selector);
// The load step the small switches share: without an owner key a
// diagnostic; else, when the key's record exists and holds an integer, the
// state variable takes it and the object plays that action. Nothing for an
// object whose variables do not bind to the model.
void IO_LoadSwitchState(OBJ_tdst_GameObject* object, const MOD_tdst_Model& model, u32 stateAt, u32 ownerAt);
