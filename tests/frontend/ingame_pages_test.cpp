// The pages over a running game: the in-game menu with its quit countdown,
// game over and the save confirmation, driven by scripted clicks and keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/ai_pending_calls.h"
#include "engine/eng/eng.h"
#include "frontend/menu/pc_menu_manager.h"
#include "menu/mnu/mnu_page.h"
#include "support/frontend_menus.h"

namespace ingame_pages_test {

namespace {

class InGamePages : public fetest::FrontEndMenus {
 protected:
  void SetUp() override {
    FrontEndMenus::SetUp();
    ENG_gb_Paused = 1;
    calls_.Clear();
  }
  void TearDown() override {
    FrontEndMenus::TearDown();
    ENG_gb_Paused = 0;
  }
  void Push(i32 page) { Manager().PushPage({page, false, true}); }
  // What the pages told the scripts and the in-game interface, and the
  // sounds of the quit question (the click and rollover sounds left out).
  std::vector<std::string> Told() {
    std::vector<std::string> out;
    for (const std::string& c : calls_.calls) {
      if (c.rfind("PCMenu_Send", 0) == 0 || c.rfind("PCMenu_SetSystemResult", 0) == 0 ||
          c == "PCMenu_PlaySound 2" || c == "PCMenu_PlaySound 3") {
        out.push_back(c);
      }
    }
    return out;
  }
  // The in-game menu over the game, its quit question answered Yes.
  void QuitOverTheGame() {
    Manager().m_bOverGame = 1;
    Push(PCMENU_IN_GAME_MENU);
    Click("MainMenu");
    ASSERT_EQ(TopName(), "P_MessageBoxYN");
    EXPECT_EQ(Manager().m_sMessageKey, "ConfirmInGameQuit");
    EXPECT_EQ(Focused(), "No");
    Click("Yes");
  }

  aitest::PendingCalls calls_;
};

TEST_F(InGamePages, ClicksDuringTheQuitCountdownDoNothing) {
  QuitOverTheGame();
  ASSERT_EQ(PageNames(), (std::vector<std::string>{"P_InGameMenu"}));
  EXPECT_EQ(Told(), (std::vector<std::string>{"PCMenu_PlaySound 3", "PCMenu_PlaySound 2"}));
  for (const char* name : {"Continue", "Options", "MainMenu"}) Click(name);
  Key(27);
  EXPECT_EQ(PageNames(), (std::vector<std::string>{"P_InGameMenu"}));
  EXPECT_EQ(Manager().m_bResume, 0);
  Frames(9, 0.1f);
  EXPECT_EQ(PageNames(), (std::vector<std::string>{"P_InGameMenu"}));
  EXPECT_EQ(Told().size(), 2u);
  // One second after Yes: back to the game's own way to the main menu.
  Frames(2, 0.1f);
  EXPECT_TRUE(PageNames().empty());
  EXPECT_EQ(Told(), (std::vector<std::string>{"PCMenu_PlaySound 3", "PCMenu_PlaySound 2",
                                              "PCMenu_SendQuitToMainMenu 0"}));
  EXPECT_EQ(Manager().m_bResume, 1);
  EXPECT_EQ(Manager().m_apPackages[2], nullptr);  // released by the frame's pass
  // The countdown is over: the menu works again when shown next.
  Manager().m_bResume = 0;
  Push(PCMENU_IN_GAME_MENU);
  Click("Continue");
  EXPECT_TRUE(PageNames().empty());
  EXPECT_EQ(Manager().m_bResume, 1);
}

TEST_F(InGamePages, TheQuitQuestionAnswered) {
  const struct {
    const char* answer;
    u8 overGame;
    std::vector<std::string> pages;
    std::vector<std::string> told;
  } cases[] = {
      {"No", 1, {"P_InGameMenu"}, {"PCMenu_PlaySound 3"}},
      {"Yes", 0, {}, {"PCMenu_PlaySound 3", "PCMenu_SendQuitToMainMenu 0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    calls_.Clear();
    Manager().m_bOverGame = c.overGame;
    Manager().m_bResume = 0;
    Push(PCMENU_IN_GAME_MENU);
    Click("MainMenu");
    Click(c.answer);
    EXPECT_EQ(PageNames(), c.pages);
    EXPECT_EQ(Told(), c.told);
    EXPECT_EQ(Manager().m_bResume, 0);
    Frames(15, 0.1f);  // no countdown runs
    EXPECT_EQ(Told(), c.told);
    Manager().PopAllPages();
  }
}

TEST_F(InGamePages, EscapeOnTheInGameMenuResumesTheGame) {
  Push(PCMENU_IN_GAME_MENU);
  Key(27);
  EXPECT_TRUE(PageNames().empty());
  EXPECT_EQ(Manager().m_bResume, 1);
  EXPECT_EQ(Manager().m_bReleaseInGame, 1);
  EXPECT_TRUE(Told().empty());
}

TEST_F(InGamePages, OptionsOpensOverTheMenu) {
  Push(PCMENU_IN_GAME_MENU);
  Click("Options");
  EXPECT_EQ(PageNames(), (std::vector<std::string>{"P_InGameMenu", "P_Options"}));
}

TEST_F(InGamePages, RetryTellsTheScriptsAndLeavesNoPage) {
  Push(PCMENU_GAME_OVER);
  Click("Retry");
  EXPECT_TRUE(PageNames().empty());
  EXPECT_EQ(Told(), (std::vector<std::string>{"PCMenu_SendRetry"}));
  EXPECT_EQ(ENG_gb_Paused, 0);
}

TEST_F(InGamePages, QuitFromGameOverAsksFirst) {
  Push(PCMENU_GAME_OVER);
  Click("Quit");
  ASSERT_EQ(TopName(), "P_MessageBoxYN");
  EXPECT_EQ(Manager().m_sMessageKey, "ConfirmGameOverQuit");
  Click("No");
  EXPECT_EQ(PageNames(), (std::vector<std::string>{"P_GameOver"}));
  EXPECT_EQ(ENG_gb_Paused, 1);
  Click("Quit");
  Click("Yes");
  EXPECT_TRUE(PageNames().empty());
  EXPECT_EQ(ENG_gb_Paused, 0);
  EXPECT_EQ(Told(), (std::vector<std::string>{"PCMenu_PlaySound 3", "PCMenu_PlaySound 3", "PCMenu_PlaySound 2",
                                              "PCMenu_SendQuitToMainMenu 0"}));
}

// The save confirmation, opened for an in-game question box with all three
// texts (from the system box) or fewer.
TEST_F(InGamePages, TheSaveConfirmationAnswersTheScripts) {
  const struct {
    const char* what;
    u8 fromSystemBox;
    std::vector<const char*> clicks;
    std::vector<std::string> told;
    bool overGame;
  } cases[] = {
      {"yes", 0, {"Yes"}, {"PCMenu_SetSystemResult 1"}, true},
      {"no with three texts", 1, {"No"}, {"PCMenu_SetSystemResult 2"}, false},
      {"no with fewer texts, then yes", 0, {"No", "Yes"}, {"PCMenu_SetSystemResult 2"}, false},
      {"no with fewer texts, then no", 0, {"No", "No"}, {}, true},
      {"replay the vision", 1, {"ReplayVision"}, {"PCMenu_SetSystemResult 3"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    calls_.Clear();
    ENG_gb_Paused = 1;
    Manager().m_bOverGame = 0;
    Manager().m_bReleaseInGame = 0;
    Manager().m_bSaveFromSystemBox = c.fromSystemBox;
    Push(PCMENU_SAVE_CONFIRMATION);
    EXPECT_EQ(Manager().m_bOverGame, 1);
    EXPECT_EQ(Enabled("ReplayVision"), c.fromSystemBox != 0);
    Click(c.clicks[0]);
    if (c.clicks.size() > 1) {
      ASSERT_EQ(TopName(), "P_MessageBoxYN");
      EXPECT_EQ(Manager().m_sMessageKey, "SaveAbortConfirm");
      EXPECT_EQ(Focused(), "No");
      EXPECT_TRUE(Told().empty());
      Click(c.clicks[1]);
    }
    EXPECT_EQ(Told(), c.told);
    EXPECT_EQ(PageNames().empty(), !c.told.empty());
    EXPECT_EQ(Manager().m_bOverGame, c.overGame ? 1 : 0);
    EXPECT_EQ(ENG_gb_Paused, c.told.empty() ? 1 : 0);
    const bool released = c.told == std::vector<std::string>{"PCMenu_SetSystemResult 2"};
    EXPECT_EQ(Manager().m_bReleaseInGame, released ? 1 : 0);
    Manager().PopAllPages();
  }
}

}  // namespace

}  // namespace ingame_pages_test
