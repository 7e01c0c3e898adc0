// Distance detail: for each channel of the object's skeleton, the visual
// variant of the camera's distance band (variant -1, nearer than the first
// distance, leaves the channel as it is).
#pragma once
#include "models/runtime/models.h"

// Byte positions of the object's variables.
constexpr u32 IOVISLOD_C_ChannelCount = 0;  // int
constexpr u32 IOVISLOD_C_Distances = 4;     // 10 floats (element i at 8 + 4 i), a 0.0 ends the list
constexpr i32 IOVISLOD_C_NbDistances = 10;

constexpr u32 IOVISLOD_C_KeyUpdate = 0x0E001088u;

extern const MOD_tdst_Model IOVISLOD_gst_Model;
u8* IO_VisLod_Vars(AI_tdst_Instance* instance);

// Table routine.
int IO_VisLod_fn_Update();
