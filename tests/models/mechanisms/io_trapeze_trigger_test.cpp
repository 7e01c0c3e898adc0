// The trapeze trigger: firing once per hang, the off phase that re-arms it,
// firing while switched off, immediate and delayed target messages, the
// hub message, and the saved state.
#include "ai/library/ai_control.h"
#include "ai/library/ai_fact.h"
#include "ai/library/ai_obj.h"
#include "engine/eng/eng.h"
#include "engine/obj/obj.h"
#include "models/mechanisms/io_world.h"
#include "models/mechanisms/io_trapeze_trigger/io_trapeze_trigger.h"

namespace io_trapeze_trigger_test {

namespace {

using iotest::F;
using iotest::Strings;
using iotest::U;
using iotest::W;

constexpr u32 kInit = 0x080015A9u, kMessages = 0x080015A8u, kRun = 0x080015AAu, kEnd = 0x3200115Cu;
constexpr i32 kOwner = 0xB12;

class Trapeze : public iotest::IoWorld {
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
  // Two targets: slot 0 (mode 2, at once), slot 3 (mode 1, after 0.5 s);
  // the actors loose objects hanging from nothing.
  void LoadTrapeze(std::map<std::string, std::vector<u32>> initial = {}, bool init = true) {
    initial.try_emplace("mk_owner", std::vector<u32>{U(kOwner)});
    initial.try_emplace("mi_IOKey", std::vector<u32>{4});
    LoadIo(IOTRAPEZE_gst_Model, initial,
           {{kInit, MOD_Native<IO_TrapezeTrigger_Init>},
            {kMessages, MOD_Native<IO_TrapezeTrigger_Messages>},
            {kRun, MOD_Native<IO_TrapezeTrigger_Run>},
            {kEnd, MOD_Native<IO_TrapezeTrigger_End>}},
           {0, 0, kInit, 0, 0});
    trapeze_ = hero_;
    ENG_gf_GameTime = 10.0f;
    main_ = Thing();
    special_ = Thing();
    OBJ_gpst_MainActor = main_;
    OBJ_gpst_SpecialActor = special_;
    targets_[0] = Thing();
    targets_[1] = Thing();
    MOD_SetObjectWord(Buf(), At(IOTRAPEZE_C_Targets, 0), plat::PtrToWord(targets_[0]));
    MOD_SetInt(Buf(), At(IOTRAPEZE_C_TargetModes, 0), 2);
    MOD_SetObjectWord(Buf(), At(IOTRAPEZE_C_Targets, 3), plat::PtrToWord(targets_[1]));
    MOD_SetInt(Buf(), At(IOTRAPEZE_C_TargetModes, 3), 1);
    MOD_SetFloat(Buf(), At(IOTRAPEZE_C_TargetDelays, 3), 0.5f);
    listener_ = Thing();
    IO_ListenerHub_AddListener(hub_, listener_);
    if (init) Step();
  }
  void Hang(OBJ_tdst_GameObject* actor, bool on) {
    AI_EvalFunc_OBJSetIdentityFlags_C(actor, OBJ_C_IdentityFlag_Hierarchy, 0);
    AI_EvalFunc_OBJSetFather_C(actor, on ? trapeze_ : nullptr);
  }
  i32 Int(u32 at) { return MOD_GetInt(Buf(), at); }
  Strings Got(OBJ_tdst_GameObject* o) {
    Strings out;
    for (const AI_tdst_Message& m : Box(o)) out.push_back(std::to_string(m.i_Id) + "/" + std::to_string(m.i_Type));
    return out;
  }
  i32 Saved() {
    MOD_ProcFrame frame(trapeze_);
    if (AI_EvalFunc_FACTFind_C(static_cast<u32>(kOwner)) && AI_EvalFunc_FACTHas_C(0x20))
      return AI_EvalFunc_FACTGetInteger_C();
    return -1;
  }
  void Store(i32 word) {
    MOD_ProcFrame frame(trapeze_);
    if (!AI_EvalFunc_FACTFind_C(static_cast<u32>(kOwner))) AI_EvalFunc_FACTAttach_C(static_cast<u32>(kOwner));
    AI_EvalFunc_FACTSetInteger_C(word);
  }
  AI_tdst_Function* Track(i32 t) { return Instance()->apst_Tracks[t].get(); }

  OBJ_tdst_GameObject* savedMain_ = nullptr;
  OBJ_tdst_GameObject* savedSpecial_ = nullptr;
  OBJ_tdst_GameObject* trapeze_ = nullptr;
  OBJ_tdst_GameObject* main_ = nullptr;
  OBJ_tdst_GameObject* special_ = nullptr;
  OBJ_tdst_GameObject* targets_[2] = {};
  OBJ_tdst_GameObject* listener_ = nullptr;
};

// A hang fires once: the on target at once, the off target through the
// delayed list, the listeners hear key 4. Staying attached fires nothing
// more; after an off message (the mode-2 target switched off) a new hang
// fires once again.
TEST_F(Trapeze, AHangFiresOnceUntilTheOffPhaseRearmsIt) {
  LoadTrapeze();
  EXPECT_EQ(Track(2), Function(kRun));
  EXPECT_EQ(Track(0), Function(kMessages));
  Step();
  EXPECT_EQ(Int(IOTRAPEZE_C_Fired), 0);
  Hang(main_, true);
  Step();
  EXPECT_EQ(Int(IOTRAPEZE_C_Fired), 1);
  EXPECT_EQ(Int(IOTRAPEZE_C_State), 2);
  EXPECT_EQ(Got(targets_[0]), Strings{"2/206"});
  EXPECT_EQ(Got(targets_[1]), Strings{});
  EXPECT_EQ(Delayed(), Strings{W(targets_[1]) + " 2 207 0 0 0.5"});
  EXPECT_EQ(Got(listener_), Strings{"2/352"});
  for (int frame = 0; frame < 5; ++frame) Step();
  EXPECT_EQ(Int(IOTRAPEZE_C_State), 0);
  EXPECT_EQ(Got(targets_[0]), Strings{});
  EXPECT_EQ(Delayed(), Strings{});
  EXPECT_EQ(Got(listener_), Strings{});
  // Off: the mode-2 target is switched off; the trigger is armed again.
  Send(trapeze_, 111, 0);
  Step();
  EXPECT_EQ(Int(IOTRAPEZE_C_State), 5);
  Step();
  EXPECT_EQ(Int(IOTRAPEZE_C_State), 0);
  EXPECT_EQ(Int(IOTRAPEZE_C_Fired), 0);
  EXPECT_EQ(Got(targets_[0]), Strings{"2/207"});
  EXPECT_EQ(Got(targets_[1]), Strings{});
  // Still hanging: it fires once more, then no more.
  Step();
  EXPECT_EQ(Got(targets_[0]), Strings{"2/206"});
  for (int frame = 0; frame < 5; ++frame) Step();
  EXPECT_EQ(Got(targets_[0]), Strings{});
  // The special actor hanging counts the same way.
  Hang(main_, false);
  Send(trapeze_, 111, 0);
  for (int frame = 0; frame < 3; ++frame) Step();
  Got(targets_[0]);
  Hang(special_, true);
  Step();
  EXPECT_EQ(Got(targets_[0]), Strings{"2/206"});
}

// While switched off (enabled 0) a firing only marks the trigger fired.
TEST_F(Trapeze, FiredWhileSwitchedOffItOnlyMarksItself) {
  LoadTrapeze();
  MOD_SetInt(Buf(), IOTRAPEZE_C_Enabled, 0);
  Hang(main_, true);
  Step();
  EXPECT_EQ(Int(IOTRAPEZE_C_Fired), 1);
  EXPECT_EQ(Got(targets_[0]), Strings{});
  EXPECT_EQ(Delayed(), Strings{});
  EXPECT_EQ(Got(listener_), Strings{});
}

// Not fired, an on message (110, or id 2 with type 206) enables it again;
// type 206 under another id does not.
TEST_F(Trapeze, AnOnMessageEnablesItWhileNotFired) {
  struct Case {
    i32 id, type;
    i32 enabled;
  } cases[] = {{110, 0, 1}, {2, 206, 1}, {5, 206, 0}, {2, 207, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << "/" << c.type);
    LoadTrapeze();
    MOD_SetInt(Buf(), IOTRAPEZE_C_Enabled, 0);
    Send(trapeze_, c.id, c.type);
    Step();
    EXPECT_EQ(Int(IOTRAPEZE_C_Enabled), c.enabled);
  }
}

// Forced by the special actor (119): the activator is that actor, sent in
// the targets' messages, and the hub hears nothing.
TEST_F(Trapeze, AForcedFiringTellsTheTargetsButNotTheHub) {
  LoadTrapeze();
  Send(trapeze_, 119, 0);
  Step();
  EXPECT_EQ(Int(IOTRAPEZE_C_Fired), 1);
  const std::vector<AI_tdst_Message> got = Box(targets_[0]);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].i_Type, 206);
  EXPECT_EQ(got[0].pst_Object.get(), special_);
  EXPECT_EQ(got[0].pst_Sender.get(), trapeze_);
  EXPECT_EQ(Int(IOTRAPEZE_C_Forced), 0);
  EXPECT_EQ(Got(listener_), Strings{});
}

// The saved word: bit 1 fired, bit 0 the kept flag, the state above bit
// 16; restored, a state of 2 waits for the on-tracks and a state outside
// the trigger's restores armed.
TEST_F(Trapeze, TheSavedStateComesBack) {
  LoadTrapeze();
  MOD_SetInt(Buf(), IOTRAPEZE_C_Fired, 1);
  MOD_SetInt(Buf(), IOTRAPEZE_C_SavedFlag, 1);
  MOD_SetInt(Buf(), IOTRAPEZE_C_State, 2);
  Send(trapeze_, 7, 1);
  Step();
  const i32 word = Saved();
  EXPECT_EQ(word & 0xFFFF, 3);
  EXPECT_EQ(word >> 16, 2);
  struct Case {
    i32 word, state, fired, flag;
  } cases[] = {{(2 << 16) | 2, 2, 1, 0}, {(5 << 16) | 1, 5, 0, 1}, {(9 << 16) | 2, 0, 1, 0}, {(3 << 16), 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    LoadTrapeze({}, false);
    Store(c.word);
    {
      MOD_ProcFrame frame(trapeze_);
      IO_TrapezeTrigger_RestoreState(trapeze_);
    }
    EXPECT_EQ(Int(IOTRAPEZE_C_State), c.state);
    EXPECT_EQ(Int(IOTRAPEZE_C_Fired), c.fired);
    EXPECT_EQ(Int(IOTRAPEZE_C_SavedFlag), c.flag);
  }
}

}  // namespace

}  // namespace io_trapeze_trigger_test
