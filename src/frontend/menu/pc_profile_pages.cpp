// The profile pages: the profile menu, where a profile is chosen or deleted,
// and the create-profile page, where a new one is named.
#include <cstring>
#include <string>

#include "app/app.h"
#include "base/input/input.h"
#include "base/log/log.h"
#include "engine/eng/eng.h"
#include "frontend/menu/pc_menu.h"
#include "frontend/menu/pc_menu_manager.h"
#include "frontend/menu/pc_menu_pages.h"
#include "frontend/menu/pc_menu_text.h"
#include "frontend/profile/profile.h"
#include "frontend/settings/settings.h"
#include "menu/mnu/menu_system.h"
#include "menu/mnu/mnu_editbox.h"
#include "menu/mnu/mnu_focusable.h"
#include "menu/mnu/mnu_list.h"
#include "menu/mnu/mnu_page.h"
#include "menu/mnu/mnu_util.h"

namespace {

constexpr i32 kEnter = 13;

// Reading also clears the answer, so it cannot be mistaken for the reply to a later box. The
// manager must exist.
i32 TakeAnswer() {
  const i32 answer = PCMenu_gp_Manager->m_iMessageAnswer;
  PCMenu_gp_Manager->m_iMessageAnswer = PCMENU_ANSWER_NONE;
  return answer;
}

bool Is(const MNU_CElement* pElement, const char* szName) { return std::strcmp(pElement->GetName(), szName) == 0; }

void QuitGame() {
  PCMenu_gp_Manager->PopAllPages();
  ENG_gb_Quit = 1;
}

template <class W>
W* FindWidget(MNU_CPage* pPage, const char* szName) {
  MNU_CElement* element = pPage ? MNU_CUtil::FindElement(pPage, szName) : nullptr;
  return element ? dynamic_cast<W*>(element->GetWidget()) : nullptr;
}

// A profile name's narrow copy: its first 10 characters as bytes.
std::string Narrow(const char16_t* wszName) {
  std::string out;
  for (u32 i = 0; wszName[i] != 0 && i < PCHD_kMaxNameLength; ++i) out.push_back(static_cast<char>(wszName[i]));
  return out;
}

// Reverses Narrow for characters up to 0xFF. Without the unsigned cast a byte such as 0xE9 could
// be sign-extended to 0xFFE9 and no longer match the stored name.
std::u16string Widen(const std::string& name) {
  std::u16string out;
  for (char c : name) out.push_back(static_cast<unsigned char>(c));
  return out;
}

// ASCII letters and digits only: spaces, accented letters and punctuation make a name invalid.
bool IsNameCharacter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'); }

// --- Create profile -------------------------------------------------------------------

enum : i32 {
  CREATE_NONE = 0,
  CREATE_QUIT = 1,
  CREATE_EXISTS = 2,
  CREATE_INVALID = 3,
  CREATE_FAILED = 4,
  CREATE_EMPTY = 5,
};
// Remembers which box was opened last. It is shared because the element handler sets it and the
// page handler, a separate object, reads it when the page is activated again.
i32 s_iCreateState = CREATE_NONE;
// Borrowed from the page: set on activation and null again after deactivation.
MNU_CEditBox* s_pNameBox = nullptr;

void Refuse(i32 state, const char* szKey) {
  s_iCreateState = state;
  PCMenu_gp_Manager->ShowMessageBox(PCMENU_BOX_OK, szKey, PCMENU_DEFAULT_OK);
}

// The checks run from cheap to lasting: the text itself, then a clash with an existing profile,
// and only then the creation. Each refusal leaves the page in place with a message box, and
// success replaces it with the main menu.
void CreateProfile() {
  const std::u16string name = s_pNameBox ? s_pNameBox->GetText() : std::u16string();
  PCMenu_PlaySound(1);
  bool bValid = name.size() <= PCHD_kMaxNameLength;
  for (char16_t c : name) bValid = bValid && IsNameCharacter(c);
  // Needs its own test, since an empty name passes both the length and the character checks.
  if (name.empty()) return Refuse(CREATE_EMPTY, "ProfileEmptyName");
  // A name longer than a profile name can hold would be cut short on disk
  // and then never found again: refused with the other invalid names.
  if (!bValid) return Refuse(CREATE_INVALID, "ProfileInvalidName");
  PCMenuManager* m = PCMenu_gp_Manager;
  if (PCHD_ProfileExists(name.c_str())) {
    // The argument is stored before the box opens, because the box's text is expanded with it when
    // the box page is activated.
    m->SetMessageArg(0, Narrow(name.c_str()).c_str());
    return Refuse(CREATE_EXISTS, "ProfileAlreadyExists");
  }
  const i32 result = PCHD_EnsureProfile(name.c_str());
  // Result 4 is reported as a reserved name, any other non-zero result as a failed creation. Only
  // 0 goes on.
  if (result == 4) {
    m->SetMessageArg(0, Narrow(name.c_str()).c_str());
    return Refuse(CREATE_INVALID, "ProfileReservedName");
  }
  if (result != 0) return Refuse(CREATE_FAILED, "ProfileCreationFailed");
  const PCHD_tdst_ProfileEntry* entry = PCHD_FindProfile(name.c_str());
  // Prefers the name as the profile list holds it; the typed one serves if the entry cannot be
  // found.
  PCHD_SetCurrentProfile(entry ? entry->wsz_Name : name.c_str());
  m->m_bProfileChosen = 1;
  m->PushPage({PCMENU_MAIN_MENU, true, true});
}

class CreateProfileElementHandler : public MNU_CFocusableHandler {
 public:
  bool OnActivate(MNU_CFocusable* pElement) override {
    if (Is(pElement, "Create")) {
      CreateProfile();
      return true;
    }
    if (Is(pElement, "Back")) {
      PCMenu_PlaySound(1);
      // With no profile there is nothing to choose in the profile menu, so the button asks about
      // quitting instead. The page handler labels it by the same count.
      if (PCHD_GetProfileCount() > 0) {
        PCMenu_gp_Manager->PushPage({PCMENU_PROFILE_MENU, true, true});
      } else {
        s_iCreateState = CREATE_QUIT;
        PCMenu_gp_Manager->ShowMessageBox(PCMENU_BOX_YN, "ConfirmQuit", PCMENU_DEFAULT_NO);
      }
      return true;
    }
    return false;
  }
  // Enter in the name box does what "Create" does, by passing that element to OnActivate directly.
  // The release still returns true when the button is not found.
  bool OnKeyUp(MNU_CFocusable* pElement, const MNU_CKeyEvent& event) override {
    if (!Is(pElement, "ProfileName") || event.code != kEnter) return false;
    MNU_CPage* page = MNU_gp_MenuSystem ? MNU_gp_MenuSystem->GetPageStack()->GetTopPage() : nullptr;
    if (auto* create = dynamic_cast<MNU_CFocusable*>(page ? MNU_CUtil::FindElement(page, "Create") : nullptr)) {
      OnActivate(create);
    }
    return true;
  }
  bool OnMouseEnter(MNU_CFocusable* pElement) override {
    if (!Is(pElement, "ProfileName")) PCMenu_PlaySound(0);
    return false;
  }
};

class CreateProfilePageHandler : public MNU_CPageHandler {
 public:
  // Runs on first entry and again when a message box closes. The answer is taken in both cases, so
  // the OK of a refusal does not linger; only a Yes to the quit question leaves from here.
  bool OnActivate(MNU_CPage* pPage) override {
    const i32 answer = TakeAnswer();
    if (s_iCreateState == CREATE_QUIT && answer == PCMENU_YES) {
      QuitGame();
      return true;
    }
    PCHD_SetCurrentProfile(nullptr);
    PCMenu_gp_Manager->m_bProfileChosen = 0;
    // Paired with the call in OnDeactivate: text mode lasts only while this page is active.
    if (InputManagerPC* input = INO_GetManager()) input->SetTextMode(1);
    const char* backKey = PCHD_GetProfileCount() > 0 ? "Back" : "Quit";
    const char16_t* label = APP_gp_LocalSettings ? APP_gp_LocalSettings->GetWide("P_CreateProfile", backKey) : u" ";
    PCMenu_SetLabel("Back", PCMenu_Wide(label).c_str());
    s_pNameBox = FindWidget<MNU_CEditBox>(pPage, "ProfileName");
    // After a refusal the name stays, to be corrected.
    if (s_iCreateState == CREATE_NONE && s_pNameBox) s_pNameBox->SetText(u"");
    // Cleared only after the test above has used it, so that the next fresh entry starts with an
    // empty box.
    s_iCreateState = CREATE_NONE;
    MNU_CUtil::InitPageFocus(pPage);
    return true;
  }
  bool OnDeactivate(MNU_CPage*) override {
    if (InputManagerPC* input = INO_GetManager()) input->SetTextMode(0);
    s_pNameBox = nullptr;
    return true;
  }
};

// --- Profile menu -----------------------------------------------------------------------

enum : i32 { MENU_NONE = 0, MENU_DELETE = 1, MENU_QUIT = 2, MENU_LOAD_ERROR = 3 };
i32 s_iMenuState = MENU_NONE;
// The chosen profile's narrow name. It outlives the page, restores the selection when the list is
// filled again, and is the name that "Delete" asks about and removes.
std::string s_sRemembered;  // at most 10 bytes
MNU_CList* s_pProfileList = nullptr;
PCMenu_ListScroll s_Scroll;

// Each row's data word is the profile's place in the profile list.
const char16_t* RowName(i32 row) {
  if (s_pProfileList == nullptr || row < 0 || static_cast<size_t>(row) >= s_pProfileList->m_Items.size()) {
    return nullptr;
  }
  const PCHD_tdst_ProfileEntry* entry = PCHD_GetProfileEntry(static_cast<u32>(s_pProfileList->m_Items[row].value));
  return entry ? entry->wsz_Name : nullptr;
}

void FillProfileList() {
  if (s_pProfileList == nullptr) return;
  s_pProfileList->Clear();
  i32 current = -1;
  // The loop ends at the first index without an entry. Only the first row matching the remembered
  // name becomes current.
  for (u32 i = 0; const PCHD_tdst_ProfileEntry* entry = PCHD_GetProfileEntry(i); ++i) {
    const i32 row = s_pProfileList->AddItem(entry->wsz_Name, static_cast<i32>(i));
    if (current < 0 && Narrow(entry->wsz_Name) == s_sRemembered) current = row;
  }
  // Without a match the first profile is selected and also remembered, so that "Delete" names the
  // row on show. An empty list has row -1 and an empty name.
  if (current < 0) {
    const PCHD_tdst_ProfileEntry* first = PCHD_GetProfileEntry(0);
    s_sRemembered = first ? Narrow(first->wsz_Name) : std::string();
    current = first ? 0 : -1;
  }
  s_pProfileList->m_metrics.m_iFirstItem = 0;
  s_pProfileList->m_iCurrentItem = current;
  s_pProfileList->ComputeMetrics();
}

// Shared by the "Select" button and a double click. The profile becomes current only after it has
// loaded; on failure it is written again, the page stays and a box reports the error.
void SelectCurrentRow() {
  PCMenu_PlaySound(1);
  const char16_t* name = RowName(s_pProfileList ? s_pProfileList->m_iCurrentItem : -1);
  if (name == nullptr) return;
  PCMenuManager* m = PCMenu_gp_Manager;
  if (PCHD_LoadProfile(name)) {
    APP_ClearSafeMode();
    PCHD_SetCurrentProfile(name);
    m->m_bProfileChosen = 1;
    m->PushPage({PCMENU_MAIN_MENU, true, true});
    return;
  }
  LOG_Printf("[Error] Profile load failed -> using default options\n");
  PCHD_UpdateProfile(name);
  s_iMenuState = MENU_LOAD_ERROR;
  m->ShowMessageBox(PCMENU_BOX_OK, "ProfileLoadError", PCMENU_DEFAULT_OK);
}

class ProfileMenuElementHandler : public MNU_CFocusableHandler {
 public:
  bool OnActivate(MNU_CFocusable* pElement) override {
    PCMenuManager* m = PCMenu_gp_Manager;
    if (Is(pElement, "CreateNew")) {
      PCMenu_PlaySound(1);
      m->PushPage({PCMENU_CREATE_PROFILE, true, true});
    } else if (Is(pElement, "Select")) {
      SelectCurrentRow();
    } else if (Is(pElement, "Delete")) {
      PCMenu_PlaySound(1);
      s_iMenuState = MENU_DELETE;
      m->SetMessageArg(0, s_sRemembered.c_str());
      m->ShowMessageBox(PCMENU_BOX_YN, "ConfirmProfileDelete", PCMENU_DEFAULT_NO);
    } else if (Is(pElement, "Quit")) {
      PCMenu_PlaySound(1);
      s_iMenuState = MENU_QUIT;
      m->ShowMessageBox(PCMENU_BOX_YN, "ConfirmQuit", PCMENU_DEFAULT_NO);
    } else if (Is(pElement, "ProfileList")) {
      // Keeps the remembered name in step with the row the user picked in the list.
      if (const char16_t* name = RowName(s_pProfileList ? s_pProfileList->m_iCurrentItem : -1)) {
        s_sRemembered = Narrow(name);
      }
    } else {
      return false;
    }
    return true;
  }
  bool OnMouseDoubleClick(MNU_CFocusable* pElement, const MNU_CMouseButtonEvent& event) override {
    if (event.button != 1 || !Is(pElement, "ProfileList") || s_pProfileList == nullptr) return false;
    // Negative parts are not rows, so a double click on them must not choose the current profile.
    if (s_pProfileList->GetPartAt(event.position) < 0) return false;
    SelectCurrentRow();
    return true;
  }
  bool OnMouseDown(MNU_CFocusable* pElement, const MNU_CMouseButtonEvent& event) override {
    // A hold can begin only on the list, but moves, releases and leaves are forwarded from any
    // element, so a hold also ends when the pointer has wandered off.
    return Is(pElement, "ProfileList") && s_Scroll.OnMouseDown(pElement, event);
  }
  bool OnKeyDown(MNU_CFocusable* pElement, const MNU_CKeyEvent& event) override {
    return Is(pElement, "ProfileList") && s_Scroll.OnKeyDown(pElement, event);
  }
  bool OnMouseMove(MNU_CFocusable* pElement, const MNU_CMouseMoveEvent& event) override {
    return s_Scroll.OnMouseMove(pElement, event);
  }
  bool OnMouseUp(MNU_CFocusable* pElement, const MNU_CMouseButtonEvent& event) override {
    return s_Scroll.OnMouseUp(pElement, event);
  }
  bool OnMouseLeave(MNU_CFocusable* pElement) override { return s_Scroll.OnMouseLeave(pElement); }
  bool OnKeyUp(MNU_CFocusable* pElement, const MNU_CKeyEvent& event) override {
    return s_Scroll.OnKeyUp(pElement, event);
  }
  bool OnMouseEnter(MNU_CFocusable* pElement) override {
    // The list sounds when its current row changes.
    if (!Is(pElement, "ProfileList")) PCMenu_PlaySound(0);
    return false;
  }
};

class ProfileMenuPageHandler : public MNU_CPageHandler {
 public:
  // Also entered when a box closes; s_iMenuState then says which question was answered. It is
  // reset before anything is acted on, so a later activation does not repeat the quit or the
  // deletion.
  bool OnActivate(MNU_CPage* pPage) override {
    PCMenuManager* m = PCMenu_gp_Manager;
    // A button or key released while another page was on top may not have been seen here, so an
    // old hold is dropped.
    s_Scroll.StopAll();
    PCHD_SetCurrentProfile(nullptr);
    m->m_bProfileChosen = 0;
    s_pProfileList = FindWidget<MNU_CList>(pPage, "ProfileList");
    s_Scroll.pList = s_pProfileList;
    if (s_iMenuState == MENU_QUIT) {
      s_iMenuState = MENU_NONE;
      if (TakeAnswer() == PCMENU_YES) {
        QuitGame();
        return true;
      }
    } else if (s_iMenuState == MENU_DELETE) {
      s_iMenuState = MENU_NONE;
      if (TakeAnswer() == PCMENU_YES) {
        PCHD_RemoveProfile(Widen(s_sRemembered).c_str());
        // With the name forgotten, FillProfileList falls back to the first row: after deleting
        // "Bob" from "Anna" and "Bob", "Anna" is selected.
        s_sRemembered.clear();
        // Once the last profile is gone the create page takes over, and the list is not filled.
        if (PCHD_GetProfileCount() == 0) {
          m->PushPage({PCMENU_CREATE_PROFILE, true, true});
          return true;
        }
      }
    } else {
      // The error box has one possible reply, which is discarded so that no later question picks
      // it up.
      if (s_iMenuState == MENU_LOAD_ERROR) TakeAnswer();
      s_iMenuState = MENU_NONE;
      s_Scroll.iLastRow = 0;
    }
    FillProfileList();
    MNU_CUtil::InitPageFocus(pPage);
    return true;
  }
  bool OnDeactivate(MNU_CPage*) override {
    // Both pointers refer to a widget of the page. With them null, RowName finds no row and the
    // scroll's Update does nothing.
    s_pProfileList = nullptr;
    s_Scroll.pList = nullptr;
    return true;
  }
  bool OnUpdate(MNU_CPage*, float dt) override {
    s_Scroll.Update(dt);
    return true;
  }
};

}  // namespace

void* PCMenu_NewProfileMenuElementHandler() {
  return static_cast<MNU_CFocusableHandler*>(new ProfileMenuElementHandler);
}
void* PCMenu_NewProfileMenuPageHandler() { return static_cast<MNU_CPageHandler*>(new ProfileMenuPageHandler); }
void* PCMenu_NewCreateProfileElementHandler() {
  return static_cast<MNU_CFocusableHandler*>(new CreateProfileElementHandler);
}
void* PCMenu_NewCreateProfilePageHandler() { return static_cast<MNU_CPageHandler*>(new CreateProfilePageHandler); }
