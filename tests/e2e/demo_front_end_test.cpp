// The demo game started with its front end, run in-process: the universe
// script loads the menu world, whose host opens the main-menu interface
// page; the front end shows its profile pages and main menu on the page
// stack, where the test's keys go as the input layer sends them; a new game
// goes on into the demo world.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/big_fixture.h"
#include "base/clock/engine_clock.h"
#include "demo/demo_tree.h"
#include "engine/eng/eng.h"
#include "engine/obj/obj.h"
#include "engine/vcr/vcr.h"
#include "engine/world/world.h"
#include "engine/world/world_manage.h"
#include "frontend/frontend_fixture.h"
#include "frontend/menu/pc_menu_manager.h"
#include "frontend/profile/profile.h"
#include "menu/mnu/mnu_focusable.h"
#include "menu/mnu/mnu_page.h"
#include "gfx/gdi/gdi.h"
#include "menu/igm/igm_manager.h"
#include "menu/mnu/mnu_list.h"
#include "support/frontend_menus.h"

namespace demo_front_end_test {

namespace {

constexpr i32 kEnter = 13, kLeft = 37, kUp = 38, kDown = 40;

// The front-end fixture as a part of this one.
struct Menus : fetest::FrontEndMenus {
  void TestBody() override {}
  using FrontEndMenus::dir_;
  using FrontEndMenus::Find;
  using FrontEndMenus::Focused;
  using FrontEndMenus::Frame;
  using FrontEndMenus::Key;
  using FrontEndMenus::KeyDown;
  using FrontEndMenus::KeyUp;
  using FrontEndMenus::LabelOf;
  using FrontEndMenus::Log;
  using FrontEndMenus::Manager;
  using FrontEndMenus::SetUp;
  using FrontEndMenus::Start;
  using FrontEndMenus::Stop;
  using FrontEndMenus::TakeLog;
  using FrontEndMenus::TearDown;
  using FrontEndMenus::TopName;
  using FrontEndMenus::TypeText;
  using FrontEndMenus::startInSetUp_;
};

class DemoFrontEnd : public bigtest::BigTest {
 protected:
  void SetUp() override {
    BigTest::SetUp();
    GDI_Init();
    AI_InitGlobals();
    AI_ResetContext();
    APP_gp_GameSettings = &settings_;
    ENG_gb_Quit = 0;
    ENG_gll_TimeMicro = 1000000;
    VCR_gpst_Recorder = VCR_Create();
    menus_.startInSetUp_ = false;
    menus_.SetUp();
    OpenBytes(bigtest::ToString(tools::DemoBigfile(true, false, true)));
  }
  void TearDown() override {
    CloseGame();
    menus_.TearDown();
    VCR_Destroy(VCR_gpst_Recorder);
    VCR_gpst_Recorder = nullptr;
    APP_gp_GameSettings = nullptr;
    ENG_gb_Quit = 0;
    BigTest::TearDown();
  }

  // A run of the game: the interface manager, the front end, the first
  // world and a few frames (the menu world loads, its page opens).
  void StartGame() {
    // The game makes its own interface manager in place of the fixture's.
    IGM_DestroyManager();
    IGM_gp_Manager = new IGM_Manager();
    WOR_gpst_CurrentWorld = nullptr;
    WOR_gpst_ContainerWorld = nullptr;
    WOR_gpst_DisplayedWorld = nullptr;
    WOR_gb_FirstList = 1;
    WOR_InitWorldTable();
    menus_.Start(menutool::FrontEndMenuDescs());
    WOR_LoadFirstWorld(BIG_FirstWorldKey());
    Frames(5);
  }
  void CloseGame() {
    if (IGM_gp_Manager == nullptr) return;
    menus_.Stop();
    WOR_CloseAllWorlds();
    WOR_FlushDeferredDeletions(1);
    WOR_FreeListTable();
    delete IGM_gp_Manager;
    IGM_gp_Manager = nullptr;
  }
  // One frame in the main loop's order: the menus, their release pass, the
  // interface, the game step.
  void Frames(i32 n) {
    for (i32 i = 0; i < n; ++i) {
      menus_.Frame(kFrame * 1e-6f);
      IGM_gp_Manager->Update();
      ENG_gll_FrameMicro = kFrame;
      ENG_gll_TimeMicro += kFrame;
      ENG_gf_FrameTime = kFrame * 1e-6f;
      ENG_GameStep(nullptr);
      WOR_FlushDeferredDeletions(0);
    }
  }
  // Presses the key (at most eight times) until the element has the focus.
  bool FocusWith(i32 key, const std::string& name) {
    for (i32 i = 0; i < 8 && menus_.Focused() != name; ++i) menus_.Key(key);
    return menus_.Focused() == name;
  }
  std::vector<std::string> ProfileRows() {
    std::vector<std::string> rows;
    MNU_CElement* e = menus_.Find("ProfileList");
    auto* list = e ? dynamic_cast<MNU_CList*>(e->GetWidget()) : nullptr;
    if (list != nullptr) {
      for (const auto& item : list->m_Items) rows.push_back(fetest::Narrow(item.label));
    }
    return rows;
  }

  // The demo world holds many objects and names no text banks.
  static bool InDemoWorld() {
    WOR_tdst_World* w = WOR_GetNextActiveWorld(0);
    return w && WOR_gul_CurrentTextKey != tools::kDemoMenuTextList && WOR_World_ObjectCount(w) >= 15;
  }

  static constexpr i64 kFrame = 16667;
  Menus menus_;
  fetest::ChunkRecorder settings_;
};

TEST_F(DemoFrontEnd, ANewProfileReachesTheMainMenuAndANewGameTheDemoWorld) {
  StartGame();
  // The host's page is of the main-menu kind; without a profile the front
  // end asks for one.
  EXPECT_EQ(menus_.Manager().GetRequestKind(0), 0);
  ASSERT_EQ(menus_.TopName(), "P_CreateProfile");
  EXPECT_TRUE(IGM_IsPageShown());
  EXPECT_FALSE(InDemoWorld());
  menus_.TypeText(u"Demo");
  menus_.Key(kEnter);
  ASSERT_EQ(menus_.TopName(), "P_MainMenu");
  EXPECT_TRUE(test::PathExists(menus_.dir_ / "Profiles/Demo/Profile.DAT"));
  EXPECT_EQ(menus_.Focused(), "NewGame");
  EXPECT_EQ(menus_.LabelOf("NewGame"), menutool::kMainNewGameLabel);
  menus_.Key(kEnter);
  EXPECT_EQ(menus_.TopName(), "");
  Frames(5);
  // The host heard the new game and closed its page: the demo goes on.
  EXPECT_TRUE(InDemoWorld());
  EXPECT_FALSE(IGM_IsPageShown());
  EXPECT_EQ(menus_.Manager().m_apPackages[1], nullptr);
  EXPECT_EQ(ENG_gb_Quit, 0);
}

TEST_F(DemoFrontEnd, ASecondRunListsTheProfileAndLoadsIt) {
  StartGame();
  menus_.TypeText(u"Demo");
  menus_.Key(kEnter);
  ASSERT_EQ(menus_.TopName(), "P_MainMenu");
  CloseGame();

  StartGame();
  ASSERT_EQ(menus_.TopName(), "P_ProfileMenu");
  EXPECT_EQ(ProfileRows(), std::vector<std::string>{"Demo"});
  menus_.TakeLog();
  EXPECT_EQ(menus_.Focused(), "ProfileList");
  menus_.Key(kDown);
  ASSERT_EQ(menus_.Focused(), "Select");
  menus_.Key(kEnter);
  EXPECT_EQ(menus_.TopName(), "P_MainMenu");
  ASSERT_NE(PCHD_GetCurrentProfile(), nullptr);
  EXPECT_EQ(fetest::Narrow(PCHD_GetCurrentProfile()->wsz_Name), "Demo");
  EXPECT_EQ(menus_.Log().find("[Error]"), std::string::npos) << menus_.Log();
}

TEST_F(DemoFrontEnd, QuittingThroughTheQuestionEndsTheRun) {
  StartGame();
  menus_.TypeText(u"Demo");
  menus_.Key(kEnter);
  ASSERT_EQ(menus_.TopName(), "P_MainMenu");
  ASSERT_TRUE(FocusWith(kDown, "Quit"));
  menus_.Key(kEnter);
  ASSERT_EQ(menus_.TopName(), "P_MessageBoxYN");
  EXPECT_EQ(menus_.Manager().m_sMessageKey, "ConfirmQuit");
  EXPECT_EQ(menus_.Focused(), "No");
  menus_.Key(kEnter);
  EXPECT_EQ(menus_.TopName(), "P_MainMenu");
  EXPECT_EQ(ENG_gb_Quit, 0);
  // The page comes back with its default focus.
  EXPECT_EQ(menus_.Focused(), "NewGame");
  ASSERT_TRUE(FocusWith(kDown, "Quit"));
  menus_.Key(kEnter);
  ASSERT_EQ(menus_.TopName(), "P_MessageBoxYN");
  ASSERT_TRUE(FocusWith(kLeft, "Yes") || FocusWith(kUp, "Yes"));
  menus_.Key(kEnter);
  EXPECT_EQ(ENG_gb_Quit, 1);
  EXPECT_EQ(menus_.TopName(), "");
  Frames(3);
  EXPECT_FALSE(InDemoWorld());
}

}  // namespace

}  // namespace demo_front_end_test
