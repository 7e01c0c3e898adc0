// Sixteen counters that go up by one on every run.
#pragma once
#include "models/runtime/models.h"

constexpr u32 COUNTERS_C_KeyTick = 0x32000F52u;
constexpr i32 COUNTERS_C_Nb = 16;
extern const MOD_tdst_Model COUNTERS_gst_Model;

int Counters_Tick();
