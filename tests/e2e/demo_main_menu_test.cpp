// The demo's main menu, run in-process frame by frame as the main loop runs
// the game: a game saved at the checkpoint in one run; in the next run the
// player quits to the main menu, whose world list loads in place of the demo
// world and whose title page shows, and loads the save from there: the demo
// world loads again and its checkpoint zone puts the hero on the respawn
// spot.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ai/interp/ai_factory.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_sav.h"
#include "app/app.h"
#include "demo/demo_checkpoint.h"
#include "demo/demo_global.h"
#include "demo/demo_main_menu.h"
#include "demo_interface_run.h"
#include "frontend/menu/pc_menu.h"
#include "frontend/menu/pc_menu_manager.h"
#include "frontend/profile/profile.h"
#include "models/managers/main_menu/main_menu.h"
#include "models/managers/save_point/save_point.h"
#include "platform/path.h"
#include "support/temp_dir.h"

namespace demo_main_menu_test {

namespace {

// The front end's kind of a main-menu page.
constexpr i32 kMainMenuKind = 0;
// The game-state word naming a cinematic to play while a map loads.
constexpr u32 kLoadCinematicAt = 264;

class DemoMainMenu : public demotest::DemoInterfaceRun {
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
    PCHD_FreeSaveList();
    PCHD_SetCurrentProfile(nullptr);
    plat::SetCurrentDir(cwd_);
    DemoInterfaceRun::TearDown();
  }

  static float Distance(const MATH_tdst_Vector& a, const float* b) {
    const float dx = a.x - b[0], dy = a.y - b[1], dz = a.z - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
  }

  // The first run: the hero put into the trigger zone, the checkpoint
  // stored, the save question answered with a new save.
  void SaveAtTheCheckpoint() {
    OBJ_tdst_GameObject* point = Keyed(tools::kDemoSavePoint);
    ASSERT_NE(point, nullptr);
    const MATH_tdst_Vector at = {tools::kDemoSaveTriggerAt[0], tools::kDemoSaveTriggerAt[1],
                                 tools::kDemoSaveTriggerAt[2]};
    const MATH_tdst_Vector start = Position(hero_);
    AI_EvalFunc_OBJSetPosition_C(hero_, &at);
    AI_tdst_Instance* pointAI = point->pst_Behaviour->pst_AIInstance.get();
    ASSERT_TRUE(FramesUntil(10, [&] { return pointAI->apst_Tracks[2].get() != nullptr; }));
    AI_EvalFunc_OBJSetPosition_C(hero_, &start);
    ASSERT_TRUE(FramesUntil(600, [&] {
      i32 done = 0;
      SavePoint_IsDone(point, &done);
      return done == 1 && State(0) == tools::kDemoCheckpointId;
    }));
    // No earlier save's or load's result stands for this one.
    PCHD_ClearLastResults();
    Send(menu_, 20, -1);
    ASSERT_TRUE(FramesUntil(60, [] { return AI_EvalFunc_SAVGetStatus_C(0) == 1; }));
    ASSERT_TRUE(test::PathExists(dir_ / "Profiles/Demo/Save0.SAV"));
  }
  // The game closed and started again from its data, as a second run
  // starts (background loading on, as the game runs: the first run's
  // objects go with their worlds).
  void StartAgain() {
    LOA_gb_DynamicLoading = 1;
    WOR_CloseAllWorlds();
    LOA_gb_DynamicLoading = 0;
    WOR_FlushDeferredDeletions(1);
    WOR_FreeListTable();
    MOD_ForgetBindings();
    AI_FactoryReset(1);
    while (AI_EvalFunc_TIMEResume_C() > 0) {
    }
    WOR_gpst_CurrentWorld = nullptr;
    WOR_gpst_ContainerWorld = nullptr;
    WOR_gpst_DisplayedWorld = nullptr;
    WOR_gb_FirstList = 1;
    WOR_InitWorldTable();
    WOR_LoadFirstWorld(BIG_FirstWorldKey());
    Frames(60);
    hero_ = Keyed(tools::kDemoTarvek);
    menu_ = Keyed(tools::kDemoInterface);
  }

  std::string cwd_;
};

TEST_F(DemoMainMenu, QuittingShowsTheMainMenuAndItsLoadRestoresTheCheckpoint) {
  Start();
  ASSERT_NE(hero_, nullptr);
  ASSERT_NE(menu_, nullptr);
  ASSERT_NO_FATAL_FAILURE(SaveAtTheCheckpoint());

  StartAgain();
  ASSERT_NE(hero_, nullptr);
  ASSERT_NE(menu_, nullptr);
  EXPECT_NE(State(0), tools::kDemoCheckpointId);
  EXPECT_GT(Distance(Position(hero_), tools::kDemoCheckpointSpotAt), 0.25f);

  // Quit to the main menu: its world list in place of the demo's, its main
  // page up and shown by the front end as the main menu.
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
    return static_cast<u32>(State(296)) == tools::kDemoMainMenuList && InContainer(main);
  }));
  EXPECT_FALSE(InContainer(Keyed(tools::kDemoTarvek)));
  // The map loads ask for no cinematic.
  EXPECT_EQ(State(kLoadCinematicAt), -1);
  // Back from a game the menu opens its main page (the title page is the
  // first start's).
  const auto page = [&] {
    return MOD_GetInt(main->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(), mainmenu::kMainPage);
  };
  ASSERT_TRUE(FramesUntil(120, [&] {
    IGM_Page* top = IGM_gp_Manager->GetTopPage();
    return top && page() >= 0 && top == IGM_gp_Manager->GetPage(page());
  }));
  EXPECT_EQ(frontEnd.GetRequestKind(page()), kMainMenuKind);

  // The load of save 0 from the main menu.
  PCHD_BuildSaveList();
  PCHD_ClearLastResults();
  Send(main, 21, 0);
  ASSERT_TRUE(FramesUntil(600, [&] {
    return static_cast<u32>(State(296)) == tools::kDemoWorldList && State(164) == 1 &&
           InContainer(Keyed(tools::kDemoTarvek));
  }));
  hero_ = Keyed(tools::kDemoTarvek);
  EXPECT_EQ(State(0), tools::kDemoCheckpointId);
  EXPECT_LT(Distance(Position(hero_), tools::kDemoCheckpointSpotAt), 0.05f);
  EXPECT_FALSE(InContainer(Keyed(tools::kDemoMainMenu)));
}

}  // namespace

}  // namespace demo_main_menu_test
