// The small sound model that plays a fixed set of up to five sounds once:
// its variables and table routines.
#pragma once
#include <cstddef>

#include "models/runtime/models.h"

constexpr i32 SOUNDSET_C_NbSounds = 5;

struct SoundSet_tdst_Vars {
  MOD_tdst_Array1<u32, SOUNDSET_C_NbSounds> ak_SoundSetSounds;  // +0 sound events to play (0 none)
  MOD_tdst_Array1<i32, SOUNDSET_C_NbSounds> ai_SoundSetModes;   // +24 play mode of each sound
};
static_assert(offsetof(SoundSet_tdst_Vars, ai_SoundSetModes) == 24);

extern const MOD_tdst_Model SOUNDSET_gst_Model;
inline SoundSet_tdst_Vars* SoundSet_Vars(AI_tdst_Instance* instance) {
  return MOD_VarsOf<SoundSet_tdst_Vars>(SOUNDSET_gst_Model, instance);
}

// Table routines (rows of the model link table): no argument, MOD_C_Done or a
// result to pass on.
int SoundSet_PlayAll();
int SoundSet_StopListening();
