// The demo's story world, run in-process frame by frame as the main loop
// runs the game: reached through the passage in the first room (the hero
// walked into it by the pad) and from the main menu's map list; in both the
// story list replaces the first room's, the hero stands on the story
// world's start spot and walks on its floor under the pad.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "demo/demo_first_room.h"
#include "ai/library/ai_msg.h"
#include "app/app.h"
#include "demo/demo_main_menu.h"
#include "demo/demo_story.h"
#include "demo_story_run.h"
#include "frontend/menu/pc_menu_manager.h"
#include "frontend/profile/profile.h"
#include "models/managers/main_menu/main_menu.h"
#include "platform/path.h"
#include "support/temp_dir.h"

namespace demo_story_world_test {

namespace {

class DemoStoryWorld : public demotest::DemoStoryRun {
 protected:
  void SetUp() override {
    DemoStoryRun::SetUp();
    cwd_ = plat::GetCurrentDir();
    ASSERT_TRUE(plat::SetCurrentDir(dir_.path()));
    APP_gsz_CurrentDirectory[0] = 0;
    PCHD_BuildProfileList();
    ASSERT_EQ(PCHD_EnsureProfile(u"Demo"), 0);
    ASSERT_TRUE(PCHD_SetCurrentProfile(u"Demo"));
  }
  void TearDown() override {
    PCHD_SetCurrentProfile(nullptr);
    plat::SetCurrentDir(cwd_);
    DemoStoryRun::TearDown();
  }

  // The stick held for a second and a half after the hold on the hero
  // after a restart, toward the far side of the floor as the camera sees
  // it: he walks over the floor and stays on it.
  void WalksOnTheFloor() {
    Frames(90);
    const MATH_tdst_Vector before = Position(hero_);
    for (int i = 0; i < 90; ++i) {
      Steer(0.0f, 1.0f, 1.0f);
      Frames(1);
    }
    Stick(0.0f, 0.0f);
    Frames(10);
    const MATH_tdst_Vector after = Position(hero_);
    EXPECT_GT(after.y - before.y, 1.0f);
    EXPECT_NEAR(after.z, tools::kDemoFloorPosition[2], 0.05f);
  }

  std::string cwd_;
};

TEST_F(DemoStoryWorld, ThePassageInTheFirstRoomLeadsIntoTheStoryWorld) {
  // The game's own tree has its passages; these runs add them when asked.
  tools::SetDemoPassages(true);
  Start();
  tools::SetDemoPassages(false);
  ASSERT_NE(hero_, nullptr);
  ASSERT_EQ(static_cast<u32>(State(kCurrentMap)), tools::kDemoWorldList);
  // The hero a step north of the passage; the pad walks him south into it.
  const float* p = tools::kDemoStoryPassageAt;
  const MATH_tdst_Vector near{p[0], p[1] + tools::kDemoStoryPassageHalf[1] + 1.0f, tools::kDemoFloorPosition[2]};
  AI_EvalFunc_OBJSetPosition_C(hero_, &near);
  Frames(5);
  EXPECT_EQ(static_cast<u32>(State(kCurrentMap)), tools::kDemoWorldList);
  ASSERT_TRUE(FramesUntil(240, [&] {
    Steer(0.0f, -1.0f, 1.0f);  // south, into the passage
    return State(272) == static_cast<i32>(tools::kDemoStoryList);
  }));
  Stick(0.0f, 0.0f);
  ASSERT_NO_FATAL_FAILURE(UntilInTheStoryWorld());
  EXPECT_EQ(State(0), tools::kDemoStoryEntry);
  WalksOnTheFloor();
}

TEST_F(DemoStoryWorld, TheMainMenusMapListLoadsTheStoryWorld) {
  Start();
  ASSERT_NE(menu_, nullptr);
  // Quit to the main menu, then choose the story world's number in its map
  // list (what the map item's accept posts).
  PCMenuManager frontEnd;
  PCMenuManager* const saved = PCMenu_gp_Manager;
  PCMenu_gp_Manager = &frontEnd;
  struct Put {
    PCMenuManager* saved;
    ~Put() { PCMenu_gp_Manager = saved; }
  } put{saved};
  Send(menu_, 0, 0);
  OBJ_tdst_GameObject* main = nullptr;
  ASSERT_TRUE(FramesUntil(240, [&] {
    main = Keyed(tools::kDemoMainMenu);
    return static_cast<u32>(State(kCurrentMap)) == tools::kDemoMainMenuList && InContainer(main);
  }));
  Frames(60);
  const u8* menuVars = main->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get();
  EXPECT_EQ(static_cast<u32>(MOD_GetInt(menuVars, mainmenu::kWorldLists + 4 * tools::kDemoStoryMapNumber)),
            tools::kDemoStoryList);
  EXPECT_EQ(MOD_GetInt(menuVars, mainmenu::kCheckpoints + 4 * tools::kDemoStoryMapNumber), tools::kDemoStoryEntry);
  Send(main, 1001, tools::kDemoStoryMapNumber);
  ASSERT_NO_FATAL_FAILURE(UntilInTheStoryWorld());
  EXPECT_EQ(State(0), tools::kDemoStoryEntry);
  EXPECT_FALSE(InContainer(Keyed(tools::kDemoMainMenu)));
  WalksOnTheFloor();
}

}  // namespace

}  // namespace demo_story_world_test
