// The door: opening by an activator and closing after its open time, the
// plate's free notice, asking before closing, turning back midway, locking,
// the saved word, and driving a turning door by a ratio. Last, a plate and
// a door together: the plate opens the door and the door releases it.
#include <cmath>

#include "ai/library/ai_control.h"
#include "ai/library/ai_fact.h"
#include "ai/library/ai_obj.h"
#include "engine/eng/eng.h"
#include "engine/obj/obj.h"
#include "models/mechanisms/io_world.h"
#include "models/mechanisms/io_door/io_door.h"
#include "models/mechanisms/io_pressure_plate/io_pressure_plate.h"

namespace io_door_test {

namespace {

using iotest::F;
using iotest::Strings;
using iotest::U;
using iotest::W;

constexpr u32 kSetup = 0x3200E618u, kInit = 0x3200E619u, kMessages = 0x080013D8u, kRun = 0x080013DAu,
              kSync = 0x7B000A07u, kEnd = 0x3200115Eu, kOnSave = 0x32040AA2u;
constexpr u32 kPlateInit = 0x08001389u, kPlateMessages = 0x08001388u, kPlateRun = 0x080013CDu;
constexpr u32 kPlateVars = 0x6E000740u, kPlateModel = 0x6E000741u, kPlateInstance = 0x6E000742u;
constexpr i32 kOwner = 0xD00;
constexpr MATH_tdst_Vector kAt{4.0f, 0.0f, 1.0f};

class Door : public iotest::IoWorld {
 protected:
  void SetUp() override {
    IoWorld::SetUp();
    auto base = extraWriter_;
    extraWriter_ = [base](bigtool::BigFileBuilder& b) {
      base(b);
      std::string error;
      aitool::Vars v;
      EXPECT_TRUE(aitool::LayoutVars(
          aitool::ModelLayout(IOPLATE_gst_Model, {{"mk_owner", {U(-1)}},
                                                  {"mi_Active", {1}},
                                                  {"mi_IOKey", {U(-1)}},
                                                  {"mi_ReleaseKey", {U(-1)}},
                                                  {"mf_MoveDuration", {F(0.5f)}}}),
          &v, &error))
          << error;
      b.AddFile(kPlateVars, aitool::VarsFile(v));
      b.AddFile(kPlateModel, aitool::ModelFile({{kPlateVars, ".ova"}}));
      b.AddFile(kPlateInstance, aitool::InstanceFile(kPlateModel, 0));
    };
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
  // A door at kAt translating by (0, 0, 2): opening over 1 s, closing over
  // 2 s, open for 3 s; set up and started.
  void LoadDoor(std::map<std::string, std::vector<u32>> initial = {}, bool start = true) {
    initial.try_emplace("mk_owner", std::vector<u32>{U(kOwner)});
    initial.try_emplace("mi_Enabled", std::vector<u32>{1});
    initial.try_emplace("mi_IOKey", std::vector<u32>{9});
    initial.try_emplace("mf_OpenDuration", std::vector<u32>{F(1.0f)});
    initial.try_emplace("mf_CloseDuration", std::vector<u32>{F(2.0f)});
    initial.try_emplace("mf_OpenTime", std::vector<u32>{F(3.0f)});
    initial.try_emplace("mv_Translation", std::vector<u32>{F(0.0f), F(0.0f), F(2.0f)});
    for (const char* h : {"mi_CloseStartHandle", "mi_ClosedSoundHandle", "mi_CloseMoveHandle", "mi_StopSoundHandle",
                          "mi_OpenMoveHandle", "mi_OpenStartHandle"})
      initial.try_emplace(h, std::vector<u32>{U(-1)});
    LoadIo(IODOOR_gst_Model, initial,
           {{kSetup, MOD_Native<IO_Door_Setup>},
            {kInit, MOD_Native<IO_Door_Init>},
            {kMessages, MOD_Native<IO_Door_Messages>},
            {kRun, MOD_Native<IO_Door_Run>},
            {kSync, MOD_Native<IO_Door_SyncState>},
            {kEnd, MOD_Native<IO_Door_End>},
            {kOnSave, MOD_Native<IO_Door_OnSave>},
            {kPlateInit, MOD_Native<IO_PressurePlate_Init>},
            {kPlateMessages, MOD_Native<IO_PressurePlate_Messages>},
            {kPlateRun, MOD_Native<IO_PressurePlate_Run>}},
           {0, 0, 0, 0, 0});
    door_ = hero_;
    ENG_gf_GameTime = 10.0f;
    AI_EvalFunc_OBJSetPosition_C(door_, &kAt);
    if (start) Start();
  }
  void Start() {
    MOD_ProcFrame frame(door_);
    IO_Door_Setup();
    IO_Door_Init();
  }
  i32 Int(u32 at) { return MOD_GetInt(Buf(), at); }
  i32 State() { return Int(IODOOR_C_State); }
  float Z() {
    MATH_tdst_Vector p;
    AI_EvalFunc_OBJGetPosition_C(door_, &p);
    return p.z;
  }
  void Tell(i32 id, i32 type, OBJ_tdst_GameObject* sender = nullptr) {
    AI_tdst_Message m = MOD_NewMessage();
    m.i_Id = id;
    m.i_Type = type;
    m.pst_Sender = sender;
    AI_EvalFunc_MSGSend_C(door_, &m);
  }
  Strings Got(OBJ_tdst_GameObject* o) {
    Strings out;
    for (const AI_tdst_Message& m : Box(o)) out.push_back(std::to_string(m.i_Id) + "/" + std::to_string(m.i_Type));
    return out;
  }
  i32 Saved() {
    MOD_ProcFrame frame(door_);
    if (AI_EvalFunc_FACTFind_C(static_cast<u32>(kOwner)) && AI_EvalFunc_FACTHas_C(0x20))
      return AI_EvalFunc_FACTGetInteger_C();
    return -1;
  }
  void Store(i32 word) {
    MOD_ProcFrame frame(door_);
    if (!AI_EvalFunc_FACTFind_C(static_cast<u32>(kOwner))) AI_EvalFunc_FACTAttach_C(static_cast<u32>(kOwner));
    AI_EvalFunc_FACTSetInteger_C(word);
  }
  AI_tdst_Function* Track(i32 t) { return Instance()->apst_Tracks[t].get(); }
  void Run(float time) {
    ENG_gf_GameTime = time;
    Step();
  }
  OBJ_tdst_GameObject* Activator(i32 k) {
    return MOD_Object(MOD_GetObjectWord(Buf(), IODOOR_C_Activators + 4 + 4 * static_cast<u32>(k)));
  }

  OBJ_tdst_GameObject* savedMain_ = nullptr;
  OBJ_tdst_GameObject* savedSpecial_ = nullptr;
  OBJ_tdst_GameObject* door_ = nullptr;
};

// Opened by one activator, then by two more while opening: the third is not
// recorded. Open after 1 s (the hub's listeners hear key 9), closed again 3
// s later over 2 s; the two activators recorded get 207.
TEST_F(Door, ATranslatingDoorOpensWaitsClosesAndTellsItsActivators) {
  LoadDoor();
  OBJ_tdst_GameObject* a = Thing();
  OBJ_tdst_GameObject* b = Thing();
  OBJ_tdst_GameObject* c = Thing();
  OBJ_tdst_GameObject* listener = Thing();
  IO_ListenerHub_AddListener(hub_, listener);
  EXPECT_EQ(State(), 0);
  EXPECT_EQ(Track(0), Function(kMessages));
  Tell(2, 206, a);
  Run(10.0f);
  EXPECT_EQ(Track(2), Function(kRun));
  EXPECT_EQ(State(), 5);
  EXPECT_FLOAT_EQ(Z(), 1.0f);
  Tell(2, 206, b);
  Run(10.25f);
  Tell(2, 206, c);
  Run(10.5f);
  EXPECT_FLOAT_EQ(Z(), 2.0f);
  EXPECT_EQ(Activator(0), a);
  EXPECT_EQ(Activator(1), b);
  Run(11.0f);
  EXPECT_EQ(State(), 6);
  EXPECT_FLOAT_EQ(Z(), 3.0f);
  EXPECT_EQ(Got(listener), Strings{"2/352"});
  // The openings asked while it opened are taken once it is open: the open
  // time then runs from one opening time back (12.5), the door at its end.
  Run(13.5f);
  EXPECT_EQ(State(), 6);
  Run(15.49f);
  EXPECT_EQ(State(), 6);
  Run(15.5f);
  EXPECT_EQ(State(), 2);
  Run(16.5f);
  EXPECT_FLOAT_EQ(Z(), 2.0f);
  EXPECT_EQ(Got(a), Strings{});
  Run(17.5f);
  EXPECT_FLOAT_EQ(Z(), 1.0f);
  EXPECT_EQ(State(), 0);
  EXPECT_EQ(Track(2), nullptr);
  EXPECT_EQ(Got(a), Strings{"207/0"});
  EXPECT_EQ(Got(b), Strings{"207/0"});
  EXPECT_EQ(Got(c), Strings{});
}

// With the plate wait the open time runs only from the 250; with the ask
// set the first activator gets 252 once and the door stays open until its
// 251 (or a 207).
TEST_F(Door, ItWaitsForThePlateAndAsksBeforeClosing) {
  for (i32 answer : {251, 207}) {
    SCOPED_TRACE(answer);
    LoadDoor({{"mi_WaitForPlate", {1}}, {"mi_AskBeforeClosing", {1}}});
    OBJ_tdst_GameObject* plate = Thing();
    Tell(2, 206, plate);
    Run(10.0f);
    Run(11.0f);
    ASSERT_EQ(State(), 6);
    Run(30.0f);
    EXPECT_EQ(State(), 6);
    EXPECT_EQ(Got(plate), Strings{});
    // The open time counts from the last frame the plate was still pressed.
    Tell(2, 250, plate);
    Run(31.0f);
    Run(32.99f);
    EXPECT_EQ(Got(plate), Strings{});
    Run(33.0f);
    EXPECT_EQ(Got(plate), Strings{"252/0"});
    for (float t : {35.0f, 40.0f}) Run(t);
    EXPECT_EQ(Got(plate), Strings{});
    EXPECT_EQ(State(), 6);
    Tell(2, answer, plate);
    Run(41.0f);
    EXPECT_EQ(State(), 2);
    Run(43.0f);
    EXPECT_EQ(State(), 0);
    EXPECT_EQ(Got(plate), Strings{"207/0"});
  }
}

// 110 halfway through closing turns the door back from where it stands:
// no jump, and the rest of the way takes the rest of the opening time.
// 111 halfway through opening turns it back the same way.
TEST_F(Door, TurningBackMidwayResumesFromTheSamePoint) {
  LoadDoor();
  Tell(2, 206, Thing());
  Run(10.0f);
  Run(11.0f);
  Run(14.0f);
  ASSERT_EQ(State(), 2);
  Run(15.0f);  // half of the 2 s closing
  ASSERT_FLOAT_EQ(Z(), 2.0f);
  Tell(110, 0);
  Run(15.0f);
  EXPECT_EQ(State(), 5);
  EXPECT_FLOAT_EQ(Z(), 2.0f);
  Run(15.25f);
  EXPECT_FLOAT_EQ(Z(), 2.5f);
  Tell(111, 0);
  Run(15.25f);
  EXPECT_EQ(State(), 2);
  EXPECT_FLOAT_EQ(Z(), 2.5f);
  Run(15.75f);
  EXPECT_FLOAT_EQ(Z(), 2.0f);
  Run(17.25f);
  EXPECT_FLOAT_EQ(Z(), 1.0f);
  EXPECT_EQ(State(), 0);
}

// 111 while a door set to open at the start has not yet moved: it is closed
// again at once, frees the plate only when it waits for one, and is not
// locked. The message routine is run on its own, since the next run of the
// door clears the plate notice as it settles closed.
// Each case loads its own door (a fresh fixture): with and without a
// waiting plate.
class DoorStoppedAtTheStart : public Door, public ::testing::WithParamInterface<i32> {};

TEST_P(DoorStoppedAtTheStart, ClosesAgainAndFreesAWaitingPlate) {
  const i32 waits = GetParam();
  LoadDoor({{"mi_WaitForPlate", {static_cast<u32>(waits)}}, {"mi_OpenAtStart", {1}}});
  ASSERT_EQ(State(), 4);
  ASSERT_EQ(Int(IODOOR_C_PlateFree), 0);
  ENG_gf_GameTime = 12.5f;
  Tell(111, 0);
  {
    MOD_ProcFrame frame(door_);
    IO_Door_Messages();
  }
  EXPECT_EQ(State(), 3);
  EXPECT_EQ(Int(IODOOR_C_PlateFree), waits);
  EXPECT_EQ(Int(IODOOR_C_Locked), 0);
  EXPECT_FLOAT_EQ(MOD_GetFloat(Buf(), IODOOR_C_StateTime), 12.5f);
  // The next run settles it closed where it stood.
  Run(13.0f);
  EXPECT_EQ(State(), 0);
  EXPECT_FLOAT_EQ(Z(), 1.0f);
  EXPECT_EQ(Int(IODOOR_C_PlateFree), 0);
}

INSTANTIATE_TEST_SUITE_P(PlateOrNone, DoorStoppedAtTheStart, ::testing::Values(1, 0));

// 111 while closed locks the door: an activator no longer opens it.
TEST_F(Door, AStopWhileClosedLocksIt) {
  LoadDoor();
  Tell(111, 0);
  Run(10.0f);
  EXPECT_EQ(Int(IODOOR_C_Locked), 1);
  Tell(2, 206, Thing());
  Run(10.1f);
  Run(12.0f);
  EXPECT_EQ(Track(2), nullptr);
  EXPECT_FLOAT_EQ(Z(), 1.0f);
  EXPECT_EQ(Saved(), -1);
  Tell(7, 1);
  Run(12.1f);
  EXPECT_EQ(Saved(), 0x40);
}

// The saved word keeps opening as open and closing as closed; restored,
// open stands at its open placement waiting out its open time, closed
// again ends closed telling no one; any other state restores closed.
TEST_F(Door, SavedStatesRestoreOpenOrClosed) {
  struct Case {
    i32 state, saved;
  } cases[] = {{4, 6}, {5, 6}, {6, 6}, {1, 3}, {2, 3}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    LoadDoor({{"mi_WaitForPlate", {1}}});
    MOD_SetInt(Buf(), IODOOR_C_State, c.state);
    MOD_SetInt(Buf(), IODOOR_C_PlateFree, 1);
    IO_Door_SaveState(door_);
    EXPECT_EQ(Saved(), c.saved | 0x10 | 0x200);
  }
  struct Restore {
    i32 word, state;
    float z;
    bool runs;
  } restores[] = {{6 | 0x10, 6, 3.0f, true}, {3, 3, 1.0f, true}, {0, 0, 1.0f, false},
                  {2, 0, 1.0f, false},     {5, 0, 1.0f, false},  {15, 0, 1.0f, false}};
  for (const Restore& r : restores) {
    SCOPED_TRACE(r.word);
    LoadDoor({}, false);
    ENG_gf_GameTime = 10.0f;
    Store(r.word);
    Start();
    EXPECT_EQ(State(), r.state);
    EXPECT_FLOAT_EQ(Z(), r.z);
    EXPECT_EQ(Track(2), r.runs ? Function(kRun) : nullptr);
    Run(10.0f);
    Run(10.05f);
    if (r.state == 6) {
      EXPECT_EQ(Int(IODOOR_C_PlateFree), 1);
      Run(12.9f);
      EXPECT_EQ(State(), 6);
      Run(13.0f);
      EXPECT_EQ(State(), 2);
    } else if (r.state == 3) {
      EXPECT_EQ(State(), 0);
      EXPECT_EQ(Track(2), nullptr);
    }
  }
}

// A turning door opens by turning its sight; driven by a ratio it turns to
// the sight that share of the way and stays where it stands.
TEST_F(Door, ATurningDoorTurnsAndIsDrivenToTheInterpolatedSight) {
  LoadDoor({{"mv_Translation", {0, 0, 0}},
            {"mv_RotationAxis", {F(0.0f), F(0.0f), F(1.0f)}},
            {"mf_RotationAngle", {F(1.5707964f)}}});
  MATH_tdst_Vector closed, open;
  MOD_GetVector(Buf(), IODOOR_C_ClosedPlacement, &closed);
  MOD_GetVector(Buf(), IODOOR_C_OpenPlacement, &open);
  EXPECT_NEAR(closed.x * open.x + closed.y * open.y + closed.z * open.z, 0.0f, 1e-5f);
  AI_tdst_Message m = MOD_NewMessage();
  m.i_Id = 213;
  m.i_Type = 1;
  m.f_Float1 = 0.5f;
  AI_EvalFunc_MSGSend_C(door_, &m);
  Run(10.0f);
  MATH_tdst_Vector sight;
  AI_EvalFunc_OBJGetSight_C(door_, &sight);
  const float half = std::sqrt(0.5f);
  EXPECT_NEAR(sight.x, half * (closed.x + open.x), 1e-4f);
  EXPECT_NEAR(sight.y, half * (closed.y + open.y), 1e-4f);
  EXPECT_FLOAT_EQ(Z(), 1.0f);
  // Opened, it turns a quarter turn in its open time.
  Tell(2, 206, Thing());
  Run(11.0f);
  Run(12.0f);
  EXPECT_EQ(State(), 6);
  AI_EvalFunc_OBJGetSight_C(door_, &sight);
  EXPECT_NEAR(sight.x, open.x, 1e-4f);
  EXPECT_NEAR(sight.y, open.y, 1e-4f);
  EXPECT_FLOAT_EQ(Z(), 1.0f);
}

// The plate and the door together, the plate the door's activator and the
// door the plate's target: pressed, the plate opens the door; free, the
// door waits its open time, asks the plate once, the plate answers once,
// the door closes and releases the plate, which rises back to state 0.
TEST_F(Door, APlateOpensTheDoorAndTheDoorReleasesThePlate) {
  LoadDoor({{"mi_WaitForPlate", {1}}, {"mi_AskBeforeClosing", {1}}, {"mf_OpenTime", {F(2.0f)}},
            {"mf_CloseDuration", {F(1.0f)}}});
  OBJ_tdst_GameObject* plate = Object(OwnInstance(kPlateInstance));
  const MATH_tdst_Vector at{0.0f, 0.0f, 0.0f};
  AI_EvalFunc_OBJSetPosition_C(plate, &at);
  u8* p = VarsOf(plate);
  MOD_SetObjectWord(p, At(IOPLATE_C_Targets, 0), plat::PtrToWord(door_));
  {
    MOD_ProcFrame frame(plate);
    IO_PressurePlate_Init();
    // Its start ran outside a track: the handler and the run put in place.
    AI_EvalFunc_AITrackChange_C(0, Function(kPlateMessages));
    AI_EvalFunc_AITrackChange_C(2, Function(kPlateRun));
  }
  calls_.Clear();
  float now = 10.0f;
  auto frame = [&]() {
    now += 1.0f / 60.0f;
    Run(now);
  };
  frame();
  MOD_SetInt(p, IOPLATE_C_ObjectsOnPlate, 1);
  int open = -1;
  for (int f = 0; f < 120 && open < 0; ++f) {
    frame();
    if (State() == 6) open = f;
  }
  ASSERT_GE(open, 0);
  EXPECT_LE(open, 70);
  EXPECT_FLOAT_EQ(Z(), 3.0f);
  EXPECT_EQ(MOD_GetInt(p, IOPLATE_C_State), 3);
  for (int f = 0; f < 300; ++f) frame();
  EXPECT_EQ(State(), 6);
  MOD_SetInt(p, IOPLATE_C_ObjectsOnPlate, 0);
  int closed = -1;
  for (int f = 0; f < 400 && closed < 0; ++f) {
    frame();
    if (State() == 0 && MOD_GetInt(p, IOPLATE_C_State) == 0) closed = f;
  }
  ASSERT_GE(closed, 0) << State() << " " << MOD_GetInt(p, IOPLATE_C_State) << " " << Int(IODOOR_C_PlateFree) << " "
                       << Int(IODOOR_C_AnswerRequested) << " " << MOD_GetInt(p, IOPLATE_C_PendingAnswers);
  EXPECT_LE(closed, 230);
  EXPECT_FLOAT_EQ(Z(), 1.0f);
  EXPECT_EQ(MOD_GetInt(p, IOPLATE_C_PendingAnswers), 0);
  EXPECT_EQ(MOD_GetInt(p, IOPLATE_C_ReleaseRequested), 0);
  MATH_tdst_Vector up;
  AI_EvalFunc_OBJGetPosition_C(plate, &up);
  EXPECT_FLOAT_EQ(up.z, 0.0f);
  EXPECT_EQ(Activator(0), plate);
}

}  // namespace

}  // namespace io_door_test
