// The hover follower: on its start message it keeps itself 5 units above
// its leader every frame, until its stop message.
#pragma once
#include "models/runtime/models.h"

constexpr u32 IOHOVER_C_Objects = 8;       // object[5], plain words 8..24
constexpr u32 IOHOVER_C_ValuesA = 32;      // int[5], plain words 32..48
constexpr u32 IOHOVER_C_ObjectCount = 52;  // int
constexpr u32 IOHOVER_C_Percent = 60;      // int[5], plain words 60..76
constexpr u32 IOHOVER_C_Value = 80;        // int
constexpr u32 IOHOVER_C_Leader = 84;       // object
constexpr i32 IOHOVER_C_NbObjects = 5;
constexpr float IOHOVER_C_Height = 5.0f;

constexpr u32 IOHOVER_C_KeyMessages = 0x700000F9u, IOHOVER_C_KeyInit = 0x700000FAu, IOHOVER_C_KeyFollow = 0x700000FBu;
constexpr i32 IOHOVER_C_FollowTrack = 4;

extern const MOD_tdst_Model IOHOVER_gst_Model;

int IO_HoverFollower_fn_Messages();
int IO_HoverFollower_fn_Init();
int IO_HoverFollower_fn_Follow();
