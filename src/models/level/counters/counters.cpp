// The counters.
#include "models/level/counters/counters.h"

namespace {
// Sixteen ints packed without gaps, so counter i lies at byte 4 * i: counter 5 at 20, the last at
// 60. Counters_Tick relies on this spacing instead of reading the table.
constexpr MOD_tdst_VarLayout kLayout[] = {
    {0, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ai_Counters0"},   {4, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ai_Counters1"},
    {8, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ai_Counters2"},   {12, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ai_Counters3"},
    {16, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ai_Counters4"},  {20, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ai_Counters5"},
    {24, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ai_Counters6"},  {28, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ai_Counters7"},
    {32, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ai_Counters8"},  {36, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ai_Counters9"},
    {40, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ai_Counters10"}, {44, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ai_Counters11"},
    {48, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ai_Counters12"}, {52, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ai_Counters13"},
    {56, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ai_Counters14"}, {60, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ai_Counters15"},
};
}  // namespace

// The last value must equal the number of rows in kLayout, since the tick also loops up to it.
const MOD_tdst_Model COUNTERS_gst_Model = {"Counters", kLayout, COUNTERS_C_Nb};

int Counters_Tick() {
  u8* v = MOD_VarsOf<u8>(COUNTERS_gst_Model, AI_gpst_CurrentInstance);
  // An instance whose variables do not bind is left alone, and the routine still reports done.
  if (!v) return MOD_C_Done;
  // Each counter is read, raised by one and written back.
  for (u32 i = 0; i < static_cast<u32>(COUNTERS_C_Nb); ++i) MOD_SetInt(v, 4 * i, MOD_GetInt(v, 4 * i) + 1);
  return MOD_C_Done;
}
