// The waypoint flyer (model WaypointFlyer): an object that flies along a
// waypoint network without collision, turning smoothly towards the next
// waypoint, changing its speed in random phases and pausing 5 s after links
// flagged with bit 0. It carries up to five objects made from templates,
// which move and turn with it and are destroyed with it, and it raises the
// hero's overlay target as the hero comes within 10 units.
//
// Every procedure takes the flyer object first and runs inside a procedure
// frame on it.
#pragma once
#include "models/runtime/models.h"

struct OBJ_tdst_GameObject;

// The flyer's variable block (byte positions of its variables file).
namespace WaypointFlyerVar {
constexpr u32 f_TargetSpeed = 0;
constexpr u32 o_CurrentWaypoint = 4;   // object: waypoint last reached
constexpr u32 f_SpeedLowA = 8;         // float (level data)
constexpr u32 f_TimeLowA = 12;         // float (level data)
constexpr u32 a_Templates = 16;        // object[5]: header word at 16, entries from 20 (level data)
constexpr u32 o_NextWaypoint = 40;     // object: waypoint it flies to
constexpr u32 v_Direction = 44;        // vector: unit vector towards o_NextWaypoint
constexpr u32 f_Speed = 56;
constexpr u32 f_SpeedHighA = 60;       // float (level data)
constexpr u32 b_SpawnRequest = 64;     // int: 1 asks the message track to create the carried objects
constexpr u32 f_TimeHighA = 68;        // float (level data)
constexpr u32 b_Started = 72;          // int
constexpr u32 f_PauseStart = 76;
constexpr u32 f_AccelTarget = 80;      // float: 0 = choose again
constexpr u32 f_DecelLow = 84;         // float (level data)
constexpr u32 f_DecelHigh = 88;        // float (level data)
constexpr u32 o_StartWaypoint = 92;    // object: first waypoint of the network
constexpr u32 f_Accel = 96;
constexpr u32 f_TimeLowB = 100;        // float (level data)
constexpr u32 a_Carried = 104;         // object[5]: header word at 104, entries from 108; 0 = none
constexpr u32 f_AccelLow = 128;        // float (level data)
constexpr u32 f_TimeHighB = 132;       // float (level data)
constexpr u32 p_Network = 136;         // network (level data)
constexpr u32 f_AccelHigh = 140;       // float (level data)
constexpr u32 f_MoveSpeed = 144;       // float: last non-zero speed
constexpr u32 f_SpeedLowB = 148;       // float (level data)
constexpr u32 f_PhaseTimer = 152;      // float: seconds left in the speed phase
constexpr u32 f_SpeedHighB = 156;      // float (level data)
constexpr u32 b_PhaseB = 160;          // int: 1 while the next phase to choose is B
constexpr u32 f_PauseDuration = 164;   // float
constexpr u32 f_TurnRate = 168;        // float: min(sqrt(f_MoveSpeed), 1.5)
}  // namespace WaypointFlyerVar

constexpr i32 WAYPOINTFLYER_C_Slots = 5;
constexpr u32 WAYPOINTFLYER_C_KeyInit = 0x010000a1u;
constexpr u32 WAYPOINTFLYER_C_KeyPlace = 0x010000a2u;
constexpr u32 WAYPOINTFLYER_C_KeyReadMessages = 0x010000a3u;
constexpr u32 WAYPOINTFLYER_C_KeyFly = 0x010000a4u;
constexpr u32 WAYPOINTFLYER_C_KeyStart = 0x320029c1u;
constexpr u32 WAYPOINTFLYER_C_KeyDestroyCarried = 0x32002ee0u;
extern const MOD_tdst_Model WAYPOINTFLYER_gst_Model;

int WaypointFlyer_Init();
int WaypointFlyer_Place();
int WaypointFlyer_ReadMessages();
int WaypointFlyer_bhv_Fly();
int WaypointFlyer_Start();
int WaypointFlyer_DestroyCarried();

// Copies of the templates at the flyer, one per set template whose slot is
// empty, in the global world and facing as the flyer does; a copy's bone of
// animation channel 0 hands the flyer's network to its point clouds.
void WaypointFlyer_CreateCarried(OBJ_tdst_GameObject* flyer);
// The hero's overlay target raised to 1 - (d2 - 9) / 91, d2 the squared
// distance to the hero clamped to [9, 100]; nothing without a hero.
void WaypointFlyer_UpdateHeroEffect(OBJ_tdst_GameObject* flyer);
