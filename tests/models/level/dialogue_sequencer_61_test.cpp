// Dialogue sequencer 61: the ready bit computed at a store and asked by the
// listener hub, the ready request, channel 14's entry and leave actions,
// phase 7's wait for one-shot 5, and the other channels by script.
#include "models/level/dialogue_sequencer_world.h"
#include "models/level/dialogue_sequencer_61/dialogue_sequencer_61.h"

namespace dialogue_sequencer_61_test {

namespace {

using dlgtest::Strings;
using dlgtest::W;

const dlgtest::Routines k61 = {0x8A000280u,
                               0x8A000281u,
                               0x8A000284u,
                               0x8A000282u,
                               0x64008E80u,
                               {{0x8A000280u, MOD_Native<DialogueSequencer_61_HandleMessages>},
                                {0x8A000281u, MOD_Native<DialogueSequencer_61_RunPhases>},
                                {0x8A000282u, MOD_Native<DialogueSequencer_61_Shutdown>},
                                {0x8A000284u, MOD_Native<DialogueSequencer_61_StartUp>},
                                {0x64008E80u, MOD_Native<DialogueSequencer_61_Store>}}};

class Sequencer61 : public dlgtest::SequencerWorld {
 protected:
  void Start61(std::map<std::string, std::vector<u32>> initial = {}) {
    Start(DLGSEQ61_gst_Model, k61, std::move(initial));
    SetRefs(DLGSEQ61_C_Ref0, 11);
  }
  i32 Ready() {
    i32 out = -1;
    DialogueSequencer_61_IsReady(seq_, &out);
    return out;
  }
  // One-shot 5 away from channel 7: the companion sent to o_Ref5 and phase 5.
  Strings OneShot5() { return {Release(), GoTo(5)}; }
};

// Ready after a store that finds channel 6 entered and one-shot 5 not come;
// the request then places the companion at o_Ref7 and plays one-shot 5; a
// request with the bit clear is dropped, and every request is cleared.
TEST_F(Sequencer61, TheReadyBitAndTheReadyRequest) {
  Start61();
  OBJ_tdst_GameObject* thing = Loose();
  HubHolds(6105, thing);
  Play({{-1, 350, 6106, {Release(), Order("SetCombatEnabled", "0"), Release(), Order("ProcessInteraction", W(thing))}}});
  EXPECT_EQ(Ready(), 0);
  Send(seq_, 7, 1);
  Step();
  EXPECT_EQ(Ready(), 1);
  SetInt(DLGSEQ61_C_ReadyRequest, 1);
  Strings request = {Release(), Place(7)};
  for (const std::string& c : OneShot5()) request.push_back(c);
  Play({{100.0f, 0, 0, request}});
  EXPECT_EQ(Int(DLGSEQ61_C_ReadyRequest), 0);
  EXPECT_EQ(Int(DLGSEQ61_C_OneShot), 1 << 5);
  EXPECT_EQ(Int(DLGSEQ61_C_Running2), 1 << 5);
  EXPECT_EQ(Ready(), 0);
  SetInt(DLGSEQ61_C_ReadyRequest, 1);
  Play({{-1, 0, 0, {}}});
  EXPECT_EQ(Int(DLGSEQ61_C_ReadyRequest), 0);
  // A store after one-shot 5 leaves the bit clear.
  Send(seq_, 7, 1);
  Step();
  EXPECT_EQ(Ready(), 0);
  // Phase 5: 6.5 s after one-shot 5 the companion's and the hero's lines.
  Play({{106.4f, 0, 0, {}}, {106.5f, 0, 0, {C(610202, 1, "0.100000001"), H(610202, 2, "0.100000001")}}});
  EXPECT_EQ(Int(DLGSEQ61_C_Running2), 0);
}

// Channel 14 acts on every entry and every leave while channel 6 was never
// entered, and not at all after.
TEST_F(Sequencer61, ChannelFourteenUntilChannelSix) {
  Start61();
  const Strings in = {Release(), GoTo(10)}, out = {Release(), Order("FollowHero")};
  Play({{-1, 350, 6114, in}, {-1, 351, 6114, out}, {-1, 350, 6114, in}, {-1, 351, 6114, out}});
  Play({{-1, 350, 6106, {Release(), Order("SetCombatEnabled", "0")}}, {-1, 350, 6114, {}}, {-1, 351, 6114, {}}});
}

// Phase 7 keeps restarting its wait until one-shot 5 came, then ends 2 s
// later with the lines not said yet and the walk to o_Ref9.
TEST_F(Sequencer61, PhaseSevenWaitsForOneShotFive) {
  Start61();
  Play({{100.0f, 350, 6107, {}}, {150.0f, 0, 0, {}}, {500.0f, 0, 0, {}}});
  EXPECT_EQ(Int(DLGSEQ61_C_Running), 1 << 7);
  SetInt(DLGSEQ61_C_OneShot, 1 << 5);
  Play({{500.5f, 0, 0, {}},
        {502.0f, 0, 0, {C(610202, 3, "0.100000001"), H(610202, 4, "0.100000001"), GoTo(9)}},
        {600.0f, 0, 0, {}}});
  EXPECT_EQ(Int(DLGSEQ61_C_Running), 0);
  // One-shot 5 inside the scene of channel 7: its lines once, the walk each
  // time; phase 5 waits without end.
  AI_FactoryReset(1);
  Start61();
  Play({{100.0f, 350, 6107, {}},
        {101.0f, 352, 6105, {GoTo(9), C(610202, 3, "0.699999988"), H(610202, 4, "0.100000001")}},
        {103.0f, 0, 0, {GoTo(9)}},
        {-1, 352, 6105, {GoTo(9)}}});
  EXPECT_EQ(Int(DLGSEQ61_C_Running), 0);
}

// The other channels and one-shots by script; phases 8 and 10 on their
// times (phase 8 not before its 7 s).
TEST_F(Sequencer61, ChannelsAndOneShotsByScript) {
  Start61();
  HeroSpeed(-1.0f, 0.0f);
  Play({{100.0f, 350, 6100, {C(610101, 1, "1")}},
        {-1, 350, 6101, {C(610101, 2, "5"), H(610101, 3, "1")}},
        {-1, 350, 6113, {}},
        {-1, 350, 6102,
         {Release(), Order("SetCombatEnabled", "1"), GoTo(6), C(610102, 0, "3"), H(610102, 1, "1"),
          Order("FollowHero")}},
        {-1, 351, 6102, {Release(), Order("SetCombatEnabled", "1"), GoTo(6)}},
        {-1, 350, 6103, {Order("SetCombatEnabled", "1"), H(610103, 0, "1")}},
        {-1, 350, 6104, {H(610103, 1, "0.100000001")}},
        {-1, 350, 6105, {S(610201, 0, "5")}},
        {-1, 350, 6108, {}},
        {-1, 350, 6109, {Place(8)}},
        {-1, 350, 6110, {}},
        {-1, 352, 6101, {Release(), GoTo(6), C(610101, 4, "1"), Order("SetCombatEnabled", "0")}},
        {-1, 352, 6102, {Order("SetCombatEnabled", "1"), H(610101, 5, "5")}},
        {-1, 352, 6100, {}},
        {-1, 352, 6107, {}},
        {-1, 350, 6115, {}},
        {106.9f, 0, 0, {}},
        {107.0f, 0, 0, {Release(), S(610101, 0, "2"), Place(0), GoTo(2)}}});
  EXPECT_EQ(Int(DLGSEQ61_C_Running), 0);
  // The leaves of channels 2 and 11 by the hero's direction.
  HeroSpeed(1.0f, 0.0f);
  Play({{-1, 351, 6102, {Release(), Order("FollowHero"), Order("SetCombatEnabled", "1")}}});
  HeroSpeed(0.0f, -1.0f);
  Play({{-1, 351, 6111, {Release(), Order("SetCombatEnabled", "1"), Order("FollowHero")}}});
  HeroSpeed(0.0f, 1.0f);
  Play({{-1, 351, 6111, {Release(), Order("SetCombatEnabled", "1"), GoTo(8)}}});
}

}  // namespace

}  // namespace dialogue_sequencer_61_test
