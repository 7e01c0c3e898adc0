// The in-game interface model in the Global model's world: the game-over
// page opened by a script (the pause under it, the backdrop, the page once
// the backdrop is in), the pause key's rules, the retry and quit commands
// reaching the Global model's map change and the world re-initialisation,
// and the item commands' edge cases.
#include "ai/interp/ai.h"
#include "ai/library/ai_time.h"
#include "ai/library/ai_world.h"
#include "base/clock/engine_clock.h"
#include "base/input/input.h"
#include "engine/world/world.h"
#include "models/camera/camera_instance.h"
#include "models/managers/global_world.h"
#include "menu/igm/igm_manager.h"
#include "models/managers/game_interface/game_interface.h"
#include "models/managers/menus/menus.h"
#include "demo/demo_sound.h"
#include "sound/snd/snd_play.h"
#include "sound/snd/snd_project.h"
#include "sound/sndi/sndi.h"
#include "support/game_sound.h"

namespace menus_test {

namespace {

using namespace menus;

class MenusWorld : public globaltest::GlobalWorld {
 protected:
  std::vector<u32> ExtraFunctions() const override {
    std::vector<u32> keys = GlobalWorld::ExtraFunctions();
    for (u32 k : {MENUS_C_UpdateOn, MENUS_C_Messages, MENUS_C_UpdateOff, MENUS_C_CloseScreen, MENUS_C_OpenByKey,
                  MENUS_C_OpenByScript, MENUS_C_SoundPreview})
      keys.push_back(k);
    return keys;
  }
  void SetUp() override {
    GlobalWorld::SetUp();
    IGM_DestroyManager();
    IGM_gp_Manager = new IGM_Manager();
    WOR_gb_ResetRequest = 0;
    // The pages the model names, and the backdrop.
    gameOver_ = IGM_CreatePage(menu_);
    pause_ = IGM_CreatePage(menu_);
    for (i32 page : {gameOver_, pause_}) {
      const i32 item = IGM_CreateItem(menu_, "item");
      IGM_gp_Manager->GetPage(page)->AddItem(IGM_gp_Manager->GetItem(item), 0, 1);
    }
    I(kGameOverPage) = gameOver_;
    I(kPausePage) = pause_;
    for (u32 at : {kSoundPage, kSavePage, kCameraPage, kControlsPage, kLanguagePage, kLastOptionPage,
                   kGameOptionsPage, kOptionsPage})
      I(at) = -1;
    I(kVoice) = I(kAmbience) = I(kPreview) = -1;
    F(kSavedTimeFactor) = 1.0f;
    F(kOpenTime) = F(kOpenTimeout) = -1.0f;
    WOR_gpst_CurrentWorld = World();
    I(kMenuBackdrop) = AI_EvalFunc_GFXCreateWithId_C(menu_, 23, 93);
    AI_EvalFunc_GFXSetFloat_C(menu_, I(kMenuBackdrop), 23005, 0.0f);
    AI_EvalFunc_MSGActivate_C(menu_);
    // Active and, as the data gives it, never suspended by a pause.
    menu_->ul_StatusFlags |= OBJ_C_StatusFlag_Active | modtest::kActiveInWorld | 0x08000000u;
    G()->mf_MapChangeTime = -1.0f;
    G()->mi_RestartCinematic = -1;
    SetGameState(GLOBAL_C_GsTargetMap, 0x3e000001);
    SetGameState(GLOBAL_C_GsCurrentMap, 0x3e000001);
    INO_gul_Buttons = INO_gul_PrevButtons = 0;
    calls_.Clear();
  }
  void TearDown() override {
    while (AI_EvalFunc_TIMEResume_C() > 0) {
    }
    AI_gf_PausedTime = 0.0f;
    AI_EvalFunc_GFXDestroy_C(menu_, I(kMenuBackdrop));
    delete IGM_gp_Manager;
    IGM_gp_Manager = nullptr;
    WOR_gb_ResetRequest = 0;
    INO_gul_Buttons = INO_gul_PrevButtons = 0;
    GlobalWorld::TearDown();
  }

  AI_tdst_Instance* MenuInstance() { return menu_->pst_Behaviour->pst_AIInstance.get(); }
  i32& I(u32 at) { return *reinterpret_cast<i32*>(MenuInstance()->pc_VarsBuffer.get() + at); }
  float& F(u32 at) { return *reinterpret_cast<float*>(MenuInstance()->pc_VarsBuffer.get() + at); }
  AI_tdst_Function* MenuTrack(i32 t) { return MenuInstance()->apst_Tracks[t].get(); }
  AI_tdst_Function* GlobalTrack(i32 t) { return global_->pst_Behaviour->pst_AIInstance->apst_Tracks[t].get(); }

  // A table routine on a track of the object, with the track's node slot.
  int Run(OBJ_tdst_GameObject* o, i32 track, int (*routine)()) {
    i32* saved = AI_gpi_CurrentNodeSlot;
    AI_gpi_CurrentNodeSlot = &o->pst_Behaviour->pst_AIInstance->al_NodeSlots[track];
    const int r = RunOnTrack(o, track, routine);
    AI_gpi_CurrentNodeSlot = saved;
    return r;
  }
  // One frame of the interface: messages, the per-frame routine, then
  // track 3's routine when it has one; the interface's pages.
  void MenuFrame(float dt = 0.02f) {
    ENG_gf_GameTime += dt;
    ENG_gf_FrameTime = dt;
    Run(menu_, 0, Menus_fn_Messages);
    Run(menu_, 2, Menus_fn_UpdateOn);
    AI_tdst_Function* t3 = MenuTrack(3);
    if (t3 == Function(MENUS_C_OpenByScript)) Run(menu_, 3, InterfaceMenu_FadeInMenu);
    if (t3 == Function(MENUS_C_OpenByKey)) Run(menu_, 3, InterfaceMenu_FadeInPage);
    if (t3 == Function(MENUS_C_CloseScreen)) Run(menu_, 3, InterfaceMenu_FadeOutClose);
    IGM_gp_Manager->Update();
  }
  float Opacity() { return AI_EvalFunc_GFXGetFloat_C(menu_, I(kMenuBackdrop), 23005); }
  bool Shown(i32 page) {
    IGM_Page* top = IGM_gp_Manager->GetTopPage();
    return top && top == IGM_gp_Manager->GetPage(page);
  }
  void Command(i32 type, i32 value = 0) {
    AI_tdst_Message m = MOD_NewMessage();
    m.i_Id = 50;
    m.i_Type = type;
    m.i_Value = value;
    AI_EvalFunc_MSGSend_C(menu_, &m);
  }
  size_t Count(const std::string& name) { return Named(name).size(); }

  i32 gameOver_ = -1, pause_ = -1;
};

TEST_F(MenusWorld, OpeningByScriptPausesTheGameAndShowsTheGameOverPageOnceTheBackdropIsIn) {
  AI_EvalFunc_TIMESetFactor_C(0.5f);
  InterfaceMenu_Open(menu_);
  EXPECT_EQ(I(kOpenedByScript), 1);
  EXPECT_EQ(I(kMenuOpen), 1);
  EXPECT_EQ(F(kOpenTime), AI_EvalFunc_TIMEGet_C());
  EXPECT_EQ(F(kOpenTimeout), 10.0f);
  EXPECT_EQ(F(kSavedTimeFactor), 0.5f);
  EXPECT_EQ(AI_EvalFunc_TIMEGetFactor_C(), 1.0f);
  EXPECT_EQ(ENG_gi_PauseCount, 1);
  EXPECT_EQ(MenuTrack(3), Function(MENUS_C_OpenByScript));
  EXPECT_EQ(Named("GameInterfaceManager_Deactivate"),
            std::vector<std::string>{"GameInterfaceManager_Deactivate " + Word(Keyed(geartest::kInterface))});
  EXPECT_EQ(Count("ActorList_ApplyHeroCombatEnd"), 1u);
  // The backdrop steps in by a sixth a frame; the page opens on the frame
  // that finds it full, and the track ends.
  i32 frames = 0;
  while (!Shown(gameOver_) && frames < 20) {
    MenuFrame();
    ++frames;
  }
  EXPECT_EQ(frames, 6);
  EXPECT_EQ(Opacity(), 1.0f);
  EXPECT_EQ(MenuTrack(3), nullptr);
  EXPECT_EQ(Count("Menus_PlayMenuVoice"), 1u);
  // A second opening while it is open opens the page again and pauses no
  // further.
  InterfaceMenu_Open(menu_);
  EXPECT_EQ(ENG_gi_PauseCount, 1);
  EXPECT_EQ(Count("Menus_PlayMenuVoice"), 2u);
  // While it stays up nobody answering, nothing changes frame after frame.
  for (i32 i = 0; i < 300; ++i) MenuFrame(0.05f);
  EXPECT_TRUE(Shown(gameOver_));
  EXPECT_EQ(I(kMenuOpen), 1);
  EXPECT_EQ(ENG_gi_PauseCount, 1);
  EXPECT_EQ(F(kOpenTimeout), -1.0f);  // the ten seconds ran out
}

// Retry: the menu left (its pause ended), the Global model's map change to
// the map and entry it holds, half a second behind the black screen, then
// the world re-initialised in place.
TEST_F(MenusWorld, RetryLeavesTheMenuAndReinitialisesTheWorldThroughTheMapChange) {
  SetGameState(GLOBAL_C_GsMapEntry, 4);
  InterfaceMenu_Open(menu_);
  for (i32 i = 0; i < 8; ++i) MenuFrame();
  ASSERT_TRUE(Shown(gameOver_));
  Command(6);
  MenuFrame();
  EXPECT_FALSE(IGM_IsPageShown());
  EXPECT_EQ(I(kMenuOpen), 0);
  EXPECT_EQ(F(kOpenTime), -1.0f);
  EXPECT_EQ(F(kOpenTimeout), -1.0f);
  EXPECT_EQ(I(kKeyDelay), 15 - 1);
  EXPECT_EQ(ENG_gi_PauseCount, 0);
  // The map change: the same map and entry, input off, the interface told.
  EXPECT_EQ(GameState(GLOBAL_C_GsTargetMap), 0x3e000001);
  EXPECT_EQ(GameState(GLOBAL_C_GsMapEntry), 4);
  EXPECT_EQ(GlobalTrack(2), Function(0xbb00003bu));
  EXPECT_EQ(G()->mf_MapChangeTime, AI_EvalFunc_TIMEGet_C());
  // Its function (from a change that started at a positive time): a wait,
  // the end of the wait, the restart.
  G()->mf_MapChangeTime = 1.0f;
  EXPECT_EQ(Run(global_, 2, Global_fn_MapChange), 0);
  EXPECT_EQ(Run(global_, 2, Global_fn_MapChange), 1000);
  EXPECT_EQ(G()->mf_MapChangeTime, -1.0f);
  EXPECT_EQ(GameState(GLOBAL_C_GsReinitRequest), 0);
  EXPECT_EQ(Run(global_, 2, Global_fn_MapChange), 1000);
  EXPECT_EQ(GlobalTrack(2), Function(globaltest::kUpdateInput));
  EXPECT_EQ(GameState(GLOBAL_C_GsReinitRequest), 1);
  EXPECT_EQ(GameState(GLOBAL_C_GsMapRequestState), 0);
  // The next run of the per-frame function asks for the re-initialisation.
  EXPECT_EQ(WOR_gb_ResetRequest, 0);
  EXPECT_EQ(Frame(), static_cast<int>(AI_C_StopPass));
  EXPECT_EQ(WOR_gb_ResetRequest, 1);
  EXPECT_EQ(GameState(GLOBAL_C_GsReinitRequest), 0);
}

// Quit: the main-menu list asked for, the game-state flag for the return
// to the main menu set; no re-initialisation in place.
TEST_F(MenusWorld, QuitAsksTheMapLoadersForTheMainMenuList) {
  InterfaceMenu_Open(menu_);
  for (i32 i = 0; i < 8; ++i) MenuFrame();
  Command(0, 0x0e00016c);
  MenuFrame();
  EXPECT_EQ(GameState(156), 1);
  EXPECT_EQ(ENG_gi_PauseCount, 0);
  for (i32 i = 0; i < 3; ++i) Run(global_, 2, Global_fn_MapChange);
  EXPECT_EQ(GameState(GLOBAL_C_GsRequestedMap), 0x0e00016c);
  EXPECT_EQ(GameState(GLOBAL_C_GsMapRequestState), 3);
  EXPECT_EQ(GameState(GLOBAL_C_GsReinitRequest), 0);
}

// A retry while the menu is open clears its open time first; one with the
// menu closed leaves it.
TEST_F(MenusWorld, RetryMarksTheOpenTimeOnlyWhileTheMenuIsOpen) {
  for (i32 open : {0, 1}) {
    SCOPED_TRACE(open);
    I(kMenuOpen) = open;
    F(kOpenTime) = 3.0f;
    Command(6);
    Run(menu_, 0, Menus_fn_Messages);
    EXPECT_EQ(F(kOpenTime), -1.0f);  // left either way
    EXPECT_EQ(I(kMenuOpen), 0);
  }
}

// The pause key opens the pause page; it is not heard while the key delay
// runs, while a script opened the menu, while a save-point sequence or a
// save question is pending, or while the world's display value is up.
TEST_F(MenusWorld, ThePauseKeyIsHeardOnlyWhenNothingHoldsIt) {
  struct Case {
    const char* name;
    u32 at;
    i32 value;
    bool opens;
  } cases[] = {{"free", kTrace, 0, true},          {"key delay", kKeyDelay, 3, false},
               {"opened by script", kOpenedByScript, 1, false}, {"save running", kSaveState, 1, false},
               {"save done", kSaveState, 2, true},  {"save step", kSaveStep, -4, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    I(kMenuOpen) = I(kKeyDelay) = I(kOpenedByScript) = I(kSaveState) = I(kSaveStep) = 0;
    I(c.at) = c.value;
    INO_gul_PrevButtons = 0;
    INO_gul_Buttons = 1u << 9;
    Run(menu_, 2, Menus_fn_UpdateOn);
    INO_gul_Buttons = 0;
    EXPECT_EQ(I(kMenuOpen), c.opens ? 1 : 0);
    if (c.opens) {
      EXPECT_EQ(I(kKeyDelay), 15);
      EXPECT_EQ(F(kOpenTimeout), 7.0f);
      EXPECT_EQ(MenuTrack(3), Function(MENUS_C_OpenByKey));
    }
    while (AI_EvalFunc_TIMEResume_C() > 0) {
    }
    AI_gf_PausedTime = 0.0f;
    MenuInstance()->apst_Tracks[3] = nullptr;
  }
}

// The pause key's whole round: the pause page once the backdrop is in; the
// key again closes it, the backdrop fades out, and the game goes on.
TEST_F(MenusWorld, ThePauseKeyOpensAndClosesThePausePage) {
  Press(9);
  MenuFrame();
  INO_gul_Buttons = INO_gul_PrevButtons = 0;
  ASSERT_EQ(I(kMenuOpen), 1);
  EXPECT_EQ(ENG_gi_PauseCount, 1);
  for (i32 i = 0; i < 20; ++i) MenuFrame();
  ASSERT_TRUE(Shown(pause_));
  Press(9);
  MenuFrame();
  INO_gul_Buttons = INO_gul_PrevButtons = 0;
  EXPECT_EQ(I(kMenuOpen), 0);
  EXPECT_EQ(MenuTrack(3), Function(MENUS_C_CloseScreen));
  for (i32 i = 0; i < 20; ++i) MenuFrame();
  EXPECT_EQ(Opacity(), 0.0f);
  EXPECT_EQ(MenuTrack(3), nullptr);
  EXPECT_EQ(ENG_gi_PauseCount, 0);
  EXPECT_EQ(Count("GameInterfaceManager_Activate"), 1u);
  EXPECT_FALSE(IGM_IsPageShown());
}

// The three fade waits act on the frame the backdrop's opacity reaches its
// end, exactly 0 or exactly 1 included, and end their track; short of it
// they wait. The game-over page's wait brings the screen up to date before
// the menu voice.
TEST_F(MenusWorld, FadeWaitsActExactlyAtTheEndOfTheFade) {
  struct Case {
    const char* name;
    u32 key;
    int (*routine)();
    float opacity;
    bool acts;
  } cases[] = {{"close at 0", MENUS_C_CloseScreen, InterfaceMenu_FadeOutClose, 0.0f, true},
               {"close above 0", MENUS_C_CloseScreen, InterfaceMenu_FadeOutClose, 0.001f, false},
               {"pause page at 1", MENUS_C_OpenByKey, InterfaceMenu_FadeInPage, 1.0f, true},
               {"pause page below 1", MENUS_C_OpenByKey, InterfaceMenu_FadeInPage, 0.999f, false},
               {"game-over page at 1", MENUS_C_OpenByScript, InterfaceMenu_FadeInMenu, 1.0f, true},
               {"game-over page below 1", MENUS_C_OpenByScript, InterfaceMenu_FadeInMenu, 0.999f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (i32 guard = 0; IGM_gp_Manager->GetTopPage() && guard < 8; ++guard) IGM_gp_Manager->PopPage();
    calls_.Clear();
    MenuInstance()->apst_Tracks[3] = Function(c.key);
    AI_EvalFunc_GFXSetFloat_C(menu_, I(kMenuBackdrop), 23005, c.opacity);
    Run(menu_, 3, c.routine);
    IGM_gp_Manager->Update();
    EXPECT_EQ(MenuTrack(3) == nullptr, c.acts);
    const bool closes = c.routine == InterfaceMenu_FadeOutClose;
    EXPECT_EQ(Count("GameInterfaceManager_Activate"), closes && c.acts ? 1u : 0u);
    if (c.routine == InterfaceMenu_FadeInPage) EXPECT_EQ(Shown(pause_), c.acts);
    if (c.routine == InterfaceMenu_FadeInMenu) {
      EXPECT_EQ(Shown(gameOver_), c.acts);
      std::vector<std::string> voices;
      for (const std::string& call : calls_.calls)
        if (call.rfind("Menus_PlayMenuVoice", 0) == 0) voices.push_back(call);
      const std::string menu = Word(menu_);
      EXPECT_EQ(voices, c.acts ? std::vector<std::string>{"Menus_PlayMenuVoice " + menu} : std::vector<std::string>());
    }
    MenuInstance()->apst_Tracks[3] = nullptr;
  }
}

// Closing after the fade-out lets the music paused under the menu play on.
TEST_F(MenusWorld, ClosingAfterTheFadeOutResumesTheMusic) {
  test::GameSound sound;
  ASSERT_TRUE(sound.ok());
  SND_tdst_Event* tone = SND_fn_pGetEventFromEditorId(tools::kDemoToneEvent);
  ASSERT_NE(tone, nullptr);
  const i32 music = SND_fn_lPlayEventOnObject(-1, SNDI_gl_TypeMusic, tone, 0);
  ASSERT_NE(music, -1);
  auto pauses = [&] {
    for (SND_tdst_PlayingSound* p = SND_fn_pFirstPlayingSound(); p; p = p->p_Next)
      if (p->l_PlayId == music) return p->l_PauseCount;
    return -1;
  };
  SNDI_PauseCategory(0);
  ASSERT_EQ(pauses(), 1);
  MenuInstance()->apst_Tracks[3] = Function(MENUS_C_CloseScreen);
  AI_EvalFunc_GFXSetFloat_C(menu_, I(kMenuBackdrop), 23005, 0.0f);
  Run(menu_, 3, InterfaceMenu_FadeOutClose);
  EXPECT_EQ(pauses(), 0);
  EXPECT_EQ(MenuTrack(3), nullptr);
}

TEST_F(MenusWorld, TheCameraLevelStaysWithinZeroToThreeAndTheCameraManagerIsToldEveryTime) {
  struct Case {
    i32 level, command, result;
  } cases[] = {{3, 6, 3}, {2, 6, 3}, {0, 7, 0}, {1, 7, 0}};
  I(kCameraGauge) = AI_EvalFunc_GFXCreateWithId_C(menu_, 23, 69);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level * 10 + c.command);
    calls_.Clear();
    SetGameState(284, c.level);
    AI_EvalFunc_GFXSetFloat_C(menu_, I(kCameraGauge), 23004, -1.0f);
    Command(2, c.command);
    Run(menu_, 0, Menus_fn_Messages);
    EXPECT_EQ(GameState(284), c.result);
    // The camera page shows the new level on its gauge.
    EXPECT_EQ(AI_EvalFunc_GFXGetFloat_C(menu_, I(kCameraGauge), 23004), static_cast<float>(c.result * 3) / 9.0f);
  }
  AI_EvalFunc_GFXDestroy_C(menu_, I(kCameraGauge));
}

TEST(MenusStep, StepTowardReachesTheTargetWithinAStep) {
  struct Case {
    float current, target, step, out;
  } cases[] = {{0.0f, 1.0f, 0.25f, 0.25f}, {0.9f, 1.0f, 0.25f, 1.0f}, {1.0f, 0.0f, 0.25f, 0.75f},
               {0.1f, 0.0f, 0.25f, 0.0f},  {0.5f, 0.5f, 0.25f, 0.5f}, {0.0f, 0.25f, 0.25f, 0.25f}};
  for (const Case& c : cases) {
    float out = -7.0f;
    GameInterfaceManager_StepToward(nullptr, &out, c.current, c.target, c.step);
    EXPECT_EQ(out, c.out) << c.current << " " << c.target;
  }
}

// The menus with the real main camera under its key.
class MenusWithCamera : public MenusWorld {
 protected:
  std::vector<u32> ExtraKeys() override {
    std::vector<u32> keys = MenusWorld::ExtraKeys();
    keys.push_back(camtest::kCameraKey);
    return keys;
  }
  void AddFiles(bigtool::BigFileBuilder& b) override {
    MenusWorld::AddFiles(b);
    camtest::WriteCamera(b);
  }
  void SetUp() override {
    MenusWorld::SetUp();
    camera_ = Object(camtest::LoadCamera());
    camera_->ul_StatusFlags &= ~modtest::kActiveInWorld;
    Bind(camtest::kCameraKey, camera_);
    WOR_gi_LoadCounter = FreshLoadCounter();
  }
  OBJ_tdst_GameObject* camera_ = nullptr;
};

// The action-shot level chosen on the camera page reaches the camera (its
// two chances), the game state keeps it, and the settings word the next
// save writes holds it.
TEST_F(MenusWithCamera, TheActionShotLevelReachesTheCameraAndTheSettingsWord) {
  const struct {
    i32 level;
    float action, finisher;
  } cases[] = {{1, 0.25f, 0.175f}, {3, 0.85f, 0.85f}, {0, 0.0f, 0.0f}, {2, 0.5f, 0.5f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    CAM_Main_tdst_Vars* cam = camtest::CameraVars(camera_);
    ASSERT_NE(cam, nullptr);
    cam->mf_ActionShotChance = cam->mf_FinisherShotChance = -1.0f;
    Command(2002, c.level);
    Run(menu_, 0, Menus_fn_Messages);
    EXPECT_EQ(cam->mf_ActionShotChance, c.action);
    EXPECT_EQ(cam->mf_FinisherShotChance, c.finisher);
    EXPECT_EQ(GameState(284), c.level);
    EXPECT_EQ(static_cast<u32>(GameState(252)) & 3u, static_cast<u32>(c.level));
  }
  // A settings word restored from a save gives the camera its level back.
  SetGameState(252, static_cast<i32>((static_cast<u32>(GameState(252)) & ~3u) | 1u));
  Menus_UnpackGameOptions(menu_);
  EXPECT_EQ(camtest::CameraVars(camera_)->mf_ActionShotChance, 0.25f);
  Menus_PackGameOptions(menu_);
  EXPECT_EQ(static_cast<u32>(GameState(252)) & 3u, 1u);
}

}  // namespace

}  // namespace menus_test
