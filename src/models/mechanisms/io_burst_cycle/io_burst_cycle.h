// The burst cycle: repeated bursts of all its particle visuals, its sounds,
// a camera shake and an intensity ramp for a random burst length, each
// followed by a random pause, for a random total time or until stopped.
// Whether it runs is kept under the owner key and a running cycle starts
// again after a reload.
#pragma once
#include <cstddef>

#include "models/runtime/models.h"

struct OBJ_tdst_GameObject;

struct IOBC_tdst_Vars {
  i32 mi_RampValue;                        // +0
  float mf_TotalTime;                      // +4 seconds the cycle lasts with mi_Limited
  i32 mi_BurstDue;                         // +8
  i32 mi_Ramping;                          // +12
  i32 mi_RampStep;                         // +16
  float mf_StartDelay;                     // +20 -1 none
  i32 mi_InBurst;                          // +24
  float mf_PhaseStart;                     // +28 start of the burst or pause
  float mf_StartTime;                      // +32
  float mf_Pause;                          // +36
  i32 mi_Started;                          // +40
  float mf_Ramp;                           // +44 the intensity ramp
  float mf_BurstTime;                      // +48
  float mf_BurstMin;                       // +52
  i32 mi_SoundCount;                       // +56 non-zero burst sounds
  i32 mi_UseStartDelay;                    // +60
  float mf_StartDelayMax;                  // +64
  i32 mi_ShakeOn;                          // +68
  float mf_BurstMax;                       // +72
  float mf_ShakeSight;                     // +76
  i32 i_Unused80;                          // +80
  MOD_tdst_ObjRef ao_Visuals[10];          // +84
  i32 mi_Limited;                          // +124 stop after mf_TotalTime
  MOD_tdst_Array1<i32, 3> ai_BurstSounds;  // +128 (elements from +132)
  i32 mi_RampMax;                          // +144
  float mf_StartDelayMin;                  // +148
  i32 mk_owner;                            // +152 factory key, -1 none
  i32 mi_VisualsOn;                        // +156
  float mf_RampTime;                       // +160
  i32 mi_VisualCount;                      // +164
  MOD_tdst_Array1<i32, 3> ai_EndSounds;    // +168 (elements from +172)
  float mf_TotalTimeMin;                   // +184
  float mf_TotalTimeMax;                   // +188
  float mf_ShakeScaleMin;                  // +192
  float mf_PauseMin;                       // +196
  float mf_ShakeRoll;                      // +200
  i32 mi_StartOn;                          // +204
  i32 mi_SoundsOn;                         // +208
  float mf_RampOut;                        // +212 also the shake's ramp-out
  float mf_ShakeScaleMax;                  // +216
  i32 mi_RampOn;                           // +220
  float mf_PauseMax;                       // +224
  i32 mi_Ramp2Max;                         // +228
};
static_assert(offsetof(IOBC_tdst_Vars, ao_Visuals) == 84);
static_assert(offsetof(IOBC_tdst_Vars, mi_Limited) == 124);
static_assert(offsetof(IOBC_tdst_Vars, ai_BurstSounds) == 128);
static_assert(offsetof(IOBC_tdst_Vars, mi_RampMax) == 144);
static_assert(offsetof(IOBC_tdst_Vars, ai_EndSounds) == 168);
static_assert(offsetof(IOBC_tdst_Vars, mf_TotalTimeMin) == 184);
static_assert(offsetof(IOBC_tdst_Vars, mi_Ramp2Max) == 228);

extern const MOD_tdst_Model IOBC_gst_Model;
inline IOBC_tdst_Vars* IO_BurstCycle_Vars(AI_tdst_Instance* instance) {
  return MOD_VarsOf<IOBC_tdst_Vars>(IOBC_gst_Model, instance);
}

constexpr u32 IOBC_C_MessagesKey = 0x70000119u;
constexpr u32 IOBC_C_InitKey = 0x7000011Au;
constexpr u32 IOBC_C_RunKey = 0x7000011Du;
constexpr u32 IOBC_C_SaveKey = 0x32035ABDu;
constexpr u32 IOBC_C_OnRewindKey = 0x320702EFu;
constexpr i32 IOBC_C_RunTrack = 4;

int IO_BurstCycle_fn_Messages();
int IO_BurstCycle_fn_Init();
int IO_BurstCycle_fn_Run();
int IO_BurstCycle_fn_Save();
int IO_BurstCycle_fn_OnRewind();

void IO_BurstCycle_Setup(OBJ_tdst_GameObject* object);
void IO_BurstCycle_Start(OBJ_tdst_GameObject* object);
void IO_BurstCycle_StopAll(OBJ_tdst_GameObject* object);
void IO_BurstCycle_SaveState(OBJ_tdst_GameObject* object);
