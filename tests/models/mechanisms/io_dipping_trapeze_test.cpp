// The dipping trapeze: one sinking per hang, the off message that raises it,
// the step counter that picks the targets (and the start step -1), the
// finished trapeze, immediate and delayed target messages, and the saved
// finished flag and position.
#include "ai/library/ai_control.h"
#include "ai/library/ai_fact.h"
#include "ai/library/ai_obj.h"
#include "engine/eng/eng.h"
#include "engine/obj/obj.h"
#include "models/mechanisms/io_world.h"
#include "models/mechanisms/io_dipping_trapeze/io_dipping_trapeze.h"

namespace io_dipping_trapeze_test {

namespace {

using iotest::F;
using iotest::Strings;
using iotest::U;

constexpr u32 kInit = 0x3200256Du, kListen = 0x32002570u, kRun = 0x3200256Fu, kRemove = 0x3200256Eu;
constexpr i32 kOwner = 0xD17;
constexpr MATH_tdst_Vector kAt{1.0f, 2.0f, 5.0f};
constexpr float kDepth = 0.6f;

class Dipping : public iotest::IoWorld {
 protected:
  void SetUp() override {
    IoWorld::SetUp();
    savedMain_ = OBJ_gpst_MainActor;
    savedSpecial_ = OBJ_gpst_SpecialActor;
  }
  void TearDown() override {
    OBJ_gpst_MainActor = savedMain_;
    OBJ_gpst_SpecialActor = savedSpecial_;
    IoWorld::TearDown();
  }
  // Two steps of targets: step 0 tells target A on at once, step 1 tells
  // target B off after 0.5 s; listener values 7 and 8; finished after step 1.
  void LoadTrapeze(std::map<std::string, std::vector<u32>> initial = {}) {
    initial.try_emplace("mk_owner", std::vector<u32>{U(kOwner)});
    initial.try_emplace("mf_DipDepth", std::vector<u32>{F(kDepth)});
    initial.try_emplace("mi_StepCount", std::vector<u32>{1});
    initial.try_emplace("mi_Step", std::vector<u32>{U(-1)});
    LoadIo(IODIP_gst_Model, initial,
           {{kInit, MOD_Native<IO_DippingTrapeze_fn_Init>},
            {kListen, MOD_Native<IO_DippingTrapeze_fn_Listen>},
            {kRun, MOD_Native<IO_DippingTrapeze_fn_Run>},
            {kRemove, MOD_Native<IO_DippingTrapeze_fn_Remove>}},
           {0, 0, kInit, 0, 0});
    trapeze_ = hero_;
    ENG_gf_GameTime = 10.0f;
    AI_EvalFunc_OBJSetPosition_C(trapeze_, &kAt);
    main_ = Thing();
    OBJ_gpst_MainActor = main_;
    OBJ_gpst_SpecialActor = nullptr;
    a_ = Thing();
    b_ = Thing();
    MOD_SetObjectWord(Buf(), Cell(IODIP_C_Targets, 0, 0), plat::PtrToWord(a_));
    MOD_SetObjectWord(Buf(), Cell(IODIP_C_Targets, 3, 1), plat::PtrToWord(b_));
    MOD_SetInt(Buf(), Cell(IODIP_C_TargetSwitch, 3, 1), 1);
    MOD_SetFloat(Buf(), Cell(IODIP_C_TargetDelays, 3, 1), 0.5f);
    MOD_SetInt(Buf(), At(IODIP_C_ListenerValues, 0), 7);
    MOD_SetInt(Buf(), At(IODIP_C_ListenerValues, 1), 8);
    listener_ = Thing();
    IO_ListenerHub_AddListener(hub_, listener_);
  }
  static u32 Cell(u32 array, i32 i, i32 s) { return array + 8 + 4 * static_cast<u32>(i + 10 * s); }
  void Hang(bool on) {
    AI_EvalFunc_OBJSetIdentityFlags_C(main_, OBJ_C_IdentityFlag_Hierarchy, 0);
    AI_EvalFunc_OBJSetFather_C(main_, on ? trapeze_ : nullptr);
  }
  i32 Int(u32 at) { return MOD_GetInt(Buf(), at); }
  MATH_tdst_Vector Where() {
    MATH_tdst_Vector p;
    AI_EvalFunc_OBJGetPosition_C(trapeze_, &p);
    return p;
  }
  float Z() { return Where().z; }
  Strings Got(OBJ_tdst_GameObject* o) {
    Strings out;
    for (const AI_tdst_Message& m : Box(o)) {
      std::string line = std::to_string(m.i_Id) + "/" + std::to_string(m.i_Type);
      if (m.i_Type == 352) line += "/" + std::to_string(m.i_Value);
      out.push_back(line);
    }
    return out;
  }
  void Run(float time) {
    ENG_gf_GameTime = time;
    Step();
  }
  void Store(i32 word, const MATH_tdst_Vector* at) {
    MOD_ProcFrame frame(trapeze_);
    if (!AI_EvalFunc_FACTFind_C(static_cast<u32>(kOwner))) AI_EvalFunc_FACTAttach_C(static_cast<u32>(kOwner));
    AI_EvalFunc_FACTSetInteger_C(word);
    if (at) AI_EvalFunc_FACTSetPosition_C(at);
  }
  AI_tdst_Function* Track(i32 t) { return Instance()->apst_Tracks[t].get(); }

  OBJ_tdst_GameObject* savedMain_ = nullptr;
  OBJ_tdst_GameObject* savedSpecial_ = nullptr;
  OBJ_tdst_GameObject* trapeze_ = nullptr;
  OBJ_tdst_GameObject* main_ = nullptr;
  OBJ_tdst_GameObject* a_ = nullptr;
  OBJ_tdst_GameObject* b_ = nullptr;
  OBJ_tdst_GameObject* listener_ = nullptr;
};

// From start step -1, the first hang sends step 0's messages (target A on,
// at once; the listeners hear 7) and the trapeze sinks kDepth in 0.3 s; it
// stays down while he hangs on; the off message raises it in 0.6 s. The
// second hang sends step 1's (target B off through the delayed list, the
// listeners hear 8); back up after the last step it is finished and its
// track stops, and a hang does nothing until an on message.
TEST_F(Dipping, EachHangFiresOneStepAndTheLastFinishesIt) {
  LoadTrapeze();
  Step();
  EXPECT_EQ(Track(0), Function(kListen));
  EXPECT_EQ(Track(2), Function(kRun));
  EXPECT_EQ(Int(IODIP_C_State), 0);
  Hang(true);
  Run(10.0f);
  EXPECT_EQ(Int(IODIP_C_Step), 0);
  EXPECT_EQ(Int(IODIP_C_State), 2);
  EXPECT_EQ(Got(a_), Strings{"2/206"});
  EXPECT_EQ(Got(listener_), Strings{"2/352/7"});
  EXPECT_TRUE(Delayed().empty());
  Run(10.15f);
  EXPECT_NEAR(Z(), kAt.z - kDepth / 2, 1e-4f);
  EXPECT_FLOAT_EQ(Where().x, kAt.x);  // it sinks straight down
  EXPECT_FLOAT_EQ(Where().y, kAt.y);
  Run(10.3f);
  EXPECT_FLOAT_EQ(Z(), kAt.z - kDepth);
  EXPECT_FLOAT_EQ(Where().x, kAt.x);
  EXPECT_FLOAT_EQ(Where().y, kAt.y);
  EXPECT_EQ(Int(IODIP_C_State), 3);
  for (float t = 10.4f; t < 12.0f; t += 0.1f) Run(t);
  EXPECT_EQ(Int(IODIP_C_State), 3);
  EXPECT_EQ(Int(IODIP_C_Step), 0);
  EXPECT_TRUE(Got(a_).empty());
  Hang(false);
  Send(trapeze_, 111, 0);
  Run(12.0f);
  EXPECT_EQ(Int(IODIP_C_OffRequested), 1);
  Run(12.0f);
  EXPECT_EQ(Int(IODIP_C_State), 5);
  Run(12.3f);
  EXPECT_NEAR(Z(), kAt.z - kDepth / 2, 1e-4f);
  Run(12.6f);
  EXPECT_FLOAT_EQ(Z(), kAt.z);
  Run(12.7f);
  EXPECT_EQ(Int(IODIP_C_State), 0);
  EXPECT_EQ(Int(IODIP_C_Finished), 0);
  Hang(true);
  Run(13.0f);
  EXPECT_EQ(Int(IODIP_C_Step), 1);
  EXPECT_TRUE(Got(a_).empty());
  EXPECT_TRUE(Got(b_).empty());
  EXPECT_EQ(Got(listener_), Strings{"2/352/8"});
  const Strings delayed = Delayed();
  ASSERT_EQ(delayed.size(), 1u);
  EXPECT_EQ(delayed[0], iotest::W(b_) + " 2 207 0 0 0.5");
  Run(13.3f);
  Send(trapeze_, 2, 207);
  for (float t = 13.4f; t < 14.5f; t += 0.1f) Run(t);
  EXPECT_EQ(Int(IODIP_C_Finished), 1);
  EXPECT_EQ(Track(2), nullptr);
  EXPECT_FLOAT_EQ(Z(), kAt.z);
  Run(15.0f);
  EXPECT_EQ(Int(IODIP_C_Step), 1);
  // The on message arms it again from any state.
  Send(trapeze_, 110, 0);
  Run(15.1f);
  EXPECT_EQ(Track(2), Function(kRun));
  Run(15.2f);
  EXPECT_EQ(Int(IODIP_C_Step), 2);
  EXPECT_EQ(Int(IODIP_C_State), 2);
}

// A firing at start does not raise the step: from -1 it sends nothing but
// still sinks; from 0 it sends step 0's messages and the first hang step 1's.
TEST_F(Dipping, AFiringAtStartKeepsTheStartStep) {
  struct Case {
    i32 start;
    Strings a, listener;
  } cases[] = {{-1, {}, {}}, {0, {"2/206"}, {"2/352/7"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    LoadTrapeze({{"mi_FireAtStart", {1}}, {"mi_Step", {U(c.start)}}});
    for (int pass = 0; pass < 4 && Int(IODIP_C_State) != 2; ++pass) Run(10.0f);
    EXPECT_EQ(Int(IODIP_C_Step), c.start);
    EXPECT_EQ(Int(IODIP_C_State), 2);
    EXPECT_EQ(Got(a_), c.a);
    EXPECT_EQ(Got(listener_), c.listener);
    Run(10.3f);
    EXPECT_FLOAT_EQ(Z(), kAt.z - kDepth);
  }
}

// Saved finished, it restores at its saved position and finished; a save
// keeps the flag and, finished, the position; without owner key nothing.
TEST_F(Dipping, TheFinishedFlagAndPositionAreKept) {
  LoadTrapeze();
  const MATH_tdst_Vector saved{1.0f, 2.0f, 4.4f};
  Store(1, &saved);
  Step();
  EXPECT_EQ(Int(IODIP_C_Finished), 1);
  EXPECT_FLOAT_EQ(Z(), 4.4f);
  Send(trapeze_, 7, 1);
  Step();
  MOD_ProcFrame frame(trapeze_);
  ASSERT_TRUE(AI_EvalFunc_FACTFind_C(static_cast<u32>(kOwner)));
  EXPECT_EQ(AI_EvalFunc_FACTGetInteger_C(), 1);
  MATH_tdst_Vector at;
  AI_EvalFunc_FACTGetPosition_C(&at);
  EXPECT_FLOAT_EQ(at.z, 4.4f);
}

// A step the arrays do not hold sends nothing, the trapeze still sinks.
TEST_F(Dipping, AStepBeyondTheArraysSendsNothing) {
  LoadTrapeze({{"mi_Step", {4}}, {"mi_StepCount", {9}}});
  Step();
  Hang(true);
  Run(10.0f);
  EXPECT_EQ(Int(IODIP_C_Step), 5);
  EXPECT_TRUE(Got(listener_).empty());
  Run(10.3f);
  EXPECT_FLOAT_EQ(Z(), kAt.z - kDepth);
}

}  // namespace

}  // namespace io_dipping_trapeze_test
