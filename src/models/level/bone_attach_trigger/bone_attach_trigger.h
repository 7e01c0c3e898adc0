// The bone attach trigger: on its trigger message it hangs two objects on
// two bones of a skeleton object, turns a third object half a turn, passes
// message 110 on and locks up to two rotating levers where they stand.
#pragma once
#include <cstddef>

#include "models/runtime/models.h"

struct BoneAttachTrigger_tdst_Vars {
  MOD_tdst_ObjRef o_Skeleton;                     // +0 carries the attached objects; told 110
  MOD_tdst_Array1<MOD_tdst_ObjRef, 2> ao_Levers;  // +4 (+8, +12) levers locked; a null entry ends the list
  MOD_tdst_Array1<i32, 2> ai_BoneChannels;        // +16 (+20, +24) channels of the two bones
  MOD_tdst_ObjRef o_Turned;                       // +28 turned half a turn about the world Z axis
  MOD_tdst_ObjRef o_Notify;                       // +32 told 110
  MOD_tdst_Array1<MOD_tdst_ObjRef, 2> ao_Attached;  // +36 (+40, +44) hung on the bones
};
static_assert(offsetof(BoneAttachTrigger_tdst_Vars, ai_BoneChannels) == 16);
static_assert(offsetof(BoneAttachTrigger_tdst_Vars, o_Turned) == 28);
static_assert(offsetof(BoneAttachTrigger_tdst_Vars, ao_Attached) == 36);

extern const MOD_tdst_Model BONEATTACHTRIGGER_gst_Model;
inline BoneAttachTrigger_tdst_Vars* Bone_Attach_Trigger_Vars(AI_tdst_Instance* instance) {
  return MOD_VarsOf<BoneAttachTrigger_tdst_Vars>(BONEATTACHTRIGGER_gst_Model, instance);
}

constexpr u32 BONEATTACHTRIGGER_C_MessagesKey = 0x700000d9u;
constexpr u32 BONEATTACHTRIGGER_C_InitKey = 0x700000dbu;

int Bone_Attach_Trigger_Messages();
int Bone_Attach_Trigger_Init();
