// The pages over a running game: the in-game menu with its quit countdown,
// game over and the save confirmation, driven by scripted clicks and keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/eng/eng.h"
#include "frontend/menu/pc_menu_manager.h"
#include "menu/mnu/mnu_focusable.h"
#include "menu/mnu/mnu_page.h"
#include "support/frontend_menus.h"

namespace ingame_pages_test {

namespace {

class InGamePages : public fetest::FrontEndMenus {
 protected:
  void SetUp() override {
    FrontEndMenus::SetUp();
    ENG_gb_Paused = 1;
    TakeCalls();
  }
  void TearDown() override {
    FrontEndMenus::TearDown();
    ENG_gb_Paused = 0;
  }
  void Push(i32 page) { Manager().PushPage({page, false, true}); }
  // What the pages told the scripts since the last Clear.
  std::vector<std::string> Told() {
    for (std::string& c : TakeCalls()) told_.push_back(std::move(c));
    return told_;
  }
  void Clear() {
    TakeCalls();
    told_.clear();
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

  std::vector<std::string> told_;
};

TEST_F(InGamePages, ClicksDuringTheQuitCountdownDoNothing) {
  QuitOverTheGame();
  ASSERT_EQ(PageNames(), (std::vector<std::string>{"P_InGameMenu"}));
  EXPECT_TRUE(Told().empty());
  for (const char* name : {"Continue", "Options", "MainMenu"}) Click(name);
  Key(27);
  EXPECT_EQ(PageNames(), (std::vector<std::string>{"P_InGameMenu"}));
  EXPECT_EQ(Manager().m_bResume, 0);
  Frames(9, 0.1f);
  EXPECT_EQ(PageNames(), (std::vector<std::string>{"P_InGameMenu"}));
  EXPECT_TRUE(Told().empty());
  // One second after Yes: back to the game's own way to the main menu.
  Frames(2, 0.1f);
  EXPECT_TRUE(PageNames().empty());
  EXPECT_EQ(Told(), (std::vector<std::string>{"PCMenu_SendQuitToMainMenu"}));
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
      {"No", 1, {"P_InGameMenu"}, {}},
      {"Yes", 0, {}, {"PCMenu_SendQuitToMainMenu"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    Clear();
    Manager().m_bOverGame = c.overGame;
    Manager().m_bResume = 0;
    Push(PCMENU_IN_GAME_MENU);
    Click("MainMenu");
    Click(c.answer);
    EXPECT_EQ(PageNames(), c.pages);
    EXPECT_EQ(Told(), c.told);
    EXPECT_EQ(Manager().m_iMessageAnswer, PCMENU_ANSWER_NONE);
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
  EXPECT_EQ(Manager().m_iMessageAnswer, PCMENU_ANSWER_NONE);
  // Another question over the page, answered Yes, is not the quit question.
  Manager().ShowMessageBox(PCMENU_BOX_YN, "SaveAbortConfirm", PCMENU_DEFAULT_NO);
  Click("Yes");
  EXPECT_EQ(PageNames(), (std::vector<std::string>{"P_GameOver"}));
  Manager().m_iMessageAnswer = PCMENU_ANSWER_NONE;
  Click("Quit");
  Click("Yes");
  EXPECT_TRUE(PageNames().empty());
  EXPECT_EQ(ENG_gb_Paused, 0);
  EXPECT_EQ(Told(), (std::vector<std::string>{"PCMenu_SendQuitToMainMenu"}));
}

// The save confirmation, opened for an in-game question box with all three
// texts (from the system box) or fewer.
TEST_F(InGamePages, TheSaveConfirmationAnswersTheScripts) {
  const struct {
    const char* what;
    u8 fromSystemBox;
    std::vector<const char*> clicks;
    i32 result;  // the in-game box's result, 0 while the page stays
    bool overGame;
  } cases[] = {
      {"yes", 0, {"Yes"}, 1, true},
      {"no with three texts", 1, {"No"}, 2, false},
      {"no with fewer texts, then yes", 0, {"No", "Yes"}, 2, false},
      {"no with fewer texts, then no", 0, {"No", "No"}, 0, true},
      {"replay the vision", 1, {"ReplayVision"}, 3, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ENG_gb_Paused = 1;
    Manager().m_bOverGame = 0;
    Manager().m_bReleaseInGame = 0;
    Manager().m_iSystemResult = 0;
    Manager().m_bSaveFromSystemBox = c.fromSystemBox;
    Push(PCMENU_SAVE_CONFIRMATION);
    EXPECT_EQ(Manager().m_bOverGame, 1);
    EXPECT_EQ(Enabled("ReplayVision"), c.fromSystemBox != 0);
    Click(c.clicks[0]);
    if (c.clicks.size() > 1) {
      ASSERT_EQ(TopName(), "P_MessageBoxYN");
      EXPECT_EQ(Manager().m_sMessageKey, "SaveAbortConfirm");
      EXPECT_EQ(Focused(), "No");
      EXPECT_EQ(Manager().m_iSystemResult, 0);
      Click(c.clicks[1]);
      EXPECT_EQ(Manager().m_iMessageAnswer, PCMENU_ANSWER_NONE);  // taken
    }
    EXPECT_EQ(Manager().m_iSystemResult, c.result);
    EXPECT_EQ(PageNames().empty(), c.result != 0);
    EXPECT_EQ(Manager().m_bOverGame, c.overGame ? 1 : 0);
    EXPECT_EQ(ENG_gb_Paused, c.result == 0 ? 1 : 0);
    EXPECT_EQ(Manager().m_bReleaseInGame, c.result == 2 ? 1 : 0);
    EXPECT_TRUE(Told().empty());
    Manager().PopAllPages();
  }
}

// Names of the top page's focusable elements drawn highlighted (hovered or
// focused), in page order.
std::vector<std::string> Highlighted(MNU_CPage* page) {
  std::vector<std::string> out;
  for (const auto& e : page->GetElements()) {
    auto* f = dynamic_cast<MNU_CFocusable*>(e.get());
    if (f == nullptr) continue;
    // A checked box shows the same states in its checked set.
    const i32 state = f->GetState();
    if (state == MNU_OVER || state == MNU_SELECTED || state == MNU_CHKOVER || state == MNU_CHKSELECTED) {
      out.emplace_back(f->GetName());
    }
  }
  return out;
}

// Walked with the keys, a page over the game shows one highlighted item, the
// focused one; the mouse still hovers the item it points at.
TEST_F(InGamePages, KeysMoveTheOneHighlight) {
  const struct {
    const char* page;
    std::vector<const char*> clicks;
  } cases[] = {
      {"P_InGameMenu", {}},
      {"P_Options", {"Options"}},
      {"P_GameOptions", {"Options", "Game"}},
      {"P_ControlsMenu", {"Options", "Controls"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    Manager().PopAllPages();
    Push(PCMENU_IN_GAME_MENU);
    for (const char* name : c.clicks) Click(name);
    ASSERT_EQ(TopName(), c.page);
    const size_t count = Top()->GetElements().size();
    std::vector<std::string> visited;
    auto check = [&](const char* step) {
      SCOPED_TRACE(step);
      ASSERT_EQ(TopName(), c.page);
      EXPECT_EQ(Highlighted(Top()), std::vector<std::string>{Focused()});
      if (std::find(visited.begin(), visited.end(), Focused()) == visited.end()) visited.push_back(Focused());
    };
    check("shown");
    for (const i32 key : {MNU_KEY_DOWN, MNU_KEY_UP}) {
      for (size_t i = 0; i <= count; ++i) {
        Key(key);
        check(key == MNU_KEY_DOWN ? "down" : "up");
      }
    }
    EXPECT_GE(visited.size(), 2u);
    // The mouse over another item hovers it and takes the hover from the
    // focused one.
    const std::string focused = Focused();
    MNU_CFocusable* other = nullptr;
    for (const std::string& name : visited) {
      MNU_CFocusable* f = FindFocusable(name.c_str());
      if (name != focused && f != nullptr && Top()->GetElementAt(HotSpot(name.c_str())) == f) other = f;
    }
    ASSERT_NE(other, nullptr);
    const MNU_CPoint at = HotSpot(other->GetName());
    MouseMove(at.x, at.y);
    EXPECT_TRUE(other->IsOver());
    EXPECT_FALSE(FindFocusable(focused.c_str())->IsOver());
    EXPECT_EQ(Focused(), focused);
    // Keys again: the hover follows the focus away from the mouse.
    Key(MNU_KEY_DOWN);
    check("down after the mouse");
    Manager().PopAllPages();
  }
}

}  // namespace

}  // namespace ingame_pages_test
