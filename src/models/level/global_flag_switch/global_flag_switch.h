// The global flag switch: one routine that raises bit 0 of the global flag
// object's flag word.
#pragma once
#include "models/runtime/models.h"

constexpr u32 GLOBALFLAGSWITCH_C_SetKey = 0x3200e5c5u;
constexpr u32 GLOBALFLAGSWITCH_C_GlobalKey = 0x4e000254u;

int GlobalFlagSwitch_Set();
