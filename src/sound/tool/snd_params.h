// Private sound parameters: what the tool layer hands a voice.
#pragma once
#include "platform/types.h"
#include "sound/snd/snd_real.h"

struct SND_tdst_PrivSndPar {
  SndReal r_Pitch;   // factor
  SndReal r_Volume;  // dB, at least -96
  i32 l_Mode;        // 0 pan, 1 pan and Dolby, 2 surround angle
  union {
    struct {
      u8 uc_Pan;     // 0 left, 64 centre, 128 right
      u8 uc_Dolby;
    } st_Pan;
    i32 l_Angle;     // whole degrees
  };
};
static_assert(sizeof(SND_tdst_PrivSndPar) == 16);
