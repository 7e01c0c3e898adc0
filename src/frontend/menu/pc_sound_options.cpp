// The sound page ("P_SoundsMenu") and the game options page
// ("P_GameOptions"): both edit the live settings, so every change is heard
// or takes effect at once, and "Back" after a change asks whether to keep
// the changes (the profile is saved), drop them (back to the snapshot taken
// when the page was shown) or stay.
#include <cstring>
#include <string>

#include "frontend/menu/pc_menu.h"
#include "frontend/menu/pc_menu_manager.h"
#include "frontend/menu/pc_menu_pages.h"
#include "frontend/menu/pc_options_common.h"
#include "frontend/settings/settings.h"
#include "menu/mnu/mnu_focusable.h"
#include "menu/mnu/mnu_page.h"

namespace {

// Question states of both pages.
enum : i32 { kNone = 0, kDefaults = 1, kLeave = 2, kSaveFailed = 3 };

// The question the sound page is waiting on. An element handler passes this variable to pcopt
// along with the state to ask for, and AnswerQuestion reads it when the page is next activated.
// The state lives outside the handlers because the element handler and the page handler are
// separate objects that both need it.
i32 g_soundState = kNone;
// Kept apart from the sound page's state, so a question on one page is never taken for one on the
// other.
i32 g_gameState = kNone;

bool Is(const MNU_CFocusable* e, const char* name) { return std::strcmp(e->GetName(), name) == 0; }

// What a page does with the settings when the player restores the defaults,
// drops the changes or opens the page.
struct SettingsOps {
  // Used only after a Yes to the defaults question, and followed at once by revert.
  void (*resetDefaults)(GameSettingsMgr*);
  void (*revert)(GameSettingsMgr*);
  // Taken when the page is activated with no question pending; revert returns to this state.
  void (*snapshot)(GameSettingsMgr*);
};

// The answer to the page's question, when the page is activated again.
// Returns true when the page is done for now: it was left, or a box is up.
bool AnswerQuestion(i32& state, GameSettingsMgr* s, const SettingsOps& ops) {
  if (state == kDefaults) {
    if (pcopt::TakeAnswer() == PCMENU_YES) {
      // The order matters: revert has the last word on the live settings, so the defaults take
      // hold only if resetDefaults puts them where revert restores from.
      ops.resetDefaults(s);
      ops.revert(s);
      if (!pcopt::SaveProfile()) {
        // When the failure box closes, the page is activated in this state. No branch above
        // matches it, so the state falls back to kNone and the page is shown again without a new
        // snapshot.
        state = kSaveFailed;
        pcopt::ShowBox(PCMENU_BOX_OK, "ProfileSavingFailed", PCMENU_DEFAULT_OK);
        return true;
      }
    }
  } else if (state == kLeave) {
    // Yes saves and leaves, No reverts and leaves. Any other answer falls through to the end: the
    // page stays, with the changes still live and the old snapshot still in place.
    const i32 answer = pcopt::TakeAnswer();
    if (answer == PCMENU_YES) {
      if (pcopt::SaveProfile()) {
        // Reset before the page is popped, so that its next opening starts at kNone and takes a
        // fresh snapshot.
        state = kNone;
        pcopt::PopPage();
      } else {
        state = kSaveFailed;
        pcopt::ShowBox(PCMENU_BOX_OK, "ProfileSavingFailed", PCMENU_DEFAULT_OK);
      }
      return true;
    }
    if (answer == PCMENU_NO) {
      ops.revert(s);
      state = kNone;
      pcopt::PopPage();
      return true;
    }
  } else if (state == kNone) {
    // Only without a pending question. A snapshot taken after a box closed would make the player's
    // unsaved changes the state that No returns to.
    ops.snapshot(s);
  }
  state = kNone;
  return false;
}

// ---------------------------------------------------------------- sound

constexpr const char* kVolumeSliders[3] = {"MusicSlider", "VoicesSlider", "EffectsSlider"};
// Runs parallel to kVolumeSliders: index i names the slider, its text and the volume passed to
// GetVolume and SetVolume.
constexpr const char* kVolumeValues[3] = {"MusicVal", "VoicesVal", "EffectsVal"};
// The index is itself the virtualization level stored in the settings.
constexpr const char* kVirtualization[3] = {"VirtualizationNone", "VirtualizationLight", "VirtualizationFull"};

// Redraws every control from the settings rather than from the element clicked, so both halves of
// an on/off pair, and the sliders and their texts, agree with what was stored.
void RefreshSound() {
  GameSettingsMgr* s = pcopt::Settings();
  if (s == nullptr) return;
  for (i32 i = 0; i < 3; ++i) {
    const i32 percent = pcopt::LevelPercent(s->GetVolume(i));
    PCMenu_SetSliderValue(kVolumeSliders[i], percent);
    PCMenu_SetText(kVolumeValues[i], pcopt::Percent(percent).c_str());
  }
  const GSM_tdst_AudioSettings& a = s->GetAudioSettings();
  for (u32 level = 0; level < 3; ++level) PCMenu_SetChecked(kVirtualization[level], a.virtualization == level);
  PCMenu_SetChecked("3DAudioOn", a.audio3D != 0);
  PCMenu_SetChecked("3DAudioOff", a.audio3D == 0);
  PCMenu_SetChecked("EAXOn", a.eax != 0);
  PCMenu_SetChecked("EAXOff", a.eax == 0);
  // Without EAX both buttons are disabled, though their check marks still show the stored value.
  const bool eax = s->IsEAXAvailable();
  PCMenu_SetEnabled("EAXOn", eax);
  PCMenu_SetEnabled("EAXOff", eax);
}

class SoundElementHandler : public MNU_CFocusableHandler {
 public:
  bool OnActivate(MNU_CFocusable* e) override {
    GameSettingsMgr* s = pcopt::Settings();
    if (s == nullptr) return false;
    if (Is(e, "Back")) {
      // The leave question is only asked here; its answer is handled in AnswerQuestion when the
      // page is activated again.
      pcopt::AskOnBack(s->AudioChanged(), &g_soundState, kLeave, "SoundApplyConfirm");
      return true;
    }
    if (Is(e, "DefaultSettings")) {
      pcopt::AskDefaults(&g_soundState, kDefaults, "SoundDefaultConfirm");
      return true;
    }
    for (i32 i = 0; i < 3; ++i) {
      if (!Is(e, kVolumeSliders[i])) continue;
      // The slider position is converted to a volume level before it is stored, and RefreshSound
      // then sets the slider from the stored level.
      s->SetVolume(i, pcopt::SliderLevel(PCMenu_GetSliderValue(kVolumeSliders[i])));
      RefreshSound();
      return true;
    }
    if (Is(e, "3DAudioOn") || Is(e, "3DAudioOff")) {
      PCMenu_PlaySound(1);
      // Either button leads here, and the name decides the value: the On button stores 1, the Off
      // button 0.
      s->Set3DAudio(Is(e, "3DAudioOn") ? 1 : 0);
      RefreshSound();
      return true;
    }
    if (Is(e, "EAXOn") || Is(e, "EAXOff")) {
      PCMenu_PlaySound(1);
      s->SetEAX(Is(e, "EAXOn") ? 1 : 0);
      RefreshSound();
      return true;
    }
    for (u32 level = 0; level < 3; ++level) {
      if (!Is(e, kVirtualization[level])) continue;
      PCMenu_PlaySound(1);
      s->SetVirtualization(level);
      RefreshSound();
      return true;
    }
    return false;
  }
};

class SoundPageHandler : public MNU_CPageHandler {
 public:
  bool OnActivate(MNU_CPage*) override {
    GameSettingsMgr* s = pcopt::Settings();
    if (s == nullptr) return false;
    // Lambdas without captures convert to plain function pointers, which lets the table be
    // constexpr and shared by all activations.
    static constexpr SettingsOps kOps = {[](GameSettingsMgr* m) { m->ResetAudioDefaults(); },
                                         [](GameSettingsMgr* m) { m->RevertAudio(); },
                                         [](GameSettingsMgr* m) { m->SnapshotAudio(); }};
    // True means the page was popped or a failure box is up, so the controls are not refreshed.
    if (AnswerQuestion(g_soundState, s, kOps)) return false;
    RefreshSound();
    return false;
  }
};

// --------------------------------------------------------- game options

void RefreshGameOptions() {
  GameSettingsMgr* s = pcopt::Settings();
  if (s == nullptr) return;
  const i32 level = s->GetFrequencyLevel();
  PCMenu_SetSliderValue("FrequencySlider", level);
  // The level picks the text shown beside the slider: level 2 looks up the key IF_2 in the page's
  // section.
  const std::string key = "IF_" + std::to_string(level);
  PCMenu_SetText("FrequencyVal", pcopt::Local("P_GameOptions", key.c_str()).c_str());
  PCMenu_SetChecked("TutorialsOn", s->GetTutorials());
  PCMenu_SetChecked("TutorialsOff", !s->GetTutorials());
}

class GameOptionsElementHandler : public MNU_CFocusableHandler {
 public:
  bool OnActivate(MNU_CFocusable* e) override {
    GameSettingsMgr* s = pcopt::Settings();
    if (s == nullptr) return false;
    if (Is(e, "Back")) {
      pcopt::AskOnBack(s->GameSettingsChanged(), &g_gameState, kLeave, "GameOptionsBackConfrim");
      return true;
    }
    if (Is(e, "DefaultSettings")) {
      pcopt::AskDefaults(&g_gameState, kDefaults, "GameOptionsDefaultConfirm");
      return true;
    }
    if (Is(e, "FrequencySlider")) {
      // The slider position is the level itself, with no conversion as for the volumes.
      s->SetFrequencyLevel(PCMenu_GetSliderValue("FrequencySlider"));
      RefreshGameOptions();
      return true;
    }
    if (Is(e, "TutorialsOn") || Is(e, "TutorialsOff")) {
      PCMenu_PlaySound(1);
      s->SetTutorials(Is(e, "TutorialsOn") ? 1 : 0);
      RefreshGameOptions();
      return true;
    }
    return false;
  }
};

// The package's developer switches, never offered.
constexpr const char* kDeveloperSwitches[4] = {"SetupMenu", "Cheats", "Interface", "WorkInProgress"};

class GameOptionsPageHandler : public MNU_CPageHandler {
 public:
  bool OnActivate(MNU_CPage* page) override {
    GameSettingsMgr* s = pcopt::Settings();
    if (s == nullptr) return false;
    static constexpr SettingsOps kOps = {[](GameSettingsMgr* m) { m->ResetGameDefaults(); },
                                         [](GameSettingsMgr* m) { m->RevertGameSettings(); },
                                         [](GameSettingsMgr* m) { m->SnapshotVideoAndGame(); }};
    // Also skips hiding the switches and setting the focus when the page has just been popped or
    // covered by a box.
    if (AnswerQuestion(g_gameState, s, kOps)) return false;
    for (const char* name : kDeveloperSwitches) {
      // Each switch has a label and two buttons named after it: for Cheats the label is blanked,
      // and CheatsOn and CheatsOff are hidden.
      PCMenu_SetText(name, L" ");
      PCMenu_SetVisible((std::string(name) + "On").c_str(), false);
      PCMenu_SetVisible((std::string(name) + "Off").c_str(), false);
    }
    pcopt::InitFocus(page);
    RefreshGameOptions();
    return false;
  }
};

}  // namespace

// As the handlers leave here as void*, each is first cast to its base class, and the receiver must
// cast back to that same class.
void* PCMenu_NewSoundElementHandler() { return static_cast<MNU_CFocusableHandler*>(new SoundElementHandler); }
void* PCMenu_NewSoundPageHandler() { return static_cast<MNU_CPageHandler*>(new SoundPageHandler); }
void* PCMenu_NewGameOptionsElementHandler() {
  return static_cast<MNU_CFocusableHandler*>(new GameOptionsElementHandler);
}
void* PCMenu_NewGameOptionsPageHandler() { return static_cast<MNU_CPageHandler*>(new GameOptionsPageHandler); }
