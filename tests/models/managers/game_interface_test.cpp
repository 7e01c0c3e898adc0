// The heads-up display: its nesting switch, the low-life heartbeat, the
// life bar's least width, the sand cues and the fade after the last change,
// with the display object running the model's own rows in the interface
// world.
#include <bit>

#include "ai/interp/ai.h"
#include "ai/library/ai_gfx.h"
#include "ai/library/ai_time.h"
#include "effects/gfx/gfx_effect.h"
#include "effects/gfx/gfx_screen_quad.h"
#include "effects/gfx/gfx_screen_set.h"
#include "gfx/gdi/gdi.h"
#include "models/managers/interface_world.h"
#include "models/managers/game_interface/game_interface.h"
#include "models/managers/game_interface/game_interface_refs.h"
#include "sound/snd/snd_play.h"
#include "support/game_sound.h"

namespace game_interface_test {

namespace {

using namespace gim;

constexpr u32 kHudModel = 0x6E400030u, kHudVars = 0x6E400031u, kHudInstance = 0x6E400032u;
constexpr float kFadeOut = 1.0f;

u32 Bits(float f) { return std::bit_cast<u32>(f); }
// The editor id of a sound event's key.
u32 Id(u32 key) { return key & 0x0fffffffu; }

class Hud : public ifacetest::InterfaceWorld {
 protected:
  std::vector<u32> ExtraFunctions() const override {
    std::vector<u32> keys = InterfaceWorld::ExtraFunctions();
    for (u32 k : {GIM_C_Update, GIM_C_UpdateOff, GIM_C_WaitOn}) keys.push_back(k);
    return keys;
  }
  void AddFiles(bigtool::BigFileBuilder& b) override {
    InterfaceWorld::AddFiles(b);
    std::string error;
    aitool::Vars v;
    const std::map<std::string, std::vector<u32>> initial = {
        {"h_Heartbeat", {0xffffffffu}},      {"f_ShowStart", {Bits(-1.0f)}},   {"f_FadeInStart", {Bits(-1.0f)}},
        {"f_HeartbeatTime", {Bits(-1.0f)}}, {"f_BlinkTime", {Bits(-1.0f)}},   {"f_WaitStart", {Bits(-1.0f)}},
        {"f_FadeOutTime", {Bits(kFadeOut)}}};
    EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(GIM_gst_Model, initial), &v, &error)) << error;
    b.AddFile(kHudVars, aitool::VarsFile(v));
    b.AddFile(kHudModel, aitool::ModelFile({{kHudVars, ".ova"}}));
    b.AddFile(kHudInstance, aitool::InstanceFile(kHudModel, 0));
  }
  void SetUp() override {
    InterfaceWorld::SetUp();
    WOR_gpst_CurrentWorld = World();
    hud_ = Keyed(geartest::kInterface);
    hud_->ul_IdentityFlags |= OBJ_C_IdentityFlag_AI | OBJ_C_IdentityFlag_Msg;
    hud_->pst_Behaviour->pst_AIInstance = AI_LoadUniverseInstance(kHudInstance);
    SetGameState(188, 1);
    Hero(kHeroLife, 100);
    Hero(kHeroShown, 1);
    Hero(kHeroSegments, 3);
    Hero(kHeroCapacity, 10);
    Hero(kHeroSand, 0);
    Hero(kHeroFlag108, 0);
    // Built and handed over to the per-frame update.
    Run(hud_, 2, GameInterfaceManager_fn_Create);
    Run(hud_, 2, GameInterfaceManager_fn_Create);
    calls_.Clear();
  }
  void TearDown() override {
    AI_EvalFunc_GFXDestroy_C(hud_, kElementSetId);
    AI_EvalFunc_GFXDestroy_C(hud_, kBackdropId);
    InterfaceWorld::TearDown();
  }

  i32& H(u32 at) { return IntOf(hud_, at); }
  float& HF(u32 at) { return FloatOf(hud_, at); }
  void Hero(u32 at, i32 value) { MOD_WriteOtherVar(plat::PtrToWord(hero_), at, &value, 4); }
  bool Active() {
    i32 out = -1;
    GameInterfaceManager_IsActive(hud_, &out);
    return out == 1;
  }
  // One frame of the display's track 2, `dt` seconds after the last.
  void Frame(float dt = 0.05f) {
    ENG_gf_GameTime += dt;
    ENG_gf_FrameTime = dt;
    AI_tdst_Function* t = TrackOf(hud_, 2);
    if (t == Function(GIM_C_Update)) Run(hud_, 2, GameInterfaceManager_fn_Update);
    if (t == Function(GIM_C_UpdateOff)) Run(hud_, 2, GameInterfaceManager_fn_UpdateOff);
    if (t == Function(GIM_C_WaitOn)) Run(hud_, 2, GameInterfaceManager_fn_WaitOn);
  }
  GFX_CScreenElement* Element(i32 slot) { return GFX_ElementSetFind(kElementSetId)->apst_Elements[slot]; }
  // Whether the element's show animation was restarted since the last call.
  bool Restarted(i32 slot) {
    GFX_CScreenElement* e = Element(slot);
    const bool r = e->st_FlashClock.b_Running != 0;
    e->st_FlashClock = {};
    return r;
  }
  void ForgetRestarts() {
    for (i32 s = 0; s < kTank0 + kMaxTanks; ++s) Restarted(s);
  }
  // The game's sound with the display's events playing.
  void StartHudSound() {
    sound_ = std::make_unique<test::GameSound>(
        std::vector<u32>{Id(kHeartbeatSound), Id(kHeartbeatEnd), Id(kLifeBCue), Id(kLitCue), Id(kSandCue),
                         Id(kSandFullCue)});
    ASSERT_TRUE(sound_->ok());
    WOR_gi_LoadCounter = FreshLoadCounter();
  }
  // The editor ids of the plays started since the last call.
  std::vector<u32> Fresh() {
    std::vector<u32> out;
    for (i32 id : sound_->NewPlays())
      if (const SND_tdst_PlayingSound* p = SND_fn_pFindPlayingSound(id))
        if (p->p_Event) out.push_back(p->p_Event->ul_EditorId);
    return out;
  }
  float Opacity() { return AI_EvalFunc_GFXGetFloat_C(hud_, kElementSetId, 24001); }
  // Whether the element set's effect is drawn.
  bool Drawn() {
    GFX_tdst_Effect** list = GFX_ListOfKey(WOR_gpst_CurrentWorld, kElementSetId);
    GFX_tdst_Effect* e = list ? GFX_Find(*list, kElementSetId) : nullptr;
    return e && (e->uw_Flags & GFX_C_Flag_Visible);
  }

  OBJ_tdst_GameObject* hud_ = nullptr;
};

TEST_F(Hud, CreationBuildsTheElementsThenHandsTheTrackToTheUpdate) {
  GFX_tdst_ElementSet* set = GFX_ElementSetFind(kElementSetId);
  ASSERT_TRUE(set);
  for (i32 slot = 0; slot < 64; ++slot) EXPECT_EQ(set->apst_Elements[slot] != nullptr, slot < 36) << slot;
  EXPECT_FLOAT_EQ(set->f_Spare, 1.4f);
  EXPECT_FLOAT_EQ(set->st_Position.z, 80.0f);
  EXPECT_EQ(H(kElementSet), kElementSetId);
  EXPECT_EQ(H(kBackdropEffect), kBackdropId);
  const float backdrop[] = {0.875f, 0.075f, 0.05f, 0.266667f};
  for (i32 i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(AI_EvalFunc_GFXGetFloat_C(hud_, kBackdropId, 23000 + i), backdrop[i]);
  EXPECT_EQ(TrackOf(hud_, 2), Function(GIM_C_Update));
  EXPECT_EQ(H(kDisplayState), 2);
  // Sizes as built (width, height).
  const struct {
    i32 slot;
    float w, h;
  } sizes[] = {{kLifeBar, 0.1066672f, 0.066667f}, {kTankInProgress, 0.0175f, 0.04375f},
               {kHalfTank, 0.0175f, 0.04375f},  {kTank0 + 3, 0.0175f, 0.04375f},
               {kPowerMeter, 0.0533336f, 0.04375f}};
  for (const auto& z : sizes) {
    auto* q = static_cast<GFX_CQuadElement*>(Element(z.slot));
    EXPECT_FLOAT_EQ(q->f_W, z.w) << z.slot;
    EXPECT_FLOAT_EQ(q->f_H, z.h) << z.slot;
  }
  // Places as built (x, y), the life segments and the tanks a step apart.
  const struct {
    i32 slot;
    float x, y;
  } places[] = {{kGauge, 0.0453336f, 0.062f},
                {kGaugeFrame, 0.005f, 0.075f},
                {kPowerMeter, 0.005f, 0.185417f},
                {kSegmentFrame0 + 2, 0.005f, 0.141667f + 0.04375f * 2.0f},
                {kSegmentFill0 + 9, 0.005f, 0.141667f + 0.04375f * 9.0f},
                {kTank0 + 4, 0.0533336f, 0.141667f + 0.04375f * 4.0f}};
  for (const auto& z : places) {
    auto* q = static_cast<GFX_CQuadElement*>(Element(z.slot));
    EXPECT_FLOAT_EQ(q->f_X, z.x) << z.slot;
    EXPECT_FLOAT_EQ(q->f_Y, z.y) << z.slot;
  }
  // Texture spans (u0, v0, u1, v1): the first of the three segments its
  // left end, the last its right end, the one between the middle; the
  // power meter its own span.
  const struct {
    i32 slot;
    float span[4];
  } spans[] = {{kSegmentFrame0, {0.015625f, 0.0f, 0.34375f, 1.0f}},
               {kSegmentFill0, {0.015625f, 0.0f, 0.34375f, 1.0f}},
               {kSegmentFrame0 + 1, {0.34375f, 0.0f, 0.671875f, 1.0f}},
               {kSegmentFrame0 + 2, {0.671875f, 0.0f, 1.0f, 1.0f}},
               {kSegmentFill0 + 2, {0.671875f, 0.0f, 1.0f, 1.0f}},
               {kPowerMeter, {0.34375f, 0.0f, 1.0f, 1.0f}}};
  for (const auto& z : spans) {
    auto* q = static_cast<GFX_CQuadElement4*>(Element(z.slot));
    for (i32 i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(q->af_Params[i], z.span[i]) << z.slot << " " << i;
  }
  // Mirrored at once: three segments, full life, five tanks.
  EXPECT_EQ(H(kSegments), 3);
  EXPECT_EQ(H(kTanks), 5);
  EXPECT_FLOAT_EQ(Element(kLifeBar)->f_Ratio, 1.0f);
  for (i32 i = 0; i < kMaxSegments; ++i)
    EXPECT_EQ((Element(kSegmentFrame0 + i)->ul_Flags & GFX_C_Element_Visible) != 0, i < 3) << i;
  for (i32 i = 0; i < kMaxTanks; ++i)
    EXPECT_EQ((Element(kTank0 + i)->ul_Flags & GFX_C_Element_Visible) != 0, i < 5) << i;
  // Without the hero's display flag every counter's element hides, at once
  // and on every later frame; the life bar stays.
  Hero(kHeroShown, 0);
  for (i32 f = 0; f < 3; ++f) {
    Frame();
    for (i32 slot = 0; slot < 36; ++slot)
      EXPECT_EQ((Element(slot)->ul_Flags & GFX_C_Element_Visible) != 0, slot == kLifeBar) << slot;
  }
}

TEST_F(Hud, EverySwitchOffNeedsItsSwitchOnAndTheWaitAfterItKeepsTheDisplayInactive) {
  EXPECT_TRUE(Active());
  const struct {
    bool off;
    i32 count;
    bool warns;
  } steps[] = {{true, 1, false}, {true, 2, false}, {false, 1, false}, {false, 0, false}, {false, 0, true}};
  for (const auto& s : steps) {
    calls_.Clear();
    if (s.off)
      GameInterfaceManager_Deactivate(hud_);
    else
      GameInterfaceManager_Activate(hud_);
    EXPECT_EQ(H(kOffCount), s.count);
    const std::vector<std::string> reports = Reports();
    EXPECT_EQ(reports.back() == "WARNING: GameInterfaceManager - Activated once too much", s.warns);
    EXPECT_EQ(TrackOf(hud_, 2), Function(s.count ? GIM_C_UpdateOff : GIM_C_WaitOn));
    EXPECT_FALSE(Active());
  }
  // Half a second after the switch-on the per-frame update takes over.
  float waited = 0.0f;
  while (!Active() && waited < 1.0f) {
    Frame(0.05f);
    waited += 0.05f;
  }
  EXPECT_NEAR(waited, 0.55f, 0.06f);  // the clock starts at the wait's first run
  EXPECT_EQ(TrackOf(hud_, 2), Function(GIM_C_Update));
}

// The world's display value (a cinematic's, say) switches the display off
// once while it is above 0 and on again once when it falls back; the
// switch-offs of others keep counting.
TEST_F(Hud, TheWorldsDisplayValueSwitchesTheDisplayOffOnceAndOnAgain) {
  static GDI_tdst_DisplayData dd;
  dd = {};
  GDI_gpst_CurrentDisplayData = &dd;
  struct Forget {
    ~Forget() { GDI_gpst_CurrentDisplayData = nullptr; }
  } forget;
  HF(kShowStart) = AI_EvalFunc_TIMEGet_C();
  HF(kShowDuration) = 5.0f;
  const struct {
    float value;
    i32 state, count;
    u32 track;
  } steps[] = {{0.0f, 2, 0, GIM_C_Update},   {0.5f, 1, 1, GIM_C_UpdateOff}, {2.0f, 1, 1, GIM_C_UpdateOff},
               {0.0f, 2, 0, GIM_C_WaitOn},   {-1.0f, 2, 0, GIM_C_WaitOn},   {1.0f, 1, 1, GIM_C_UpdateOff}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.value);
    dd.f_ScriptValue = s.value;
    Run(hud_, 1, GameInterfaceManager_fn_Watch);
    EXPECT_EQ(H(kDisplayState), s.state);
    EXPECT_EQ(H(kOffCount), s.count);
    EXPECT_EQ(TrackOf(hud_, 2), Function(s.track));
  }
  // Back on, the showing it had is gone.
  dd.f_ScriptValue = 0.0f;
  Run(hud_, 1, GameInterfaceManager_fn_Watch);
  EXPECT_EQ(HF(kShowStart), -1.0f);
  // A menu's switch-off under the value: the value's end leaves it off.
  dd.f_ScriptValue = 1.0f;
  Run(hud_, 1, GameInterfaceManager_fn_Watch);
  GameInterfaceManager_Deactivate(hud_);
  dd.f_ScriptValue = 0.0f;
  Run(hud_, 1, GameInterfaceManager_fn_Watch);
  EXPECT_EQ(H(kOffCount), 1);
  EXPECT_EQ(TrackOf(hud_, 2), Function(GIM_C_UpdateOff));
}

TEST_F(Hud, ASwitchOffHidesAtOnceAndEndsARunningHeartbeat) {
  StartHudSound();
  Hero(kHeroLife, 10);
  Frame();
  ASSERT_NE(H(kHeartbeat), -1);
  sound_->NewPlays();
  GameInterfaceManager_Deactivate(hud_);
  EXPECT_EQ(H(kHeartbeat), -1);
  EXPECT_EQ(HF(kHeartbeatTime), -1.0f);
  EXPECT_EQ(Fresh(), std::vector<u32>{Id(kHeartbeatEnd)});
  Frame();
  EXPECT_EQ(Opacity(), 0.0f);
  EXPECT_EQ(TrackOf(hud_, 2), Function(GIM_C_UpdateOff));
}

TEST_F(Hud, LowLifeBeatsForThreeSecondsEveryThirtyAndBlinksTheBar) {
  StartHudSound();
  const struct {
    i32 life;
    bool beats;
  } cases[] = {{10, true}, {24, true}, {1, true}, {25, false}, {0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.life);
    Hero(kHeroLife, c.life);
    HF(kHeartbeatTime) = HF(kBlinkTime) = -1.0f;
    H(kHeartbeat) = -1;
    sound_->NewPlays();
    ForgetRestarts();
    // Quarter-second frames: the blink period is a whole number of them.
    const float start = AI_EvalFunc_TIMEGet_C() + 0.25f;
    std::vector<float> beats, ends;
    i32 blinks = 0;
    Frame(0.25f);  // the life change restarts the bar once, beating or not
    for (u32 e : Fresh())
      if (e == Id(kHeartbeatSound)) beats.push_back(0.0f);
    if (Restarted(kLifeBar) && c.beats) ++blinks;
    for (i32 f = 1; f < 140; ++f) {  // 35 s
      Frame(0.25f);
      const float t = AI_EvalFunc_TIMEGet_C() - start;
      for (u32 e : Fresh()) {
        if (e == Id(kHeartbeatSound)) beats.push_back(t);
        if (e == Id(kHeartbeatEnd)) ends.push_back(t);
      }
      if (Restarted(kLifeBar) && t < 29.9f) ++blinks;
    }
    if (!c.beats) {
      EXPECT_TRUE(beats.empty());
      EXPECT_EQ(blinks, 0);
      continue;
    }
    ASSERT_EQ(beats.size(), 2u);
    EXPECT_NEAR(beats[0], 0.0f, 0.001f);
    EXPECT_FLOAT_EQ(beats[1], 30.0f);
    ASSERT_GE(ends.size(), 1u);
    EXPECT_FLOAT_EQ(ends[0], 3.0f);
    // The bar at the period's start, then every 0.75 s of the 30.
    EXPECT_EQ(blinks, 40);
    EXPECT_TRUE(Element(kLifeBar)->ul_Flags & GFX_C_Element_FlashLookA);
  }
}

TEST_F(Hud, TheLifeBarShowsAnyLifeBelowFourAsFour) {
  const struct {
    i32 life;
    float ratio;
  } cases[] = {{2, 0.04f}, {1, 0.04f}, {3, 0.04f}, {4, 0.04f}, {0, 0.0f}, {50, 0.5f}, {100, 1.0f}};
  for (const auto& c : cases) {
    Hero(kHeroLife, c.life);
    GameInterfaceManager_Sync(hud_, 1);
    EXPECT_FLOAT_EQ(Element(kLifeBar)->f_Ratio, c.ratio) << c.life;
  }
}

TEST_F(Hud, RisingSandRestartsTheNewTanksAndTheHalfMarkerWithItsCue) {
  StartHudSound();
  const struct {
    i32 capacity, from, to;
    std::vector<i32> tanks;
    bool marker;
    u32 cue;
  } cases[] = {{10, 5, 7, {28}, true, kSandCue},
               {3, 5, 7, {28}, true, kSandFullCue},
               {10, 2, 6, {27, 28}, false, kSandCue},
               {10, 7, 5, {}, false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from * 100 + c.to);
    Hero(kHeroCapacity, c.capacity);
    Hero(kHeroSand, c.from);
    Frame();
    ForgetRestarts();
    sound_->NewPlays();
    Hero(kHeroSand, c.to);
    Frame();
    std::vector<i32> tanks;
    for (i32 i = 0; i < kMaxTanks; ++i)
      if (Restarted(kTank0 + i)) tanks.push_back(kTank0 + i);
    EXPECT_EQ(tanks, c.tanks);
    EXPECT_EQ(Restarted(kHalfTank), c.marker);
    EXPECT_EQ(Fresh(), c.cue ? std::vector<u32>{Id(c.cue)} : std::vector<u32>{});
    EXPECT_EQ(H(kSandHalves), c.to);
    EXPECT_EQ((Element(kHalfTank)->ul_Flags & GFX_C_Element_Visible) != 0, (c.to & 1) != 0);
  }
}

TEST_F(Hud, TheLifeBarMovesAFrameTimeAFrameAndARisingSecondValueHasItsCue) {
  StartHudSound();
  Hero(kHeroLife, 50);
  Hero(kHeroLifeB, 10);
  Fresh();
  Frame(0.05f);
  EXPECT_FLOAT_EQ(Element(kLifeBar)->f_Ratio, 0.95f);
  EXPECT_FLOAT_EQ(Element(kLifeBar)->GetValue(), 0.05f);
  EXPECT_EQ(Fresh(), std::vector<u32>{Id(kLifeBCue)});
  Hero(kHeroLifeB, 5);
  Frame(0.05f);
  EXPECT_TRUE(Fresh().empty());
}

// A filled segment and a filled tank move toward full at three times the
// frame time a frame.
TEST_F(Hud, FillsMoveAtThreeTimesTheFrameTime) {
  Hero(kHeroLit, 0);
  Hero(kHeroSand, 0);
  GameInterfaceManager_Sync(hud_, 1);
  Hero(kHeroLit, 1);
  Hero(kHeroSand, 2);
  Frame(0.05f);
  EXPECT_NEAR(Element(kSegmentFill0 + 2)->f_Ratio, 0.15f, 1e-6f);  // the top of the three
  EXPECT_NEAR(Element(kTank0)->f_Ratio, 0.15f, 1e-6f);
  Frame(0.05f);
  EXPECT_NEAR(Element(kTank0)->f_Ratio, 0.30f, 1e-6f);
}

TEST_F(Hud, MoreTanksRestartTheNewOnesInTheirFullLook) {
  Hero(kHeroCapacity, 4);
  Frame();
  ForgetRestarts();
  Hero(kHeroCapacity, 8);
  Frame();
  for (i32 i = 0; i < kMaxTanks; ++i) {
    const bool fresh = i == 2 || i == 3;
    EXPECT_EQ(Restarted(kTank0 + i), fresh) << i;
    EXPECT_EQ((Element(kTank0 + i)->ul_Flags & GFX_C_Element_FlashLookA) != 0, fresh) << i;
  }
  EXPECT_EQ(H(kTanks), 4);
}

TEST_F(Hud, AfterTheLastChangeTheDisplayStaysTenSecondsThenFadesOut) {
  Hero(kHeroPower, 0);
  Frame();
  Hero(kHeroPower, 2);
  EXPECT_EQ(H(kDisplayState), 2);  // as built, nothing shown yet
  EXPECT_FALSE(Drawn());
  Frame();  // the change
  EXPECT_EQ(H(kChanged), 1);
  EXPECT_EQ(Opacity(), 1.0f);
  EXPECT_TRUE(Drawn());
  EXPECT_EQ(H(kDisplayState), 0);
  Frame();  // the changes stopped: a showing of 10 s
  const float start = AI_EvalFunc_TIMEGet_C();
  EXPECT_EQ(HF(kShowDuration), 10.0f);
  float lastFull = 0.0f, zero = -1.0f;
  for (i32 f = 0; f < 300 && zero < 0.0f; ++f) {
    Frame(0.05f);
    const float t = AI_EvalFunc_TIMEGet_C() - start;
    if (Opacity() == 1.0f) lastFull = t;
    if (Opacity() == 0.0f) zero = t;
    if (t > 10.0f && t < 10.0f + kFadeOut) EXPECT_NEAR(Opacity(), 1.0f - (t - 10.0f) / kFadeOut, 1e-4f);
  }
  EXPECT_NEAR(lastFull, 10.0f, 0.06f);
  EXPECT_NEAR(zero, 10.0f + kFadeOut, 0.06f);
  EXPECT_FALSE(Drawn());
  EXPECT_EQ(HF(kShowStart), -1.0f);
  EXPECT_EQ(GFX_ElementSetFind(kElementSetId) != nullptr, true);
}

TEST_F(Hud, AFadeInNotAboveZeroEndsAtOnceAndARunningOneIsNotRestarted) {
  const struct {
    float seconds, opacityAfterOneFrame;
  } cases[] = {{0.0f, 1.0f}, {-1.0f, 1.0f}, {1.0f, 0.05f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    HF(kFadeInStart) = -1.0f;
    HF(kShowStart) = -1.0f;
    H(kChanged) = 0;
    GameInterfaceManager_FadeIn(hud_, c.seconds);
    const float started = HF(kFadeInStart);
    GameInterfaceManager_FadeIn(hud_, 5.0f);
    EXPECT_EQ(HF(kFadeInStart), started);
    EXPECT_EQ(HF(kFadeInTime), c.seconds);
    ENG_gf_GameTime += 0.05f;
    GIM_UpdateOpacity(hud_);
    EXPECT_NEAR(Opacity(), c.opacityAfterOneFrame, 1e-5f);
  }
  // A showing of no length shows nothing and is left as it is.
  HF(kFadeInStart) = -1.0f;
  HF(kShowStart) = AI_EvalFunc_TIMEGet_C() - 0.5f;
  HF(kShowDuration) = 0.0f;
  GIM_UpdateOpacity(hud_);
  EXPECT_EQ(Opacity(), 0.0f);
  EXPECT_EQ(HF(kShowStart), AI_EvalFunc_TIMEGet_C() - 0.5f);
}

}  // namespace

}  // namespace game_interface_test
