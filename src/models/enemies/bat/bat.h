// The bat (model Bat): a small flying creature that a flock manager raises
// and commands. It flies a waypoint network, a waypoint list or with its
// flock around the hero, hovers near the hero and dives at him; its weapon
// zone hurts what a dive touches. It dies when its life runs out, falls,
// vanishes and is destroyed; the hero's slowing power slows it for a while.
//
// Every procedure takes the bat object first and runs inside a procedure
// frame on it.
#pragma once
#include "models/runtime/models.h"

struct MATH_tdst_Vector;
struct OBJ_tdst_GameObject;

// The bat's variable block (byte positions of its variables file).
namespace BatVar {
constexpr u32 f_WanderTime = 0;          // float: drawn when network flight starts
constexpr u32 i_PathCount = 4;           // int: waypoints left in a_Path
constexpr u32 v_PrevSpeed = 8;           // vec: speed of the previous frame
constexpr u32 o_Owner = 20;              // object: told when the bat is removed
constexpr u32 f_WanderStart = 24;        // float
constexpr u32 f_SlowStart = 28;          // float: time of the last slowing hit
constexpr u32 i_State = 32;              // int: 0, 2 network, 4 dead, 5 flock, 6 removed, 7 recalled, 20 frozen
constexpr u32 f_Life = 36;               // float
constexpr u32 o_Waypoint = 44;           // object
constexpr u32 f_DiveDelay = 48;          // float
constexpr u32 f_WaypointHeight = 52;     // float
constexpr u32 v_Speed = 56;              // vec: given to the dynamics
constexpr u32 f_DiveSpeed = 68;          // float
constexpr u32 f_FlockRadius = 72;        // float
constexpr u32 f_TimeFactor = 76;         // float: 0.05-1.0
constexpr u32 b_Go = 80;                 // bool
constexpr u32 f_HoverStart = 84;         // float
constexpr u32 v_Target = 88;             // vec
constexpr u32 f_Bank = 100;              // float: smoothed bank angle
constexpr u32 i_StateCode = 104;         // int
constexpr u32 f_FlockMinSpeed = 108;     // float
constexpr u32 a_Path = 112;              // object[]: header word at 112, entries from 116
constexpr u32 f_FlockMaxSpeed = 156;     // float
constexpr u32 i_HitCount = 160;          // int: victims of the current attack
constexpr u32 a_HitObjects = 164;        // object[3]: header word at 164, entries from 168
constexpr u32 f_FlapWeight = 180;        // float
constexpr u32 i_Flags = 184;             // int: bit 0 recalled, bit 1 slowed, bit 31 activated
constexpr u32 f_DeathTime = 188;         // float
constexpr u32 f_HoverTime = 192;         // float
constexpr u32 f_LastDiveEnd = 196;       // float
constexpr u32 o_Network = 200;           // network
constexpr u32 o_FlockManager = 204;      // object
constexpr u32 v_Position = 208;          // vec
constexpr u32 b_IsActor = 220;           // bool
constexpr u32 b_InFlock = 224;           // bool
constexpr u32 f_Radius = 228;            // float
constexpr u32 f_MinSpeed = 232;          // float
constexpr u32 f_MaxSpeed = 236;          // float
constexpr u32 v_Sight = 240;             // vec
constexpr u32 f_SeekMaxSpeed = 256;      // float
constexpr u32 f_SlowDownDistance = 260;  // float
constexpr u32 f_FlightStart = 264;       // float
constexpr u32 f_Damage = 268;            // float
constexpr u32 f_MaxLife = 272;           // float
constexpr u32 f_LeaderMinSpeed = 280;    // float
constexpr u32 f_LeaderMaxSpeed = 284;    // float
}  // namespace BatVar

constexpr i32 BAT_C_PathEntries = 10;
constexpr i32 BAT_C_HitObjects = 3;
extern const MOD_tdst_Model BAT_gst_Model;

// Keys of the bat's functions.
constexpr u32 BAT_C_KeyDive = 0x6C000098u;
constexpr u32 BAT_C_KeyMain = 0x6C000099u;
constexpr u32 BAT_C_KeyApproachHero = 0x6C00009Bu;
constexpr u32 BAT_C_KeyWaitLanded = 0x6C00009Cu;
constexpr u32 BAT_C_KeyFall = 0x6C00009Du;
constexpr u32 BAT_C_KeyWander = 0x6C00009Eu;
constexpr u32 BAT_C_KeyHover = 0x6C00009Fu;
constexpr u32 BAT_C_KeyFollowPath = 0x6C0000A0u;
constexpr u32 BAT_C_KeyFlock = 0x6C0000A1u;
constexpr u32 BAT_C_KeyStart = 0x6C0000A2u;
constexpr u32 BAT_C_KeyRemove = 0x6C0000A3u;
constexpr u32 BAT_C_KeyRegisterActor = 0x6C0000A5u;
constexpr u32 BAT_C_KeyInit = 0x6C0000A6u;
constexpr u32 BAT_C_KeyReadMessages = 0x6C0000A7u;
// The frozen state's function (interpreted, no compiled routine).
constexpr u32 BAT_C_KeyFrozen = 0x6C00009Au;

// Table routines (on the current object).
int Bat_Dive();
int Bat_Main();
int Bat_ApproachHero();
int Bat_WaitLanded();
int Bat_Fall();
int Bat_Wander();
int Bat_Hover();
int Bat_FollowPath();
int Bat_Flock();
int Bat_Start();
int Bat_Remove();
int Bat_RegisterActor();
int Bat_Init();
int Bat_ReadMessages();

// The weapon test of the running attack: zone 3's touching objects get the
// hit once each, three victims at most per attack. out = the victims so far.
void Bat_fn_CheckForWeaponCollision(OBJ_tdst_GameObject* bat, i32* out);
// A new attack: no victim yet.
void Bat_fn_ResetWeaponHits(OBJ_tdst_GameObject* bat);
void Bat_fn_Activate(OBJ_tdst_GameObject* bat);
void Bat_fn_Vanish(OBJ_tdst_GameObject* bat);
void Bat_fn_OnHit(OBJ_tdst_GameObject* bat, i32* handled, const AI_tdst_Message* message);
void Bat_fn_OnFlockMessage(OBJ_tdst_GameObject* bat, i32* handled, const AI_tdst_Message* message);
void Bat_fn_OnControlMessage(OBJ_tdst_GameObject* bat, i32* handled, const AI_tdst_Message* message);

// Flight.
void Bat_fn_SteerToPoint(OBJ_tdst_GameObject* bat, MATH_tdst_Vector* out, const MATH_tdst_Vector* target,
                         MATH_tdst_Vector* speed);
void Bat_fn_GetSeekStep(OBJ_tdst_GameObject* bat, MATH_tdst_Vector* out, const MATH_tdst_Vector* point);
void Bat_fn_GetHoverPoint(OBJ_tdst_GameObject* bat, MATH_tdst_Vector* out);
void Bat_fn_UpdateFlightAnimation(OBJ_tdst_GameObject* bat);
