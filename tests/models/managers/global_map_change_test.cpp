// The Global model's map change across its seams: the request, the wait on
// track 2, the restart in place or on another map, and the end actions.
#include "ai/interp/ai.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_gfx.h"
#include "ai/library/ai_time.h"
#include "base/loader/loader.h"
#include "engine/world/world.h"
#include "frontend/video/video.h"
#include "gfx/pcrender/pc_effect_mgr.h"
#include "models/managers/global_world.h"

namespace global_map_change_test {

namespace {

constexpr u32 kSpecialWorld = 0x33000677u;
// The object whose world the hero joins on a restart.
constexpr u32 kRestartAnchor = 0xBB0000DDu;

class GlobalMapChange : public globaltest::GlobalWorld {
 protected:
  std::vector<u32> ExtraKeys() override {
    std::vector<u32> keys = GlobalWorld::ExtraKeys();
    keys.push_back(kSpecialWorld);
    keys.push_back(kRestartAnchor);
    return keys;
  }
  void SetUp() override {
    GlobalWorld::SetUp();
    WOR_gpst_CurrentWorld = World();
    G()->mf_MapChangeTime = -1.0f;
    G()->mi_RestartCinematic = -1;
    SetGameState(GLOBAL_C_GsCurrentMap, 0x3e000001);
    SetGameState(GLOBAL_C_GsReinitRequest, 0);
    SetGameState(GLOBAL_C_GsMapRequestState, 0);
    SetGameState(GLOBAL_C_GsRequestedMap, 0x3e000001);
    AI_EvalFunc_MSGActivate_C(menu_);
    menu_->ul_StatusFlags |= modtest::kActiveInWorld;
    VIDEO_gst_State.loadRequested = 0;
    VIDEO_gst_State.fileName[0] = 0;
    WOR_gb_ResetRequest = 0;
    calls_.Clear();
  }
  void TearDown() override {
    VIDEO_gst_State.loadRequested = 0;
    VIDEO_gst_State.playing = 0;
    AI_EvalFunc_AIClearActorSlot_C(1);
    WOR_gb_ResetRequest = 0;
    GlobalWorld::TearDown();
  }
  AI_tdst_Function* GlobalTrack(i32 t) { return global_->pst_Behaviour->pst_AIInstance->apst_Tracks[t].get(); }
  // The map-change function run on track 2 with a node slot of its own.
  int MapChange(i32* slot) {
    i32* saved = AI_gpi_CurrentNodeSlot;
    AI_gpi_CurrentNodeSlot = slot;
    const int r = RunOnTrack(global_, 2, Global_fn_MapChange);
    AI_gpi_CurrentNodeSlot = saved;
    return r;
  }
};

// The request: map and entry recorded, the interface told (message 111) and
// switched off, the world frozen but the Global object running, the black
// fade, track 2 on the map-change function, which answers 0, 1000, 1000;
// the restart wakes the world again.
TEST_F(GlobalMapChange, ChangeMapRecordsFreezesFadesAndWaits) {
  // The fixture's world is world 0 of the world table.
  const TAB_tdst_Table savedTable = WOR_gst_WorldTable;
  WOR_gst_WorldTable = TAB_tdst_Table{};
  TAB_KeyTable_Create(&WOR_gst_WorldTable, 4, 1.0f);
  TAB_KeyTable_Add(&WOR_gst_WorldTable, plat::PtrToWord(World()), 0);
  ASSERT_TRUE(hero_->ul_StatusFlags & OBJ_C_StatusFlag_Active);
  Global_ChangeMap(global_, 0x3e000002, 7);
  EXPECT_TRUE(hero_->ul_StatusFlags & OBJ_C_StatusFlag_TempDeactivated);
  EXPECT_FALSE(hero_->ul_StatusFlags & OBJ_C_StatusFlag_Active);
  EXPECT_TRUE(global_->ul_StatusFlags & OBJ_C_StatusFlag_Active);
  // Black over everything, faded in over half a second and held.
  EXPECT_EQ(AI_GFXGetInt(13, 25100), static_cast<i32>(0xff000000u));
  EXPECT_EQ(AI_EvalFunc_GFXGetFloat_C(global_, 13, 25000), 0.5f);
  EXPECT_EQ(AI_EvalFunc_GFXGetFloat_C(global_, 13, 25001), 1000000.0f);
  EXPECT_EQ(GameState(GLOBAL_C_GsTargetMap), 0x3e000002);
  EXPECT_EQ(GameState(GLOBAL_C_GsMapEntry), 7);
  AI_tdst_MessageBox* box = AI_MessageBoxOf(menu_);
  ASSERT_NE(box, nullptr);
  ASSERT_GE(box->i_Count, 1);
  EXPECT_EQ(box->ast_Messages[box->i_Count - 1].i_Id, 111);
  EXPECT_EQ(box->ast_Messages[box->i_Count - 1].pst_Sender.get(), global_);
  EXPECT_EQ(calls_.Named("GameInterfaceManager_Deactivate").size(), 1u);
  EXPECT_EQ(G()->mf_MapChangeTime, AI_EvalFunc_TIMEGet_C());
  EXPECT_EQ(GlobalTrack(2), Function(globaltest::kMapChange));
  EXPECT_EQ(global_->ul_StatusFlags & OBJ_C_StatusFlag_TempDeactivated, 0u);
  i32 slot = -1;
  EXPECT_EQ(MapChange(&slot), 0);
  EXPECT_EQ(slot, 1);
  EXPECT_EQ(MapChange(&slot), 1000);
  EXPECT_EQ(G()->mf_MapChangeTime, -1.0f);
  // The fade turned another colour meanwhile: the restart makes it black.
  AI_EvalFunc_GFXSetInt_C(global_, 13, 25100, 0x00ffffff);
  slot = -1;
  EXPECT_EQ(MapChange(&slot), 1000);
  EXPECT_EQ(AI_GFXGetInt(13, 25100), static_cast<i32>(0xff000000u));
  EXPECT_EQ(GlobalTrack(2), Function(globaltest::kUpdateInput));
  // Another map: asked for with state 3.
  EXPECT_EQ(GameState(GLOBAL_C_GsRequestedMap), 0x3e000002);
  EXPECT_EQ(GameState(GLOBAL_C_GsMapRequestState), 3);
  EXPECT_EQ(GameState(GLOBAL_C_GsReinitRequest), 0);
  EXPECT_TRUE(hero_->ul_StatusFlags & OBJ_C_StatusFlag_Active);
  EXPECT_FALSE(hero_->ul_StatusFlags & OBJ_C_StatusFlag_TempDeactivated);
  TAB_Table_Destroy(&WOR_gst_WorldTable);
  WOR_gst_WorldTable = savedTable;
}

// Reloading the current map changes to the target map and entry the game
// state holds; with the target the current map the restart re-initialises
// in place and asks for no map.
TEST_F(GlobalMapChange, ReloadingTheCurrentMapReinitialisesInPlace) {
  SetGameState(GLOBAL_C_GsTargetMap, 0x3e000001);
  SetGameState(GLOBAL_C_GsMapEntry, 3);
  Global_ReloadCurrentMap(global_);
  EXPECT_EQ(GameState(GLOBAL_C_GsTargetMap), 0x3e000001);
  EXPECT_EQ(GameState(GLOBAL_C_GsMapEntry), 3);
  EXPECT_EQ(G()->mf_MapChangeTime, AI_EvalFunc_TIMEGet_C());
  i32 slot = -1;
  EXPECT_EQ(MapChange(&slot), 0);
  EXPECT_EQ(MapChange(&slot), 1000);
  slot = -1;
  EXPECT_EQ(MapChange(&slot), 1000);
  EXPECT_EQ(GameState(GLOBAL_C_GsReinitRequest), 1);
  EXPECT_EQ(GameState(GLOBAL_C_GsMapRequestState), 0);
  EXPECT_EQ(GameState(GLOBAL_C_GsRequestedMap), 0x3e000001);
}

// The restart: the same map or -1 re-initialises in place; another map is
// requested, the companion moved to its world, a cinematic asked for when
// one is set.
TEST_F(GlobalMapChange, RestartInPlaceOrOnAnotherMap) {
  const struct {
    i32 target, cinematic;
    i32 reinit, requested, state;
    const char* video;
  } cases[] = {
      {0x3e000001, -1, 1, 0x3e000001, 0, ""},
      {-1, 4, 1, 0x3e000001, 0, ""},
      {0x3e000002, -1, 0, 0x3e000002, 3, ""},
      {0x3e000002, 4, 0, 0x3e000002, 3, "Cine_004.int"},
  };
  WOR_tdst_World* special = WOR_World_New();
  WOR_World_Init(special, 8, true);
  LOA_AddAddress(BIG_KeyToPos(kSpecialWorld), special);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    OBJ_tdst_GameObject* companion = Loose();
    companion->pst_World = World();
    AI_EvalFunc_AISetActorSlot_C(companion, 1);
    SetGameState(GLOBAL_C_GsTargetMap, c.target);
    SetGameState(GLOBAL_C_GsReinitRequest, 0);
    SetGameState(GLOBAL_C_GsRequestedMap, 0x3e000001);
    SetGameState(GLOBAL_C_GsMapRequestState, 0);
    G()->mi_RestartCinematic = c.cinematic;
    VIDEO_gst_State.fileName[0] = 0;
    Global_RestartFromCheckpoint(global_);
    EXPECT_EQ(GameState(GLOBAL_C_GsReinitRequest), c.reinit);
    EXPECT_EQ(GameState(GLOBAL_C_GsRequestedMap), c.requested);
    EXPECT_EQ(GameState(GLOBAL_C_GsMapRequestState), c.state);
    EXPECT_STREQ(VIDEO_gst_State.fileName, c.video);
    // The companion goes to the other map's world only.
    EXPECT_EQ(companion->pst_World.get(), c.reinit ? World() : special);
    companion->pst_World = nullptr;
  }
  LOA_DeleteAddress(special);
  WOR_FreeWorld(special);
}

// A restart from a checkpoint resets the hero (alive, detached, in plain
// movement, in the anchor object's world) and takes every effect of the
// world's dynamic and third lists and the full-screen effects 17 and 4 away.
TEST_F(GlobalMapChange, RestartResetsTheHeroAndTheScreenEffects) {
  WOR_tdst_World* anchorWorld = WOR_World_New();
  WOR_World_Init(anchorWorld, 8, true);
  OBJ_tdst_GameObject* anchor = Loose();
  anchor->pst_World = anchorWorld;
  Bind(kRestartAnchor, anchor);
  WOR_gi_LoadCounter = FreshLoadCounter();
  PCEffectMgr& fx = PCEffectMgr::Get();
  const u32 enabled = fx.m_Enabled;
  PCEffect* made[2] = {};
  if (!fx.m_apEffects[17]) fx.m_apEffects[17] = made[0] = new PCEffectNull(&fx);
  if (!fx.m_apEffects[4]) fx.m_apEffects[4] = made[1] = new PCEffectNull(&fx);
  for (bool inSlot : {true, false}) {
    SCOPED_TRACE(inSlot);
    AI_EvalFunc_AISetActorSlot_C(inSlot ? hero_ : nullptr, 0);
    Tarvek_tdst_Vars* h = Vars();
    h->b_Dead = 1;
    h->i_Behaviour = 21;
    h->i_SubState = 2101;
    OBJ_tdst_GameObject* father = Loose();
    AI_EvalFunc_OBJSetFather_C(hero_, father);
    hero_->pst_World = World();
    AI_EvalFunc_GFXCreate_C(global_, 1);
    AI_EvalFunc_GFXCreateThird_C(global_, 1);
    const bool haveEffects = World()->pst_GFXList != nullptr && World()->pst_GFXLateList != nullptr;
    EXPECT_TRUE(haveEffects);
    PCEffect_Enable(17, true);
    PCEffect_Enable(4, true);
    SetGameState(GLOBAL_C_GsTargetMap, -1);
    Global_RestartFromCheckpoint(global_);
    EXPECT_EQ(World()->pst_GFXList, nullptr);
    EXPECT_EQ(World()->pst_GFXLateList, nullptr);
    EXPECT_EQ(PCEffect_IsEnabled(17), 0);
    EXPECT_EQ(PCEffect_IsEnabled(4), 0);
    // The hero only when he holds actor slot 0.
    EXPECT_EQ(h->b_Dead, inSlot ? 0 : 1);
    EXPECT_EQ(h->i_Behaviour, inSlot ? 3 : 21);
    EXPECT_EQ(AI_EvalFunc_OBJGetFather_C(hero_), inSlot ? nullptr : father);
    EXPECT_EQ(hero_->pst_World.get(), inSlot ? anchorWorld : World());
    AI_EvalFunc_OBJDetachFather_C(hero_);
    hero_->pst_World = World();
  }
  for (i32 n : {17, 4})
    for (PCEffect* e : made)
      if (e && fx.m_apEffects[n] == e) fx.m_apEffects[n] = nullptr;
  for (PCEffect* e : made) delete e;
  fx.m_Enabled = enabled;
  anchor->pst_World = nullptr;
  LOA_DeleteAddress(anchor);
  WOR_FreeWorld(anchorWorld);
}

// End actions: 1 changes to the end map, 2 asks for the end video, 3 fades
// to black and notes the time, others do nothing.
TEST_F(GlobalMapChange, EndActions) {
  G()->mi_EndActionMap = 0x3e000005;
  G()->mf_EndFadeTime = -1.0f;
  G()->mi_EndAction = 2;
  Global_RunEndAction(global_);
  EXPECT_STREQ(VIDEO_gst_State.fileName, "e3_end.int");
  EXPECT_EQ(VIDEO_gst_State.loadRequested, 1);
  EXPECT_EQ(GlobalTrack(2), nullptr);
  G()->mi_EndAction = 7;
  Global_RunEndAction(global_);
  EXPECT_EQ(G()->mf_MapChangeTime, -1.0f);
  EXPECT_EQ(G()->mf_EndFadeTime, -1.0f);
  G()->mi_EndAction = 3;
  Global_RunEndAction(global_);
  EXPECT_EQ(G()->mf_EndFadeTime, AI_EvalFunc_TIMEGet_C());
  EXPECT_EQ(G()->mf_MapChangeTime, -1.0f);
  // Its own black fade: in over half a second, held 100000 s (the map
  // change's holds ten times longer).
  EXPECT_EQ(AI_GFXGetInt(13, 25100), static_cast<i32>(0xff000000u));
  EXPECT_EQ(AI_EvalFunc_GFXGetFloat_C(global_, 13, 25000), 0.5f);
  EXPECT_EQ(AI_EvalFunc_GFXGetFloat_C(global_, 13, 25001), 100000.0f);
  G()->mi_EndAction = 1;
  Global_RunEndAction(global_);
  EXPECT_EQ(GameState(GLOBAL_C_GsTargetMap), 0x3e000005);
  EXPECT_EQ(GameState(GLOBAL_C_GsMapEntry), -1);
  EXPECT_EQ(GlobalTrack(2), Function(globaltest::kMapChange));
}

}  // namespace

}  // namespace global_map_change_test
