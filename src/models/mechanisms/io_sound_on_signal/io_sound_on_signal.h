// The sound-on-signal object: plays its up to four sounds on itself, each in
// its own play mode, whenever it is switched on.
#pragma once
#include "models/runtime/models.h"

// Byte positions of the variables.
constexpr u32 IOSNDSIG_C_Modes = 4;   // ints at 4 + 4 i: the play mode of sound i
constexpr u32 IOSNDSIG_C_Sounds = 20; // sound array of 4: element i at 24 + 4 i, 0 none
constexpr i32 IOSNDSIG_C_NbSounds = 4;

constexpr u32 IOSNDSIG_C_OnMessageKey = 0x06003096u, IOSNDSIG_C_ActivateKey = 0x0600309Cu;

extern const MOD_tdst_Model IOSNDSIG_gst_Model;
u8* IO_SoundOnSignal_Vars(AI_tdst_Instance* instance);

// Every switch-on (message 2/206) plays the sounds; other messages are dropped.
int IO_SoundOnSignal_fn_OnMessage();
