// The stepped switch and the action toggle in the runtime: message selectors
// with and without a type, the state switch's legs played to their action's
// end, the toggle's ignored repeats, the saved state taken back at set-up,
// and the save message.
#include <string>

#include "ai/library/ai_act.h"
#include "ai/library/ai_fact.h"
#include "engine/ani/ani.h"
#include "models/mechanisms/io_world.h"
#include "models/runtime/track_run.h"
#include "models/mechanisms/io_action_toggle/io_action_toggle.h"
#include "models/mechanisms/io_state_switch/io_state_switch.h"

namespace io_switches_test {

namespace {

using iotest::Strings;
using iotest::U;

constexpr u32 kSwitchInit = 0x3200E5E0u, kSwitchActivate = 0x3200E5DFu, kSwitchSave = 0x3200E5E1u;
constexpr u32 kToggleInit = 0x3200E605u, kToggleActivate = 0x3200E604u, kToggleSave = 0x3200E606u;
constexpr u32 kOwner = 0x5A5;
constexpr const char* kNoOwner =
    "AIC_ReportError The Owner's Key is not set. The object will not be where it is currently, but will be replace "
    "to it's original position";

class Switches : public iotest::IoWorld {
 protected:
  void TearDown() override {
    for (OBJ_tdst_GameObject* o : kitted_) {
      ANI_tdst_Anim* a = OBJ_pst_GetAnim(o);
      for (u32 i = 0; i < kActions; ++i) MEM_Free(a->pst_ActionKit->apst_Actions[i].get());
      MEM_Free(a->pst_ActionKit.get());
      a->pst_ActionKit = nullptr;
      a->pst_CurrentAction = nullptr;
    }
    IoWorld::TearDown();
  }

  // The switch (or the toggle) with the initial words; its set-up runs on
  // the first frame, after the object got a kit of one-item actions.
  void LoadSwitch(std::map<std::string, std::vector<u32>> initial, bool toggle = false,
                  i32 storedState = -1) {
    initial.try_emplace("mk_owner", std::vector<u32>{U(-1)});
    if (toggle)
      LoadIo(IOACTIONTOGGLE_gst_Model, initial,
             {{IOACTIONTOGGLE_C_OnMessageFunction, MOD_Native<IO_ActionToggle_fn_OnMessage>},
              {kToggleActivate, MOD_Native<AIC_InitMessages>},
              {kToggleInit, MOD_Native<IO_ActionToggle_fn_Init>},
              {kToggleSave, MOD_Native<IO_ActionToggle_fn_Save>}},
             {kToggleInit, kToggleActivate, 0, 0, 0});
    else
      LoadIo(IOSTATESWITCH_gst_Model, initial,
             {{IOSTATESWITCH_C_OnMessage, MOD_Native<IO_StateSwitch_fn_OnMessage>},
              {kSwitchActivate, MOD_Native<AIC_InitMessages>},
              {kSwitchInit, MOD_Native<IO_StateSwitch_fn_Init>},
              {kSwitchSave, MOD_Native<IO_StateSwitch_fn_Save>},
              {IOSTATESWITCH_C_Step, MOD_Native<IO_StateSwitch_fn_Step>}},
             {kSwitchInit, kSwitchActivate, 0, 0, 0});
    object_ = hero_;
    Unmark(object_);
    GiveKit(object_);
    if (storedState >= 0) Store(storedState);
    calls_.Clear();
    Step();
  }
  void GiveKit(OBJ_tdst_GameObject* o) {
    o->ul_IdentityFlags |= OBJ_C_IdentityFlag_Anims;
    if (!o->pst_Body->pst_VisualOrAnim) o->pst_Body->pst_VisualOrAnim = ANI_Create();
    auto* kit = static_cast<ACT_tdst_ActionKit*>(MEM_AllocZeroed(8 + 4 * kActions));
    kit->uw_NbActions = kActions;
    kit->uw_RefCount = 1;
    ANI_tdst_Anim* a = OBJ_pst_GetAnim(o);
    a->pst_ActionKit = kit;
    a->apst_Layers[0].pst_Layer = ANI_CreateLayer(o);
    for (u32 i = 0; i < kActions; ++i) {
      auto* act = static_cast<ACT_tdst_Action*>(MEM_AllocZeroed(4 + sizeof(ACT_tdst_ActionItem)));
      act->uc_NbItems = 1;
      act->uc_LoopItem = 255;
      act->uw_RefCount = 1;
      act->ast_Items[0].uc_Repeat = 1;
      kit->apst_Actions[i] = act;
    }
    AI_EvalFunc_ACTSetAction_C(o, 9);
    kitted_.push_back(o);
  }
  // The playing action has (not) reached its end.
  void Finish(bool finished = true) {
    ANI_tdst_Layer* l0 = ANI_pst_GetLayer(OBJ_pst_GetAnim(object_), 0);
    if (finished)
      l0->uw_Flags |= ANI_C_Layer_Finished;
    else
      l0->uw_Flags &= static_cast<u16>(~ANI_C_Layer_Finished);
  }
  // The owner key's record holds the integer.
  void Store(i32 state) {
    MOD_ProcFrame frame(object_);
    AI_EvalFunc_FACTAttach_C(kOwner);
    AI_EvalFunc_FACTSetInteger_C(state);
  }
  // The integer stored under the owner key, -1 without a record.
  i32 Stored() {
    MOD_ProcFrame frame(object_);
    return AI_EvalFunc_FACTFind_C(kOwner) ? AI_EvalFunc_FACTGetInteger_C() : -1;
  }
  // A message into the box, read in the next frame.
  void Tell(i32 id, i32 type) {
    Send(object_, id, type);
    Step();
  }
  i32 State() { return MOD_GetInt(Buf(), 0); }
  void SetState(i32 s) { MOD_SetInt(Buf(), 0, s); }
  i32 Playing() { return AI_EvalFunc_ACTGetAction_C(object_); }
  AI_tdst_Function* Track(i32 t) { return Instance()->apst_Tracks[t].get(); }

  static constexpr u32 kActions = 16;
  OBJ_tdst_GameObject* object_ = nullptr;
  std::vector<OBJ_tdst_GameObject*> kitted_;
};

// A selector with a type in its high 16 bits matches only that id with that
// type; a plain id matches the id whatever the type. Both models read them
// alike.
TEST_F(Switches, SelectorsMatchTheIdAndTheTypeWhenGiven) {
  const i32 typed = (2 << 16) | 110;
  struct Case {
    i32 selector, id, type;
    bool match;
  } cases[] = {
      {typed, 110, 2, true},  {typed, 110, 0, false}, {typed, 110, 3, false}, {typed, 2, 110, false},
      {typed, 111, 2, false}, {110, 110, 0, true},    {110, 110, 2, true},    {110, 110, 207, true},
      {110, 111, 0, false},   {(206 << 16) | 2, 2, 206, true}, {(206 << 16) | 2, 2, 207, false},
      {(1 << 16) | 110, 110, 1, true}, {(1 << 16) | 110, 110, 0, false},  // the lowest typed selector
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.selector << " " << c.id << "/" << c.type);
    LoadSwitch({{"mi_StepMessage", {U(c.selector)}}});
    Tell(c.id, c.type);
    EXPECT_EQ(State(), c.match ? 1 : 0);
    EXPECT_EQ(Playing(), c.match ? 1 : 0);
    LoadSwitch({{"mi_OnMessage", {U(c.selector)}}, {"mi_OffMessage", {U(-1)}}}, true);
    Tell(c.id, c.type);
    EXPECT_EQ(State(), c.match ? 1 : 0);
    EXPECT_EQ(Playing(), c.match ? 1 : 0);
  }
}

// Each message plays one leg: action 1 to its end, rest at 2; action 3 to
// its end, then 4 for good. A message while a leg plays changes nothing;
// a finished switch only stops its step track again.
TEST_F(Switches, TheStateSwitchPlaysOneLegPerMessage) {
  LoadSwitch({{"mi_StepMessage", {110}}});
  EXPECT_EQ(Track(0), Function(IOSTATESWITCH_C_OnMessage));
  EXPECT_EQ(Playing(), 0);
  EXPECT_EQ(Track(2), nullptr);
  Tell(110, 0);
  EXPECT_EQ(State(), 1);
  EXPECT_EQ(Playing(), 1);
  EXPECT_EQ(Track(2), Function(IOSTATESWITCH_C_Step));
  Finish(false);
  Step();
  Tell(110, 0);
  EXPECT_EQ(State(), 1);
  EXPECT_EQ(Playing(), 1);
  Finish();
  Step();
  EXPECT_EQ(State(), 2);
  EXPECT_EQ(Playing(), 2);
  EXPECT_EQ(Track(2), nullptr);
  for (int i = 0; i < 3; ++i) Step();  // resting
  EXPECT_EQ(State(), 2);
  Finish(false);
  Tell(110, 0);
  EXPECT_EQ(State(), 3);
  EXPECT_EQ(Playing(), 3);
  Step();
  EXPECT_EQ(State(), 3);
  Finish();
  Step();
  EXPECT_EQ(State(), 4);
  EXPECT_EQ(Playing(), 4);
  EXPECT_EQ(Track(2), Function(IOSTATESWITCH_C_Step));
  Step();
  EXPECT_EQ(Track(2), nullptr);
  Tell(110, 0);
  EXPECT_EQ(State(), 4);
  EXPECT_EQ(Playing(), 4);
  EXPECT_EQ(Track(2), nullptr);
}

// The toggle: an on plays action 1 unless turning on or on, an off action 2
// unless turning off or off; the off selector is asked first.
TEST_F(Switches, TheToggleIgnoresARepeatOfItsWay) {
  const i32 on = (206 << 16) | 2, off = (207 << 16) | 2;
  struct Case {
    i32 state, id, type, after;
  } cases[] = {
      {0, 2, 206, 1}, {2, 2, 206, 1}, {1, 2, 206, 1}, {3, 2, 206, 3},
      {1, 2, 207, 2}, {3, 2, 207, 2}, {2, 2, 207, 2}, {0, 2, 207, 0},
      {0, 2, 250, 0}, {3, 110, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.state << " " << c.id << "/" << c.type);
    LoadSwitch({{"mi_OnMessage", {U(on)}}, {"mi_OffMessage", {U(off)}}}, true);
    SetState(c.state);
    AI_EvalFunc_ACTSetAction_C(object_, 9);
    Tell(c.id, c.type);
    EXPECT_EQ(State(), c.after);
    EXPECT_EQ(Playing(), c.after == c.state ? 9 : c.after);
  }
  // One selector for both ways: always the off.
  LoadSwitch({{"mi_OnMessage", {110}}, {"mi_OffMessage", {110}}}, true);
  SetState(3);
  Tell(110, 0);
  EXPECT_EQ(State(), 2);
  Tell(110, 0);
  EXPECT_EQ(State(), 2);
  SetState(0);
  Tell(110, 0);
  EXPECT_EQ(State(), 0);
}

// Message 7/1 saves: a moving state is stored (and kept) as its end; the
// next set-up takes the state and its action back. Other save types do
// nothing.
TEST_F(Switches, TheSaveMessageStoresTheEndStateThatTheSetUpTakesBack) {
  struct Case {
    bool toggle;
    i32 state, stored;
  } cases[] = {{false, 1, 2}, {false, 3, 4}, {false, 2, 2}, {true, 1, 3}, {true, 2, 0}, {true, 3, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.toggle << " " << c.state);
    AI_FactoryReset(1);
    LoadSwitch({{"mk_owner", {kOwner}}, {"mi_StepMessage", {110}}, {"mi_OnMessage", {110}}, {"mi_OffMessage", {111}}},
               c.toggle);
    SetState(c.state);
    Tell(7, 2);
    EXPECT_EQ(Stored(), -1);
    Tell(7, 1);
    EXPECT_EQ(Stored(), c.stored);
    EXPECT_EQ(State(), c.stored);
    // The level again: set-up plays action 0, then the stored state's.
    LoadSwitch({{"mk_owner", {kOwner}}}, c.toggle);
    EXPECT_EQ(State(), c.stored);
    EXPECT_EQ(Playing(), c.stored);
    EXPECT_TRUE(calls_.Named("AIC_ReportError").empty());
  }
  // The save rows store as the message does.
  AI_FactoryReset(1);
  LoadSwitch({{"mk_owner", {kOwner}}});
  SetState(3);
  RunOnTrack(object_, 3, IO_StateSwitch_fn_Save);
  EXPECT_EQ(Stored(), 4);
  AI_FactoryReset(1);
  LoadSwitch({{"mk_owner", {kOwner}}}, true);
  SetState(2);
  RunOnTrack(object_, 3, IO_ActionToggle_fn_Save);
  EXPECT_EQ(Stored(), 0);
}

// Set-up without a record, with a record lacking the integer, and without
// an owner key (a diagnostic naming the object): action 0 and the initial
// state.
TEST_F(Switches, WithoutAStoredStateTheSetUpKeepsTheInitialOne) {
  for (bool toggle : {false, true}) {
    SCOPED_TRACE(toggle);
    AI_FactoryReset(1);
    LoadSwitch({{"mk_owner", {kOwner}}, {"mi_State", {2}}}, toggle);
    EXPECT_EQ(State(), 2);
    EXPECT_EQ(Playing(), 0);
    {
      MOD_ProcFrame frame(object_);
      AI_EvalFunc_FACTAttach_C(kOwner);  // a record, no integer
    }
    LoadSwitch({{"mk_owner", {kOwner}}, {"mi_State", {2}}}, toggle);
    EXPECT_EQ(State(), 2);
    EXPECT_EQ(Playing(), 0);
    EXPECT_TRUE(calls_.Named("AIC_ReportError").empty());
    LoadSwitch({{"mi_State", {2}}}, toggle, 3);
    EXPECT_EQ(State(), 2);
    EXPECT_EQ(Playing(), 0);
    EXPECT_EQ(calls_.Named("AIC_ReportError"), Strings{std::string(kNoOwner) + " " + iotest::W(object_)});
  }
}

}  // namespace

}  // namespace io_switches_test
