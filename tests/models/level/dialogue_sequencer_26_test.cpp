// Dialogue sequencer 26: a scene that keeps nothing across loads, its
// one-shot 1 phase played again by a second one-shot, and channel 2's
// interaction after one-shot 0.
#include "models/level/dialogue_sequencer_world.h"
#include "models/level/dialogue_sequencer_26/dialogue_sequencer_26.h"

namespace dialogue_sequencer_26_test {

namespace {

using dlgtest::Strings;
using dlgtest::W;

const dlgtest::Routines k26 = {0x64001452u,
                               0x64001453u,
                               0x64001455u,
                               0x64001454u,
                               0,
                               {{0x64001452u, MOD_Native<DialogueSequencer_26_HandleMessages>},
                                {0x64001453u, MOD_Native<DialogueSequencer_26_RunPhases>},
                                {0x64001454u, MOD_Native<DialogueSequencer_26_Shutdown>},
                                {0x64001455u, MOD_Native<DialogueSequencer_26_StartUp>}}};

class Sequencer26 : public dlgtest::SequencerWorld {
 protected:
  void Start26() {
    Start(DLGSEQ26_gst_Model, k26);
    SetRefs(DLGSEQ26_C_Ref0, 6);
  }
  i32 Element(u32 array, i32 i) { return Int(DLGSEQ26_Element(array, i)); }
  Strings Channel0() { return {Release(), GoTo(1), Order("SetCombatEnabled", "0"), H(260101, 0, "0.100000001")}; }
  Strings OneShot1() {
    return {Release(),           GoTo(2),           C(260101, 3, "3"), H(260101, 4, "0.100000001"),
            C(260101, 5, "0.100000001"), H(260101, 6, "5"), C(260101, 7, "0.100000001")};
  }
};

// The arrays follow the messages; a store asks nothing of the factory, and
// a new load plays channel 0 again.
TEST_F(Sequencer26, AReloadReplaysTheScene) {
  Start26();
  Play({{100.0f, 350, 2600, Channel0()}, {-1, 351, 2600, {}}, {-1, 350, 2600, {}}, {-1, 351, 2600, {}}});
  EXPECT_EQ(Element(DLGSEQ26_C_Entered, 0), 1);
  EXPECT_EQ(Element(DLGSEQ26_C_Inside, 0), 0);
  EXPECT_EQ(MOD_GetFloat(Buf(), DLGSEQ26_Element(DLGSEQ26_C_EnteredTime, 0)), 100.0f);
  Send(seq_, 7, 1);
  Step();
  ShutDown();
  Step();
  EXPECT_EQ(calls_.Named("Selun_ForgetObject").size(), 6u);
  Start26();
  EXPECT_EQ(Element(DLGSEQ26_C_Entered, 0), 0);
  Play({{200.0f, 350, 2600, Channel0()}, {-1, 350, 2606, {}}, {-1, 350, 2599, {}}});
}

// One-shot 1: five lines and the walk to o_Ref2, the move to o_Ref3 at 3 s
// (once for good), the way back to o_Ref1 at 15 s. A second one-shot 1
// plays the lines again and restarts the 15 s.
TEST_F(Sequencer26, ASecondOneShotOneReplaysItsLines) {
  Start26();
  Play({{100.0f, 352, 2601, OneShot1()},
        {102.9f, 0, 0, {}},
        {103.0f, 0, 0, {Release(), GoTo(3)}},
        {105.0f, 352, 2601, OneShot1()},
        {108.0f, 0, 0, {}},
        {119.9f, 0, 0, {}},
        {120.0f, 0, 0, {Release(), GoTo(1)}},
        {200.0f, 0, 0, {}}});
  EXPECT_EQ(Int(DLGSEQ26_C_PhaseRunning), 0);
  EXPECT_EQ(Element(DLGSEQ26_C_OneShot, 1), 1);
  Play({{-1, 352, 2600, {}}, {-1, 352, 2605, {}}, {-1, 352, 2606, {}}});
  EXPECT_EQ(Element(DLGSEQ26_C_OneShot, 0), 1);
  EXPECT_EQ(Element(DLGSEQ26_C_OneShot, 5), 1);
}

// Channel 2: the interaction with hub object 2601 once one-shot 0 came and
// the hub has the object, at most once; channels 1, 4 and 5 by script.
TEST_F(Sequencer26, ChannelTwoInteractsOnceAfterOneShotZero) {
  Start26();
  OBJ_tdst_GameObject* thing = Loose();
  Play({{-1, 350, 2602, {}}, {-1, 352, 2600, {}}, {-1, 350, 2602, {}}});
  HubHolds(2601, thing);
  Play({{-1, 350, 2602, {Order("ProcessInteraction", W(thing)), C(260101, 2, "0.100000001")}},
        {-1, 351, 2602, {}},
        {-1, 350, 2602, {}},
        {-1, 350, 2601, {C(260101, 1, "0.100000001")}},
        {-1, 350, 2604, {Release(), GoTo(0)}},
        {-1, 350, 2605, {Order("SetCombatEnabled", "1")}},
        {-1, 350, 2603, {}}});
  EXPECT_EQ(Int(DLGSEQ26_C_Interacted), 1);
}

}  // namespace

}  // namespace dialogue_sequencer_26_test
