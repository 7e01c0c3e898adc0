// The two-channel message relay: off messages (type 207) become stop
// messages (111), types 239 and 240 become start messages (110), and each
// goes from the relay to the target of the channel whose source sent it.
// Also the row that evaluates and keeps nothing.
#pragma once
#include "models/runtime/models.h"

constexpr u32 IORELAY_C_TargetA = 4;   // object
constexpr u32 IORELAY_C_TargetB = 8;   // object
constexpr u32 IORELAY_C_SourceA = 16;  // object
constexpr u32 IORELAY_C_SourceB = 20;  // object

constexpr u32 IORELAY_C_KeyMessages = 0x700003D7u, IORELAY_C_KeyInit = 0x700003DAu, IORELAY_C_KeyNoEffect = 0x32002BDFu;

extern const MOD_tdst_Model IORELAY_gst_Model;

int IO_MessageRelay_fn_Messages();
// Evaluates an angle of one of its vectors and keeps nothing.
int IO_NoEffect_fn_Run();
