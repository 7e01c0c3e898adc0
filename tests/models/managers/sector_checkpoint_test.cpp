// Checkpoint zones: the store when the hero enters (the manager's hand-shake,
// the busy hero, the broadcast, the game state, the factory, the world-change
// state, the hero's stage) and the restart when the level starts (which
// zone places the hero, the sounds, the fade, no hero).
#include "ai/library/ai_control.h"
#include "ai/library/ai_fact.h"
#include "ai/library/ai_obj.h"
#include "engine/world/world.h"
#include "effects/gfx/gfx_effect.h"
#include "models/managers/global/global.h"
#include "models/managers/sector/sector.h"
#include "models/managers/sector_manager/sector_manager.h"
#include "models/runtime/small_model_world.h"
#include "models/hero/tarvek_instance.h"

namespace sector_checkpoint_test {

namespace {

constexpr u32 kHandle = 0x080003ebu, kOnEnter = 0x080003f6u, kOnLeave = 0x080003f7u, kStart = 0x08002824u,
              kOnRemoved = 0x32000f9cu;
constexpr u32 kGameStateKey = 0xcc00008eu, kHeroKey = 0xcc000431u;
constexpr u32 kManagerVars = 0x6E000061u, kManagerModel = 0x6E000062u, kManagerInstance = 0x6E000063u;
constexpr u32 kStateModel = 0x6E000064u, kStateVars = 0x6E000065u, kStateInstance = 0x6E000066u;
constexpr i32 kId = 0x2200b794, kList = 0x2200b526;
constexpr i32 kMainMenuList = 0x0e00016c;
constexpr u16 kScreenFade = 1023;

const MOD_tdst_VarLayout kStateLayout[] = {
    {0, MOD_VarKind::Int, MOD_VarKind::Int, {}, "i_Checkpoint"},
    {164, MOD_VarKind::Int, MOD_VarKind::Int, {}, "i_RestartA"},
    {168, MOD_VarKind::Int, MOD_VarKind::Int, {}, "i_RestartB"},
    {172, MOD_VarKind::Int, MOD_VarKind::Int, {}, "i_RestartValue"},
    {240, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_WorldList"},
    {260, MOD_VarKind::Int, MOD_VarKind::Int, {}, "i_ManagerPresent"},
    {272, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_CheckpointList"},
    {296, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_RunningList"},
};
const MOD_tdst_Model kStateModelLayout = {"GameState", kStateLayout, 8};

u32 W(OBJ_tdst_GameObject* o) { return plat::PtrToWord(o); }

class CheckpointWorld : public smalltest::SmallModelWorld {
 protected:
  void SetUp() override {
    SmallModelWorld::SetUp();
    savedWorld_ = WOR_gpst_CurrentWorld;
    WOR_gpst_CurrentWorld = World();
    extraFiles_.push_back({kGameStateKey, {0, 0, 0, 0}});
    extraFiles_.push_back({SECTORMANAGER_C_ObjectKey, {0, 0, 0, 0}});
    extraFiles_.push_back({kHeroKey, {0, 0, 0, 0}});
    extraWriter_ = [](bigtool::BigFileBuilder& b) {
      aitool::Vars manager, state;
      std::string error;
      EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(SECTORMANAGER_gst_Model), &manager, &error)) << error;
      EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(kStateModelLayout), &state, &error)) << error;
      b.AddFile(kManagerVars, aitool::VarsFile(manager));
      b.AddFile(kManagerModel, aitool::ModelFile({{kManagerVars, ".ova"}}));
      b.AddFile(kManagerInstance, aitool::InstanceFile(kManagerModel, 0));
      b.AddFile(kStateVars, aitool::VarsFile(state));
      b.AddFile(kStateModel, aitool::ModelFile({{kStateVars, ".ova"}}));
      b.AddFile(kStateInstance, aitool::InstanceFile(kStateModel, 0));
      herotest::WriteHero(b);
      WriteGlobalObject(b);
    };
  }
  void TearDown() override {
    WOR_gpst_CurrentWorld = savedWorld_;
    SmallModelWorld::TearDown();
  }

  // Two checkpoint zones (the first is the fixture's object) with the
  // initial words, the manager, the game state, the Global object and the
  // hero in actor slot 0; each zone with a respawn spot of its own.
  void LoadZones(std::map<std::string, std::vector<u32>> initial = {}) {
    initial.try_emplace("ul_OwnerKey", std::vector<u32>{static_cast<u32>(-1)});
    initial.try_emplace("i_Mode", std::vector<u32>{SECTOR_C_ModeCheckpoint});
    initial.try_emplace("i_CheckpointId", std::vector<u32>{static_cast<u32>(kId)});
    initial.try_emplace("ul_WorldListKey", std::vector<u32>{static_cast<u32>(kList)});
    initial.try_emplace("ul_WorldKey", std::vector<u32>{static_cast<u32>(-1)});
    objects_.clear();
    LoadModel(SECTOR_gst_Model, initial,
              {{kHandle, MOD_Native<Sector_HandleMessages>},
               {kOnEnter, MOD_Native<Sector_OnEnter>},
               {kOnLeave, MOD_Native<Sector_OnLeave>},
               {kStart, MOD_Native<Sector_Start>},
               {kOnRemoved, MOD_Native<Sector_OnRemoved>}},
              {0, 0, 0, 0, 0}, 2);
    manager_ = Object(AI_LoadUniverseInstance(kManagerInstance));
    LOA_AddAddress(BIG_KeyToPos(SECTORMANAGER_C_ObjectKey), manager_);
    state_ = Object(AI_LoadUniverseInstance(kStateInstance));
    LOA_AddAddress(BIG_KeyToPos(kGameStateKey), state_);
    LoadGlobalObject();
    hero_ = Object(herotest::LoadHero());
    LOA_AddAddress(BIG_KeyToPos(kHeroKey), hero_);
    AI_EvalFunc_AISetActorSlot_C(hero_, 0);
    AI_EvalFunc_MSGActivate_C(hero_);
    HeroVars()->i_Health = 3;
    HeroVars()->i_Behaviour = 3;
    for (i32 i = 0; i < 2; ++i) {
      spots_[i] = Loose();
      const MATH_tdst_Vector at = {10.0f * static_cast<float>(i + 1), 5.0f, 1.0f};
      AI_EvalFunc_OBJSetPosition_C(spots_[i], &at);
      MOD_SetObjectWord(Zone(i), SECTOR_C_RespawnSpot, W(spots_[i]));
    }
    SetState(0, -1);
  }

  u8* Zone(i32 i) { return objects_[i]->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(); }
  Tarvek_tdst_Vars* HeroVars() { return Tarvek_Vars(hero_->pst_Behaviour->pst_AIInstance.get()); }
  i32 State(u32 at) { return MOD_GetInt(state_->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(), at); }
  void SetState(u32 at, i32 v) { MOD_SetInt(state_->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(), at, v); }
  u8* ManagerVars() { return SectorManager_Vars(manager_->pst_Behaviour->pst_AIInstance); }
  i32 GlobalWord(u32 at) { return MOD_GetInt(global_->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(), at); }

  // A table routine run on a zone as the AI pass runs it.
  int Run(i32 zone, int (*routine)()) {
    AI_gpst_CurrentGameObject = AI_gpst_ApplyGameObject = objects_[zone];
    AI_gpst_CurrentInstance = AI_gpst_ApplyInstance = objects_[zone]->pst_Behaviour->pst_AIInstance;
    return routine();
  }
  AI_tdst_Function* Track(i32 zone, i32 t) {
    return objects_[zone]->pst_Behaviour->pst_AIInstance->apst_Tracks[t].get();
  }
  void SetTrack(i32 zone, i32 t, u32 key) {
    objects_[zone]->pst_Behaviour->pst_AIInstance->apst_Tracks[t] = key ? Function(key) : nullptr;
  }

  // The hero's place.
  MATH_tdst_Vector HeroAt() {
    MATH_tdst_Vector at{};
    AI_EvalFunc_OBJGetPosition_C(hero_, &at);
    return at;
  }
  bool HeroOn(i32 spot) {
    MATH_tdst_Vector a = HeroAt(), b{};
    AI_EvalFunc_OBJGetPosition_C(spots_[spot], &b);
    return a.x == b.x && a.y == b.y && a.z == b.z;
  }

  // The screen fade taken out of the world: "colour in hold out", "" none.
  std::string TakeFade() {
    GFX_tdst_Effect** list = &World()->pst_GFXFixedList;
    GFX_tdst_Effect* fade = GFX_GetEffect(list, kScreenFade);
    if (!fade) return "";
    char text[96];
    std::snprintf(text, sizeof(text), "%d %g %g %g", GFX_GetIntParam(*list, kScreenFade, 25100),
                  GFX_GetFloatParam(*list, kScreenFade, 25000), GFX_GetFloatParam(*list, kScreenFade, 25001),
                  GFX_GetFloatParam(*list, kScreenFade, 25002));
    GFX_Destroy(list, fade);
    return text;
  }

  OBJ_tdst_GameObject* manager_ = nullptr;
  OBJ_tdst_GameObject* state_ = nullptr;
  OBJ_tdst_GameObject* spots_[2] = {};
  WOR_tdst_World* savedWorld_ = nullptr;
};

// ---------------------------------------------------------------------------
// The store.

class CheckpointStore : public CheckpointWorld {
 protected:
  void SetUp() override {
    CheckpointWorld::SetUp();
    LoadZones({{"i_HeroStage", {5}}});
    SetTrack(0, 4, kOnEnter);
  }
  i32 WordA() { return MOD_GetInt(ManagerVars(), SECTORMANAGER_C_SaveStateA); }
  i32 WordB() { return MOD_GetInt(ManagerVars(), SECTORMANAGER_C_SaveStateB); }
  std::vector<std::pair<i32, i32>> HeroBox() {
    std::vector<std::pair<i32, i32>> out;
    for (const AI_tdst_Message& m : Box(hero_)) out.push_back({m.i_Id, m.i_Type});
    return out;
  }
};

// A busy hero (behaviour 21, or not available) holds the store with the
// words at 2 and track 4 running, every turn; once he is free the store
// happens and the words return to 0.
TEST_F(CheckpointStore, WaitsForTheHeroThenStores) {
  // The fixture's world is world 0 of the world table: the broadcast
  // reaches its objects.
  const TAB_tdst_Table savedTable = WOR_gst_WorldTable;
  WOR_gst_WorldTable = TAB_tdst_Table{};
  TAB_KeyTable_Create(&WOR_gst_WorldTable, 4, 1.0f);
  TAB_KeyTable_Add(&WOR_gst_WorldTable, plat::PtrToWord(World()), 0);
  struct Busy {
    const char* name;
    i32 behaviour, health;
  } busy[] = {{"behaviour 21", 21, 3}, {"not available", 3, 0}};
  for (const Busy& b : busy) {
    SCOPED_TRACE(b.name);
    HeroVars()->i_Behaviour = b.behaviour;
    HeroVars()->i_Health = b.health;
    for (int turn = 0; turn < 2; ++turn) {
      ASSERT_EQ(Run(0, Sector_OnEnter), MOD_C_Done);
      EXPECT_EQ(WordA(), 2);
      EXPECT_EQ(WordB(), 2);
      EXPECT_EQ(Track(0, 4), Function(kOnEnter));
      EXPECT_EQ(State(0), -1);
      EXPECT_TRUE(HeroBox().empty());
    }
  }
  HeroVars()->i_Behaviour = 3;
  HeroVars()->i_Health = 3;
  ASSERT_EQ(Run(0, Sector_OnEnter), MOD_C_Done);
  EXPECT_EQ(WordA(), 0);
  EXPECT_EQ(WordB(), 0);
  EXPECT_EQ(Track(0, 4), nullptr);
  EXPECT_EQ(State(0), kId);
  EXPECT_EQ(State(272), kList);
  EXPECT_EQ(GlobalWord(560), 3);
  EXPECT_EQ(HeroBox(), (std::vector<std::pair<i32, i32>>{{7, 1}}));
  EXPECT_EQ(HeroVars()->i_IdleRow, 5);
  TAB_Table_Destroy(&WOR_gst_WorldTable);
  WOR_gst_WorldTable = savedTable;
}

// Words that differ with the first at 0: the zone registers again, the
// words return to 0, its messages are dropped, and nothing is stored.
TEST_F(CheckpointStore, DifferingWordsGiveTheTurnBack) {
  Sector_Manager_RemoveZone(manager_, objects_[0]);
  MOD_SetInt(Zone(0), SECTOR_C_Registered, 0);
  MOD_SetInt(ManagerVars(), SECTORMANAGER_C_SaveStateA, 0);
  MOD_SetInt(ManagerVars(), SECTORMANAGER_C_SaveStateB, 2);
  AI_EvalFunc_MSGActivate_C(objects_[0]);
  Send(objects_[0], 110, 0);
  ASSERT_EQ(Run(0, Sector_OnEnter), MOD_C_Done);
  EXPECT_EQ(WordA(), 0);
  EXPECT_EQ(WordB(), 0);
  EXPECT_EQ(MOD_GetInt(Zone(0), SECTOR_C_Registered), 1);
  EXPECT_EQ(MOD_GetInt(ManagerVars(), SECTORMANAGER_C_ZoneCount), 1);
  EXPECT_TRUE(Box(objects_[0]).empty());
  EXPECT_EQ(Track(0, 4), nullptr);
  EXPECT_EQ(State(0), -1);
  EXPECT_TRUE(HeroBox().empty());
}

// Factory data is dropped only with b_ResetFactory; stage 0 and 11 leave the
// hero's stage alone, 1 and 10 are taken.
TEST_F(CheckpointStore, FactoryResetAndHeroStage) {
  struct Case {
    i32 reset, stage;
    bool kept;
    i32 row;
  } cases[] = {{0, 0, true, 7}, {1, 11, false, 7}, {0, 1, true, 1}, {1, 10, false, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stage);
    {
      MOD_ProcFrame frame(objects_[1]);
      AI_EvalFunc_FACTAttach_C(0x5150);
      AI_EvalFunc_FACTSetInteger_C(9);
    }
    HeroVars()->i_IdleRow = 7;
    MOD_SetInt(Zone(0), SECTOR_C_ResetFactory, c.reset);
    MOD_SetInt(Zone(0), SECTOR_C_HeroStage, c.stage);
    SetTrack(0, 4, kOnEnter);
    ASSERT_EQ(Run(0, Sector_OnEnter), MOD_C_Done);
    MOD_ProcFrame frame(objects_[1]);
    EXPECT_EQ(AI_EvalFunc_FACTFind_C(0x5150) != 0, c.kept);
    EXPECT_EQ(HeroVars()->i_IdleRow, c.row);
  }
}

// ---------------------------------------------------------------------------
// The restart.

class CheckpointRestart : public CheckpointWorld {
 protected:
  void SetUp() override {
    CheckpointWorld::SetUp();
    StartSound();
  }
};

// Whether a zone restarts the level, by the stored id (byte 0), the restart
// flag (byte 164) and b_DefaultCheckpoint; the flags and the game state it
// leaves.
TEST_F(CheckpointRestart, WhichZonePlacesTheHero) {
  struct Case {
    const char* name;
    i32 stored, restarted, isDefault, running;
    bool placed;
    i32 flagA, flagB;
  } cases[] = {
      {"its id", kId, 0, 0, 0, true, 1, 1},
      {"its id after a restart", kId, 1, 0, 0, false, 1, 0},
      {"another id", 77, 0, 1, 0, false, 0, 0},
      {"another id after a restart", 77, 1, 1, 0, false, 1, 0},
      {"none, default of the running list", -1, 0, 1, kList, true, 1, 0},
      {"none, default of another list", -1, 0, 1, 0x1234, true, 0, 1},
      {"none, not a default", -1, 0, 0, 0, false, 0, 0},
      {"none, default after a restart", -1, 1, 1, 0, false, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadZones({{"b_DefaultCheckpoint", {static_cast<u32>(c.isDefault)}}, {"i_RestartValue", {42}}});
    SetState(0, c.stored);
    SetState(164, c.restarted);
    SetState(296, c.running);
    MOD_SetInt(Zone(0), SECTOR_C_StartActive, 1);
    ASSERT_EQ(Run(0, Sector_Start), MOD_C_Done);
    EXPECT_EQ(MOD_GetInt(Zone(0), SECTOR_C_StartActive), 0);
    EXPECT_EQ(HeroOn(0), c.placed);
    EXPECT_EQ(State(164), c.flagA);
    EXPECT_EQ(State(168), c.flagB);
    EXPECT_EQ(State(0), c.placed ? kId : c.stored);
    EXPECT_EQ(State(272), c.placed ? kList : 0);
    EXPECT_EQ(State(172), c.placed ? 42 : 0);
    EXPECT_EQ(State(296), c.placed && c.running == 0 ? kList : c.running);
    // The world list follows only when no list was running yet.
    EXPECT_EQ(State(240), c.placed && c.running == 0 ? kList : 0);
    EXPECT_EQ(TakeFade().empty(), !c.placed);
  }
}

// With no checkpoint stored and two default zones, only the first to start
// places the hero: it stores its own id, which the second does not match.
TEST_F(CheckpointRestart, TheFirstOfTwoDefaultZones) {
  LoadZones({{"b_DefaultCheckpoint", {1}}});
  MOD_SetInt(Zone(1), SECTOR_C_CheckpointId, kId + 1);
  ASSERT_EQ(Run(0, Sector_Start), MOD_C_Done);
  ASSERT_EQ(Run(1, Sector_Start), MOD_C_Done);
  EXPECT_TRUE(HeroOn(0));
  EXPECT_EQ(State(0), kId);
}

// A stored id that no zone of the level has leaves the hero where the level
// put him.
TEST_F(CheckpointRestart, AnUnknownIdLeavesTheHero) {
  LoadZones({{"b_DefaultCheckpoint", {1}}});
  MOD_SetInt(Zone(1), SECTOR_C_CheckpointId, kId + 1);
  SetState(0, kId + 2);
  const MATH_tdst_Vector before = HeroAt();
  ASSERT_EQ(Run(0, Sector_Start), MOD_C_Done);
  ASSERT_EQ(Run(1, Sector_Start), MOD_C_Done);
  const MATH_tdst_Vector after = HeroAt();
  EXPECT_EQ(before.x, after.x);
  EXPECT_EQ(before.y, after.y);
  EXPECT_EQ(before.z, after.z);
  EXPECT_EQ(State(0), kId + 2);
}

// A zone without a spot puts the hero on itself.
TEST_F(CheckpointRestart, NoSpotMeansTheZone) {
  LoadZones();
  MOD_SetObjectWord(Zone(0), SECTOR_C_RespawnSpot, 0);
  const MATH_tdst_Vector at = {-4.0f, 2.0f, 8.0f};
  AI_EvalFunc_OBJSetPosition_C(objects_[0], &at);
  SetState(0, kId);
  ASSERT_EQ(Run(0, Sector_Start), MOD_C_Done);
  EXPECT_EQ(MOD_GetObjectWord(Zone(0), SECTOR_C_RespawnSpot), W(objects_[0]));
  EXPECT_EQ(HeroAt().x, -4.0f);
  EXPECT_EQ(HeroAt().z, 8.0f);
}

// Sounds of modes 1 and 2 play on the zone, other modes set their music
// slot; without a hero the report comes and the sounds and the fade still
// do; in the main menu's world list no fade.
TEST_F(CheckpointRestart, SoundsFadeAndNoHero) {
  struct Case {
    const char* name;
    bool hero;
    i32 running;
    const char* fade;
  } cases[] = {
      {"hero", true, kList, "-16777216 0 0.5 0.5"},
      {"no hero", false, kList, "-16777216 0 0.5 0.5"},
      {"main menu", true, kMainMenuList, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadZones({{"snd_Restart", {smalltest::kSoundA, smalltest::kSoundB, 0, smalltest::kSoundC, 0}}});
    const i32 modes[] = {2, 5, 1, 4, 0};
    for (i32 i = 0; i < 5; ++i) MOD_SetInt(Zone(0), SECTOR_C_SoundModes + 4 * static_cast<u32>(i), modes[i]);
    if (!c.hero) AI_EvalFunc_AISetActorSlot_C(nullptr, 0);
    SetState(0, kId);
    SetState(296, c.running);
    calls_.Clear();
    Played();
    ASSERT_EQ(Run(0, Sector_Start), MOD_C_Done);
    EXPECT_EQ(HeroOn(0), c.hero);
    const std::vector<std::string> reports = calls_.Named("AIC_ReportError");
    const bool reported = std::find_if(reports.begin(), reports.end(), [](const std::string& r) {
                            return r.find("AI Error: No Main Actor Available") != std::string::npos;
                          }) != reports.end();
    EXPECT_EQ(reported, !c.hero);
    EXPECT_EQ(Played().size(), 1u);
    const u32 sounds = SECTOR_C_RestartSounds + 4;
    EXPECT_EQ(CMusicManager::GetInstance()->GetTrack(5), MOD_GetObjectWord(Zone(0), sounds + 4));
    EXPECT_EQ(CMusicManager::GetInstance()->GetTrack(4), MOD_GetObjectWord(Zone(0), sounds + 12));
    EXPECT_NE(MOD_GetObjectWord(Zone(0), sounds + 4), MOD_GetObjectWord(Zone(0), sounds + 12));
    EXPECT_EQ(TakeFade(), c.fade);
  }
}

}  // namespace

}  // namespace sector_checkpoint_test
