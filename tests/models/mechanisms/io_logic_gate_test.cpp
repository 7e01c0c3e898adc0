// The logic gate in the runtime: inputs agreeing before the gate switches,
// senders it does not know, repeated inputs, the output messages by mode,
// the one-shot gate, and the removal request.
#include "ai/library/ai_control.h"
#include "models/mechanisms/io_world.h"
#include "models/mechanisms/io_logic_gate/io_logic_gate.h"

namespace io_logic_gate_test {

namespace {

using iotest::Strings;
using iotest::U;

constexpr u32 kInit = 0x32001315u, kStart = 0x32001317u, kGate = 0x32001310u, kOnRemove = 0x32001319u;

class Gate : public iotest::IoWorld {
 protected:
  // Inputs in0 (and in1 unless `single`), outputs out0 and out1 with their
  // on and off modes.
  void LoadGate(bool single, std::vector<u32> onModes = {0, 2}, std::vector<u32> offModes = {1, 3},
                std::map<std::string, std::vector<u32>> initial = {}) {
    initial.try_emplace("mk_owner", std::vector<u32>{U(-1)});
    initial.try_emplace("ai_OnModes", onModes);
    initial.try_emplace("ai_OffModes", offModes);
    LoadIo(IOGATE_gst_Model, initial,
           {{kInit, MOD_Native<IO_LogicGate_fn_Init>},
            {kStart, MOD_Native<IO_LogicGate_fn_Start>},
            {kGate, MOD_Native<IO_LogicGate_fn_Gate>},
            {kOnRemove, MOD_Native<IO_LogicGate_fn_OnRemove>}},
           {kInit, kStart, 0, 0, 0});
    gate_ = hero_;
    Unmark(gate_);
    in_[0] = Thing();
    in_[1] = Thing();
    out_[0] = Thing();
    out_[1] = Thing();
    stranger_ = Thing();
    Set(IOGATE_C_Inputs, 0, in_[0]);
    if (!single) Set(IOGATE_C_Inputs, 1, in_[1]);
    Set(IOGATE_C_Outputs, 0, out_[0]);
    Set(IOGATE_C_Outputs, 1, out_[1]);
    Step();
    Instance()->apst_Tracks[1] = static_cast<AI_tdst_Function*>(nullptr);  // the start runs once
  }
  void Set(u32 array, i32 i, OBJ_tdst_GameObject* o) {
    MOD_SetObjectWord(Buf(), array + 4 + 4 * static_cast<u32>(i), plat::PtrToWord(o));
  }
  // A message from the sender, read by the gate in the next frame.
  void From(OBJ_tdst_GameObject* sender, i32 id, i32 type) {
    AI_tdst_Message m = MOD_NewMessage();
    m.i_Id = id;
    m.i_Type = type;
    m.pst_Sender = sender;
    AI_EvalFunc_MSGSend_C(gate_, &m);
    Step();
  }
  // "id/type" of the messages the output got from the gate.
  Strings Got(OBJ_tdst_GameObject* o) {
    Strings out;
    for (const AI_tdst_Message& m : Box(o)) {
      EXPECT_EQ(m.pst_Sender.get(), gate_);
      out.push_back(std::to_string(m.i_Id) + "/" + std::to_string(m.i_Type));
    }
    return out;
  }
  i32 IsOn() { return MOD_GetInt(Buf(), IOGATE_C_IsOn); }
  AI_tdst_Function* Track(i32 t) { return Instance()->apst_Tracks[t].get(); }

  OBJ_tdst_GameObject* gate_ = nullptr;
  OBJ_tdst_GameObject* in_[2] = {};
  OBJ_tdst_GameObject* out_[2] = {};
  OBJ_tdst_GameObject* stranger_ = nullptr;
};

// Both inputs: on only when both are on, off only when both are off; an
// unknown sender and a repeated on change nothing. Modes 0-3 send 110, 111,
// 2/206 and 2/207.
TEST_F(Gate, SwitchesWhenAllUsedInputsAgree) {
  LoadGate(false);
  EXPECT_EQ(Track(0), Function(kGate));
  From(in_[0], 110, 0);
  EXPECT_EQ(IsOn(), 0);
  From(stranger_, 2, 206);
  EXPECT_EQ(IsOn(), 0);
  From(in_[1], 2, 206);
  EXPECT_EQ(IsOn(), 1);
  EXPECT_EQ(Got(out_[0]), Strings{"110/0"});
  EXPECT_EQ(Got(out_[1]), Strings{"2/206"});
  From(in_[1], 110, 0);  // on again: no second switch
  EXPECT_TRUE(Got(out_[0]).empty());
  From(stranger_, 2, 207);
  From(in_[0], 2, 207);
  EXPECT_EQ(IsOn(), 1);  // the other input is still on
  EXPECT_TRUE(Got(out_[0]).empty());
  From(in_[1], 2, 207);
  EXPECT_EQ(IsOn(), 0);
  EXPECT_EQ(Got(out_[0]), Strings{"111/0"});
  EXPECT_EQ(Got(out_[1]), Strings{"2/207"});
}

// Only input 0 configured: it alone switches the gate.
TEST_F(Gate, ASingleInputSwitchesAlone) {
  LoadGate(true);
  From(in_[0], 110, 0);
  EXPECT_EQ(IsOn(), 1);
  From(in_[0], 2, 207);
  EXPECT_EQ(IsOn(), 0);
}

// A mode outside 0-3 sends the message the output before it got, and
// nothing on the first output; the message starts cleared.
TEST_F(Gate, AnUnknownModeRepeatsThePreviousOutputsMessage) {
  struct Case {
    std::vector<u32> modes;
    Strings first, second;
  } cases[] = {
      {{2, 7}, {"2/206"}, {"2/206"}},
      {{U(-1), 1}, {}, {"111/0"}},
      {{4, 9}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.modes[0]) + " " + std::to_string(c.modes[1]));
    LoadGate(true, c.modes);
    From(in_[0], 110, 0);
    EXPECT_EQ(IsOn(), 1);
    EXPECT_EQ(Got(out_[0]), c.first);
    EXPECT_EQ(Got(out_[1]), c.second);
  }
}

// A one-shot gate writes its save diagnostic and stops listening after its
// first switch, also to the rest of that frame's messages.
TEST_F(Gate, AOneShotGateStopsAfterItsFirstSwitch) {
  LoadGate(true, {0, 0}, {1, 1}, {{"mi_OneShot", {1}}});
  calls_.Clear();
  AI_tdst_Message off = MOD_NewMessage();
  off.i_Id = 2;
  off.i_Type = 207;
  off.pst_Sender = in_[0];
  AI_EvalFunc_MSGSend_C(gate_, &off);  // older: left unread
  From(in_[0], 110, 0);
  EXPECT_EQ(IsOn(), 1);
  EXPECT_EQ(calls_.Named("AIC_ReportError Saving Memory Data").size(), 1u);
  EXPECT_EQ(Track(0), nullptr);
  From(in_[0], 2, 207);
  EXPECT_EQ(IsOn(), 1);
  EXPECT_EQ(Got(out_[0]), Strings{"110/0"});
}

// 7/1 with no owner key reports; 7/5 reports, unregisters the removal
// reflex and runs it at once (its save diagnostic).
TEST_F(Gate, SaveAndRemovalRequests) {
  LoadGate(false);
  calls_.Clear();
  From(stranger_, 7, 1);
  EXPECT_EQ(calls_.Named("AIC_ReportError IO_LogicGate_fn_Gate").size(), 1u);
  From(stranger_, 7, 5);
  EXPECT_EQ(calls_.Named("AIC_ReportError IO_LogicGate_fn_Gate").size(), 2u);
  EXPECT_EQ(calls_.Named("AIC_ReportError Saving Memory Data").size(), 1u);
}

}  // namespace

}  // namespace io_logic_gate_test
