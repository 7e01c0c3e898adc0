// Dialogue sequencer 74: the hint of its phase at most twice over the
// stored state, channel 5's end of it, and the remarks on the hero's
// actions at every entry of channels 3 and 4.
#include "ai/library/ai_obj.h"
#include "models/level/dialogue_sequencer_world.h"
#include "engine/ani/ani.h"
#include "models/level/dialogue_sequencer_74/dialogue_sequencer_74.h"

namespace dialogue_sequencer_74_test {

namespace {

using dlgtest::Strings;
using dlgtest::W;

const dlgtest::Routines k74 = {0x8A000256u,
                               0x8A000257u,
                               0x8A00025Au,
                               0x8A000258u,
                               0x64008E88u,
                               {{0x8A000256u, MOD_Native<DialogueSequencer_74_HandleMessages>},
                                {0x8A000257u, MOD_Native<DialogueSequencer_74_RunPhases>},
                                {0x8A000258u, MOD_Native<DialogueSequencer_74_Shutdown>},
                                {0x8A00025Au, MOD_Native<DialogueSequencer_74_StartUp>},
                                {0x64008E88u, MOD_Native<DialogueSequencer_74_Store>}}};

class Sequencer74 : public dlgtest::SequencerWorld {
 protected:
  void Start74() {
    Start(DLGSEQ74_gst_Model, k74);
    SetRefs(DLGSEQ74_C_Ref0, 1);
  }
  void HeroPlays(i32 action) {
    AI_EvalFunc_OBJSetIdentityFlags_C(player_, OBJ_C_IdentityFlag_Anims, 0);
    if (!player_->pst_Body->pst_VisualOrAnim) player_->pst_Body->pst_VisualOrAnim = ANI_Create();
    OBJ_pst_GetAnim(player_)->uw_CurrentAction = static_cast<u16>(action);
  }
  std::string Hint() { return C(740101, 3, "0.100000001"); }
};

// The hint every 30 s while the phase runs, twice in all: the count and the
// time since the last hint survive a store and a restore.
TEST_F(Sequencer74, TheHintComesAtMostTwice) {
  Start74();
  Play({{100.0f, 350, 7402, {Release(), GoTo(0), C(740101, 2, "3")}},
        {129.9f, 0, 0, {}},
        {130.0f, 0, 0, {Hint()}},
        {140.0f, 0, 0, {}}});
  Send(seq_, 7, 1);
  Step();
  At(300.0f);
  Start74();
  EXPECT_EQ(MOD_GetFloat(Buf(), DLGSEQ74_C_HintCount), 1.0f);
  Play({{319.9f, 0, 0, {}}, {320.0f, 0, 0, {Hint()}}, {350.0f, 0, 0, {}}, {500.0f, 0, 0, {}}});
  EXPECT_EQ(Int(DLGSEQ74_C_Running), 1 << 2);
  // Said bit 1, set from outside, ends the phase.
  SetInt(DLGSEQ74_C_Said, 1 << 1);
  Step();
  EXPECT_EQ(Int(DLGSEQ74_C_Running), 0);
}

// Channel 5 ends the hints for good: channel 2 does not start them again.
TEST_F(Sequencer74, ChannelFiveEndsTheHints) {
  Start74();
  Play({{100.0f, 350, 7402, {Release(), GoTo(0), C(740101, 2, "3")}},
        {110.0f, 350, 7405, {}},
        {130.0f, 0, 0, {}},
        {-1, 351, 7402, {}},
        {-1, 350, 7402, {}},
        {200.0f, 0, 0, {}}});
  EXPECT_EQ(Int(DLGSEQ74_C_Running), 0);
}

// Channels 3 and 4 remark on every entry made in one of their actions;
// channels 0 and 1 and one-shot 0 by script.
TEST_F(Sequencer74, RemarksOnTheHerosActions) {
  Start74();
  const std::string remark = C(740101, 4, "0.5");
  struct Case {
    i32 action;
    bool on3, on4;
  } cases[] = {{59, true, true}, {162, false, true}, {159, false, true}, {58, false, false}, {0, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    HeroPlays(c.action);
    for (i32 i = 0; i < 2; ++i) {
      Play({{-1, 350, 7403, c.on3 ? Strings{remark} : Strings{}},
            {-1, 351, 7403, {}},
            {-1, 350, 7404, c.on4 ? Strings{remark} : Strings{}},
            {-1, 351, 7404, {}}});
    }
  }
  Play({{-1, 350, 7400, {Release(), Order("FollowHero")}},
        {-1, 350, 7401, {Release(), Order("FollowHero"), H(740101, 1, "0.100000001")}},
        {-1, 350, 7401, {}},
        {-1, 352, 7400, {C(740101, 0, "0.100000001")}},
        {-1, 352, 7400, {C(740101, 0, "0.100000001")}},
        {-1, 352, 7401, {}}});
}

}  // namespace

}  // namespace dialogue_sequencer_74_test
