// Least forms until the front end's pages land: no packages, no pages, no
// handlers; entry points report their calls.
#include <string>

#include "frontend/menu/pc_menu.h"
#include "frontend/menu/pc_menu_manager.h"
#include "frontend/menu/pc_menu_pages.h"
#include "platform/pending_trace.h"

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
