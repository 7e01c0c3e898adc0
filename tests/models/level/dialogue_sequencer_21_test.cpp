// Dialogue sequencer 21: the gate on the actor manager's flag word, first,
// repeat, every-entry and leave actions, the channel and one-shot phases,
// the ready answer to the listener hub, the stored waits, and the channel
// values 32-34 that the range leaves out.
#include <functional>

#include "ai/library/ai_obj.h"
#include "engine/ani/ani.h"
#include "models/level/dialogue_sequencer_21/dialogue_sequencer_21.h"
#include "models/level/dialogue_sequencer_world.h"
#include "sound/sndi/sndi.h"

namespace dialogue_sequencer_21_test {

namespace {

using dlgtest::Strings;
using dlgtest::W;

constexpr u32 kHeroKey = 0xCC000431u;

const dlgtest::Routines k21 = {0x64000882u,
                               0x64000883u,
                               0x64000885u,
                               0x64000884u,
                               0x64008E78u,
                               {{0x64000882u, MOD_Native<DialogueSequencer_21_HandleMessages>},
                                {0x64000883u, MOD_Native<DialogueSequencer_21_RunPhases>},
                                {0x64000884u, MOD_Native<DialogueSequencer_21_Shutdown>},
                                {0x64000885u, MOD_Native<DialogueSequencer_21_StartUp>},
                                {0x64008E78u, MOD_Native<DialogueSequencer_21_Store>}}};

constexpr u32 kRefs[] = {DLGSEQ21_C_Ref72,  DLGSEQ21_C_Ref76,  DLGSEQ21_C_Place80, DLGSEQ21_C_Ref84,
                         DLGSEQ21_C_Ref88,  DLGSEQ21_C_Ref96,  DLGSEQ21_C_Ref104,  DLGSEQ21_C_Ref108,
                         DLGSEQ21_C_Ref120, DLGSEQ21_C_Ref132, DLGSEQ21_C_Ref136};

class Sequencer21 : public dlgtest::SequencerWorld {
 protected:
  void SetUp() override {
    SequencerWorld::SetUp();
    extraFiles_.push_back({kHeroKey, {0, 0, 0, 0}});
  }
  // Started with the gate open (unless told) and every reference object set.
  void Start21(std::map<std::string, std::vector<u32>> initial = {}, bool open = true) {
    Start(DLGSEQ21_gst_Model, k21, std::move(initial));
    for (u32 at : kRefs) {
      refs_[at] = Loose();
      SetRef(at, refs_[at]);
    }
    Gate(DLGSEQ21_C_GateBit, open ? 1 : 0);
    LOA_AddAddress(BIG_KeyToPos(kHeroKey), player_);
    WOR_gi_LoadCounter = FreshLoadCounter();
  }
  // The hero (the object under the hero's key) plays the action.
  void HeroPlays(i32 action) {
    AI_EvalFunc_OBJSetIdentityFlags_C(player_, OBJ_C_IdentityFlag_Anims, 0);
    if (!player_->pst_Body->pst_VisualOrAnim) player_->pst_Body->pst_VisualOrAnim = ANI_Create();
    OBJ_pst_GetAnim(player_)->uw_CurrentAction = static_cast<u16>(action);
  }
  std::string C(i32 bank, i32 line, const char* delay) { return Line(companion_, bank, line, delay); }
  std::string H(i32 bank, i32 line, const char* delay) { return Line(player_, bank, line, delay); }
  std::string S(i32 bank, i32 line, const char* delay) { return Line(speaker_, bank, line, delay); }
  std::string GoTo(u32 at) { return Order("GoToObject", W(refs_[at])); }
  std::string Release() { return Order("ReleaseInteraction", "0"); }
  i32 Ready() {
    i32 out = -1;
    DialogueSequencer_21_IsReady(seq_, &out);
    return out;
  }
  bool Bit(u32 at, i32 n) { return (static_cast<u32>(Int(at)) >> n & 1u) != 0; }

  std::map<u32, OBJ_tdst_GameObject*> refs_;
};

// With bit 7 of the actor manager's flag word clear every channel and
// one-shot message is dropped; opened, the same messages count.
TEST_F(Sequencer21, TheGateDropsEveryMessage) {
  Start21({}, false);
  Gate(6, 1);
  Gate(8, 1);
  Tell(350, 13);
  Tell(352, 1);
  Tell(351, 2);
  Step();
  EXPECT_EQ(Calls(), Strings{});
  for (u32 at : {DLGSEQ21_C_Entered, DLGSEQ21_C_Inside, DLGSEQ21_C_OneShot, DLGSEQ21_C_Said})
    EXPECT_EQ(Int(at), 0) << at;
  Gate(DLGSEQ21_C_GateBit, 1);
  Tell(350, 13);
  Step();
  EXPECT_EQ(Calls(), (Strings{S(210401, 0, "2"), S(210401, 1, "0.100000001"), Order("SetLevelFollow", "0")}));
  EXPECT_EQ(Int(DLGSEQ21_C_Entered), 1 << 13);
}

// Channel 13 by script: the first entry's lines, no repeat line before
// one-shot 19, then 210401/6 and /7 once and the 15 s phase that ends with
// 210401/8.
TEST_F(Sequencer21, ChannelThirteenFirstAndRepeatEntries) {
  Start21();
  struct Row {
    i32 type, value;
    Strings calls;
  } script[] = {
      {350, 13, {S(210401, 0, "2"), S(210401, 1, "0.100000001"), Order("SetLevelFollow", "0")}},
      {351, 13, {}},
      {350, 13, {}},
      {352, 19, {}},
      {351, 13, {}},
      {350, 13, {C(210401, 6, "0.100000001"), H(210401, 7, "0.100000001")}},
      {351, 13, {}},
      {350, 13, {}},
  };
  for (const Row& r : script) {
    SCOPED_TRACE(testing::Message() << r.type << " " << r.value);
    Tell(r.type, r.value);
    Step();
    EXPECT_EQ(Calls(), r.calls);
  }
  EXPECT_EQ(Int(DLGSEQ21_C_Running), 1 << 13);
  EXPECT_TRUE(Bit(DLGSEQ21_C_Said, 11));
  At(114.9f);
  Step();
  EXPECT_EQ(Calls(), Strings{});
  At(115.0f);
  Step();
  EXPECT_EQ(Calls(), Strings{S(210401, 8, "0.100000001")});
  EXPECT_EQ(Int(DLGSEQ21_C_Running), 0);
}

// Entering and leaving channel 10 twice (one-shot 1 done): the first-entry
// line once, the every-entry clock at each entry, the leave order at each
// leave (toward the object at 132 while the hero goes east, else following).
TEST_F(Sequencer21, EnteringAndLeavingTwice) {
  Start21({{"ul_OneShot", {1u << 1}}});
  HeroSpeed(1.0f, 0.0f);
  Tell(350, 10);
  Step();
  EXPECT_EQ(Calls(), Strings{C(210301, 1, "0.100000001")});
  EXPECT_EQ(MOD_GetFloat(Buf(), DLGSEQ21_C_Ch10Start), 100.0f);
  Tell(351, 10);
  Step();
  EXPECT_EQ(Calls(), (Strings{Release(), GoTo(DLGSEQ21_C_Ref132)}));
  At(101.0f);
  Tell(350, 10);
  Step();
  EXPECT_EQ(Calls(), Strings{});
  EXPECT_EQ(MOD_GetFloat(Buf(), DLGSEQ21_C_Ch10Start), 101.0f);
  HeroSpeed(-1.0f, 0.0f);
  Tell(351, 10);
  Step();
  EXPECT_EQ(Calls(), (Strings{Release(), Order("FollowHero"), Order("SetLevelFollow", "1")}));
  EXPECT_EQ(Int(DLGSEQ21_C_Entered), 1 << 10);
  EXPECT_EQ(Int(DLGSEQ21_C_Inside), 0);
}

// One-shot 1 the first time, with the companion: its lines, the ready bit,
// the walk to 132, channels 9 and 10's phases stopped. The ready answer is
// 1 from then on, also after a store and a restore; the second one-shot 1
// does nothing. Without the companion nothing is said nor set but the
// one-shot bit.
TEST_F(Sequencer21, OneShotOneMakesTheSceneReady) {
  Start21({{"ul_Running", {(1u << 9) | (1u << 10) | (1u << 12)}}});
  EXPECT_EQ(Ready(), 0);
  Tell(352, 1);
  Step();
  EXPECT_EQ(Calls(), (Strings{C(210301, 5, "0.100000001"), C(210301, 11, "2"), H(210301, 10, "0.100000001"), Release(),
                              GoTo(DLGSEQ21_C_Ref132), Order("SetLevelFollow", "0")}));
  EXPECT_EQ(Int(DLGSEQ21_C_Said), (1 << 5) | (1 << 21));
  EXPECT_EQ(Int(DLGSEQ21_C_Running), 1 << 12);
  EXPECT_EQ(Ready(), 1);
  Tell(352, 1);
  Step();
  EXPECT_EQ(Calls(), Strings{});
  Send(seq_, 7, 1);
  Step();
  At(300.0f);
  Start21();
  EXPECT_EQ(Int(DLGSEQ21_C_OneShot), 1 << 1);
  EXPECT_EQ(Ready(), 1);

  AI_FactoryReset(1);
  Start21();
  OBJ_gpst_SpecialActor = nullptr;
  Tell(352, 1);
  Step();
  EXPECT_EQ(Calls(), Strings{});
  EXPECT_EQ(Int(DLGSEQ21_C_OneShot), 1 << 1);
  EXPECT_EQ(Ready(), 0);
  i32 out = -1;
  DialogueSequencer_21_IsReady(nullptr, &out);
  EXPECT_EQ(out, 0);
}

// Channel 27's phase waits for the hero's action 382 or 383 only while the
// hero is inside: left, it stops with its running bit still set; entered
// again, it resumes and speaks.
TEST_F(Sequencer21, ChannelTwentySevensPhaseFollowsTheHero) {
  Start21();
  Tell(350, 27);
  Step();
  EXPECT_EQ(Calls(), (Strings{C(210001, 0, "0.100000001"), C(210001, 1, "0.100000001")}));
  Tell(351, 27);
  Step();
  HeroPlays(382);
  Step();
  Step();
  EXPECT_EQ(Calls(), Strings{});
  EXPECT_EQ(Int(DLGSEQ21_C_Running), 1 << 27);
  Tell(350, 27);
  Step();
  EXPECT_EQ(Calls(), (Strings{C(210001, 2, "0.100000001"), H(210001, 3, "2.5")}));
  EXPECT_EQ(Int(DLGSEQ21_C_Running), 0);
  EXPECT_TRUE(Bit(DLGSEQ21_C_Said, 20));
}

// One-shot 13's phase, 5 s after the follow order: the line by the hero's
// health when the voice queue is empty, none while it is busy; the phase
// ends either way.
TEST_F(Sequencer21, OneShotThirteensPhaseNeedsAQuietQueue) {
  struct Case {
    bool busy;
    i32 health;
    i32 line;  // -1: none
  } cases[] = {{false, 100, 6}, {false, 74, 5}, {false, 75, 6}, {true, 50, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.busy << " " << c.health);
    sound_.reset();
    At(100.0f);
    Start21();
    if (c.busy) {
      StartSound();
      CVoiceManager::GetInstance()->QueueLine(nullptr, smalltest::kSoundA, 0, 100.0f);
    }
    MOD_SetInt(HeroBuf(), 412, c.health);
    Tell(352, 13);
    Step();
    EXPECT_EQ(Calls(), (Strings{Release(), Order("FollowHero")}));
    EXPECT_EQ(Int(DLGSEQ21_C_RunningOneShot), 1 << 13);
    At(104.9f);
    Step();
    EXPECT_EQ(Calls(), Strings{});
    At(105.0f);
    Step();
    EXPECT_EQ(Calls(), c.line < 0 ? Strings{} : Strings{C(210102, c.line, "0.100000001")});
    EXPECT_EQ(Int(DLGSEQ21_C_RunningOneShot), 0);
  }
  sound_.reset();
}

// Channel 10's phase waited 3 s when the state was stored; restored 100 s
// later, its line comes 17 s after the restore: 20 s of the object's run.
TEST_F(Sequencer21, ChannelTensWaitSurvivesAStore) {
  Start21();
  Tell(350, 10);
  Step();
  EXPECT_EQ(Calls(), Strings{C(210301, 1, "0.100000001")});
  At(103.0f);
  Send(seq_, 7, 1);
  Step();
  At(200.0f);
  Start21({{"f_Ch10Start", {aitool::FloatWord(-1.0f)}}});
  EXPECT_EQ(Int(DLGSEQ21_C_Running), 1 << 10);
  EXPECT_EQ(MOD_GetFloat(Buf(), DLGSEQ21_C_Ch10Start), 197.0f);
  At(216.9f);
  Step();
  EXPECT_EQ(Calls(), Strings{});
  At(217.0f);
  Step();
  EXPECT_EQ(Calls(), Strings{C(210301, 2, "0.100000001")});
  EXPECT_EQ(Int(DLGSEQ21_C_Running), 0);
}

// Channel values 32-34, -1 and 35 and above, one-shot values -1 and 30 and
// above change no bit; channel 0's first entry is still whole afterwards.
TEST_F(Sequencer21, ValuesOutsideTheRangesChangeNothing) {
  Start21();
  for (const std::vector<std::pair<i32, i32>>& batch :
       {std::vector<std::pair<i32, i32>>{{350, 33}, {350, 32}, {350, 34}, {350, -1}},
        std::vector<std::pair<i32, i32>>{{350, 35}, {351, 33}, {352, 30}, {352, -1}}}) {
    for (const auto& [type, value] : batch) Tell(type, value);
    Step();
    EXPECT_EQ(Calls(), Strings{});
    for (u32 at : {DLGSEQ21_C_Entered, DLGSEQ21_C_Inside, DLGSEQ21_C_OneShot}) EXPECT_EQ(Int(at), 0) << at;
  }
  Tell(350, 0);
  Step();
  EXPECT_EQ(Calls(), (Strings{Release(), GoTo(DLGSEQ21_C_Ref72), Order("SetCombatEnabled", "0")}));
}

// The start-up sets the game-state stage to 8 and the Global flag; the
// shutdown stores and makes the companion forget nothing.
TEST_F(Sequencer21, StartUpAndShutdown) {
  Start21({{"ul_Entered", {0x5}}});
  EXPECT_EQ(MOD_GetInt(State(), 232), 8);
  EXPECT_EQ(MOD_GetObjectWord(Buf(), DLGSEQ21_C_Hero), plat::PtrToWord(player_));
  EXPECT_EQ(MOD_GetObjectWord(Buf(), DLGSEQ21_C_Companion), plat::PtrToWord(companion_));
  ShutDown();
  Step();
  EXPECT_EQ(calls_.Named("Selun_ForgetObject"), Strings{});
  {
    MOD_ProcFrame frame(seq_);
    ASSERT_TRUE(AI_EvalFunc_FACTFind_C(dlgtest::kOwner));
    EXPECT_EQ(AI_EvalFunc_FACTGetIntAt_C(0), 0x5);
  }
}

// Other lines and orders by script: the conditions on one-shots done, the
// hub's objects, the messages sent.
TEST_F(Sequencer21, MoreChannelsAndOneShotsByScript) {
  Start21();
  OBJ_tdst_GameObject* notify = Loose();
  SetRef(DLGSEQ21_C_Notify, notify);
  for (OBJ_tdst_GameObject* o : {notify, speaker_}) o->ul_StatusFlags |= modtest::kActiveInWorld;
  OBJ_tdst_GameObject* thing = Loose();
  HubHolds(2, thing);
  HubHolds(18, thing);
  HeroSpeed(1.0f, 0.0f);
  struct Row {
    i32 type, value;
    Strings calls;
  } script[] = {
      {350, 2, {Order("SetCombatEnabled", "1"), C(210101, 3, "0.100000001"), H(210101, 4, "0.100000001")}},
      {351, 2, {Release(), GoTo(DLGSEQ21_C_Ref72)}},
      {350, 3, {Release(), Order("SetCombatEnabled", "0"), GoTo(DLGSEQ21_C_Ref136)}},
      {350, 4, {Order("SetTimerActive", "1"), H(210102, 15, "0.100000001")}},
      {352, 13, {Release(), Order("FollowHero")}},
      {350, 5, {C(210201, 2, "0.100000001")}},
      {350, 3, {Release(), GoTo(DLGSEQ21_C_Ref84)}},
      {351, 2, {Release(), GoTo(DLGSEQ21_C_Ref76)}},
      {352, 2, {Release(), Order("ProcessInteraction", W(thing)), H(210301, 9, "0.300000012")}},
      {352, 4, {}},
      {352, 18, {Release(), Order("GoToObject", W(thing))}},
      {350, 8, {Release(), Order("GoToPosition", W(refs_[DLGSEQ21_C_Place80])), C(210301, 0, "0.100000001")}},
      {352, 1, {}},
      {351, 8, {}},
      {350, 8, {C(210301, 8, "0.100000001"), Release(), Order("ProcessInteraction", W(thing))}},
      {350, 1, {H(210101, 5, "4")}},
      {350, 6, {H(210201, 1, "1.5")}},
      {350, 7, {H(450101, 0, "0.100000001")}},
      {352, 23, {H(450101, 1, "0.100000001")}},
  };
  for (const Row& r : script) {
    SCOPED_TRACE(testing::Message() << r.type << " " << r.value);
    Tell(r.type, r.value);
    Step();
    Strings got = Calls();
    // One-shot 1's own lines come between; only the channel's are looked at.
    if (r.type == 352 && r.value == 1) got.clear();
    EXPECT_EQ(got, r.calls);
  }
  const auto told = Box(speaker_);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].i_Id, 116);
  EXPECT_EQ(told[0].pst_Object.get(), seq_);
  const auto box = Box(notify);
  ASSERT_EQ(box.size(), 1u);
  EXPECT_EQ(box[0].i_Id, 110);
  EXPECT_EQ(box[0].pst_Sender.get(), seq_);
  EXPECT_EQ(box[0].pst_Object.get(), seq_);
  EXPECT_TRUE(Bit(DLGSEQ21_C_Said, 9));
  EXPECT_TRUE(Bit(DLGSEQ21_C_Said, 10));
}

// The branches the one-shots done choose: channel 4 after one-shot 13,
// channel 2's leave by one-shot 13 and the hero's way or by one-shot 15,
// channels 11 and 12 only once one-shots 1 and 18 both came.
TEST_F(Sequencer21, OneShotsDoneChooseTheBranches) {
  struct Row {
    float heroX;
    std::pair<i32, i32> message;
    Strings calls;
  };
  // The script is written once the scene (and its companion) is there.
  const auto run = [&](std::map<std::string, std::vector<u32>> initial,
                       const std::function<std::vector<Row>()>& script) {
    AI_FactoryReset(1);
    Start21(std::move(initial));
    for (const Row& r : script()) {
      SCOPED_TRACE(testing::Message() << r.message.first << " " << r.message.second << " x " << r.heroX);
      HeroSpeed(r.heroX, 0.0f);
      Tell(r.message.first, r.message.second);
      Step();
      EXPECT_EQ(Calls(), r.calls);
    }
  };
  const auto two = [&] {
    return Strings{Order("SetCombatEnabled", "1"), C(210101, 3, "0.100000001"), H(210101, 4, "0.100000001")};
  };
  {
    SCOPED_TRACE("one-shot 13");
    run({{"ul_OneShot", {1u << 13}}}, [&] {
      return std::vector<Row>{
          {0, {350, 4}, {C(210102, 14, "1"), Release(), GoTo(DLGSEQ21_C_Ref88), H(210102, 15, "0.100000001")}},
          {0, {350, 2}, two()},
          {-1, {351, 2}, {Release(), Order("FollowHero")}},
          {1, {350, 2}, {}},
          {1, {351, 2}, {Release(), GoTo(DLGSEQ21_C_Ref76)}},
          {0, {350, 11}, {}},
          {0, {350, 12}, {}}};
    });
  }
  {
    SCOPED_TRACE("one-shot 15");
    run({{"ul_OneShot", {1u << 15}}}, [&] {
      return std::vector<Row>{{0, {350, 2}, two()}, {-1, {351, 2}, {Release(), GoTo(DLGSEQ21_C_Ref76)}}};
    });
  }
  for (const u32 done : {1u << 1, 1u << 18}) {
    SCOPED_TRACE(done);
    run({{"ul_OneShot", {done}}}, [&] { return std::vector<Row>{{0, {350, 11}, {}}, {0, {350, 12}, {}}}; });
  }
  {
    SCOPED_TRACE("one-shots 1 and 18");
    run({{"ul_OneShot", {(1u << 1) | (1u << 18)}}}, [&] {
      return std::vector<Row>{{0, {350, 11}, {C(210301, 7, "1")}},
                              {0, {351, 11}, {}},
                              {0, {350, 11}, {}},
                              {0, {350, 12}, {Release(), GoTo(DLGSEQ21_C_Ref96)}}};
    });
    EXPECT_TRUE(Bit(DLGSEQ21_C_Said, 7));
  }
}

// The later channels and one-shots by script at one time, then the phases
// they armed as their waits end.
TEST_F(Sequencer21, LaterChannelsAndPhasesByScript) {
  Start21();
  OBJ_tdst_GameObject* thing = Loose();
  HubHolds(6, thing);
  HeroSpeed(1.0f, 0.0f);
  struct Row {
    std::vector<std::pair<i32, i32>> messages;
    Strings calls;
  } script[] = {
      {{{350, 19}}, {C(210102, 2, "0.100000001")}},
      {{{350, 31}}, {Release(), Order("FollowHero")}},
      {{{350, 18}}, {C(210101, 0, "0.100000001")}},
      {{{350, 17}}, {Order("SetCombatEnabled", "1")}},
      {{{350, 14}}, {C(210401, 2, "1"), H(210401, 3, "0.100000001"), Release(), GoTo(DLGSEQ21_C_Ref96),
                     Order("SetCombatEnabled", "0")}},
      {{{351, 15}}, {Release(), GoTo(DLGSEQ21_C_Ref120)}},
      {{{350, 26}}, {C(210201, 0, "1")}},
      {{{350, 21}}, {C(210401, 28, "1.5"), H(210401, 13, "1"), Release(), GoTo(DLGSEQ21_C_Ref108),
                     Order("SetCombatEnabled", "1")}},
      {{{352, 14}}, {}},
      {{{351, 21}, {350, 21}}, {C(210401, 16, "0.100000001")}},
      {{{352, 13}}, {Release(), Order("FollowHero")}},
      {{{350, 19}, {351, 19}}, {}},
      {{{350, 31}, {351, 31}}, {}},
      {{{350, 20}}, {C(210102, 8, "0.100000001")}},
      {{{350, 24}}, {C(210102, 3, "0.100000001")}},
      {{{350, 25}}, {Release(), Order("FollowHero"), C(210102, 4, "0.100000001")}},
      {{{352, 21}, {352, 22}}, {}},
      {{{350, 23}}, {C(210401, 15, "0.600000024")}},
      {{{350, 29}}, {S(210401, 19, "0.100000001")}},
      {{{350, 28}}, {C(210001, 0, "0.100000001"), C(210001, 1, "1")}},
      {{{352, 16}}, {H(210102, 9, "0.100000001"), C(210102, 10, "0.600000024"), H(210102, 11, "1"),
                     C(210102, 12, "0.600000024"), H(210102, 13, "0.600000024"), Release(), Order("FollowHero")}},
      {{{352, 16}}, {}},
      {{{352, 17}}, {H(210401, 29, "2"), C(210401, 17, "1")}},
      {{{352, 17}}, {}},
      {{{352, 11}}, {Release(), GoTo(DLGSEQ21_C_Ref104)}},
      {{{352, 6}}, {S(210401, 10, "2"), Release(), Order("GoToObject", W(thing))}},
      {{{352, 8}}, {S(210401, 27, "2")}},
  };
  for (const Row& r : script) {
    SCOPED_TRACE(testing::Message() << r.messages[0].first << " " << r.messages[0].second);
    for (const auto& [type, value] : r.messages) Tell(type, value);
    Step();
    // One-shot 17 skips the line that plays, each time.
    EXPECT_EQ(calls_.Named("AI_EvalFunc_SNDVoiceSkip_C").size(), r.messages[0] == std::make_pair(352, 17) ? 1u : 0u);
    EXPECT_EQ(Calls(), r.calls);
  }
  EXPECT_EQ(Int(DLGSEQ21_C_Running), (1 << 21) | (1 << 24));
  struct Later {
    float at;
    std::vector<std::pair<i32, i32>> messages;
    Strings calls;
  } later[] = {
      {102.9f, {}, {}},
      {103.0f, {}, {C(210102, 7, "0.100000001")}},
      {105.0f, {}, {C(210102, 6, "0.100000001")}},
      {124.9f, {{351, 29}, {350, 29}}, {}},
      {125.0f, {{351, 29}, {350, 29}}, {S(210401, 25, "0.100000001")}},
      {126.0f, {{351, 29}, {350, 29}}, {}},
      {129.9f, {}, {}},
      {130.0f, {}, {C(210401, 30, "0.100000001")}},
      {131.0f, {{352, 12}}, {Release(), GoTo(DLGSEQ21_C_Ref120), Order("SetCombatEnabled", "0")}},
      {132.0f, {{352, 12}}, {}},
  };
  for (const Later& l : later) {
    SCOPED_TRACE(l.at);
    At(l.at);
    for (const auto& [type, value] : l.messages) Tell(type, value);
    Step();
    EXPECT_EQ(Calls(), l.calls);
  }
  EXPECT_EQ(Int(DLGSEQ21_C_Running), 0);
  EXPECT_EQ(Int(DLGSEQ21_C_RunningOneShot), 0);
}

// The one-shot phases 3, 5, 7 and 9 wait their seconds, then try the hub's
// object every frame until it is there; one-shot 15's phase ends in 8 s.
TEST_F(Sequencer21, OneShotPhasesWaitForTheHub) {
  Start21({{"ul_Running", {1u << 13}}, {"f_Ch13Start", {aitool::FloatWord(1000.0f)}}});
  OBJ_tdst_GameObject* thing = Loose();
  const std::string interact = Order("ProcessInteraction", W(thing));
  struct Case {
    i32 n, key;
    float wait;
    Strings start, end;
  } cases[] = {
      {3, 4, 2.0f, {S(210401, 5, "5")}, {Release(), interact}},
      {5, 6, 3.5f, {S(210401, 9, "5")}, {Release(), interact}},
      {7, 8, 4.0f, {}, {S(210401, 26, "4.5"), Release(), interact}},
      {9, 10, 2.0f, {}, {S(210401, 5, "3"), Release(), interact}},
  };
  float t = 100.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    At(t);
    Tell(352, c.n);
    Step();
    EXPECT_EQ(Calls(), c.start);
    EXPECT_EQ(Int(DLGSEQ21_C_RunningOneShot), 1 << c.n);
    At(t + c.wait - 0.1f);
    Step();
    At(t + c.wait);
    Step();
    EXPECT_EQ(Calls(), Strings{});
    EXPECT_EQ(Int(DLGSEQ21_C_RunningOneShot), 1 << c.n);
    HubHolds(c.key, thing);
    Step();
    EXPECT_EQ(Calls(), c.end);
    EXPECT_EQ(Int(DLGSEQ21_C_RunningOneShot), 0);
    t += 10.0f;
  }
  // One-shot 5 stopped channel 13's phase.
  EXPECT_EQ(Int(DLGSEQ21_C_Running), 0);
  At(t);
  Tell(352, 15);
  Step();
  EXPECT_EQ(Calls(), (Strings{Release(), GoTo(DLGSEQ21_C_Ref76), Order("SetCombatEnabled", "0"), H(210102, 0, "6.69999981"),
                              C(210102, 1, "0.100000001")}));
  At(t + 7.9f);
  Step();
  EXPECT_EQ(Calls(), Strings{});
  At(t + 8.0f);
  Step();
  EXPECT_EQ(Calls(), Strings{Order("SetCombatEnabled", "1")});
  EXPECT_EQ(Int(DLGSEQ21_C_RunningOneShot), 0);
  Tell(352, 15);
  Step();
  EXPECT_EQ(Calls(), Strings{});
}

// Channel 9's wait after channel 10 was entered: its line once 20 s passed,
// the first time only with the line of its every entry; channel 21's every
// entry says nothing once one-shot 12 came; channel 28 with the hero in
// action 382 or 383.
TEST_F(Sequencer21, ChannelsNineTwentyOneAndTwentyEight) {
  Start21({{"ul_OneShot", {(1u << 14) | (1u << 12)}}});
  struct Row {
    float at;
    std::vector<std::pair<i32, i32>> messages;
    Strings calls;
  } script[] = {
      {100.0f, {{350, 10}}, {C(210301, 1, "0.100000001")}},
      {100.0f, {{351, 10}}, {}},
      {100.0f, {{350, 9}}, {C(210301, 3, "0.100000001")}},
      {119.9f, {}, {}},
      {120.0f, {}, {C(210301, 4, "0.100000001")}},
      {121.0f, {{351, 9}, {350, 9}}, {}},
      {150.0f, {}, {}},
      {150.0f, {{350, 21}}, {Release(), GoTo(DLGSEQ21_C_Ref108), Order("SetCombatEnabled", "1")}},
      {150.0f, {{351, 21}, {350, 21}}, {}},
  };
  for (const Row& r : script) {
    SCOPED_TRACE(testing::Message() << r.at);
    At(r.at);
    for (const auto& [type, value] : r.messages) Tell(type, value);
    Step();
    EXPECT_EQ(Calls(), r.calls);
  }
  EXPECT_EQ(Int(DLGSEQ21_C_Running), 1 << 10);
  EXPECT_EQ(Int(DLGSEQ21_C_Said), (1 << 5) | (1 << 8) | (1 << 15));
  HeroPlays(383);
  Tell(350, 28);
  Step();
  EXPECT_EQ(Calls(), (Strings{C(210001, 0, "0.100000001"), C(210001, 1, "1"), C(210001, 2, "0.100000001"),
                              H(210001, 3, "0.100000001"), H(210001, 4, "3")}));
  Tell(351, 28);
  Tell(350, 28);
  Step();
  EXPECT_EQ(Calls(), Strings{});
}

}  // namespace

}  // namespace dialogue_sequencer_21_test
