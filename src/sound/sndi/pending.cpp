// Least form until the sound engine lands: sound stays off.
#include "sound/sndi/sndi.h"

#include "platform/pending_trace.h"

u8 SNDI_gb_PlayAllowed = 1;

void SNDI_RewindTo(i64) {}

CMusicManager* CMusicManager::GetInstance() {
  static CMusicManager instance;
  return &instance;
}
void CMusicManager::Update() {}
void CMusicManager::Refresh() { PLAT_PendingCall(0, "CMusicManager::Refresh"); }
void CMusicManager::GetCurrentMusic(i32* slot, i32* playId) {
  if (slot) *slot = static_cast<i32>(PLAT_PendingCall(7, "CMusicManager::GetCurrentMusic slot"));
  if (playId) *playId = static_cast<i32>(PLAT_PendingCall(-1, "CMusicManager::GetCurrentMusic playId"));
}
void CMusicManager::Create() {}
void CMusicManager::Destroy() {}
CVoiceManager* CVoiceManager::GetInstance() {
  static CVoiceManager instance;
  return &instance;
}
void CVoiceManager::Create() {}
void CVoiceManager::Destroy() {}
void CVoiceManager::Update() {}
void CVoiceManager::SetPaused(i32 paused) { PLAT_PendingCall(0, "CVoiceManager::SetPaused %d", paused); }
void CVoiceManager::StopObjectVoices(OBJ_tdst_GameObject*) {}

i32 SNDI_PlayEditorEventAt(i32, OBJ_tdst_GameObject*, i32, u32, i32) { return -1; }
i32 SNDI_IsPlaying(i32 playId) { return static_cast<i32>(PLAT_PendingCall(0, "SNDI_IsPlaying %d", playId)); }
i32 SNDI_PlayEvent(OBJ_tdst_GameObject* object, i32 category, u32 event, i32 force) {
  return static_cast<i32>(PLAT_PendingCall(-1, "SNDI_PlayEvent %p %d %u %d", static_cast<void*>(object), category, event, force));
}
i32 SNDI_PlayEventAt(i32 positionMode, OBJ_tdst_GameObject* object, i32 soundType, u32 event, i32 flag) {
  return static_cast<i32>(PLAT_PendingCall(-1, "SNDI_PlayEventAt %d %p %d %u %d", positionMode,
                                           static_cast<void*>(object), soundType, event, flag));
}
void SNDI_ResetMusic() {}
void SNDI_ResetVoices() {}

// The script library's sound calls.
i32 CMusicManager::GetOneShotPlayId() { return static_cast<i32>(PLAT_PendingCall(-1, "CMusicManager::GetOneShotPlayId")); }
i32 CMusicManager::SetTrack(i32 slot, u32 event) {
  return static_cast<i32>(PLAT_PendingCall(-1, "CMusicManager::SetTrack %d %u", slot, event));
}
i32 CMusicManager::Play(i32 slot) { return static_cast<i32>(PLAT_PendingCall(-1, "CMusicManager::Play %d", slot)); }
void CMusicManager::Stop(i32 slot) { PLAT_PendingCall(0, "CMusicManager::Stop %d", slot); }
i32 CMusicManager::PlayExtra(u32 event) {
  return static_cast<i32>(PLAT_PendingCall(-1, "CMusicManager::PlayExtra %u", event));
}

void CVoiceManager::AddBank(OBJ_tdst_GameObject* object, i32 bank, i32 lineCount, const u32* lines, i32 ready) {
  PLAT_PendingCall(0, "CVoiceManager::AddBank %p %d %d %u %d", static_cast<void*>(object), bank, lineCount,
                   lineCount > 0 && lines ? lines[lineCount - 1] : 0u, ready);
}
void CVoiceManager::RemoveBank(i32 bank) { PLAT_PendingCall(0, "CVoiceManager::RemoveBank %d", bank); }
void CVoiceManager::LoadBank(i32 bank) { PLAT_PendingCall(0, "CVoiceManager::LoadBank %d", bank); }
void CVoiceManager::UnloadBank(i32 bank) { PLAT_PendingCall(0, "CVoiceManager::UnloadBank %d", bank); }
void CVoiceManager::LoadOnlyBank(i32 bank) { PLAT_PendingCall(0, "CVoiceManager::LoadOnlyBank %d", bank); }
i32 CVoiceManager::IsBankReady(i32 bank) {
  return static_cast<i32>(PLAT_PendingCall(0, "CVoiceManager::IsBankReady %d", bank));
}
void CVoiceManager::PlayVoice(OBJ_tdst_GameObject* object, i32 bank, i32 line, i32 mode, float delay) {
  PLAT_PendingCall(0, "CVoiceManager::PlayVoice %p %d %d %d %g", static_cast<void*>(object), bank, line, mode, delay);
}
void CVoiceManager::QueueEvent(OBJ_tdst_GameObject* object, u32 event, i32 mode, float delay) {
  PLAT_PendingCall(0, "CVoiceManager::QueueEvent %p %u %d %g", static_cast<void*>(object), event, mode, delay);
}
void CVoiceManager::Skip(i32 stop) { PLAT_PendingCall(0, "CVoiceManager::Skip %d", stop); }
void CVoiceManager::CheckCurrent(i32 stop) { PLAT_PendingCall(0, "CVoiceManager::CheckCurrent %d", stop); }
i32 CVoiceManager::IsQueueEmpty() { return static_cast<i32>(PLAT_PendingCall(1, "CVoiceManager::IsQueueEmpty")); }

CSoundListener* CSoundListener::GetInstance() {
  static CSoundListener instance;
  return &instance;
}
void CSoundListener::Create() {}
void CSoundListener::Destroy() {}
// No listener object yet: at the origin, still, looking along X with Y up.
void CSoundListener::GetPosition(float out[3]) { out[0] = out[1] = out[2] = 0.0f; }
void CSoundListener::GetSpeed(float out[3]) { out[0] = out[1] = out[2] = 0.0f; }
void CSoundListener::GetUp(float out[3]) {
  out[0] = 0.0f;
  out[1] = 1.0f;
  out[2] = 0.0f;
}
void CSoundListener::GetFront(float out[3]) {
  out[0] = 1.0f;
  out[1] = 0.0f;
  out[2] = 0.0f;
}
void CSoundListener::SetObject(OBJ_tdst_GameObject* object) {
  PLAT_PendingCall(0, "CSoundListener::SetObject %p", static_cast<void*>(object));
}
void CSoundListener::SetBetween(OBJ_tdst_GameObject* object1, OBJ_tdst_GameObject* object2, float ratio) {
  PLAT_PendingCall(0, "CSoundListener::SetBetween %p %p %g", static_cast<void*>(object1), static_cast<void*>(object2), ratio);
}
void CSoundListener::SetOrientationObject(OBJ_tdst_GameObject* object) {
  PLAT_PendingCall(0, "CSoundListener::SetOrientationObject %p", static_cast<void*>(object));
}

void SNDI_PauseObjectSounds(OBJ_tdst_GameObject* object, i32 category) {
  PLAT_PendingCall(0, "SNDI_PauseObjectSounds %p %d", static_cast<void*>(object), category);
}
void SNDI_ResumeObjectSounds(OBJ_tdst_GameObject* object, i32 category) {
  PLAT_PendingCall(0, "SNDI_ResumeObjectSounds %p %d", static_cast<void*>(object), category);
}
void SNDI_SetObjectVolume(OBJ_tdst_GameObject* object, i32 category, float volume) {
  PLAT_PendingCall(0, "SNDI_SetObjectVolume %p %d %g", static_cast<void*>(object), category, volume);
}
void SNDI_SetTypeVolume(i32 category, float volume) { PLAT_PendingCall(0, "SNDI_SetTypeVolume %d %g", category, volume); }
void SNDI_SetToolParam(float value, float value2, i32 index) {
  PLAT_PendingCall(0, "SNDI_SetToolParam %g %g %d", value, value2, index);
}
void SNDI_StopCategoryAndFade(i32 category) { PLAT_PendingCall(0, "SNDI_StopCategoryAndFade %d", category); }
void SNDI_StopAllSounds(float fade, i32 flag) { PLAT_PendingCall(0, "SNDI_StopAllSounds %g %d", fade, flag); }
void SNDI_Stop(i32 playId, float fade) { PLAT_PendingCall(0, "SNDI_Stop %d %g", playId, fade); }
void SNDI_SetSoundParamValue(OBJ_tdst_GameObject* object, i32 value) {
  PLAT_PendingCall(0, "SNDI_SetSoundParamValue %p %d", static_cast<void*>(object), value);
}
