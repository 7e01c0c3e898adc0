// The transfer trigger in the runtime: the zone test over the query's ten
// listed objects, placement once per actor, repeatable use, the fade with
// its rewind lock-outs and timed phases, the companion who only changes
// world, and a trigger armed again after a load.
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "engine/eng/eng.h"
#include "engine/obj/obj.h"
#include "models/mechanisms/io_world.h"
#include "models/mechanisms/io_transfer_trigger/io_transfer_trigger.h"
#include "models/enemies/sand_man_blade.h"

namespace io_transfer_trigger_test {

namespace {

using iotest::F;
using iotest::Strings;
using iotest::U;
using V = MATH_tdst_Vector;

constexpr u32 kInit = 0x320028DAu, kRestore = 0x320028DBu, kListen = 0x320028D9u, kRun = 0x320028DEu;

class Transfer : public iotest::IoWorld {
 protected:
  void SetUp() override {
    IoWorld::SetUp();
    savedMain_ = OBJ_gpst_MainActor;
    savedSpecial_ = OBJ_gpst_SpecialActor;
    OBJ_gpst_MainActor = nullptr;
    OBJ_gpst_SpecialActor = nullptr;
    ENG_gf_GameTime = 10.0f;
  }
  void TearDown() override {
    OBJ_gpst_MainActor = savedMain_;
    OBJ_gpst_SpecialActor = savedSpecial_;
    IoWorld::TearDown();
  }
  // The trigger at the origin with a 4 m box; set-up and restore run on the
  // first step; track 2 runs the trigger from the start (auto start).
  void LoadTrigger(std::map<std::string, std::vector<u32>> initial = {}) {
    initial.try_emplace("mk_owner", std::vector<u32>{U(-1)});
    initial.try_emplace("mi_AutoStart", std::vector<u32>{1});
    initial.try_emplace("mi_ListenerValue", std::vector<u32>{U(-1)});
    LoadIo(IOTRANSFER_gst_Model, initial,
           {{kInit, MOD_Native<IO_TransferTrigger_fn_Init>},
            {kRestore, MOD_Native<IO_TransferTrigger_fn_Restore>},
            {kListen, MOD_Native<IO_TransferTrigger_fn_Listen>},
            {kRun, MOD_Native<IO_TransferTrigger_fn_Run>}},
           {kInit, kRestore, 0, 0, 0});
    trigger_ = hero_;
    Unmark(trigger_);
    trigger_->pst_BV->st_Min = trigger_->pst_BV->st_BoxMin = V{-2.0f, -2.0f, -2.0f};
    trigger_->pst_BV->st_Max = trigger_->pst_BV->st_BoxMax = V{2.0f, 2.0f, 2.0f};
    targets_[0] = Thing();
    targets_[1] = Thing();
    for (i32 k = 0; k < 2; ++k) Set(IOTRANSFER_C_Targets, k, targets_[k]);
    Step();
    Instance()->apst_Tracks[1] = static_cast<AI_tdst_Function*>(nullptr);  // the start runs once
  }
  // An object that the zone query lists while it stands in the trigger's box.
  OBJ_tdst_GameObject* Body(V at) {
    OBJ_tdst_GameObject* o = Thing(at);
    bladetest::MakeBody(World(), o, at);
    return o;
  }
  void Set(u32 array, i32 i, OBJ_tdst_GameObject* o) {
    MOD_SetObjectWord(Buf(), array + 4 + 4 * static_cast<u32>(i), plat::PtrToWord(o));
  }
  i32 State(i32 i) { return MOD_GetInt(Buf(), IOTRANSFER_C_ActorStates + 4 + 4 * static_cast<u32>(i)); }
  void SetState(i32 i, i32 s) { MOD_SetInt(Buf(), IOTRANSFER_C_ActorStates + 4 + 4 * static_cast<u32>(i), s); }
  V At(OBJ_tdst_GameObject* o) {
    V p;
    AI_EvalFunc_OBJGetPosition_C(o, &p);
    return p;
  }
  Strings Ids(OBJ_tdst_GameObject* o) {
    Strings out;
    for (const AI_tdst_Message& m : Box(o)) out.push_back(std::to_string(m.i_Id) + "/" + std::to_string(m.i_Type));
    return out;
  }
  void Frame(float dt = 0.1f) {
    ENG_gf_GameTime += dt;
    Step();
  }
  AI_tdst_Function* Track(i32 t) { return Instance()->apst_Tracks[t].get(); }
  Strings Locks() { return calls_.Named("VCR_Control_RaiseAvailableTime"); }

  OBJ_tdst_GameObject* savedMain_ = nullptr;
  OBJ_tdst_GameObject* savedSpecial_ = nullptr;
  OBJ_tdst_GameObject* trigger_ = nullptr;
  OBJ_tdst_GameObject* targets_[2] = {};
};

// With no actor set the zone never fires, whatever stands in it.
TEST_F(Transfer, NoActorSetNeverFires) {
  LoadTrigger();
  Body({0.5f, 0.0f, 0.0f});
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_TRUE(Box(targets_[0]).empty());
  EXPECT_EQ(MOD_GetInt(Buf(), IOTRANSFER_C_Done), 0);
  EXPECT_EQ(Track(2), Function(kRun));
}

// Every set actor must be among the ten objects the query lists: one
// outside the zone, or listed after ten others, cancels the test even when
// the other actor is listed.
TEST_F(Transfer, AnActorBeyondTheTenListedCancels) {
  LoadTrigger({{"mi_Repeatable", {1}}});
  std::vector<OBJ_tdst_GameObject*> bodies;
  for (int i = 0; i < 11; ++i) bodies.push_back(Body({0.1f * static_cast<float>(i), 1.0f, 0.0f}));
  OBJ_tdst_GameObject* away = Body({40.0f, 0.0f, 0.0f});
  // The order in which the query lists them, with room for all.
  std::vector<u32> all(1 + 20, 0);
  all[0] = 20;
  ASSERT_EQ(AI_EvalFunc_COLQueryObjectsByZDE_C(trigger_, reinterpret_cast<u8*>(all.data()), 2, -1, 0, 1), 11);
  auto listed = [&](int k) { return MOD_Object(all[static_cast<size_t>(1 + k)]); };
  struct Case {
    OBJ_tdst_GameObject* first;
    OBJ_tdst_GameObject* second;
    bool fires;
  } cases[] = {
      {listed(0), away, false}, {away, listed(3), false}, {listed(0), listed(10), false},
      {listed(10), nullptr, false}, {listed(9), listed(0), true}, {nullptr, listed(5), true},
  };
  for (const Case& c : cases) {
    Set(IOTRANSFER_C_Actors, 0, c.first);
    Set(IOTRANSFER_C_Actors, 2, c.second);
    Frame();
    EXPECT_EQ(Ids(targets_[0]), c.fires ? Strings{"110/0"} : Strings{});
  }
}

// With placement on, an actor already placed (3) no longer fires the
// trigger; one still waiting does. A repeatable trigger sends its targets
// message 104 from themselves and takes its actors back to 0; another
// actor is moved to its placement and told 106 with the listener message's
// type and value.
TEST_F(Transfer, PlacedActorsFireOnceAndARepeatableTriggerResets) {
  struct Case {
    i32 stateA, stateB;
    bool fires;
  } cases[] = {{0, 0, true}, {3, 0, true}, {3, 3, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.stateA) + " " + std::to_string(c.stateB));
    LoadTrigger({{"mi_PlaceActors", {1}}, {"mi_Repeatable", {1}}, {"mi_TargetMessageMode", {1}},
                 {"mi_SendArrival", {1}}, {"mi_ListenerValue", {9}}});
    OBJ_tdst_GameObject* a = Body({0.5f, 0.0f, 0.0f});
    OBJ_tdst_GameObject* b = Body({-0.5f, 0.0f, 0.0f});
    OBJ_tdst_GameObject* place = Thing({1.0f, 1.5f, 0.5f});
    Set(IOTRANSFER_C_Actors, 0, a);
    Set(IOTRANSFER_C_Actors, 1, b);
    Set(IOTRANSFER_C_Placements, 0, place);
    SetState(0, c.stateA);
    SetState(1, c.stateB);
    OBJ_tdst_GameObject* listener = Thing();
    IO_ListenerHub_AddListener(hub_, listener);
    Frame();
    const std::vector<AI_tdst_Message> got = Box(targets_[1]);
    if (!c.fires) {
      EXPECT_TRUE(got.empty());
      EXPECT_TRUE(Box(listener).empty());
      EXPECT_EQ(State(0), 3);
      continue;
    }
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].i_Id, 104);
    EXPECT_EQ(got[0].pst_Sender.get(), targets_[1]);
    EXPECT_EQ(got[0].pst_Object.get(), trigger_);
    EXPECT_EQ(Ids(listener), Strings{"2/352"});
    EXPECT_EQ(State(0), 0);
    EXPECT_EQ(State(1), 0);
    EXPECT_EQ(MOD_GetInt(Buf(), IOTRANSFER_C_Done), 0);
    EXPECT_EQ(Track(2), Function(kRun));
    EXPECT_EQ(At(a).y, 1.5f);
    const std::vector<AI_tdst_Message> arrived = Box(a);
    ASSERT_EQ(arrived.size(), 1u);
    EXPECT_EQ(arrived[0].i_Id, 106);
    EXPECT_EQ(arrived[0].i_Type, 352);
    EXPECT_EQ(arrived[0].i_Value, 9);
    EXPECT_EQ(arrived[0].pst_Sender.get(), trigger_);
    EXPECT_TRUE(Box(b).empty());  // no placement of its own
  }
}

// The fade: at the firing rewinding is held back 4.5 s and the screen
// fades; the actors are placed in the first frame at or past 1.5 s, the
// targets switched at 2.0 s with a lock-out of 2.0. The companion only
// joins the placement's world: she is not moved.
TEST_F(Transfer, TheFadeHoldsThePlacementAndTheTargets) {
  LoadTrigger({{"mi_PlaceActors", {1}}, {"mi_UseFade", {1}}});
  OBJ_tdst_GameObject* other = Body({0.5f, 0.0f, 0.0f});
  OBJ_tdst_GameObject* companion = Body({-0.5f, 0.0f, 0.0f});
  OBJ_gpst_SpecialActor = companion;
  const V far{30.0f, 0.0f, 0.0f}, otherFar{-30.0f, 5.0f, 0.0f};
  OBJ_tdst_GameObject* p0 = Thing(far);
  OBJ_tdst_GameObject* p1 = Thing(otherFar);
  Set(IOTRANSFER_C_Actors, 0, other);
  Set(IOTRANSFER_C_Actors, 1, companion);
  Set(IOTRANSFER_C_Placements, 0, p0);
  Set(IOTRANSFER_C_Placements, 1, p1);
  calls_.Clear();
  // Quarter seconds add up exactly from 10.
  Frame(0.25f);  // fires: held for the fade, rewinding locked, the screen fades
  EXPECT_EQ(State(0), 1);
  EXPECT_EQ(MOD_GetInt(Buf(), IOTRANSFER_C_Phase), 2);
  ASSERT_EQ(Locks().size(), 1u);
  EXPECT_NE(Locks()[0].find(" 4.5"), std::string::npos);
  for (int i = 1; i < 6; ++i) {
    Frame(0.25f);
    ASSERT_EQ(State(0), 1) << i;
  }
  Frame(0.25f);  // 1.5 s
  EXPECT_EQ(State(0), 3);
  EXPECT_EQ(State(1), 3);
  EXPECT_EQ(At(other).x, far.x);  // at its own placement
  EXPECT_EQ(At(other).y, far.y);
  EXPECT_EQ(At(companion).x, -0.5f);
  EXPECT_TRUE(Box(targets_[0]).empty());
  Frame(0.25f);
  EXPECT_TRUE(Box(targets_[0]).empty());
  Frame(0.25f);  // 2.0 s
  EXPECT_EQ(Ids(targets_[0]), Strings{"110/0"});
  ASSERT_EQ(Locks().size(), 2u);
  EXPECT_NE(Locks()[1].find(" 2"), std::string::npos);
  EXPECT_EQ(MOD_GetInt(Buf(), IOTRANSFER_C_Done), 1);
}

// The sounds play on the trigger when the main actor is placed, in their
// modes 1 and 2; another mode makes the sound the music of that slot (heard
// in the music category, 0); no sound when only other actors are placed.
TEST_F(Transfer, TheMainActorsPlacementPlaysTheSounds) {
  struct Case {
    bool main;
    u32 secondMode;
    Strings played;
  } cases[] = {{true, 2, {"1/1", "2/2"}}, {true, 0, {"1/1", "2/0"}}, {false, 2, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.main) + " " + std::to_string(c.secondMode));
    LoadTrigger({{"mi_PlaceActors", {1}},
                 {"ak_Sounds", {smalltest::kSoundA, smalltest::kSoundB}},
                 {"ai_SoundModes", {1, c.secondMode}}});
    StartSound();
    OBJ_tdst_GameObject* actor = Body({0.5f, 0.0f, 0.0f});
    OBJ_gpst_MainActor = c.main ? actor : nullptr;
    Set(IOTRANSFER_C_Actors, 0, actor);
    Set(IOTRANSFER_C_Placements, 0, Thing({1.0f, 1.0f, 0.0f}));
    Frame();
    EXPECT_EQ(State(0), 3);
    EXPECT_EQ(Played(), c.played);
    OBJ_gpst_MainActor = nullptr;
    sound_.reset();
  }
}

// Nothing is kept: a fired, non-repeatable trigger loads armed, and an on
// message starts it again; with no owner key the load and the save say so.
TEST_F(Transfer, AFiredTriggerIsArmedAgainAfterALoad) {
  LoadTrigger({{"mi_AutoStart", {0}}});
  EXPECT_EQ(Track(2), nullptr);
  EXPECT_EQ(calls_.Named("AIC_ReportError The owner key is not set for this object [IO_TrapezeTrigger]").size(), 1u);
  MOD_SetInt(Buf(), IOTRANSFER_C_Done, 1);
  Send(trigger_, 110, 0);
  Step();
  EXPECT_EQ(Track(2), nullptr);
  Send(trigger_, 7, 1);
  Step();
  EXPECT_EQ(calls_.Named("AIC_ReportError The Direction & Current Stack Size is NOT Saved").size(), 1u);
  AI_gpst_CurrentGameObject = trigger_;  // a world load runs the restore again
  AI_gpst_CurrentInstance = Instance();
  IO_TransferTrigger_fn_Restore();
  EXPECT_EQ(MOD_GetInt(Buf(), IOTRANSFER_C_Done), 0);
  Send(trigger_, 2, 206);
  Step();
  EXPECT_EQ(Track(2), Function(kRun));
}

}  // namespace

}  // namespace io_transfer_trigger_test
