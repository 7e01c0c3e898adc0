// The front end's navigation pages: the main menu, the options hub, the
// pre-in-game page that stands for the scripts' pause page, and the map list.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/app.h"
#include "base/input/input.h"
#include "engine/eng/eng.h"
#include "frontend/menu/pc_menu.h"
#include "frontend/menu/pc_menu_manager.h"
#include "frontend/menu/pc_menu_pages.h"
#include "frontend/menu/pc_menu_text.h"
#include "frontend/profile/profile.h"
#include "frontend/settings/settings.h"
#include "menu/mnu/menu_system.h"
#include "menu/mnu/mnu_focusable.h"
#include "menu/mnu/mnu_page.h"
#include "menu/mnu/mnu_util.h"

namespace {

// Takes the answer of the last message box, leaving none behind.
i32 TakeAnswer() {
  // The manager is used without a test here and in the other handlers of these pages, so it has to
  // exist before one of them is called.
  const i32 answer = PCMenu_gp_Manager->m_iMessageAnswer;
  PCMenu_gp_Manager->m_iMessageAnswer = PCMENU_ANSWER_NONE;
  return answer;
}

void Push(i32 pageId, bool bReplaceTop) { PCMenu_gp_Manager->PushPage({pageId, bReplaceTop, true}); }

bool Is(const MNU_CFocusable* pElement, const char* szName) { return std::strcmp(pElement->GetName(), szName) == 0; }

// --- Main menu ------------------------------------------------------------------

u8 s_bMainMenuQuitQuestion = 0;

// New game and credits leave in the same way: the scripts are told first, then the pages close and
// the release of the main menu is requested. The other buttons stay within the menus by pushing a
// page or a message box.
class MainMenuElementHandler : public MNU_CFocusableHandler {
 public:
  bool OnActivate(MNU_CFocusable* pElement) override {
    PCMenuManager* m = PCMenu_gp_Manager;
    if (Is(pElement, "NewGame")) {
      PCMenu_SendNewGame();
      m->PopAllPages();
      m->m_bReleaseMainMenu = 1;
    } else if (Is(pElement, "LoadGame")) {
      Push(PCMENU_LOAD_SAVED_GAME, false);
    } else if (Is(pElement, "Options")) {
      Push(PCMENU_OPTIONS, false);
    } else if (Is(pElement, "Credits")) {
      PCMenu_SendCredits();
      m->PopAllPages();
      m->m_bReleaseMainMenu = 1;
    } else if (Is(pElement, "Quit")) {
      // Has two uses: the page's OnActivate knows by it that an answer is waiting, and its
      // OnDeactivate keeps the save list while the box is up.
      s_bMainMenuQuitQuestion = 1;
      m->ShowMessageBox(PCMENU_BOX_YN, "ConfirmQuit", PCMENU_DEFAULT_NO);
    } else if (Is(pElement, "Back")) {
      // Replaces the main menu on the stack instead of lying over it.
      Push(PCMENU_PROFILE_MENU, true);
    } else {
      return false;
    }
    return true;
  }
};

class MainMenuPageHandler : public MNU_CPageHandler {
 public:
  bool OnActivate(MNU_CPage* pPage) override {
    PCMenuManager* m = PCMenu_gp_Manager;
    // A load is on its way: the save list stays as it is.
    if (m->m_bLoadRequested) return true;
    if (s_bMainMenuQuitQuestion) {
      if (TakeAnswer() == PCMENU_YES) {
        ENG_gb_Quit = 1;
        m->PopAllPages();
        return true;
      }
      // The player stays, so the question is over. The save list is still the one from before the
      // box and is not built again on this path.
      s_bMainMenuQuitQuestion = 0;
    } else {
      // Built only on a real entry, and before the count below is read.
      PCHD_BuildSaveList();
    }
    const bool bSaves = PCHD_GetSaveCount() > 0;
    PCMenu_SetEnabled("LoadGame", bSaves);
    // With at least one save the default is to load, otherwise to start a new game, as "LoadGame"
    // is then disabled.
    PCMenu_SetDefaultButton(bSaves ? "LoadGame" : "NewGame");
    // The element focused on an earlier visit may still be drawn as chosen, so its highlight goes
    // before the focus is set anew; otherwise two buttons could look active.
    if (MNU_CFocusable* focused = pPage->m_pFocused) {
      focused->SetOver(false);
      focused->SetSelected(false);
    }
    if (MNU_CFocusable* focused = MNU_CUtil::InitPageFocus(pPage)) {
      MNU_CPoint hotSpot;
      focused->GetWidget()->GetHotSpot(&hotSpot);
      // Brings the mouse to the focused button, so that pointer and highlight agree when the page
      // opens.
      if (MNU_gp_MenuSystem) MNU_gp_MenuSystem->GetPageStack()->SetMousePosition(hotSpot);
      focused->SetOver(true);
    }
    PCMenu_SetVisible("SpecialLoad", false);
    return true;
  }
  bool OnDeactivate(MNU_CPage*) override {
    // The question's box covers the page: the list is read again on return.
    if (s_bMainMenuQuitQuestion) return true;
    // A pending load still needs the list.
    if (!PCMenu_gp_Manager->m_bLoadRequested) PCHD_FreeSaveList();
    return true;
  }
};

// --- Options hub ---------------------------------------------------------------------

class OptionsElementHandler : public MNU_CFocusableHandler {
 public:
  bool OnActivate(MNU_CFocusable* pElement) override {
    // Button names against page ids: a further options page needs only a line here. The first
    // match pushes its page over the hub, and a name found neither here nor as "Back" is reported
    // as not handled.
    static const struct {
      const char* name;
      i32 page;
    } kPages[] = {{"Video", PCMENU_VIDEO}, {"Sounds", PCMENU_SOUNDS}, {"Controls", PCMENU_CONTROLS},
                  {"Game", PCMENU_GAME_OPTIONS}};
    for (const auto& p : kPages) {
      if (Is(pElement, p.name)) {
        Push(p.page, false);
        return true;
      }
    }
    if (Is(pElement, "Back")) {
      PCMenu_gp_Manager->PopPage(false);
      return true;
    }
    return false;
  }
};

// --- Pre-in-game page -------------------------------------------------------------

class PreInGamePageHandler : public MNU_CPageHandler {
 public:
  static constexpr float kDelay = 1.0f;

  bool OnActivate(MNU_CPage*) override {
    PCMenu_gp_Manager->m_bOverGame = 1;
    return true;
  }
  bool OnUpdate(MNU_CPage*, float dt) override {
    m_fElapsed += dt;
    // m_bDone lets the menu be pushed once only, although the updates may go on and the time stays
    // above the delay.
    if (m_fElapsed > kDelay && !m_bDone) {
      ENG_gb_Paused = 1;
      // Has to be cleared before the push: if this page is deactivated by the menu covering it,
      // OnDeactivate must not take that for the player resuming.
      PCMenu_gp_Manager->m_bResume = 0;
      m_bDone = 1;
      Push(PCMENU_IN_GAME_MENU, false);
    }
    return true;
  }
  bool OnDeactivate(MNU_CPage*) override {
    PCMenuManager* m = PCMenu_gp_Manager;
    // Only "Continue", "Back" or the quit countdown set the flag. In other cases the page is
    // merely covered, so the pause and the timer stay as they are.
    if (!m->m_bResume) return true;
    m->m_bOverGame = 0;
    // The handler keeps its members between visits, so the next pause needs the timer and the mark
    // back at their start values.
    m_fElapsed = 0.0f;
    m_bDone = 0;
    ENG_gb_Paused = 0;
    // The script's own pause page closes as if the player had pressed pause.
    INO_RequestPausePress();
    return true;
  }

  float m_fElapsed = 0.0f;
  u8 m_bDone = 0;
};

// --- Map list ----------------------------------------------------------------------

constexpr i32 kMapsShown = 15;
// The highest first map: the 15 rows then show maps 111 to 125.
constexpr i32 kLastFirstMap = 111;
i32 s_iFirstMap = 0;
// Set only while the map page is active; RefreshMapList does nothing when it is null.
MNU_CPage* s_pMapPage = nullptr;

// The row of a map button ("000" to "014"), -1 for any other name.
i32 MapRow(const char* szName) {
  // Exactly three digits are accepted: "007" gives 7, while "015" gives 15, which is beyond the
  // last row and so -1, as for "Back".
  if (std::strlen(szName) != 3) return -1;
  i32 row = 0;
  for (i32 i = 0; i < 3; ++i) {
    if (szName[i] < '0' || szName[i] > '9') return -1;
    row = row * 10 + (szName[i] - '0');
  }
  return row < kMapsShown ? row : -1;
}

void RefreshMapList() {
  if (s_pMapPage == nullptr) return;
  for (i32 i = 0; i < kMapsShown; ++i) {
    char name[8], key[16];
    std::snprintf(name, sizeof name, "%03d", i);
    // The button is named by its row, the text by its map: with first map 30, row 3 is button
    // "003" with the text "SL_033".
    std::snprintf(key, sizeof key, "SL_%03d", s_iFirstMap + i);
    const char16_t* label = APP_gp_LocalSettings ? APP_gp_LocalSettings->GetWide("MapNames", key) : u" ";
    PCMenu_SetLabel(name, PCMenu_Wide(label).c_str());
  }
  // The first page has nothing before it and the last nothing after it, so that button is
  // disabled.
  PCMenu_SetEnabled("Prev15", s_iFirstMap != 0);
  PCMenu_SetEnabled("Next15", s_iFirstMap < kLastFirstMap);
}

class MapListElementHandler : public MNU_CFocusableHandler {
 public:
  bool OnActivate(MNU_CFocusable* pElement) override {
    if (Is(pElement, "Back")) {
      PCMenu_gp_Manager->PopPage(false);
    } else if (Is(pElement, "Next15")) {
      // The last step is cut short to keep the list full: from 105 it goes to 111, not 120. Going
      // back from there gives 96, so the first map need not be a multiple of 15.
      s_iFirstMap = s_iFirstMap + kMapsShown > kLastFirstMap ? kLastFirstMap : s_iFirstMap + kMapsShown;
      RefreshMapList();
    } else if (Is(pElement, "Prev15")) {
      s_iFirstMap = s_iFirstMap - kMapsShown < 0 ? 0 : s_iFirstMap - kMapsShown;
      RefreshMapList();
    } else if (const i32 row = MapRow(pElement->GetName()); row >= 0) {
      // Worked out before s_iFirstMap is reset for the next visit; the other way round would start
      // one of the first 15 maps.
      const i32 map = s_iFirstMap + row;
      s_iFirstMap = 0;
      PCMenu_SendStartMap(map);
      PCMenu_gp_Manager->PopAllPages();
      PCMenu_gp_Manager->m_bReleaseMainMenu = 1;
    } else {
      return false;
    }
    return true;
  }
};

class MapListPageHandler : public MNU_CPageHandler {
 public:
  // The list opens at its beginning each time. The page pointer has to be set before the refresh,
  // which would otherwise return at once.
  bool OnActivate(MNU_CPage* pPage) override {
    s_iFirstMap = 0;
    s_pMapPage = pPage;
    RefreshMapList();
    return true;
  }
  bool OnDeactivate(MNU_CPage*) override {
    s_pMapPage = nullptr;
    return true;
  }
};

}  // namespace

// Copies one UTF-16 unit to one wchar_t, so a surrogate pair stays two characters. Null gives an
// empty string, which lets callers pass on a text that was not found.
std::wstring PCMenu_Wide(const char16_t* wszText) {
  std::wstring out;
  if (wszText == nullptr) return out;
  for (; *wszText; ++wszText) out.push_back(static_cast<wchar_t>(*wszText));
  return out;
}

// As the callers get a plain void*, the handlers are converted to their base class first; casting
// back is only valid to that same type.
void* PCMenu_NewMainMenuElementHandler() { return static_cast<MNU_CFocusableHandler*>(new MainMenuElementHandler); }
void* PCMenu_NewMainMenuPageHandler() { return static_cast<MNU_CPageHandler*>(new MainMenuPageHandler); }
void* PCMenu_NewOptionsElementHandler() { return static_cast<MNU_CFocusableHandler*>(new OptionsElementHandler); }
void* PCMenu_NewPreInGamePageHandler() { return static_cast<MNU_CPageHandler*>(new PreInGamePageHandler); }
void* PCMenu_NewMapListElementHandler() { return static_cast<MNU_CFocusableHandler*>(new MapListElementHandler); }
void* PCMenu_NewMapListPageHandler() { return static_cast<MNU_CPageHandler*>(new MapListPageHandler); }
