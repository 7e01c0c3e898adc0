// The logic gate: a two-input latch. The gate receives its inputs' on and
// off messages; once every used input is on it switches on, once every one
// is off it switches off, and each switch sends a chosen message to each of
// its two outputs. A one-shot gate stops after its first switch. Nothing is
// kept over a world load.
#pragma once
#include "models/runtime/models.h"

struct OBJ_tdst_GameObject;

// Byte positions of the variables (arrays: header word, then the elements).
constexpr u32 IOGATE_C_IsOn = 0;          // int
constexpr u32 IOGATE_C_InputStates = 4;   // int[2]: 8 on, 1 off
constexpr u32 IOGATE_C_OnModes = 16;      // int[2]: per output, the message sent when switching on
constexpr u32 IOGATE_C_OffModes = 28;     // int[2]: per output, the message sent when switching off
constexpr u32 IOGATE_C_Inputs = 40;       // object[2]: 0 = input not used
constexpr u32 IOGATE_C_OneShot = 52;      // int
constexpr u32 IOGATE_C_Outputs = 56;      // object[2]
constexpr u32 IOGATE_C_Owner = 68;        // int: factory key, -1 none
constexpr i32 IOGATE_C_NbInputs = 2, IOGATE_C_NbOutputs = 2;
constexpr i32 IOGATE_C_On = 8, IOGATE_C_Off = 1;

extern const MOD_tdst_Model IOGATE_gst_Model;
u8* IO_LogicGate_Vars(AI_tdst_Instance* instance);

// Table routines.
int IO_LogicGate_fn_Init();
int IO_LogicGate_fn_Start();
int IO_LogicGate_fn_Gate();
int IO_LogicGate_fn_OnRemove();

// The sender's input (codes 1 and 2 resolved) on or off; an unknown sender
// changes nothing.
void IO_LogicGate_InputOn(OBJ_tdst_GameObject* gate, OBJ_tdst_GameObject* sender);
void IO_LogicGate_InputOff(OBJ_tdst_GameObject* gate, OBJ_tdst_GameObject* sender);
// out = 1 when every used input's state is the value.
void IO_LogicGate_AllInputsAre(OBJ_tdst_GameObject* gate, i32* out, i32 value);
// Modes 0-3: 110, 111, 2/206, 2/207 from the gate. Another mode sends the
// message left by the output before it, nothing when there is none.
void IO_LogicGate_SendOutputs(OBJ_tdst_GameObject* gate);
// Stores nothing: writes its diagnostic only.
void IO_LogicGate_SaveState(OBJ_tdst_GameObject* gate);
