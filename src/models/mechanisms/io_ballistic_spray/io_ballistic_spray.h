// The ballistic spray: throws a row of up to 50 copies of a template object
// into the air in cycles. The copies are spread along the spray's own X axis
// over a random width, each with a random yaw, pitch and speed, and fly on
// ballistic curves under a scaled gravity for a fixed time; after a random
// pause they are thrown again, a random number of times or without end. The
// copies are made once and reused.
#pragma once
#include <cstddef>

#include "models/runtime/models.h"

struct OBJ_tdst_GameObject;

constexpr i32 IOSPRAY_C_MaxCopies = 50;

struct IOSPRAY_tdst_Vars {
  i32 mi_Launching;                                          // +0 1 while batches are being placed
  i32 mi_Next;                                               // +4 next copy to place
  MOD_tdst_Array2<float, IOSPRAY_C_MaxCopies, 2> af_Speed;  // +8 (0, i) horizontal, (1, i) vertical
  MOD_tdst_Array1<MATH_tdst_Vector, IOSPRAY_C_MaxCopies> av_Direction;  // +416 horizontal unit direction
  float mf_LaunchTime;                                                   // +1020 the last batch's time
  i32 mi_Flying;                                                         // +1024
  i32 mi_Cycles;                                                         // +1028 cycles done
  i32 mi_CycleLimit;                                                     // +1032 -1 endless
  MOD_tdst_Array1<MATH_tdst_Vector, IOSPRAY_C_MaxCopies> av_Start;      // +1036 start positions
  i32 mi_CyclesMax;                                                      // +1640
  i32 mi_Count;                                                          // +1644 copies, at most 50
  i32 mi_SoundEnd;                                                       // +1648 at the end of a flight
  i32 mi_SoundLaunch;                                                    // +1652 with the last batch
  float mf_WaitMin;                                                      // +1656 pause between cycles
  float mf_FlightTime;                                                   // +1660 seconds
  float mf_SpeedMin;                                                     // +1664
  float mf_SpeedMax;                                                     // +1668
  MOD_tdst_ObjRef mo_Template;                                           // +1672 object copied
  float mf_WaitMax;                                                      // +1676
  float mf_PitchMax;                                                     // +1680 degrees
  float mf_YawMin;                                                       // +1684 degrees
  float mf_WidthMin;                                                     // +1688
  float mf_WidthMax;                                                     // +1692
  i32 mi_CyclesMin;                                                      // +1696
  i32 i_Unused1700;                                                      // +1700
  MOD_tdst_Table<MOD_tdst_ObjRef, IOSPRAY_C_MaxCopies> ao_Copies;       // +1704
  float mf_YawMax;                                                       // +1904 degrees
  float mf_PitchMin;                                                     // +1908 degrees
  float mf_Gravity;                                                      // +1912 times 9.81
  i32 mi_Endless;                                                        // +1916
};
static_assert(offsetof(IOSPRAY_tdst_Vars, af_Speed) == 8);
static_assert(offsetof(IOSPRAY_tdst_Vars, av_Direction) == 416);
static_assert(offsetof(IOSPRAY_tdst_Vars, mf_LaunchTime) == 1020);
static_assert(offsetof(IOSPRAY_tdst_Vars, av_Start) == 1036);
static_assert(offsetof(IOSPRAY_tdst_Vars, mi_CyclesMax) == 1640);
static_assert(offsetof(IOSPRAY_tdst_Vars, mo_Template) == 1672);
static_assert(offsetof(IOSPRAY_tdst_Vars, mi_CyclesMin) == 1696);
static_assert(offsetof(IOSPRAY_tdst_Vars, ao_Copies) == 1704);
static_assert(offsetof(IOSPRAY_tdst_Vars, mf_YawMax) == 1904);
static_assert(offsetof(IOSPRAY_tdst_Vars, mi_Endless) == 1916);
static_assert(sizeof(IOSPRAY_tdst_Vars) == 1920);

extern const MOD_tdst_Model IOSPRAY_gst_Model;
inline IOSPRAY_tdst_Vars* IO_BallisticSpray_Vars(AI_tdst_Instance* instance) {
  return MOD_VarsOf<IOSPRAY_tdst_Vars>(IOSPRAY_gst_Model, instance);
}

constexpr u32 IOSPRAY_C_InitKey = 0x7000026Au;
constexpr u32 IOSPRAY_C_OnRemoveKey = 0x700013A9u;
constexpr u32 IOSPRAY_C_RunKey = 0x70000270u;
constexpr u32 IOSPRAY_C_CreateCopiesKey = 0x7000027Cu;
constexpr i32 IOSPRAY_C_Track = 2;
constexpr i32 IOSPRAY_C_RemovedEvent = 6;
// The node slot of the pause between two cycles.
constexpr i32 IOSPRAY_C_PauseSlot = 7;

int IO_BallisticSpray_fn_Init();
int IO_BallisticSpray_fn_OnRemove();
int IO_BallisticSpray_fn_Run();
int IO_BallisticSpray_fn_CreateCopies();

// Places the next batch of at most 5 copies; the last batch starts the
// flight clock.
void IO_BallisticSpray_LaunchBatch(OBJ_tdst_GameObject* spray);
// Moves every copy along its curve for the time since the last batch.
void IO_BallisticSpray_Fly(OBJ_tdst_GameObject* spray);
