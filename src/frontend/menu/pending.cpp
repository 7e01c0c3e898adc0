// Least form until the front end's menus land: no menus, nothing held.
#include "frontend/menu/pc_menu_manager.h"

#include "platform/pending_trace.h"

PCMenuManager::PCMenuManager() {}
PCMenuManager::~PCMenuManager() {}
void PCMenuManager::Init() {}
void PCMenuManager::ReleasePendingPackages() {}
bool PCMenuManager::HoldsGame() const { return false; }
bool PCMenuManager::IsMessageBoxShown() const { return false; }
const char* PCMenuManager::GetShownBoxName() const { return ""; }
bool PCMenuManager::HasPendingRelease() const { return false; }
void PCMenuManager::AttachHandlers(MNU_CPage*) {}

void PCMenu_SetSoundHandle(i32 playId) { PLAT_PendingCall(0, "PCMenu_SetSoundHandle %d", playId); }
void PCMenu_SetMessageBoxAnswer(const char* text, i32 index) {
  PLAT_PendingCall(0, "PCMenu_SetMessageBoxAnswer %s %d", text ? text : "(null)", index);
}
void PCMenu_ShowFrontEndPage(i32 page) { PLAT_PendingCall(0, "PCMenu_ShowFrontEndPage %d", page); }
i32 PCMenu_CheckSaveResult(u8 ok) { return static_cast<i32>(PLAT_PendingCall(0, "PCMenu_CheckSaveResult %u", ok)); }
i32 PCMenu_CheckLoadResult() { return static_cast<i32>(PLAT_PendingCall(0, "PCMenu_CheckLoadResult")); }
void PCMenu_OnSystemMessageBox(i32 serial, const char* title, i32 texts) {
  PLAT_PendingCall(0, "PCMenu_OnSystemMessageBox %d %s %d", serial, title ? title : "(null)", texts);
}
i32 PCMenu_GetMessageBoxState(i32) { return static_cast<i32>(PLAT_PendingCall(0, "PCMenu_GetMessageBoxState")); }
void PCMenu_SendFirstOption(u8 inverted) { PLAT_PendingCall(0, "PCMenu_SendFirstOption %u", inverted); }
void PCMenu_SendSecondOption(u8 inverted) { PLAT_PendingCall(0, "PCMenu_SendSecondOption %u", inverted); }
void PCMenu_SendOptionLevel(int level) { PLAT_PendingCall(0, "PCMenu_SendOptionLevel %d", level); }
void PCMenu_SendLastOption(u8 on) { PLAT_PendingCall(0, "PCMenu_SendLastOption %u", on); }
