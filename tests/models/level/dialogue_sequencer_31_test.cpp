// Dialogue sequencer 31: the phase-3 lines by the order of the channels, the
// hand-over from phase 1 to phase 2, the companion's walk of phase 0 and
// message 110 of channel 0.
#include "models/level/dialogue_sequencer_world.h"
#include "models/level/dialogue_sequencer_31/dialogue_sequencer_31.h"

namespace dialogue_sequencer_31_test {

namespace {

using dlgtest::Strings;
using dlgtest::W;

const dlgtest::Routines k31 = {0x640016E5u,
                               0x640016E6u,
                               0x640016E8u,
                               0x640016E7u,
                               0x64008E7Au,
                               {{0x640016E5u, MOD_Native<DialogueSequencer_31_HandleMessages>},
                                {0x640016E6u, MOD_Native<DialogueSequencer_31_RunPhases>},
                                {0x640016E7u, MOD_Native<DialogueSequencer_31_Shutdown>},
                                {0x640016E8u, MOD_Native<DialogueSequencer_31_StartUp>},
                                {0x64008E7Au, MOD_Native<DialogueSequencer_31_Store>}}};

class Sequencer31 : public dlgtest::SequencerWorld {
 protected:
  void Start31(std::map<std::string, std::vector<u32>> initial = {}) {
    Start(DLGSEQ31_gst_Model, k31, std::move(initial));
    SetRefs(DLGSEQ31_C_Ref0, 6);
  }
  Strings Phase3Lines() { return {C(310101, 6, "0.100000001"), H(310101, 8, "0.100000001"), C(310101, 9, "0.100000001")}; }
  Strings Channel1Lines() { return {C(310101, 4, "3"), H(310101, 5, "1")}; }
};

// Channel 1 first (phase 3 armed by the data): the three lines once. Channel
// 2 or 3 first: never, whatever comes after.
TEST_F(Sequencer31, PhaseThreeSpeaksOnlyWhenChannelOneComesFirst) {
  Start31({{"b_Phase3Armed", {1}}});
  Strings first = Channel1Lines();
  for (const std::string& l : Phase3Lines()) first.push_back(l);
  Play({{-1, 350, 3101, first}, {-1, 351, 3101, {}}, {-1, 350, 3101, {}}, {-1, 350, 3103, {}}});
  EXPECT_EQ(Int(DLGSEQ31_C_Said), 1 << 5);
  for (i32 channel : {3102, 3103}) {
    SCOPED_TRACE(channel);
    AI_FactoryReset(1);
    Start31({{"b_Phase3Armed", {1}}});
    Play({{-1, 350, channel, {}}, {-1, 350, 3101, Channel1Lines()}, {-1, 0, 0, {}}});
    EXPECT_EQ(Int(DLGSEQ31_C_Running) & (1 << 3), 0);
    EXPECT_EQ(Int(DLGSEQ31_C_Said) & (1 << 5), 0);
  }
  // Not armed: the phase stays set and silent.
  AI_FactoryReset(1);
  Start31();
  Play({{-1, 350, 3101, Channel1Lines()}, {-1, 0, 0, {}}});
  EXPECT_EQ(Int(DLGSEQ31_C_Running), (1 << 1) | (1 << 3));
}

// Phase 1 ends 30 s after channel 1 and starts phase 2 unless channel 2
// already did (said bit 6); phase 2 speaks at 5 s and ends at 20 s.
TEST_F(Sequencer31, PhaseOneHandsOverToPhaseTwoOnce) {
  Start31();
  Play({{100.0f, 350, 3101, Channel1Lines()},
        {129.9f, 0, 0, {}},
        {130.0f, 0, 0, {C(310101, 10, "0.100000001"), H(310101, 11, "1")}}});
  EXPECT_EQ(Int(DLGSEQ31_C_Running), (1 << 2) | (1 << 3));
  Play({{134.9f, 0, 0, {}},
        {135.0f, 0, 0, {C(310101, 12, "2"), H(310101, 13, "0.100000001"), C(310101, 14, "0.100000001")}},
        {149.9f, 0, 0, {}},
        {150.0f, 0, 0, {Release(), GoTo(2), H(310101, 15, "5"), H(310101, 16, "3")}},
        {-1, 350, 3102, {}}});
  EXPECT_EQ(Int(DLGSEQ31_C_Running), 1 << 3);
  // Channel 2 came first: it stops phase 1 and phase 2 runs from there.
  AI_FactoryReset(1);
  Start31();
  Play({{100.0f, 350, 3101, Channel1Lines()},
        {110.0f, 350, 3102, {}},
        {115.0f, 0, 0, {C(310101, 12, "2"), H(310101, 13, "0.100000001"), C(310101, 14, "0.100000001")}},
        {129.9f, 0, 0, {}},
        {130.0f, 0, 0, {Release(), GoTo(2), H(310101, 15, "5"), H(310101, 16, "3")}},
        {200.0f, 0, 0, {}}});
  EXPECT_EQ(Int(DLGSEQ31_C_Running) & 7, 0);
  // Said bit 6 set: phase 1 speaks and ends without starting phase 2.
  AI_FactoryReset(1);
  Start31({{"ul_Said", {1u << 6}}});
  Play({{100.0f, 350, 3101, Channel1Lines()},
        {130.0f, 0, 0, {C(310101, 10, "0.100000001"), H(310101, 11, "1")}}});
  EXPECT_EQ(Int(DLGSEQ31_C_Running) & 7, 0);
}

// Channel 0 places and walks the companion, tells o_Notify with message 110
// and starts phase 0: the walk on at 7 s, the next place at 10 s.
TEST_F(Sequencer31, ChannelZeroAndPhaseZero) {
  Start31();
  OBJ_tdst_GameObject* notify = Loose();
  notify->ul_StatusFlags |= modtest::kActiveInWorld;
  SetRef(DLGSEQ31_C_Notify, notify);
  const auto start = [&] {
    return Strings{Release(),         Place(3),           GoTo(0),          Order("SetCombatEnabled", "0"),
                   C(310101, 0, "2"), C(310101, 2, "2.5"), H(310101, 3, "1")};
  };
  Play({{100.0f, 350, 3100, start()},
        {106.9f, 0, 0, {}},
        {107.0f, 0, 0, {Release(), GoTo(3), Order("SetCombatEnabled", "0")}},
        {110.0f, 0, 0, {Release(), Place(2), GoTo(1)}},
        {120.0f, 352, 3100, {H(310201, 0, "1")}},
        {-1, 352, 3101, {}}});
  const auto box = Box(notify);
  ASSERT_EQ(box.size(), 1u);
  EXPECT_EQ(box[0].i_Id, 110);
  EXPECT_EQ(box[0].pst_Sender.get(), seq_);
  EXPECT_EQ(box[0].pst_Object.get(), seq_);
  EXPECT_EQ(Int(DLGSEQ31_C_Running), 0);
  EXPECT_EQ(Int(DLGSEQ31_C_OneShot), 3);
  // Without o_Notify the rest of channel 0 still plays.
  AI_FactoryReset(1);
  Start31();
  Play({{100.0f, 350, 3100, start()}});
  // Without the companion channels 0 and 1 do nothing.
  AI_FactoryReset(1);
  Start31();
  OBJ_gpst_SpecialActor = nullptr;
  Play({{-1, 350, 3100, {}}, {-1, 350, 3101, {}}});
  EXPECT_EQ(Int(DLGSEQ31_C_Running), 0);
}

// Stored after 3 s of phase 2, the wait goes on for 2 s after the restore;
// the shutdown forgets all six references.
TEST_F(Sequencer31, StoreRestoreAndShutdown) {
  Start31();
  Play({{100.0f, 350, 3102, {}}, {103.0f, 0, 0, {}}});
  Send(seq_, 7, 1);
  Step();
  At(200.0f);
  Start31();
  Play({{201.9f, 0, 0, {}},
        {202.0f, 0, 0, {C(310101, 12, "2"), H(310101, 13, "0.100000001"), C(310101, 14, "0.100000001")}}});
  ShutDown();
  Step();
  EXPECT_EQ(calls_.Named("Selun_ForgetObject").size(), 6u);
}

}  // namespace

}  // namespace dialogue_sequencer_31_test
