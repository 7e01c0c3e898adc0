// The video pages: the mode list, the tabs, the special-effects presets, the
// brightness and the confirmation of a new display mode, on the renderer's
// recording device.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "frontend/fake_renderer.h"
#include "frontend/options_fixture.h"

namespace video_pages_test {

// Puts a recording renderer under the shared options fixture, so the tests can read the live
// brightness and count display resets without a real screen.
class VideoPages : public fetest::OptionsPages {
 protected:
  void SetUp() override {
    // 32-bit modes out of order, and a 16-bit one the page leaves out.
    settings_.ParseResolutions("1280,960,32,800,600,16,1024,768,32,800,600,32");
    settings_.ParseAdapterFormats("D3DFMT_R5G6B5 D3DFMT_X8R8G8B8");
    // The device first: the menus' fonts make their textures on it, and
    // give them back before it goes.
    APP_gp_GameSettings = &settings_;
    renderer_.Start();
    OptionsPages::SetUp();
  }
  void TearDown() override {
    OptionsPages::TearDown();
    renderer_.Stop();
  }

  // The page, on the effects tab.
  void ShowVideo() {
    Show(PCMENU_VIDEO);
    ASSERT_EQ(TopName(), "P_VideoMenu");
    // The open tab's own button is disabled, so an enabled "Effects" means that the basic tab is
    // showing.
    if (Enabled("Effects")) Click("Effects");
  }
  // Leaves the page: with Yes the copy is applied, with No it is dropped.
  void Leave(const char* answer) {
    Click("Back");
    // The question comes up just when something changed, so this works for an untouched page too.
    // After Yes, a new display mode opens a second box that is not answered here; tests that
    // change the mode click through it themselves.
    if (Box() == "VideoBackConfrim") Click(answer);
    EXPECT_EQ(TopName(), "");
  }
  // The brightness in use by the renderer, which moves with the slider. The stored one,
  // settings_.GetGamma(), is a whole percent and changes when the page is left with Yes.
  float Gamma() { return PCRender_GetRenderer()->m_fGamma; }

  fetest::FakeRenderer renderer_;
};

TEST_F(VideoPages, TheModeListHoldsTheSortedThirtyTwoBitModes) {
  ShowVideo();
  EXPECT_EQ(TextOf("ResolutionVal"), "800x600x32");
  MNU_CSlider* slider = SliderOf("ResolutionSlider");
  ASSERT_NE(slider, nullptr);
  EXPECT_EQ(slider->m_iMin, 0);
  // Four modes were given, but the 16-bit 800x600 is left out, so three remain at positions 0 to
  // 2, smallest first.
  EXPECT_EQ(slider->m_iMax, 2);
  EXPECT_EQ(slider->GetRoundedValue(), 0);
  const char* const shown[] = {"800x600x32", "1024x768x32", "1280x960x32"};
  // Goes down from the far end because the slider already stands at 0; this way each step is a
  // real move.
  for (int i : {2, 1, 0}) {
    Slide("ResolutionSlider", static_cast<float>(i));
    EXPECT_EQ(TextOf("ResolutionVal"), shown[i]) << i;
  }
  Leave("No");
}

TEST_F(VideoPages, ShortAndLongModeListsKeepTheSliderUsable) {
  // The slider's maximum stays at 1 even with no mode or one, and the slider is then disabled. Two
  // modes are the first real choice. The list holds 64 modes at most, so 70 end at position 63.
  const struct {
    u32 modes;
    i32 max;
    bool enabled;
    const char* shown;
  } cases[] = {{0, 1, false, "Not set"}, {1, 1, false, "800x600x32"}, {2, 1, true, "800x600x32"},
               {70, 63, true, "800x600x32"}};
  for (const auto& c : cases) {
    // The 32-bit list is filled with equal modes, which are not merged. Only the first differs, so
    // the label tells whether the slider stands at the start or further on.
    settings_.m_aDepthCaps[1].resolutions.assign(c.modes, {1024, 768});
    if (c.modes > 0) settings_.m_aDepthCaps[1].resolutions[0] = {800, 600};
    ShowVideo();
    MNU_CSlider* slider = SliderOf("ResolutionSlider");
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->m_iMin, 0) << c.modes;
    EXPECT_EQ(slider->m_iMax, c.max) << c.modes;
    EXPECT_EQ(Enabled("ResolutionSlider"), c.enabled) << c.modes;
    EXPECT_EQ(TextOf("ResolutionVal"), c.shown) << c.modes;
    // A position past the list picks its last mode.
    Slide("ResolutionSlider", 90.0f);
    // An empty list has no last mode, so its label is not checked after the slide.
    if (c.modes > 0) {
      EXPECT_EQ(TextOf("ResolutionVal"), c.modes == 1 ? "800x600x32" : "1024x768x32") << c.modes;
    }
    Leave("No");
  }
}

TEST_F(VideoPages, PickingAModeSetsColourDiffusionWhereTheHardwareHasIt) {
  const struct {
    bool supported;
    bool diffusion;
  } cases[] = {{true, true}, {false, false}};
  for (const auto& c : cases) {
    // The hardware has every capability in the first case and all but colour diffusion in the
    // second.
    settings_.SetCaps(c.supported ? 0xFFFFFFFFu : ~GSM_kCapsColorDiffusion);
    // Starts off, so in the supported case it can be on afterwards only because a mode was picked.
    settings_.m_abVideoOptions[2] = false;
    settings_.m_EffectsLevel = 2;
    ShowVideo();
    Slide("ResolutionSlider", 1.0f);
    // Pushed straight onto the stack, on top of the video page, since that page keeps its
    // "Advanced" button hidden.
    Manager().PushPage({PCMENU_VIDEO_ADVANCED, false, false});
    ASSERT_EQ(TopName(), "P_VideoAdvanced");
    EXPECT_EQ(Checked("ColorDiffusionOn"), c.diffusion) << c.supported;
    EXPECT_EQ(Checked("ColorDiffusionOff"), !c.diffusion) << c.supported;
    EXPECT_EQ(Enabled("ColorDiffusionOn"), c.supported) << c.supported;
    EXPECT_TRUE(Checked("BitDepth32"));
    EXPECT_FALSE(Checked("BitDepth16"));
    // The colour depth is shown but can't be chosen: 32 is checked, and both choices are greyed.
    EXPECT_FALSE(Enabled("BitDepth32"));
    EXPECT_FALSE(Enabled("BitDepth16"));
    Click("Back");
    ASSERT_EQ(TopName(), "P_VideoMenu");
    Leave("No");
  }
}

TEST_F(VideoPages, BackAfterOnlyTheBrightnessAsksAndNoRestoresIt) {
  ShowVideo();
  EXPECT_TRUE(Enabled("GammaSlider"));
  Slide("GammaSlider", 60.0f);
  // The slider is in percent and the renderer takes a fraction: 60 becomes 0.6 at once, as a
  // preview.
  EXPECT_FLOAT_EQ(Gamma(), 0.6f);
  EXPECT_EQ(TextOf("GammaVal"), "0.60");
  EXPECT_EQ(settings_.GetGamma(), 0u);  // not kept yet
  Click("Back");
  ASSERT_EQ(Box(), "VideoBackConfrim");
  EXPECT_EQ(Focused(), "Cancel");
  Click("Cancel");
  EXPECT_EQ(TopName(), "P_VideoMenu");
  // Cancel goes back to the page with the preview still in place; the No further down is what
  // undoes it.
  EXPECT_FLOAT_EQ(Gamma(), 0.6f);
  Click("Back");
  Click("No");
  EXPECT_EQ(TopName(), "");
  EXPECT_FLOAT_EQ(Gamma(), 0.0f);
  // Brightness alone must not reset the display, neither when it is tried out nor when it is
  // dropped.
  EXPECT_EQ(renderer_.Resets(), 0u);
  // With Yes it is kept, without a display reset.
  ShowVideo();
  Slide("GammaSlider", 30.0f);
  Leave("Yes");
  EXPECT_EQ(settings_.GetGamma(), 30u);
  EXPECT_EQ(renderer_.Resets(), 0u);
}

TEST_F(VideoPages, ANewModeStaysOnlyAfterAnExplicitYes) {
  // The first row counts two resets, one into the new mode and one back out of it; a confirmed
  // mode needs one. The row that falls back comes first, so the second starts at 800 again and
  // 1024 is still a change.
  const struct {
    const char* what;
    bool yes;
    i32 width;
    size_t resets;
  } cases[] = {{"the box runs out", false, 800, 2}, {"Yes", true, 1024, 1}};
  for (const auto& c : cases) {
    // The renderer's count runs on through the loop, so each row measures its own difference.
    const size_t before = renderer_.Resets();
    ShowVideo();
    Slide("ResolutionSlider", 1.0f);
    Click("Back");
    Click("Yes");
    ASSERT_EQ(Box(), "VideoApplyValidation") << c.what;
    // The first Yes applies the mode at once. The box then asks whether to keep it, with the new
    // width already in the settings.
    EXPECT_EQ(settings_.GetWidth(), 1024) << c.what;
    if (c.yes) {
      Click("Yes");
    } else {
      // Nobody answers for 16 frames. The box closes by itself and the old mode returns, so a
      // player who can't see the new picture is not stuck with it.
      Frames(16, 1.0f);
    }
    EXPECT_EQ(Box(), "") << c.what;
    EXPECT_EQ(TopName(), "") << c.what;
    EXPECT_EQ(settings_.GetWidth(), c.width) << c.what;
    EXPECT_EQ(renderer_.Resets() - before, c.resets) << c.what;
  }
  // The kept mode is the reference now: showing the page again asks nothing.
  ShowVideo();
  EXPECT_EQ(TextOf("ResolutionVal"), "1024x768x32");
  Click("Back");
  EXPECT_EQ(Box(), "");
}

TEST_F(VideoPages, FirstShowIsOnTheEffectsTabAndTheBasicTabHidesItsGaps) {
  // Leaving through the question forgets the tab.
  ShowVideo();
  Click("Basic");
  // A change is needed here, or Back would leave without the question.
  Slide("GammaSlider", 10.0f);
  Leave("No");
  // Shown directly and not through ShowVideo, which would switch to the effects tab itself and
  // hide a remembered basic tab.
  Show(PCMENU_VIDEO);
  EXPECT_EQ(TextOf("Item1_Label"), "Special effects");
  // The record's effects level 2, shadows 2, water and fog on.
  for (const char* on : {"Item1_Choice1", "Item2_Choice1", "Item3_Choice1", "Item4_Choice1"}) {
    EXPECT_TRUE(Checked(on)) << on;
  }
  EXPECT_FALSE(Enabled("Effects"));
  EXPECT_TRUE(Enabled("Basic"));
  EXPECT_TRUE(Visible("ShmueButton"));
  EXPECT_FALSE(Visible("ShmueButton2"));
  EXPECT_FALSE(Visible("Advanced"));
  // Both tabs reuse the same elements with other words: Item3_Choice2 is "Off" for water and "Low"
  // for textures. On the basic tab the fourth label stays visible but blank, while its choices are
  // hidden.
  const struct {
    const char* element;
    std::string effects, basic;  // text or label; "-" when hidden
  } rows[] = {
      {"Item1_Label", "Special effects", "Filtering"}, {"Item1_Choice1", "High", "Trilinear"},
      {"Item2_Label", "Shadows", "Vertical sync"},     {"Item2_Choice3", "Off", "-"},
      {"Item3_Label", "Water", "Textures"},            {"Item3_Choice2", "Off", "Low"},
      {"Item3_Choice3", "-", "-"},                     {"Item4_Label", "Fog", " "},
      {"Item4_Choice1", "On", "-"},                    {"Item4_Choice2", "Off", "-"},
      {"Item4_Choice3", "-", "-"},
  };
  auto shown = [this](const char* element) -> std::string {
    // Visibility comes first, since a hidden element counts as "-" whatever text it still holds.
    if (!Visible(element)) return "-";
    return std::string(element).find("Label") != std::string::npos ? TextOf(element) : LabelOf(element);
  };
  for (const auto& r : rows) EXPECT_EQ(shown(r.element), r.effects) << r.element;
  Click("Basic");
  for (const auto& r : rows) EXPECT_EQ(shown(r.element), r.basic) << r.element;
  EXPECT_TRUE(Visible("ShmueButton2"));
  EXPECT_FALSE(Visible("ShmueButton"));
  // Going back must show again what the basic tab hid, such as Item2_Choice3 and the fog choices.
  Click("Effects");
  for (const auto& r : rows) EXPECT_EQ(shown(r.element), r.effects) << r.element;
  Click("Back");
}

TEST_F(VideoPages, TheSpecialEffectsPresetsSetTheirWords) {
  // Switches of the advanced page: Pinch, SmartBlur, ColorDiffusion,
  // MotionSmooth, MotionBlur, Lightmaps, HaloOcclusion.
  const char* const kSwitches[7] = {"Pinch",        "SmartBlur", "ColorDiffusion", "MotionSmooth",
                                    "MotionBlur",   "Lightmaps", "HaloOcclusion"};
  // The second row is the high preset on hardware without colour diffusion: that one switch stays
  // off and the other six go on. The lowest preset still keeps SmartBlur on.
  const struct {
    const char* choice;
    bool diffusionSupported;
    bool on[7];
  } cases[] = {
      {"Item1_Choice1", true, {true, true, true, true, true, true, true}},
      {"Item1_Choice1", false, {true, true, false, true, true, true, true}},
      {"Item1_Choice2", true, {true, true, false, true, false, true, false}},
      {"Item1_Choice3", true, {false, true, false, false, false, false, false}},
  };
  for (const auto& c : cases) {
    settings_.SetCaps(c.diffusionSupported ? 0xFFFFFFFFu : ~GSM_kCapsColorDiffusion);
    ShowVideo();
    Click(c.choice);
    EXPECT_TRUE(Checked(c.choice)) << c.choice;
    // Looks at the switches before anything is applied: the preset already shows in the copy that
    // both pages edit.
    Manager().PushPage({PCMENU_VIDEO_ADVANCED, false, false});
    for (int i = 0; i < 7; ++i) {
      EXPECT_EQ(Checked((std::string(kSwitches[i]) + "On").c_str()), c.on[i]) << c.choice << " " << kSwitches[i];
      EXPECT_EQ(Checked((std::string(kSwitches[i]) + "Off").c_str()), !c.on[i]) << c.choice << " " << kSwitches[i];
    }
    Click("Back");
    Leave("Yes");
    // Character 12 is the digit at the end of "Item1_Choice1". The levels run the other way:
    // choice 1 is level 2, choice 2 is level 1 and choice 3 is level 0.
    const u32 level = c.choice[12] == '1' ? 2 : c.choice[12] == '2' ? 1 : 0;
    EXPECT_EQ(settings_.m_EffectsLevel, level) << c.choice;
  }
}

TEST_F(VideoPages, DefaultsAreAppliedAndAModeChangeIsConfirmed) {
  // A mode other than the default one, and lower levels, kept.
  ShowVideo();
  Slide("ResolutionSlider", 2.0f);
  Click("Item2_Choice3");  // no shadows
  Click("Basic");
  Click("Item1_Choice3");  // point filtering
  Click("Back");
  // The first Yes accepts the changes and the second keeps the new mode.
  Click("Yes");
  Click("Yes");
  ASSERT_EQ(settings_.GetWidth(), 1280);
  ASSERT_EQ(settings_.GetShadowQuality(), 0u);
  ASSERT_EQ(settings_.GetTextureFilter(), 0u);
  // Answers to the mode box, not to the defaults question. No comes first because it leaves 1280
  // in place, so the defaults change the mode again in the second pass.
  const struct {
    const char* answer;
    i32 width;
  } cases[] = {{"No", 1280}, {"Yes", 800}};
  for (const auto& c : cases) {
    ShowVideo();
    Click("DefaultSettings");
    ASSERT_EQ(Box(), "VideoDefaultConfirm");
    Click("Yes");
    // The defaults bring 800 x 600 back: to be confirmed.
    ASSERT_EQ(Box(), "VideoApplyValidation");
    Click(c.answer);
    // Unlike leaving with Back, a reset to the defaults ends on the video page whatever the
    // answer.
    EXPECT_EQ(TopName(), "P_VideoMenu") << c.answer;
    EXPECT_EQ(settings_.GetWidth(), c.width) << c.answer;
    EXPECT_EQ(TextOf("ResolutionVal"), c.width == 800 ? "800x600x32" : "1280x960x32") << c.answer;
    // No brings back everything the defaults replaced, not the mode alone.
    EXPECT_EQ(settings_.GetShadowQuality(), c.width == 800 ? 2u : 0u) << c.answer;
    EXPECT_EQ(settings_.GetTextureFilter(), c.width == 800 ? 2u : 0u) << c.answer;
    // After either answer the page agrees with the stored settings, so Back has nothing to ask.
    Click("Back");
    EXPECT_EQ(Box(), "") << c.answer;
  }
}

TEST_F(VideoPages, EachChoiceSetsItsWordAndItsCheckMark) {
  // Starts the shadows at their highest level, so the first row's step down to 1 is a real change.
  settings_.m_ShadowQuality = 2;
  // Tab, choice clicked, the choices of its row checked afterwards, and the
  // record's value once applied.
  const struct {
    const char* tab;
    const char* choice;
    const char* checked;  // choices 1-3 of the row, '1' checked
    // Reads the stored settings after the page is left, while the check marks are read before
    // that.
    std::function<u32(GameSettingsMgr&)> read;
    // For the last row, Item2_Choice3 is hidden on the basic tab, so vertical sync is expected to
    // stay on choice 1 with the value 1.
    u32 value;
  } cases[] = {
      {"Effects", "Item2_Choice2", "010", [](GameSettingsMgr& m) { return m.GetShadowQuality(); }, 1},
      {"Effects", "Item2_Choice3", "001", [](GameSettingsMgr& m) { return m.GetShadowQuality(); }, 0},
      {"Effects", "Item3_Choice2", "01", [](GameSettingsMgr& m) { return u32(m.GetVideoOption(7)); }, 0},
      {"Effects", "Item4_Choice2", "01", [](GameSettingsMgr& m) { return u32(m.GetVideoOption(8)); }, 0},
      {"Effects", "Item4_Choice1", "10", [](GameSettingsMgr& m) { return u32(m.GetVideoOption(8)); }, 1},
      {"Basic", "Item1_Choice2", "010", [](GameSettingsMgr& m) { return m.GetTextureFilter(); }, 1},
      {"Basic", "Item1_Choice3", "001", [](GameSettingsMgr& m) { return m.GetTextureFilter(); }, 0},
      {"Basic", "Item3_Choice2", "01", [](GameSettingsMgr& m) { return u32(m.GetVideoOption(10)); }, 0},
      {"Basic", "Item3_Choice1", "10", [](GameSettingsMgr& m) { return u32(m.GetVideoOption(10)); }, 1},
      {"Basic", "Item2_Choice3", "10", [](GameSettingsMgr& m) { return u32(m.GetVideoOption(9)); }, 1},
  };
  for (const auto& c : cases) {
    Show(PCMENU_VIDEO);
    if (Enabled(c.tab)) Click(c.tab);
    Click(c.choice);
    // The first 12 characters are the row's common part, "Item2_Choice" for instance; adding 1, 2
    // or 3 names each choice. A two-character pattern checks a row of two.
    const std::string row = std::string(c.choice).substr(0, 12);
    for (size_t i = 0; i < std::strlen(c.checked); ++i) {
      EXPECT_EQ(Checked((row + std::to_string(i + 1)).c_str()), c.checked[i] == '1') << c.choice << " " << i + 1;
    }
    // Applied for good, so each row starts from what the rows before it stored.
    Leave("Yes");
    EXPECT_EQ(c.read(settings_), c.value) << c.choice;
  }
}

TEST_F(VideoPages, TheAdvancedSwitchesEditTheSameCopy) {
  const char* const kSwitches[7] = {"Pinch",      "SmartBlur", "ColorDiffusion", "MotionSmooth",
                                    "MotionBlur", "Lightmaps", "HaloOcclusion"};
  ShowVideo();
  Manager().PushPage({PCMENU_VIDEO_ADVANCED, false, false});
  for (const char* sw : kSwitches) {
    const std::string on = std::string(sw) + "On", off = std::string(sw) + "Off";
    // Off and then on, so both clicks are tried on each switch and all seven end switched on.
    for (bool set : {false, true}) {
      Click((set ? on : off).c_str());
      EXPECT_EQ(Checked(on.c_str()), set) << sw;
      EXPECT_EQ(Checked(off.c_str()), !set) << sw;
    }
  }
  // Leaves one switch off after the loop, as the change that the video page has to notice.
  Click("PinchOff");
  // The advanced page closes without a question of its own; its changes are asked about when the
  // video page is left.
  Click("Back");
  ASSERT_EQ(TopName(), "P_VideoMenu");
  // The video page sees the change: leaving asks.
  Click("Back");
  EXPECT_EQ(Box(), "VideoBackConfrim");
  Click("No");
}

}  // namespace video_pages_test
