// Dialogue sequencer 11: phase 11's lines and the hero's availability,
// phases that pause outside their channels, the progress counter of the
// game state, and the other channels and one-shots by script.
#include "models/level/dialogue_sequencer_world.h"
#include "models/level/dialogue_sequencer_11/dialogue_sequencer_11.h"

namespace dialogue_sequencer_11_test {

namespace {

using dlgtest::Strings;
using dlgtest::W;

const dlgtest::Routines k11 = {0x8A000137u,
                               0x8A000138u,
                               0x8A00013Au,
                               0x8A000139u,
                               0x64008E73u,
                               {{0x8A000137u, MOD_Native<DialogueSequencer_11_HandleMessages>},
                                {0x8A000138u, MOD_Native<DialogueSequencer_11_RunPhases>},
                                {0x8A000139u, MOD_Native<DialogueSequencer_11_Shutdown>},
                                {0x8A00013Au, MOD_Native<DialogueSequencer_11_StartUp>},
                                {0x64008E73u, MOD_Native<DialogueSequencer_11_Store>}}};

class Sequencer11 : public dlgtest::SequencerWorld {
 protected:
  void Start11(std::map<std::string, std::vector<u32>> initial = {}) {
    Start(DLGSEQ11_gst_Model, k11, std::move(initial));
    SetRefs(DLGSEQ11_C_Ref0, 10);
  }
  i32 GameState(u32 at) { return MOD_GetInt(State(), at); }
  void SetGameState(u32 at, i32 v) { MOD_SetInt(State(), at, v); }
};

// Phase 11: the first line waits for the hero; the 33 s line needs story
// bit 10 and the hero; at 41 s the phase ends, the last line only with the
// hero available.
TEST_F(Sequencer11, PhaseElevenWaitsForTheHero) {
  Start11();
  EXPECT_EQ(GameState(232), 3);
  HeroAvailable(false);
  Play({{100.0f, 350, 1111, {}}, {101.0f, 0, 0, {}}});
  HeroAvailable(true);
  Play({{102.0f, 0, 0, {S(110203, 0, "1")}},
        {132.9f, 0, 0, {}},
        {133.0f, 0, 0, {H(110203, 1, "1")}},
        {140.9f, 0, 0, {}},
        {141.0f, 0, 0, {H(110203, 2, "1")}}});
  EXPECT_EQ(Int(DLGSEQ11_C_Running), 0);
  EXPECT_EQ(StoryBits(), 1 << 10);
  // A busy hero throughout: no story bit, so no 33 s line; the end at 41 s
  // comes without a line.
  AI_FactoryReset(1);
  Start11();
  HeroAvailable(false);
  Play({{100.0f, 350, 1111, {}}, {133.0f, 0, 0, {}}, {140.9f, 0, 0, {}}, {141.0f, 0, 0, {}}});
  EXPECT_EQ(Int(DLGSEQ11_C_Running), 0);
  // The 33 s line said, the hero busy at 41 s: the phase ends silently.
  AI_FactoryReset(1);
  Start11();
  Play({{100.0f, 350, 1111, {S(110203, 0, "1")}}, {133.0f, 0, 0, {H(110203, 1, "1")}}});
  HeroAvailable(false);
  Play({{141.0f, 0, 0, {}}});
  EXPECT_EQ(Int(DLGSEQ11_C_Running), 0);
}

// Phases 6, 7 and 11 pause while the hero is outside their channel and
// resume when he comes back.
TEST_F(Sequencer11, PhasesPauseOutsideTheirChannels) {
  Start11();
  HeroAvailable(false);
  Play({{100.0f, 350, 1106, {Release(), Place(6), GoTo(7), H(110204, 1, "1.5")}},
        {-1, 351, 1106, {}},
        {-1, 350, 1107, {}},
        {-1, 351, 1107, {}},
        {-1, 350, 1111, {}},
        {-1, 351, 1111, {}}});
  HeroAvailable(true);
  Play({{-1, 0, 0, {}},
        {-1, 350, 1106, {S(110204, 0, "3.5")}},
        {-1, 350, 1107, {H(110205, 0, "10"), H(110205, 1, "13")}},
        {-1, 350, 1111, {S(110203, 0, "1")}}});
  EXPECT_EQ(Int(DLGSEQ11_C_Running), 1 << 11);
  EXPECT_EQ(StoryBits(), (1 << 5) | (1 << 10));
  // Channel 5 places the companion only until channel 6 was entered.
  Play({{-1, 350, 1105, {}}});
}

// One-shot 3 steps the progress counter 0 -> 1 -> 2 (mode -1) or 1 -> 2
// (mode 0), and never moves it once channel 2 set it to 3.
TEST_F(Sequencer11, OneShotThreeAndTheProgressCounter) {
  struct Case {
    i32 mode, progress, after;
    Strings calls;
  } cases[] = {
      {-1, 0, 1, {"8"}}, {-1, 1, 2, {"9"}}, {-1, 2, 2, {}}, {0, 0, 0, {}},
      {0, 1, 2, {"9"}},  {5, 1, 1, {}},     {-1, 3, 3, {}}, {-1, -4, -4, {}},
  };
  Start11();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.progress);
    SetGameState(208, c.mode);
    SetGameState(180, c.progress);
    Strings lines;
    for (const std::string& l : c.calls) lines.push_back(H(110101, std::stoi(l), "0.100000001"));
    Play({{-1, 352, 1103, lines}});
    EXPECT_EQ(GameState(180), c.after);
  }
  SetGameState(208, -1);
  SetGameState(180, 0);
  Play({{-1, 350, 1102, {Release(), Place(3), Order("SetCombatEnabled", "0")}}, {-1, 352, 1103, {}}});
  EXPECT_EQ(GameState(180), 3);
}

// Phases 0 and 1 around channels 0 and 1, and the rest by script.
TEST_F(Sequencer11, ChannelsAndOneShotsByScript) {
  Start11();
  Play({{100.0f, 350, 1100, {Release(), GoTo(0), Order("SetCombatEnabled", "0")}},
        {100.4f, 0, 0, {}},
        {100.5f, 0, 0, {Release(), GoTo(1), Order("SetCombatEnabled", "0")}},
        {-1, 350, 1101, {Release(), GoTo(0), Order("SetCombatEnabled", "0")}},
        {110.0f, 351, 1101, {}},
        {114.9f, 0, 0, {}},
        {115.0f, 0, 0, {Release(), GoTo(1)}},
        {-1, 350, 1103, {Release(), GoTo(5), H(110201, 0, "1")}},
        {-1, 350, 1103, {Release(), Place(5)}},
        {-1, 350, 1104, {Release(), GoTo(5), H(110201, 1, "2")}},
        {-1, 350, 1103, {}},
        {-1, 350, 1105, {Release(), Place(6)}},
        {-1, 350, 1105, {Release(), Place(6)}},
        {-1, 350, 1108, {Release(), Place(4)}},
        {-1, 350, 1109, {Release(), Place(4)}},
        {-1, 350, 1110, {}},
        {-1, 350, 1112, {H(450101, 0, "0.100000001")}},
        {-1, 352, 1101, {S(110101, 14, "1.5"), Release(), Place(2)}},
        {-1, 352, 1101, {Release(), Place(2)}},
        {-1, 352, 1102, {S(110202, 0, "1")}},
        {-1, 352, 1102, {}},
        {-1, 352, 1104, {H(450101, 1, "0.100000001")}},
        {-1, 352, 1100, {}},
        {-1, 350, 1113, {}}});
  SetGameState(236, 1);
  Play({{-1, 352, 1104, {H(450101, 2, "0.100000001")}}});
  SetGameState(236, 2);
  Play({{-1, 352, 1104, {}}});
  // One-shot 0 stops channel 1's moves and phase 1.
  Play({{-1, 352, 1100, {}}, {-1, 350, 1101, {}}, {-1, 351, 1101, {}}, {200.0f, 0, 0, {}}});
}

}  // namespace

}  // namespace dialogue_sequencer_11_test
