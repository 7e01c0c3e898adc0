// The sector manager: its start-up, the registries of objects, zones and
// listeners, and the per-frame enter and leave messages to the zones and
// the listeners.
#include "ai/library/ai_control.h"
#include "models/managers/sector/sector.h"
#include "models/managers/sector_manager/sector_manager.h"
#include "models/runtime/small_model_world.h"

namespace sector_manager_test {

namespace {

constexpr u32 kDrain = 0x080003cdu, kStart = 0x080003d0u, kUpdate = 0x080003d1u, kInit = 0x08002827u,
              kSetup = 0x08002828u, kOnRemoved = 0x32002f98u;
constexpr u32 kGameStateKey = 0xcc00008eu;
constexpr u32 kSectorVars = 0x6E000041u, kZoneInstance = 0x6E000050u;
constexpr u32 kOtherModel = 0x6E000042u, kOtherInstance = 0x6E000043u;
constexpr u32 kStateModel = 0x6E000044u, kStateVars = 0x6E000045u, kStateInstance = 0x6E000046u;
constexpr i32 kZones = 8;

// The game-state object's manager-present flag.
const MOD_tdst_VarLayout kStateLayout[] = {{260, MOD_VarKind::Int, MOD_VarKind::Int, {}, "i_ManagerPresent"}};
const MOD_tdst_Model kStateModelLayout = {"GameState", kStateLayout, 1};

u32 W(OBJ_tdst_GameObject* o) { return plat::PtrToWord(o); }

struct Sent {
  i32 id, type, value;
  OBJ_tdst_GameObject* object;
  bool operator==(const Sent&) const = default;
};
void PrintTo(const Sent& s, std::ostream* os) {
  *os << "{" << s.id << ", " << s.type << ", " << s.value << ", " << s.object << "}";
}

class SectorManagerWorld : public smalltest::SmallModelWorld {
 protected:
  void SetUp() override {
    SmallModelWorld::SetUp();
    extraFiles_.push_back({kGameStateKey, {0, 0, 0, 0}});
    extraWriter_ = [](bigtool::BigFileBuilder& b) {
      aitool::Vars zone, state;
      std::string error;
      EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(SECTOR_gst_Model), &zone, &error)) << error;
      EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(kStateModelLayout), &state, &error)) << error;
      b.AddFile(kSectorVars, aitool::VarsFile(zone));
      b.AddFile(SECTOR_C_ModelKey, aitool::ModelFile({{kSectorVars, ".ova"}}));
      b.AddFile(kOtherModel, aitool::ModelFile({{kSectorVars, ".ova"}}));
      for (i32 i = 0; i < kZones; ++i)
        b.AddFile(kZoneInstance + static_cast<u32>(i), aitool::InstanceFile(SECTOR_C_ModelKey, 0));
      b.AddFile(kOtherInstance, aitool::InstanceFile(kOtherModel, 0));
      b.AddFile(kStateVars, aitool::VarsFile(state));
      b.AddFile(kStateModel, aitool::ModelFile({{kStateVars, ".ova"}}));
      b.AddFile(kStateInstance, aitool::InstanceFile(kStateModel, 0));
    };
  }

  // The manager running the routines of `tracks`, b_UpdateOn as given; the
  // zones (ids 100 + i, the last of another model), the game state, the
  // hero and the companion (absent until Companion()).
  void LoadManager(const u32 (&tracks)[5], u32 updateOn = 1) {
    LoadModel(SECTORMANAGER_gst_Model, {{"b_UpdateOn", {updateOn}}},
              {{kDrain, MOD_Native<Sector_Manager_DrainMessages>},
               {kStart, MOD_Native<Sector_Manager_Start>},
               {kUpdate, MOD_Native<Sector_Manager_Update>},
               {kInit, MOD_Native<Sector_Manager_Init>},
               {kSetup, MOD_Native<Sector_Manager_Setup>},
               {kOnRemoved, MOD_Native<Sector_Manager_OnRemoved>}},
              tracks);
    manager_ = hero_;
    manager_->ul_StatusFlags |= OBJ_C_StatusFlag_Active;
    for (i32 i = 0; i < kZones; ++i) {
      AI_tdst_Instance* inst = AI_LoadUniverseInstance(i + 1 < kZones ? kZoneInstance + static_cast<u32>(i)
                                                                       : kOtherInstance);
      ASSERT_NE(inst, nullptr);
      OBJ_tdst_GameObject* z = Object(inst);
      z->ul_StatusFlags |= OBJ_C_StatusFlag_Active;
      Place(z, {10.0f * static_cast<float>(i), 0, 0});
      z->pst_BV->st_Min = {-1, -1, -1};
      z->pst_BV->st_Max = {1, 1, 1};
      MOD_SetInt(Sector_Vars(inst), SECTOR_C_SectorId, 100 + i);
      zones_.push_back(z);
    }
    state_ = Object(AI_LoadUniverseInstance(kStateInstance));
    LOA_AddAddress(BIG_KeyToPos(kGameStateKey), state_);
    theHero_ = Loose();
    theHero_->ul_StatusFlags |= modtest::kActiveInWorld | OBJ_C_StatusFlag_Active;
    Place(theHero_, {-50, 0, 0});
    OBJ_gpst_MainActor = theHero_;
    companion_ = Loose();
    companion_->ul_StatusFlags |= modtest::kActiveInWorld | OBJ_C_StatusFlag_Active;
    Place(companion_, {-50, 0, 0});
    for (auto*& l : listeners_) {
      l = Loose();
      l->ul_StatusFlags |= modtest::kActiveInWorld;
    }
  }

  void Place(OBJ_tdst_GameObject* o, MATH_tdst_Vector at) { OBJ_pst_GetAbsoluteMatrix(o)->T = at; }
  // Into zone i's volume.
  void Into(OBJ_tdst_GameObject* o, i32 zone) { Place(o, {10.0f * static_cast<float>(zone) + 0.5f, 0, 0}); }
  void Companion() { OBJ_gpst_SpecialActor = companion_; }

  // The manager's variables through typed access.
  u8* Buf() { return SectorManager_Vars(Instance()); }
  i32 Int(u32 at) { return MOD_GetInt(Buf(), at); }
  void SetInt(u32 at, i32 v) { MOD_SetInt(Buf(), at, v); }
  u32 At(u32 table, i32 i) { return static_cast<u32>(MOD_GetInt(Buf(), table + 4 * static_cast<u32>(i))); }
  void SetAt(u32 table, i32 i, u32 w) { MOD_SetInt(Buf(), table + 4 * static_cast<u32>(i), static_cast<i32>(w)); }
  // Zone i's sector id and ignore mask.
  void SetZoneInt(i32 i, u32 at, i32 v) {
    MOD_SetInt(Sector_Vars(zones_[static_cast<size_t>(i)]->pst_Behaviour->pst_AIInstance), at, v);
  }
  i32 Present() { return MOD_GetInt(state_->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(), 260); }

  static std::vector<Sent> Taken(OBJ_tdst_GameObject* o) {
    std::vector<Sent> out;
    for (const AI_tdst_Message& m : Box(o)) out.push_back({m.i_Id, m.i_Type, m.i_Value, m.pst_Object.get()});
    return out;
  }
  // The messages of every zone and of listener 0 since the last call, as
  // "zone index: message" and "L: message".
  std::vector<std::string> Traffic() {
    std::vector<std::string> out;
    for (size_t i = 0; i < zones_.size(); ++i)
      for (const AI_tdst_Message& m : Box(zones_[i])) {
        EXPECT_EQ(m.pst_Sender.get(), manager_);
        const char* who = m.pst_Object.get() == theHero_ ? "hero" : m.pst_Object.get() == companion_ ? "companion"
                          : m.pst_Object.get()                                             ? "?"
                                                                                           : "none";
        out.push_back(std::to_string(i) + ": " + std::to_string(m.i_Id) + " " + who);
      }
    for (const AI_tdst_Message& m : Box(listeners_[0])) {
      EXPECT_EQ(m.pst_Sender.get(), manager_);
      EXPECT_EQ(m.i_Id, 2);
      out.push_back("L: " + std::to_string(m.i_Type) + " " + std::to_string(m.i_Value));
    }
    return out;
  }

  OBJ_tdst_GameObject* manager_ = nullptr;
  OBJ_tdst_GameObject* state_ = nullptr;
  OBJ_tdst_GameObject* theHero_ = nullptr;
  OBJ_tdst_GameObject* companion_ = nullptr;
  OBJ_tdst_GameObject* listeners_[4] = {};
  std::vector<OBJ_tdst_GameObject*> zones_;
};

using Strings = std::vector<std::string>;

// ---------------------------------------------------------------------------
// Start-up and removal.

class SectorManagerStart : public SectorManagerWorld {};

// Init clears the three tables (not the counts), turns the message box on,
// sets priority 0 and the game-state flag; Setup puts the drain on track 0
// and the removal reflex on the manager; Start runs the update on its track.
TEST_F(SectorManagerStart, InitSetupAndStartPrepareTheManager) {
  LoadManager({kInit, kSetup, kStart, 0, 0});
  manager_->pst_Behaviour->uc_AIPriority = 50;
  SetInt(SECTORMANAGER_C_ZoneCount, 3);
  SetInt(SECTORMANAGER_C_ObjectCount, 2);
  for (i32 i : {0, 74}) {
    SetAt(SECTORMANAGER_C_ZoneInside, i, 1);
    SetAt(SECTORMANAGER_C_Zones, i, W(zones_[0]));
  }
  for (i32 i : {0, 4}) SetAt(SECTORMANAGER_C_Objects, i, W(theHero_));
  SetAt(SECTORMANAGER_C_Listeners, 1, W(listeners_[0]));
  Step();
  for (i32 i : {0, 74}) {
    EXPECT_EQ(static_cast<i32>(At(SECTORMANAGER_C_ZoneInside, i)), 0);
    EXPECT_EQ(At(SECTORMANAGER_C_Zones, i), 0u);
  }
  for (i32 i : {0, 4}) EXPECT_EQ(At(SECTORMANAGER_C_Objects, i), 0u);
  EXPECT_EQ(MOD_Object(At(SECTORMANAGER_C_Listeners, 1)), listeners_[0]);
  EXPECT_EQ(Int(SECTORMANAGER_C_ZoneCount), 3);
  EXPECT_EQ(Int(SECTORMANAGER_C_ObjectCount), 2);
  EXPECT_EQ(manager_->pst_Behaviour->uc_AIPriority, 0);
  EXPECT_NE(AI_MessageBoxOf(manager_), nullptr);
  EXPECT_EQ(Present(), 1);
  EXPECT_EQ(Instance()->apst_Tracks[0].get(), Function(kDrain));
  EXPECT_EQ(Instance()->apst_Tracks[2].get(), Function(kUpdate));
  ASSERT_EQ(Instance()->l_NbReflexEntries, 1);
  const AI_tdst_ReflexEntry& reflex = Instance()->pst_ReflexEntries.get()[0];
  EXPECT_EQ(reflex.pst_Function.get(), Function(kOnRemoved));
  EXPECT_EQ(reflex.l_Event, 6);
  EXPECT_EQ(reflex.pst_Object.get(), manager_);
}

TEST_F(SectorManagerStart, WithTheUpdateOffStartEndsItsTrack) {
  LoadManager({0, 0, kStart, 0, 0}, 0);
  Step();
  EXPECT_EQ(Instance()->apst_Tracks[2].get(), nullptr);
}

TEST_F(SectorManagerStart, RemovalClearsTheFlag) {
  LoadManager({kInit, kOnRemoved, 0, 0, 0});
  Step();  // Init sets the flag, then the removal reflex's routine clears it
  EXPECT_EQ(Present(), 0);
}

TEST_F(SectorManagerStart, TheDrainEmptiesTheBox) {
  LoadManager({kDrain, 0, 0, 0, 0});
  for (i32 i = 0; i < 5; ++i) Send(manager_, 7, i);
  ASSERT_EQ(AI_EvalFunc_MSGGetNumber_C(manager_), 5);
  Step();
  EXPECT_EQ(AI_EvalFunc_MSGGetNumber_C(manager_), 0);
}

// ---------------------------------------------------------------------------
// The registries.

class SectorManagerLists : public SectorManagerWorld {
 protected:
  void SetUp() override {
    SectorManagerWorld::SetUp();
    LoadManager({0, 0, 0, 0, 0});
  }
  std::vector<u32> Objects() {
    std::vector<u32> out;
    for (i32 i = 0; i < SECTORMANAGER_C_MaxObjects; ++i) out.push_back(At(SECTORMANAGER_C_Objects, i));
    return out;
  }
};

// Objects take the first free slot; the count follows; a listed object or
// a sixth one is refused; removal moves the last counted entry down.
TEST_F(SectorManagerLists, ObjectsAreAddedOnceAndRemovedByMovingTheLast) {
  OBJ_tdst_GameObject* o[6];
  for (auto*& x : o) x = Loose();
  for (i32 i = 0; i < 5; ++i) Sector_Manager_AddObject(manager_, o[i]);
  Sector_Manager_AddObject(manager_, o[5]);
  Sector_Manager_AddObject(manager_, o[2]);
  Sector_Manager_AddObject(manager_, nullptr);
  EXPECT_EQ(Int(SECTORMANAGER_C_ObjectCount), 5);
  EXPECT_EQ(calls_.Named("AIC_ReportError"),
            (Strings{"AIC_ReportError The {Sector_Manager} is FULL. No more IO can be added",
                     "AIC_ReportError The object already exist in {Sector_Manager} " + std::to_string(W(o[2]))}));
  EXPECT_EQ(Objects(), (std::vector<u32>{W(o[0]), W(o[1]), W(o[2]), W(o[3]), W(o[4])}));

  struct Case {
    OBJ_tdst_GameObject* removed;
    i32 count;
    std::vector<u32> objects;
  } cases[] = {
      {o[1], 4, {W(o[0]), W(o[4]), W(o[2]), W(o[3]), 0}},  // index 1 < 4: index 4 moves to 1
      {o[5], 4, {W(o[0]), W(o[4]), W(o[2]), W(o[3]), 0}},  // not listed
      {nullptr, 4, {W(o[0]), W(o[4]), W(o[2]), W(o[3]), 0}},
      {o[3], 3, {W(o[0]), W(o[4]), W(o[2]), 0, 0}},  // the last counted: cleared in place
      {o[0], 2, {W(o[2]), W(o[4]), 0, 0, 0}},
  };
  for (const Case& c : cases) {
    Sector_Manager_RemoveObject(manager_, c.removed);
    EXPECT_EQ(Int(SECTORMANAGER_C_ObjectCount), c.count);
    EXPECT_EQ(Objects(), c.objects);
  }
  // The freed slot is filled first again.
  Sector_Manager_AddObject(manager_, o[5]);
  EXPECT_EQ(Objects(), (std::vector<u32>{W(o[2]), W(o[4]), W(o[5]), 0, 0}));
  EXPECT_EQ(Int(SECTORMANAGER_C_ObjectCount), 3);
}

// An actor code names whoever fills the slot: adding the hero again is
// refused while the slot holds code 1 and the hero exists.
TEST_F(SectorManagerLists, ActorCodesNameTheActors) {
  SetAt(SECTORMANAGER_C_Objects, 0, 1);
  SetInt(SECTORMANAGER_C_ObjectCount, 1);
  Sector_Manager_AddObject(manager_, theHero_);
  EXPECT_EQ(Objects(), (std::vector<u32>{1, 0, 0, 0, 0}));
  Sector_Manager_RemoveObject(manager_, theHero_);
  EXPECT_EQ(Objects(), (std::vector<u32>{0, 0, 0, 0, 0}));
  EXPECT_EQ(Int(SECTORMANAGER_C_ObjectCount), 0);
}

// Zones pack at the front with their inside flag; a registered zone is not
// added twice; the 76th is refused; removal moves the last zone and its
// flag down.
TEST_F(SectorManagerLists, ZonesPackAtTheFrontAndKeepTheirFlagWhenMoved) {
  for (i32 i = 0; i < 5; ++i) Sector_Manager_AddZone(manager_, zones_[static_cast<size_t>(i)]);
  Sector_Manager_AddZone(manager_, zones_[1]);
  Sector_Manager_AddZone(manager_, nullptr);
  EXPECT_EQ(Int(SECTORMANAGER_C_ZoneCount), 5);
  EXPECT_EQ(At(SECTORMANAGER_C_Zones, 5), 0u);
  SetAt(SECTORMANAGER_C_ZoneInside, 4, 1);
  Sector_Manager_RemoveZone(manager_, zones_[2]);
  EXPECT_EQ(Int(SECTORMANAGER_C_ZoneCount), 4);
  EXPECT_EQ(MOD_Object(At(SECTORMANAGER_C_Zones, 2)), zones_[4]);
  EXPECT_EQ(static_cast<i32>(At(SECTORMANAGER_C_ZoneInside, 2)), 1);
  EXPECT_EQ(At(SECTORMANAGER_C_Zones, 4), 0u);
  EXPECT_EQ(static_cast<i32>(At(SECTORMANAGER_C_ZoneInside, 4)), 0);
  // The last one is cleared in place, flag included; an unknown one changes nothing.
  SetAt(SECTORMANAGER_C_ZoneInside, 3, 1);
  Sector_Manager_RemoveZone(manager_, zones_[3]);
  Sector_Manager_RemoveZone(manager_, zones_[6]);
  EXPECT_EQ(Int(SECTORMANAGER_C_ZoneCount), 3);
  EXPECT_EQ(At(SECTORMANAGER_C_Zones, 3), 0u);
  EXPECT_EQ(static_cast<i32>(At(SECTORMANAGER_C_ZoneInside, 3)), 0);
  // A new zone starts outside.
  SetAt(SECTORMANAGER_C_ZoneInside, 3, 1);
  Sector_Manager_AddZone(manager_, zones_[5]);
  EXPECT_EQ(MOD_Object(At(SECTORMANAGER_C_Zones, 3)), zones_[5]);
  EXPECT_EQ(static_cast<i32>(At(SECTORMANAGER_C_ZoneInside, 3)), 0);
  EXPECT_EQ(Int(SECTORMANAGER_C_ZoneCount), 4);
}

TEST_F(SectorManagerLists, AFullZoneTableRefusesAndCountsFromDataStayInside) {
  SetInt(SECTORMANAGER_C_ZoneCount, 75);
  for (i32 i = 0; i < 75; ++i) SetAt(SECTORMANAGER_C_Zones, i, 0x1000u + static_cast<u32>(i));
  Sector_Manager_AddZone(manager_, zones_[0]);
  EXPECT_EQ(Int(SECTORMANAGER_C_ZoneCount), 75);
  EXPECT_EQ(calls_.Named("AIC_ReportError"),
            Strings{"AIC_ReportError Zone array is full. Resize the array for more zone"});
  EXPECT_EQ(At(SECTORMANAGER_C_Zones, 74), 0x1000u + 74);
  // A count beyond the table (from data) is taken as the table's length.
  SetInt(SECTORMANAGER_C_ZoneCount, 1000);
  SetAt(SECTORMANAGER_C_Zones, 10, W(zones_[1]));
  Sector_Manager_RemoveZone(manager_, zones_[1]);
  EXPECT_EQ(Int(SECTORMANAGER_C_ZoneCount), 74);
  EXPECT_EQ(At(SECTORMANAGER_C_Zones, 10), 0x1000u + 74);
  // A negative count is an empty table.
  SetInt(SECTORMANAGER_C_ZoneCount, -3);
  Sector_Manager_AddZone(manager_, zones_[2]);
  EXPECT_EQ(Int(SECTORMANAGER_C_ZoneCount), 1);
  EXPECT_EQ(MOD_Object(At(SECTORMANAGER_C_Zones, 0)), zones_[2]);
}

// Listeners take the first free slot, once; a slot naming an absent actor
// is free; removal frees the slot.
TEST_F(SectorManagerLists, ListenersUseFreeSlotsIncludingAbsentActors) {
  OBJ_gpst_MainActor = nullptr;
  SetAt(SECTORMANAGER_C_Listeners, 0, 1);  // the hero, absent
  SetAt(SECTORMANAGER_C_Listeners, 1, 2);  // the companion, absent
  Sector_Manager_AddListener(manager_, listeners_[0]);
  Sector_Manager_AddListener(manager_, listeners_[0]);
  Companion();
  Sector_Manager_AddListener(manager_, listeners_[1]);  // slot 1 names the companion now
  Sector_Manager_AddListener(manager_, listeners_[2]);
  Sector_Manager_AddListener(manager_, listeners_[3]);  // full
  EXPECT_EQ(MOD_Object(At(SECTORMANAGER_C_Listeners, 0)), listeners_[0]);
  EXPECT_EQ(At(SECTORMANAGER_C_Listeners, 1), 2u);
  EXPECT_EQ(MOD_Object(At(SECTORMANAGER_C_Listeners, 2)), listeners_[1]);
  Sector_Manager_RemoveListener(manager_, listeners_[3]);
  Sector_Manager_RemoveListener(manager_, companion_);
  EXPECT_EQ(At(SECTORMANAGER_C_Listeners, 1), 0u);
  Sector_Manager_AddListener(manager_, listeners_[3]);
  EXPECT_EQ(MOD_Object(At(SECTORMANAGER_C_Listeners, 1)), listeners_[3]);
}

TEST_F(SectorManagerLists, TheSaveStateGoesToBothWords) {
  Sector_Manager_SetSaveState(manager_, 7);
  i32 a = 0, b = 0;
  Sector_Manager_GetSaveStateA(manager_, &a);
  Sector_Manager_GetSaveStateB(manager_, &b);
  EXPECT_EQ(a, 7);
  EXPECT_EQ(b, 7);
  // Each getter reads its own word.
  SetInt(SECTORMANAGER_C_SaveStateB, 9);
  SetInt(SECTORMANAGER_C_SaveStateA, 4);
  Sector_Manager_GetSaveStateA(manager_, &a);
  Sector_Manager_GetSaveStateB(manager_, &b);
  EXPECT_EQ(a, 4);
  EXPECT_EQ(b, 9);
}

// Every listener slot in order, with the zone's id; none for id -1, a bad
// index or an empty zone slot.
TEST_F(SectorManagerLists, NotifyTellsEveryListenerTheSectorId) {
  Sector_Manager_AddZone(manager_, zones_[0]);
  Sector_Manager_AddZone(manager_, zones_[1]);
  SetZoneInt(1, SECTOR_C_SectorId, -1);
  SetAt(SECTORMANAGER_C_Listeners, 0, W(listeners_[0]));
  SetAt(SECTORMANAGER_C_Listeners, 2, W(listeners_[1]));
  Sector_Manager_NotifyListeners(manager_, 0, 351);
  for (i32 bad : {1, 2, -1, 75}) Sector_Manager_NotifyListeners(manager_, bad, 350);
  for (i32 l : {0, 1}) {
    const auto got = Box(listeners_[l]);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ((Sent{got[0].i_Id, got[0].i_Type, got[0].i_Value, got[0].pst_Object.get()}),
              (Sent{2, 351, 100, nullptr}));
    EXPECT_EQ(got[0].pst_Sender.get(), manager_);
  }
}

// ---------------------------------------------------------------------------
// The update.

class SectorManagerUpdate : public SectorManagerWorld {
 protected:
  void SetUp() override {
    SectorManagerWorld::SetUp();
    LoadManager({0, kUpdate, 0, 0, 0});
    for (i32 i = 0; i < 3; ++i) Sector_Manager_AddZone(manager_, zones_[static_cast<size_t>(i)]);
    Sector_Manager_AddObject(manager_, theHero_);
    Sector_Manager_AddObject(manager_, companion_);
    Sector_Manager_AddListener(manager_, listeners_[0]);
  }
};

TEST_F(SectorManagerUpdate, EnterOnceStayQuietLeaveOnce) {
  Step();
  EXPECT_EQ(Traffic(), Strings{});
  Into(theHero_, 1);
  Step();
  EXPECT_EQ(Traffic(), (Strings{"1: 110 hero", "L: 350 101"}));
  EXPECT_EQ(static_cast<i32>(At(SECTORMANAGER_C_ZoneInside, 1)), 1);
  Step();
  Step();
  EXPECT_EQ(Traffic(), Strings{});
  Into(theHero_, 2);
  Step();
  EXPECT_EQ(Traffic(), (Strings{"1: 111 none", "2: 110 hero", "L: 351 101", "L: 350 102"}));
  Place(theHero_, {-50, 0, 0});
  Step();
  EXPECT_EQ(Traffic(), (Strings{"2: 111 none", "L: 351 102"}));
  EXPECT_EQ(static_cast<i32>(At(SECTORMANAGER_C_ZoneInside, 2)), 0);
}

// The companion counts only while actor slot 1 holds it; with both inside,
// the zone hears of the first listed; it stays entered while either is in.
TEST_F(SectorManagerUpdate, TheCompanionIsTestedOnlyWhenItExists) {
  Into(companion_, 0);
  Step();
  EXPECT_EQ(Traffic(), Strings{});
  Companion();
  Step();
  EXPECT_EQ(Traffic(), (Strings{"0: 110 companion", "L: 350 100"}));
  Into(theHero_, 0);
  Place(companion_, {-50, 0, 0});
  Step();
  EXPECT_EQ(Traffic(), Strings{});
  Step();
  Place(theHero_, {-50, 0, 0});
  Into(companion_, 1);
  Into(theHero_, 1);
  Step();
  EXPECT_EQ(Traffic(), (Strings{"0: 111 none", "1: 110 hero", "L: 351 100", "L: 350 101"}));
}

// Only the first two entries are tested, whoever fills the others.
TEST_F(SectorManagerUpdate, EntriesPastTheSecondAreNeverTested) {
  Companion();
  OBJ_tdst_GameObject* third = Loose();
  third->ul_StatusFlags |= modtest::kActiveInWorld | OBJ_C_StatusFlag_Active;
  Sector_Manager_AddObject(manager_, third);
  ASSERT_EQ(MOD_Object(At(SECTORMANAGER_C_Objects, 2)), third);
  Into(third, 0);
  Step();
  EXPECT_EQ(Traffic(), Strings{});
  // An empty first entry is skipped, the second still tested.
  Sector_Manager_RemoveObject(manager_, third);
  SetAt(SECTORMANAGER_C_Objects, 0, 0);
  Into(companion_, 0);
  Step();
  EXPECT_EQ(Traffic(), (Strings{"0: 110 companion", "L: 350 100"}));
}

// The zone's ignore mask: 1 hides the hero, 2 the companion, 3 both; other
// values count as 0.
TEST_F(SectorManagerUpdate, TheIgnoreMaskHidesTheActors) {
  Companion();
  struct Case {
    i32 mask;
    bool heroSeen, companionSeen;
  } cases[] = {{0, true, true}, {1, false, true}, {2, true, false}, {3, false, false}, {4, true, true}, {-1, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    SetZoneInt(0, SECTOR_C_IgnoreMask, c.mask);
    for (OBJ_tdst_GameObject* who : {theHero_, companion_}) {
      Into(who, 0);
      Step();
      const bool seen = !Traffic().empty();
      EXPECT_EQ(seen, who == theHero_ ? c.heroSeen : c.companionSeen);
      Place(who, {-50, 0, 0});
      Step();
      EXPECT_EQ(!Traffic().empty(), seen);  // left again
    }
  }
}

// A zone without an id still hears 110 and 111; the listeners hear nothing.
TEST_F(SectorManagerUpdate, AZoneWithoutIdTellsNoListener) {
  SetZoneInt(0, SECTOR_C_SectorId, -1);
  Into(theHero_, 0);
  Step();
  EXPECT_EQ(Traffic(), Strings{"0: 110 hero"});
  Place(theHero_, {-50, 0, 0});
  Step();
  EXPECT_EQ(Traffic(), Strings{"0: 111 none"});
}

// A zone of another model is never tested: a set flag on it is cleared with
// a leave; an empty slot is passed over.
TEST_F(SectorManagerUpdate, AZoneOfAnotherModelOnlyLeaves) {
  const i32 other = kZones - 1;
  Sector_Manager_AddZone(manager_, zones_[static_cast<size_t>(other)]);
  SetAt(SECTORMANAGER_C_Zones, 1, 0);
  SetAt(SECTORMANAGER_C_ZoneInside, 1, 1);
  SetAt(SECTORMANAGER_C_ZoneInside, 3, 1);
  Into(theHero_, other);
  Step();
  EXPECT_EQ(Traffic(), (Strings{std::to_string(other) + ": 111 none", "L: 351 " + std::to_string(100 + other)}));
  EXPECT_EQ(static_cast<i32>(At(SECTORMANAGER_C_ZoneInside, 1)), 1);
  Step();
  EXPECT_EQ(Traffic(), Strings{});
}

// Zones are resolved again after a new world load, and the update keeps its
// count inside the table whatever the data says.
TEST_F(SectorManagerUpdate, ACountFromDataBeyondTheTableIsBounded) {
  SetInt(SECTORMANAGER_C_ZoneCount, 500);
  Into(theHero_, 2);
  Step();
  EXPECT_EQ(Traffic(), (Strings{"2: 110 hero", "L: 350 102"}));
}

}  // namespace

}  // namespace sector_manager_test
