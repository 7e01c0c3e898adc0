// The fly camera (CAM_FlyCam): an object attached to a world view and flown
// with a pad, for looking around a level freely.
#pragma once
#include <cstddef>

#include "models/runtime/models.h"
#include "platform/types.h"

// Keys of the model's AI functions.
constexpr u32 CAM_C_KeyFlyCamFly = 0x0300203du, CAM_C_KeyFlyCamInit = 0x03002045u;

// The variable block (byte positions fixed by the model's variables file).
struct CAM_FlyCam_tdst_Vars {
  float mf_MoveSpeed;  // +0 move speed, units per second
  i32 mi_Pad;  // +4 pad that steers the camera
  float mf_TurnSpeed;  // +8 turn speed, radians per second
  float mf_FieldOfView;  // +12 field of view given to the view at start
  i32 mi_View;  // +16 world view the object is attached to
};
static_assert(offsetof(CAM_FlyCam_tdst_Vars, mf_FieldOfView) == 12);
static_assert(sizeof(CAM_FlyCam_tdst_Vars) == 20);

extern const MOD_tdst_Model CAM_gst_FlyCamModel;
inline CAM_FlyCam_tdst_Vars* CAM_FlyCam_Vars(AI_tdst_Instance* instance) {
  return MOD_VarsOf<CAM_FlyCam_tdst_Vars>(CAM_gst_FlyCamModel, instance);
}

// Table routines: the start (the view's field of view, the object attached
// to the view, then the flight) and the flight of every frame.
int CAM_FlyCam_Init();
int CAM_FlyCam_Fly();
