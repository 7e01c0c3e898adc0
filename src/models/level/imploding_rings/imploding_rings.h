// The imploding rings: a generated object sets up five rings and a glow
// around itself, shrinks and fades the rings one after the other with a
// pulsing full-screen distortion, then cleans up and destroys itself.
#pragma once
#include <cstddef>

#include "models/runtime/models.h"

struct ImplodingRings_tdst_Vars {
  float f_GlowScale;           // +0 scale of the glow object
  MOD_tdst_ObjRef o_RingA;     // +4 the ring object itself
  MOD_tdst_ObjRef o_RingB;     // +8 copies of the ring
  MOD_tdst_ObjRef o_RingC;     // +12
  float f_ScaleA;              // +16 initial scales of the rings
  MOD_tdst_ObjRef o_RingD;     // +20
  float f_ScaleB;              // +24
  MOD_tdst_ObjRef o_RingE;     // +28
  float f_ScaleC;              // +32
  float f_ScaleD;              // +36
  float f_ScaleE;              // +40
  MOD_tdst_Vector v_ScreenPos; // +44 the object's point on the screen of view 0
  float f_Time;                // +56 time since the start of the animation
};
static_assert(offsetof(ImplodingRings_tdst_Vars, v_ScreenPos) == 44);
static_assert(offsetof(ImplodingRings_tdst_Vars, f_Time) == 56);

constexpr u32 IMPLODINGRINGS_C_KeySetUp = 0x057CCBAFu, IMPLODINGRINGS_C_KeyAnimate = 0x057CCBB0u,
              IMPLODINGRINGS_C_KeyCleanUp = 0x33000154u;
constexpr u32 IMPLODINGRINGS_C_RingKey = 0x0E00101Au, IMPLODINGRINGS_C_GlowKey = 0x0E00101Bu;
// Start of each ring's shrinking, rings A to E.
constexpr float IMPLODINGRINGS_C_Starts[5] = {0.35f, 0.28f, 0.21f, 0.14f, 0.07f};

extern const MOD_tdst_Model IMPLODINGRINGS_gst_Model;
inline ImplodingRings_tdst_Vars* ImplodingRings_Vars(AI_tdst_Instance* instance) {
  return MOD_VarsOf<ImplodingRings_tdst_Vars>(IMPLODINGRINGS_gst_Model, instance);
}

int ImplodingRings_SetUp();
int ImplodingRings_Animate();
int ImplodingRings_CleanUp();
