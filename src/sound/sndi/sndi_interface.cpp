// The game's sound calls that stop sounds and read or set the volumes of the
// three categories (0 music, 1 voices, any other value effects); every one
// is silent while sound is off.
#include "base/log/log.h"
#include "engine/obj/obj.h"
#include "platform/p32.h"
#include "sound/snd/snd_init.h"
#include "sound/snd/snd_map.h"
#include "sound/snd/snd_play.h"
#include "sound/snd/snd_real.h"
#include "sound/snd/snd_res.h"
#include "sound/snd/snd_stop.h"
#include "sound/snd/snd_type.h"
#include "sound/sndi/sndi.h"
#include "sound/tool/snd_xdtool.h"

namespace {

bool Live() { return SNDI_gb_SoundOn && SNDI_gb_SoundDisabled != 1; }

i32 ObjectHandle(OBJ_tdst_GameObject* object) {
  return object ? static_cast<i32>(plat::PtrToWord(object)) : -1;
}

}  // namespace

SND_tdst_VolumeVariable* SNDI_VolumeOfCategory(i32 category) {
  if (category == 0) return SNDI_gp_VolumeMusic;
  return category == 1 ? SNDI_gp_VolumeVoice : SNDI_gp_VolumeEffects;
}

void SNDI_StopAll() {
  if (!Live()) return;
  SND_fn_vStopAll();
}

void SNDI_StopCategory(i32 category) {
  if (!Live()) return;
  SND_fn_vStopType(SNDI_TypeOfCategory(category), 0.0f, 0);
}

i32 SNDI_GetCategoryEvent(i32 category) {
  if (!Live()) return -1;
  SND_tdst_Event* event = SND_fn_pGetLastEventOfType(SNDI_TypeOfCategory(category));
  return event ? static_cast<i32>(SND_fn_ulGetEventEditorId(event)) : -1;
}

float SNDI_GetCategoryVolume(i32 category) {
  if (!Live()) return 0.0f;
  return SND_fn_fGetVolume(SNDI_VolumeOfCategory(category));
}

void SNDI_SetCategoryVolume(i32 category, float volume) {
  if (!Live()) return;
  SND_fn_vSetVolume(SNDI_VolumeOfCategory(category), volume);
}

float SNDI_GetTypeVolume(i32 category) {
  if (!Live()) return 0.0f;
  return SND_fn_fGetTypeVolume(SNDI_TypeOfCategory(category));
}

float SNDI_GetObjectVolume(OBJ_tdst_GameObject* object, i32 category) {
  if (!Live()) return 0.0f;
  return SND_fn_fGetObjectVolume(ObjectHandle(object), SNDI_TypeOfCategory(category));
}

// Pausing: the voice manager's queue waits while voices are paused, and the
// music manager restarts its track when music resumes.
void SNDI_PauseAll() {
  if (!Live()) return;
  SND_fn_vPauseAllSounds();
  CVoiceManager::GetInstance()->SetPaused(1);
}

void SNDI_ResumeAll() {
  if (!Live()) return;
  SND_fn_vResumeAllSounds();
  CMusicManager::GetInstance()->Refresh();
  CVoiceManager::GetInstance()->SetPaused(0);
}

// The paused sounds come back rising from silence over seconds (0: at
// once); sounds started later play at their own level.
void SNDI_ResumeAllFaded(float seconds, i32 curve) {
  if (!Live()) return;
  SND_fn_vResumeAllSoundsWithFade(seconds, curve);
  CMusicManager::GetInstance()->Refresh();
  CVoiceManager::GetInstance()->SetPaused(0);
}

void SNDI_PauseAllButCategory(i32 category) {
  if (!Live()) return;
  SND_fn_vPauseAllButType(SNDI_TypeOfCategory(category));
  if (category != 1) CVoiceManager::GetInstance()->SetPaused(1);
}

void SNDI_ResumeAllButCategory(i32 category) {
  if (!Live()) return;
  SND_fn_vResumeAllButType(SNDI_TypeOfCategory(category));
  if (category != 1) CVoiceManager::GetInstance()->SetPaused(0);
  if (category != 0) CMusicManager::GetInstance()->Refresh();
}

void SNDI_PauseCategory(i32 category) {
  if (!Live()) return;
  SND_fn_vPauseType(SNDI_TypeOfCategory(category));
  if (category == 1) CVoiceManager::GetInstance()->SetPaused(1);
}

void SNDI_ResumeCategory(i32 category) {
  if (!Live()) return;
  SND_fn_vResumeType(SNDI_TypeOfCategory(category));
  if (category == 1) CVoiceManager::GetInstance()->SetPaused(0);
  if (category == 0) CMusicManager::GetInstance()->Refresh();
}

// Other settings.
void SNDI_SetDopplerFactor(float factor) {
  if (!Live()) return;
  // The doppler switch and the tool layer's factor, then the engine's own.
  SND_fn_vSetDopplerFactorFloat(factor);
  SND_fn_vSetDopplerFactor(SND_RealFromDouble(factor));
}

void SNDI_SetChannelValue(float value, float value2, i32 index) {
  if (!Live()) return;
  SND_fn_vSetTrackChainFadeFloatSnd(value, value2, 0, index, 0);
}

i32 SNDI_IsOutputMode1() {
  if (!Live()) return 1;
  return SND_fn_lGetOutputModeTool() == 1 ? 1 : 0;
}

void SNDI_SetOutputMode1() {
  if (!Live()) return;
  SND_fn_bSetOutputModeTool(1);
}

i32 SNDI_SetSubMap(i32 subMap) {
  if (!Live()) return 0;
  return SND_fn_bChangeSubMap(subMap) ? 1 : 0;
}

// One object's sounds and volumes (null object: every object).
void SNDI_PauseObjectSounds(OBJ_tdst_GameObject* object, i32 category) {
  if (!Live()) return;
  SND_fn_vPauseObjectSounds(ObjectHandle(object), SNDI_TypeOfCategory(category));
}

void SNDI_ResumeObjectSounds(OBJ_tdst_GameObject* object, i32 category) {
  if (!Live()) return;
  SND_fn_vResumeObjectSounds(ObjectHandle(object), SNDI_TypeOfCategory(category));
}

void SNDI_SetObjectVolume(OBJ_tdst_GameObject* object, i32 category, float volume) {
  if (!Live()) return;
  SND_fn_vSetObjectVolume(ObjectHandle(object), SNDI_TypeOfCategory(category), volume);
}

void SNDI_ResetObjectVolume(OBJ_tdst_GameObject* object, i32 category) { SNDI_SetObjectVolume(object, category, 0.0f); }

// Category 7 sets the volume of every category's type.
void SNDI_SetTypeVolume(i32 category, float volume) {
  if (!Live()) return;
  if (category == 7) {
    for (i32 c : {0, 1, 2}) SND_fn_vSetTypeVolume(SNDI_TypeOfCategory(c), volume);
    return;
  }
  SND_fn_vSetTypeVolume(SNDI_TypeOfCategory(category), volume);
}

void SNDI_StopCategoryAndFade(i32 category) {
  if (!Live()) return;
  SND_fn_vStopType(SNDI_TypeOfCategory(category), 0.0f, 0);
}

void SNDI_StopCategoryEx(i32 category, i32, i32) {
  if (!Live()) return;
  SND_fn_vStopType(SNDI_TypeOfCategory(category), 0.0f, 0);
}

void SNDI_StopAllSounds(float fade, i32 curve) {
  if (!Live()) return;
  SND_fn_vStopAllSounds(fade, curve);
}

// The integer of the object's SoundParam record that the state query 1 of
// the sound types reports.
void SNDI_SetSoundParamValue(OBJ_tdst_GameObject* object, i32 value) {
  if (!object || !(object->ul_IdentityFlags & OBJ_C_IdentityFlag_ExtendedObject) || !object->pst_Behaviour) return;
  OBJ_tdst_SoundData* s = object->pst_Behaviour->pst_Sound.get();
  if (!s) {
    // A script asking before the record exists: the value is dropped.
    LOG_Printf("[Error] SNDI_SetSoundParamValue() - The SoundParam not allocated.\n");
    return;
  }
  s->ul_Last = static_cast<u32>(value);
}
