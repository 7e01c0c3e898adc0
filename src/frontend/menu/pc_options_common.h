// What the settings pages (sound, game options, controls, video) share: the
// local texts as widget strings, "%d%%" values, slider percentages, message
// boxes and the profile save that keeps a page's changes.
#pragma once
#include <string>

#include "platform/types.h"

class GameSettingsMgr;
class MNU_CPage;

namespace pcopt {

// The settings of the process; null before start-up made them.
GameSettingsMgr* Settings();
// The local-settings value (section, key) as a widget string.
std::wstring Local(const char* section, const char* key);
std::wstring Wide(const char16_t* text);
std::wstring Wide(const char* text);
// The integer with a percent sign, as "%d%%" prints it.
std::wstring Percent(i32 value);
// A slider position 0..100 as a level 0.0..1.0: exactly 0 at 0, at most 1.
float SliderLevel(i32 value);
// A level 0.0..1.0 as the slider shows it (x 100, truncated).
i32 LevelPercent(float level);
// Opens a message box of the manager (nothing without a manager).
void ShowBox(i32 type, const char* key, i32 defaultButton);
// The answer of the last box, cleared.
i32 TakeAnswer();
void PopPage();
// Saves the current profile; false when that fails (or there is none).
bool SaveProfile();
// Saves the current profile; when that fails, shows "ProfileSavingFailed"
// and returns false.
bool SaveProfileOrReport();
// "Back": with changes, *state = leaveState and the Yes/No/Cancel box of
// that key (default Cancel); without, *state = 0 and the page is left. Both
// after the click sound.
void AskOnBack(bool changed, i32* state, i32 leaveState, const char* key);
// "DefaultSettings": the click sound, *state = defaultsState and the Yes/No
// box of that key (default No).
void AskDefaults(i32* state, i32 defaultsState, const char* key);
// Gives the focus back to the page's default (else first) enabled element.
void InitFocus(MNU_CPage* page);

}  // namespace pcopt
