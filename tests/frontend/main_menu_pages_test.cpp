// The main menu, the options hub, the map list and the pre-in-game page,
// driven through the page stack with the front end's own packages.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/input/input.h"
#include "engine/eng/eng.h"
#include "frontend/front_end_pages.h"
#include "frontend/frontend_writer.h"
#include "frontend/menu/pc_menu_manager.h"
#include "ai/library/ai_msg.h"
#include "frontend/profile/profile.h"
#include "menu/mnu/mnu_focusable.h"
#include "menu/mnu/mnu_page.h"
#include "menu/mnu/mnu_page_stack.h"
#include "support/frontend_menus.h"

namespace main_menu_pages_test {

namespace {

class Pages : public fetest::FrontEndPages {
 protected:
  void SetUp() override {
    FrontEndPages::SetUp();
    ASSERT_EQ(PCHD_EnsureProfile(u"Hero"), 0);
    ASSERT_TRUE(PCHD_SetCurrentProfile(u"Hero"));
  }
  void TearDown() override {
    PCHD_FreeSaveList();
    FrontEndPages::TearDown();
  }
  std::filesystem::path SavePath(i32 n) { return dir_ / ("Profiles/Hero/Save" + std::to_string(n) + ".SAV"); }
  void WriteSave(i32 n) {
    fetool::SaveGame s;
    s.value = static_cast<u32>(n);
    s.data = std::string(PCHD_kSaveDataSize, 'g');
    test::WriteFile(SavePath(n), fetool::SaveFile(s));
  }
  // The labels of the fifteen map buttons.
  std::vector<std::string> MapLabels() {
    std::vector<std::string> labels;
    for (i32 i = 0; i < 15; ++i) {
      char name[8];
      std::snprintf(name, sizeof name, "%03d", i);
      labels.push_back(LabelOf(name));
    }
    return labels;
  }
};

TEST_F(Pages, LoadGameIsOfferedOnlyWithASave) {
  Push(PCMENU_MAIN_MENU);
  ASSERT_EQ(TopName(), "P_MainMenu");
  EXPECT_FALSE(Enabled("LoadGame"));
  EXPECT_EQ(Focused(), "NewGame");
  // The page itself puts the mouse on its focused button.
  EXPECT_EQ(Stack().GetMousePosition().x, HotSpot("NewGame").x);
  EXPECT_EQ(Stack().GetMousePosition().y, HotSpot("NewGame").y);
  EXPECT_TRUE(FindFocusable("NewGame")->IsOver());
  EXPECT_FALSE(Visible("SpecialLoad"));
  EXPECT_EQ(LabelOf("NewGame"), menutool::kMainNewGameLabel);

  Manager().PopAllPages();
  WriteSave(0);
  Push(PCMENU_MAIN_MENU);
  EXPECT_TRUE(Enabled("LoadGame"));
  EXPECT_EQ(Focused(), "LoadGame");
  EXPECT_EQ(Stack().GetMousePosition().y, HotSpot("LoadGame").y);
  EXPECT_FALSE(FindFocusable("NewGame")->IsOver());
  EXPECT_EQ(PCHD_GetSaveCount(), 1u);
  // Leaving the page frees the list.
  Manager().PopAllPages();
  EXPECT_EQ(PCHD_GetSaveCount(), 0u);
}

TEST_F(Pages, BackOnTheMainMenuOnlyTheFocusedButtonIsUnderTheMouse) {
  Push(PCMENU_MAIN_MENU);
  ASSERT_EQ(Focused(), "NewGame");
  // The mouse went to "Options" and picked it; a save appears meanwhile.
  FindFocusable("NewGame")->SetOver(false);
  FindFocusable("Options")->SetOver(true);
  Activate("Options");
  ASSERT_EQ(TopName(), "P_Options");
  WriteSave(0);
  Activate("Back");
  ASSERT_EQ(TopName(), "P_MainMenu");
  EXPECT_EQ(Focused(), "LoadGame");
  EXPECT_TRUE(FindFocusable("LoadGame")->IsOver());
  EXPECT_FALSE(FindFocusable("Options")->IsOver());
  EXPECT_FALSE(FindFocusable("NewGame")->IsOver());
}

TEST_F(Pages, TheQuitQuestionKeepsTheSaveListOrEndsTheGame) {
  WriteSave(0);
  Push(PCMENU_MAIN_MENU);
  Activate("Quit");
  ASSERT_EQ(TopName(), "P_MessageBoxYN");
  EXPECT_EQ(Manager().m_sMessageKey, "ConfirmQuit");
  EXPECT_EQ(Focused(), "No");
  // The list stays while the box is up and is not read again after No:
  // the save removed meanwhile still counts.
  EXPECT_EQ(PCHD_GetSaveCount(), 1u);
  std::filesystem::remove(SavePath(0));
  Activate("No");
  ASSERT_EQ(TopName(), "P_MainMenu");
  EXPECT_TRUE(Enabled("LoadGame"));
  EXPECT_EQ(Manager().m_iMessageAnswer, PCMENU_ANSWER_NONE);
  EXPECT_EQ(ENG_gb_Quit, 0);

  // The question again, now answered Yes: the main loop ends.
  Activate("Quit");
  Activate("Yes");
  EXPECT_EQ(ENG_gb_Quit, 1);
  EXPECT_TRUE(Manager().IsStackEmpty());
}

TEST_F(Pages, MainMenuButtonsOpenTheirPages) {
  const struct {
    const char* button;
    std::vector<std::string> stack;
    u32 saves;  // the load page reads the list again for itself
  } cases[] = {
      {"Options", {"P_MainMenu", "P_Options"}, 0},
      {"LoadGame", {"P_MainMenu", "P_LoadSavedGame"}, 1},
      {"Back", {"P_ProfileMenu"}, 0},
  };
  WriteSave(0);
  for (const auto& c : cases) {
    Manager().PopAllPages();
    Push(PCMENU_MAIN_MENU);
    Activate(c.button);
    EXPECT_EQ(PageNames(), c.stack) << c.button;
    // Each page replaces the menu on screen: the menu has let its save list
    // go (the load page holds its own).
    EXPECT_EQ(PCHD_GetSaveCount(), c.saves) << c.button;
  }
  // Back from the options hub the list is read again (the profile menu of
  // the last case let the profile go).
  Manager().PopAllPages();
  ASSERT_TRUE(PCHD_SetCurrentProfile(u"Hero"));
  Push(PCMENU_MAIN_MENU);
  Activate("Options");
  Activate("Back");
  EXPECT_EQ(TopName(), "P_MainMenu");
  EXPECT_EQ(PCHD_GetSaveCount(), 1u);
}

TEST_F(Pages, NewGameEmptiesTheStackAndReleasesTheMainMenuPackage) {
  const struct {
    const char* button;
    i32 type, value;
  } cases[] = {{"NewGame", 999, static_cast<i32>(0x0B0044C9u)}, {"Credits", 2007, 0}};
  for (const auto& [button, type, value] : cases) {
    Push(PCMENU_MAIN_MENU);
    ASSERT_NE(Manager().m_apPackages[1], nullptr);
    TakeMessages();
    Activate(button);
    const std::vector<AI_tdst_Message> sent = TakeMessages();
    ASSERT_EQ(sent.size(), 1u) << button;
    EXPECT_EQ(sent[0].i_Type, type) << button;
    EXPECT_EQ(sent[0].i_Value, value) << button;
    EXPECT_TRUE(Manager().IsStackEmpty()) << button;
    EXPECT_EQ(Manager().m_bReleaseMainMenu, 1) << button;
    Frame(0.02f);
    EXPECT_EQ(Manager().m_apPackages[1], nullptr) << button;
  }
}

TEST_F(Pages, TheOptionsHubOpensEachSettingsPage) {
  const struct {
    const char* button;
    const char* page;
  } cases[] = {{"Video", "P_VideoMenu"}, {"Sounds", "P_SoundsMenu"}, {"Controls", "P_ControlsMenu"},
               {"Game", "P_GameOptions"}};
  for (const auto& c : cases) {
    Manager().PopAllPages();
    Push(PCMENU_MAIN_MENU);
    Push(PCMENU_OPTIONS);
    Activate(c.button);
    EXPECT_EQ(PageNames(), (std::vector<std::string>{"P_MainMenu", "P_Options", c.page})) << c.button;
  }
  Manager().PopPage(false);
  Activate("Back");
  EXPECT_EQ(PageNames(), std::vector<std::string>{"P_MainMenu"});
}

std::vector<std::string> Maps(i32 first) {
  std::vector<std::string> out;
  for (i32 i = first; i < first + 15; ++i) {
    char label[16];
    std::snprintf(label, sizeof label, "MAP %03d", i);
    out.push_back(label);
  }
  return out;
}

TEST_F(Pages, TheMapListPagesByFifteen) {
  Push(PCMENU_MAIN_MENU);
  Push(PCMENU_SPECIAL_LOAD);
  ASSERT_EQ(TopName(), "P_SpecialLoad");
  EXPECT_EQ(MapLabels(), Maps(0));
  EXPECT_FALSE(Enabled("Prev15"));
  EXPECT_TRUE(Enabled("Next15"));
  Activate("Next15");
  EXPECT_EQ(MapLabels(), Maps(15));
  EXPECT_TRUE(Enabled("Prev15"));
  for (i32 i = 0; i < 7; ++i) Activate("Next15");
  EXPECT_EQ(MapLabels(), Maps(111));
  EXPECT_FALSE(Enabled("Next15"));
  Activate("Prev15");
  EXPECT_EQ(MapLabels(), Maps(96));
  EXPECT_TRUE(Enabled("Next15"));

  // A map starts the game: the stack empties and the list starts at 0 again.
  TakeMessages();
  Activate("009");
  const std::vector<AI_tdst_Message> sent = TakeMessages();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].i_Type, 1001);
  EXPECT_EQ(sent[0].i_Value, 105);
  EXPECT_TRUE(Manager().IsStackEmpty());
  EXPECT_EQ(Manager().m_bReleaseMainMenu, 1);
  Push(PCMENU_SPECIAL_LOAD);
  EXPECT_EQ(MapLabels(), Maps(0));
  Activate("Back");
  EXPECT_TRUE(Manager().IsStackEmpty());
}

TEST_F(Pages, ThePreInGamePageOpensTheInGameMenuOnceAfterASecond) {
  Push(PCMENU_PRE_IN_GAME_MENU);
  EXPECT_EQ(Manager().m_bOverGame, 1);
  Frames(4, 0.25f);  // one second, not more
  EXPECT_EQ(TopName(), "P_PreInGameMenu");
  EXPECT_EQ(ENG_gb_Paused, 0);
  Frame(0.25f);
  EXPECT_EQ(PageNames(), (std::vector<std::string>{"P_PreInGameMenu", "P_InGameMenu"}));
  EXPECT_EQ(ENG_gb_Paused, 1);
  EXPECT_EQ(Manager().m_bResume, 0);

  // Back on the page without a resume: no second menu, the game stays paused.
  Manager().PopPage(false);
  Frames(10, 0.25f);
  EXPECT_EQ(PageNames(), std::vector<std::string>{"P_PreInGameMenu"});
  EXPECT_EQ(ENG_gb_Paused, 1);

  // Hidden after a resume: the pause ends as if the pause button was pressed.
  Manager().m_bResume = 1;
  Manager().PopAllPages();
  EXPECT_EQ(Manager().m_bOverGame, 0);
  EXPECT_EQ(ENG_gb_Paused, 0);
  EXPECT_EQ(INO_gb_PausePressRequest, 1);
  Manager().m_bResume = 0;
  // Shown again, it counts its second from the start.
  Push(PCMENU_PRE_IN_GAME_MENU);
  Frames(4, 0.25f);
  EXPECT_EQ(TopName(), "P_PreInGameMenu");
  Frame(0.25f);
  EXPECT_EQ(TopName(), "P_InGameMenu");
}

}  // namespace

}  // namespace main_menu_pages_test
