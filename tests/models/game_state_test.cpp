// The game-state object's map loading and the map zones: the first map, the
// request states, the factory reset of the main-menu map, keys the bigfile
// does not hold, the screen effects reset, and the start point.
#include "ai/interp/ai_factory.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_fact.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_world.h"
#include "engine/world/world.h"
#include "models/game_state/game_state.h"
#include "small_model_world.h"
#include "track_run.h"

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
  }
  void TearDown() override {
    WOR_gb_ResetRequest = 0;
    SmallModelWorld::TearDown();
  }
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

// The first run loads the first map: no re-initialisation, the state 0.
TEST_F(MapLoading, TheFirstRunLoadsTheFirstMap) {
  EXPECT_EQ(Run(), MOD_C_Done);
  EXPECT_EQ(Get(GAMESTATE_C_CurrentMap), GAMESTATE_C_FirstMap);
  EXPECT_EQ(Get(GAMESTATE_C_RequestedMap), GAMESTATE_C_FirstMap);
  EXPECT_EQ(WOR_gb_ResetRequest, 0);
  EXPECT_EQ(Get(GAMESTATE_C_MapRequestState), 0);
  // Nothing more to do.
  EXPECT_EQ(Run(), MOD_C_Done);
  EXPECT_EQ(WOR_gb_ResetRequest, 0);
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
    }
    EXPECT_EQ(Run(), static_cast<int>(AI_C_StopPass));
    EXPECT_EQ(Get(GAMESTATE_C_CurrentMap), kOtherMap);
    EXPECT_EQ(Get(GAMESTATE_C_MapRequestState), 0);
    EXPECT_EQ(WOR_gb_ResetRequest, 1);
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
// and saves): an error line, nothing loaded, no re-initialisation, no
// request left pending.
TEST_F(MapLoading, AMapTheBigfileLacksLoadsNothing) {
  At(GAMESTATE_C_FirstMap);
  Set(GAMESTATE_C_RequestedMap, kMissingMap);
  Set(GAMESTATE_C_MapRequestState, 3);
  EXPECT_EQ(Run(), MOD_C_Done);
  EXPECT_EQ(WOR_gb_ResetRequest, 0);
  EXPECT_EQ(Get(GAMESTATE_C_MapRequestState), 0);
  for (i32 i = 0; i < 5; ++i) EXPECT_EQ(Run(), MOD_C_Done);
  EXPECT_EQ(Get(GAMESTATE_C_MapRequestState), 0);
  EXPECT_EQ(WOR_gb_ResetRequest, 0);
}

// A cinematic asked for with the load plays once and is cleared.
TEST_F(MapLoading, TheLoadCinematicIsPlayedOnce) {
  At(GAMESTATE_C_FirstMap);
  Set(GAMESTATE_C_RequestedMap, kOtherMap);
  Set(GAMESTATE_C_MapRequestState, 3);
  Set(GAMESTATE_C_LoadCinematic, 12);
  Set(GAMESTATE_C_TargetMap, kOtherMap);
  Set(GAMESTATE_C_MapCounter, 9);
  Run();
  EXPECT_EQ(Get(GAMESTATE_C_LoadCinematic), -1);
  EXPECT_EQ(Get(GAMESTATE_C_MapCounter), 0);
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
    const MATH_tdst_Vector at{4.0f, 5.0f, 6.0f};
    AI_EvalFunc_OBJSetPosition_C(point_, &at);
    // The game state's entry is the start point's own variable 0 of the
    // other instance: both instances share the layout.
    MOD_SetInt(instances_[1]->pc_VarsBuffer.get(), 0, c.entry);
    MOD_SetInt(instances_[0]->pc_VarsBuffer.get(), 0, c.enabled);
    AI_EvalFunc_OBJDeactivate_C(point_, 0);
    RunOnTrack(point_, 0, IO_ActorStartPoint_fn_Init);
    MATH_tdst_Vector now{};
    AI_EvalFunc_OBJGetPosition_C(actor, &now);
    EXPECT_EQ(now.x == 4.0f && now.z == 6.0f, c.placed);
    EXPECT_TRUE(point_->ul_StatusFlags & OBJ_C_StatusFlag_Disabled);
  }
}

}  // namespace

}  // namespace game_state_test
