// The ambient sound model: two layers of sound switched by events, each with
// a start and a stop sound. Its rows follow the sound set's in the model link
// table, but its variables lie where the sound set keeps its sounds, so it is
// a model of its own.
#pragma once
#include <cstddef>

#include "models/runtime/models.h"

struct AmbientSound_tdst_Vars {
  i32 i_Unused0;             // +0
  i32 mb_LayerA;             // +4 layer A plays
  i32 mb_Message111;         // +8 set by a message of id 111
  i32 mb_LayerB;             // +12 layer B plays
  u32 mi_LayerBStopSound;    // +16 played when layer B stops (0 none)
  u32 mi_LayerAStopSound;    // +20 played when layer A stops
  u32 mi_LayerBStartSound;   // +24 played when layer B starts
  u32 mi_LayerAStartSound;   // +28 played when layer A starts
};
static_assert(offsetof(AmbientSound_tdst_Vars, mi_LayerAStartSound) == 28);

extern const MOD_tdst_Model AMBIENTSOUND_gst_Model;
inline AmbientSound_tdst_Vars* AmbientSound_Vars(AI_tdst_Instance* instance) {
  return MOD_VarsOf<AmbientSound_tdst_Vars>(AMBIENTSOUND_gst_Model, instance);
}

// Table routines (rows of the model link table).
int AmbientSound_ProcessMessages();
int AmbientSound_Idle();
