// Dialogue sequencer 73: channels 0 and 5 played again while the actor
// manager's flag 25 is clear, one-shots that speak on their first arrival
// or on every one, and the reminder of channel 3.
#include "models/level/dialogue_sequencer_world.h"
#include "models/level/dialogue_sequencer_73/dialogue_sequencer_73.h"

namespace dialogue_sequencer_73_test {

namespace {

using dlgtest::Strings;
using dlgtest::W;

const dlgtest::Routines k73 = {0x8A000218u,
                               0x8A000219u,
                               0x8A00021Bu,
                               0x8A00021Au,
                               0x64008E86u,
                               {{0x8A000218u, MOD_Native<DialogueSequencer_73_HandleMessages>},
                                {0x8A000219u, MOD_Native<DialogueSequencer_73_RunPhases>},
                                {0x8A00021Au, MOD_Native<DialogueSequencer_73_Shutdown>},
                                {0x8A00021Bu, MOD_Native<DialogueSequencer_73_StartUp>},
                                {0x64008E86u, MOD_Native<DialogueSequencer_73_Store>}}};

class Sequencer73 : public dlgtest::SequencerWorld {
 protected:
  void Start73(std::map<std::string, std::vector<u32>> initial = {}, bool replayed = true) {
    Start(DLGSEQ73_gst_Model, k73, std::move(initial));
    SetRefs(DLGSEQ73_C_Ref0, 5);
    Gate(DLGSEQ73_C_ReplayFlag, replayed ? 1 : 0);
  }
  bool Flag(i32 bit) {
    i32 out = 0;
    Actor_Manager_TestFlag(actors_, &out, bit);
    return out != 0;
  }
  Strings Channel5() { return {Release(), GoTo(0), Order("SetLevelFollow", "0")}; }
};

// Flag 25 clear: channels 0 and 5 stored as entered play again, once, and
// the flag is set; every entry of channel 0 clears flag 18.
TEST_F(Sequencer73, ChannelsZeroAndFivePlayAgainWhileFlagTwentyFiveIsClear) {
  Start73({{"ul_Entered", {(1u << 0) | (1u << 5) | (1u << 1)}}, {"ul_Said", {1u}}}, false);
  Gate(DLGSEQ73_C_ClearedFlag, 1);
  Play({{-1, 350, 7300, {Release(), GoTo(2), Order("SetCombatEnabled", "1")}}});
  EXPECT_TRUE(Flag(DLGSEQ73_C_ReplayFlag));
  EXPECT_FALSE(Flag(DLGSEQ73_C_ClearedFlag));
  EXPECT_EQ(Int(DLGSEQ73_C_Entered), (1 << 0) | (1 << 1));
  Play({{-1, 350, 7305, Channel5()}, {-1, 350, 7301, {}}, {-1, 350, 7305, {}}});
  // Channel 0 after channel 5: no companion move, flag 18 cleared again.
  SetInt(DLGSEQ73_C_Entered, 1 << 5);
  Gate(DLGSEQ73_C_ClearedFlag, 1);
  Play({{-1, 350, 7300, {}}});
  EXPECT_FALSE(Flag(DLGSEQ73_C_ClearedFlag));
  // Flag 25 cleared again by another model: once more.
  Gate(DLGSEQ73_C_ReplayFlag, 0);
  Play({{-1, 350, 7300, {Release(), GoTo(2), Order("SetCombatEnabled", "1")}}});
  // Without the companion a later entry still clears flag 18.
  OBJ_gpst_SpecialActor = nullptr;
  Gate(DLGSEQ73_C_ClearedFlag, 1);
  Play({{-1, 350, 7300, {}}});
  EXPECT_FALSE(Flag(DLGSEQ73_C_ClearedFlag));
}

// One-shots 3 and 5 speak on their first arrival only, 1 and 2 on every
// one; one-shot 5 switches the companion's combat on each time.
TEST_F(Sequencer73, OneShotsByArrival) {
  Start73();
  const Strings one = {C(730101, 0, "0.100000001"), H(730101, 1, "1"), C(730101, 2, "0.100000001")};
  const Strings two = {Release(), GoTo(1), C(730103, 2, "4.5")};
  Play({{-1, 352, 7303, {C(730102, 6, "0.100000001")}},
        {-1, 352, 7303, {}},
        {-1, 352, 7305,
         {Order("SetCombatEnabled", "1"), H(730101, 3, "2"), C(730101, 4, "1"), H(730101, 5, "0.100000001")}},
        {-1, 352, 7305, {Order("SetCombatEnabled", "1")}},
        {-1, 352, 7301, one},
        {-1, 352, 7301, one},
        {-1, 352, 7302, two},
        {-1, 352, 7302, two},
        {-1, 352, 7300, {}},
        {-1, 352, 7304, {}},
        {-1, 352, 7306, {}},
        {-1, 352, 7399, {}}});
  EXPECT_EQ(Int(DLGSEQ73_C_OneShot), 0x3F);
}

// The reminder 20 s after channel 3's first entry, unless one-shot 2 came
// first (the phase then stays set and silent).
TEST_F(Sequencer73, TheReminderOfChannelThree) {
  Start73();
  const auto three = [&] { return Strings{Release(), Order("FollowHero"), C(730102, 7, "5.5")}; };
  Play({{100.0f, 350, 7303, three()},
        {119.9f, 0, 0, {}},
        {120.0f, 0, 0, {C(730102, 8, "0.100000001")}},
        {200.0f, 350, 7303, {}},
        {300.0f, 0, 0, {}}});
  EXPECT_EQ(Int(DLGSEQ73_C_Running), 0);
  AI_FactoryReset(1);
  Start73();
  Play({{100.0f, 350, 7303, three()},
        {110.0f, 352, 7302, {Release(), GoTo(1), C(730103, 2, "4.5")}},
        {120.0f, 0, 0, {}},
        {300.0f, 0, 0, {}}});
  EXPECT_EQ(Int(DLGSEQ73_C_Running), 1 << 3);
}

// Channels 1, 2 and 4 by script.
TEST_F(Sequencer73, OtherChannelsByScript) {
  Start73();
  Play({{-1, 350, 7301, {Order("SetCombatEnabled", "1"), C(730102, 2, "5"), H(730102, 3, "0.100000001")}},
        {-1, 350, 7302, {H(730103, 3, "0.100000001"), C(730103, 4, "0.5"), H(730103, 5, "0.5")}},
        {-1, 350, 7304, {Order("SetCombatEnabled", "1"), H(730102, 5, "4.5"), C(730102, 4, "0.100000001")}},
        {-1, 350, 7305, {Release(), GoTo(0), Order("SetLevelFollow", "0"), H(730102, 1, "1"), C(730102, 0, "0.5")}},
        {-1, 350, 7306, {}}});
  EXPECT_EQ(Int(DLGSEQ73_C_Said), 3);
}

// Channels 4 and 5 each keep their own "said" bit: with only the other
// one's bit stored, each still speaks.
TEST_F(Sequencer73, ChannelsFourAndFiveKeepSeparateSaidBits) {
  const auto four = [&] {
    return Strings{Order("SetCombatEnabled", "1"), H(730102, 5, "4.5"), C(730102, 4, "0.100000001")};
  };
  const auto five = [&] {
    return Strings{Release(), GoTo(0), Order("SetLevelFollow", "0"), H(730102, 1, "1"), C(730102, 0, "0.5")};
  };
  Start73({{"ul_Said", {1u << 0}}});
  Play({{-1, 350, 7304, four()}, {-1, 350, 7305, Channel5()}});
  EXPECT_EQ(Int(DLGSEQ73_C_Said), 3);
  AI_FactoryReset(1);
  Start73({{"ul_Said", {1u << 1}}});
  Play({{-1, 350, 7305, five()}, {-1, 350, 7304, {Order("SetCombatEnabled", "1")}}});
  EXPECT_EQ(Int(DLGSEQ73_C_Said), 3);
}

}  // namespace

}  // namespace dialogue_sequencer_73_test
