// The demo's story world, run in-process frame by frame as the main loop
// runs the game: reached through the passage in the first room (the hero
// walked into it by the pad) and from the main menu's map list; in both the
// story list replaces the first room's, the hero stands on the story
// world's start spot and walks on its floor under the pad.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ai/library/ai_msg.h"
#include "app/app.h"
#include "demo/demo_main_menu.h"
#include "demo/demo_story.h"
#include "demo_interface_run.h"
#include "frontend/menu/pc_menu_manager.h"
#include "frontend/profile/profile.h"
#include "models/managers/main_menu/main_menu.h"
#include "platform/path.h"
#include "support/temp_dir.h"

namespace demo_story_world_test {

namespace {

// The game-state word holding the world list in play.
constexpr u32 kCurrentMap = 296;

class DemoStoryWorld : public demotest::DemoInterfaceRun {
 protected:
  void SetUp() override {
    DemoInterfaceRun::SetUp();
    cwd_ = plat::GetCurrentDir();
    ASSERT_TRUE(plat::SetCurrentDir(dir_.path()));
    APP_gsz_CurrentDirectory[0] = 0;
    PCHD_BuildProfileList();
    ASSERT_EQ(PCHD_EnsureProfile(u"Demo"), 0);
    ASSERT_TRUE(PCHD_SetCurrentProfile(u"Demo"));
    // The world changes run the start reflexes as under the main loop.
    ENG_gb_LoopRunning = 1;
  }
  void TearDown() override {
    ENG_gb_LoopRunning = 0;
    PCHD_SetCurrentProfile(nullptr);
    plat::SetCurrentDir(cwd_);
    DemoInterfaceRun::TearDown();
  }

  static u8* GameState() {
    AI_tdst_Instance* universe = AIC_GetObjectInstance(MOD_ResolveObject(tools::kDemoGameState));
    return universe && universe == AI_gpst_UniverseInstance ? universe->pc_VarsBuffer.get() : nullptr;
  }
  static i32 State(u32 at) { return MOD_GetInt(GameState(), at); }
  static bool InContainer(OBJ_tdst_GameObject* o) {
    WOR_tdst_World* w = WOR_gpst_ContainerWorld;
    return o && w && w->st_AllObjects.pul_Base && TAB_KeyTable_Find(&w->st_AllObjects, plat::PtrToWord(o));
  }
  static float Flat(const MATH_tdst_Vector& a, const float* b) {
    return std::hypot(a.x - b[0], a.y - b[1]);
  }
  static void Send(OBJ_tdst_GameObject* to, i32 type, i32 value) {
    AI_tdst_Message m = MOD_NewMessage();
    m.i_Id = 50;
    m.i_Type = type;
    m.i_Value = value;
    AI_EvalFunc_MSGSend_C(to, &m);
  }

  // Frames until the story list is the one in play and the hero stands in
  // its world, on the start spot.
  void UntilInTheStoryWorld() {
    ASSERT_TRUE(FramesUntil(900, [&] {
      hero_ = Keyed(tools::kDemoTarvek);
      return static_cast<u32>(State(kCurrentMap)) == tools::kDemoStoryList && InContainer(hero_) &&
             WOR_WorldOfKey(tools::kDemoStoryWorld) != nullptr && Flat(Position(hero_), tools::kDemoStoryStartAt) < 0.05f;
    }));
    EXPECT_EQ(WOR_WorldOfKey(tools::kDemoWorld), nullptr);
    EXPECT_EQ(hero_->pst_World.get(), WOR_WorldOfKey(tools::kDemoStoryWorld));
    EXPECT_EQ(State(0), tools::kDemoStoryEntry);
  }

  // The stick held forward for a second and a half after the hold on the
  // hero after a restart: he walks over the floor and stays on it.
  void WalksOnTheFloor() {
    Frames(90);
    const MATH_tdst_Vector before = Position(hero_);
    Forward(1.0f);
    Frames(90);
    Forward(0.0f);
    Frames(10);
    const MATH_tdst_Vector after = Position(hero_);
    EXPECT_GT(std::hypot(after.x - before.x, after.y - before.y), 1.0f);
    EXPECT_NEAR(after.z, tools::kDemoFloorPosition[2], 0.05f);
  }

  std::string cwd_;
};

TEST_F(DemoStoryWorld, ThePassageInTheFirstRoomLeadsIntoTheStoryWorld) {
  Start();
  ASSERT_NE(hero_, nullptr);
  ASSERT_EQ(static_cast<u32>(State(kCurrentMap)), tools::kDemoWorldList);
  // The hero a step short of the passage, facing it; the pad walks him in.
  const float* p = tools::kDemoStoryPassageAt;
  const MATH_tdst_Vector near{p[0], p[1] + tools::kDemoStoryPassageHalf[1] + 1.0f, tools::kDemoFloorPosition[2]};
  AI_EvalFunc_OBJSetPosition_C(hero_, &near);
  Frames(5);
  EXPECT_EQ(static_cast<u32>(State(kCurrentMap)), tools::kDemoWorldList);
  Forward(1.0f);
  ASSERT_TRUE(FramesUntil(240, [] { return State(272) == static_cast<i32>(tools::kDemoStoryList); }));
  Forward(0.0f);
  ASSERT_NO_FATAL_FAILURE(UntilInTheStoryWorld());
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
  EXPECT_FALSE(InContainer(Keyed(tools::kDemoMainMenu)));
  WalksOnTheFloor();
}

}  // namespace

}  // namespace demo_story_world_test
