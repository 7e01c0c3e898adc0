// The gate chain of sequencers 24, 22 and 21 in one world: each hears its
// messages only while its bit of the actor manager's flag word is set, and
// each shuts the next one's bit at a fixed step (24's channel-24 phase bit
// 8, 22's channel 9 bit 7).
#include "models/level/dialogue_sequencer_world.h"
#include "models/level/dialogue_sequencer_21/dialogue_sequencer_21.h"
#include "models/level/dialogue_sequencer_22/dialogue_sequencer_22.h"
#include "models/level/dialogue_sequencer_24/dialogue_sequencer_24.h"

namespace dialogue_sequencer_gate_chain_test {

namespace {

using dlgtest::Strings;
using dlgtest::W;

constexpr u32 kVars24 = 0x6E0005D0u, kModel24 = 0x6E0005D1u, kInstance24 = 0x6E0005D2u;
constexpr u32 kVars21 = 0x6E0005D3u, kModel21 = 0x6E0005D4u, kInstance21 = 0x6E0005D5u;

struct Keys {
  u32 handle, phases, startUp;
};
constexpr Keys k24 = {0x640007F2u, 0x640007F3u, 0x640007F5u};
constexpr Keys k21 = {0x64000882u, 0x64000883u, 0x64000885u};

// Sequencer 22 is the world's sequencer; 24 and 21 run beside it on their
// own objects, with their routines among the world's functions.
const dlgtest::Routines kAll = {0x640005F5u,
                                0x640005F6u,
                                0x640005ECu,
                                0x640005EDu,
                                0x64008E71u,
                                {{0x640005F5u, MOD_Native<DialogueSequencer_22_HandleMessages>},
                                 {0x640005F6u, MOD_Native<DialogueSequencer_22_RunPhases>},
                                 {0x640005EDu, MOD_Native<DialogueSequencer_22_Shutdown>},
                                 {0x640005ECu, MOD_Native<DialogueSequencer_22_StartUp>},
                                 {0x64008E71u, MOD_Native<DialogueSequencer_22_Store>},
                                 {k24.handle, MOD_Native<DialogueSequencer_24_HandleMessages>},
                                 {k24.phases, MOD_Native<DialogueSequencer_24_RunPhases>},
                                 {k24.startUp, MOD_Native<DialogueSequencer_24_StartUp>},
                                 {k21.handle, MOD_Native<DialogueSequencer_21_HandleMessages>},
                                 {k21.phases, MOD_Native<DialogueSequencer_21_RunPhases>},
                                 {k21.startUp, MOD_Native<DialogueSequencer_21_StartUp>}}};

class GateChain : public dlgtest::SequencerWorld {
 protected:
  void SetUp() override {
    SequencerWorld::SetUp();
    extraWriter_ = [base = extraWriter_](bigtool::BigFileBuilder& b) {
      base(b);
      std::string error;
      auto add = [&](const MOD_tdst_Model& layout, u32 vars, u32 model, u32 instance) {
        aitool::Vars v;
        EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(layout, {{"ul_OwnerKey", {0xFFFFFFFFu}}}), &v, &error))
            << error;
        b.AddFile(vars, aitool::VarsFile(v));
        b.AddFile(model, aitool::ModelFile({{vars, ".ova"}}));
        b.AddFile(instance, aitool::InstanceFile(model, 0));
      };
      add(DLGSEQ24_gst_Model, kVars24, kModel24, kInstance24);
      add(DLGSEQ21_gst_Model, kVars21, kModel21, kInstance21);
    };
  }
  // The three sequencers started, every gate open.
  void StartAll() {
    Start(DLGSEQ22_gst_Model, kAll);
    s24_ = Beside(kInstance24, k24);
    s21_ = Beside(kInstance21, k21);
    for (i32 bit : {7, 8, 9}) Gate(bit, 1);
    calls_.Clear();
  }
  OBJ_tdst_GameObject* Beside(u32 instance, const Keys& keys) {
    OBJ_tdst_GameObject* o = Object(AI_LoadUniverseInstance(instance));
    AI_tdst_Instance* in = o->pst_Behaviour->pst_AIInstance.get();
    auto track = [&](i32 t, u32 key) {
      in->apst_Tracks[t] = key ? Function(key) : nullptr;
      in->al_NodeSlots[t] = 0;
    };
    track(0, keys.startUp);
    Step();
    track(0, keys.handle);
    track(1, keys.phases);
    return o;
  }
  i32 IntOf(OBJ_tdst_GameObject* o, u32 at) {
    return MOD_GetInt(o->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(), at);
  }
  bool GateBit(i32 bit) {
    i32 out = 0;
    Actor_Manager_TestFlag(actors_, &out, bit);
    return out != 0;
  }
  // Sequencer 21's channel 13: its first entry while its gate is open.
  Strings TwentyOneSpeaks() { return {S(210401, 0, "2"), S(210401, 1, "0.100000001"), Order("SetLevelFollow", "0")}; }

  OBJ_tdst_GameObject* s24_ = nullptr;
  OBJ_tdst_GameObject* s21_ = nullptr;
};

// 22's channel 9 shuts bit 7: 21 then drops its channel messages.
TEST_F(GateChain, TwentyTwoSilencesTwentyOne) {
  StartAll();
  Play({{-1, 350, 2209,
         {Order("SetCombatEnabled", "1"), C(220101, 17, "0.100000001"), H(220101, 18, "0.100000001"),
          C(220101, 19, "0.100000001")}}});
  EXPECT_FALSE(GateBit(7));
  Send(s21_, 2, 350, 13);
  Play({{-1, 0, 0, {}}});
  EXPECT_EQ(IntOf(s21_, DLGSEQ21_C_Entered), 0);
}

// 24's channel-24 phase shuts bit 8: 22's channel 9 is then dropped, so
// bit 7 stays and 21 still speaks.
TEST_F(GateChain, TwentyFourSilencesTwentyTwoBeforeItSilencesTwentyOne) {
  StartAll();
  OBJ_tdst_GameObject* x = Loose();
  HubHolds(2417, x);
  Send(s24_, 2, 350, 2424);
  Send(s24_, 2, 352, 2400);
  Play({{-1, 0, 0,
         {Order("SetLevelFollow", "0"), C(240102, 4, "1"), C(240102, 5, "3"), Release(),
          Order("ProcessInteraction", W(x))}}});
  EXPECT_FALSE(GateBit(8));
  EXPECT_TRUE(GateBit(9));
  Play({{-1, 350, 2209, {}}});
  EXPECT_EQ(Int(DLGSEQ22_C_Entered), 0);
  EXPECT_TRUE(GateBit(7));
  Send(s21_, 2, 350, 13);
  Play({{-1, 0, 0, TwentyOneSpeaks()}});
  EXPECT_EQ(IntOf(s21_, DLGSEQ21_C_Entered), 1 << 13);
}

}  // namespace

}  // namespace dialogue_sequencer_gate_chain_test
