// The proximity source: while the main actor is within 3 units, it feeds
// strength and pulse requests into the timed-queue manager, continuously
// (mode 1) or when the hero moves (mode 2).
#pragma once
#include <cstddef>

#include "models/runtime/models.h"

struct ProximitySource_tdst_Vars {
  i32 i_LastPulse;                 // +0 last pulse value (rounded)
  i32 i_StrengthFar;               // +4 strength bound (64 at start-up)
  MOD_tdst_Vector v_LastHeroPos;   // +8 hero position at the last strength request (mode 2)
  i32 i_StartMsg;                  // +20 start signature: id low 16 bits, type high 16 bits
  float f_Phase;                   // +24 phase of the pulse, 5 per second
  i32 i_StopMsg;                   // +28 stop signature
  i32 i_Unused32;                  // +32
  i32 b_StartRunning;              // +36 start the update at once
  float f_Range;                   // +40 distance range (3.0 at start-up)
  i32 i_LastStrength;              // +44 last strength value (rounded)
  i32 i_Mode;                      // +48 1 continuous, 2 on hero movement, 0 reports
  i32 i_SubMode;                   // +52 0 pulse only, 1 strength only, 2 both
  i32 i_Unused56;                  // +56
  i32 i_StrengthNear;              // +60 strength bound (32 at start-up)
};
static_assert(offsetof(ProximitySource_tdst_Vars, b_StartRunning) == 36);
static_assert(offsetof(ProximitySource_tdst_Vars, i_StrengthNear) == 60);

extern const MOD_tdst_Model PROXIMITYSOURCE_gst_Model;
inline ProximitySource_tdst_Vars* ProximitySource_Vars(AI_tdst_Instance* instance) {
  return MOD_VarsOf<ProximitySource_tdst_Vars>(PROXIMITYSOURCE_gst_Model, instance);
}

constexpr u32 PROXIMITYSOURCE_C_MessagesKey = 0x32003649u;
constexpr u32 PROXIMITYSOURCE_C_UpdateKey = 0x32003653u;

int ProximitySource_Messages();
int ProximitySource_Init();
int ProximitySource_Start();
int ProximitySource_Update();
