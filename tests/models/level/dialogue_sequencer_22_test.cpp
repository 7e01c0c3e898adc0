// Dialogue sequencer 22: the gate on bit 8 of the actor manager's flag word,
// one-shot floats that keep the hint values when float 1 is 0.0, the phases
// of channels 8 (outside its sector too), 19 and 25 (inside only) and of
// one-shot 16, the handover by distance, the ready bit of a store and the
// resume step after a restore, channel 9 shutting sequencer 21's gate, the
// value ranges, and the other channels and one-shots by script.
#include "ai/library/ai_obj.h"
#include "models/level/dialogue_sequencer_world.h"
#include "models/level/dialogue_sequencer_22/dialogue_sequencer_22.h"

namespace dialogue_sequencer_22_test {

namespace {

using dlgtest::Strings;
using dlgtest::W;

const dlgtest::Routines k22 = {0x640005F5u,
                               0x640005F6u,
                               0x640005ECu,
                               0x640005EDu,
                               0x64008E71u,
                               {{0x640005F5u, MOD_Native<DialogueSequencer_22_HandleMessages>},
                                {0x640005F6u, MOD_Native<DialogueSequencer_22_RunPhases>},
                                {0x640005EDu, MOD_Native<DialogueSequencer_22_Shutdown>},
                                {0x640005ECu, MOD_Native<DialogueSequencer_22_StartUp>},
                                {0x64008E71u, MOD_Native<DialogueSequencer_22_Store>}}};

constexpr u32 B(i32 n) { return 1u << n; }

class Sequencer22 : public dlgtest::SequencerWorld {
 protected:
  // Started with the gate open and every reference object set.
  void Start22(std::map<std::string, std::vector<u32>> initial = {}) {
    Start(DLGSEQ22_gst_Model, k22, std::move(initial));
    SetRefs(DLGSEQ22_C_Ref0, DLGSEQ22_C_NbRefs);
    Gate(DLGSEQ22_C_GateBit, 1);
  }
  static i32 R(u32 at) { return static_cast<i32>((at - DLGSEQ22_C_Ref0) / 4); }
  std::string GoToR(u32 at) { return GoTo(R(at)); }
  std::string PlaceR(u32 at) { return Place(R(at)); }
  std::string Follow() { return Order("FollowHero"); }
  // A one-shot message with its two floats.
  void OneShot(i32 value, float f1, float f2) {
    AI_tdst_Message m = MOD_NewMessage();
    m.i_Id = 2;
    m.i_Type = 352;
    m.i_Value = value;
    m.f_Float1 = f1;
    m.f_Float2 = f2;
    AI_EvalFunc_MSGSend_C(seq_, &m);
  }
  i32 Ready() {
    i32 out = -1;
    DialogueSequencer_22_IsReady(seq_, &out);
    return out;
  }
  bool Bit(u32 at, i32 n) { return (static_cast<u32>(Int(at)) >> n & 1u) != 0; }
  float Float(u32 at) { return MOD_GetFloat(Buf(), at); }
  bool GateBit(i32 bit) {
    i32 out = 0;
    Actor_Manager_TestFlag(actors_, &out, bit);
    return out != 0;
  }
  // The companion's and the hero's places.
  void Apart(const MATH_tdst_Vector& companion, const MATH_tdst_Vector& hero) {
    AI_EvalFunc_OBJSetPosition_C(companion_, &companion);
    AI_EvalFunc_OBJSetPosition_C(player_, &hero);
  }
};

// With bit 8 clear no channel or one-shot message has any effect; the
// store still answers; opened, the same messages count.
TEST_F(Sequencer22, TheGateDropsChannelsAndOneShots) {
  Start22();
  Gate(DLGSEQ22_C_GateBit, 0);
  Gate(7, 1);
  Gate(9, 1);
  OneShot(2206, 1.0f, 0.5f);
  Play({{-1, 350, 2200, {}}, {-1, 351, 2203, {}}, {-1, 352, 2217, {}}});
  for (u32 at : {DLGSEQ22_C_Entered, DLGSEQ22_C_Inside, DLGSEQ22_C_OneShot, DLGSEQ22_C_Said})
    EXPECT_EQ(Int(at), 0) << at;
  EXPECT_EQ(Float(DLGSEQ22_C_HintValue), 0.0f);
  SetInt(DLGSEQ22_C_Entered, 0x30);
  Send(seq_, 7, 1);
  Step();
  {
    MOD_ProcFrame frame(seq_);
    ASSERT_TRUE(AI_EvalFunc_FACTFind_C(dlgtest::kOwner));
    EXPECT_EQ(AI_EvalFunc_FACTGetIntAt_C(0), 0x30);
  }
  Gate(DLGSEQ22_C_GateBit, 1);
  Play({{-1, 350, 2200, {C(220101, 0, "1"), H(220101, 1, "0.100000001"), Order("SetCombatEnabled", "1"), Release(),
                         Follow()}}});
}

// A one-shot whose float 1 is 0.0 keeps the hint values and still runs:
// one-shot 6 marks the time the hint value was full, again.
TEST_F(Sequencer22, AZeroFloatKeepsTheHintValues) {
  Start22();
  At(100.0f);
  OneShot(2206, 1.0f, 0.25f);
  Step();
  EXPECT_EQ(Float(DLGSEQ22_C_HintValue), 1.0f);
  EXPECT_EQ(Float(DLGSEQ22_C_HintValue2), 0.25f);
  EXPECT_EQ(Float(DLGSEQ22_C_FullTime), 100.0f);
  At(110.0f);
  OneShot(2206, 0.0f, 0.75f);
  Step();
  EXPECT_EQ(Float(DLGSEQ22_C_HintValue), 1.0f);
  EXPECT_EQ(Float(DLGSEQ22_C_HintValue2), 0.25f);
  EXPECT_EQ(Float(DLGSEQ22_C_FullTime), 110.0f);
  EXPECT_EQ(Int(DLGSEQ22_C_OneShot), static_cast<i32>(B(6)));
  // Just under full marks nothing.
  At(120.0f);
  OneShot(2206, 0.9999f, 0.0f);
  Step();
  EXPECT_EQ(Float(DLGSEQ22_C_FullTime), 110.0f);
  EXPECT_EQ(Float(DLGSEQ22_C_HintValue2), 0.0f);
}

// Channel 8's phase runs with the hero outside its sector: line 8 at 15 s,
// line 9 at 30 s (which ends it); channel 9 entered ends it at once.
TEST_F(Sequencer22, ChannelEightsPhaseRunsOutsideItsSector) {
  Start22({{"ul_OneShot", {B(17)}}});
  Play({{100.0f, 350, 2208, {C(220101, 11, "1")}},
        {-1, 351, 2208, {}},
        {114.9f, 0, 0, {}},
        {115.0f, 0, 0, {C(220101, 8, "0.100000001")}},
        {129.9f, 0, 0, {}},
        {130.0f, 0, 0, {C(220101, 9, "0.100000001")}},
        {-1, 350, 2208, {}}});
  EXPECT_EQ(Int(DLGSEQ22_C_Running), 0);
  EXPECT_EQ(Int(DLGSEQ22_C_Said), static_cast<i32>(B(5) | B(6) | B(22) | B(28)));

  AI_FactoryReset(1);
  Start22({{"ul_OneShot", {B(17)}}});
  Gate(7, 1);
  Play({{100.0f, 350, 2208, {C(220101, 11, "1")}}});
  calls_.Clear();
  Play({{-1, 350, 2209,
         {Order("SetCombatEnabled", "1"), C(220101, 17, "0.100000001"), H(220101, 18, "0.100000001"),
          C(220101, 19, "0.100000001")}},
        {130.0f, 0, 0, {}}});
  EXPECT_EQ(Int(DLGSEQ22_C_Running), 0);
  EXPECT_FALSE(GateBit(DLGSEQ22_C_NextGateBit));
  EXPECT_TRUE(GateBit(DLGSEQ22_C_GateBit));
  // Without one-shot 17 channel 8 arms nothing.
  AI_FactoryReset(1);
  Start22();
  Play({{100.0f, 350, 2208, {}}, {130.0f, 0, 0, {}}});
  EXPECT_EQ(Int(DLGSEQ22_C_Running), 0);
}

// Channel 19's phase pauses while the hero is outside: its line comes on
// the first run inside after 20 s, and not after one-shot 3.
TEST_F(Sequencer22, ChannelNineteensPhasePausesOutside) {
  Start22();
  Play({{100.0f, 350, 2219, {}}, {-1, 351, 2219, {}}, {125.0f, 0, 0, {}}, {-1, 350, 2219, {C(220101, 29, "0.100000001")}},
        {-1, 0, 0, {}}});
  EXPECT_EQ(Int(DLGSEQ22_C_Running), 0);
  AI_FactoryReset(1);
  Start22({{"ul_OneShot", {B(3)}}});
  Play({{100.0f, 350, 2219, {}}, {125.0f, 0, 0, {}}});
  EXPECT_EQ(Int(DLGSEQ22_C_Running), static_cast<i32>(B(19)));
}

// Channel 25's phase, inside only: each time the hint value drops to 0.1
// or below after one-shot 6 saw it full, a remark by the count (7 and 8,
// then 9, then 10).
TEST_F(Sequencer22, ChannelTwentyFivesRemarks) {
  Start22();
  Play({{100.0f, 350, 2225, {}}, {-1, 0, 0, {}}});
  const Strings remarks[] = {{C(220301, 7, "0.100000001"), H(220301, 8, "0.100000001")},
                             {H(220301, 9, "0.100000001")},
                             {H(220301, 10, "0.100000001")},
                             {H(220301, 10, "0.100000001")}};
  for (const Strings& r : remarks) {
    OneShot(2206, 1.0f, 0.0f);
    Play({{-1, 0, 0, {}}});
    OneShot(2205, 0.1f, 0.0f);
    Play({{-1, 0, 0, r}, {-1, 0, 0, {}}});
  }
  EXPECT_EQ(Int(DLGSEQ22_C_DrainCount), 4);
  // Outside the sector the remark waits for the hero.
  OneShot(2206, 1.0f, 0.0f);
  Play({{-1, 351, 2225, {}}});
  OneShot(2205, 0.05f, 0.0f);
  Play({{-1, 0, 0, {}}, {-1, 350, 2225, {H(220301, 10, "0.100000001")}}});
  // Above 0.1 no remark.
  OneShot(2206, 1.0f, 0.0f);
  Play({{-1, 0, 0, {}}});
  OneShot(2205, 0.11f, 0.0f);
  Play({{-1, 0, 0, {}}});
  // With said 12 and one-shot 6 not done, the first entry has lines.
  AI_FactoryReset(1);
  Start22({{"ul_Said", {B(12)}}});
  Play({{-1, 350, 2225, {H(220301, 4, "0.100000001"), C(220301, 3, "0.100000001")}}});
  EXPECT_TRUE(Bit(DLGSEQ22_C_Said, 13));
}

// One-shot 16's phase: the companion sent to 104 while under 1.5 s, her
// line at 2 s and the hero's at 4.5 s by their distance, and at 7 s the
// walk to the hub object of key 2205 once it is there.
TEST_F(Sequencer22, OneShotSixteensPhase) {
  struct Case {
    float distance;
    i32 herLine, hisLine;
  } cases[] = {{24.0f, 4, 6}, {25.0f, 5, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    AI_FactoryReset(1);
    Start22();
    Apart({c.distance, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    OBJ_tdst_GameObject* x = Loose();
    Play({{100.0f, 352, 2216, {C(220201, 3, "0.100000001"), GoToR(104), GoToR(104)}},
          {101.4f, 0, 0, {GoToR(104)}},
          {101.5f, 0, 0, {}},
          {102.0f, 0, 0, {C(220201, c.herLine, "0.100000001"), GoToR(104)}},
          {104.5f, 0, 0, {H(220201, c.hisLine, "0.100000001")}},
          {107.0f, 0, 0, {}}});
    HubHolds(2205, x);
    Play({{-1, 0, 0, {Order("GoToObject", W(x))}}, {-1, 0, 0, {}}});
    EXPECT_EQ(Int(DLGSEQ22_C_RunningOneShot), 0);
  }
}

// Channel 22's handover after one-shots 3, 11 and 19: only with the hub
// object of key 2216 and the companion near the hero (height apart below
// 0.5, distance below 5); the line by said 11; once.
TEST_F(Sequencer22, HandoverByDistance) {
  struct Case {
    MATH_tdst_Vector at;
    u32 said;
    i32 line;  // -1: no handover
  } cases[] = {
      {{4.9f, 0.0f, 0.0f}, 0, 2},  {{1.0f, 0.0f, 0.4f}, B(11), 1}, {{5.0f, 0.0f, 0.0f}, 0, -1},
      {{0.0f, 0.0f, 0.5f}, 0, -1}, {{4.0f, 4.0f, 0.0f}, 0, -1},
      // The height apart counts either way up; the distance along y as along x.
      {{0.0f, 0.0f, -0.5f}, 0, -1}, {{0.0f, 0.0f, -0.4f}, 0, 2},  {{0.0f, 4.9f, 0.0f}, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.x << " " << c.at.y << " " << c.at.z);
    AI_FactoryReset(1);
    Start22({{"ul_OneShot", {B(3) | B(11) | B(19)}}, {"ul_Said", {c.said}}});
    Apart(c.at, {0.0f, 0.0f, 0.0f});
    OBJ_tdst_GameObject* x = Loose();
    Play({{-1, 350, 2222, {}}});
    HubHolds(2216, x);
    Strings calls;
    if (c.line >= 0) calls = {C(220201, c.line, "0.100000001"), Order("ProcessInteraction", W(x))};
    Play({{-1, 350, 2222, calls}, {-1, 350, 2222, {}}});
  }
  // Without one-shot 11: the reminder once while one-shot 4 has not come,
  // then the walk to 100.
  AI_FactoryReset(1);
  Start22({{"ul_OneShot", {B(3) | B(19)}}});
  Play({{-1, 350, 2222, {C(220201, 0, "7")}}, {-1, 350, 2222, {}}, {-1, 352, 2204, {}},
        {-1, 350, 2222, {Release(), GoToR(100)}}, {-1, 352, 2204, {Release(), GoToR(100)}}});
}

// A store while bit 16 is set and one-shot 14 not done stores the ready
// bit; the next handler run after the restore places the companion at 92,
// marks one-shot 14 and, with the hub's object of key 2201, sends it
// message 119, regroups (the line, message 116 to the third voice, the walk
// to 92) and ends the ready bit. Without that object the bit stays.
TEST_F(Sequencer22, ReadyFromAStoreUntilTheResume) {
  Start22({{"ul_Said", {B(16)}}});
  EXPECT_EQ(Ready(), 0);
  Send(seq_, 7, 1);
  Step();
  EXPECT_EQ(Ready(), 1);
  At(300.0f);
  Start22({{"b_ResumePending", {1}}});
  OBJ_tdst_GameObject* x = Loose();
  HubHolds(2201, x);
  for (OBJ_tdst_GameObject* o : {x, speaker_}) o->ul_StatusFlags |= modtest::kActiveInWorld;
  Play({{-1, 0, 0, {Release(), PlaceR(92), C(220101, 27, "0.100000001"), Release(), GoToR(92)}}, {-1, 0, 0, {}}});
  EXPECT_EQ(Ready(), 0);
  EXPECT_EQ(Int(DLGSEQ22_C_OneShot), static_cast<i32>(B(14)));
  EXPECT_EQ(Int(DLGSEQ22_C_ResumePending), 0);
  const auto box = Box(x);
  ASSERT_EQ(box.size(), 1u);
  EXPECT_EQ(box[0].i_Id, 119);
  EXPECT_EQ(box[0].pst_Sender.get(), seq_);
  EXPECT_EQ(box[0].pst_Object.get(), seq_);
  const auto told = Box(speaker_);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].i_Id, 116);

  AI_FactoryReset(1);
  Start22({{"ul_Said", {B(16) | B(27)}}, {"b_ResumePending", {1}}});
  Play({{-1, 0, 0, {Release(), PlaceR(92)}}, {-1, 0, 0, {}}});
  EXPECT_EQ(Ready(), 1);
  EXPECT_EQ(Int(DLGSEQ22_C_OneShot), static_cast<i32>(B(14)));
  // One-shot 14 done: a store ends the ready bit.
  Send(seq_, 7, 1);
  Step();
  EXPECT_EQ(Ready(), 0);
  i32 out = -1;
  DialogueSequencer_22_IsReady(nullptr, &out);
  EXPECT_EQ(out, 0);
}

// Channel values 2200-2230 and one-shot values 2200-2224 count; one-shots
// 2225-2299 and channels 2231-2299 are dropped.
TEST_F(Sequencer22, ValuesOutsideTheRangesAreDropped) {
  Start22();
  Play({{-1, 350, 2231, {}}, {-1, 351, 2299, {}}, {-1, 352, 2225, {}}, {-1, 352, 2299, {}}, {-1, 350, 2199, {}},
        {-1, 352, 2300, {}}});
  OneShot(2225, 0.5f, 0.5f);
  Step();
  for (u32 at : {DLGSEQ22_C_Entered, DLGSEQ22_C_Inside, DLGSEQ22_C_OneShot, DLGSEQ22_C_Said})
    EXPECT_EQ(Int(at), 0) << at;
  EXPECT_EQ(Float(DLGSEQ22_C_HintValue), 0.0f);
  Play({{-1, 350, 2230, {C(220302, 3, "0.100000001")}}, {-1, 352, 2224, {}}});
  EXPECT_EQ(Int(DLGSEQ22_C_Entered), static_cast<i32>(B(30)));
  EXPECT_EQ(Int(DLGSEQ22_C_OneShot), static_cast<i32>(B(24)));
}

// The start-up sets the game-state stage to 9; the shutdown stores and
// makes the companion forget the fifteen references in order.
TEST_F(Sequencer22, StartUpAndShutdown) {
  Start22({{"ul_Entered", {0x5}}});
  EXPECT_EQ(MOD_GetInt(State(), 232), 9);
  EXPECT_EQ(MOD_GetObjectWord(Buf(), DLGSEQ22_C_Hero), plat::PtrToWord(player_));
  EXPECT_EQ(MOD_GetObjectWord(Buf(), DLGSEQ22_C_Companion), plat::PtrToWord(companion_));
  ShutDown();
  Step();
  Strings forgot;
  for (i32 k = 0; k < DLGSEQ22_C_NbRefs; ++k)
    forgot.push_back("Selun_ForgetObject " + W(companion_) + " " + W(refs_[k]));
  EXPECT_EQ(calls_.Named("Selun_ForgetObject"), forgot);
  MOD_ProcFrame frame(seq_);
  ASSERT_TRUE(AI_EvalFunc_FACTFind_C(dlgtest::kOwner));
  EXPECT_EQ(AI_EvalFunc_FACTGetIntAt_C(0), 0x5);
}

// The other channels and one-shots by script.
TEST_F(Sequencer22, ChannelsAndOneShotsByScript) {
  Start22();
  OBJ_tdst_GameObject* notify = Loose();
  SetRef(DLGSEQ22_C_Notify, notify);
  OBJ_tdst_GameObject* one = Loose();
  OBJ_tdst_GameObject* twelve = Loose();
  OBJ_tdst_GameObject* fourteen = Loose();
  HubHolds(2201, one);
  HubHolds(2212, twelve);
  HubHolds(2214, fourteen);
  for (OBJ_tdst_GameObject* o : {notify, speaker_, one}) o->ul_StatusFlags |= modtest::kActiveInWorld;
  HeroSpeed(-1.0f, 0.0f);
  Play({{100.0f, 351, 2201, {Release(), GoToR(72)}},
        {-1, 350, 2202, {}},
        {-1, 352, 2217, {Release(), GoToR(72)}},
        {-1, 350, 2202, {C(220101, 3, "0.100000001"), H(220101, 4, "0.100000001")}},
        {-1, 350, 2202, {H(220101, 5, "0.100000001")}},
        {-1, 350, 2202, {}},
        {-1, 350, 2207, {}},
        {-1, 350, 2202, {C(220101, 7, "0.100000001")}},
        {-1, 350, 2202, {}},
        {-1, 350, 2203, {Order("SetCombatEnabled", "1")}},
        {-1, 351, 2203, {Release(), GoToR(120)}},
        {-1, 350, 2204, {C(220301, 11, "0.100000001"), Order("SetCombatEnabled", "0")}},
        {-1, 352, 2200, {GoToR(84)}},
        {-1, 352, 2202, {C(220101, 28, "0.100000001"), GoToR(96)}},
        {-1, 350, 2214, {S(220101, 6, "2")}},
        {-1, 350, 2215, {H(220101, 16, "0.100000001")}},
        {-1, 350, 2215, {}},
        {-1, 350, 2217, {Release(), GoToR(96)}},
        {-1, 350, 2212, {}},
        {-1, 350, 2218, {C(220101, 30, "0.100000001")}},
        {-1, 350, 2218, {}},
        {-1, 350, 2220, {}},
        {-1, 350, 2221, {C(220102, 1, "0.100000001")}},
        {-1, 350, 2223, {C(220301, 2, "1")}},
        {-1, 350, 2224,
         {C(220202, 0, "0.100000001"), H(220202, 1, "0.100000001"), Release(), PlaceR(104)}},
        {-1, 350, 2226, {GoToR(112)}},
        {-1, 350, 2227, {PlaceR(108)}},
        {-1, 350, 2227, {PlaceR(108)}},
        {-1, 350, 2228, {C(220101, 10, "0.100000001")}},
        {-1, 350, 2228, {}},
        {-1, 350, 2229, {C(220303, 0, "1")}},
        {-1, 352, 2209, {GoToR(120), C(220302, 0, "0.100000001"), Order("SetCombatEnabled", "0")}},
        {-1, 352, 2212, {Order("ProcessInteraction", W(one)), C(220101, 25, "0.100000001")}},
        {-1, 352, 2214, {C(220101, 27, "0.100000001"), Release(), GoToR(92)}},
        {-1, 352, 2223, {}},
        {-1, 350, 2210, {C(220101, 22, "0.100000001")}},
        {-1, 350, 2210, {}},
        {-1, 352, 2201, {Order("ProcessInteraction", W(fourteen)), C(220101, 26, "1")}},
        {-1, 350, 2211, {}},
        {-1, 350, 2209,
         {Order("SetCombatEnabled", "1"), C(220101, 17, "0.100000001"), H(220101, 18, "0.100000001"),
          C(220101, 19, "0.100000001")}},
        {-1, 350, 2211, {GoToR(88)}},
        {-1, 352, 2210, {C(220101, 21, "0.100000001"), Order("ProcessInteraction", W(twelve))}},
        {-1, 350, 2211, {}},
        {-1, 352, 2221, {C(220302, 0, "1")}},
        {-1, 352, 2221, {}},
        {-1, 352, 2218, {C(220101, 24, "1"), H(220101, 12, "0.100000001")}},
        {-1, 352, 2218, {}}});
  EXPECT_TRUE(DLGSEQ_Bit(State(), 148, 12));
  EXPECT_EQ(Int(DLGSEQ22_C_ExchangeCount), 2);
  const auto notified = Box(notify);
  ASSERT_EQ(notified.size(), 1u);
  EXPECT_EQ(notified[0].i_Id, 110);
  EXPECT_EQ(notified[0].pst_Object.get(), seq_);
  const auto told = Box(speaker_);
  ASSERT_EQ(told.size(), 2u);
  EXPECT_EQ(told[0].i_Id, 116);
  EXPECT_EQ(told[1].i_Id, 116);
  // Channel 14's line is said once per game.
  AI_FactoryReset(1);
  Start22({{"ul_Entered", {0}}});
  MOD_SetInt(State(), 148, static_cast<i32>(B(12)));
  Play({{-1, 350, 2214, {}}});
}

// Channel 20 and one-shot 3: before one-shot 3 the first entry sets said
// 11; one-shot 3's lines by channel 20, the walk to 80; then channel 20's
// story line once per game, and with said 19 the companion placed at 104
// with one-shot 16's action; its leave by the hero's direction.
TEST_F(Sequencer22, ChannelTwentyAndOneShotThree) {
  Start22({{"ul_Running", {B(19)}}});
  Play({{100.0f, 350, 2220, {}},
        {-1, 352, 2203, {H(220101, 33, "3.5"), C(220101, 32, "0.100000001"), Release(), GoToR(80)}}});
  EXPECT_EQ(Int(DLGSEQ22_C_Running), 0);
  EXPECT_TRUE(Bit(DLGSEQ22_C_Said, 11));
  EXPECT_TRUE(Bit(DLGSEQ22_C_Said, 15));
  Play({{-1, 350, 2220, {S(220102, 2, "0.100000001")}}, {-1, 350, 2220, {}}});
  EXPECT_TRUE(DLGSEQ_Bit(State(), 148, 13));
  HeroSpeed(0.0f, -1.0f);
  Play({{-1, 351, 2220, {Release(), GoToR(80)}}});
  HeroSpeed(0.0f, 1.0f);
  Play({{-1, 351, 2220, {Release(), Follow()}}});
  SetInt(DLGSEQ22_C_Said, static_cast<i32>(B(19)));
  Play({{-1, 351, 2220, {}},
        {-1, 350, 2220, {Release(), PlaceR(104), C(220201, 3, "0.100000001"), GoToR(104), GoToR(104)}},
        {-1, 350, 2220, {GoToR(104)}}});
  EXPECT_TRUE(Bit(DLGSEQ22_C_OneShot, 16));
  // One-shot 3 away from channel 20; one-shot 19 by what came before.
  AI_FactoryReset(1);
  Start22();
  Play({{-1, 352, 2203, {C(220101, 31, "3.5"), Release(), GoToR(80)}},
        {-1, 352, 2219, {C(220201, 0, "2")}},
        {-1, 352, 2219, {}},
        {-1, 352, 2204, {}},
        {-1, 352, 2219, {Release(), GoToR(100)}},
        {-1, 352, 2204, {Release(), GoToR(100)}}});
  OBJ_tdst_GameObject* x = Loose();
  HubHolds(2216, x);
  Play({{-1, 352, 2211, {C(220201, 2, "0.100000001"), Order("ProcessInteraction", W(x))}},
        {-1, 352, 2211, {}},
        {-1, 352, 2219, {}},
        {-1, 352, 2204, {}}});
}

}  // namespace

}  // namespace dialogue_sequencer_22_test

namespace dialogue_sequencer_22_test {

namespace {

// The restore procedure reads the slots back: a time of 0.0 stays 0.0, any
// other keeps its elapsed part; the variables not stored keep theirs.
TEST_F(Sequencer22, RestoreKeepsElapsedTimes) {
  Start22({{"ul_Said", {B(3)}}, {"ul_Running", {B(19)}}, {"f_Time0", {aitool::FloatWord(97.0f)}}});
  At(100.0f);
  Send(seq_, 7, 1);
  Step();
  SetInt(DLGSEQ22_C_Said, 0);
  SetInt(DLGSEQ22_C_Running, 0);
  SetInt(DLGSEQ22_C_Inside, 0x11);
  MOD_SetFloat(Buf(), DLGSEQ22_C_Time1, 5.0f);
  At(200.0f);
  DialogueSequencer_22_RestoreState(seq_);
  EXPECT_EQ(Int(DLGSEQ22_C_Said), static_cast<i32>(B(3)));
  EXPECT_EQ(Int(DLGSEQ22_C_Running), static_cast<i32>(B(19)));
  EXPECT_EQ(Int(DLGSEQ22_C_Inside), 0x11);
  EXPECT_EQ(Float(DLGSEQ22_C_Time0), 197.0f);
  EXPECT_EQ(Float(DLGSEQ22_C_Time1), 0.0f);
}

}  // namespace

}  // namespace dialogue_sequencer_22_test

namespace dialogue_sequencer_22_test {

namespace {

// One-shots 18 and 21 skip the line that plays on every arrival; their own
// lines only the first time.
TEST_F(Sequencer22, OneShotsSkipThePlayingLine) {
  Start22();
  struct Row {
    i32 value;
    Strings calls;
  } rows[] = {
      {2218, {C(220101, 24, "1"), H(220101, 12, "0.100000001")}},
      {2218, {}},
      {2221, {C(220302, 0, "1")}},
      {2221, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.value);
    Tell(352, r.value);
    Step();
    EXPECT_EQ(calls_.Named("AI_EvalFunc_SNDVoiceSkip_C").size(), 1u);
    EXPECT_EQ(Calls(), r.calls);
  }
}

}  // namespace

}  // namespace dialogue_sequencer_22_test

namespace dialogue_sequencer_22_test {

namespace {

// One-shot 4 walks the companion to 100 only while one-shot 11 has not come
// and she made no handover; the procedures refuse numbers outside their
// tables.
TEST_F(Sequencer22, OneShotFourAndNumbersOutsideTheTables) {
  struct Case {
    u32 oneShots, said;
    bool walk;
  } cases[] = {{B(3) | B(19) | B(4), 0, true},
               {B(3) | B(19) | B(4) | B(11), 0, false},
               {B(3) | B(19) | B(4), B(19), false},
               {B(3) | B(4), 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.oneShots << " " << c.said);
    AI_FactoryReset(1);
    Start22({{"ul_OneShot", {c.oneShots}}, {"ul_Said", {c.said}}});
    Play({{-1, 352, 2204, c.walk ? Strings{Release(), GoToR(100)} : Strings{}}});
  }
  const u32 before = static_cast<u32>(Int(DLGSEQ22_C_Said));
  for (i32 n : {-1, 31, 32}) {
    DialogueSequencer_22_ChannelSwitch(seq_, n, 1);
    DialogueSequencer_22_ChannelSwitch(seq_, n, 0);
    DialogueSequencer_22_OneShot(seq_, n);
  }
  DialogueSequencer_22_OneShot(seq_, 25);
  EXPECT_EQ(Calls(), Strings{});
  EXPECT_EQ(static_cast<u32>(Int(DLGSEQ22_C_Said)), before);
}

}  // namespace

}  // namespace dialogue_sequencer_22_test
