// The demo hero falling out of the world, run in-process with the game's
// link table: the in-game interface pauses the game and opens its game-over
// page; a page nobody answers keeps the frames coming; the retry command
// (as the front end's button sends it) restarts the world, and the hero
// stands on the floor again and walks.
#include <gtest/gtest.h>

#include "demo_interface_run.h"

namespace demo_game_over_test {

namespace {

using DemoGameOver = demotest::DemoInterfaceRun;

TEST_F(DemoGameOver, TheInterfaceBuildsItsPagesWhenTheWorldLoads) {
  Start();
  ASSERT_NE(hero_, nullptr);
  ASSERT_NE(menu_, nullptr);
  ASSERT_NE(Menus_Vars(menu_->pst_Behaviour->pst_AIInstance.get()), nullptr);
  IGM_Page* over = IGM_gp_Manager->GetPage(Menu(menus::kGameOverPage));
  ASSERT_NE(over, nullptr);
  EXPECT_EQ(over->m_pOwner.get(), menu_);
  // Retry and quit, each answering the accept button with a command.
  ASSERT_EQ(over->m_Items[0].size(), 2u);
  EXPECT_EQ(over->m_Items[0][0], IGM_gp_Manager->GetItem(Menu(menus::kRetryItem)));
  EXPECT_EQ(over->m_Items[0][1], IGM_gp_Manager->GetItem(Menu(menus::kQuitItem)));
  EXPECT_FALSE(over->m_Items[0][0]->m_Actions.empty());
  EXPECT_NE(IGM_gp_Manager->GetPage(Menu(menus::kPausePage)), nullptr);
  EXPECT_FALSE(IGM_IsPageShown());
  EXPECT_EQ(Menu(menus::kMenuOpen), 0);
}

// From the fall to the page, a page left unanswered, the retry, the hero on
// the floor, walking.
TEST_F(DemoGameOver, AFallOffTheWorldOpensTheGameOverPageAndRetryRestartsTheWorld) {
  Start();
  ASSERT_NE(hero_, nullptr);
  ASSERT_NE(menu_, nullptr);
  const MATH_tdst_Vector start = Position(hero_);
  ThrowOff();
  ASSERT_TRUE(FramesUntil(120, [&] { return Menu(menus::kMenuOpen) == 1; }));
  EXPECT_EQ(Menu(menus::kOpenedByScript), 1);
  // The backdrop fades in over six frames, then the page opens.
  i32 fade = 0;
  while (!GameOverShown() && fade < 30) {
    Frames(1);
    ++fade;
  }
  EXPECT_EQ(fade, 6);

  // Nobody answers: every frame comes back, the game stays paused under the
  // page, the page stays up.
  const MATH_tdst_Vector paused = Position(hero_);
  const i64 before = frames_;
  Frames(600);
  EXPECT_EQ(frames_, before + 600);
  EXPECT_TRUE(GameOverShown());
  EXPECT_EQ(Position(hero_).z, paused.z);
  EXPECT_EQ(resets_, 0);

  // Retry, as the front end's button sends it to the page's owner.
  PCMenu_SendRetry();
  ASSERT_TRUE(FramesUntil(120, [&] { return resets_ == 1; }));
  Frames(3);
  EXPECT_FALSE(IGM_IsPageShown());
  EXPECT_EQ(Menu(menus::kMenuOpen), 0);
  EXPECT_EQ(Menu(menus::kOpenedByScript), 0);
  // The hero stands where it started, on the floor, on the ground.
  const MATH_tdst_Vector back = Position(hero_);
  EXPECT_NEAR(back.x, start.x, 0.05f);
  EXPECT_NEAR(back.y, start.y, 0.05f);
  EXPECT_NEAR(back.z, start.z, 0.05f);
  EXPECT_EQ(Hero()->i_Behaviour, 3);
  // Playable: the stick walks it along its sight.
  for (i32 i = 0; i < 40; ++i) {
    Forward(0.6f);
    Frames(1);
  }
  Forward(0.0f);
  const MATH_tdst_Vector walked = Position(hero_);
  EXPECT_LT(walked.y, back.y - 0.3f);
  EXPECT_NEAR(walked.z, back.z, 0.05f);
  EXPECT_EQ(resets_, 1);
}

// The page can be left and met again: a second fall after the retry opens
// it again and a second retry restarts the world again.
TEST_F(DemoGameOver, TheGameOverPageOpensAgainAfterARetry) {
  Start();
  ASSERT_NE(hero_, nullptr);
  for (i32 round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    ThrowOff();
    ASSERT_TRUE(FramesUntil(200, [&] { return GameOverShown(); }));
    PCMenu_SendRetry();
    ASSERT_TRUE(FramesUntil(120, [&] { return resets_ == round; }));
    Frames(3);
    EXPECT_FALSE(IGM_IsPageShown());
    EXPECT_EQ(Hero()->i_Behaviour, 3);
  }
}

}  // namespace

}  // namespace demo_game_over_test
