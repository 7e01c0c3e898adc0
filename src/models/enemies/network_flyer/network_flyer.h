// The network flyer (model NetworkFlyer): a flying creature that, once told
// to start, flies from waypoint to waypoint of a waypoint network with
// steering, banking and a flap-or-glide animation, and slows down while a
// time effect holds it.
//
// Every procedure takes the flyer first and runs inside a procedure frame
// on it.
#pragma once
#include "models/runtime/models.h"

struct MATH_tdst_Vector;
struct OBJ_tdst_GameObject;

// The flyer's variable block (byte positions of its variables file).
namespace NetworkFlyerVar {
constexpr u32 v_PrevVelocity = 0;     // vec
constexpr u32 f_SlowStart = 12;       // float: when the slowing began (flag bit 2)
constexpr u32 o_Waypoint = 16;        // object
constexpr u32 f_WaypointHeight = 20;  // float
constexpr u32 v_Velocity = 24;        // vec: its z is the climb rate
constexpr u32 f_TimeFactor = 36;      // float: 0.05 to 1
constexpr u32 v_TargetPos = 40;       // vec
constexpr u32 f_Bank = 52;            // float: smoothed banking angle
constexpr u32 f_FlapRate = 56;        // float: smoothed weight of animation layer 0
constexpr u32 i_Flags = 60;           // int: bit 2 (value 2) slowed; bit 31 set at start
constexpr u32 o_Network = 64;         // network
constexpr u32 v_Pos = 68;             // vec
constexpr u32 f_MinSpeed = 80;        // float
constexpr u32 f_MaxSpeed = 84;        // float
constexpr u32 v_Sight = 88;           // vec
}  // namespace NetworkFlyerVar

extern const MOD_tdst_Model NETWORKFLYER_gst_Model;

// Keys of the flyer's functions.
constexpr u32 NETWORKFLYER_C_KeyUpdate = 0x6c000303u;  // row 499
constexpr u32 NETWORKFLYER_C_KeyInit = 0x6c000305u;    // row 500
constexpr u32 NETWORKFLYER_C_KeyFly = 0x6c000306u;     // row 501

// Table routines (on the current object).
int NetworkFlyer_Update();
int NetworkFlyer_Init();
int NetworkFlyer_Fly();

// A message of id 2: 550 starts the flight, 527 removes the flyer. out = 0.
void NetworkFlyer_OnCommand(OBJ_tdst_GameObject* flyer, i32* out, const AI_tdst_Message* message);
// The change of the velocity towards the target this frame.
void NetworkFlyer_Steer(OBJ_tdst_GameObject* flyer, MATH_tdst_Vector* out, const MATH_tdst_Vector* target);
// Chooses and paces the flight animation.
void NetworkFlyer_Animate(OBJ_tdst_GameObject* flyer);
