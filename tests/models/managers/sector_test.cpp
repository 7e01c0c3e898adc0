// The sector zone: its messages from the manager and from other objects,
// the enter and leave actions of each mode on track 4, firing once or for a
// time, the trigger from outside, the start, and the state kept in the
// factory under the owner key.
#include <tuple>

#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_fact.h"
#include "ai/library/ai_obj.h"
#include "engine/world/world.h"
#include "models/managers/sector/sector.h"
#include "models/managers/sector_manager/sector_manager.h"
#include "models/runtime/small_model_world.h"

namespace sector_test {

namespace {

constexpr u32 kHandle = 0x080003ebu, kOnEnter = 0x080003f6u, kOnLeave = 0x080003f7u, kResync = 0x6400782bu,
              kInit = 0x08002823u, kStart = 0x08002824u, kOnRemoved = 0x32000f9cu, kOnSave = 0x32041f0fu;
constexpr u32 kGameStateKey = 0xcc00008eu;
constexpr u32 kManagerVars = 0x6E000061u, kManagerModel = 0x6E000062u, kManagerInstance = 0x6E000063u;
constexpr u32 kStateModel = 0x6E000064u, kStateVars = 0x6E000065u, kStateInstance = 0x6E000066u;
constexpr i32 kOwner = 0x5150;

const MOD_tdst_VarLayout kStateLayout[] = {{260, MOD_VarKind::Int, MOD_VarKind::Int, {}, "i_ManagerPresent"}};
const MOD_tdst_Model kStateModelLayout = {"GameState", kStateLayout, 1};

u32 W(OBJ_tdst_GameObject* o) { return plat::PtrToWord(o); }
u32 F(float f) { return aitool::FloatWord(f); }

struct Sent {
  i32 id, type;
  OBJ_tdst_GameObject* object;
  bool operator==(const Sent&) const = default;
};
void PrintTo(const Sent& s, std::ostream* os) { *os << "{" << s.id << ", " << s.type << ", " << s.object << "}"; }
using Sents = std::vector<Sent>;

class SectorWorld : public smalltest::SmallModelWorld {
 protected:
  void SetUp() override {
    SmallModelWorld::SetUp();
    for (auto*& t : targets_) {
      t = Loose();
      t->ul_StatusFlags |= modtest::kActiveInWorld;
    }
    activator_ = Loose();
    activator_->ul_StatusFlags |= modtest::kActiveInWorld;
    extraFiles_.push_back({kGameStateKey, {0, 0, 0, 0}});
    extraFiles_.push_back({SECTORMANAGER_C_ObjectKey, {0, 0, 0, 0}});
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
    };
  }

  // The zone running the routines of `tracks` with the initial words (id 7,
  // no owner key unless given, active); the manager and the game state by
  // their keys; three targets.
  void LoadZone(const u32 (&tracks)[5], std::map<std::string, std::vector<u32>> initial = {}) {
    // The objects of an earlier load leave the AI pass.
    for (OBJ_tdst_GameObject* old : {zone_, manager_, state_})
      if (old) old->ul_StatusFlags &= ~modtest::kActiveInWorld;
    initial.try_emplace("ul_OwnerKey", std::vector<u32>{static_cast<u32>(-1)});
    initial.try_emplace("i_SectorId", std::vector<u32>{7});
    LoadModel(SECTOR_gst_Model, initial,
              {{kHandle, MOD_Native<Sector_HandleMessages>},
               {kOnEnter, MOD_Native<Sector_OnEnter>},
               {kOnLeave, MOD_Native<Sector_OnLeave>},
               {kResync, MOD_Native<Sector_Resync>},
               {kInit, MOD_Native<Sector_Init>},
               {kStart, MOD_Native<Sector_Start>},
               {kOnRemoved, MOD_Native<Sector_OnRemoved>},
               {kOnSave, MOD_Native<Sector_OnSave>}},
              tracks);
    zone_ = hero_;
    zone_->ul_StatusFlags |= OBJ_C_StatusFlag_Active;
    // A new object joins the AI pass on the pass's parity: marked as if it
    // ran on the pass before, so that the next pass runs it.
    OBJ_SetFrameMark(zone_, World()->ul_AIPassCounter + 1, OBJ_C_Mark_AIPass);
    manager_ = Object(AI_LoadUniverseInstance(kManagerInstance));
    LOA_AddAddress(BIG_KeyToPos(SECTORMANAGER_C_ObjectKey), manager_);
    state_ = Object(AI_LoadUniverseInstance(kStateInstance));
    LOA_AddAddress(BIG_KeyToPos(kGameStateKey), state_);
  }

  // A table routine run on the zone as the AI pass runs it.
  int Run(int (*routine)()) {
    AI_gpst_CurrentGameObject = AI_gpst_ApplyGameObject = zone_;
    AI_gpst_CurrentInstance = AI_gpst_ApplyInstance = Instance();
    return routine();
  }
  void SetTrack(i32 t, u32 key) {
    Instance()->apst_Tracks[t] = key ? Function(key) : nullptr;
    Instance()->al_NodeSlots[t] = 0;
  }

  u8* Buf() { return Instance()->pc_VarsBuffer.get(); }
  i32 Int(u32 at) { return MOD_GetInt(Buf(), at); }
  void SetInt(u32 at, i32 v) { MOD_SetInt(Buf(), at, v); }
  void SetTarget(i32 i, OBJ_tdst_GameObject* o) { MOD_SetObjectWord(Buf(), SECTOR_C_Targets + 4 * i, W(o)); }
  void SetKind(u32 table, i32 i, i32 kind) { SetInt(table + 4 * static_cast<u32>(i), kind); }
  void SetDelay(i32 i, float d) { MOD_SetFloat(MOD_Element1D(AI_C_TypeRow_Float, Buf() + SECTOR_C_Delays, i), 0, d); }

  // The manager's registered zones.
  std::vector<OBJ_tdst_GameObject*> Registered() {
    std::vector<OBJ_tdst_GameObject*> out;
    u8* m = SectorManager_Vars(manager_->pst_Behaviour->pst_AIInstance);
    for (i32 i = 0; i < MOD_GetInt(m, SECTORMANAGER_C_ZoneCount); ++i)
      out.push_back(MOD_Object(static_cast<u32>(MOD_GetInt(m, SECTORMANAGER_C_Zones + 4 * static_cast<u32>(i)))));
    return out;
  }
  void SetPresent(i32 on) { MOD_SetInt(state_->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(), 260, on); }

  // A message into the zone's box, from the manager or another object.
  void Tell(OBJ_tdst_GameObject* from, i32 id, i32 type = 0, OBJ_tdst_GameObject* about = nullptr) {
    AI_tdst_Message m = MOD_NewMessage();
    m.pst_Sender = from;
    m.pst_Object = about;
    m.i_Id = id;
    m.i_Type = type;
    AI_EvalFunc_MSGSend_C(zone_, &m);
  }

  // The messages of an object since the last look; each names the zone.
  Sents Got(OBJ_tdst_GameObject* o) {
    Sents out;
    for (const AI_tdst_Message& m : Box(o)) {
      EXPECT_EQ(m.pst_Sender.get(), zone_);
      out.push_back({m.i_Id, m.i_Type, m.pst_Object.get()});
    }
    return out;
  }

  AI_tdst_Function* Track(i32 t) { return Instance()->apst_Tracks[t].get(); }
  std::vector<std::string> Reports() { return calls_.Named("AIC_ReportError"); }

  OBJ_tdst_GameObject* zone_ = nullptr;
  OBJ_tdst_GameObject* manager_ = nullptr;
  OBJ_tdst_GameObject* state_ = nullptr;
  OBJ_tdst_GameObject* activator_ = nullptr;
  OBJ_tdst_GameObject* targets_[3] = {};
};

// ---------------------------------------------------------------------------
// Messages from the manager and from other objects.

class SectorMessages : public SectorWorld {
 protected:
  void SetUp() override {
    SectorWorld::SetUp();
    LoadZone({kHandle, 0, 0, 0, 0}, {{"i_Mode", {SECTOR_C_ModeEnter}}});
    SetTarget(0, targets_[0]);
  }
};

// From the manager, enter and leave start the actions on track 4 (the
// activator the message's object); from anyone else they enable and
// disable the zone without acting.
TEST_F(SectorMessages, TheManagerFiresOthersEnableAndDisable) {
  struct Case {
    const char* name;
    bool fromManager;
    i32 id, type;
    i32 registeredBefore;
    u32 track4;
    i32 registeredAfter;
  } cases[] = {
      {"enter from the manager", true, 110, 0, 1, kOnEnter, 1},
      {"enter 206 from the manager", true, 2, 206, 1, kOnEnter, 1},
      {"leave from the manager", true, 111, 0, 1, kOnLeave, 1},
      {"leave 207 from the manager", true, 2, 207, 1, kOnLeave, 1},
      {"enable", false, 110, 0, 0, 0, 1},
      {"enable 206", false, 2, 206, 0, 0, 1},
      {"enable when registered", false, 110, 0, 1, 0, 1},
      {"disable", false, 111, 0, 1, 0, 0},
      {"disable 207", false, 2, 207, 1, 0, 0},
      {"disable when not registered", false, 111, 0, 0, 0, 0},
      {"another type of id 2", true, 2, 205, 1, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetTrack(4, 0);
    for (u32 at : {SECTOR_C_Registered, SECTOR_C_RegisteredCopy, SECTOR_C_Active}) SetInt(at, c.registeredBefore);
    if (c.registeredBefore)
      Sector_Manager_AddZone(manager_, zone_);
    else
      Sector_Manager_RemoveZone(manager_, zone_);
    Tell(c.fromManager ? manager_ : activator_, c.id, c.type, activator_);
    ASSERT_EQ(Run(Sector_HandleMessages), MOD_C_Done);
    EXPECT_EQ(Track(4), c.track4 ? Function(c.track4) : nullptr);
    for (u32 at : {SECTOR_C_Registered, SECTOR_C_RegisteredCopy, SECTOR_C_Active}) EXPECT_EQ(Int(at), c.registeredAfter);
    EXPECT_EQ(Registered().size(), static_cast<size_t>(c.registeredAfter));
    if (c.track4 == kOnEnter) {
      EXPECT_EQ(MOD_GetObjectWord(Buf(), SECTOR_C_Activator), W(activator_));
    }
    EXPECT_EQ(Got(targets_[0]), Sents{});
  }
}

// Enable and disable go by the registration, not by the active flag: a
// registered zone that is inactive stays as it is on enable, an active one
// that is not registered stays as it is on disable.
TEST_F(SectorMessages, EnableAndDisableGoByTheRegistration) {
  struct Case {
    const char* name;
    i32 id;
    i32 registered, active;
  } cases[] = {
      {"enable, registered but inactive", 110, 1, 0},
      {"disable, active but not registered", 111, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetTrack(4, 0);
    SetInt(SECTOR_C_Registered, c.registered);
    SetInt(SECTOR_C_RegisteredCopy, c.registered);
    SetInt(SECTOR_C_Active, c.active);
    if (c.registered)
      Sector_Manager_AddZone(manager_, zone_);
    else
      Sector_Manager_RemoveZone(manager_, zone_);
    Tell(activator_, c.id, 0, activator_);
    ASSERT_EQ(Run(Sector_HandleMessages), MOD_C_Done);
    EXPECT_EQ(Int(SECTOR_C_Registered), c.registered);
    EXPECT_EQ(Int(SECTOR_C_Active), c.active);
    EXPECT_EQ(Registered().size(), static_cast<size_t>(c.registered));
    EXPECT_EQ(Track(4), nullptr);
  }
}

// Disabled for good, the zone ignores enter, leave, enable and disable; the
// store request is still served.
TEST_F(SectorMessages, DisabledForGoodOnlyStores) {
  SetInt(SECTOR_C_Flags, SECTOR_C_FlagDisabled);
  SetInt(SECTOR_C_OwnerKey, kOwner);
  SetInt(SECTOR_C_Registered, 1);
  zone_->pst_Behaviour->uw_BehaviourFlags = 0;
  for (auto [from, id, type] : {std::tuple{manager_, 110, 0}, {manager_, 111, 0}, {activator_, 111, 0},
                                {activator_, 110, 0}}) {
    Tell(from, id, type);
    Run(Sector_HandleMessages);
  }
  EXPECT_EQ(Track(4), nullptr);
  EXPECT_EQ(Int(SECTOR_C_Registered), 1);
  EXPECT_EQ(zone_->pst_Behaviour->uw_BehaviourFlags & 0x4000, 0);
  Tell(activator_, 7, 1);
  Run(Sector_HandleMessages);
  EXPECT_EQ(zone_->pst_Behaviour->uw_BehaviourFlags & 0x4000, 0x4000);
  MOD_ProcFrame frame(zone_);
  ASSERT_TRUE(AI_EvalFunc_FACTFind_C(kOwner));
  EXPECT_EQ(AI_EvalFunc_FACTGetInteger_C(), SECTOR_C_SavedDisabled | SECTOR_C_SavedRegistered);
}

// ---------------------------------------------------------------------------
// The activator found in the zone.

class SectorActivator : public SectorWorld {
 protected:
  void SetUp() override {
    SectorWorld::SetUp();
    LoadZone({kHandle, 0, 0, 0, 0}, {{"b_QueryActivator", {1}}, {"i_Mode", {SECTOR_C_ModeEnter}}});
    WOR_gpst_CurrentWorld = World();
    Queryable(zone_, {0, 0, 0});
  }
  void TearDown() override {
    WOR_gpst_CurrentWorld = nullptr;
    SectorWorld::TearDown();
  }
  // The object's sphere (0.5 m) answers as zone 2 at the place, in the
  // world's zone table.
  void Queryable(OBJ_tdst_GameObject* o, MATH_tdst_Vector at) {
    OBJ_pst_GetAbsoluteMatrix(o)->T = at;
    COL_tdst_ZoneSet* set = o->pst_Behaviour->pst_Collision->pst_Zones.get();
    set->pst_Model->puc_NumberTable[2] = 0;
    plat::WordToPtr<COL_tdst_Zone>(set->p_Slots[0])->uc_Flags |= 0x04;
    o->ul_StatusFlags |= OBJ_C_StatusFlag_Ready;
    o->ul_StatusFlags &= ~OBJ_C_StatusFlag_Active;
    WOR_ActivateObject(o, World());
  }
  // An object (without a script) whose zone 2 has the tag.
  OBJ_tdst_GameObject* Candidate(MATH_tdst_Vector at, i32 tag) {
    OBJ_tdst_GameObject* o = Object(nullptr);
    o->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_AI;
    Queryable(o, at);
    AI_EvalFunc_COLZDESetTag_C(o, 2, tag);
    return o;
  }
  OBJ_tdst_GameObject* Found() {
    OBJ_tdst_GameObject* out = activator_;
    Sector_FindActivator(zone_, &out);
    return out;
  }
};

// Zones (tag 4) and objects tagged 8 are passed over; nothing near gives 0.
TEST_F(SectorActivator, TheFirstUntaggedObjectInTheZone) {
  EXPECT_EQ(Found(), nullptr);
  Candidate({10, 0, 0}, 0);  // too far
  Candidate({0.2f, 0, 0}, 4);
  Candidate({0.3f, 0, 0}, 8);
  EXPECT_EQ(Found(), nullptr);
  OBJ_tdst_GameObject* near = Candidate({0.4f, 0, 0}, 3);
  EXPECT_EQ(Found(), near);
}

// With the query on, an enter from the manager takes the activator from the
// zone, not from the message.
TEST_F(SectorActivator, AnEnterTakesTheActivatorFromTheZone) {
  OBJ_tdst_GameObject* near = Candidate({0.4f, 0, 0}, 0);
  SetTarget(0, targets_[0]);
  Tell(manager_, 110, 0, activator_);
  Step();
  EXPECT_EQ(Got(targets_[0]), (Sents{{110, 0, near}}));
  // Nobody in the zone: no activator.
  OBJ_pst_GetAbsoluteMatrix(near)->T = {10, 0, 0};
  Tell(manager_, 110, 0, activator_);
  Step();
  EXPECT_EQ(Got(targets_[0]), (Sents{{110, 0, nullptr}}));
}

// ---------------------------------------------------------------------------
// The enter and leave actions.

class SectorActions : public SectorWorld {
 protected:
  void Load(i32 mode, std::map<std::string, std::vector<u32>> initial = {}) {
    initial["i_Mode"] = {static_cast<u32>(mode)};
    initial.try_emplace("b_LeaveActions", std::vector<u32>{1});
    LoadZone({kHandle, 0, 0, 0, 0}, initial);
    SetTarget(0, targets_[0]);
    SetTarget(2, targets_[2]);  // slot 1 empty
    MOD_SetObjectWord(Buf(), SECTOR_C_Activator, W(activator_));
  }
  // The enter (or leave) actions run once on track 4.
  void Enter() {
    SetTrack(4, kOnEnter);
    Step();
  }
  void Leave() {
    SetTrack(4, kOnLeave);
    Step();
  }
};

TEST_F(SectorActions, EachModeSendsItsMessages) {
  struct Case {
    i32 mode;
    Sents enter, leave;  // what each of targets 0 and 2 gets
  } cases[] = {
      {SECTOR_C_ModeEnter, {{110, 0, activator_}}, {{110, 0, activator_}}},
      {SECTOR_C_ModeLeave, {{111, 0, activator_}}, {{111, 0, activator_}}},
      {SECTOR_C_ModeActivator, {{2, 200, nullptr}}, {{2, 201, nullptr}}},
      {SECTOR_C_ModeReport, {}, {}},
      {SECTOR_C_ModeCheckpoint, {}, {}},
      {0, {}, {}},
      {3, {}, {}},
      {12, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Load(c.mode);
    Enter();
    EXPECT_EQ(Got(targets_[0]), c.enter);
    EXPECT_EQ(Got(targets_[2]), c.enter);
    EXPECT_EQ(Got(targets_[1]), Sents{});
    // A checkpoint waits on track 4 for a hero to store the game with (this
    // world has none).
    EXPECT_EQ(Track(4), c.mode == SECTOR_C_ModeCheckpoint ? Function(kOnEnter) : nullptr);
    Leave();
    EXPECT_EQ(Got(targets_[0]), c.leave);
    EXPECT_EQ(Got(targets_[2]), c.leave);
    EXPECT_EQ(Track(4), nullptr);
    // Leave actions off: nothing on leave.
    SetInt(SECTOR_C_LeaveActions, 0);
    Leave();
    EXPECT_EQ(Got(targets_[0]), Sents{});
    EXPECT_EQ(Track(4), nullptr);
  }
}

// Mode 6 tells the activator as well as the targets; without one, only
// the targets.
TEST_F(SectorActions, ModeSixTellsTheActivator) {
  Load(SECTOR_C_ModeActivator);
  Enter();
  EXPECT_EQ(Got(activator_), (Sents{{2, 200, nullptr}}));
  Leave();
  EXPECT_EQ(Got(activator_), (Sents{{2, 201, nullptr}}));
  Got(targets_[0]);
  Got(targets_[2]);
  // An activator that is a target too hears twice.
  SetTarget(0, activator_);
  Enter();
  EXPECT_EQ(Got(activator_), (Sents{{2, 200, nullptr}, {2, 200, nullptr}}));
  EXPECT_EQ(Got(targets_[2]), (Sents{{2, 200, nullptr}}));
  MOD_SetObjectWord(Buf(), SECTOR_C_Activator, 0);
  Enter();
  EXPECT_EQ(Got(activator_), (Sents{{2, 200, nullptr}}));
  EXPECT_EQ(Got(targets_[2]), (Sents{{2, 200, nullptr}}));
}

// Mode 1: the kind of each slot picks the id; kinds beyond 3 are id 2 with
// the kind as type, and the type stays for later slots.
TEST_F(SectorActions, ModeOneSendsByKind) {
  struct Case {
    i32 first, third;
    Sent toFirst, toThird;
  } cases[] = {
      {5, 0, {2, 5, activator_}, {110, 5, activator_}},
      {0, 1, {110, 0, activator_}, {111, 0, activator_}},
      {2, 3, {107, 0, activator_}, {108, 0, activator_}},
      {-1, 9, {2, -1, activator_}, {2, 9, activator_}},
      {4, 2, {2, 4, activator_}, {107, 4, activator_}},
  };
  for (bool enter : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << enter << " " << c.first << " " << c.third);
      Load(SECTOR_C_ModeKinds);
      const u32 used = enter ? SECTOR_C_EnterKinds : SECTOR_C_LeaveKinds;
      const u32 other = enter ? SECTOR_C_LeaveKinds : SECTOR_C_EnterKinds;
      SetKind(used, 0, c.first);
      SetKind(used, 2, c.third);
      SetKind(other, 0, 77);
      SetKind(other, 2, 77);
      SetKind(used, 1, 66);  // an empty slot: its kind is not used
      enter ? Enter() : Leave();
      EXPECT_EQ(Got(targets_[0]), Sents{c.toFirst});
      EXPECT_EQ(Got(targets_[2]), Sents{c.toThird});
    }
  }
}

// Mode 4 acts on enter or on leave by its switch, under its condition on
// the two counts.
TEST_F(SectorActions, ModeFourActsUnderItsCondition) {
  struct Case {
    i32 onEnter, cond, count;
    bool acts;
  } cases[] = {{1, 0, 0, true}, {1, 5, 0, true}, {1, 0, 1, true},  {1, 1, 1, false},
               {1, 0, 2, false}, {0, 0, 0, true}, {0, 3, 1, false}, {2, 0, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.onEnter << " " << c.cond << " " << c.count);
    Load(SECTOR_C_ModeCounted, {{"b_Mode4OnEnter", {static_cast<u32>(c.onEnter)}},
                                {"i_Mode4Cond", {static_cast<u32>(c.cond)}},
                                {"i_Mode4Count", {static_cast<u32>(c.count)}}});
    SetDelay(0, 5.0f);  // mode 4 sends at once
    Enter();
    EXPECT_EQ(Got(targets_[0]), (c.acts && c.onEnter == 1 ? Sents{{110, 0, activator_}} : Sents{}));
    Leave();
    EXPECT_EQ(Got(targets_[0]), (c.acts && c.onEnter == 0 ? Sents{{111, 0, nullptr}} : Sents{}));
    EXPECT_EQ(Got(targets_[2]).size(), c.acts && c.onEnter != 2 ? 1u : 0u);
  }
}

// A slot with a delay above 0 hears later, the others at once.
TEST_F(SectorActions, DelayedSlotsHearLater) {
  Load(SECTOR_C_ModeEnter);
  SetDelay(2, 0.5f);
  SetDelay(0, -1.0f);
  AI_CreateDelayedMessages();
  const i32 delayedBefore = AI_gst_DelayedMessages ? AI_gst_DelayedMessages->i_Count : 0;
  Enter();
  EXPECT_EQ(Got(targets_[0]), (Sents{{110, 0, activator_}}));
  EXPECT_EQ(Got(targets_[2]), Sents{});
  ASSERT_NE(AI_gst_DelayedMessages, nullptr);
  EXPECT_EQ(AI_gst_DelayedMessages->i_Count, delayedBefore + 1);
}

// A checkpoint zone hands its enter to the checkpoint's store; mode 7
// reports.
TEST_F(SectorActions, CheckpointAndReportModes) {
  Load(SECTOR_C_ModeCheckpoint);
  Enter();
  EXPECT_EQ(calls_.Named("Sector_StoreCheckpoint"), std::vector<std::string>{"Sector_StoreCheckpoint " +
                                                                             std::to_string(W(zone_))});
  Leave();
  EXPECT_EQ(calls_.Named("Sector_StoreCheckpoint").size(), 1u);
  Load(SECTOR_C_ModeReport);
  calls_.Clear();
  Enter();
  EXPECT_EQ(Reports().size(), 1u);
  Leave();
  EXPECT_EQ(Reports().size(), 1u);
}

// ---------------------------------------------------------------------------
// Firing once, repeating, triggering.

class SectorFiring : public SectorActions {};

// A one-shot zone with no repeat time sends once, leaves the manager and
// ignores every later enter; the trigger fires it again.
TEST_F(SectorFiring, AOneShotZoneFiresOnceUntilTriggered) {
  Load(SECTOR_C_ModeEnter, {{"b_OneShot", {1}}, {"b_Active", {1}}, {"b_Registered", {1}}});
  Sector_Manager_AddZone(manager_, zone_);
  Tell(manager_, 110, 0, activator_);
  Step();
  Step();
  EXPECT_EQ(Got(targets_[0]), (Sents{{110, 0, activator_}}));
  EXPECT_EQ(Registered(), std::vector<OBJ_tdst_GameObject*>{});
  EXPECT_EQ(Int(SECTOR_C_Active), 0);
  EXPECT_EQ(Int(SECTOR_C_Registered), 0);
  EXPECT_EQ(Int(SECTOR_C_RegisteredCopy), 0);
  EXPECT_EQ(Int(SECTOR_C_Flags), SECTOR_C_FlagDisabled | SECTOR_C_FlagFired);
  EXPECT_EQ(Track(4), nullptr);
  for (i32 i = 0; i < 3; ++i) {
    Tell(manager_, 110, 0, activator_);
    Step();
  }
  EXPECT_EQ(Got(targets_[0]), Sents{});
  zone_->pst_Behaviour->uw_BehaviourFlags |= 0x4000;
  Sector_Trigger(zone_);
  EXPECT_EQ(zone_->pst_Behaviour->uw_BehaviourFlags & 0x4000, 0);
  EXPECT_EQ(Track(4), Function(kOnEnter));
  Step();
  EXPECT_EQ(Got(targets_[0]), (Sents{{110, 0, activator_}}));
  EXPECT_EQ(Int(SECTOR_C_Flags), SECTOR_C_FlagDisabled | SECTOR_C_FlagFired);
}

// A zone that is not one-shot fires on every enter and stays registered.
TEST_F(SectorFiring, AZoneFiresOnEveryEnter) {
  Load(SECTOR_C_ModeEnter, {{"b_Active", {1}}, {"b_Registered", {1}}});
  Sector_Manager_AddZone(manager_, zone_);
  for (i32 i = 0; i < 3; ++i) {
    Tell(manager_, 110, 0, activator_);
    Step();
    EXPECT_EQ(Got(targets_[0]), (Sents{{110, 0, activator_}}));
  }
  EXPECT_EQ(Registered().size(), 1u);
  EXPECT_EQ(Int(SECTOR_C_Flags), SECTOR_C_FlagFired);
  EXPECT_EQ(Int(SECTOR_C_Active), 1);
}

// The repeat time counts down by the frame time, at most 0.05 s a turn;
// the actions repeat every turn until it is spent, then track 4 stops.
TEST_F(SectorFiring, TheRepeatTimeKeepsTheActionsGoing) {
  struct Case {
    float repeat, frame;
    i32 oneShot;
    i32 turns;
  } cases[] = {{0.1f, 0.1f, 0, 2}, {0.1f, 0.05f, 0, 2}, {0.125f, 0.03125f, 0, 4},
               {0.1f, 1.0f, 1, 2}, {0.0f, 0.1f, 0, 1},  {-1.0f, 0.1f, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.repeat << " " << c.frame << " " << c.oneShot);
    Load(SECTOR_C_ModeEnter, {{"f_RepeatTime", {F(c.repeat)}}, {"b_OneShot", {static_cast<u32>(c.oneShot)}},
                              {"b_Active", {1}}});
    ENG_gf_FrameTime = c.frame;
    SetTrack(4, kOnEnter);
    i32 turns = 0;
    for (i32 frame = 0; frame < 10; ++frame) {
      Step();
      const size_t heard = Got(targets_[0]).size();
      EXPECT_LE(heard, 1u);
      turns += static_cast<i32>(heard);
      if (frame < c.turns - 1) {
        EXPECT_EQ(Track(4), Function(kOnEnter)) << frame;
      }
    }
    EXPECT_EQ(turns, c.turns);
    EXPECT_EQ(Track(4), nullptr);
    EXPECT_EQ(MOD_GetFloat(Buf(), SECTOR_C_RepeatTime), c.repeat > 0.0f ? 0.0f : c.repeat);
    // A one-shot zone is disabled once the time is spent.
    EXPECT_EQ(Int(SECTOR_C_Active), c.oneShot ? 0 : 1);
    EXPECT_EQ(Int(SECTOR_C_Flags) & SECTOR_C_FlagDisabled, c.oneShot ? SECTOR_C_FlagDisabled : 0);
  }
}

// While a one-shot zone repeats it is already out of the manager but not
// yet disabled.
TEST_F(SectorFiring, AOneShotZoneLeavesTheManagerAtOnceAndIsDisabledWhenTheTimeIsSpent) {
  Load(SECTOR_C_ModeEnter, {{"f_RepeatTime", {F(0.1f)}}, {"b_OneShot", {1}}, {"b_Active", {1}}, {"b_Registered", {1}}});
  Sector_Manager_AddZone(manager_, zone_);
  ENG_gf_FrameTime = 0.05f;
  SetTrack(4, kOnEnter);
  Step();
  EXPECT_EQ(Registered(), std::vector<OBJ_tdst_GameObject*>{});
  EXPECT_EQ(Int(SECTOR_C_Active), 1);
  EXPECT_EQ(Int(SECTOR_C_Flags), SECTOR_C_FlagFired);
  Step();
  EXPECT_EQ(Int(SECTOR_C_Active), 0);
  EXPECT_EQ(Int(SECTOR_C_Flags), SECTOR_C_FlagDisabled | SECTOR_C_FlagFired);
}

// ---------------------------------------------------------------------------
// Start-up, removal, registration.

class SectorStart : public SectorWorld {};

TEST_F(SectorStart, InitTurnsTheBoxOnAndClearsTheFlags) {
  LoadZone({kInit, 0, 0, 0, 0}, {{"ul_Flags", {0x2008}}});
  OBJ_ChangeIdentityFlags(zone_, zone_->ul_IdentityFlags & ~OBJ_C_IdentityFlag_Msg, 0xFFFFFFFFu);
  Step();
  EXPECT_EQ(Int(SECTOR_C_Flags), 0);
  EXPECT_EQ(zone_->pst_Behaviour->uc_AIPriority, 50);
  EXPECT_NE(zone_->ul_IdentityFlags & OBJ_C_IdentityFlag_Msg, 0u);
}

// The start registers an active zone, unregisters an inactive registered
// one, puts the message handler on track 0, the enter actions on track 4
// when asked, the removal reflex on the zone, and quiets it.
TEST_F(SectorStart, TheStartRegistersAndSetsTheTracks) {
  struct Case {
    i32 active, registered, startActive, flags;
    i32 registeredAfter;
    bool enterRuns;
  } cases[] = {{1, 0, 0, 0, 1, false},     {1, 0, 1, 0, 1, true},  {0, 1, 0, 0, 0, false},
               {0, 0, 1, 0, 0, false},     {1, 0, 0, 0x2000, 0, false}, {0, 1, 0, 0x2000, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.active << c.registered << c.startActive << c.flags);
    LoadZone({kStart, 0, 0, 0, 0}, {{"b_Active", {static_cast<u32>(c.active)}},
                                    {"b_Registered", {static_cast<u32>(c.registered)}},
                                    {"b_StartActive", {static_cast<u32>(c.startActive)}},
                                    {"ul_Flags", {static_cast<u32>(c.flags)}}});
    if (c.registered) Sector_Manager_AddZone(manager_, zone_);
    ASSERT_EQ(Run(Sector_Start), MOD_C_Done);
    EXPECT_EQ(Int(SECTOR_C_Registered), c.registeredAfter);
    EXPECT_EQ(Int(SECTOR_C_RegisteredCopy), c.registeredAfter);
    EXPECT_EQ(Registered().size(), static_cast<size_t>(c.flags ? c.registered : c.active));
    EXPECT_EQ(Track(0), Function(kHandle));
    EXPECT_EQ(Track(4), c.enterRuns ? Function(kOnEnter) : nullptr);
    ASSERT_EQ(Instance()->l_NbReflexEntries, 1);
    EXPECT_EQ(Instance()->pst_ReflexEntries.get()[0].pst_Function.get(), Function(kOnRemoved));
    EXPECT_EQ(Instance()->pst_ReflexEntries.get()[0].l_Event, 6);
    EXPECT_EQ(zone_->pst_Behaviour->uw_BehaviourFlags & 0x4000, 0x4000);
  }
}

// The start's checks only report: a one-shot zone the recorder does not
// keep (custom bit 4096), a one-shot checkpoint it keeps, an owner key
// (never the object's own), no key on a one-shot or inactive zone.
TEST_F(SectorStart, TheStartsChecksOnlyReport) {
  const std::string notKept = "Sector: a one-shot zone is not kept by the recorder",
                    kept = "Sector: a one-shot checkpoint is kept by the recorder",
                    ownKey = "Sector: the owner's key is not the object's key",
                    noKey = "Sector: a one-shot or inactive zone has no owner's key",
                    unset = "Sector: The Owner's Key is not set. The sector status will act as if it was the first time";
  struct Case {
    i32 oneShot, mode, custom, key, active;
    std::vector<std::string> said;
  } cases[] = {
      {0, SECTOR_C_ModeEnter, 0, kOwner, 1, {ownKey}},
      {0, SECTOR_C_ModeEnter, 0, -1, 1, {unset}},
      {0, SECTOR_C_ModeEnter, 1, -1, 0, {unset, noKey}},
      {1, SECTOR_C_ModeEnter, 0, -1, 1, {unset, notKept, noKey}},
      {1, SECTOR_C_ModeEnter, 1, kOwner, 1, {ownKey}},
      {1, SECTOR_C_ModeCheckpoint, 1, kOwner, 1, {kept, ownKey}},
      {1, SECTOR_C_ModeCheckpoint, 0, kOwner, 1, {ownKey}},
      {0, SECTOR_C_ModeCheckpoint, 1, kOwner, 1, {ownKey}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.oneShot << " " << c.mode << " " << c.custom << " " << c.key);
    // A checkpoint id the game state does not hold: no restart here.
    LoadZone({kStart, 0, 0, 0, 0}, {{"b_OneShot", {static_cast<u32>(c.oneShot)}},
                                    {"i_CheckpointId", {7}},
                                    {"i_Mode", {static_cast<u32>(c.mode)}},
                                    {"ul_OwnerKey", {static_cast<u32>(c.key)}},
                                    {"b_Active", {static_cast<u32>(c.active)}}});
    zone_->pst_Behaviour->uw_AIFlags = static_cast<u16>(c.custom ? 0x1000 : 0);
    calls_.Clear();
    Run(Sector_Start);
    std::vector<std::string> said;
    for (const std::string& text : c.said) said.push_back("AIC_ReportError " + text + " " + std::to_string(W(zone_)));
    EXPECT_EQ(Reports(), said);
  }
}

// A checkpoint zone never starts active and restarts at its checkpoint.
TEST_F(SectorStart, ACheckpointZoneRestartsThere) {
  LoadZone({kStart, 0, 0, 0, 0}, {{"i_Mode", {SECTOR_C_ModeCheckpoint}}, {"b_StartActive", {1}}, {"b_Active", {1}}});
  Step();
  EXPECT_EQ(Int(SECTOR_C_StartActive), 0);
  EXPECT_EQ(Track(4), nullptr);
  EXPECT_EQ(calls_.Named("Sector_RestartAtCheckpoint"),
            std::vector<std::string>{"Sector_RestartAtCheckpoint " + std::to_string(W(zone_))});
}

// Removal saves, and leaves the manager only while one is present.
TEST_F(SectorStart, RemovalSavesAndLeavesTheManager) {
  for (i32 present : {1, 0}) {
    SCOPED_TRACE(present);
    LoadZone({kOnRemoved, 0, 0, 0, 0}, {{"b_Registered", {1}}, {"b_Active", {1}}, {"ul_OwnerKey", {kOwner}}});
    Sector_Manager_AddZone(manager_, zone_);
    SetPresent(present);
    Step();
    EXPECT_EQ(Registered().size(), present ? 0u : 1u);
    MOD_ProcFrame frame(zone_);
    ASSERT_TRUE(AI_EvalFunc_FACTFind_C(kOwner));
    EXPECT_EQ(AI_EvalFunc_FACTGetInteger_C(), SECTOR_C_SavedActive | SECTOR_C_SavedRegistered);
  }
}

// The resync tells the manager a registration changed behind its back.
TEST_F(SectorStart, ResyncFollowsTheRegistration) {
  LoadZone({kResync, 0, 0, 0, 0});
  struct Case {
    i32 registered, copy;
    size_t zones;
  } cases[] = {{1, 0, 1}, {1, 1, 1}, {0, 1, 0}, {0, 0, 0}, {1, 1, 0}};
  for (const Case& c : cases) {
    if (c.zones == 0 && c.registered) Sector_Manager_RemoveZone(manager_, zone_);
    SetInt(SECTOR_C_Registered, c.registered);
    SetInt(SECTOR_C_RegisteredCopy, c.copy);
    Step();
    EXPECT_EQ(Registered().size(), c.zones);
    EXPECT_EQ(Int(SECTOR_C_RegisteredCopy), c.registered);
  }
}

// ---------------------------------------------------------------------------
// The saved state.

class SectorState : public SectorWorld {};

// Every saved bit comes back; other flag bits stay; the restore registers a
// zone saved as registered.
TEST_F(SectorState, SavedBitsRoundTrip) {
  struct Case {
    i32 active, fired, registered, disabled;
    i32 word;
  } cases[] = {{1, 0, 0, 0, 0x4},    {0, 1, 0, 0, 0x8},    {0, 0, 1, 0, 0x1000},
               {0, 0, 0, 1, 0x2000}, {1, 1, 1, 1, 0x300C}, {0, 0, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    LoadZone({0, 0, 0, 0, 0}, {{"ul_OwnerKey", {kOwner}}});
    SetInt(SECTOR_C_Active, c.active ? 7 : 0);
    SetInt(SECTOR_C_Registered, c.registered);
    SetInt(SECTOR_C_Flags, (c.fired ? 8 : 0) | (c.disabled ? 0x2000 : 0) | 0x10);
    Sector_Save(zone_);
    {
      MOD_ProcFrame frame(zone_);
      ASSERT_TRUE(AI_EvalFunc_FACTFind_C(kOwner));
      EXPECT_EQ(AI_EvalFunc_FACTGetInteger_C(), c.word);
    }
    SetInt(SECTOR_C_Active, 1 - c.active);
    SetInt(SECTOR_C_Registered, 1 - c.registered);
    SetInt(SECTOR_C_RegisteredCopy, 5);
    SetInt(SECTOR_C_Flags, (c.fired ? 0 : 8) | (c.disabled ? 0 : 0x2000) | 0x40);
    Sector_Restore(zone_);
    EXPECT_EQ(Int(SECTOR_C_Active), c.active);
    EXPECT_EQ(Int(SECTOR_C_Registered), c.registered);
    EXPECT_EQ(Int(SECTOR_C_RegisteredCopy), c.registered);
    EXPECT_EQ(Int(SECTOR_C_Flags), (c.fired ? 8 : 0) | (c.disabled ? 0x2000 : 0) | 0x40);
    EXPECT_EQ(Registered().size(), static_cast<size_t>(c.registered));
    i32 active = -1;
    Sector_IsActive(zone_, &active);
    EXPECT_EQ(active, c.active);
  }
}

// A zone saved as disabled for good starts disabled and unregistered though
// its data says active; the store request keeps the word.
TEST_F(SectorState, SavedDisabledStaysDisabled) {
  LoadZone({kStart, 0, 0, 0, 0}, {{"ul_OwnerKey", {kOwner}}, {"b_Active", {1}}, {"b_StartActive", {1}}});
  {
    MOD_ProcFrame frame(zone_);
    AI_EvalFunc_FACTAttach_C(kOwner);
    AI_EvalFunc_FACTSetInteger_C(SECTOR_C_SavedDisabled | SECTOR_C_SavedFired);
  }
  Step();
  EXPECT_EQ(Int(SECTOR_C_Active), 0);
  EXPECT_EQ(Int(SECTOR_C_Registered), 0);
  EXPECT_EQ(Int(SECTOR_C_Flags), SECTOR_C_FlagDisabled | SECTOR_C_FlagFired);
  EXPECT_EQ(Registered(), std::vector<OBJ_tdst_GameObject*>{});
  EXPECT_EQ(Track(4), nullptr);
}

// Without an owner key the zone says so, keeps its data and stores nothing;
// a key without data or without an integer keeps the data too.
TEST_F(SectorState, WithoutAKeyOrDataTheDataHolds) {
  LoadZone({0, 0, 0, 0, 0}, {{"b_Active", {1}}});
  Sector_Restore(zone_);
  EXPECT_EQ(Reports(), std::vector<std::string>{"AIC_ReportError Sector: The Owner's Key is not set. The sector "
                                                "status will act as if it was the first time " +
                                                std::to_string(W(zone_))});
  Sector_Save(zone_);
  EXPECT_EQ(Instance()->pst_FactoryData.get(), nullptr);
  SetInt(SECTOR_C_OwnerKey, kOwner);
  Sector_Restore(zone_);
  EXPECT_EQ(Int(SECTOR_C_Active), 1);
  {
    MOD_ProcFrame frame(zone_);
    AI_EvalFunc_FACTAttach_C(kOwner);
    AI_EvalFunc_FACTSetIntAt_C(0, 0);  // data, but no integer
  }
  Sector_Restore(zone_);
  EXPECT_EQ(Int(SECTOR_C_Active), 1);
  EXPECT_EQ(Reports().size(), 1u);
}

// The store routine and the store request save the same word.
TEST_F(SectorState, TheStoreRoutineSaves) {
  LoadZone({kOnSave, 0, 0, 0, 0}, {{"ul_OwnerKey", {kOwner}}, {"b_Active", {1}}});
  Step();
  MOD_ProcFrame frame(zone_);
  ASSERT_TRUE(AI_EvalFunc_FACTFind_C(kOwner));
  EXPECT_EQ(AI_EvalFunc_FACTGetInteger_C(), SECTOR_C_SavedActive);
}

// The manager reads the id and the mask; the mask counts only as 1, 2 or 3.
TEST_F(SectorState, IdAndMaskAsTheManagerReadsThem) {
  LoadZone({0, 0, 0, 0, 0});
  for (auto [mask, seen] : {std::pair{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 0}, {-1, 0}, {0x101, 0}}) {
    SetInt(SECTOR_C_IgnoreMask, mask);
    i32 out = 99;
    Sector_GetIgnoreMask(zone_, &out);
    EXPECT_EQ(out, seen) << mask;
  }
  i32 id = 0;
  Sector_GetId(zone_, &id);
  EXPECT_EQ(id, 7);
}

}  // namespace

}  // namespace sector_test
