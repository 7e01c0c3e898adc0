// The sound parameters the procedural core computes for a playing sound
// every frame and hands to the resource layer, and the microphone record it
// reads from the game.
#pragma once
#include "platform/types.h"
#include "sound/snd/snd_real.h"

struct SND_tdst_ToolMicro;

enum : u32 {
  SND_C_ParNotPositioned = 1u << 0,
  SND_C_ParNoDoppler = 1u << 1,
  SND_C_ParRollOff = 1u << 2,
};

// A microphone and whether the sound's object is audible to it.
struct SND_tdst_MicroPair {
  SND_tdst_ToolMicro* p_Micro;
  i32 b_Audible;
};

struct SND_tdst_SndPar {
  SndReal r_Pitch;          // factor, 1.0 unchanged
  SndReal r_Volume;         // dB, -96 silent
  u8 uc_Pan;                // 0..128, 64 centre
  SND_tdst_Vector st_Position;
  SND_tdst_Vector st_Speed;
  u32 ul_Flags;
  i32 l_MicroCount;
  SND_tdst_MicroPair ast_Micro[2];
  SND_tdst_RollOff st_RollOff;
  i32 b_StateValid;
  i32 al_State[2];
};

// One microphone as the game places it: position, speed, up and front.
struct SND_tdst_MicroRecord {
  SND_tdst_Vector st_Position;
  SND_tdst_Vector st_Speed;
  SND_tdst_Vector st_Up;
  SND_tdst_Vector st_Front;
};
