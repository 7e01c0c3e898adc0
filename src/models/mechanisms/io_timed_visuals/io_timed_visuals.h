// Timed visuals: up to ten particle visuals switched on one after another,
// each after its own delay from the trigger, with one camera shake and one
// timed-queue entry. Whether it runs is kept under the owner key and a
// running sequence starts again after a reload. The visual switches and the
// shared load step are used by the burst cycle too.
#pragma once
#include <cstddef>

#include "models/runtime/models.h"

struct OBJ_tdst_GameObject;

struct IOTV_tdst_Vars {
  i32 mi_QueuePending;                  // +0 the queue entry is still to be added
  float mf_StartTime;                   // +4 game time of the trigger
  i32 i_Unused8;                        // +8
  i32 ai_Done[10];                      // +12 visual i is on
  i32 i_Unused52;                       // +52
  MOD_tdst_ObjRef ao_Visuals[10];       // +56
  MOD_tdst_Array1<float, 10> af_Delay;  // +96 (elements from +100) seconds after the trigger
  float mf_ShakeSight;                  // +140
  float mf_ShakeRoll;                   // +144
  i32 mi_NoVisuals;                     // +148 the object itself is the visual
  i32 mk_owner;                         // +152 factory key, -1 none
  float mf_ShakeRampIn;                 // +156
  i32 mi_Count;                         // +160 non-empty visuals
  i32 mi_Remaining;                     // +164 visuals still off
  i32 mi_Running;                       // +168
  i32 mi_Retrigger;                     // +172 a trigger while running starts again
  float mf_Duration;                    // +176 shake and queue-entry time, 0 none
  i32 mi_ShakePending;                  // +180
  float mf_ShakeRampOut;                // +184
  i32 mi_QueueValue;                    // +188 0 none, else 101-255
};
static_assert(offsetof(IOTV_tdst_Vars, ai_Done) == 12);
static_assert(offsetof(IOTV_tdst_Vars, ao_Visuals) == 56);
static_assert(offsetof(IOTV_tdst_Vars, af_Delay) == 96);
static_assert(offsetof(IOTV_tdst_Vars, mf_ShakeSight) == 140);
static_assert(offsetof(IOTV_tdst_Vars, mi_QueueValue) == 188);

extern const MOD_tdst_Model IOTV_gst_Model;
inline IOTV_tdst_Vars* IO_TimedVisuals_Vars(AI_tdst_Instance* instance) {
  return MOD_VarsOf<IOTV_tdst_Vars>(IOTV_gst_Model, instance);
}

constexpr u32 IOTV_C_MessagesKey = 0x700000B8u;
constexpr u32 IOTV_C_InitKey = 0x700000BBu;
constexpr u32 IOTV_C_RunKey = 0x700000BCu;
constexpr u32 IOTV_C_SaveKey = 0x32035ABBu;
constexpr u32 IOTV_C_OnRewindKey = 0x320702F1u;
constexpr u32 IOTV_C_CameraKey = 0xCC000403u;
constexpr u32 IOTV_C_QueueKey = 0x320031FAu;
constexpr i32 IOTV_C_RunTrack = 4;

int IO_TimedVisuals_fn_Messages();
int IO_TimedVisuals_fn_Init();
int IO_TimedVisuals_fn_Run();
int IO_TimedVisuals_fn_Save();
int IO_TimedVisuals_fn_OnRewind();

// The visual on, with the pending shake and queue entry.
void IO_TimedVisuals_SwitchOn(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* visual);
void IO_TimedVisuals_SaveState(OBJ_tdst_GameObject* object);

// The type-11 graphic object of a level object: on, off, and made ready
// (off and refreshed).
void IO_Visual_On(OBJ_tdst_GameObject* visual);
void IO_Visual_Off(OBJ_tdst_GameObject* visual);
void IO_Visual_Prepare(OBJ_tdst_GameObject* visual);
// With an owner key whose saved integer has bit 0 set, the object sends
// itself message 110.
void IO_Visuals_LoadState(OBJ_tdst_GameObject* object, i32 owner);
// The owner key's saved integer: 1 while the run function is on track 4.
void IO_Visuals_SaveRunning(i32 owner, AI_tdst_Function* run);
