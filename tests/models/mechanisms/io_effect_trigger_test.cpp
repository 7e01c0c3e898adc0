// The effect trigger: firing by slot kind and wait flag, waiting for the
// slots, finishing, stopping before activation, and the saved fired state.
#include "ai/library/ai_control.h"
#include "ai/library/ai_fact.h"
#include "models/mechanisms/io_world.h"
#include "models/mechanisms/io_effect_trigger/io_effect_trigger.h"

namespace io_effect_trigger_test {

namespace {

using iotest::F;
using iotest::Strings;
using iotest::U;
using iotest::W;

constexpr u32 kInit = 0x320028A6u, kStart = 0x320028A7u, kWaitDone = 0x320028A8u, kMessages = 0x320028AAu,
              kSave = 0x320028ACu, kOnRewind = 0x3204B0FAu;
constexpr i32 kOwner = 0xEF7;

class Trigger : public iotest::IoWorld {
 protected:
  void LoadTrigger(std::map<std::string, std::vector<u32>> initial = {}, const u32 (&tracks)[5] = {kMessages, 0, 0, 0, 0}) {
    initial.try_emplace("mk_owner", std::vector<u32>{U(kOwner)});
    LoadIo(IOFX_gst_Model, initial,
           {{kInit, MOD_Native<IO_EffectTrigger_fn_Init>},
            {kStart, MOD_Native<IO_EffectTrigger_fn_Start>},
            {kWaitDone, MOD_Native<IO_EffectTrigger_fn_WaitDone>},
            {kMessages, MOD_Native<IO_EffectTrigger_fn_Messages>},
            {kSave, MOD_Native<IO_EffectTrigger_fn_Save>},
            {kOnRewind, MOD_Native<IO_EffectTrigger_fn_OnRewind>}},
           tracks);
    trigger_ = hero_;
    endTarget_ = Thing();
    notify_ = Thing();
    SetObj(IOFX_C_EndTarget, endTarget_);
    SetObj(IOFX_C_NotifyTargets, notify_);
  }
  void SetObj(u32 at, OBJ_tdst_GameObject* o) { MOD_SetObjectWord(Buf(), at, plat::PtrToWord(o)); }
  void SetInt(u32 at, i32 v) { MOD_SetInt(Buf(), at, v); }
  i32 Int(u32 at) { return MOD_GetInt(Buf(), at); }
  i32 State(i32 slot) { return Int(IOFX_C_SlotState + 4 * static_cast<u32>(slot)); }
  // Slot i: its target, kind and wait flag; a message slot sends (id, type)
  // when fired and (id + 1, type + 1) when finished, at once.
  OBJ_tdst_GameObject* SetSlot(i32 i, i32 kind, i32 wait, bool target = true, i32 id = 0, i32 type = 0) {
    OBJ_tdst_GameObject* t = target ? Thing() : nullptr;
    const u32 s = 4 * static_cast<u32>(i);
    SetObj(IOFX_C_Targets + s, t);
    SetInt(IOFX_C_SlotKind + s, kind);
    SetInt(IOFX_C_WaitDone + s, wait);
    SetInt(IOFX_C_FireMessage + 8 + 4 * static_cast<u32>(2 * i), id);
    SetInt(IOFX_C_FireMessage + 8 + 4 * static_cast<u32>(1 + 2 * i), type);
    SetInt(IOFX_C_EndMessage + 8 + 4 * static_cast<u32>(2 * i), id ? id + 1 : 0);
    SetInt(IOFX_C_EndMessage + 8 + 4 * static_cast<u32>(1 + 2 * i), type + 1);
    return t;
  }
  // The ids and types in the object's box, oldest first, taken out.
  Strings Got(OBJ_tdst_GameObject* o) {
    Strings out;
    for (const AI_tdst_Message& m : Box(o)) out.push_back(std::to_string(m.i_Id) + "/" + std::to_string(m.i_Type));
    return out;
  }
  Strings Errors() {
    Strings out = calls_.Named("AIC_ReportError");
    return out;
  }
  void Message(i32 id, i32 type = 0, OBJ_tdst_GameObject* sender = nullptr) {
    AI_tdst_Message m = MOD_NewMessage();
    m.i_Id = id;
    m.i_Type = type;
    m.pst_Sender = sender;
    AI_EvalFunc_MSGSend_C(trigger_, &m);
  }
  // The integer saved under the owner key, -1 when none.
  i32 Saved() {
    MOD_ProcFrame frame(trigger_);
    if (AI_EvalFunc_FACTFind_C(static_cast<u32>(kOwner)) && AI_EvalFunc_FACTHas_C(0x20))
      return AI_EvalFunc_FACTGetInteger_C();
    return -1;
  }
  AI_tdst_Function* Track(i32 t) { return Instance()->apst_Tracks[t].get(); }

  OBJ_tdst_GameObject* trigger_ = nullptr;
  OBJ_tdst_GameObject* endTarget_ = nullptr;
  OBJ_tdst_GameObject* notify_ = nullptr;
};

// Firing by kind and wait flag: actions and event tracks start only when
// waited for; a message slot always sends, and is done at once unless it
// is waited for; other kinds only start when waited for.
TEST_F(Trigger, FiringBySlotKindAndWaitFlag) {
  LoadTrigger();
  struct Case {
    i32 kind, wait;
    bool target;
    i32 state;
    const char* error;  // the report of a started slot's missing part
    bool sends;
  } cases[] = {
      {1, 1, true, 1, "AI Error: Bad Setup - Object has no ActionKit to play an action", false},
      {1, 0, true, 0, nullptr, false},
      {2, 1, true, 1, "AI Error: Bad Setup - Object has no Event associated", false},
      {2, 0, true, 0, nullptr, false},
      {3, 1, true, 1, nullptr, true},
      {3, 0, true, 2, nullptr, true},
      {3, 0, false, 2, "AI Error: Bad Setup - Object has no AI assocaited", false},
      {5, 1, true, 1, nullptr, false},
      {5, 0, true, 0, nullptr, false},
  };
  std::vector<OBJ_tdst_GameObject*> targets;
  for (i32 i = 0; i < static_cast<i32>(std::size(cases)); ++i)
    targets.push_back(SetSlot(i, cases[i].kind, cases[i].wait, cases[i].target, 500 + i, 600 + i));
  calls_.Clear();
  IO_EffectTrigger_Fire(trigger_);
  const Strings errors = Errors();
  for (i32 i = 0; i < static_cast<i32>(std::size(cases)); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(State(i), c.state);
    if (targets[i]) {
      EXPECT_EQ(Got(targets[i]), c.sends ? Strings{std::to_string(500 + i) + "/" + std::to_string(600 + i)}
                                         : Strings{});
    }
    if (c.error) {
      EXPECT_NE(std::find(errors.begin(), errors.end(), "AIC_ReportError " + std::string(c.error) + " " + W(trigger_)),
                errors.end());
    }
  }
  EXPECT_EQ(errors.size(), 3u);
}

// Activation fires once; a waited message slot holds the run until its
// target answers 104; then the trigger is fired, finishes and notifies.
TEST_F(Trigger, AWaitedMessageSlotIsDoneOnlyOnItsTargets104) {
  LoadTrigger({{"mi_NotifyMode", {1}}});
  OBJ_tdst_GameObject* waited = SetSlot(0, 3, 1, true, 30, 31);
  OBJ_tdst_GameObject* other = SetSlot(1, 3, 0, true, 40, 41);
  Message(110);
  Step();
  EXPECT_EQ(Int(IOFX_C_Running), 1);
  EXPECT_EQ(Track(2), Function(kWaitDone));
  EXPECT_EQ(Got(waited), Strings{"30/31"});
  EXPECT_EQ(Got(other), Strings{"40/41"});
  // Activating again fires nothing more; other senders' 104 change nothing.
  Message(2, 206);
  Message(104, 0, Thing());
  for (int i = 0; i < 3; ++i) Step();
  EXPECT_EQ(Got(waited), Strings{});
  EXPECT_EQ((std::vector<i32>{State(0), State(1)}), (std::vector<i32>{1, 2}));
  EXPECT_EQ(Int(IOFX_C_Fired), 0);
  EXPECT_EQ(Got(endTarget_), Strings{});
  // Saved while running: not fired yet.
  Message(7, 1);
  Step();
  EXPECT_EQ(Saved(), 0);
  Message(104, 0, waited);
  Step();
  Step();
  EXPECT_EQ(Int(IOFX_C_Fired), 1);
  EXPECT_EQ(Track(2), nullptr);
  EXPECT_EQ(Got(waited), Strings{"31/32"});
  EXPECT_EQ(Got(other), Strings{"41/42"});
  EXPECT_EQ(Got(endTarget_), Strings{"110/0"});
  // The notice names the trigger as sender and object: a trigger waiting on
  // this one as a message slot finds it among its targets.
  const std::vector<AI_tdst_Message> notice = Box(notify_);
  ASSERT_EQ(notice.size(), 1u);
  EXPECT_EQ(notice[0].i_Id, 104);
  EXPECT_EQ(notice[0].pst_Sender.get(), trigger_);
  EXPECT_EQ(notice[0].pst_Object.get(), trigger_);
}

// Message 111 before activation finishes the trigger without firing it.
TEST_F(Trigger, StopBeforeActivationFinishesWithoutFiring) {
  LoadTrigger();
  OBJ_tdst_GameObject* t = SetSlot(0, 3, 1, true, 30, 31);
  SetSlot(1, 1, 1);
  calls_.Clear();
  Message(111);
  Step();
  EXPECT_TRUE(calls_.Named("IO_EffectTrigger_Fire").empty());
  EXPECT_EQ(calls_.Named("IO_EffectTrigger_Finish"), Strings{"IO_EffectTrigger_Finish " + W(trigger_) + " 0"});
  EXPECT_EQ(Got(t), Strings{"31/32"});
  EXPECT_EQ((std::vector<i32>{State(0), State(1), State(2)}), (std::vector<i32>{2, 2, 0}));
  EXPECT_EQ(Got(notify_), Strings{"110/0"});
  EXPECT_EQ(Track(2), nullptr);
}

// A trigger saved while it runs is saved as fired only with the setting;
// a fired one is saved as fired.
TEST_F(Trigger, SavingWhileRunning) {
  struct Case {
    i32 asFired;
    bool running, fired;
    i32 saved;
  } cases[] = {{1, true, false, 1}, {0, true, false, 0}, {1, false, false, 0}, {0, false, true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.asFired << c.running << c.fired);
    AI_FactoryReset(1);
    LoadTrigger({{"mi_SaveRunningAsFired", {U(c.asFired)}}, {"mi_Fired", {c.fired ? 1u : 0u}}});
    SetSlot(0, 3, 1, true, 30, 31);
    if (c.running) IO_EffectTrigger_Activate(trigger_);
    IO_EffectTrigger_SaveState(trigger_);
    EXPECT_EQ(Saved(), c.saved);
  }
}

// A fired trigger read back at set-up goes straight into its finished
// state, silently: no messages, no notices, the end hide flags.
TEST_F(Trigger, AFiredTriggerLoadsIntoItsSilentFinish) {
  LoadTrigger({}, {kInit, 0, 0, 0, 0});
  {
    MOD_ProcFrame frame(trigger_);
    AI_EvalFunc_FACTAttach_C(static_cast<u32>(kOwner));
    AI_EvalFunc_FACTSetInteger_C(1);
  }
  OBJ_tdst_GameObject* t = SetSlot(0, 3, 1, true, 30, 31);
  SetInt(IOFX_C_EndHide, 1);
  Step();
  EXPECT_EQ(Int(IOFX_C_Fired), 1);
  Instance()->apst_Tracks[0] = Function(kStart);
  calls_.Clear();
  Step();
  EXPECT_EQ(calls_.Named("IO_EffectTrigger_Finish"), Strings{"IO_EffectTrigger_Finish " + W(trigger_) + " 1"});
  EXPECT_TRUE(calls_.Named("IO_EffectTrigger_Prepare").empty());
  EXPECT_EQ(Got(t), Strings{});
  EXPECT_EQ(Got(endTarget_), Strings{});
  EXPECT_EQ(Got(notify_), Strings{});
  EXPECT_TRUE(t->ul_StatusFlags & OBJ_C_StatusFlag_NotDisplayed);
  EXPECT_EQ(Track(0), Function(kMessages));
}

// The set-up forgets a duplicate word left from before (the finish would
// destroy the object it names) and clears the slot states.
TEST_F(Trigger, SetUpForgetsAnEarlierDuplicate) {
  LoadTrigger({}, {kInit, 0, 0, 0, 0});
  OBJ_tdst_GameObject* stranger = Thing();
  SetObj(IOFX_C_Duplicate, stranger);
  SetInt(IOFX_C_SlotState + 4, 2);
  Step();
  EXPECT_EQ(Int(IOFX_C_Duplicate), 0);
  EXPECT_EQ(State(1), 0);
  EXPECT_EQ(Int(IOFX_C_Fired), 0);
}

// Not fired: the start prepares, and activates when asked to.
TEST_F(Trigger, StartPreparesAndMayActivate) {
  for (i32 activate : {0, 1}) {
    SCOPED_TRACE(activate);
    LoadTrigger({{"mi_ActivateOnPrepare", {U(activate)}}}, {0, 0, 0, 0, 0});
    OBJ_tdst_GameObject* t = SetSlot(0, 3, 0, true, 30, 31);
    SetInt(IOFX_C_PrepHide, 1);
    calls_.Clear();
    {
      MOD_ProcFrame frame(trigger_);
      EXPECT_EQ(IO_EffectTrigger_fn_Start(), MOD_C_Done);
    }
    EXPECT_EQ(calls_.Named("IO_EffectTrigger_Prepare"), Strings{"IO_EffectTrigger_Prepare " + W(trigger_) + " 0"});
    EXPECT_TRUE(t->ul_StatusFlags & OBJ_C_StatusFlag_NotDisplayed);
    EXPECT_EQ(Got(t), activate ? Strings{"30/31"} : Strings{});
    EXPECT_EQ(Int(IOFX_C_Running), activate);
    EXPECT_EQ(Track(0), Function(kMessages));
    EXPECT_EQ(Track(2), activate ? Function(kWaitDone) : nullptr);
  }
}

TEST_F(Trigger, SendMessageAtOnceOrDelayedAndNeverWithoutIdOrTarget) {
  LoadTrigger();
  OBJ_tdst_GameObject* t = Thing();
  IO_EffectTrigger_SendMessage(trigger_, t, 0, 5, 0.0f);
  IO_EffectTrigger_SendMessage(trigger_, nullptr, 9, 5, 0.0f);
  EXPECT_EQ(Got(t), Strings{});
  EXPECT_EQ(Delayed(), Strings{});
  IO_EffectTrigger_SendMessage(trigger_, t, 9, 5, 0.0f);
  EXPECT_EQ(Got(t), Strings{"9/5"});
  calls_.Clear();
  IO_EffectTrigger_SendMessage(trigger_, t, 9, 6, 1.5f);
  EXPECT_EQ(calls_.Named("IO_EffectTrigger_SendMessage"),
            Strings{"IO_EffectTrigger_SendMessage " + W(trigger_) + " " + W(t) + " 9 6 1.5"});
  EXPECT_EQ(Got(t), Strings{});
  EXPECT_EQ(Delayed(), Strings{W(t) + " 9 6 0 0 1.5"});
}

}  // namespace

}  // namespace io_effect_trigger_test
