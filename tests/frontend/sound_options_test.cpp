// The sound page and the game options page: sliders to settings, the 3D
// audio and EAX switches, and the leave question's three answers.
#include <gtest/gtest.h>

#include <string>

#include "frontend/options_fixture.h"
#include "sound/snd/snd_type.h"
#include "support/game_sound.h"

namespace sound_options_test {

// The editor id of the click sound's event.
constexpr u32 kClickEvent = 0x00E0005u;

// Adds nothing to the shared options fixture; it gives these tests a suite of their own.
class SoundPages : public fetest::OptionsPages {};

TEST_F(SoundPages, VolumeSlidersSetTheVolumeAndShowThePercent) {
  Show(PCMENU_SOUNDS);
  ASSERT_EQ(TopName(), "P_SoundsMenu");
  EXPECT_EQ(TextOf("MusicVal"), "100%");
  // Between the ends, the expected volume is the percent plus half a step: 75 gives 0.755 and 1
  // gives 0.015. The ends are exact, 0 and 1. 99.6 rounds to 100 first, so it gives 1 and not
  // 1.001.
  const struct {
    const char* slider;
    int category;
    float position, volume;
    const char* shown;
  } cases[] = {{"MusicSlider", 0, 0.0f, 0.0f, "0%"},       {"MusicSlider", 0, 100.0f, 1.0f, "100%"},
               {"VoicesSlider", 1, 75.0f, 0.755f, "75%"},   {"EffectsSlider", 2, 1.0f, 0.015f, "1%"},
               {"MusicSlider", 0, 99.6f, 1.0f, "100%"}};
  for (const auto& c : cases) {
    Slide(c.slider, c.position);
    EXPECT_EQ(settings_.GetVolume(c.category), c.volume) << c.slider << " " << c.position;
    // Cuts the six letters of "Slider" and adds "Val", so "MusicSlider" leads to the text
    // "MusicVal".
    const std::string value = std::string(c.slider).substr(0, std::string(c.slider).size() - 6) + "Val";
    EXPECT_EQ(TextOf(value.c_str()), c.shown) << c.slider << " " << c.position;
  }
  // The voices and effects volumes still differ from what the page found, so Back asks, and No
  // closes the page.
  Click("Back");
  Click("No");
  EXPECT_TRUE(Stack().GetEntries().empty());
}

TEST_F(SoundPages, ThreeDAudioOffTurnsEaxOffAndGreysItsChoice) {
  SNDI_gb_SoundOn = 1;
  Show(PCMENU_SOUNDS);
  Click("3DAudioOff");
  EXPECT_EQ(settings_.GetAudioSettings().audio3D, 0u);
  // A single click changes two settings: EAX depends on 3D audio and goes off with it.
  EXPECT_EQ(settings_.GetAudioSettings().eax, 0u);
  EXPECT_TRUE(Checked("3DAudioOff"));
  EXPECT_FALSE(Checked("3DAudioOn"));
  EXPECT_TRUE(Checked("EAXOff"));
  EXPECT_FALSE(Checked("EAXOn"));
  // Both EAX choices are greyed, the checked one included, so EAX can't be turned back on while 3D
  // audio is off.
  EXPECT_FALSE(Enabled("EAXOn"));
  EXPECT_FALSE(Enabled("EAXOff"));
  Click("VirtualizationFull");
  EXPECT_EQ(settings_.GetAudioSettings().virtualization, 2u);
  EXPECT_TRUE(Checked("VirtualizationFull"));
  EXPECT_FALSE(Checked("VirtualizationNone"));
  Click("Back");
  Click("No");
  // No brings back the values from before the page was shown, for the 3D switch and the
  // virtualization alike.
  EXPECT_EQ(settings_.GetAudioSettings().audio3D, 1u);
  EXPECT_EQ(settings_.GetAudioSettings().virtualization, 0u);
}

TEST_F(SoundPages, BackWithoutChangesLeavesAtOnce) {
  for (i32 page : {PCMENU_SOUNDS, PCMENU_GAME_OPTIONS}) {
    // Changed before the page was shown: the page compares with what it
    // found.
    settings_.SetVolume(0, 0.5f);
    // Each pass changes a value of both pages, so whichever page is shown has a setting that is
    // not at its starting value.
    settings_.SetFrequencyLevel(3);
    Show(page);
    if (page == PCMENU_GAME_OPTIONS) {
      Key(MNU_KEY_ESCAPE);  // Escape is "Back"
    } else {
      Click("Back");
    }
    EXPECT_EQ(Box(), "") << page;
    EXPECT_TRUE(Stack().GetEntries().empty()) << page;
  }
}

TEST_F(SoundPages, TheLeaveQuestionKeepsDropsOrStays) {
  // The music category's volume variable, to hear what the sound engine gets.
  SND_tdst_VolumeVariable music{};
  // The engine reads its music volume through this global pointer, so the test can put its own
  // variable there and read back what arrives.
  SND_tdst_VolumeVariable* saved = SNDI_gp_VolumeMusic;
  SNDI_gp_VolumeMusic = &music;
  SNDI_gb_SoundOn = 1;
  // Cancel keeps the page and the change, No goes back to full volume, and Yes leaves with the new
  // one. Position 40 is stored as 0.405.
  const struct {
    const char* answer;
    bool stays;
    float volume;
  } cases[] = {{"Cancel", true, 0.405f}, {"No", false, 1.0f}, {"Yes", false, 0.405f}};
  for (const auto& c : cases) {
    // Set before the page is shown, which makes full volume the value that No returns to.
    settings_.SetVolume(0, 1.0f);
    Show(PCMENU_SOUNDS);
    Slide("MusicSlider", 40.0f);
    // The engine's volume is in decibels: 20 * log10(0.405) is about -7.85. It is checked before
    // Back, because the slider is heard at once and not just after Yes.
    EXPECT_NEAR(SND_fn_fGetVolume(&music), -7.85, 0.01) << c.answer;
    Click("Back");
    ASSERT_EQ(Box(), "SoundApplyConfirm") << c.answer;
    // The focus starts on the answer that neither saves nor drops anything.
    EXPECT_EQ(Focused(), "Cancel");
    Click(c.answer);
    EXPECT_EQ(settings_.GetVolume(0), c.volume) << c.answer;
    // No must reach the engine as well as the settings: volume 1 is 0 decibels, while a kept 0.405
    // stays at -7.85.
    EXPECT_NEAR(SND_fn_fGetVolume(&music), c.volume == 1.0f ? 0.0 : -7.85, 0.01) << c.answer;
    EXPECT_EQ(TopName(), c.stays ? "P_SoundsMenu" : "") << c.answer;
    if (c.stays) {
      // Still the same changes to ask about.
      Click("Back");
      EXPECT_EQ(Box(), "SoundApplyConfirm");
      Click("No");
    }
    EXPECT_EQ(Box(), "");
  }
  // The global must not go on pointing at the local variable once the test returns.
  SNDI_gp_VolumeMusic = saved;
}

TEST_F(SoundPages, DefaultsComeBackOnYesOnly) {
  for (const char* answer : {"No", "Yes"}) {
    settings_.SetVolume(2, 0.25f);
    // Makes 0.25 the reference, so after No there is no difference left for Back to ask about.
    settings_.SnapshotAudio();
    Show(PCMENU_SOUNDS);
    Click("DefaultSettings");
    ASSERT_EQ(Box(), "SoundDefaultConfirm");
    EXPECT_EQ(Focused(), "No");
    Click(answer);
    // Both answers close the box and leave the page open, so its text can be checked against the
    // settings.
    EXPECT_EQ(TopName(), "P_SoundsMenu");
    const bool yes = std::string(answer) == "Yes";
    EXPECT_EQ(settings_.GetVolume(2), yes ? 1.0f : 0.25f) << answer;
    EXPECT_EQ(TextOf("EffectsVal"), yes ? "100%" : "25%") << answer;
    // The defaults are the snapshot too: nothing left to ask about.
    Click("Back");
    EXPECT_EQ(Box(), "") << answer;
  }
}

TEST_F(SoundPages, AFailedProfileSaveKeepsThePageAndTheChanges) {
  Show(PCMENU_SOUNDS);
  Slide("MusicSlider", 50.0f);
  PCHD_SetCurrentProfile(nullptr);  // nothing to save into
  Click("Back");
  Click("Yes");
  // Yes can't save without a profile, so a message replaces the question and the page stays
  // underneath.
  EXPECT_EQ(Box(), "ProfileSavingFailed");
  Click("OK");
  EXPECT_EQ(TopName(), "P_SoundsMenu");
  // The failed save neither keeps nor undoes the change: position 50 is still stored as 0.505.
  EXPECT_EQ(settings_.GetVolume(0), 0.505f);
  // The next question starts afresh.
  Click("Back");
  EXPECT_EQ(Box(), "SoundApplyConfirm");
  Click("No");
  // The failed Yes did not move the reference, so No still finds the full volume from before the
  // page.
  EXPECT_EQ(settings_.GetVolume(0), 1.0f);
}

TEST_F(SoundPages, GameOptionDefaultsComeBackOnYesOnly) {
  for (const char* answer : {"No", "Yes"}) {
    // Both values are the opposite of their defaults, so a reset shows in each of them.
    settings_.SetTutorials(0);
    settings_.SetControlOption(0, 0);
    settings_.SnapshotVideoAndGame();
    Show(PCMENU_GAME_OPTIONS);
    Click("DefaultSettings");
    ASSERT_EQ(Box(), "GameOptionsDefaultConfirm");
    EXPECT_EQ(Focused(), "No");
    // Drops the script calls recorded up to here, so the comparison below sees those caused by the
    // answer alone.
    TakeCalls();
    Click(answer);
    EXPECT_EQ(TopName(), "P_GameOptions");
    const bool yes = std::string(answer) == "Yes";
    EXPECT_EQ(settings_.GetTutorials(), yes) << answer;
    EXPECT_EQ(settings_.GetControlOption(0), yes) << answer;
    EXPECT_EQ(Checked("TutorialsOn"), yes) << answer;
    // The scripts hear every game setting again (messages 2000, 2001, 2002,
    // 2006).
    const std::vector<std::string> told = {"PCMenu_SendFirstOption 0", "PCMenu_SendSecondOption 0",
                                           "PCMenu_SendOptionLevel 2", "PCMenu_SendLastOption 1"};
    // The order of the calls counts too. No must send nothing at all.
    EXPECT_EQ(TakeCalls(), yes ? told : std::vector<std::string>{}) << answer;
    Click("Back");
    EXPECT_EQ(Box(), "") << answer;
  }
}

// The click the pages play themselves (the rollover sound is another
// event: only clicks are heard here).
TEST_F(SoundPages, ChoicesClickButSlidersAndScrollArrowsDoNot) {
  // Rows of one page stand together, since a change of page shows the next one anew. ActionDown
  // comes before ActionUp so that the list has left its first row when it is scrolled up.
  const struct {
    i32 page;
    const char* element;
    bool click;
  } cases[] = {
      {PCMENU_SOUNDS, "3DAudioOn", true},         {PCMENU_SOUNDS, "MusicSlider", false},
      {PCMENU_GAME_OPTIONS, "TutorialsOn", true}, {PCMENU_GAME_OPTIONS, "FrequencySlider", false},
      {PCMENU_CONTROLS, "Gamepad", true},         {PCMENU_CONTROLS, "FLNormal", true},
      {PCMENU_CONTROLS, "ActionDown", false},     {PCMENU_CONTROLS, "ActionUp", false},
      {PCMENU_CONTROLS, "Keyboard", true},        {PCMENU_VIDEO, "Basic", true},
      {PCMENU_VIDEO, "Item4_Choice3", true},      {PCMENU_VIDEO, "Effects", true},
  };
  test::GameSound sound({kClickEvent});
  ASSERT_TRUE(sound.ok());
  i32 shown = -1;
  for (const auto& c : cases) {
    if (c.page != shown) {
      // Popped directly, since Back would ask about the changes the earlier rows made.
      if (shown >= 0) Manager().PopPage(false);
      Show(c.page);
      shown = c.page;
      // Where an earlier show left them: the first row, the first tab.
      while (Enabled("ActionUp")) FindFocusable("ActionUp")->Activate();
      if (Enabled("Effects")) FindFocusable("Effects")->Activate();
    }
    MNU_CFocusable* e = FindFocusable(c.element);
    ASSERT_NE(e, nullptr) << c.element;
    // Takes the plays heard so far, including those from showing the page, so the count below
    // belongs to this one activation.
    sound.NewPlays();
    e->Activate();
    EXPECT_EQ(sound.NewPlays(kClickEvent).size(), c.click ? 1u : 0u) << c.element;
  }
  Manager().PopPage(false);
}

TEST_F(SoundPages, TheFrequencySliderSetsTheLevelAndTellsTheScripts) {
  Show(PCMENU_GAME_OPTIONS);
  ASSERT_EQ(TopName(), "P_GameOptions");
  EXPECT_EQ(TextOf("FrequencyVal"), "Often");
  // The package's developer switches are never offered.
  for (const char* name : {"SetupMenu", "Cheats", "Interface", "WorkInProgress"}) {
    // The text is a single space, not an empty string, and both choices of the switch are hidden.
    EXPECT_EQ(TextOf(name), " ") << name;
    EXPECT_FALSE(Visible((std::string(name) + "On").c_str())) << name;
    EXPECT_FALSE(Visible((std::string(name) + "Off").c_str())) << name;
  }
  // Levels 0 to 3 read Never, Rarely, Often and Always. Position 5 is past the end and gives the
  // default level 2, not the highest one. Each row moves to another level than the row before.
  const struct {
    float position;
    int level;
    const char* shown;
  } cases[] = {{0.0f, 0, "Never"}, {3.0f, 3, "Always"}, {5.0f, 2, "Often"}, {1.0f, 1, "Rarely"}};
  TakeCalls();
  for (const auto& c : cases) {
    Slide("FrequencySlider", c.position);
    EXPECT_EQ(settings_.GetFrequencyLevel(), c.level) << c.position;
    EXPECT_EQ(TextOf("FrequencyVal"), c.shown) << c.position;
    // Message 2002.
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"PCMenu_SendOptionLevel " + std::to_string(c.level)})
        << c.position;
  }
  Click("TutorialsOff");
  EXPECT_FALSE(settings_.GetTutorials());
  EXPECT_TRUE(Checked("TutorialsOff"));
  EXPECT_FALSE(Checked("TutorialsOn"));
  Click("Back");
  ASSERT_EQ(Box(), "GameOptionsBackConfrim");
  Click("No");
  // The last slide left level 1 and the click turned the tutorials off; No undoes both.
  EXPECT_EQ(settings_.GetFrequencyLevel(), 2);
  EXPECT_TRUE(settings_.GetTutorials());
  EXPECT_EQ(TopName(), "");
}

}  // namespace sound_options_test
