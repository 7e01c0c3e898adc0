// Storage of a container world's broad phase: three sorted axes of interval
// ends over at most 1024 objects, with a bit per object pair and axis.
#pragma once
#include "base/math/math.h"
#include "platform/types.h"

struct OBJ_tdst_GameObject;
struct WOR_tdst_World;

constexpr u32 COL_C_BroadPhaseSlots = 1024;
constexpr u32 COL_C_BroadPhaseEntries = 2 * COL_C_BroadPhaseSlots;
constexpr u32 COL_C_BroadPhaseWorkSize = 6152;
// One bit per unordered pair of slots.
constexpr u32 COL_C_PairBitBytes = COL_C_BroadPhaseSlots * (COL_C_BroadPhaseSlots - 1) / 2 / 8;
static_assert(COL_C_PairBitBytes == 65472);

// Kind flags of an interval end.
constexpr u8 COL_C_BP_LowerEnd = 0x01;
constexpr u8 COL_C_BP_UpperEnd = 0x02;
constexpr u8 COL_C_BP_Sphere = 0x08;
constexpr u8 COL_C_BP_Box = 0x10;

struct COL_tdst_BroadPhaseEntry {
  OBJ_tdst_GameObject* pst_Object;
  i16 w_Slot;
  u8 uc_Kind;
  const float* pf_Source;  // the coordinate the end follows
  float f_Value;
};

struct COL_tdst_BroadPhaseAxis {
  COL_tdst_BroadPhaseEntry* dst_Entries;  // COL_C_BroadPhaseEntries
  u32 aul_PairBits[COL_C_PairBitBytes / 4];
};

struct COL_tdst_BroadPhase {
  u16 uw_NbIntervals;  // two per object
  void* p_Work;        // COL_C_BroadPhaseWorkSize zeroed bytes
  COL_tdst_BroadPhaseAxis* apst_Axis[3];
  OBJ_tdst_GameObject* apst_Slots[COL_C_BroadPhaseSlots];  // null = free
};

void COL_BroadPhase_Create(WOR_tdst_World* world);
void COL_BroadPhase_Reset(WOR_tdst_World* world);
void COL_BroadPhase_Free(WOR_tdst_World* world);
void COL_BroadPhase_InsertBox(COL_tdst_BroadPhase* bp, OBJ_tdst_GameObject* object, MATH_tdst_Vector* min,
                              MATH_tdst_Vector* max);
void COL_BroadPhase_InsertSphere(COL_tdst_BroadPhase* bp, OBJ_tdst_GameObject* object);
// Bit number of the pair (a, b), a != b, in a pair table.
u32 COL_BroadPhase_PairBit(u32 a, u32 b);
// Takes an object out of the world's broad phase.
void COL_BroadPhase_RemoveObject(WOR_tdst_World* world, OBJ_tdst_GameObject* object);
