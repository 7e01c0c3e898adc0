// The soft-body contact sound: one sound each time an object comes into
// contact with the object's soft body hard enough (the body's mean stretch
// above a threshold). A contact plays at most once; while the last sound
// still plays, new contacts are not heard.
#pragma once
#include "models/runtime/models.h"

// Byte positions of the model's variables.
constexpr u32 IOSOFTSND_C_Contact = 0;           // object: the contact that already played (0 none)
constexpr u32 IOSOFTSND_C_SoundHandle = 4;       // int: play id of the last sound, -2 none
constexpr u32 IOSOFTSND_C_SoundId = 8;           // int: sound event
constexpr u32 IOSOFTSND_C_StretchThreshold = 12; // float: mean stretch above which the sound plays

constexpr i32 IOSOFTSND_C_NoSound = -2;

extern const MOD_tdst_Model IOSOFTSND_gst_Model;
u8* IO_SoftBodySound_Vars(AI_tdst_Instance* instance);

// Table routines.
int IO_SoftBodySound_Init();
int IO_SoftBodySound_Run();
