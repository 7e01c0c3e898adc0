// Procedures of the interface model not built yet (the menu voice, the
// save-point question and save, the message boxes):
// no effect, a neutral answer; the calls are reported to the pending-call
// listener.
#include "models/menus/menus.h"
#include "platform/p32.h"
#include "platform/pending_trace.h"

void Menus_PlayMenuVoice(OBJ_tdst_GameObject* menu) {
  PLAT_PendingCall(0, "Menus_PlayMenuVoice %u", plat::PtrToWord(menu));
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
