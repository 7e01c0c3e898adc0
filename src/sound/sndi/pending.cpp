// Least form until the sound engine lands: sound stays off.
#include "sound/sndi/sndi.h"

#include "platform/pending_trace.h"

void SNDI_RewindTo(i64) {}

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
void SNDI_SetSoundParamValue(OBJ_tdst_GameObject* object, i32 value) {
  PLAT_PendingCall(0, "SNDI_SetSoundParamValue %p %d", static_cast<void*>(object), value);
}
