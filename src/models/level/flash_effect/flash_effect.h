// The flash effect: a copy of the flash template that makes two objects,
// scales and fades the first by key frames and removes all three 16 s after
// the key frames end.
#pragma once
#include <cstddef>

#include "models/runtime/models.h"

struct OBJ_tdst_GameObject;

struct FlashEffect_tdst_Vars {
  i32 i_LevelKey;                                   // +0 level key index
  i32 i_SizeKey;                                    // +4 size key index
  i32 b_SizeDone;                                   // +8 size keys done
  float f_EndTime;                                  // +12 time at which the key frames ended
  i32 b_LevelDone;                                  // +16 level keys done
  float f_Clock;                                    // +20 animation clock (seconds)
  MOD_tdst_ObjRef o_Second;                         // +24 the second spawned object
  MOD_tdst_ObjRef o_Animated;                       // +28 the animated spawned object
  i32 i_Unused32;                                   // +32
  MOD_tdst_Table<i32, 3> ai_LevelKeys;              // +36 level keys: 255, 255, 0
  i32 ai_Unused48[2];                               // +48
  MOD_tdst_Array1<MOD_tdst_Vector, 5> av_SizeKeys;  // +56 size keys (elements from +60)
  MOD_tdst_Array1<float, 5> af_SizeTimes;           // +120 times of the size keys (elements from +124)
  MOD_tdst_Array1<float, 3> af_LevelTimes;          // +144 times of the level keys (elements from +148)
};
static_assert(offsetof(FlashEffect_tdst_Vars, ai_LevelKeys) == 36);
static_assert(offsetof(FlashEffect_tdst_Vars, av_SizeKeys) == 56);
static_assert(offsetof(FlashEffect_tdst_Vars, af_SizeTimes) == 120);
static_assert(offsetof(FlashEffect_tdst_Vars, af_LevelTimes) == 144);

extern const MOD_tdst_Model FLASHEFFECT_gst_Model;
inline FlashEffect_tdst_Vars* FlashEffect_Vars(AI_tdst_Instance* instance) {
  return MOD_VarsOf<FlashEffect_tdst_Vars>(FLASHEFFECT_gst_Model, instance);
}

int FlashEffect_InitKeys();
int FlashEffect_Spawn();
int FlashEffect_DestroyLater();
int FlashEffect_Animate();

// Every size key times the factor, component by component.
void FlashEffect_ScaleKeys(OBJ_tdst_GameObject* flash, float factor);
