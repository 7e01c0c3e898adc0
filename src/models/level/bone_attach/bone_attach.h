// The bone attacher: at start-up two objects become children of bones of
// the running object with given local axes.
#pragma once
#include <cstddef>

#include "models/runtime/models.h"

struct BoneAttach_tdst_Vars {
  i32 i_Unused0;                                  // +0
  MOD_tdst_ObjRef ao_Objects[2];                  // +4, +8 the objects to attach
  MOD_tdst_Array1<MOD_tdst_Vector, 2> av_XAxes;   // +12 X axes of the local matrices
  MOD_tdst_Array1<MOD_tdst_Vector, 2> av_Sights;  // +40 sights of the local matrices
  MOD_tdst_Array1<MOD_tdst_Vector, 2> av_ZAxes;   // +68 Z axes of the local matrices
  i32 i_Unused96;                                 // +96
  i32 ai_Channels[2];                             // +100, +104 bone channels
};
static_assert(offsetof(BoneAttach_tdst_Vars, av_Sights) == 40);
static_assert(offsetof(BoneAttach_tdst_Vars, av_ZAxes) == 68);
static_assert(offsetof(BoneAttach_tdst_Vars, ai_Channels) == 100);

extern const MOD_tdst_Model BONEATTACH_gst_Model;
inline BoneAttach_tdst_Vars* BoneAttach_Vars(AI_tdst_Instance* instance) {
  return MOD_VarsOf<BoneAttach_tdst_Vars>(BONEATTACH_gst_Model, instance);
}

int BoneAttach_Init();
