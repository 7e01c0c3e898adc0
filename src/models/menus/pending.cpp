// Procedures of the interface model not built yet (the menu voice, the
// settings pages, the save-point question and save, the message boxes):
// no effect, a neutral answer; the calls are reported to the pending-call
// listener.
#include "models/menus/menus.h"
#include "platform/p32.h"
#include "platform/pending_trace.h"

void Menus_PlayMenuVoice(OBJ_tdst_GameObject* menu) {
  PLAT_PendingCall(0, "Menus_PlayMenuVoice %u", plat::PtrToWord(menu));
}
void Menus_SetStringRegisters(OBJ_tdst_GameObject* menu) {
  PLAT_PendingCall(0, "Menus_SetStringRegisters %u", plat::PtrToWord(menu));
}
void Menus_ShowLastOption(OBJ_tdst_GameObject* menu) {
  PLAT_PendingCall(0, "Menus_ShowLastOption %u", plat::PtrToWord(menu));
}
void Menus_PackLastOption(OBJ_tdst_GameObject* menu) {
  PLAT_PendingCall(0, "Menus_PackLastOption %u", plat::PtrToWord(menu));
}
void Menus_UnpackLastOption(OBJ_tdst_GameObject* menu) {
  PLAT_PendingCall(0, "Menus_UnpackLastOption %u", plat::PtrToWord(menu));
}
void Menus_ShowCameraOptions(OBJ_tdst_GameObject* menu) {
  PLAT_PendingCall(0, "Menus_ShowCameraOptions %u", plat::PtrToWord(menu));
}
void Menus_PackGameOptions(OBJ_tdst_GameObject* menu) {
  PLAT_PendingCall(0, "Menus_PackGameOptions %u", plat::PtrToWord(menu));
}
void Menus_UnpackGameOptions(OBJ_tdst_GameObject* menu) {
  PLAT_PendingCall(0, "Menus_UnpackGameOptions %u", plat::PtrToWord(menu));
}
void Menus_ShowGameOptions(OBJ_tdst_GameObject* menu) {
  PLAT_PendingCall(0, "Menus_ShowGameOptions %u", plat::PtrToWord(menu));
}
void Menus_ShowInputMask(OBJ_tdst_GameObject* menu) {
  PLAT_PendingCall(0, "Menus_ShowInputMask %u", plat::PtrToWord(menu));
}
void Menus_PackInputMask(OBJ_tdst_GameObject* menu) {
  PLAT_PendingCall(0, "Menus_PackInputMask %u", plat::PtrToWord(menu));
}
void Menus_ApplyInputMask(OBJ_tdst_GameObject* menu) {
  PLAT_PendingCall(0, "Menus_ApplyInputMask %u", plat::PtrToWord(menu));
}
void Menus_SelectLanguageItem(OBJ_tdst_GameObject* menu) {
  PLAT_PendingCall(0, "Menus_SelectLanguageItem %u", plat::PtrToWord(menu));
}
void Menus_PackLanguage(OBJ_tdst_GameObject* menu) {
  PLAT_PendingCall(0, "Menus_PackLanguage %u", plat::PtrToWord(menu));
}
void Menus_ShowVolumeGauges(OBJ_tdst_GameObject* menu) {
  PLAT_PendingCall(0, "Menus_ShowVolumeGauges %u", plat::PtrToWord(menu));
}
void Menus_PackVolumes(OBJ_tdst_GameObject* menu) {
  PLAT_PendingCall(0, "Menus_PackVolumes %u", plat::PtrToWord(menu));
}
void Menus_ApplyVolumes(OBJ_tdst_GameObject* menu) {
  PLAT_PendingCall(0, "Menus_ApplyVolumes %u", plat::PtrToWord(menu));
}
void Menus_StoreSettings(OBJ_tdst_GameObject* menu) {
  PLAT_PendingCall(0, "Menus_StoreSettings %u", plat::PtrToWord(menu));
}
void Menus_OpenSavePrompt(OBJ_tdst_GameObject* menu) {
  PLAT_PendingCall(0, "Menus_OpenSavePrompt %u", plat::PtrToWord(menu));
}
void fn_SaveGameProcess(OBJ_tdst_GameObject* menu) {
  PLAT_PendingCall(0, "fn_SaveGameProcess %u", plat::PtrToWord(menu));
}
void fn_ConfirmNoSaveMBProcess(OBJ_tdst_GameObject* menu) {
  PLAT_PendingCall(0, "fn_ConfirmNoSaveMBProcess %u", plat::PtrToWord(menu));
}
void fn_ConfirmQuitMBProcess(OBJ_tdst_GameObject* menu) {
  PLAT_PendingCall(0, "fn_ConfirmQuitMBProcess %u", plat::PtrToWord(menu));
}
void Menus_CreateOptionPages(OBJ_tdst_GameObject* menu) {
  PLAT_PendingCall(0, "Menus_CreateOptionPages %u", plat::PtrToWord(menu));
}
void Menus_WireOptionPages(OBJ_tdst_GameObject* menu) {
  PLAT_PendingCall(0, "Menus_WireOptionPages %u", plat::PtrToWord(menu));
}

void Menus_GetVolumeLevel(OBJ_tdst_GameObject* menu, i32* out, i32 category) {
  *out = static_cast<i32>(PLAT_PendingCall(0, "Menus_GetVolumeLevel %u %d", plat::PtrToWord(menu), category));
}
void Menus_SetVolumeLevel(OBJ_tdst_GameObject* menu, i32* out, i32 category, i32 level) {
  *out = static_cast<i32>(
      PLAT_PendingCall(0, "Menus_SetVolumeLevel %u %d %d", plat::PtrToWord(menu), category, level));
}
