// Dialogue sequencer 14: first entries, one-shots on every arrival with
// one-shot 0's line kept to once per game, and leaves that only clear the
// inside bit.
#include "models/level/dialogue_sequencer_world.h"
#include "models/level/dialogue_sequencer_14/dialogue_sequencer_14.h"

namespace dialogue_sequencer_14_test {

namespace {

using dlgtest::Strings;
using dlgtest::W;

const dlgtest::Routines k14 = {0x64000B25u,
                               0,
                               0x64000B27u,
                               0x64000B26u,
                               0x64008E89u,
                               {{0x64000B25u, MOD_Native<DialogueSequencer_14_HandleMessages>},
                                {0x64000B26u, MOD_Native<DialogueSequencer_14_Shutdown>},
                                {0x64000B27u, MOD_Native<DialogueSequencer_14_StartUp>},
                                {0x64008E89u, MOD_Native<DialogueSequencer_14_Store>}}};

class Sequencer14 : public dlgtest::SequencerWorld {
 protected:
  void Start14() { Start(DLGSEQ14_gst_Model, k14); }
};

TEST_F(Sequencer14, OneShotsReplayAndLeavesOnlyClearTheInsideBit) {
  Start14();
  EXPECT_EQ(MOD_GetInt(State(), 232), 6);
  Play({{-1, 350, 1400, {H(140102, 0, "0.100000001"), H(140102, 1, "2")}},
        {-1, 351, 1400, {}},
        {-1, 350, 1400, {}},
        {-1, 350, 1401, {H(450101, 0, "0.100000001")}},
        {-1, 351, 1401, {}},
        {-1, 350, 1401, {}},
        {-1, 352, 1400, {S(140101, 0, "0.100000001")}},
        {-1, 352, 1400, {}},
        {-1, 352, 1401, {H(450101, 1, "0.100000001")}},
        {-1, 352, 1401, {H(450101, 1, "0.100000001")}},
        {-1, 350, 1402, {}},
        {-1, 352, 1402, {}}});
  EXPECT_EQ(StoryBits(), 1 << 9);
  EXPECT_EQ(Int(DLGSEQ14_C_Inside), 3);
  Play({{-1, 351, 1400, {}}});
  EXPECT_EQ(Int(DLGSEQ14_C_Inside), 2);
  EXPECT_EQ(Int(DLGSEQ14_C_Entered), 3);
  for (i32 talk : {1, 2, -1}) {
    SCOPED_TRACE(talk);
    MOD_SetInt(State(), 236, talk);
    Play({{-1, 352, 1401, talk == 1 ? Strings{H(450101, 2, "0.100000001")} : Strings{}}});
  }
  // Channel 1 with the talk int not 0: no line.
  AI_FactoryReset(1);
  Start14();
  MOD_SetInt(State(), 236, 1);
  Play({{-1, 350, 1401, {}}});
  // One-shot 0's story bit already set: never spoken.
  MOD_SetInt(State(), 148, 1 << 9);
  Play({{-1, 352, 1400, {}}});
}

}  // namespace

}  // namespace dialogue_sequencer_14_test
