// The sequence object: a mechanism that plays a sequence of objects handled
// by their modes and sounds once it is started.
#pragma once
#include "models/runtime/models.h"

struct OBJ_tdst_GameObject;

// Byte positions of the sequence's variables.
constexpr u32 IOSEQ_C_Started = 0;  // int: b_Started
constexpr u32 IOSEQ_C_Blocked = 4;  // int: b_Blocked
// The function the sequence's track 2 runs once started.
constexpr u32 IOSEQ_C_KeyRun = 0x320028A8u;

extern const MOD_tdst_Model IOSEQ_gst_Model;

// Starts the sequence once: nothing when it started already or is blocked.
void IO_SequenceStart(OBJ_tdst_GameObject* object);
