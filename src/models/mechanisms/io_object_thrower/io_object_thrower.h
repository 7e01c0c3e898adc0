// The object thrower: keeps a pool of five duplicated projectiles and throws
// one at a fixed rate from a spot near its origin object, aimed at its
// target or along the origin's facing, until told to stop. A projectile
// that has hit comes back to the pool.
#pragma once
#include "models/runtime/models.h"

struct OBJ_tdst_GameObject;

constexpr u32 IOTHROW_C_Pool = 4;          // objects 4..20: projectiles ready to throw
constexpr u32 IOTHROW_C_Created = 24;      // int
constexpr u32 IOTHROW_C_Running = 28;      // int
constexpr u32 IOTHROW_C_LastThrow = 32;    // float
constexpr u32 IOTHROW_C_StopRequest = 36;  // int
constexpr u32 IOTHROW_C_Flying = 44;       // objects 44..60: projectiles thrown
constexpr u32 IOTHROW_C_Stopped = 64;      // int
constexpr u32 IOTHROW_C_Rate = 68;         // float: throws a second
constexpr u32 IOTHROW_C_Target = 72;       // object
constexpr u32 IOTHROW_C_StartOn = 76;      // int
constexpr u32 IOTHROW_C_Origin = 80;       // object: the main actor when empty
constexpr u32 IOTHROW_C_Distance = 84;     // float
constexpr u32 IOTHROW_C_Template = 88;     // object
constexpr u32 IOTHROW_C_LaunchA = 108;     // float
constexpr u32 IOTHROW_C_Spread = 112;      // float
constexpr u32 IOTHROW_C_LaunchB = 116;     // float
constexpr i32 IOTHROW_C_NbProjectiles = 5;
constexpr i32 IOTHROW_C_LaunchType = 502, IOTHROW_C_LaunchValue = 3;

extern const MOD_tdst_Model IOTHROW_gst_Model;
u8* IO_ObjectThrower_Vars(AI_tdst_Instance* instance);

int IO_ObjectThrower_fn_Messages();
int IO_ObjectThrower_fn_MessagesOn();
int IO_ObjectThrower_fn_Init();
int IO_ObjectThrower_fn_OnRemove();
int IO_ObjectThrower_fn_Throw();

// The launch order to the projectile: type 502, value 3, the launch pair in
// vector 1, the start point in vector 2, the two floats.
void IO_ObjectThrower_SendLaunch(OBJ_tdst_GameObject* thrower, OBJ_tdst_GameObject* projectile, float a, float b,
                                 const MATH_tdst_Vector* start);
