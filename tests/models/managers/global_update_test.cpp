// The Global object's per-frame function: the service steps, pad 0's
// wait-for-release, the press and release times of both pads, the sticks
// with their settled samples (through a scripted controller), the debug
// combinations, the map message, the re-initialisation request, the end
// flash and fades and the input block.
#include <cmath>

#include "ai/library/ai_gfx.h"
#include "base/input/input.h"
#include "base/input/input_fixture.h"
#include "demo/demo_tree.h"
#include "effects/gfx/gfx_effect.h"
#include "gfx/pcrender/pc_effect_mgr.h"
#include "models/managers/global_world.h"
#include "input/gamepads_writer.h"
#include "platform/input_scripted.h"
#include "models/runtime/scripted_pad.h"
#include "models/enemies/soldier_files.h"

namespace global_update_test {

namespace {

using globaltest::V;

// The renderer's full-screen effect 21 as a recorder of its parameter writes.
class Screen21 : public PCEffectMotionTrail {
 public:
  explicit Screen21(PCEffectMgr* mgr) : PCEffectMotionTrail(mgr) {}
  void SetParam(i32 param, float value) override { writes.push_back({param, value}); }
  float GetParam(i32) override { return 0.0f; }
  std::vector<std::pair<i32, float>> writes;
};

class GlobalUpdate : public globaltest::GlobalWorld {
 protected:
  static constexpr u32 kHubKey = 0x08002717u;
  std::vector<u32> ExtraKeys() override {
    std::vector<u32> keys = GlobalWorld::ExtraKeys();
    keys.push_back(kHubKey);
    return keys;
  }
  void AddFiles(bigtool::BigFileBuilder& b) override {
    GlobalWorld::AddFiles(b);
    soldiertest::WriteHub(b);
  }
  void SetUp() override {
    GlobalWorld::SetUp();
    // The combat hub under its key, with its real variables.
    hub_ = LooseEnemy(soldiertest::kHubInstance);
    LOA_AddAddress(BIG_KeyToPos(kHubKey), hub_);
    WOR_gi_LoadCounter = FreshLoadCounter();
    Global_tdst_Vars* v = G();
    v->mf_EndFadeTime = -1.0f;
    v->mf_FlashTime = -1.0f;
    v->mi_FlashEffectId = -1;
    v->mf_MapChangeTime = -1.0f;
    v->mi_RestartCinematic = -1;
    v->mi_FactoryStoreDelay = -1;
    v->mi_FactoryResetDelay = -1;
    for (i32 p = 0; p < 2; ++p)
      for (i32 b = 0; b < 16; ++b) v->mf_ButtonPressTime(b, p) = 0.0f;
    PCEffectMgr& m = PCEffectMgr::Get();
    savedScreen_ = m.m_apEffects[21];
    screen_ = new Screen21(&m);
    m.m_apEffects[21] = screen_;
  }
  void TearDown() override {
    PCEffectMgr::Get().m_apEffects[21] = savedScreen_;
    delete screen_;
    GlobalWorld::TearDown();
  }
  // The effect-21 writes of the last run.
  std::vector<std::pair<i32, float>> Writes() {
    std::vector<std::pair<i32, float>> w;
    w.swap(screen_->writes);
    return w;
  }
  Screen21* screen_ = nullptr;
  PCEffect* savedScreen_ = nullptr;
  OBJ_tdst_GameObject* hub_ = nullptr;
  i32 FadeColour(i32 id) { return GFX_GetIntParam(World()->pst_GFXList, static_cast<u16>(id), 25100); }
  float FadeFloat(i32 id, i32 parameter) { return AI_EvalFunc_GFXGetFloat_C(global_, id, parameter); }
};

TEST_F(GlobalUpdate, EveryRunStepsTheServices) {
  Global_tdst_Vars* v = G();
  v->mi_StageRequest = 1;
  v->mi_FrameReset = 5;
  v->mi_FactoryStoreDelay = 2;
  v->mi_FactoryResetDelay = 3;
  v->mf_HeroHoldTime = 1.0f;
  EXPECT_EQ(Frame(0.25f), MOD_C_Done);
  EXPECT_EQ(v->mi_StageEdge, 1);
  EXPECT_EQ(v->mi_FrameReset, 0);
  EXPECT_EQ(v->mi_FactoryStoreDelay, 1);
  EXPECT_EQ(v->mi_FactoryResetDelay, 2);
  EXPECT_EQ(v->mf_HeroHoldTime, 0.75f);
  Frame(0.25f);
  EXPECT_EQ(v->mi_StageEdge, 2);
  EXPECT_EQ(v->mi_FactoryStoreDelay, -1);
  EXPECT_EQ(v->mi_FactoryResetDelay, 1);
  EXPECT_EQ(v->mf_HeroHoldTime, 0.5f);
}

TEST_F(GlobalUpdate, PadZeroMustGoIdleBeforeTheWaitForReleaseEnds) {
  struct Case {
    const char* what;
    void (*set)(i32);
    i32 button;
    i32 waits;
  } cases[] = {
      {"held", Hold, 0, 1},   {"held", Hold, 15, 1},      {"pressed", Press, 7, 1},
      {"idle", Release, 3, 0}, {"above the table", Hold, 16, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " " + std::to_string(c.button));
    INO_gul_Buttons = INO_gul_PrevButtons = 0;
    c.set(c.button);
    G()->mi_WaitRelease = 1;
    Frame();
    EXPECT_EQ(G()->mi_WaitRelease, c.waits);
    // The pending key was read away while it waits.
    EXPECT_EQ(INO_gul_Buttons == 0, c.waits == 1 || c.set == Release);
  }
  // A button released this frame keeps it waiting too.
  INO_gul_Buttons = 0;
  INO_gul_PrevButtons = 1u << 4;
  G()->mi_WaitRelease = 1;
  Frame();
  EXPECT_EQ(G()->mi_WaitRelease, 1);
  // Not waiting: a held button is left alone.
  INO_gul_Buttons = INO_gul_PrevButtons = 1u << 2;
  G()->mi_WaitRelease = 0;
  Frame();
  EXPECT_EQ(INO_gul_Buttons, 1u << 2);
}

TEST_F(GlobalUpdate, PressAndReleaseTimesPerButton) {
  Global_tdst_Vars* v = G();
  INO_gul_Buttons = (1u << 0) | (1u << 15);
  INO_gul_PrevButtons = (1u << 5) | (1u << 15);
  Frame();
  const float now = ENG_gf_GameTime;
  EXPECT_EQ(v->mf_ButtonPressTime(0, 0), now);
  EXPECT_EQ(v->mf_ButtonReleaseTime(5, 0), now);
  // Held: neither time moves.
  EXPECT_EQ(v->mf_ButtonPressTime(15, 0), 0.0f);
  EXPECT_EQ(v->mf_ButtonReleaseTime(15, 0), 0.0f);
  EXPECT_EQ(v->mf_ButtonReleaseTime(0, 0), 0.0f);
  EXPECT_EQ(v->mf_ButtonPressTime(5, 0), 0.0f);
  // Pad 1 reports no input.
  for (i32 b = 0; b < 16; ++b) {
    EXPECT_EQ(v->mf_ButtonPressTime(b, 1), 0.0f);
    EXPECT_EQ(v->mf_ButtonReleaseTime(b, 1), 0.0f);
  }
  INO_gul_Buttons = 0;
  INO_gul_PrevButtons = 1u << 0;
  Frame();
  EXPECT_EQ(v->mf_ButtonPressTime(0, 0), now);
  EXPECT_EQ(v->mf_ButtonReleaseTime(0, 0), ENG_gf_GameTime);
}

TEST_F(GlobalUpdate, TheMapMessageGoesToTheGameStateAndOtherMessagesAreDropped) {
  SetGameState(GLOBAL_C_GsCurrentMap, 1);
  SetGameState(GLOBAL_C_GsRequestedMap, 1);
  for (auto [id, type, value] : {std::tuple{2, 207, 5}, std::tuple{3, 206, 6}, std::tuple{2, 206, 9}, std::tuple{2, 0, 7}}) {
    AI_tdst_Message m = MOD_NewMessage();
    m.i_Id = id;
    m.i_Type = type;
    m.i_Value = value;
    AI_EvalFunc_MSGSend_C(global_, &m);
  }
  Frame();
  EXPECT_EQ(GameState(GLOBAL_C_GsCurrentMap), 9);
  EXPECT_EQ(GameState(GLOBAL_C_GsRequestedMap), 9);
  // Nothing past the two words.
  EXPECT_EQ(GameState(GLOBAL_C_GsCurrentMap + 4), 0);
  EXPECT_EQ(GameState(GLOBAL_C_GsRequestedMap + 4), 0);
  EXPECT_EQ(AI_EvalFunc_MSGGetNumber_C(global_), 0);
}

TEST_F(GlobalUpdate, AReinitRequestBecomesAWorldReinitAndEndsTheRun) {
  const i32 savedRequest = WOR_gb_ResetRequest;
  WOR_gb_ResetRequest = 0;
  Frame();
  EXPECT_EQ(WOR_gb_ResetRequest, 0);
  SetGameState(GLOBAL_C_GsReinitRequest, 1);
  Press(0);
  G()->mf_InputBlockTime = 5.0f;
  EXPECT_EQ(Frame(), 3);
  EXPECT_EQ(WOR_gb_ResetRequest, 1);
  WOR_gb_ResetRequest = savedRequest;
  EXPECT_EQ(GameState(GLOBAL_C_GsReinitRequest), 0);
  // The pads were not read and the input block was not served.
  EXPECT_EQ(G()->mf_ButtonPressTime(0, 0), 0.0f);
  EXPECT_EQ(G()->mi_WaitRelease, 0);
  EXPECT_EQ(Frame(), MOD_C_Done);
}

TEST_F(GlobalUpdate, DebugCombinationsToggleBitsWhileTheGameStateAllowsThem) {
  Global_tdst_Vars* v = G();
  const std::string hero = std::to_string(plat::PtrToWord(hero_));
  struct Case {
    i32 enabled;
    u32 held;
    i32 pressed;
    double flag688;
    i32 mask;
  } cases[] = {
      {1, (1u << 11) | (1u << 7), 0, 0, 0x08}, {1, (1u << 11) | (1u << 7), 2, 0, 0x20},
      {1, (1u << 11) | (1u << 7), 3, 0, 0},    {1, (1u << 11) | (1u << 7), 3, 1, 0x10},
      {1, (1u << 11) | (1u << 7), 1, 1, 0},    {0, (1u << 11) | (1u << 7), 0, 1, 0},
      {1, 1u << 11, 0, 1, 0},                  {1, 1u << 7, 2, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.enabled * 1000 + c.pressed * 10 + static_cast<i32>(c.flag688));
    SetGameState(GLOBAL_C_GsDebugEnabled, c.enabled);
    soldiertest::SetHub(hub_, ACTORLIST_C_FastSpawn, static_cast<i32>(c.flag688));
    for (i32 twice = 0; twice < 2; ++twice) {
      v->mi_DebugMask = twice ? c.mask : 0;
      INO_gul_PrevButtons = c.held;
      INO_gul_Buttons = c.held | (1u << c.pressed);
      Frame();
      EXPECT_EQ(v->mi_DebugMask, twice ? 0 : c.mask);
    }
  }
  // The third combination stamps the hero's debug time: far ahead when the
  // bit comes on, just behind when it goes off.
  SetGameState(GLOBAL_C_GsDebugEnabled, 1);
  soldiertest::SetHub(hub_, ACTORLIST_C_FastSpawn, 1);
  ENG_gf_GameTime = 99.98f;
  v->mi_DebugMask = 0;
  INO_gul_PrevButtons = (1u << 11) | (1u << 7);
  INO_gul_Buttons = INO_gul_PrevButtons | (1u << 3);
  Frame();
  EXPECT_EQ(Vars()->i_PowerStartTime, 500000096);  // 100 + 5e8 in single precision
  INO_gul_PrevButtons = (1u << 11) | (1u << 7);
  INO_gul_Buttons = INO_gul_PrevButtons | (1u << 3);
  ENG_gf_GameTime = 100.48f;
  Frame();  // at 100.5
  EXPECT_EQ(v->mi_DebugMask, 0);
  EXPECT_EQ(Vars()->i_PowerStartTime, 90);  // 90.5 rounds to even
}

using W = std::vector<std::pair<i32, float>>;

TEST_F(GlobalUpdate, TheEndFlashCountsDownThenFadesWhiteAndRunsTheEndAction) {
  Global_tdst_Vars* v = G();
  const std::string global = std::to_string(plat::PtrToWord(global_));
  // A white fade of an earlier flash, under the fixed id.
  ASSERT_EQ(AI_EvalFunc_GFXCreateWithId_C(global_, 25, 14), 14);
  v->mi_FlashEffectId = 14;
  v->mi_EndAction = 1;
  v->mi_FlashCountdown = 3;
  v->mf_FlashTime = 0.0f;
  v->mi_WaitRelease = 0;
  Frame();
  EXPECT_EQ(Writes(), (W{{7, 2.0f}}));
  EXPECT_EQ(v->mf_FlashTime, 0.0f);
  EXPECT_EQ(v->mi_FlashEffectId, 14);
  Frame();
  EXPECT_EQ(Writes(), (W{{7, 1.0f}, {5, 0.0f}, {0, 0.0f}}));
  EXPECT_EQ(v->mi_FlashCountdown, 1);
  EXPECT_EQ(v->mf_FlashTime, ENG_gf_GameTime);
  // From a start time whose sums below are exact.
  const float start = 16.0f;
  v->mf_FlashTime = start;
  EXPECT_EQ(v->mi_FlashEffectId, -1);
  EXPECT_EQ(FadeColour(14), 0);  // gone
  EXPECT_EQ(v->mi_WaitRelease, 1);  // input reset on every run
  // By the time since the flash started.
  struct Case {
    float t;
    W writes;
  } cases[] = {
      {0.5f, {{5, 127.5f}}},
      {0.9375f, {{5, 239.0625f}}},
      {1.0f, {{7, 2.0f}}},
      {1.00390625f, {{7, 2.0f}}},   // 0.996 rounds to 1
      {1.0078125f, {{7, 2.0f}}},    // 1.99 rounds to 2
      {1.01171875f, {{7, 3.0f}}},   // 2.99
      {1.5f, {{7, 128.0f}}},        // 127.5, ties to even
      {1.9921875f, {{7, 253.0f}}},
      {2.0f, {}},
      {2.375f, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    ENG_gf_GameTime = start + c.t;
    RunGlobal(Global_fn_UpdateInput);
    EXPECT_EQ(Writes(), c.writes);
    EXPECT_TRUE(Named("Global_RunEndAction").empty());
  }
  // The white fade was made once, in the second second.
  EXPECT_EQ(v->mi_FlashEffectId, 14);
  EXPECT_EQ(FadeColour(14), static_cast<i32>(0xffffffffu));
  EXPECT_EQ(FadeFloat(14, 25000), 1.0f);
  EXPECT_EQ(FadeFloat(14, 25001), 100000.0f);
  EXPECT_EQ(FadeFloat(14, 25002), 0.0f);
  ENG_gf_GameTime = start + 2.5f;
  RunGlobal(Global_fn_UpdateInput);
  EXPECT_EQ(Writes(), (W{{5, 128.0f}, {7, 4.0f}, {0, 1.0f}}));
  EXPECT_EQ(v->mf_FlashTime, -1.0f);
  EXPECT_EQ(Named("Global_RunEndAction"), std::vector<std::string>{"Global_RunEndAction " + global});
  // The flash is over: later runs only keep the input reset.
  calls_.Clear();
  v->mi_WaitRelease = 0;
  Frame();
  EXPECT_TRUE(Writes().empty());
  EXPECT_TRUE(Named("Global_RunEndAction").empty());
  EXPECT_EQ(v->mi_WaitRelease, 1);
}

TEST_F(GlobalUpdate, EndActionTwoFadesToBlackThenChangesTheMap) {
  Global_tdst_Vars* v = G();
  const std::string global = std::to_string(plat::PtrToWord(global_));
  v->mi_EndAction = 2;
  v->mi_EndActionMap = 7;
  const float start = 16.0f;
  ENG_gf_GameTime = start;
  RunGlobal(Global_fn_UpdateInput);
  EXPECT_EQ(v->mf_EndFadeTime, start);
  EXPECT_EQ(FadeColour(13), static_cast<i32>(0xff000000u));
  EXPECT_EQ(FadeFloat(13, 25000), 0.5f);
  EXPECT_EQ(FadeFloat(13, 25001), 100000.0f);
  ENG_gf_GameTime = start + 0.4921875f;
  RunGlobal(Global_fn_UpdateInput);
  EXPECT_EQ(v->mi_EndAction, 2);
  EXPECT_EQ(GameState(GLOBAL_C_GsTargetMap), 0);
  ENG_gf_GameTime = start + 0.5f;
  RunGlobal(Global_fn_UpdateInput);
  EXPECT_EQ(v->mi_EndAction, -1);
  EXPECT_EQ(v->mf_EndFadeTime, -1.0f);
  EXPECT_EQ(v->mi_EndDone, 0);
  // The map change to map 7 (entry -1) has begun on track 2.
  EXPECT_EQ(GameState(GLOBAL_C_GsTargetMap), 7);
  EXPECT_EQ(GameState(GLOBAL_C_GsMapEntry), -1);
  EXPECT_EQ(global_->pst_Behaviour->pst_AIInstance->apst_Tracks[2].get(), Function(globaltest::kMapChange));
  (void)global;
}

TEST_F(GlobalUpdate, TheBlackFadeEndsEachEndActionItsOwnWay) {
  struct Case {
    i32 action;
    i32 done, changes;
    float start;  // the game time the fade started at
  } cases[] = {{3, 1, 0, 16.0f}, {1, 0, 0, 16.0f}, {2, 0, 1, 0.0f}, {-1, 0, 0, 16.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    calls_.Clear();
    Global_tdst_Vars* v = G();
    v->mi_EndAction = c.action;
    v->mi_EndDone = 0;
    AI_EvalFunc_GFXDestroy_C(global_, 13);
    ASSERT_EQ(AI_EvalFunc_GFXCreateWithId_C(global_, 25, 13), 13);
    ENG_gf_GameTime = c.start;
    v->mf_EndFadeTime = c.start;
    Frame(0.5f);
    EXPECT_EQ(v->mi_EndDone, c.done);
    EXPECT_EQ(v->mi_EndAction, -1);
    EXPECT_EQ(v->mf_EndFadeTime, -1.0f);
    EXPECT_EQ(FadeColour(13), static_cast<i32>(0xff000000u));
    AI_tdst_Instance* in = global_->pst_Behaviour->pst_AIInstance.get();
    EXPECT_EQ(in->apst_Tracks[2].get() == Function(globaltest::kMapChange), c.changes == 1);
    in->apst_Tracks[2] = nullptr;
    // No new fade starts for an action other than 2 in flight.
    Frame();
    EXPECT_EQ(v->mf_EndFadeTime, -1.0f);
  }
  // End action 2 waits for a running flash before it fades.
  G()->mi_EndAction = 2;
  G()->mf_FlashTime = ENG_gf_GameTime;
  G()->mi_FlashCountdown = 0;
  Frame();
  EXPECT_EQ(G()->mf_EndFadeTime, -1.0f);
}

TEST_F(GlobalUpdate, AnInputBlockResetsTheInputForFourTenthsOfASecond) {
  Global_tdst_Vars* v = G();
  const float start = 16.0f;
  v->mf_InputBlockTime = start;
  for (float t : {0.125f, 0.375f}) {
    ENG_gf_GameTime = start + t;
    INO_gul_Buttons = 1u << 3;
    INO_gul_PrevButtons = 0;
    v->mi_WaitRelease = 0;
    RunGlobal(Global_fn_UpdateInput);
    EXPECT_EQ(v->mf_ButtonPressTime(3, 0), 0.0f) << t;
    EXPECT_EQ(v->mi_WaitRelease, 1) << t;
    EXPECT_EQ(v->mf_InputBlockTime, start) << t;
  }
  ENG_gf_GameTime = start + 0.5f;
  v->mi_WaitRelease = 0;
  RunGlobal(Global_fn_UpdateInput);
  EXPECT_EQ(v->mi_WaitRelease, 1);
  EXPECT_EQ(v->mf_InputBlockTime, 0.0f);
  v->mi_WaitRelease = 0;
  INO_gul_Buttons = 1u << 3;
  INO_gul_PrevButtons = 0;
  Frame();
  EXPECT_EQ(v->mi_WaitRelease, 0);
  EXPECT_EQ(v->mf_ButtonPressTime(3, 0), ENG_gf_GameTime);
}

// Both sticks of player 0 through a scripted controller: the first stick on
// the move axes, the second on the Z and RX axes.
class GlobalSticks : public GlobalUpdate {
 protected:
  void SetUp() override {
    GlobalUpdate::SetUp();
    pad_.Install(true);
  }
  void TearDown() override {
    pad_.Remove();
    GlobalUpdate::TearDown();
  }
  // The first stick at (x, y) as the input reads it, the second at (x2, y2).
  void Sticks(float x, float y, float x2 = 0.0f, float y2 = 0.0f) { pad_.Sticks(x, y, x2, y2); }
  int Poll(float dt = 0.02f) {
    INO_Update();
    return Frame(dt);
  }
  static void Near(const V& got, const V& want) { leaftest::ExpectVec(got, want, 1e-4f); }

  modeltest::ScriptedPad pad_;
};

TEST_F(GlobalSticks, TheSticksAreNegatedAndOnlyTheLeftOneIsClamped) {
  Global_tdst_Vars* v = G();
  MATH_tdst_Vector raw;
  Sticks(0.6f, 0.9f, 0.9f, 0.6f);
  INO_Update();
  INO_GetStick(0, &raw, 0);
  ASSERT_NEAR(raw.x, 0.6f, 1e-4f);
  ASSERT_NEAR(raw.y, 0.9f, 1e-4f);
  INO_GetStick(0, &raw, 1);
  ASSERT_NEAR(raw.x, 0.9f, 1e-4f);
  ASSERT_NEAR(raw.y, 0.6f, 1e-4f);
  Frame();
  // Length 1.08167: the left stick is brought back to 1.
  Near(v->mv_Stick[0], {-0.55470f, -0.83205f, 0.0f});
  EXPECT_EQ(v->mf_StickNorm[0], 1.0f);
  Near(v->mv_Stick2[0], {-0.9f, -0.6f, 0.0f});
  EXPECT_NEAR(v->mf_Stick2Norm[0], 1.08167f, 1e-4f);
  // A short deflection keeps its length; the previous frame moves along.
  Sticks(0.3f, -0.4f, 0.0f, 0.5f);
  Poll();
  Near(v->mv_Stick[0], {-0.3f, 0.4f, 0.0f});
  EXPECT_NEAR(v->mf_StickNorm[0], 0.5f, 1e-4f);
  Near(v->mv_PrevStick[0], {-0.55470f, -0.83205f, 0.0f});
  EXPECT_EQ(v->mf_PrevStickNorm[0], 1.0f);
  Near(v->mv_Stick2[0], {0.0f, -0.5f, 0.0f});
  Near(v->mv_PrevStick2[0], {-0.9f, -0.6f, 0.0f});
  EXPECT_NEAR(v->mf_PrevStick2Norm[0], 1.08167f, 1e-4f);
  // Pad 1 reads nothing.
  Near(v->mv_Stick[1], {0, 0, 0});
  EXPECT_EQ(v->mf_StickNorm[1], 0.0f);
  EXPECT_EQ(v->mi_StickChanging[1], 0);
}

TEST_F(GlobalSticks, ASettledSampleTakesTheValueOfTheFrameItSettlesIn) {
  Global_tdst_Vars* v = G();
  Sticks(0.5f, 0.0f);
  Poll();
  Poll(0.05f);
  Poll();
  ASSERT_EQ(v->mi_StickChanging[0], 0);
  Near(v->mv_StickSample[0], {-0.5f, 0.0f, 0.0f});
  // A move of 0.0005 starts nothing.
  Sticks(0.5005f, 0.0f);
  Poll();
  EXPECT_EQ(v->mi_StickChanging[0], 0);
  Poll(0.1f);
  Near(v->mv_StickSample[0], {-0.5f, 0.0f, 0.0f});
  // A move of 0.01 starts a change; 0.05 s later the stick of that frame
  // becomes the sample and the old one moves back.
  Sticks(0.51f, 0.0f);
  Poll();
  const float started = ENG_gf_GameTime;
  EXPECT_EQ(v->mi_StickChanging[0], 1);
  EXPECT_EQ(v->mf_StickChangeTime[0], started);
  Sticks(0.6f, 0.0f);
  Poll(0.049f);
  EXPECT_EQ(v->mi_StickChanging[0], 1);
  EXPECT_EQ(v->mf_StickChangeTime[0], started);
  Near(v->mv_StickSample[0], {-0.5f, 0.0f, 0.0f});
  Sticks(0.7f, 0.0f);
  Poll(0.001f);
  EXPECT_EQ(v->mi_StickChanging[0], 0);
  Near(v->mv_StickSample[0], {-0.7f, 0.0f, 0.0f});
  EXPECT_NEAR(v->mf_StickSampleNorm[0], 0.7f, 1e-4f);
  Near(v->mv_StickSampleOld[0], {-0.5f, 0.0f, 0.0f});
  EXPECT_NEAR(v->mf_StickSampleOldNorm[0], 0.5f, 1e-4f);
  // The settling frame only ends the change; the next frame may start one.
  Poll();
  EXPECT_EQ(v->mi_StickChanging[0], 0);
}

}  // namespace

}  // namespace global_update_test
