// The pressure plate: press, sinking, waiting while anything stands on it,
// the free notice, the release and the rise; the answers it counts, its
// quiet targets, the saved word and a plate restored with objects on it.
#include "ai/library/ai_control.h"
#include "ai/library/ai_fact.h"
#include "ai/library/ai_obj.h"
#include "engine/eng/eng.h"
#include "engine/obj/obj.h"
#include "models/mechanisms/io_world.h"
#include "models/mechanisms/io_pressure_plate/io_pressure_plate.h"

namespace io_pressure_plate_test {

namespace {

using iotest::F;
using iotest::Strings;
using iotest::U;
using iotest::W;

constexpr u32 kInit = 0x08001389u, kMessages = 0x08001388u, kRun = 0x080013CDu, kEnd = 0x640006E1u,
              kOnSave = 0x320476D0u;
constexpr u32 kQuietVars = 0x6E000730u, kQuietInstance = 0x6E000731u;
constexpr i32 kOwner = 0xE11;
constexpr i32 kPressKey = 5, kReleaseKey = 6;
constexpr MATH_tdst_Vector kAt{1.0f, 2.0f, 3.0f};

class Plate : public iotest::IoWorld {
 protected:
  void SetUp() override {
    IoWorld::SetUp();
    // A model of the quiet kind, for a target that runs it.
    auto base = extraWriter_;
    extraWriter_ = [base](bigtool::BigFileBuilder& b) {
      base(b);
      std::string error;
      aitool::Vars v;
      EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(iotest::kStateModelLayout), &v, &error)) << error;
      b.AddFile(kQuietVars, aitool::VarsFile(v));
      b.AddFile(IOPLATE_C_QuietModel, aitool::ModelFile({{kQuietVars, ".ova"}}));
      b.AddFile(kQuietInstance, aitool::InstanceFile(IOPLATE_C_QuietModel, 0));
    };
    savedMain_ = OBJ_gpst_MainActor;
    savedSpecial_ = OBJ_gpst_SpecialActor;
    // No actor near: the detection leaves the count as a test sets it.
    OBJ_gpst_MainActor = nullptr;
    OBJ_gpst_SpecialActor = nullptr;
    ENG_gf_GameTime = 10.0f;
  }
  void TearDown() override {
    OBJ_gpst_MainActor = savedMain_;
    OBJ_gpst_SpecialActor = savedSpecial_;
    IoWorld::TearDown();
  }
  // The plate at kAt, its init to run on the next step; three targets
  // (slots 0, 2 and 4; slot 2 of the quiet model when asked), press delays
  // 0, 0.25, 0 and release delays 0, 0.5, 0; a listener at the hub.
  void LoadPlate(std::map<std::string, std::vector<u32>> initial = {}, bool quiet = false) {
    initial.try_emplace("mk_owner", std::vector<u32>{U(kOwner)});
    initial.try_emplace("mi_Active", std::vector<u32>{1});
    initial.try_emplace("mi_IOKey", std::vector<u32>{U(kPressKey)});
    initial.try_emplace("mi_ReleaseKey", std::vector<u32>{U(kReleaseKey)});
    initial.try_emplace("mf_MoveDuration", std::vector<u32>{F(0.5f)});
    LoadIo(IOPLATE_gst_Model, initial,
           {{kInit, MOD_Native<IO_PressurePlate_Init>},
            {kMessages, MOD_Native<IO_PressurePlate_Messages>},
            {kRun, MOD_Native<IO_PressurePlate_Run>},
            {kEnd, MOD_Native<IO_PressurePlate_End>},
            {kOnSave, MOD_Native<IO_PressurePlate_OnSave>}},
           {0, 0, kInit, 0, 0});
    plate_ = hero_;
    ENG_gf_GameTime = 10.0f;
    AI_EvalFunc_OBJSetPosition_C(plate_, &kAt);
    targets_[0] = Thing();
    targets_[1] = quiet ? ListenerOf(kQuietInstance) : Thing();
    targets_[2] = Thing();
    const i32 slots[] = {0, 2, 4};
    const float press[] = {0.0f, 0.25f, 0.0f}, release[] = {0.0f, 0.5f, 0.0f};
    for (i32 i = 0; i < 3; ++i) {
      MOD_SetObjectWord(Buf(), At(IOPLATE_C_Targets, slots[i]), plat::PtrToWord(targets_[i]));
      MOD_SetFloat(Buf(), At(IOPLATE_C_PressDelays, slots[i]), press[i]);
      MOD_SetFloat(Buf(), At(IOPLATE_C_ReleaseDelays, slots[i]), release[i]);
    }
    listener_ = Thing();
    IO_ListenerHub_AddListener(hub_, listener_);
  }
  i32 Int(u32 at) { return MOD_GetInt(Buf(), at); }
  void SetInt(u32 at, i32 v) { MOD_SetInt(Buf(), at, v); }
  i32 State() { return Int(IOPLATE_C_State); }
  float Z() {
    MATH_tdst_Vector p;
    AI_EvalFunc_OBJGetPosition_C(plate_, &p);
    return p.z;
  }
  void Message(i32 id) { Send(plate_, id, 0); }
  // "id/type" of the messages in the object's box, taken out.
  Strings Got(OBJ_tdst_GameObject* o) {
    Strings out;
    for (const AI_tdst_Message& m : Box(o)) {
      std::string line = std::to_string(m.i_Id) + "/" + std::to_string(m.i_Type);
      if (m.i_Type == 352) line += "/" + std::to_string(m.i_Value);
      out.push_back(line);
    }
    return out;
  }
  i32 Saved() {
    MOD_ProcFrame frame(plate_);
    if (AI_EvalFunc_FACTFind_C(static_cast<u32>(kOwner)) && AI_EvalFunc_FACTHas_C(0x20))
      return AI_EvalFunc_FACTGetInteger_C();
    return -1;
  }
  void Store(i32 word) {
    MOD_ProcFrame frame(plate_);
    if (!AI_EvalFunc_FACTFind_C(static_cast<u32>(kOwner))) AI_EvalFunc_FACTAttach_C(static_cast<u32>(kOwner));
    AI_EvalFunc_FACTSetInteger_C(word);
  }
  AI_tdst_Function* Track(i32 t) { return Instance()->apst_Tracks[t].get(); }
  void Run(float time) {
    ENG_gf_GameTime = time;
    Step();
  }

  OBJ_tdst_GameObject* savedMain_ = nullptr;
  OBJ_tdst_GameObject* savedSpecial_ = nullptr;
  OBJ_tdst_GameObject* plate_ = nullptr;
  OBJ_tdst_GameObject* targets_[3] = {};
  OBJ_tdst_GameObject* listener_ = nullptr;
};

// The whole round: the press tells the targets (206, at once or delayed)
// and the hub's listeners; the plate sinks 0.15 over its move time and stays
// down while the count is above 0; free, the targets get 250; released
// (207) the listeners hear the release key, the targets 207 after their
// release delays, and the plate rises back to where it started.
TEST_F(Plate, PressSinkFreeReleaseAndRise) {
  LoadPlate();
  Step();
  EXPECT_EQ(Track(2), Function(kRun));
  EXPECT_EQ(Track(0), Function(kMessages));
  EXPECT_EQ(State(), 0);
  // Nothing on it: nothing happens.
  Run(10.1f);
  EXPECT_EQ(State(), 0);
  EXPECT_EQ(Got(targets_[0]), Strings{});
  SetInt(IOPLATE_C_ObjectsOnPlate, 1);
  Run(10.2f);
  EXPECT_EQ(State(), 2);
  EXPECT_EQ(Int(IOPLATE_C_PendingAnswers), 3);
  EXPECT_EQ(Got(targets_[0]), Strings{"2/206"});
  EXPECT_EQ(Got(targets_[2]), Strings{"2/206"});
  EXPECT_EQ(Delayed(), Strings{W(targets_[1]) + " 2 206 0 0 0.25"});
  EXPECT_EQ(Got(listener_), Strings{"2/352/5"});
  EXPECT_FLOAT_EQ(Z(), 3.0f);
  Run(10.45f);
  EXPECT_NEAR(Z(), 3.0f - 0.075f, 1e-5f);
  EXPECT_EQ(State(), 2);
  Run(10.7f);
  EXPECT_FLOAT_EQ(Z(), 2.85f);
  EXPECT_EQ(State(), 3);
  for (int frame = 0; frame < 5; ++frame) Run(11.0f + 0.1f * static_cast<float>(frame));
  EXPECT_EQ(State(), 3);
  EXPECT_EQ(Got(targets_[0]), Strings{});
  SetInt(IOPLATE_C_ObjectsOnPlate, 0);
  Run(12.0f);
  EXPECT_EQ(State(), 4);
  for (OBJ_tdst_GameObject* t : targets_) EXPECT_EQ(Got(t), Strings{"2/250"});
  Run(13.0f);
  EXPECT_EQ(State(), 4);
  Message(207);
  Run(14.0f);
  EXPECT_EQ(State(), 5);
  EXPECT_EQ(Got(listener_), Strings{"2/352/6"});
  EXPECT_EQ(Got(targets_[0]), Strings{"2/207"});
  EXPECT_EQ(Got(targets_[2]), Strings{"2/207"});
  EXPECT_EQ(Delayed(), Strings{W(targets_[1]) + " 2 207 0 0 0.5"});
  EXPECT_FLOAT_EQ(Z(), 2.85f);
  Run(14.5f);
  EXPECT_FLOAT_EQ(Z(), 3.0f);
  EXPECT_EQ(State(), 0);
  EXPECT_EQ(Int(IOPLATE_C_ReleaseRequested), 0);
  for (OBJ_tdst_GameObject* t : targets_) EXPECT_EQ(Got(t), Strings{});
}

// The objects on the plate are counted again only while the main actor is
// within 5 m of it (squared distance below 25): nearer, the empty plate is
// found free; farther, the count stays as it was.
TEST_F(Plate, TheCountIsTakenOnlyWhileTheMainActorIsNear) {
  struct Case {
    float up;  // with 2 and -3 across: squared distances 24.56 and 25.96
    i32 state;
  } cases[] = {{3.4f, 4}, {3.6f, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.up);
    LoadPlate();
    Step();
    OBJ_tdst_GameObject* main = Thing();
    const MATH_tdst_Vector at{kAt.x + 2.0f, kAt.y - 3.0f, kAt.z + c.up};
    AI_EvalFunc_OBJSetPosition_C(main, &at);
    OBJ_gpst_MainActor = main;
    SetInt(IOPLATE_C_State, 3);
    SetInt(IOPLATE_C_ObjectsOnPlate, 1);
    Run(10.1f);
    Run(10.2f);
    EXPECT_EQ(State(), c.state);
    EXPECT_EQ(Int(IOPLATE_C_ObjectsOnPlate), c.state == 4 ? 0 : 1);
    OBJ_gpst_MainActor = nullptr;
  }
}

// A target of the quiet model hears the press but never the release.
TEST_F(Plate, AQuietTargetHearsThePressButNotTheRelease) {
  LoadPlate({}, true);
  // Without delays, so both messages would reach its box at once.
  MOD_SetFloat(Buf(), At(IOPLATE_C_PressDelays, 2), 0.0f);
  MOD_SetFloat(Buf(), At(IOPLATE_C_ReleaseDelays, 2), 0.0f);
  Step();
  SetInt(IOPLATE_C_ObjectsOnPlate, 1);
  Run(10.1f);
  EXPECT_EQ(Got(targets_[1]), Strings{"2/206"});
  Run(11.0f);
  SetInt(IOPLATE_C_ObjectsOnPlate, 0);
  Run(11.1f);
  EXPECT_EQ(Got(targets_[1]), Strings{"2/250"});
  Got(targets_[0]);
  Message(207);
  Run(11.2f);
  EXPECT_EQ(Got(targets_[1]), Strings{});
  EXPECT_EQ(Got(targets_[0]), Strings{"2/207"});
  EXPECT_EQ(Delayed(), Strings{});
}

// The pending answers count the targets set; each 252 takes one off and the
// last one sends 251 to every target at once.
TEST_F(Plate, TheLastAnswerTellsEveryTarget) {
  LoadPlate();
  MOD_SetObjectWord(Buf(), At(IOPLATE_C_Targets, 2), 0);  // two targets left
  Step();
  SetInt(IOPLATE_C_ObjectsOnPlate, 1);
  Run(10.1f);
  ASSERT_EQ(Int(IOPLATE_C_PendingAnswers), 2);
  for (OBJ_tdst_GameObject* t : targets_) Got(t);
  Message(252);
  Run(10.2f);
  EXPECT_EQ(Int(IOPLATE_C_PendingAnswers), 1);
  EXPECT_EQ(Got(targets_[0]), Strings{});
  Message(252);
  Run(10.3f);
  EXPECT_EQ(Int(IOPLATE_C_PendingAnswers), 0);
  EXPECT_EQ(Got(targets_[0]), Strings{"2/251"});
  EXPECT_EQ(Got(targets_[1]), Strings{});
  EXPECT_EQ(Got(targets_[2]), Strings{"2/251"});
}

// 111 stops the run where it is; 110 starts it again in its state.
TEST_F(Plate, DisabledItStopsAndResumesInItsState) {
  for (i32 resume : {110}) {
    SCOPED_TRACE(resume);
    LoadPlate();
    Step();
    SetInt(IOPLATE_C_ObjectsOnPlate, 1);
    Run(10.1f);
    ASSERT_EQ(State(), 2);
    Message(111);
    Run(10.2f);
    EXPECT_EQ(Track(2), nullptr);
    EXPECT_EQ(Int(IOPLATE_C_Disabled), 1);
    EXPECT_EQ(Int(IOPLATE_C_ReleaseRequested), 0);
    const float z = Z();
    Run(11.0f);
    EXPECT_EQ(Z(), z);
    Message(resume);
    Run(11.1f);
    EXPECT_EQ(Track(2), Function(kRun));
    EXPECT_EQ(Int(IOPLATE_C_Disabled), 0);
    EXPECT_EQ(State(), 3);
  }
}

// The saved word: pending answers, objects (kept inside their four bits),
// release request and disabled flag; without owner key nothing is saved.
TEST_F(Plate, TheSavedWord) {
  struct Case {
    i32 pending, objects, released, disabled, word;
  } cases[] = {
      {2, 3, 1, 0, 306},        {0, 0, 0, 1, 512}, {15, 15, 1, 1, 1023},
      {3, 16, 0, 0, 3 + 240},   {1, 40, 0, 0, 1 + 240},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    LoadPlate();
    SetInt(IOPLATE_C_PendingAnswers, c.pending);
    SetInt(IOPLATE_C_ObjectsOnPlate, c.objects);
    SetInt(IOPLATE_C_ReleaseRequested, c.released);
    SetInt(IOPLATE_C_Disabled, c.disabled);
    Send(plate_, 7, 1);
    {
      MOD_ProcFrame frame(plate_);
      IO_PressurePlate_Messages();
    }
    EXPECT_EQ(Saved(), c.word);
  }
  LoadPlate({{"mk_owner", {U(-1)}}});
  AI_FactoryReset(1);
  IO_PressurePlate_SaveState(plate_);
  EXPECT_EQ(Saved(), -1);
}

// Restored with objects on it, the plate starts down in state 3 (active even
// when its data says not) and waits there until it is free.
TEST_F(Plate, RestoredWithObjectsOnItItStartsDownAndWaits) {
  LoadPlate({{"mi_Active", {0}}});
  Store(2 + 2 * 16 + 256);
  Step();
  EXPECT_EQ(State(), 3);
  EXPECT_EQ(Int(IOPLATE_C_Active), 1);
  EXPECT_EQ(Int(IOPLATE_C_PendingAnswers), 2);
  EXPECT_EQ(Int(IOPLATE_C_ReleaseRequested), 1);
  EXPECT_FLOAT_EQ(Z(), 2.85f);
  EXPECT_EQ(Track(2), Function(kRun));
  for (int frame = 0; frame < 4; ++frame) Run(10.1f + 0.1f * static_cast<float>(frame));
  EXPECT_EQ(State(), 3);
  SetInt(IOPLATE_C_ObjectsOnPlate, 0);
  Run(11.0f);
  // Free, and the restored release request sends it up at once.
  EXPECT_EQ(Got(targets_[0]), (Strings{"2/250", "2/207"}));
  EXPECT_EQ(State(), 5);
  // Restored with nothing on it: up, and inert when not active.
  LoadPlate({{"mi_Active", {0}}});
  Store(1);
  Step();
  EXPECT_EQ(State(), 0);
  EXPECT_EQ(Track(2), nullptr);
  EXPECT_FLOAT_EQ(Z(), 3.0f);
}

}  // namespace

}  // namespace io_pressure_plate_test
