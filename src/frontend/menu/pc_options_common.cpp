/*
 * Passes requests from the settings pages on to the process-wide menu manager, settings and
 * profile code, and mostly falls back to a neutral result where one of these is absent. A question
 * takes two steps: AskOnBack or AskDefaults records the page's state and opens a box, and
 * TakeAnswer later collects the reply. The pages own the state word; nothing is stored here.
 */
#include "frontend/menu/pc_options_common.h"

#include "app/app.h"
#include "frontend/menu/pc_menu.h"
#include "frontend/menu/pc_menu_manager.h"
#include "frontend/profile/profile.h"
#include "frontend/settings/settings.h"
#include "menu/mnu/mnu_page.h"
#include "menu/mnu/mnu_util.h"

namespace pcopt {

GameSettingsMgr* Settings() { return APP_gp_GameSettings; }

std::wstring Wide(const char16_t* text) {
  std::wstring out;
  if (text == nullptr) return out;
  for (; *text != 0; ++text) out += static_cast<wchar_t>(*text);
  return out;
}

std::wstring Wide(const char* text) {
  std::wstring out;
  if (text == nullptr) return out;
  for (; *text != 0; ++text) out += static_cast<wchar_t>(static_cast<unsigned char>(*text));
  return out;
}

std::wstring Local(const char* section, const char* key) {
  if (APP_gp_LocalSettings == nullptr) return L" ";
  return Wide(APP_gp_LocalSettings->GetWide(section, key));
}

std::wstring Percent(i32 value) { return std::to_wstring(value) + L"%"; }

float SliderLevel(i32 value) {
  if (value <= 0) return 0.0f;
  // The added half keeps LevelPercent's truncation from losing a step: 29 becomes 0.295, which
  // reads back as 29. At 100 the sum is 1.005 and is capped to 1.
  const float level = (static_cast<float>(value) + 0.5f) / 100.0f;
  return level > 1.0f ? 1.0f : level;
}

i32 LevelPercent(float level) { return static_cast<i32>(level * 100.0f); }

void ShowBox(i32 type, const char* key, i32 defaultButton) {
  if (PCMenu_gp_Manager != nullptr) PCMenu_gp_Manager->ShowMessageBox(type, key, defaultButton);
}

i32 TakeAnswer() {
  if (PCMenu_gp_Manager == nullptr) return PCMENU_ANSWER_NONE;
  const i32 answer = PCMenu_gp_Manager->m_iMessageAnswer;
  // Cleared on reading, so one reply cannot be handled twice.
  PCMenu_gp_Manager->m_iMessageAnswer = PCMENU_ANSWER_NONE;
  return answer;
}

void PopPage() {
  if (PCMenu_gp_Manager != nullptr) PCMenu_gp_Manager->PopPage(false);
}

bool SaveProfile() {
  const PCHD_tdst_ProfileEntry* profile = PCHD_GetCurrentProfile();
  return profile != nullptr && PCHD_UpdateProfile(profile->wsz_Name);
}

bool SaveProfileOrReport() {
  if (SaveProfile()) return true;
  ShowBox(PCMENU_BOX_OK, "ProfileSavingFailed", PCMENU_DEFAULT_OK);
  return false;
}

// The state tells the page, when it takes the answer, which question was asked.
void AskOnBack(bool changed, i32* state, i32 leaveState, const char* key) {
  PCMenu_PlaySound(1);
  if (changed) {
    *state = leaveState;
    ShowBox(PCMENU_BOX_YNC, key, PCMENU_DEFAULT_CANCEL);
  } else {
    *state = 0;
    PopPage();
  }
}

void AskDefaults(i32* state, i32 defaultsState, const char* key) {
  PCMenu_PlaySound(1);
  *state = defaultsState;
  ShowBox(PCMENU_BOX_YN, key, PCMENU_DEFAULT_NO);
}

void InitFocus(MNU_CPage* page) {
  if (page != nullptr) MNU_CUtil::InitPageFocus(page);
}

}  // namespace pcopt
