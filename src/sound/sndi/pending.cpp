// Least form until the sound engine lands: sound stays off.
#include "sound/sndi/sndi.h"

u8 SNDI_gb_SoundOn = 0;
u8 SNDI_gb_SoundDisabled = 0;
u8 SNDI_gb_PlayAllowed = 1;
u8 SNDI_gb_EditorIdHandles = 0;

void SNDI_Init() {}
void SNDI_Shutdown() {}
void SNDI_PauseAll() {}
void SNDI_ResumeAll() {}
void SNDI_StopAll() {}
void SNDI_UpdateMasterFade() {}
void SNDI_PrunePlayHistory() {}
void SNDI_RewindTo(i64) {}
void SND_fn_vSynchroSound() {}

CMusicManager* CMusicManager::GetInstance() {
  static CMusicManager instance;
  return &instance;
}
void CMusicManager::Update() {}
void CMusicManager::GetCurrentMusic(i32* slot, i32* playId) {
  if (slot) *slot = 7;
  if (playId) *playId = -1;
}
CVoiceManager* CVoiceManager::GetInstance() {
  static CVoiceManager instance;
  return &instance;
}
void CVoiceManager::Update() {}
void CVoiceManager::StopObjectVoices(OBJ_tdst_GameObject*) {}

i32 SNDI_PlayEditorEventAt(i32, OBJ_tdst_GameObject*, i32, u32, i32) { return -1; }
i32 SNDI_IsPlaying(i32) { return 0; }
float SND_fn_rGetPlayTime(i32) { return 0.0f; }
i32 SNDI_PlayEvent(OBJ_tdst_GameObject*, i32, u32, i32) { return -1; }
void SNDI_FreeSoundData(OBJ_tdst_SoundData**) {}
void SNDI_StopObjectSounds(OBJ_tdst_GameObject*, i32) {}
void SNDI_SetLanguage() {}
void SNDI_ResetMusic() {}
void SNDI_ResetVoices() {}
void SNDI_FadeMasterVolume(float, float) {}
