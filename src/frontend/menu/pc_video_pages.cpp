// The video page ("P_VideoMenu") and the advanced video page
// ("P_VideoAdvanced"). Both edit a working copy of the video settings;
// only the brightness takes effect while the player edits. The copy is
// applied when the player leaves with Yes or restores the defaults, and a
// display mode that the renderer was reset to must then be confirmed on the
// timed box, or the previous settings come back.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "frontend/menu/pc_menu.h"
#include "frontend/menu/pc_menu_manager.h"
#include "frontend/menu/pc_menu_pages.h"
#include "frontend/menu/pc_options_common.h"
#include "frontend/settings/settings.h"
#include "menu/mnu/mnu_focusable.h"
#include "menu/mnu/mnu_page.h"
#include "menu/mnu/mnu_slider.h"
#include "menu/mnu/mnu_util.h"

namespace {

// Question states.
enum : i32 {
  // The state names the box whose answer the page is waiting for. AskModeConfirmation and Save set
  // it before they open their box, and the pcopt::Ask calls receive its address.
  // VideoPageHandler::OnActivate reads it on the next activation to pick the step that follows.
  kNone = 0,
  kDefaults = 2,
  kConfirmDefaults = 3,
  kLeave = 5,
  kConfirmLeave = 6,
  kSaveFailed = 7,
};
// Tabs.
enum : i32 { kNoTab = 0, kBasicTab = 1, kEffectsTab = 2 };

// A settings copy: the 20 words of the video record, then the game words.
constexpr u32 kWords = GSM_kVideoFieldCount + 4;
constexpr u32 kMaxModes = 64;

// Words of a copy.
constexpr u32 kWidth = GSM_kVideoWidth, kHeight = GSM_kVideoHeight, kBits = GSM_kVideoBits;
constexpr u32 kFullScreen = GSM_kVideoFullScreen, kBrightness = GSM_kVideoBrightness;
constexpr u32 kFiltering = GSM_kVideoTextureFilter, kEffects = GSM_kVideoEffectsLevel;
constexpr u32 kShadows = GSM_kVideoShadowLevel;
// The same option number is passed to Supported, so a switch, its word in the copy and its
// hardware check must keep one numbering.
constexpr u32 Option(u32 n) { return GSM_kVideoOptions + n; }
constexpr u32 kColorDiffusionOption = 2;
constexpr u32 kWaterOption = 7, kFogOption = 8, kVSyncOption = 9, kTextureQualityOption = 10;

struct Mode {
  u32 width, height, bits;
};

// State shared by both pages. work is what the player edits; reference holds the settings that a
// rejected change goes back to. modes is rebuilt by each RefreshVideo, and currentMode is an index
// into it, or -1 when the working mode is not in the list.
struct VideoPage {
  i32 state = kNone;
  i32 tab = kNoTab;
  Mode modes[kMaxModes] = {};
  u32 modeCount = 0;
  i32 currentMode = -1;
  u32 work[kWords] = {};
  u32 reference[kWords] = {};
};
VideoPage g_page;

// The words in force: the video record and the game record.
void CurrentWords(u32* out) {
  GameSettingsMgr* s = pcopt::Settings();
  if (s == nullptr) return;
  std::copy_n(s->GetVideoSettings(), GSM_kVideoFieldCount, out);
  const GSM_tdst_GameSettings& g = s->GetGameSettings();
  out[GSM_kVideoFieldCount + 0] = g.lookNormal;
  out[GSM_kVideoFieldCount + 1] = g.navigationNormal;
  out[GSM_kVideoFieldCount + 2] = g.frequencyLevel;
  out[GSM_kVideoFieldCount + 3] = g.tutorials;
}

// Makes both copies equal, so the page counts as unchanged from here on.
void TakeCurrentWords() {
  CurrentWords(g_page.work);
  std::copy_n(g_page.work, kWords, g_page.reference);
}

// Applies a copy's video words; true when the display was reset.
bool Apply(const u32* words) {
  GameSettingsMgr* s = pcopt::Settings();
  if (s == nullptr) return false;
  u32 video[GSM_kVideoFieldCount];
  std::copy_n(words, GSM_kVideoFieldCount, video);
  return s->ApplyVideoSettings(video);
}

bool Supported(u32 option) {
  GameSettingsMgr* s = pcopt::Settings();
  return s != nullptr && s->IsOptionSupported(option);
}

bool Is(const char* name, const char* what) { return std::strcmp(name, what) == 0; }

// --------------------------------------------------------------- tabs

enum Visibility : u8 { kKeep, kShow, kHide };

// What an element of the tabbed rows shows on each tab: a key of section
// "P_VideoMenu" (null: a single space) and its visibility.
struct TabEntry {
  const char* element;
  bool isText;  // a text element, else a button's label
  const char* basic;
  Visibility basicVisible;
  const char* effects;
  Visibility effectsVisible;
};

// The two tabs reuse the same rows of elements. kKeep suits elements that both tabs use. An
// element that only one tab uses needs kHide on one side and kShow on the other, as Item2_Choice3
// has: hidden for VSync with its two choices, shown for Shadow with its three.
constexpr TabEntry kTabEntries[] = {
    {"Item1_Label", true, "Filtering", kKeep, "SpecialFX", kKeep},
    {"Item1_Choice1", false, "Filtering1", kKeep, "SpecialFX1", kKeep},
    {"Item1_Choice2", false, "Filtering2", kKeep, "SpecialFX2", kKeep},
    {"Item1_Choice3", false, "Filtering3", kKeep, "SpecialFX3", kKeep},
    {"Item2_Label", true, "VSync", kKeep, "Shadow", kKeep},
    {"Item2_Choice1", false, "VSync1", kKeep, "Shadow1", kKeep},
    {"Item2_Choice2", false, "VSync2", kKeep, "Shadow2", kKeep},
    {"Item2_Choice3", false, nullptr, kHide, "Shadow3", kShow},
    {"Item3_Label", true, "TextureQuality", kKeep, "Water", kKeep},
    {"Item3_Choice1", false, "TextureQuality1", kKeep, "Water1", kKeep},
    {"Item3_Choice2", false, "TextureQuality2", kKeep, "Water2", kKeep},
    {"Item3_Choice3", false, nullptr, kHide, nullptr, kHide},
    {"Item4_Label", true, nullptr, kKeep, "Fog", kKeep},
    {"Item4_Choice1", false, nullptr, kHide, "Fog1", kShow},
    {"Item4_Choice2", false, nullptr, kHide, "Fog2", kShow},
    {"Item4_Choice3", false, nullptr, kHide, nullptr, kHide},
};

void SetTab(i32 tab) {
  // Texts and visibility depend only on the tab, so choosing the open tab again does nothing.
  // After Leave has reset the tab to kNoTab, the next call always relabels the rows.
  if (tab == g_page.tab) return;
  g_page.tab = tab;
  const bool basic = tab == kBasicTab;
  for (const TabEntry& t : kTabEntries) {
    const char* key = basic ? t.basic : t.effects;
    const std::wstring text = key != nullptr ? pcopt::Local("P_VideoMenu", key) : L" ";
    if (t.isText) {
      PCMenu_SetText(t.element, text.c_str());
    } else {
      PCMenu_SetLabel(t.element, text.c_str());
    }
    const Visibility v = basic ? t.basicVisible : t.effectsVisible;
    if (v != kKeep) PCMenu_SetVisible(t.element, v == kShow);
  }
  // Exactly one of these two elements is visible at a time.
  PCMenu_SetVisible("ShmueButton2", basic);
  PCMenu_SetVisible("ShmueButton", !basic);
}

// ------------------------------------------------------------ refresh

// An element of the video page itself (the page may not be on top).
MNU_CElement* VideoElement(const char* name) {
  if (PCMenu_gp_Manager == nullptr) return nullptr;
  MNU_CPage* page = PCMenu_gp_Manager->GetPage(PCMENU_VIDEO);
  return page != nullptr ? MNU_CUtil::FindElement(page, name) : nullptr;
}

MNU_CSlider* SliderOf(MNU_CElement* e) { return e != nullptr ? dynamic_cast<MNU_CSlider*>(e->GetWidget()) : nullptr; }

// Writes only when the rounded value differs. A slider resting at 50.2 with a wanted value of 50
// keeps its fraction instead of jumping at each refresh.
void SetSlider(MNU_CSlider* slider, i32 value) {
  if (slider != nullptr && slider->GetRoundedValue() != value) slider->m_fValue = static_cast<float>(value);
}

void SetElementEnabled(MNU_CElement* e, bool enabled) {
  // dynamic_cast of a null pointer gives null, so a missing element is skipped just like one that
  // cannot take the focus.
  if (auto* f = dynamic_cast<MNU_CFocusable*>(e)) f->SetEnabled(enabled);
}

// The full-screen modes of 32 bits per pixel, sorted, at most kMaxModes.
void BuildModeList() {
  GameSettingsMgr* s = pcopt::Settings();
  g_page.modeCount = 0;
  if (s == nullptr) return;
  // The limit is applied before the sort: a longer list keeps the first 64 modes in the order the
  // settings object reports them, not the 64 smallest.
  const u32 count = std::min(s->GetResolutionCount(1), kMaxModes);
  for (u32 i = 0; i < count; ++i) {
    u32 mode[3] = {0, 0, 32};
    s->GetResolution(static_cast<int>(i), 1, mode);
    g_page.modes[g_page.modeCount++] = {mode[0], mode[1], 32};
  }
  // The slider value is an index into this order, so moving it up goes to wider modes, and to
  // higher ones at equal width.
  std::sort(g_page.modes, g_page.modes + g_page.modeCount, [](const Mode& a, const Mode& b) {
    if (a.width != b.width) return a.width < b.width;
    if (a.height != b.height) return a.height < b.height;
    return a.bits < b.bits;
  });
}

// Derives the controls from the working copy, so a handler only has to change words and call this.
// SetTab must have run before, because the open tab decides what the Item rows mean.
void RefreshVideo() {
  const u32* w = g_page.work;
  PCMenu_SetVisible("Advanced", false);
  if (g_page.tab == kBasicTab) {
    for (u32 c = 0; c < 3; ++c) {
      // Choices run from the highest level down: Choice1 stands for 2, Choice2 for 1 and Choice3
      // for 0. Choose uses the same mapping the other way round.
      PCMenu_SetChecked(("Item1_Choice" + std::to_string(c + 1)).c_str(), w[kFiltering] == 2 - c);
    }
    const bool vsync = Supported(kVSyncOption);
    PCMenu_SetChecked("Item2_Choice1", w[Option(kVSyncOption)] != 0);
    PCMenu_SetChecked("Item2_Choice2", w[Option(kVSyncOption)] == 0);
    PCMenu_SetEnabled("Item2_Choice1", vsync);
    PCMenu_SetEnabled("Item2_Choice2", vsync);
    PCMenu_SetChecked("Item3_Choice1", w[Option(kTextureQualityOption)] != 0);
    PCMenu_SetChecked("Item3_Choice2", w[Option(kTextureQualityOption)] == 0);
  } else if (g_page.tab == kEffectsTab) {
    for (u32 c = 0; c < 3; ++c) {
      const std::string choice = std::to_string(c + 1);
      PCMenu_SetChecked(("Item1_Choice" + choice).c_str(), w[kEffects] == 2 - c);
      PCMenu_SetChecked(("Item2_Choice" + choice).c_str(), w[kShadows] == 2 - c);
      // The basic tab may have disabled the first two of these elements because VSync is not
      // supported. The shadow choices use the same elements and must be enabled again.
      PCMenu_SetEnabled(("Item2_Choice" + choice).c_str(), true);
    }
    const bool water = Supported(kWaterOption), fog = Supported(kFogOption);
    PCMenu_SetChecked("Item3_Choice1", w[Option(kWaterOption)] != 0);
    PCMenu_SetChecked("Item3_Choice2", w[Option(kWaterOption)] == 0);
    PCMenu_SetEnabled("Item3_Choice1", water);
    PCMenu_SetEnabled("Item3_Choice2", water);
    PCMenu_SetChecked("Item4_Choice1", w[Option(kFogOption)] != 0);
    PCMenu_SetChecked("Item4_Choice2", w[Option(kFogOption)] == 0);
    PCMenu_SetEnabled("Item4_Choice1", fog);
    PCMenu_SetEnabled("Item4_Choice2", fog);
  }
  // The button of the open tab is disabled, so only the other tab can be picked.
  PCMenu_SetEnabled("Basic", g_page.tab == kEffectsTab);
  PCMenu_SetEnabled("Effects", g_page.tab == kBasicTab);

  // Brightness.
  MNU_CElement* gamma = VideoElement("GammaSlider");
  SetSlider(SliderOf(gamma), static_cast<i32>(w[kBrightness]));
  char text[32];
  // The word is in hundredths: 50 is shown as "0.50" and 100 as "1.00".
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(w[kBrightness]) / 100.0);
  PCMenu_SetText("GammaVal", pcopt::Wide(text).c_str());
  GameSettingsMgr* s = pcopt::Settings();
  // The slider is usable only if the device reports full-screen gamma; the text above is filled in
  // either way.
  SetElementEnabled(gamma, s != nullptr && (s->GetCaps() & GSM_kCapsFullscreenGamma) != 0);

  // Display modes.
  BuildModeList();
  g_page.currentMode = -1;
  for (u32 i = 0; i < g_page.modeCount; ++i) {
    const Mode& m = g_page.modes[i];
    // All three values must match. The list holds only modes of 32 bits, so a working depth of 16
    // finds nothing and the text becomes "NotSet".
    if (m.width == w[kWidth] && m.height == w[kHeight] && m.bits == w[kBits]) {
      g_page.currentMode = static_cast<i32>(i);
      break;
    }
  }
  if (g_page.currentMode >= 0) {
    const Mode& m = g_page.modes[g_page.currentMode];
    std::snprintf(text, sizeof text, "%ux%ux%u", m.width, m.height, m.bits);
    PCMenu_SetText("ResolutionVal", pcopt::Wide(text).c_str());
  } else {
    PCMenu_SetText("ResolutionVal", pcopt::Local("P_VideoMenu", "NotSet").c_str());
  }
  MNU_CElement* resolution = VideoElement("ResolutionSlider");
  if (MNU_CSlider* slider = SliderOf(resolution)) {
    // Fewer than two modes leave nothing to choose: the slider keeps a
    // range of one step and is disabled.
    const bool choice = g_page.modeCount >= 2;
    // Five modes give the range 0 to 4. The range is set before the value, so the index written
    // below lies inside it.
    slider->SetRange(0, choice ? static_cast<i32>(g_page.modeCount) - 1 : 1);
    SetElementEnabled(resolution, choice);
    // With no matching mode the slider stays where it is and only the text tells the player.
    if (g_page.currentMode >= 0) SetSlider(slider, g_page.currentMode);
  }
}

// The three special-effects presets: words 6, 9, 10, 11, 12, 13, 14, 15.
// A colour diffusion of 2 means "where the hardware has it".
constexpr u32 kPresetWords[8] = {kEffects, Option(0), Option(1), Option(2), Option(3), Option(4), Option(5), Option(6)};
// Rows follow the choices, highest first, and columns follow kPresetWords. The first column is the
// effects level itself, which RefreshVideo compares to decide which choice is checked.
constexpr u32 kPresets[3][8] = {
    {2, 1, 1, 2, 1, 1, 1, 1},
    {1, 1, 1, 0, 1, 0, 1, 0},
    {0, 0, 1, 0, 0, 0, 0, 0},
};

// choice counts from 0 and must be below 3. The preset overwrites all seven switches, including
// those set one by one on the advanced page.
void ApplyPreset(u32 choice) {
  for (u32 i = 0; i < 8; ++i) {
    u32 v = kPresets[choice][i];
    // The value 2 alone does not mark the special case: the first preset also stores 2 as the
    // effects level, so the word has to be checked too.
    if (v == 2 && kPresetWords[i] == Option(kColorDiffusionOption)) v = Supported(kColorDiffusionOption) ? 1 : 0;
    g_page.work[kPresetWords[i]] = v;
  }
}

// "ItemN_ChoiceM": N (1-4) and M (1-3); false for other names.
bool ParseChoice(const char* name, u32* item, u32* choice) {
  // The order of the tests keeps the reads inside the string: a name that ends early fails a
  // comparison before any character beyond its end is looked at.
  if (std::strncmp(name, "Item", 4) != 0 || name[4] < '1' || name[4] > '4') return false;
  if (std::strncmp(name + 5, "_Choice", 7) != 0 || name[12] < '1' || name[12] > '3' || name[13] != 0) return false;
  *item = static_cast<u32>(name[4] - '0');
  *choice = static_cast<u32>(name[12] - '0');
  return true;
}

// Changes the working copy only; the tab decides which setting a row stands for. A choice with no
// meaning on the open tab, such as Choice3 of the VSync row, changes no word but still plays the
// sound and refreshes.
void Choose(u32 item, u32 choice) {
  PCMenu_PlaySound(1);
  u32* w = g_page.work;
  const bool basic = g_page.tab == kBasicTab, effects = g_page.tab == kEffectsTab;
  if (item == 1) {
    // Choice 1 stores 2, choice 2 stores 1 and choice 3 stores 0.
    if (basic) w[kFiltering] = 2 - (choice - 1);
    if (effects) ApplyPreset(choice - 1);
  } else if (item == 2) {
    if (basic && choice < 3) w[Option(kVSyncOption)] = choice == 1 ? 1 : 0;
    if (effects) w[kShadows] = 2 - (choice - 1);
  } else if (item == 3 && choice < 3) {
    if (basic) w[Option(kTextureQualityOption)] = choice == 1 ? 1 : 0;
    if (effects) w[Option(kWaterOption)] = choice == 1 ? 1 : 0;
  } else if (item == 4 && choice < 3) {
    if (effects) w[Option(kFogOption)] = choice == 1 ? 1 : 0;
  }
  RefreshVideo();
}

void PickMode(i32 index) {
  // std::clamp needs a lower bound that is not above the upper one; an empty list would give the
  // bounds 0 and -1.
  if (g_page.modeCount == 0) return;
  index = std::clamp(index, 0, static_cast<i32>(g_page.modeCount) - 1);
  const Mode& m = g_page.modes[index];
  u32* w = g_page.work;
  w[kWidth] = m.width;
  w[kHeight] = m.height;
  w[kBits] = m.bits;
  // The list holds full-screen modes, so picking one also selects full screen.
  w[kFullScreen] = 1;
  if (m.bits == 16) {
    w[Option(kColorDiffusionOption)] = 0;
  } else if (w[kEffects] == 2) {
    w[Option(kColorDiffusionOption)] = Supported(kColorDiffusionOption) ? 1 : 0;
  }
  RefreshVideo();
}

// Handles the elements of the video page by name. Except for the brightness, a change stays in the
// working copy until VideoPageHandler applies it.
class VideoElementHandler : public MNU_CFocusableHandler {
 public:
  bool OnActivate(MNU_CFocusable* e) override {
    const char* name = e->GetName();
    u32 item = 0, choice = 0;
    if (Is(name, "Back")) {
      // Only the video words are compared; a difference in the game words does not count as a
      // change.
      const bool changed = !std::equal(g_page.work, g_page.work + GSM_kVideoFieldCount, g_page.reference);
      pcopt::AskOnBack(changed, &g_page.state, kLeave, "VideoBackConfrim");
    } else if (Is(name, "DefaultSettings")) {
      pcopt::AskDefaults(&g_page.state, kDefaults, "VideoDefaultConfirm");
    } else if (Is(name, "Basic") || Is(name, "Effects")) {
      PCMenu_PlaySound(1);
      // The tab must change before the refresh, which fills the rows according to it.
      SetTab(Is(name, "Basic") ? kBasicTab : kEffectsTab);
      RefreshVideo();
    } else if (ParseChoice(name, &item, &choice)) {
      Choose(item, choice);
    } else if (Is(name, "ResolutionSlider")) {
      PickMode(PCMenu_GetSliderValue("ResolutionSlider"));
    } else if (Is(name, "GammaSlider")) {
      const i32 value = std::clamp(PCMenu_GetSliderValue("GammaSlider"), 0, 100);
      g_page.work[kBrightness] = static_cast<u32>(value);
      // The brightness is seen at once. The reference copy keeps the old value, which the page
      // handler sets again when the player leaves with No.
      if (GameSettingsMgr* s = pcopt::Settings()) s->SetBrightness(static_cast<u32>(value));
      RefreshVideo();
    } else {
      return false;
    }
    return true;
  }
};

// Resetting the tab and the state makes the next visit a fresh one: the rows are labelled again,
// the effects tab opens and both copies are reloaded.
void Leave() {
  g_page.tab = kNoTab;
  g_page.state = kNone;
  pcopt::PopPage();
}

// state is kConfirmDefaults or kConfirmLeave and tells the page handler which change is on trial.
// In both cases an answer other than Yes applies the reference copy again.
void AskModeConfirmation(i32 state) {
  g_page.state = state;
  pcopt::ShowBox(PCMENU_BOX_YN_TIMED, "VideoApplyValidation", PCMENU_DEFAULT_NO);
}

// Saves the profile; when that fails, the "ProfileSavingFailed" box.
bool Save() {
  if (pcopt::SaveProfile()) return true;
  g_page.state = kSaveFailed;
  pcopt::ShowBox(PCMENU_BOX_OK, "ProfileSavingFailed", PCMENU_DEFAULT_OK);
  return false;
}

// Runs the page as a state machine. Opening a box ends the current call, and the answer is taken
// on the next activation in the case named by the state. A step that opens another box sets the
// next state and returns early, so that the reset at the end does not wipe it.
class VideoPageHandler : public MNU_CPageHandler {
 public:
  bool OnActivate(MNU_CPage* page) override {
    GameSettingsMgr* s = pcopt::Settings();
    if (s == nullptr) return false;
    bool takeCurrent = false;
    switch (g_page.state) {
      case kDefaults: {
        if (pcopt::TakeAnswer() == PCMENU_YES) {
          u32 d[kWords] = {};
          s->GetDefaultVideoSettings(d);
          d[GSM_kVideoFieldCount + 0] = 1;
          d[GSM_kVideoFieldCount + 1] = 1;
          d[GSM_kVideoFieldCount + 2] = 2;
          d[GSM_kVideoFieldCount + 3] = 1;
          // The defaults exist only in d here. The reference copy still has the settings from
          // before, which kConfirmDefaults needs if the player does not keep the new mode.
          if (Apply(d)) {
            AskModeConfirmation(kConfirmDefaults);
            return false;
          }
          if (!Save()) return false;
        }
        takeCurrent = true;
        break;
      }
      case kConfirmDefaults: {
        const bool yes = pcopt::TakeAnswer() == PCMENU_YES;
        if (yes) {
          // The defaults are already in force, so both copies are taken from there before saving.
          // They then agree with the settings even if the save fails.
          TakeCurrentWords();
        } else {
          Apply(g_page.reference);
          std::copy_n(g_page.reference, kWords, g_page.work);
        }
        if (!Save()) return false;
        // After Yes the copies were already taken above; after any other answer they are read
        // again once the reference has been applied.
        takeCurrent = !yes;
        break;
      }
      case kLeave: {
        const i32 answer = pcopt::TakeAnswer();
        if (answer == PCMENU_YES) {
          const bool reset = Apply(g_page.work);
          // Only the working copy is read back. The reference must keep the old settings, because
          // kConfirmLeave applies it unless the answer is Yes.
          CurrentWords(g_page.work);
          if (reset) {
            AskModeConfirmation(kConfirmLeave);
            return false;
          }
          if (Save()) Leave();
          return false;
        }
        if (answer == PCMENU_NO) {
          // The brightness is the one setting that took effect during editing, so it is the one
          // that has to be undone; the other edits are simply dropped.
          s->SetBrightness(g_page.reference[kBrightness]);
          Leave();
          return false;
        }
        // Any other answer stays on the page and keeps the edits, since the copies are not
        // reloaded.
        break;
      }
      case kConfirmLeave: {
        // The profile is saved after either answer, so it holds the settings that were kept or put
        // back.
        if (pcopt::TakeAnswer() != PCMENU_YES) Apply(g_page.reference);
        if (Save()) Leave();
        return false;
      }
      case kSaveFailed:
        break;
      // Activation with no box pending, as on entering the page: editing starts from the settings
      // in force.
      default:
        takeCurrent = true;
        break;
    }
    if (takeCurrent) TakeCurrentWords();
    g_page.state = kNone;
    // A return from a box keeps the open tab; only a fresh visit starts on the effects tab. This
    // comes before the refresh, which relies on a tab being set.
    if (g_page.tab == kNoTab) SetTab(kEffectsTab);
    RefreshVideo();
    pcopt::InitFocus(page);
    return false;
  }
};

// ----------------------------------------------------------- advanced

struct Switch {
  const char* name;
  u32 option;
};
// An element name is the name here plus "On" or "Off", as in "PinchOn". RefreshAdvanced and the
// element handler both build on this, so a new switch needs an entry here and two elements named
// that way.
constexpr Switch kSwitches[] = {{"Pinch", 0},        {"SmartBlur", 1}, {"ColorDiffusion", 2}, {"MotionSmooth", 3},
                                {"MotionBlur", 4},   {"Lightmaps", 5}, {"HaloOcclusion", 6}};

void RefreshAdvanced() {
  const u32* w = g_page.work;
  for (const Switch& sw : kSwitches) {
    const std::string on = std::string(sw.name) + "On", off = std::string(sw.name) + "Off";
    PCMenu_SetChecked(on.c_str(), w[Option(sw.option)] != 0);
    PCMenu_SetChecked(off.c_str(), w[Option(sw.option)] == 0);
    bool enabled = Supported(sw.option);
    // Colour diffusion needs 32 bits per pixel besides the hardware support.
    if (sw.option == kColorDiffusionOption) enabled = enabled && w[kBits] == 32;
    PCMenu_SetEnabled(on.c_str(), enabled);
    PCMenu_SetEnabled(off.c_str(), enabled);
  }
  PCMenu_SetChecked("BitDepth16", w[kBits] == 16);
  PCMenu_SetChecked("BitDepth32", w[kBits] == 32);
  // Both buttons stay disabled and only show the depth of the working copy.
  PCMenu_SetEnabled("BitDepth16", false);
  PCMenu_SetEnabled("BitDepth32", false);
}

// Edits the same working copy as the video page; nothing here applies or saves it.
class AdvancedElementHandler : public MNU_CFocusableHandler {
 public:
  bool OnActivate(MNU_CFocusable* e) override {
    const char* name = e->GetName();
    if (Is(name, "Back")) {
      pcopt::PopPage();
      return true;
    }
    u32* w = g_page.work;
    if (Is(name, "BitDepth16")) {
      w[kBits] = 16;
      // Keeps the copy in line with RefreshAdvanced, which offers colour diffusion only at 32
      // bits.
      w[Option(kColorDiffusionOption)] = 0;
    } else if (Is(name, "BitDepth32")) {
      w[kBits] = 32;
    } else {
      const Switch* hit = nullptr;
      bool on = false;
      for (const Switch& sw : kSwitches) {
        const size_t n = std::strlen(sw.name);
        // "MotionBlurOff" matches the first ten characters of its entry, and the rest, "Off",
        // stores 0 in option 4. The rest must match exactly, so a longer name that merely starts
        // like a switch is refused.
        if (std::strncmp(name, sw.name, n) != 0) continue;
        if (Is(name + n, "On") || Is(name + n, "Off")) {
          hit = &sw;
          on = Is(name + n, "On");
        }
      }
      if (hit == nullptr) return false;
      w[Option(hit->option)] = on ? 1 : 0;
    }
    RefreshAdvanced();
    return true;
  }
};

// Shows the working copy as it stands and does not read the settings itself, so the video page
// must have filled the copy before.
class AdvancedPageHandler : public MNU_CPageHandler {
 public:
  bool OnActivate(MNU_CPage* page) override {
    RefreshAdvanced();
    pcopt::InitFocus(page);
    return false;
  }
};

}  // namespace

// The cast to the base class comes before the conversion to void*, which loses the type: whoever
// converts the pointer back must use this same base class. Nothing here keeps the new object, so
// it belongs to the caller.
void* PCMenu_NewVideoElementHandler() { return static_cast<MNU_CFocusableHandler*>(new VideoElementHandler); }
// Page handlers travel as MNU_CPageHandler, not as the base class of the element handlers.
void* PCMenu_NewVideoPageHandler() { return static_cast<MNU_CPageHandler*>(new VideoPageHandler); }
void* PCMenu_NewAdvancedVideoElementHandler() {
  return static_cast<MNU_CFocusableHandler*>(new AdvancedElementHandler);
}
void* PCMenu_NewAdvancedVideoPageHandler() { return static_cast<MNU_CPageHandler*>(new AdvancedPageHandler); }
