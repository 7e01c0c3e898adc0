// Dialogue sequencer 81: the shared start of phases 2 and 3, a start time
// restored as it was stored, channel values that are the channels
// themselves, and the bone objects and interaction of channel 1.
#include "models/level/dialogue_sequencer_world.h"
#include "models/level/dialogue_sequencer_81/dialogue_sequencer_81.h"

namespace dialogue_sequencer_81_test {

namespace {

using dlgtest::Strings;
using dlgtest::W;

const dlgtest::Routines k81 = {0x64000AFBu,
                               0x8A000446u,
                               0x64000AFEu,
                               0x64000AFCu,
                               0,
                               {{0x64000AFBu, MOD_Native<DialogueSequencer_81_HandleMessages>},
                                {0x8A000446u, MOD_Native<DialogueSequencer_81_RunPhases>},
                                {0x64000AFCu, MOD_Native<DialogueSequencer_81_Shutdown>},
                                {0x64000AFEu, MOD_Native<DialogueSequencer_81_StartUp>}}};

class Sequencer81 : public dlgtest::SequencerWorld {
 protected:
  void Start81() {
    Start(DLGSEQ81_gst_Model, k81);
    SetRefs(DLGSEQ81_C_Ref0, 5);
  }
  Strings Phase2() { return {S(810102, 0, "2.29999995"), Release(), GoTo(2)}; }
};

// Channel 3 entered after channel 2 restarts phase 2's wait too.
TEST_F(Sequencer81, ChannelThreeRestartsPhaseTwosWait) {
  Start81();
  Play({{100.0f, 350, 2, {Release(), Place(1)}},
        {102.0f, 350, 3, {}},
        {103.5f, 0, 0, {}},
        {105.4f, 0, 0, {}},
        {105.5f, 0, 0, Phase2()},
        {107.4f, 0, 0, {}},
        {107.5f, 0, 0, {S(810101, 0, "0.100000001")}}});
  EXPECT_EQ(Int(DLGSEQ81_C_Running), 0);
  // One-shot 0 before the end: phase 2 ends without its line and walk.
  AI_FactoryReset(1);
  Start81();
  Play({{100.0f, 350, 2, {Release(), Place(1)}}, {101.0f, 352, 0, {}}, {103.5f, 0, 0, {}}});
  EXPECT_EQ(Int(DLGSEQ81_C_Running), 0);
}

// After a restore f_Time0 keeps its stored value: a phase past its end
// fires at once. The inside word comes back too.
TEST_F(Sequencer81, TheStartTimeIsRestoredAsItIs) {
  Start81();
  Play({{100.0f, 350, 3, {}}, {101.0f, 350, 7, {}}});
  Send(seq_, 7, 1);
  Step();
  At(300.0f);
  Start81();
  EXPECT_EQ(MOD_GetFloat(Buf(), DLGSEQ81_C_Time0), 100.0f);
  EXPECT_EQ(Int(DLGSEQ81_C_Inside), (1 << 3) | (1 << 7));
  Play({{300.0f, 0, 0, {S(810101, 0, "0.100000001")}}});
  // The shutdown stores and makes the companion forget its references.
  ShutDown();
  Step();
  EXPECT_EQ(calls_.Named("Selun_ForgetObject").size(), 5u);
}

// Values 6-9 set and clear their bits without action; negative values and
// values past the ranges change nothing.
TEST_F(Sequencer81, ChannelValuesAreTheChannels) {
  Start81();
  for (i32 c = 6; c <= 9; ++c) Play({{-1, 350, c, {}}});
  EXPECT_EQ(Int(DLGSEQ81_C_Inside), 0x3C0);
  EXPECT_EQ(Int(DLGSEQ81_C_Entered), 0x3C0);
  for (i32 c = 6; c <= 9; ++c) Play({{-1, 351, c, {}}});
  EXPECT_EQ(Int(DLGSEQ81_C_Inside), 0);
  for (i32 value : {-1, -2, -31, 10, 8100}) {
    SCOPED_TRACE(value);
    Play({{-1, 350, value, {}}, {-1, 351, value, {}}, {-1, 352, value, {}}});
  }
  Play({{-1, 352, 5, {}}, {-1, 352, 4, {}}});
  EXPECT_EQ(Int(DLGSEQ81_C_Entered), 0x3C0);
  EXPECT_EQ(Int(DLGSEQ81_C_OneShot), 1 << 4);
}

// Channel 1 asks the hub for object 0 and has the hero speak only when the
// companion interacts with it; the other channels and one-shot 1 by
// script.
TEST_F(Sequencer81, ChannelsByScript) {
  Start81();
  OBJ_tdst_GameObject* thing = Loose();
  Play({{-1, 350, 1, {}}});
  Play({{-1, 351, 1, {}}});
  HubHolds(0, thing);
  SetInt(DLGSEQ81_C_Entered, 0);
  Play({{-1, 350, 1,
         {Release(), Order("ProcessInteraction", W(thing)), H(810201, 0, "0.100000001"), H(810201, 1, "3"),
          H(810201, 2, "1")}},
        {-1, 350, 0, {Release(), Place(0), Order("SetCombatEnabled", "0")}},
        {-1, 350, 4, {Release(), Place(0)}},
        {-1, 350, 5, {C(810202, 0, "0.100000001")}},
        {-1, 352, 1, {Release(), Place(0)}},
        {-1, 352, 1, {Release(), Place(0)}},
        {-1, 352, 2, {}}});
  OBJ_gpst_SpecialActor = nullptr;
  SetInt(DLGSEQ81_C_Entered, 0);
  Play({{-1, 350, 0, {}}, {-1, 350, 1, {}}, {-1, 350, 2, {}}, {-1, 352, 1, {}}});
  EXPECT_EQ(Int(DLGSEQ81_C_Running), 0);
}

}  // namespace

}  // namespace dialogue_sequencer_81_test
