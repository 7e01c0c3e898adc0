/*
 * Plays the sounds stored in the current instance's variables; a separate routine changes the
 * current object's priority and message flag.
 */
#include "models/hero/sound_set/sound_set.h"

#include "ai/library/ai_control.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_snd.h"
#include "engine/obj/obj.h"

namespace {

constexpr i32 kPlayTrack = 2;
constexpr i32 kQuietPriority = 30;

// Modes start at 24, not 20, since the sound array takes 4 bytes beyond its five 4-byte elements.
const MOD_tdst_VarLayout kLayout[] = {
    {0, MOD_VarKind::Array1, MOD_VarKind::Sound, {SOUNDSET_C_NbSounds, 0}, "ak_SoundSetSounds"},
    {24, MOD_VarKind::Array1, MOD_VarKind::Int, {SOUNDSET_C_NbSounds, 0}, "ai_SoundSetModes"},
};

}  // namespace

const MOD_tdst_Model SOUNDSET_gst_Model = {"SoundSet", kLayout, static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

int SoundSet_PlayAll() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  // Without variables no sound plays, yet the track is still stopped.
  if (SoundSet_tdst_Vars* v = SoundSet_Vars(AI_gpst_CurrentInstance)) {
    // A zero slot is skipped and does not end the list: 7, 0, 9 plays slots 0 and 2.
    for (i32 i = 0; i < SOUNDSET_C_NbSounds; ++i)
      if (v->ak_SoundSetSounds[i]) AI_EvalFunc_SNDPlay_C(object, v->ai_SoundSetModes[i], v->ak_SoundSetSounds[i]);
  }
  AI_EvalFunc_AITrackStop_C(kPlayTrack);
  return MOD_C_Done;
}

int SoundSet_StopListening() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  AI_EvalFunc_AISetPriority_C(object, kQuietPriority);
  AI_EvalFunc_OBJSetIdentityFlags_C(object, 0, OBJ_C_IdentityFlag_Msg);
  return MOD_C_Done;
}
