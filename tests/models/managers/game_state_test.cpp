// The game-state object's map loading and the map zones: the first map, the
// request states, the factory reset of the main-menu map, keys the bigfile
// does not hold, the screen effects reset, and the start point.
#include <tuple>

#include "ai/interp/ai_factory.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_fact.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_world.h"
#include "engine/world/world.h"
#include "frontend/video/video.h"
#include "gfx/gdi/gdi.h"
#include "gfx/pcrender/pc_effect_mgr.h"
#include "models/managers/game_state/game_state.h"
#include "models/managers/global/global.h"
#include "models/runtime/small_model_world.h"
#include "models/runtime/track_run.h"

namespace game_state_test {

namespace {

constexpr i32 kOtherMap = 0x3E000010, kMissingMap = 0x3E0000FF;

class MapLoading : public smalltest::SmallModelWorld {
 protected:
  void SetUp() override {
    SmallModelWorld::SetUp();
    for (i32 k : {GAMESTATE_C_FirstMap, GAMESTATE_C_ResetMap, kOtherMap})
      extraFiles_.push_back({static_cast<u32>(k), {0, 0, 0, 0}});
    extraFiles_.push_back({GAMESTATE_C_ObjectKey, {0, 0, 0, 0}});
    LoadModel(GAMESTATE_gst_MapModel, {}, {{GAMESTATE_C_KeyLoadMap, MOD_Native<GameState_fn_LoadMap>}},
              {0, 0, 0, 0, 0}, 1);
    LOA_AddAddress(BIG_KeyToPos(GAMESTATE_C_ObjectKey), hero_);
    WOR_gi_LoadCounter = FreshLoadCounter();
    Set(GAMESTATE_C_LoadCinematic, -1);
    Set(GAMESTATE_C_TargetMap, -1);
    WOR_gb_ResetRequest = 0;
    // A player of its own, never started: its movie thread is this test's.
    VIDEO_DestroyPlayer();
  }
  void TearDown() override {
    // The player goes with the test: a movie thread still playing is ended
    // and joined here.
    VIDEO_DestroyPlayer();
    WOR_gb_ResetRequest = 0;
    SmallModelWorld::TearDown();
  }
  static PCVideoPlayer* Player() { return VIDEO_GetPlayer(); }
  // The loading-movie player was never started.
  static bool NeverStarted() { return Player()->firstTime == 1 && !Player()->thread && Player()->running == 0; }
  // Started once and stopped again, its thread ended.
  static bool StartedAndStopped() { return Player()->firstTime == 0 && !Player()->thread && Player()->running == 0; }
  u8* Vars() { return instances_[0]->pc_VarsBuffer.get(); }
  i32 Get(u32 at) { return MOD_GetInt(Vars(), at); }
  void Set(u32 at, i32 v) { MOD_SetInt(Vars(), at, v); }
  int Run() { return RunOnTrack(hero_, 0, GameState_fn_LoadMap); }
  // A loaded map: the current one, no request pending.
  void At(i32 map) {
    Set(GAMESTATE_C_CurrentMap, map);
    Set(GAMESTATE_C_RequestedMap, map);
    Set(GAMESTATE_C_MapRequestState, 0);
  }
};

// The first run loads the first map: no loading movie, no
// re-initialisation, the state 0.
TEST_F(MapLoading, TheFirstRunLoadsTheFirstMap) {
  EXPECT_EQ(Run(), MOD_C_Done);
  EXPECT_EQ(Get(GAMESTATE_C_CurrentMap), GAMESTATE_C_FirstMap);
  EXPECT_EQ(Get(GAMESTATE_C_RequestedMap), GAMESTATE_C_FirstMap);
  EXPECT_EQ(WOR_gb_ResetRequest, 0);
  EXPECT_EQ(Get(GAMESTATE_C_MapRequestState), 0);
  EXPECT_TRUE(NeverStarted());
  // Nothing more to do.
  EXPECT_EQ(Run(), MOD_C_Done);
  EXPECT_EQ(WOR_gb_ResetRequest, 0);
  EXPECT_TRUE(NeverStarted());
}

// State 3 (a restart's request) loads at the next run; a bare write of the
// requested map counts 1, 2, 3 first and loads at the fourth.
TEST_F(MapLoading, TheRequestStateCountsToThree) {
  const struct {
    i32 state, runs;
  } cases[] = {{3, 1}, {0, 4}, {2, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    At(GAMESTATE_C_FirstMap);
    WOR_gb_ResetRequest = 0;
    Set(GAMESTATE_C_RequestedMap, kOtherMap);
    Set(GAMESTATE_C_MapRequestState, c.state);
    for (i32 run = 1; run < c.runs; ++run) {
      EXPECT_EQ(Run(), MOD_C_Done);
      EXPECT_EQ(Get(GAMESTATE_C_CurrentMap), GAMESTATE_C_FirstMap);
      EXPECT_EQ(Get(GAMESTATE_C_MapRequestState), c.state + run);
      // The loading movie plays while the request counts up.
      EXPECT_EQ(Player()->running, 1);
      EXPECT_NE(Player()->thread, nullptr);
    }
    EXPECT_EQ(Run(), static_cast<int>(AI_C_StopPass));
    EXPECT_EQ(Get(GAMESTATE_C_CurrentMap), kOtherMap);
    EXPECT_EQ(Get(GAMESTATE_C_MapRequestState), 0);
    EXPECT_EQ(WOR_gb_ResetRequest, 1);
    // The load ended the movie and its thread.
    EXPECT_TRUE(StartedAndStopped());
  }
}

// Loading the main-menu map drops every factory record; another map keeps them.
TEST_F(MapLoading, TheMainMenuMapDropsTheFactory) {
  for (i32 map : {kOtherMap, GAMESTATE_C_ResetMap}) {
    SCOPED_TRACE(map);
    At(GAMESTATE_C_FirstMap);
    {
      MOD_ProcFrame frame(hero_);
      AI_EvalFunc_FACTAttach_C(0x7B000001u);
      AI_EvalFunc_FACTSetInteger_C(5);
    }
    Set(GAMESTATE_C_RequestedMap, map);
    Set(GAMESTATE_C_MapRequestState, 3);
    Run();
    MOD_ProcFrame frame(hero_);
    EXPECT_EQ(AI_EvalFunc_FACTFind_C(0x7B000001u) != 0, map != GAMESTATE_C_ResetMap);
  }
}

// A requested key the bigfile does not hold (it comes from messages, zones
// and saves): nothing loaded, no re-initialisation, no request left
// pending, and no loading movie (nothing would end it).
TEST_F(MapLoading, AMapTheBigfileLacksLoadsNothing) {
  for (i32 state : {3, 0}) {
    SCOPED_TRACE(state);
    At(GAMESTATE_C_FirstMap);
    Set(GAMESTATE_C_RequestedMap, kMissingMap);
    Set(GAMESTATE_C_MapRequestState, state);
    for (i32 run = state; run < 3; ++run) {
      EXPECT_EQ(Run(), MOD_C_Done);
      EXPECT_EQ(Get(GAMESTATE_C_CurrentMap), GAMESTATE_C_FirstMap);
    }
    EXPECT_EQ(Run(), MOD_C_Done);
    EXPECT_EQ(Get(GAMESTATE_C_CurrentMap), kMissingMap);
    EXPECT_EQ(WOR_gb_ResetRequest, 0);
    EXPECT_EQ(Get(GAMESTATE_C_MapRequestState), 0);
    for (i32 i = 0; i < 5; ++i) EXPECT_EQ(Run(), MOD_C_Done);
    EXPECT_EQ(Get(GAMESTATE_C_MapRequestState), 0);
    EXPECT_EQ(WOR_gb_ResetRequest, 0);
    EXPECT_TRUE(NeverStarted());
  }
}

// A cinematic asked for with the load plays once and is cleared. The map
// counter restarts only when a target map was set.
TEST_F(MapLoading, TheLoadCinematicIsPlayedOnce) {
  const struct {
    i32 target, counter;
  } cases[] = {{kOtherMap, 0}, {-1, 9}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    At(GAMESTATE_C_FirstMap);
    Set(GAMESTATE_C_RequestedMap, kOtherMap);
    Set(GAMESTATE_C_MapRequestState, 3);
    Set(GAMESTATE_C_LoadCinematic, 12);
    Set(GAMESTATE_C_TargetMap, c.target);
    Set(GAMESTATE_C_MapCounter, 9);
    VIDEO_gst_State.fileName[0] = 0;
    VIDEO_gst_State.skippable = 0;
    Run();
    EXPECT_EQ(Get(GAMESTATE_C_LoadCinematic), -1);
    EXPECT_EQ(Get(GAMESTATE_C_MapCounter), c.counter);
    // Cinematic 12, skippable, asked of the video front end.
    EXPECT_STREQ(VIDEO_gst_State.fileName, "Cine_012.int");
    EXPECT_EQ(VIDEO_gst_State.skippable, 1u);
    EXPECT_EQ(VIDEO_gst_State.looping, 0u);
    VIDEO_gst_State.playing = 0;
    VIDEO_gst_State.loadRequested = 0;
    VIDEO_gst_State.fileName[0] = 0;
  }
}

// The start point: only without a map entry does it place the actor; it
// always deactivates itself.
class StartPoint : public smalltest::SmallModelWorld {
 protected:
  void SetUp() override {
    SmallModelWorld::SetUp();
    extraFiles_.push_back({GAMESTATE_C_ObjectKey, {0, 0, 0, 0}});
    LoadModel(IO_gst_ActorStartPointModel, {{"mi_Enabled", {1}}},
              {{GAMESTATE_C_KeyStartPointInit, MOD_Native<IO_ActorStartPoint_fn_Init>}}, {0, 0, 0, 0, 0}, 2);
    point_ = hero_;
    state_ = objects_[1];
    LOA_AddAddress(BIG_KeyToPos(GAMESTATE_C_ObjectKey), state_);
    WOR_gi_LoadCounter = FreshLoadCounter();
  }
  void TearDown() override {
    AI_EvalFunc_AIClearActorSlot_C(0);
    SmallModelWorld::TearDown();
  }
  OBJ_tdst_GameObject* point_ = nullptr;
  OBJ_tdst_GameObject* state_ = nullptr;
};

TEST_F(StartPoint, PlacesTheActorOnlyWithoutAMapEntry) {
  const struct {
    i32 entry, enabled;
    bool placed;
  } cases[] = {{-1, 1, true}, {2, 1, false}, {0, 1, false}, {-1, 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry * 10 + c.enabled);
    OBJ_tdst_GameObject* actor = Loose();
    AI_EvalFunc_AISetActorSlot_C(actor, 0);
    const MATH_tdst_Vector at{4.0f, 5.0f, 6.0f}, up{0.0f, 0.0f, 1.0f};
    AI_EvalFunc_OBJSetPosition_C(point_, &at);
    // A sight the actor's own (along -y) cannot stand for.
    const MATH_tdst_Vector sight{0.6f, 0.8f, 0.0f};
    AI_EvalFunc_OBJOrientBySight_C(point_, &sight, &up);
    // The game state's entry is the start point's own variable 0 of the
    // other instance: both instances share the layout.
    MOD_SetInt(instances_[1]->pc_VarsBuffer.get(), 0, c.entry);
    MOD_SetInt(instances_[0]->pc_VarsBuffer.get(), 0, c.enabled);
    AI_EvalFunc_OBJDeactivate_C(point_, 0);
    RunOnTrack(point_, 0, IO_ActorStartPoint_fn_Init);
    MATH_tdst_Vector now{};
    AI_EvalFunc_OBJGetPosition_C(actor, &now);
    EXPECT_EQ(now.x == 4.0f && now.y == 5.0f && now.z == 6.0f, c.placed);
    if (c.placed) {
      MATH_tdst_Vector facing{};
      AI_EvalFunc_OBJGetSight_C(actor, &facing);
      EXPECT_NEAR(facing.x, 0.6f, 1e-5f);
      EXPECT_NEAR(facing.y, 0.8f, 1e-5f);
      EXPECT_NEAR(facing.z, 0.0f, 1e-5f);
    }
    EXPECT_TRUE(point_->ul_StatusFlags & OBJ_C_StatusFlag_Disabled);
  }
}

// The map zones across their seams: the zone (the fixture's object), the
// hero under its key with a box around it, the Global object that changes
// maps and the game-state object it writes to, and a request zone of its
// own.
constexpr u32 kHeroKey = 0xCC000431u;
constexpr u32 kStateModel = 0x6E000500u, kStateVars = 0x6E000501u, kStateInstance = 0x6E000502u;
constexpr u32 kRequestModel = 0x6E000503u, kRequestVars = 0x6E000504u, kRequestInstance = 0x6E000505u;
constexpr i32 kZoneMap = 0x3E000020, kZoneEntry = 4;

class MapZones : public smalltest::SmallModelWorld {
 protected:
  void AddFiles(bigtool::BigFileBuilder& b) override {
    WriteGlobalObject(b);
    for (const auto& [model, key, vars, instance] :
         {std::tuple{&GAMESTATE_gst_MapModel, kStateModel, kStateVars, kStateInstance},
          std::tuple{&IO_gst_MapRequestZoneModel, kRequestModel, kRequestVars, kRequestInstance}}) {
      aitool::Vars v;
      std::string error;
      EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(*model, {}), &v, &error)) << error;
      b.AddFile(vars, aitool::VarsFile(v));
      b.AddFile(key, aitool::ModelFile({{vars, ".ova"}}));
      b.AddFile(instance, aitool::InstanceFile(key, 0));
    }
  }
  void SetUp() override {
    SmallModelWorld::SetUp();
    for (u32 k : {GAMESTATE_C_ObjectKey, kHeroKey}) extraFiles_.push_back({k, {0, 0, 0, 0}});
    LoadModel(IO_gst_MapChangeZoneModel,
              {{"mi_Map", {static_cast<u32>(kZoneMap)}}, {"mi_Entry", {static_cast<u32>(kZoneEntry)}}},
              {{GAMESTATE_C_KeyZoneMessages, MOD_Native<IO_MapChangeZone_fn_Messages>},
               {GAMESTATE_C_KeyZoneWatch, MOD_Native<IO_MapChangeZone_fn_Watch>},
               {GAMESTATE_C_KeyZoneInit, MOD_Native<IO_MapChangeZone_fn_Init>}},
              {0, 0, 0, 0, 0}, 1);
    zone_ = hero_;
    state_ = Object(OwnInstance(kStateInstance));
    request_ = Object(OwnInstance(kRequestInstance));
    player_ = Loose();
    LoadGlobalObject();
    LOA_AddAddress(BIG_KeyToPos(GAMESTATE_C_ObjectKey), state_);
    LOA_AddAddress(BIG_KeyToPos(kHeroKey), player_);
    WOR_gi_LoadCounter = FreshLoadCounter();
    Place(zone_, {0.0f, 0.0f, 0.0f}, 2.0f);
    Place(request_, {0.0f, 0.0f, 0.0f}, 2.0f);
    Place(player_, {10.0f, 0.0f, 0.0f}, 0.5f);
    MOD_SetInt(Vars(request_), 4, kZoneMap);
    Gs(GAMESTATE_C_TargetMap, -1);
    Gs(GAMESTATE_C_MapEntry, -1);
    Gs(GAMESTATE_C_RequestedMap, 0x3E000001);
    Global_Vars(global_->pst_Behaviour->pst_AIInstance.get())->mf_MapChangeTime = -1.0f;
  }
  // Places an object with a box of the half size around its position, active.
  static void Place(OBJ_tdst_GameObject* o, MATH_tdst_Vector at, float half) {
    AI_EvalFunc_OBJSetPosition_C(o, &at);
    o->pst_BV->st_Min = {-half, -half, -half};
    o->pst_BV->st_Max = {half, half, half};
    o->ul_StatusFlags |= OBJ_C_StatusFlag_Active;
  }
  static u8* Vars(OBJ_tdst_GameObject* o) { return o->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(); }
  i32 Gs(u32 at) { return MOD_GetInt(Vars(state_), at); }
  void Gs(u32 at, i32 v) { MOD_SetInt(Vars(state_), at, v); }
  AI_tdst_Function* ZoneTrack(i32 t) { return instances_[0]->apst_Tracks[t].get(); }
  // The Global object began a map change to the zone's map and entry.
  bool ChangeAsked() {
    return Gs(GAMESTATE_C_TargetMap) == kZoneMap && Gs(GAMESTATE_C_MapEntry) == kZoneEntry &&
           Global_Vars(global_->pst_Behaviour->pst_AIInstance.get())->mf_MapChangeTime >= 0.0f;
  }

  OBJ_tdst_GameObject* zone_ = nullptr;
  OBJ_tdst_GameObject* state_ = nullptr;
  OBJ_tdst_GameObject* request_ = nullptr;
  OBJ_tdst_GameObject* player_ = nullptr;
};

// The set-up watches only an active zone; 110 and 111 switch the watch on
// and off; 2/206 changes the map at once; other messages do nothing.
TEST_F(MapZones, ChangeZoneMessages) {
  for (i32 active : {0, 1}) {
    SCOPED_TRACE(active);
    instances_[0]->apst_Tracks[2] = nullptr;
    MOD_SetInt(Vars(zone_), 0, active);
    RunOnTrack(zone_, 1, IO_MapChangeZone_fn_Init);
    EXPECT_EQ(ZoneTrack(2), active ? Function(GAMESTATE_C_KeyZoneWatch) : nullptr);
  }
  const struct {
    i32 id, type;
    i32 active;
    bool watching, changed;
  } cases[] = {{110, 0, 1, true, false}, {111, 0, 0, false, false}, {2, 207, 1, true, false},
               {5, 206, 1, true, false}, {2, 206, 0, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id * 1000 + c.type);
    MOD_SetInt(Vars(zone_), 0, 1);
    instances_[0]->apst_Tracks[2] = Function(GAMESTATE_C_KeyZoneWatch);
    if (c.id == 110) {
      MOD_SetInt(Vars(zone_), 0, 0);
      instances_[0]->apst_Tracks[2] = nullptr;
    }
    Gs(GAMESTATE_C_TargetMap, -1);
    Gs(GAMESTATE_C_MapEntry, -1);
    AI_EvalFunc_MSGActivate_C(zone_);
    Send(zone_, c.id, c.type);
    RunOnTrack(zone_, 0, IO_MapChangeZone_fn_Messages);
    EXPECT_EQ(MOD_GetInt(Vars(zone_), 0), c.active);
    EXPECT_EQ(ZoneTrack(2), c.watching ? Function(GAMESTATE_C_KeyZoneWatch) : nullptr);
    EXPECT_EQ(ChangeAsked(), c.changed);
  }
}

// The watch changes the map once the hero's position is inside the zone's
// box, and ends; the request zone only writes the requested map once the
// boxes meet, and ends.
TEST_F(MapZones, TheWatchesWaitForTheHero) {
  const struct {
    float x;
    bool inside, touching;
  } cases[] = {{10.0f, false, false}, {2.4f, false, true}, {1.5f, true, true}, {0.0f, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    Place(player_, {c.x, 0.0f, 0.0f}, 0.5f);
    Gs(GAMESTATE_C_TargetMap, -1);
    Gs(GAMESTATE_C_MapEntry, -1);
    Gs(GAMESTATE_C_RequestedMap, 0x3E000001);
    Gs(GAMESTATE_C_MapRequestState, 0);
    instances_[0]->apst_Tracks[2] = Function(GAMESTATE_C_KeyZoneWatch);
    AI_tdst_Instance* req = request_->pst_Behaviour->pst_AIInstance.get();
    req->apst_Tracks[2] = Function(GAMESTATE_C_KeyZoneWatch);
    RunOnTrack(zone_, 2, IO_MapChangeZone_fn_Watch);
    EXPECT_EQ(ChangeAsked(), c.inside);
    EXPECT_EQ(ZoneTrack(2) == nullptr, c.inside);
    RunOnTrack(request_, 2, IO_MapRequestZone_fn_Watch);
    EXPECT_EQ(Gs(GAMESTATE_C_RequestedMap), c.touching ? kZoneMap : 0x3E000001);
    EXPECT_EQ(Gs(GAMESTATE_C_MapRequestState), 0);
    EXPECT_EQ(req->apst_Tracks[2].get() == nullptr, c.touching);
  }
}

// The screen effects reset: the display float 0, the colour diffusion's
// intensity and mask back to their defaults, the effects 17 and 4 off; the
// function is done.
TEST_F(MapZones, ScreenEffectsReset) {
  GDI_tdst_DisplayData dd{};
  GDI_tdst_DisplayData* saved = GDI_gpst_CurrentDisplayData;
  GDI_gpst_CurrentDisplayData = &dd;
  AI_EvalFunc_WORSetDisplayFloat_C(0.5f);
  // The three effects without a device (the renderer makes them with it).
  PCEffectMgr& fx = PCEffectMgr::Get();
  const u32 enabled = fx.m_Enabled;
  PCEffect* made[3] = {};
  if (!fx.m_apEffects[21]) fx.m_apEffects[21] = made[0] = new PCEffectColorDiffusion(&fx);
  if (!fx.m_apEffects[17]) fx.m_apEffects[17] = made[1] = new PCEffectNull(&fx);
  if (!fx.m_apEffects[4]) fx.m_apEffects[4] = made[2] = new PCEffectCameraBlur(&fx);
  fx.m_Enabled = 0;
  PCEffect_Enable(17, true);
  PCEffect_Enable(4, true);
  PCEffect_SetParam(21, 5, 3.0f);
  PCEffect_SetParam(21, 0, 0.0f);
  ASSERT_EQ(PCEffect_GetParam(21, 5), 3.0f);
  EXPECT_EQ(RunOnTrack(zone_, 1, ScreenFx_fn_Reset), MOD_C_Done);
  EXPECT_EQ(AI_EvalFunc_WORGetDisplayFloat_C(), 0.0f);
  EXPECT_EQ(PCEffect_GetParam(21, 5), 128.0f);
  EXPECT_EQ(PCEffect_GetParam(21, 0), 1.0f);
  EXPECT_EQ(PCEffect_IsEnabled(17), 0);
  EXPECT_EQ(PCEffect_IsEnabled(4), 0);
  for (i32 n : {21, 17, 4})
    for (PCEffect* e : made)
      if (e && fx.m_apEffects[n] == e) fx.m_apEffects[n] = nullptr;
  for (PCEffect* e : made) delete e;
  fx.m_Enabled = enabled;
  GDI_gpst_CurrentDisplayData = saved;
}

}  // namespace

}  // namespace game_state_test
