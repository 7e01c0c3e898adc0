// The flash sphere: on a trigger a sphere grows around the hero for a second
// with a full-screen distortion, fading over its second half, then waits
// parked for the next trigger.
#pragma once
#include <cstddef>

#include "models/runtime/models.h"

struct FlashSphere_tdst_Vars {
  float f_Clock;      // +0 the model's clock (now at the start, then frame times added)
  float f_Param5;     // +4 parameter 5 of screen effect 17
  float f_Progress;   // +8 eased progress of the current half
  i32 i_Alpha;        // +12 grey level and opacity of the sphere (150 at the start)
  i32 b_Trigger;      // +16 set by another model to start a flash
  float f_StartTime;  // +20
  float f_Param7;     // +24 parameter 7 of screen effect 17
  float f_Scale;      // +28 uniform scale of the sphere
  float f_Param6;     // +32 parameter 6 of screen effect 17
};
static_assert(offsetof(FlashSphere_tdst_Vars, f_Param6) == 32);

constexpr u32 FLASHSPHERE_C_KeyWait = 0x0E000898u, FLASHSPHERE_C_KeyAnimate = 0x0E000899u;

extern const MOD_tdst_Model FLASHSPHERE_gst_Model;
inline FlashSphere_tdst_Vars* FlashSphere_Vars(AI_tdst_Instance* instance) {
  return MOD_VarsOf<FlashSphere_tdst_Vars>(FLASHSPHERE_gst_Model, instance);
}

// Waits for the trigger, then starts the flash at the hero.
int FlashSphere_WaitTrigger();
// One frame of the flash; after a second it parks the sphere and waits again.
int FlashSphere_Animate();
