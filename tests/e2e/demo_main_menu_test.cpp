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
#include "base/log/log.h"
#include "demo/demo_checkpoint.h"
#include "demo/demo_global.h"
#include "demo/demo_main_menu.h"
#include "demo_interface_run.h"
#include "frontend/menu/pc_menu.h"
#include "frontend/menu/pc_menu_manager.h"
#include "frontend/menu/pc_save_pages.h"
#include "menu/frontend_menus.h"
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

  // Quit to the main menu from the game: its main page up; the main menu.
  OBJ_tdst_GameObject* QuitToMainMenu() {
    Send(menu_, 0, 0);
    OBJ_tdst_GameObject* main = nullptr;
    EXPECT_TRUE(FramesUntil(240, [&] {
      main = Keyed(tools::kDemoMainMenu);
      return static_cast<u32>(State(296)) == tools::kDemoMainMenuList && InContainer(main);
    }));
    EXPECT_TRUE(FramesUntil(120, [&] {
      IGM_Page* top = IGM_gp_Manager->GetTopPage();
      const i32 page = main ? MOD_GetInt(main->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(),
                                         mainmenu::kMainPage)
                            : -1;
      return top && page >= 0 && top == IGM_gp_Manager->GetPage(page);
    }));
    return main;
  }
  // NEW GAME on the main menu (the front end's report to the page's owner):
  // the first room loads again with the hero in it, no page over it.
  void NewGame(OBJ_tdst_GameObject* main) {
    Send(main, 999, 0);
    ASSERT_TRUE(FramesUntil(600, [&] {
      return static_cast<u32>(State(296)) == tools::kDemoWorldList && InContainer(Keyed(tools::kDemoTarvek)) &&
             !InContainer(Keyed(tools::kDemoMainMenu));
    }));
    ASSERT_TRUE(FramesUntil(120, [] { return IGM_gp_Manager->GetTopPage() == nullptr; }));
    hero_ = Keyed(tools::kDemoTarvek);
    menu_ = Keyed(tools::kDemoInterface);
  }

  std::string cwd_;
};

// The front end's menu manager for the length of a test, as the game has
// it while a world plays; the one before it is put back at the end.
struct FrontEndMenus {
  PCMenuManager manager;
  PCMenuManager* const saved = PCMenu_gp_Manager;
  FrontEndMenus() { PCMenu_gp_Manager = &manager; }
  ~FrontEndMenus() { PCMenu_gp_Manager = saved; }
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
  FrontEndMenus frontEnd;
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
  EXPECT_EQ(frontEnd.manager.GetRequestKind(page()), kMainMenuKind);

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

// Start, quit to the main menu, start again, quit again, load: each new game
// from the main menu puts the player in the first room, and a load after
// them still finds the save.
TEST_F(DemoMainMenu, NewGameFromTheMainMenuStartsTheFirstRoomAgainAndAgain) {
  Start();
  ASSERT_NE(menu_, nullptr);
  ASSERT_NO_FATAL_FAILURE(SaveAtTheCheckpoint());
  FrontEndMenus frontEnd;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    OBJ_tdst_GameObject* main = QuitToMainMenu();
    ASSERT_NE(main, nullptr);
    // The load page's rows are named by the save points' captions, which
    // the main-menu world's texts hold.
    const MNU_CString caption = PCMenu_SaveCaption(1);
    EXPECT_EQ(std::string(caption.begin(), caption.end()), menutool::SavePointCaption(1));
    ASSERT_NO_FATAL_FAILURE(NewGame(main));
    // A new game: the hero where the room starts him, not at the checkpoint.
    EXPECT_GT(Distance(Position(hero_), tools::kDemoCheckpointSpotAt), 0.25f);
    // The hero moves under the pad: the game runs, not a black pause.
    const MATH_tdst_Vector before = Position(hero_);
    Forward(1.0f);
    Frames(30);
    Forward(0.0f);
    const MATH_tdst_Vector after = Position(hero_);
    EXPECT_GT(std::fabs(after.x - before.x) + std::fabs(after.y - before.y), 0.5f);
  }
  OBJ_tdst_GameObject* main = QuitToMainMenu();
  ASSERT_NE(main, nullptr);
  PCHD_BuildSaveList();
  PCHD_ClearLastResults();
  Send(main, 21, 0);
  ASSERT_TRUE(FramesUntil(600, [&] {
    return static_cast<u32>(State(296)) == tools::kDemoWorldList && State(164) == 1 &&
           InContainer(Keyed(tools::kDemoTarvek));
  }));
  EXPECT_LT(Distance(Position(Keyed(tools::kDemoTarvek)), tools::kDemoCheckpointSpotAt), 0.05f);
}

// A minute of play as a player meets the demo, the game's log open: walk,
// roll and leap by the block, turn the view with the second stick, pause
// and resume, save at the checkpoint, quit to the main menu, a new game,
// quit again and load the save. No line of the floods a player's log kept
// every frame or at every new game: the attack-slot layout asked for more
// slots than it holds, the camera walking past the registry's enemies, the
// models' references to other levels' keys.
TEST_F(DemoMainMenu, AMinuteOfPlayLeavesNoFloodOfErrorLinesInTheLog) {
  LOG_Open();
  struct Close {
    ~Close() { LOG_Close(); }
  } close;
  FrontEndMenus frontEnd;
  Start();
  ASSERT_NE(hero_, nullptr);
  // Walk, then the buttons one by one while walking and standing (jump,
  // roll, attack, ...), then turn the view.
  Forward(1.0f);
  Frames(90);
  for (u8 button = 0; button < tools::kDemoPadButtons; ++button) {
    input_.JoyButton(pad_, button, true);
    Frames(4);
    input_.JoyButton(pad_, button, false);
    Frames(40);
  }
  Forward(-1.0f);
  Frames(90);
  Forward(0.0f);
  for (i32 turn = 0; turn < 4; ++turn) {
    input_.JoyAxis(pad_, 2, turn % 2 ? -32767 : 32767);
    Frames(60);
  }
  input_.JoyAxis(pad_, 2, 0);
  // Pause and resume.
  input_.JoyButton(pad_, tools::kDemoPadPause, true);
  Frames(2);
  input_.JoyButton(pad_, tools::kDemoPadPause, false);
  Frames(60);
  input_.JoyButton(pad_, tools::kDemoPadPause, true);
  Frames(2);
  input_.JoyButton(pad_, tools::kDemoPadPause, false);
  Frames(60);
  ASSERT_NO_FATAL_FAILURE(SaveAtTheCheckpoint());
  OBJ_tdst_GameObject* main = QuitToMainMenu();
  ASSERT_NE(main, nullptr);
  ASSERT_NO_FATAL_FAILURE(NewGame(main));
  Forward(1.0f);
  Frames(120);
  Forward(0.0f);
  main = QuitToMainMenu();
  ASSERT_NE(main, nullptr);
  PCHD_BuildSaveList();
  PCHD_ClearLastResults();
  Send(main, 21, 0);
  ASSERT_TRUE(FramesUntil(600, [&] {
    return static_cast<u32>(State(296)) == tools::kDemoWorldList && State(164) == 1 &&
           InContainer(Keyed(tools::kDemoTarvek));
  }));
  Frames(300);
  LOG_Close();
  const std::string log = test::ReadFile(dir_ / "JIX.LOG");
  const auto lines = [&](const std::string& text) {
    i32 n = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(lines("Were busting the array"), 0);
  // Nor the lines of a level's data a shipped level gives: the lever, its
  // trigger and the zones keep their state under their own keys, and the
  // recorder keeps what it rewinds; the soldier's owner has a spawner's
  // variables; an object variable holds no key the bigfile lacks. A switch
  // of the heads-up display is a trace.
  for (const char* text : {"Sector: The Owner's Key is not set", "IO_EffectTrigger : The Owner's Key is not set",
                           "will be replace to it's original position", "not kept by the recorder",
                           "has no owner's key", "is not the object's key", "MOD_Bind() - Spawner", "key ffffffff",
                           "GameInterfaceManager - "})
    EXPECT_EQ(lines(text), 0) << text;
  EXPECT_EQ(lines("of type 42 is not in the bigfile"), 0);
  EXPECT_EQ(lines("of type 39 is not in the bigfile"), 0);
  // An enemy leaving its world while the map changes may be seen once as
  // it goes, never frame after frame.
  EXPECT_LT(lines("enemy list not valid"), 5);
  EXPECT_GT(frames_, 1500);
}

}  // namespace

}  // namespace demo_main_menu_test
