// The demo's mechanisms world, run in-process frame by frame as the main
// loop runs the game, at a fixed 1/60 s with a scripted pad: the world is
// reached from the main menu's map list and through the passage in the first
// room; the hero stands on its floor at the start point and walks in it.
#include <gtest/gtest.h>

#include <cmath>

#include "ai/library/ai_msg.h"
#include "demo/demo_first_room.h"
#include "demo/demo_main_menu.h"
#include "demo/demo_mech.h"
#include "demo_mech_run.h"
#include "frontend/menu/pc_menu.h"
#include "frontend/menu/pc_menu_manager.h"
#include "models/managers/global/global.h"
#include "models/managers/main_menu/main_menu.h"

namespace demo_mech_world_test {

namespace {

using demomech::DemoMechRun;

class DemoMechWorld : public DemoMechRun {};

// The main menu's map list names the world under its number; accepting that
// item (its message to the menu) loads the world list in place of the menu's,
// and the hero stands on the hall's floor at the start point, facing down
// the hall, and walks when the stick is pushed.
TEST_F(DemoMechWorld, TheMapListLoadsTheWorldAndTheHeroWalksInIt) {
  Start(false);
  ASSERT_NE(hero_, nullptr);
  PCMenuManager frontEnd;
  PCMenuManager* const saved = PCMenu_gp_Manager;
  PCMenu_gp_Manager = &frontEnd;
  struct Put {
    PCMenuManager* saved;
    ~Put() { PCMenu_gp_Manager = saved; }
  } put{saved};
  Global_ChangeMapTo(Keyed(tools::kDemoGlobal), static_cast<i32>(tools::kDemoMainMenuList));
  OBJ_tdst_GameObject* main = nullptr;
  ASSERT_TRUE(FramesUntil(240, [&] {
    main = Keyed(tools::kDemoMainMenu);
    return static_cast<u32>(State(296)) == tools::kDemoMainMenuList && InContainer(main);
  }));
  // The map table holds the world's list, with no entry.
  ASSERT_TRUE(FramesUntil(60, [&] {
    return MOD_GetInt(VarsOf(main), mainmenu::kWorldLists + 4 * tools::kDemoMechMapNumber) ==
           static_cast<i32>(tools::kDemoMechList);
  }));
  EXPECT_EQ(MOD_GetInt(VarsOf(main), mainmenu::kCheckpoints + 4 * tools::kDemoMechMapNumber), -1);
  AI_tdst_Message m = MOD_NewMessage();
  m.i_Id = 50;
  m.i_Type = 1001;
  m.i_Value = tools::kDemoMechMapNumber;
  AI_EvalFunc_MSGSend_C(main, &m);
  ASSERT_NO_FATAL_FAILURE(ExpectInTheWorld());
  EXPECT_FALSE(InContainer(Keyed(tools::kDemoMainMenu)));
  ASSERT_NO_FATAL_FAILURE(ExpectWalks());
}

// The passage: the hero, put 2.5 m before the pad in the first room's back
// corner, walks forward onto it; the map changes to the mechanisms world,
// where he stands at the start point; the first room's objects are gone.
TEST_F(DemoMechWorld, ThePassageInTheFirstRoomTakesTheHeroThere) {
  Start(true, true);
  ASSERT_NE(hero_, nullptr);
  const float* p = tools::kDemoMechPassageAt;
  const MATH_tdst_Vector before{p[0], p[1] + 2.5f, p[2]};
  AI_EvalFunc_OBJSetPosition_C(hero_, &before);
  Frames(5);
  EXPECT_EQ(static_cast<u32>(State(296)), tools::kDemoWorldList);
  int frame = 0;
  for (; frame < 240 && static_cast<u32>(State(272)) != tools::kDemoMechList; ++frame) {
    Stick(0.0f, 1.0f);
    Frames(1);
  }
  ASSERT_LT(frame, 240);
  // He was on the pad when it fired.
  EXPECT_LT(std::fabs(Position(hero_).y - p[1]), tools::kDemoMechPassageHalf[1] + 0.05f);
  Stick(0.0f, 0.0f);
  ASSERT_NO_FATAL_FAILURE(ExpectInTheWorld());
  EXPECT_FALSE(InContainer(Keyed(tools::kDemoFloor)));
  EXPECT_FALSE(InContainer(Keyed(tools::kDemoMechPassage)));
  ASSERT_NO_FATAL_FAILURE(ExpectWalks());
}

// The hall's walls stop the hero at each side, near its ends too: run at a
// wall from 1.5 m away for two seconds, he ends within 0.7 m of it and still
// on the floor.
TEST_F(DemoMechWorld, TheWallsStopTheHeroAtEverySide) {
  ASSERT_NO_FATAL_FAILURE(StartInTheWorld(true));
  const float* c = tools::kDemoMechFloorCentre;
  const float hx = tools::kDemoMechFloorHalf[0], hy = tools::kDemoMechFloorHalf[1];
  struct Case {
    float x, y;      // where he starts
    float sx, sy;    // the stick (x to the view's right, -X; y forward, -Y)
    int axis;        // 0: he ends by a side wall (x), 1: by an end wall (y)
    float wall;      // the wall's inner face
  } cases[] = {
      {c[0] + hx - 1.5f, c[1] - hy + 1.0f, -1.0f, 0.0f, 0, c[0] + hx},
      {c[0] + hx - 1.5f, c[1] + hy - 1.0f, -1.0f, 0.0f, 0, c[0] + hx},
      {c[0] - hx + 1.5f, c[1] - hy + 1.0f, 1.0f, 0.0f, 0, c[0] - hx},
      {c[0] - hx + 1.5f, c[1] + hy - 1.0f, 1.0f, 0.0f, 0, c[0] - hx},
      {c[0] - hx + 1.0f, c[1] - hy + 1.5f, 0.0f, 1.0f, 1, c[1] - hy},
      {c[0] + hx - 1.0f, c[1] - hy + 1.5f, 0.0f, 1.0f, 1, c[1] - hy},
      {c[0] - hx + 1.0f, c[1] + hy - 1.5f, 0.0f, -1.0f, 1, c[1] + hy},
      {c[0] + hx - 1.0f, c[1] + hy - 1.5f, 0.0f, -1.0f, 1, c[1] + hy},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.x << " " << k.y);
    const MATH_tdst_Vector at{k.x, k.y, c[2]};
    AI_EvalFunc_OBJSetPosition_C(hero_, &at);
    Frames(5);
    Stick(k.sx, k.sy);
    Frames(120);
    Stick(0.0f, 0.0f);
    Frames(20);
    const MATH_tdst_Vector p = Position(hero_);
    EXPECT_LT(std::fabs((k.axis == 0 ? p.x : p.y) - k.wall), 0.7f);
    EXPECT_NEAR(p.z, c[2], 0.05f);
  }
}

}  // namespace

}  // namespace demo_mech_world_test
