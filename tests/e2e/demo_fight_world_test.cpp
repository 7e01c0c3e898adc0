// The demo's combat world, run in-process frame by frame at 1/60 s with the
// game's link table and the pad: the hero walks through the passage in the
// first room and the combat world loads in its place; the main menu's map
// list loads it as well. Either way the start point puts the hero at the
// fight's start with the sword and the time powers, and the pad walks him.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "demo/demo_first_room.h"
#include "ai/library/ai_msg.h"
#include "app/app.h"
#include "base/log/log.h"
#include "demo/demo_fight.h"
#include "demo/demo_global.h"
#include "demo/demo_main_menu.h"
#include "demo_fight_run.h"
#include "frontend/menu/pc_menu.h"
#include "frontend/menu/pc_menu_manager.h"
#include "frontend/profile/profile.h"
#include "models/managers/game_state/game_state.h"
#include "models/managers/main_menu/main_menu.h"
#include "platform/path.h"
#include "support/temp_dir.h"

namespace demo_fight_world_test {

namespace {

class DemoFightWorld : public demofight::DemoFightRun {
 protected:
  void SetUp() override {
    DemoFightRun::SetUp();
    APP_gsz_CurrentDirectory[0] = 0;
    PCHD_BuildProfileList();
    ASSERT_EQ(PCHD_EnsureProfile(u"Demo"), 0);
    ASSERT_TRUE(PCHD_SetCurrentProfile(u"Demo"));
  }
  void TearDown() override {
    PCHD_FreeSaveList();
    PCHD_SetCurrentProfile(nullptr);
    DemoFightRun::TearDown();
  }
  static void Send(OBJ_tdst_GameObject* to, i32 type, i32 value) {
    AI_tdst_Message m = MOD_NewMessage();
    m.i_Id = 50;
    m.i_Type = type;
    m.i_Value = value;
    AI_EvalFunc_MSGSend_C(to, &m);
  }
  // The hero at the fight's start, armed, standing, and walking forward
  // under the stick.
  void ExpectArmedAtTheStartAndWalking() {
    hero_ = Keyed(tools::kDemoTarvek);
    ASSERT_NE(hero_, nullptr);
    Frames(30);
    const MATH_tdst_Vector at = Position(hero_);
    EXPECT_NEAR(at.x, tools::kDemoFightStartAt[0], 0.1f);
    EXPECT_NEAR(at.y, tools::kDemoFightStartAt[1], 0.1f);
    EXPECT_NEAR(at.z, tools::kDemoFightStartAt[2], 0.1f);
    EXPECT_EQ(State(tools::kDemoGameStateProgressAt), tools::kDemoFightProgress);
    EXPECT_NE(Hero()->b_SwordEnabled, 0);
    EXPECT_NE(Hero()->b_TimePowersEnabled, 0);
    EXPECT_EQ(Hero()->i_Behaviour, 3);
    // He turns to the stick's direction first, then walks.
    for (i32 i = 0; i < 90; ++i) {
      Forward(0.8f);
      Frames(1);
    }
    Forward(0.0f);
    const MATH_tdst_Vector moved = Position(hero_);
    EXPECT_GT(std::hypot(moved.x - at.x, moved.y - at.y), 0.5f);
    EXPECT_NEAR(moved.z, at.z, 0.1f);
  }

};

// The passage stands in the first room; the stick walks the hero into it
// and the combat world replaces the first room.
TEST_F(DemoFightWorld, ThePassageInTheFirstRoomLeadsIntoTheFight) {
  // The game's own tree has its passages; these runs add them when asked.
  tools::SetDemoPassages(true);
  Start();
  tools::SetDemoPassages(false);
  ASSERT_NE(hero_, nullptr);
  OBJ_tdst_GameObject* passage = Keyed(tools::kDemoPassage);
  ASSERT_NE(passage, nullptr);
  EXPECT_TRUE(InContainer(passage));
  EXPECT_EQ(State(tools::kDemoGameStateProgressAt), tools::kDemoGameProgress);
  EXPECT_EQ(Hero()->b_SwordEnabled, 0);
  // Two metres short of the passage, which lies ahead (away from the view).
  const MATH_tdst_Vector near{tools::kDemoPassageAt[0], tools::kDemoPassageAt[1] + 2.0f, tools::kDemoPassageAt[2]};
  AI_EvalFunc_OBJSetPosition_C(hero_, &near);
  Frames(2);
  const size_t mark = LogMark();
  ASSERT_TRUE(FramesUntil(600, [&] {
    Forward(0.8f);
    return InTheFight();
  }));
  Forward(0.0f);
  EXPECT_EQ(State(GAMESTATE_C_MapEntry), tools::kDemoFightMapEntry);
  ExpectArmedAtTheStartAndWalking();
  ExpectNoErrorLineSince(mark);
}

// The main menu's map list names the combat world under its number: the
// item's message loads it.
TEST_F(DemoFightWorld, TheMapListLoadsTheFight) {
  Start();
  ASSERT_NE(menu_, nullptr);
  // Quit to the main menu.
  Send(menu_, 0, 0);
  OBJ_tdst_GameObject* main = nullptr;
  ASSERT_TRUE(FramesUntil(240, [&] {
    main = Keyed(tools::kDemoMainMenu);
    return static_cast<u32>(State(GAMESTATE_C_CurrentMap)) == tools::kDemoMainMenuList && InContainer(main);
  }));
  Frames(30);
  const u8* v = main->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get();
  const u32 entry = 4 * static_cast<u32>(tools::kDemoFightMapIndex);
  EXPECT_EQ(static_cast<u32>(MOD_GetInt(v, mainmenu::kWorldLists + entry)), tools::kDemoFightList);
  EXPECT_EQ(MOD_GetInt(v, mainmenu::kCheckpoints + entry), tools::kDemoFightMapEntry);
  EXPECT_GE(MOD_GetInt(v, mainmenu::kMapItems + entry), 0);
  // The map item's accept posts its number.
  const size_t mark = LogMark();
  Send(main, 1001, tools::kDemoFightMapIndex);
  ASSERT_TRUE(FramesUntil(600, [&] { return InTheFight(); }));
  ExpectArmedAtTheStartAndWalking();
  ExpectNoErrorLineSince(mark);
}

}  // namespace

}  // namespace demo_fight_world_test
