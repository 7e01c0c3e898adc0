// Least forms until the front end's pages land: no packages, no pages, no
// handlers; entry points report their calls.
#include <string>

#include "frontend/menu/pc_menu.h"
#include "frontend/menu/pc_menu_manager.h"
#include "frontend/menu/pc_menu_pages.h"
#include "platform/pending_trace.h"

PCMenuManager::PCMenuManager() {}
PCMenuManager::~PCMenuManager() {}
MNU_CPackage* PCMenuManager::GetPackage(i32 index) {
  PLAT_PendingCall(0, "PCMenuManager::GetPackage %d", index);
  return nullptr;
}
MNU_CPage* PCMenuManager::GetPage(i32 pageId) {
  PLAT_PendingCall(0, "PCMenuManager::GetPage %d", pageId);
  return nullptr;
}
void PCMenuManager::PushPage(const PCMenu_PageRequest& request) {
  PLAT_PendingCall(0, "PCMenuManager::PushPage %d", request.iPageId);
}
void PCMenuManager::PopPage(bool bDownToExclusive) { PLAT_PendingCall(0, "PCMenuManager::PopPage %d", bDownToExclusive); }
void PCMenuManager::PopAllPages() { PLAT_PendingCall(0, "PCMenuManager::PopAllPages"); }
bool PCMenuManager::IsStackEmpty() { return PLAT_PendingCall(1, "PCMenuManager::IsStackEmpty") != 0; }
void PCMenuManager::ShowMessageBox(i32 type, const char* szKey, i32 defaultButton) {
  PLAT_PendingCall(0, "PCMenuManager::ShowMessageBox %d %s %d", type, szKey ? szKey : "(null)", defaultButton);
}
void PCMenuManager::AnswerMessageBox(i32 answer) { PLAT_PendingCall(0, "PCMenuManager::AnswerMessageBox %d", answer); }
void PCMenuManager::SetMessageArg(i32 index, const char* szText) {
  PLAT_PendingCall(0, "PCMenuManager::SetMessageArg %d %s", index, szText ? szText : "(null)");
}
void PCMenuManager::ExpandMessageArgs(const char* szText, std::string& out) const { out = szText ? szText : ""; }
void PCMenuManager::ResetCursor(i32 cursorIndex) { PLAT_PendingCall(0, "PCMenuManager::ResetCursor %d", cursorIndex); }
void PCMenuManager::PopCursor() { PLAT_PendingCall(0, "PCMenuManager::PopCursor"); }
void PCMenuManager::RegisterHandler(PCMenu_HandlerCreator, i32 kind, i32 pageId) {
  PLAT_PendingCall(0, "PCMenuManager::RegisterHandler %d %d", kind, pageId);
}
void PCMenuManager::RegisterHandlers() { PLAT_PendingCall(0, "PCMenuManager::RegisterHandlers"); }
void PCMenuManager::AttachHandlers(MNU_CPage*) { PLAT_PendingCall(0, "PCMenuManager::AttachHandlers"); }
void PCMenuManager::SetRequestKind(i32 pageIndex, i32 kind) {
  PLAT_PendingCall(0, "PCMenuManager::SetRequestKind %d %d", pageIndex, kind);
}
i32 PCMenuManager::GetRequestKind(i32 pageIndex) const {
  return static_cast<i32>(PLAT_PendingCall(4, "PCMenuManager::GetRequestKind %d", pageIndex));
}
void PCMenuManager::Init() { PLAT_PendingCall(0, "PCMenuManager::Init"); }
void PCMenuManager::ReleasePackages() { PLAT_PendingCall(0, "PCMenuManager::ReleasePackages"); }

void PCMenu_SendNewGame() { PLAT_PendingCall(0, "PCMenu_SendNewGame"); }
void PCMenu_SendStartMap(int map) { PLAT_PendingCall(0, "PCMenu_SendStartMap %d", map); }
void PCMenu_SendCredits() { PLAT_PendingCall(0, "PCMenu_SendCredits"); }
void PCMenu_SendQuitToMainMenu(u8 broadcast) { PLAT_PendingCall(0, "PCMenu_SendQuitToMainMenu %u", broadcast); }
void PCMenu_SendRetry() { PLAT_PendingCall(0, "PCMenu_SendRetry"); }
void PCMenu_SendFirstOption(u8 inverted) { PLAT_PendingCall(0, "PCMenu_SendFirstOption %u", inverted); }
void PCMenu_SendSecondOption(u8 inverted) { PLAT_PendingCall(0, "PCMenu_SendSecondOption %u", inverted); }
void PCMenu_SendOptionLevel(int level) { PLAT_PendingCall(0, "PCMenu_SendOptionLevel %d", level); }
void PCMenu_SendLastOption(u8 on) { PLAT_PendingCall(0, "PCMenu_SendLastOption %u", on); }
void PCMenu_SendLoadGame(int save) { PLAT_PendingCall(0, "PCMenu_SendLoadGame %d", save); }
void PCMenu_SendSaveGame(int save) { PLAT_PendingCall(0, "PCMenu_SendSaveGame %d", save); }
void PCMenu_SendSaveBack() { PLAT_PendingCall(0, "PCMenu_SendSaveBack"); }
void PCMenu_SetPageKind(const char* szName, int pageIndex) {
  PLAT_PendingCall(0, "PCMenu_SetPageKind %s %d", szName ? szName : "(null)", pageIndex);
}
void PCMenu_ShowFrontEndPage(int pageIndex) { PLAT_PendingCall(0, "PCMenu_ShowFrontEndPage %d", pageIndex); }
void PCMenu_OnSystemMessageBox(int serial, const char* szTitle, int texts) {
  PLAT_PendingCall(0, "PCMenu_OnSystemMessageBox %d %s %d", serial, szTitle ? szTitle : "(null)", texts);
}
int PCMenu_GetMessageBoxState(int) { return static_cast<int>(PLAT_PendingCall(0, "PCMenu_GetMessageBoxState")); }
void PCMenu_SetSystemResult(int result) { PLAT_PendingCall(0, "PCMenu_SetSystemResult %d", result); }
int PCMenu_CheckLoadResult() { return static_cast<int>(PLAT_PendingCall(0, "PCMenu_CheckLoadResult")); }
int PCMenu_CheckSaveResult(u8 ok) { return static_cast<int>(PLAT_PendingCall(0, "PCMenu_CheckSaveResult %u", ok)); }
int PCMenu_PlaySound(u32 type) { return static_cast<int>(PLAT_PendingCall(0, "PCMenu_PlaySound %u", type)); }
void PCMenu_SetSoundHandle(int id) { PLAT_PendingCall(0, "PCMenu_SetSoundHandle %d", id); }

void PCMenu_SetChecked(const char* szName, bool b) { PLAT_PendingCall(0, "PCMenu_SetChecked %s %d", szName, b); }
void PCMenu_SetEnabled(const char* szName, bool b) { PLAT_PendingCall(0, "PCMenu_SetEnabled %s %d", szName, b); }
void PCMenu_SetVisible(const char* szName, bool b) { PLAT_PendingCall(0, "PCMenu_SetVisible %s %d", szName, b); }
int PCMenu_GetSliderValue(const char* szName) {
  return static_cast<int>(PLAT_PendingCall(0, "PCMenu_GetSliderValue %s", szName));
}
void PCMenu_SetSliderValue(const char* szName, int v) { PLAT_PendingCall(0, "PCMenu_SetSliderValue %s %d", szName, v); }
void PCMenu_SetDefaultButton(const char* szName) { PLAT_PendingCall(0, "PCMenu_SetDefaultButton %s", szName); }
void PCMenu_SetText(const char* szName, const wchar_t*) { PLAT_PendingCall(0, "PCMenu_SetText %s", szName); }
void PCMenu_SetLabel(const char* szName, const wchar_t*) { PLAT_PendingCall(0, "PCMenu_SetLabel %s", szName); }

bool PCMenu_ListScroll::OnMouseDown(MNU_CFocusable*, const MNU_CMouseButtonEvent&) { return false; }
bool PCMenu_ListScroll::OnKeyDown(MNU_CFocusable*, const MNU_CKeyEvent&) { return false; }
bool PCMenu_ListScroll::OnMouseMove(MNU_CFocusable*, const MNU_CMouseMoveEvent&) { return false; }
bool PCMenu_ListScroll::OnMouseUp(MNU_CFocusable*, const MNU_CMouseButtonEvent&) { return false; }
bool PCMenu_ListScroll::OnMouseLeave(MNU_CFocusable*) { return false; }
bool PCMenu_ListScroll::OnKeyUp(MNU_CFocusable*, const MNU_CKeyEvent&) { return false; }
void PCMenu_ListScroll::Update(float) { PLAT_PendingCall(0, "PCMenu_ListScroll::Update"); }

void* PCMenu_NewEscapeHandler() { return nullptr; }
void* PCMenu_NewRolloverSoundHandler() { return nullptr; }
void* PCMenu_NewClickSoundHandler() { return nullptr; }
void* PCMenu_NewMessageBoxButtonsHandler() { return nullptr; }
void* PCMenu_NewMessageBoxPageHandler() { return nullptr; }
void* PCMenu_NewTimedMessageBoxPageHandler() { return nullptr; }
void* PCMenu_NewInfoBoxPageHandler() { return nullptr; }
void* PCMenu_NewMainMenuElementHandler() { return nullptr; }
void* PCMenu_NewMainMenuPageHandler() { return nullptr; }
void* PCMenu_NewOptionsElementHandler() { return nullptr; }
void* PCMenu_NewPreInGamePageHandler() { return nullptr; }
void* PCMenu_NewMapListElementHandler() { return nullptr; }
void* PCMenu_NewMapListPageHandler() { return nullptr; }
void* PCMenu_NewProfileMenuElementHandler() { return nullptr; }
void* PCMenu_NewProfileMenuPageHandler() { return nullptr; }
void* PCMenu_NewCreateProfileElementHandler() { return nullptr; }
void* PCMenu_NewCreateProfilePageHandler() { return nullptr; }
void* PCMenu_NewLoadListElementHandler() { return nullptr; }
void* PCMenu_NewLoadPageHandler() { return nullptr; }
void* PCMenu_NewSaveListElementHandler() { return nullptr; }
void* PCMenu_NewSavePageHandler() { return nullptr; }
void* PCMenu_NewSavePointImageHandler() { return nullptr; }
void* PCMenu_NewInGameElementHandler() { return nullptr; }
void* PCMenu_NewInGamePageHandler() { return nullptr; }
void* PCMenu_NewGameOverElementHandler() { return nullptr; }
void* PCMenu_NewGameOverPageHandler() { return nullptr; }
void* PCMenu_NewSaveConfirmationElementHandler() { return nullptr; }
void* PCMenu_NewSaveConfirmationPageHandler() { return nullptr; }
