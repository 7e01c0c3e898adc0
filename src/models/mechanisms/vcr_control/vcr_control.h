// The rewind lock-out procedures that other models call with the rewind
// manager object, and the VCR_Control model: an end listener of a scripted
// path that, on message 110, moves the hero to a destination, suspends him,
// locks rewinding out for 20 seconds and fires its follow-up messages,
// sounds and music.
#pragma once
#include <cstddef>

#include "models/runtime/models.h"
#include "platform/types.h"

struct OBJ_tdst_GameObject;

constexpr u32 VCRCTL_C_KeyOnMessage = 0x33001316u, VCRCTL_C_KeyActivate = 0x33001319u,
              VCRCTL_C_KeyRegister = 0x3300131Au, VCRCTL_C_KeyTeleport = 0x3300131Cu;
constexpr u32 VCRCTL_C_PathKey = 0x3C0014A9u, VCRCTL_C_DelayedTargetKey = 0x320031FAu;

struct VCR_Control_tdst_Vars {
  MOD_tdst_ObjRef mo_MessageObject;             // +0 object field of the delayed message
  MOD_tdst_ObjRef mo_NotifyObject;              // +4 receives message 110 (0 none)
  i32 mi_HeroMessageValue;                      // +8
  float mf_TriggerTime;                         // +12 game time message 110 arrived
  i32 mi_HubMessageValue;                       // +16 -1 none
  MOD_tdst_ObjRef mo_Breakable;                 // +20 staged breakable to break (0 none)
  MOD_tdst_Array1<u32, 5> ak_Sounds;            // +24 sounds or music (0 none)
  MOD_tdst_ObjRef mo_Destination;               // +48 where the hero is put (0 once used)
  i32 mi_DelayedMessageValue;                   // +52
  i32 i_Unused56;                               // +56
  MOD_tdst_Array1<i32, 5> ai_SoundModes;        // +60 1 or 2 a play mode, else a music slot
};
static_assert(offsetof(VCR_Control_tdst_Vars, mo_Destination) == 48);
static_assert(offsetof(VCR_Control_tdst_Vars, ai_SoundModes) == 60);
static_assert(sizeof(VCR_Control_tdst_Vars) == 84);

extern const MOD_tdst_Model VCR_gst_ControlModel;
inline VCR_Control_tdst_Vars* VCR_Control_Vars(AI_tdst_Instance* instance) {
  return MOD_VarsOf<VCR_Control_tdst_Vars>(VCR_gst_ControlModel, instance);
}

// Table routines (rows 3-6 of the model link table).
int VCR_Control_fn_OnMessage();
int Shared_ActivateMessages();
int VCR_Control_fn_Register();
int VCR_Control_fn_Teleport();

// Lock-out procedures on the rewind manager object. Both end the hero's
// time effects. Raise only lengthens the lock-out (0 never changes it) and
// then empties the recorded time; Set replaces it (a negative value is
// reported, stored, and counts as none).
void VCR_Control_RaiseAvailableTime(OBJ_tdst_GameObject* controller, float seconds);
void VCR_Control_SetAvailableTime(OBJ_tdst_GameObject* controller, float seconds);
