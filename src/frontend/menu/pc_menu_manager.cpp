/*
 * Loads the menu packages on demand, finds pages in them by id, and drives the menu system's page
 * stack, cursor and message boxes. Init fills a table of handler creators keyed by page name;
 * AttachHandlers runs the creators for one page and records every handler it adds together with
 * that page. ReleasePackage uses these records to delete the handlers after their pages have been
 * given back. A message box leaves its answer in m_iMessageAnswer for callers to poll. Flags
 * request the release of a package, and ReleasePackages acts on them later.
 */
#include "frontend/menu/pc_menu_manager.h"

#include <algorithm>
#include <cstring>

#include "app/app.h"
#include "base/log/log.h"
#include "engine/eng/eng.h"
#include "frontend/menu/pc_menu_pages.h"
#include "frontend/profile/profile.h"
#include "menu/mnu/menu_system.h"
#include "menu/mnu/mnu_focusable.h"
#include "menu/mnu/mnu_package.h"
#include "menu/mnu/mnu_page.h"
#include "menu/mnu/mnu_util.h"

namespace {

constexpr const char* kPackageFolder = "Menu";
// Indexed by the package numbers that PackageOfPage returns, so the order here and the bounds
// there belong together.
constexpr const char* kPackageFiles[PCMenuManager::NB_PACKAGES] = {"JIX4Common.TVP", "JIX4MainMenu.TVP",
                                                                  "JIX4InGameMenu.TVP"};
// Page ids index kPageNames directly, so a page's id and its place in the table must agree.
constexpr i32 kNbPageIds = 22;
// Page names by page id (11 is unused).
constexpr const char* kPageNames[kNbPageIds] = {
    "P_SoundsMenu",    "P_VideoMenu",       "P_ControlsMenu",    "P_Options",       "P_MessageBoxOK",
    "P_MessageBoxYN",  "P_MessageBoxYNTimed", "P_VideoAdvanced", "P_GameOptions",   "P_MessageBoxYNC",
    "P_MessageBoxInfo", nullptr,            "P_MainMenu",        "P_CreateProfile", "P_ProfileMenu",
    "P_SpecialLoad",   "P_LoadSavedGame",   "P_InGameMenu",      "P_SaveGame",      "P_PreInGameMenu",
    "P_GameOver",      "P_SaveConfirmation"};
// Cursor template names by cursor index.
constexpr const char* kCursorNames[] = {"C_Default"};
constexpr i32 kErrorCode = 302;

// Ids up to 11 lie in the common package, 12 to 16 in the main menu's and higher ones in the
// in-game menu's. Page 16, P_LoadSavedGame, gives 1 and page 17, P_InGameMenu, gives 2.
i32 PackageOfPage(i32 pageId) { return pageId > 16 ? 2 : pageId >= 12 ? 1 : 0; }

// Null while there is no menu system, so callers test the result before use.
MNU_CPageStack* Stack() { return MNU_gp_MenuSystem != nullptr ? MNU_gp_MenuSystem->GetPageStack() : nullptr; }

// Handlers are kept as void pointers, so the kind recorded with each one has to select the type it
// was added as; a delete through an unrelated type is undefined behaviour.
void DeleteHandler(i32 kind, void* handler) {
  switch (kind) {
    case PCMENU_PAGE_HANDLER: delete static_cast<MNU_CPageHandler*>(handler); break;
    case PCMENU_FOCUSABLE_HANDLER: delete static_cast<MNU_CFocusableHandler*>(handler); break;
    default: delete static_cast<MNU_CElementHandler*>(handler); break;
  }
}

}  // namespace

PCMenuManager::PCMenuManager() {}

PCMenuManager::~PCMenuManager() {
  // The map holds plain pointers to lists that RegisterHandler allocated, and clearing it would
  // not free them.
  for (auto& [name, list] : m_Handlers) delete list;
  m_Handlers.clear();
  PopAllPages();
  for (i32 i = 0; i < NB_PACKAGES; ++i) ReleasePackage(i);
  // Deletes the handlers whose pages ReleasePackage did not come across. It takes the ones it
  // deletes out of this list, so none is deleted twice.
  for (const OwnedHandler& h : m_OwnedHandlers) DeleteHandler(h.kind, h.handler);
  m_OwnedHandlers.clear();
}

// Loads a package on first use and keeps the pointer. A failure is not remembered: the next call
// tries to load again, and reports again if that fails.
MNU_CPackage* PCMenuManager::GetPackage(i32 index) {
  if (index < 0 || index >= NB_PACKAGES) return nullptr;
  if (m_apPackages[index] == nullptr && MNU_gp_MenuSystem != nullptr) {
    m_apPackages[index] = MNU_gp_MenuSystem->LoadPackage(kPackageFolder, kPackageFiles[index]);
  }
  if (m_apPackages[index] == nullptr) {
    APP_SetErrorCode(kErrorCode);
    LOG_Printf("[Error] PCMenuManager::GetPackage() - Unable to load package '%s'\n", kPackageFiles[index]);
  }
  return m_apPackages[index];
}

MNU_CPage* PCMenuManager::GetPage(i32 pageId) {
  // An id out of range, or one without a name such as 11, gives null quietly; a missing package or
  // page also sets the error code.
  if (pageId < 0 || pageId >= kNbPageIds || kPageNames[pageId] == nullptr) return nullptr;
  MNU_CPackage* package = GetPackage(PackageOfPage(pageId));
  if (package == nullptr) {
    APP_SetErrorCode(kErrorCode);
    return nullptr;
  }
  MNU_CArea* area = MNU_CUtil::FindPage(package, kPageNames[pageId]);
  // The lookup can return areas other than pages, as ResetCursor uses it to find a cursor. The
  // type test has to come before the cast below.
  if (area == nullptr || area->GetType() != MNU_PAGE) {
    APP_SetErrorCode(kErrorCode);
    LOG_Printf("[Error] PCMenuManager::GetPage() - Unable to find page '%s'\n", kPageNames[pageId]);
    return nullptr;
  }
  return static_cast<MNU_CPage*>(area);
}

// Shows a page, sets up its focus and moves the mouse onto the focused element, so that pointer
// and focus agree. For the main menu the pointer and the hover state are left alone.
void PCMenuManager::PushPage(const PCMenu_PageRequest& request) {
  if (request.bReplaceTop) PopPage(false);
  MNU_CPage* page = GetPage(request.iPageId);
  MNU_CPageStack* stack = Stack();
  if (page == nullptr || stack == nullptr) return;
  stack->PushPage(page, request.bExclusive);
  LOG_Printf("PCMenuManager::PushPage() - Page '%s' shown\n", kPageNames[request.iPageId]);
  const bool moveMouse = request.iPageId != PCMENU_MAIN_MENU;
  // The page may still have a focused element from an earlier showing. Its hover state is dropped
  // first, since InitPageFocus may pick another element.
  if (page->m_pFocused != nullptr && moveMouse) page->m_pFocused->SetOver(false);
  MNU_CUtil::InitPageFocus(page);
  if (page->m_pFocused != nullptr && moveMouse) {
    // Starts from the present mouse position, which therefore stays in force if GetHotSpot leaves
    // the point unchanged.
    MNU_CPoint hotSpot = stack->GetMousePosition();
    page->m_pFocused->GetWidget()->GetHotSpot(&hotSpot);
    stack->SetMousePosition(hotSpot);
    page->m_pFocused->SetOver(true);
  }
  if (stack->GetCount() > 0) ResetCursor(0);
}

void PCMenuManager::PopPage(bool bDownToExclusive) {
  if (MNU_CPageStack* stack = Stack()) stack->PopPage(bDownToExclusive);
}

void PCMenuManager::PopAllPages() {
  while (!IsStackEmpty()) PopPage(true);
}

// A missing stack counts as empty, which is what ends the loop in PopAllPages when there is no
// menu system.
bool PCMenuManager::IsStackEmpty() {
  MNU_CPageStack* stack = Stack();
  return stack == nullptr || stack->GetCount() == 0;
}

void PCMenuManager::ShowMessageBox(i32 type, const char* szKey, i32 defaultButton) {
  m_iDefaultButton = defaultButton;
  m_bMessageBoxOpen = 1;
  // Dropped before the new box is shown, so that a poll cannot take the previous box's answer for
  // this one.
  m_iMessageAnswer = PCMENU_ANSWER_NONE;
  m_sMessageKey = szKey != nullptr ? szKey : "";
  // Indexed by box type, with PCMENU_BOX_INFO last. A further type needs its page here and a new
  // upper bound in the test below.
  static constexpr i32 kBoxPages[] = {PCMENU_MSGBOX_OK, PCMENU_MSGBOX_YN, PCMENU_MSGBOX_YNC, PCMENU_MSGBOX_YN_TIMED,
                                      PCMENU_MSGBOX_INFO};
  if (type < 0 || type > PCMENU_BOX_INFO) return;
  PushPage({kBoxPages[type], false, true});
}

// Stores the answer for the code that polls it, then removes one page. The box must be the top
// page at this point, or another page would be popped in its place.
void PCMenuManager::AnswerMessageBox(i32 answer) {
  m_bMessageBoxOpen = 0;
  m_iMessageAnswer = answer;
  PopPage(false);
}

// Slots 0 to 2 feed the marks {0} to {2} in ExpandMessageArgs. ShowMessageBox does not clear them,
// so a text stays until it is overwritten.
void PCMenuManager::SetMessageArg(i32 index, const char* szText) {
  if (index < 0 || index > 2) return;
  m_asMessageArgs[index] = szText != nullptr ? szText : "";
}

// Puts the stored arguments in place of {0}, {1} and {2}. Another single character in braces is
// dropped with its braces: with argument 0 set to "Map", "A{0}B{x}C" gives "AMapBC". Longer
// contents, as in "{10}", are copied as they stand.
void PCMenuManager::ExpandMessageArgs(const char* szText, std::string& out) const {
  out.clear();
  if (szText == nullptr) return;
  const size_t limit = MAX_MESSAGE - 1;
  const size_t length = std::strlen(szText);
  for (size_t i = 0; i < length && out.size() < limit; ++i) {
    if (szText[i] == '{' && i + 2 < length && szText[i + 2] == '}') {
      const char c = szText[i + 1];
      // The loop runs only while the output is shorter than the limit, so this subtraction cannot
      // wrap, and a long argument is cut at the limit.
      if (c >= '0' && c <= '2') out.append(m_asMessageArgs[c - '0'], 0, limit - out.size());
      // Moves to the closing brace; the loop's own increment then steps past it.
      i += 2;
      continue;
    }
    out.push_back(szText[i]);
  }
}

void PCMenuManager::ResetCursor(i32 cursorIndex) {
  MNU_CPageStack* stack = Stack();
  if (stack == nullptr || stack->GetCount() == 0) return;
  MNU_CPage* top = stack->GetTopPage();
  // The old cursor goes first, so repeated resets do not pile cursors up on the page. An index
  // outside the table, such as -1, stops after this step and only removes the cursor.
  top->PopCursor();
  if (cursorIndex < 0 || cursorIndex >= static_cast<i32>(std::size(kCursorNames))) return;
  MNU_CArea* cursor = MNU_CUtil::FindPage(GetPackage(0), kCursorNames[cursorIndex]);
  if (cursor != nullptr && cursor->GetType() == MNU_CURSOR) top->PushCursor(static_cast<MNU_CCursor*>(cursor), true);
}

void PCMenuManager::PopCursor() {
  MNU_CPageStack* stack = Stack();
  if (stack != nullptr && stack->GetCount() > 0) stack->GetTopPage()->PopCursor();
}

void PCMenuManager::RegisterHandler(PCMenu_HandlerCreator creator, i32 kind, i32 pageId) {
  if (pageId < 0 || pageId >= kNbPageIds || kPageNames[pageId] == nullptr) return;
  // Looking up a new name inserts a null list. The reference is needed so that the vector
  // allocated below is stored in the map itself.
  std::vector<Registration>*& list = m_Handlers[kPageNames[pageId]];
  if (list == nullptr) list = new std::vector<Registration>;
  list->push_back({creator, kind});
}

// Rows of one page are attached in table order, because RegisterHandler appends and AttachHandlers
// walks the list from the front. A second call would append every row again and double the
// handlers, so this should run once per manager.
void PCMenuManager::RegisterHandlers() {
  constexpr i32 P = PCMENU_PAGE_HANDLER, F = PCMENU_FOCUSABLE_HANDLER, E = PCMENU_ELEMENT_HANDLER;
  struct Row {
    i32 page;
    PCMenu_HandlerCreator creator;
    i32 kind;
  };
  static const Row kTable[] = {
      {PCMENU_PROFILE_MENU, PCMenu_NewProfileMenuElementHandler, F},
      {PCMENU_PROFILE_MENU, PCMenu_NewProfileMenuPageHandler, P},
      {PCMENU_CREATE_PROFILE, PCMenu_NewCreateProfileElementHandler, F},
      {PCMENU_CREATE_PROFILE, PCMenu_NewCreateProfilePageHandler, P},
      {PCMENU_MAIN_MENU, PCMenu_NewMainMenuElementHandler, F},
      {PCMENU_MAIN_MENU, PCMenu_NewMainMenuPageHandler, P},
      {PCMENU_MAIN_MENU, PCMenu_NewRolloverSoundHandler, F},
      {PCMENU_MAIN_MENU, PCMenu_NewClickSoundHandler, F},
      {PCMENU_OPTIONS, PCMenu_NewOptionsElementHandler, F},
      {PCMENU_OPTIONS, PCMenu_NewEscapeHandler, F},
      {PCMENU_OPTIONS, PCMenu_NewRolloverSoundHandler, F},
      {PCMENU_OPTIONS, PCMenu_NewClickSoundHandler, F},
      {PCMENU_SOUNDS, PCMenu_NewSoundElementHandler, F},
      {PCMENU_SOUNDS, PCMenu_NewSoundPageHandler, P},
      {PCMENU_SOUNDS, PCMenu_NewEscapeHandler, F},
      {PCMENU_SOUNDS, PCMenu_NewRolloverSoundHandler, F},
      {PCMENU_VIDEO, PCMenu_NewVideoElementHandler, F},
      {PCMENU_VIDEO, PCMenu_NewVideoPageHandler, P},
      {PCMENU_VIDEO, PCMenu_NewEscapeHandler, F},
      {PCMENU_VIDEO, PCMenu_NewRolloverSoundHandler, F},
      {PCMENU_VIDEO_ADVANCED, PCMenu_NewAdvancedVideoElementHandler, F},
      {PCMENU_VIDEO_ADVANCED, PCMenu_NewAdvancedVideoPageHandler, P},
      {PCMENU_VIDEO_ADVANCED, PCMenu_NewEscapeHandler, F},
      {PCMENU_VIDEO_ADVANCED, PCMenu_NewRolloverSoundHandler, F},
      {PCMENU_VIDEO_ADVANCED, PCMenu_NewClickSoundHandler, F},
      {PCMENU_CONTROLS, PCMenu_NewControlsElementHandler, F},
      {PCMENU_CONTROLS, PCMenu_NewControlsPageHandler, P},
      {PCMENU_CONTROLS, PCMenu_NewEscapeHandler, F},
      {PCMENU_CONTROLS, PCMenu_NewRolloverSoundHandler, F},
      {PCMENU_GAME_OPTIONS, PCMenu_NewGameOptionsElementHandler, F},
      {PCMENU_GAME_OPTIONS, PCMenu_NewGameOptionsPageHandler, P},
      {PCMENU_GAME_OPTIONS, PCMenu_NewEscapeHandler, F},
      {PCMENU_GAME_OPTIONS, PCMenu_NewRolloverSoundHandler, F},
      {PCMENU_LOAD_SAVED_GAME, PCMenu_NewLoadListElementHandler, F},
      {PCMENU_LOAD_SAVED_GAME, PCMenu_NewLoadPageHandler, P},
      {PCMENU_LOAD_SAVED_GAME, PCMenu_NewSavePointImageHandler, E},
      {PCMENU_LOAD_SAVED_GAME, PCMenu_NewEscapeHandler, F},
      {PCMENU_SAVE_GAME, PCMenu_NewSaveListElementHandler, F},
      {PCMENU_SAVE_GAME, PCMenu_NewSavePageHandler, P},
      {PCMENU_SAVE_GAME, PCMenu_NewSavePointImageHandler, E},
      {PCMENU_SAVE_CONFIRMATION, PCMenu_NewSaveConfirmationElementHandler, F},
      {PCMENU_SAVE_CONFIRMATION, PCMenu_NewSaveConfirmationPageHandler, P},
      {PCMENU_SAVE_CONFIRMATION, PCMenu_NewRolloverSoundHandler, F},
      {PCMENU_SAVE_CONFIRMATION, PCMenu_NewClickSoundHandler, F},
      {PCMENU_IN_GAME_MENU, PCMenu_NewInGameElementHandler, F},
      {PCMENU_IN_GAME_MENU, PCMenu_NewInGamePageHandler, P},
      {PCMENU_IN_GAME_MENU, PCMenu_NewEscapeHandler, F},
      {PCMENU_IN_GAME_MENU, PCMenu_NewRolloverSoundHandler, F},
      {PCMENU_IN_GAME_MENU, PCMenu_NewClickSoundHandler, F},
      {PCMENU_SPECIAL_LOAD, PCMenu_NewMapListElementHandler, F},
      {PCMENU_SPECIAL_LOAD, PCMenu_NewMapListPageHandler, P},
      {PCMENU_SPECIAL_LOAD, PCMenu_NewEscapeHandler, F},
      {PCMENU_SPECIAL_LOAD, PCMenu_NewRolloverSoundHandler, F},
      {PCMENU_SPECIAL_LOAD, PCMenu_NewClickSoundHandler, F},
      {PCMENU_PRE_IN_GAME_MENU, PCMenu_NewPreInGamePageHandler, P},
      {PCMENU_GAME_OVER, PCMenu_NewGameOverElementHandler, F},
      {PCMENU_GAME_OVER, PCMenu_NewGameOverPageHandler, P},
      {PCMENU_GAME_OVER, PCMenu_NewRolloverSoundHandler, F},
      {PCMENU_GAME_OVER, PCMenu_NewClickSoundHandler, F},
  };
  for (const Row& r : kTable) RegisterHandler(r.creator, r.kind, r.page);
  // The four boxes with buttons share their handlers, except that the timed one has its own page
  // handler. The info box gets only a page handler, after the loop.
  for (i32 page : {PCMENU_MSGBOX_OK, PCMENU_MSGBOX_YN, PCMENU_MSGBOX_YNC, PCMENU_MSGBOX_YN_TIMED}) {
    RegisterHandler(PCMenu_NewMessageBoxButtonsHandler, F, page);
    RegisterHandler(page == PCMENU_MSGBOX_YN_TIMED ? PCMenu_NewTimedMessageBoxPageHandler
                                                   : PCMenu_NewMessageBoxPageHandler,
                    P, page);
    RegisterHandler(PCMenu_NewRolloverSoundHandler, F, page);
    RegisterHandler(PCMenu_NewClickSoundHandler, F, page);
  }
  RegisterHandler(PCMenu_NewInfoBoxPageHandler, P, PCMENU_MSGBOX_INFO);
}

// Creates new handlers on each call, so a page passed in twice would get two sets. The lookup goes
// by the page's own name, which has to equal its entry in kPageNames; a page with nothing
// registered is left as it is.
void PCMenuManager::AttachHandlers(MNU_CPage* pPage) {
  if (pPage == nullptr) return;
  auto found = m_Handlers.find(pPage->GetName());
  if (found == m_Handlers.end() || found->second == nullptr) return;
  for (const Registration& r : *found->second) {
    void* handler = r.creator != nullptr ? r.creator() : nullptr;
    // A page group not built yet gives no handler.
    if (handler == nullptr) continue;
    // The creator's result carries no type, so the registered kind alone decides the cast. A wrong
    // kind in the table would make the page treat the handler as another class.
    switch (r.kind) {
      case PCMENU_PAGE_HANDLER: pPage->AddHandler(static_cast<MNU_CPageHandler*>(handler)); break;
      case PCMENU_FOCUSABLE_HANDLER: pPage->AddFocusableHandler(static_cast<MNU_CFocusableHandler*>(handler)); break;
      case PCMENU_ELEMENT_HANDLER: pPage->AddElementHandler(static_cast<MNU_CElementHandler*>(handler)); break;
      default: continue;
    }
    // Ownership of the handler lies in this list. The page is stored with it so that
    // ReleasePackage can tell which handlers go with which package.
    m_OwnedHandlers.push_back({pPage, r.kind, handler});
  }
}

void PCMenuManager::SetRequestKind(i32 pageIndex, i32 kind) { m_RequestKinds[pageIndex] = kind; }

i32 PCMenuManager::GetRequestKind(i32 pageIndex) const {
  auto found = m_RequestKinds.find(pageIndex);
  // The 4 equals KIND_NONE in pc_menu_entry.cpp, and the two must stay equal.
  return found != m_RequestKinds.end() ? found->second : 4;
}

// Handlers are registered before the first package is loaded, so the table is complete by the time
// pages exist. The in-game package is not loaded here; GetPackage fetches it when one of its pages
// is first requested.
void PCMenuManager::Init() {
  RegisterHandlers();
  GetPackage(0);
  GetPackage(1);
  PCHD_BuildProfileList();
}

void PCMenuManager::ReleasePackage(i32 index) {
  MNU_CPackage* package = m_apPackages[index];
  if (package == nullptr) return;
  // Collected while the templates can still be listed. After the release these pointers serve only
  // for comparing addresses.
  std::vector<MNU_CPage*> pages;
  for (const auto& t : package->GetTemplates()) {
    if (t->GetType() == MNU_PAGE) pages.push_back(static_cast<MNU_CPage*>(t.get()));
  }
  // The menu system owns its packages; once it is gone they are too.
  if (MNU_gp_MenuSystem != nullptr) MNU_gp_MenuSystem->ReleasePackage(&m_apPackages[index]);
  m_apPackages[index] = nullptr;
  auto gone = [&pages](const OwnedHandler& h) {
    return std::find(pages.begin(), pages.end(), h.page) != pages.end();
  };
  // Deletion is a pass of its own over the intact list, because remove_if moves entries about and
  // leaves the tail unspecified. The erase below then drops the records of the deleted handlers.
  for (const OwnedHandler& h : m_OwnedHandlers) {
    if (gone(h)) DeleteHandler(h.kind, h.handler);
  }
  m_OwnedHandlers.erase(std::remove_if(m_OwnedHandlers.begin(), m_OwnedHandlers.end(), gone), m_OwnedHandlers.end());
}

// Carries out the releases requested through the two flags; PCMenu_CheckSaveResult, for example,
// sets the in-game one. Each flag is cleared afterwards, so a package that is loaded again later
// stays until a new request.
void PCMenuManager::ReleasePackages() {
  if (m_bReleaseMainMenu) {
    ReleasePackage(1);
    m_bReleaseMainMenu = 0;
  }
  if (m_bReleaseInGame) {
    ReleasePackage(2);
    m_bReleaseInGame = 0;
  }
}
