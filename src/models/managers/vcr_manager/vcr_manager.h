// The rewind manager (VCR_Manager, object 0x0A000411): while the time
// recorder plays a rewind back the player steers its speed with the left
// stick and ends it by letting go of button 4; after certain events it holds
// a lock-out during which recorded time is thrown away.
#pragma once
#include <cstddef>

#include "models/runtime/models.h"
#include "platform/types.h"

struct OBJ_tdst_GameObject;

constexpr u32 VCRMGR_C_ObjectKey = 0x0A000411u;
constexpr u32 VCRMGR_C_KeyInit = 0x0A000410u, VCRMGR_C_KeyMessages = 0x24020A2Au,
              VCRMGR_C_KeyBlockCountdown = 0x3200582Fu, VCRMGR_C_KeyControl = 0x0A00040Du,
              VCRMGR_C_KeyClear = 0x3200E5F6u;
// The game-state object's rewind-control-present flag.
constexpr u32 VCRMGR_C_GsRewindPresent = 4;
constexpr u32 VCRMGR_C_EndSound1 = 0xF0030004u, VCRMGR_C_EndSound2 = 0xF0030002u;

struct VCR_Manager_tdst_Vars {
  i32 ai_Unused0[2];            // +0
  float mf_EndTime;             // +8
  float mf_RewindSpeed;         // +12
  i32 mi_Done;                  // +16
  i32 mi_EffectId;              // +20 -1 none
  float mf_StartTime;           // +24
  i32 mi_PlayerControlled;      // +28
  float mf_RewindBlockTime;     // +32 lock-out seconds
  i32 mi_ResetRecording;        // +36
  float mf_EndTime2;            // +40
  float mf_MaxTime;             // +44
};
static_assert(offsetof(VCR_Manager_tdst_Vars, mf_RewindBlockTime) == 32);
static_assert(sizeof(VCR_Manager_tdst_Vars) == 48);

extern const MOD_tdst_Model VCR_gst_ManagerModel;
inline VCR_Manager_tdst_Vars* VCR_Manager_Vars(AI_tdst_Instance* instance) {
  return MOD_VarsOf<VCR_Manager_tdst_Vars>(VCR_gst_ManagerModel, instance);
}

int VCR_Manager_fn_Init();
int VCR_Manager_fn_Messages();
int VCR_Manager_fn_BlockCountdown();
int VCR_Manager_fn_Control();
int VCR_Manager_fn_Clear();

// Creates the rewind's full-screen effect (type 26) on the object.
void VCR_Manager_Create(OBJ_tdst_GameObject* manager);
// Starts a rewind of the seconds (0: 10 s) unless one plays (out 0): the
// voices stopped and the other sounds paused, the start sounds, the speed
// 0.01, the effect, the recorder's rewind and the control routine on track 2.
// The hero passes 1 for a rewind the player steers; reset drops the recorded
// span when the rewind ends.
void VCR_Manager_StartRewind(OBJ_tdst_GameObject* manager, float seconds, i32 playerControlled, i32 resetRecording,
                             i32* out);
// 1 while the lock-out is above 0.2 s; else the actor manager's byte 688 as 0/1.
void VCR_Manager_IsRewindBlocked(OBJ_tdst_GameObject* manager, i32* out);
