// The shuttle: an object that runs to and fro between where it starts and
// a point a set distance ahead of it.
#pragma once
#include <cstddef>

#include "models/runtime/models.h"

struct Shuttle_tdst_Vars {
  MOD_tdst_Vector v_From;  // +0 the end it comes from
  MOD_tdst_Vector v_To;    // +12 the end it moves to
  float f_Distance;        // +24 distance between the ends
  float f_Speed;           // +28
};
static_assert(offsetof(Shuttle_tdst_Vars, f_Speed) == 28);

constexpr u32 SHUTTLE_C_KeyStart = 0x0A00018Eu, SHUTTLE_C_KeyBounce = 0x0A00018Fu;
// The event every world frame raises for its AI objects after dynamics and
// collision.
constexpr i32 SHUTTLE_C_FrameEvent = 2;

extern const MOD_tdst_Model SHUTTLE_gst_Model;
inline Shuttle_tdst_Vars* Shuttle_Vars(AI_tdst_Instance* instance) {
  return MOD_VarsOf<Shuttle_tdst_Vars>(SHUTTLE_gst_Model, instance);
}

// Sets the ends and the speed toward the far one, and registers the bounce
// as the object's reflex on every frame.
int Shuttle_Start();
// Past the far end: the ends swap and the speed turns toward the new one.
int Shuttle_Bounce();
