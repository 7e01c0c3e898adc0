// Dialogue sequencer 35: the hero's idle chatter through the runtime's
// random numbers, the ready bit and the ready action, first, repeat,
// every-entry and leave actions, a phase's wait across a store, and the
// forget step of the shutdown.
#include "ai/library/ai_math.h"
#include "models/level/dialogue_sequencer_35/dialogue_sequencer_35.h"
#include "models/level/dialogue_sequencer_world.h"
#include "models/companion/selun/selun.h"
#include "platform/crt.h"

namespace dialogue_sequencer_35_test {

namespace {

using dlgtest::Strings;
using dlgtest::W;

const dlgtest::Routines k35 = {0x8A00001Cu,
                               0x8A00001Du,
                               0x8A00001Fu,
                               0x8A000020u,
                               0x64008E7Cu,
                               {{0x8A00001Cu, MOD_Native<DialogueSequencer_35_HandleMessages>},
                                {0x8A00001Du, MOD_Native<DialogueSequencer_35_RunPhases>},
                                {0x8A00001Fu, MOD_Native<DialogueSequencer_35_StartUp>},
                                {0x8A000020u, MOD_Native<DialogueSequencer_35_Shutdown>},
                                {0x64008E7Cu, MOD_Native<DialogueSequencer_35_Store>}}};

constexpr u32 kRefs[] = {DLGSEQ35_C_Ref56, DLGSEQ35_C_Ref60, DLGSEQ35_C_Ref64, DLGSEQ35_C_Ref68, DLGSEQ35_C_Ref72};

// The first seed whose first draw of (lo, hi) lands in [from, to).
u32 SeedFor(float lo, float hi, float from, float to) {
  for (u32 seed = 1; seed < 100000; ++seed) {
    plat::SRand(seed);
    const float x = AI_EvalFunc_MATHRandFloat_C(lo, hi);
    if (x >= from && x < to) return seed;
  }
  ADD_FAILURE() << "no seed draws in [" << from << ", " << to << ")";
  return 1;
}

// The companion as her own model's instance, whose mode the sequencer reads.
constexpr u32 kSelunVars = 0x6E0005C0u, kSelunModel = 0x6E0005C1u, kSelunInstance = 0x6E0005C2u;

class Sequencer35 : public dlgtest::SequencerWorld {
 protected:
  void SetUp() override {
    SequencerWorld::SetUp();
    extraWriter_ = [base = extraWriter_](bigtool::BigFileBuilder& b) {
      base(b);
      aitool::Vars v;
      std::string error;
      EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(SELUN_gst_Model), &v, &error)) << error;
      b.AddFile(kSelunVars, aitool::VarsFile(v));
      b.AddFile(kSelunModel, aitool::ModelFile({{kSelunVars, ".ova"}}));
      b.AddFile(kSelunInstance, aitool::InstanceFile(kSelunModel, 0));
    };
  }
  // The special actor becomes a companion in the given mode.
  void RealCompanion(i32 mode) {
    companion_ = Object(AI_LoadUniverseInstance(kSelunInstance));
    companion_->ul_StatusFlags &= ~modtest::kActiveInWorld;  // her own routines do not run
    OBJ_gpst_SpecialActor = companion_;
    MOD_SetInt(companion_->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(), SelunVar::mi_Life, mode);
  }
  void Start35(std::map<std::string, std::vector<u32>> initial = {}) {
    Start(DLGSEQ35_gst_Model, k35, std::move(initial));
    for (u32 at : kRefs) {
      refs_[at] = Loose();
      SetRef(at, refs_[at]);
    }
  }
  std::string C(i32 bank, i32 line, const char* delay) { return Line(companion_, bank, line, delay); }
  std::string H(i32 bank, i32 line, const char* delay) { return Line(player_, bank, line, delay); }
  std::string S(i32 bank, i32 line, const char* delay) { return Line(speaker_, bank, line, delay); }
  std::string GoTo(u32 at) { return Order("GoToObject", W(refs_[at])); }
  std::string Place(u32 at) { return Order("GoToPosition", W(refs_[at])); }
  std::string Release() { return Order("ReleaseInteraction", "0"); }
  i32 Ready() {
    i32 out = -1;
    DialogueSequencer_35_IsReady(seq_, &out);
    return out;
  }
  float Float(u32 at) { return MOD_GetFloat(Buf(), at); }

  std::map<u32, OBJ_tdst_GameObject*> refs_;
};

// The chatter's draw picks the hero's line of bank 350102: below 1 line 1,
// 3.5 line 7, 8.0 or more line 5 (and the rows between). The first
// interval is 13 s after one-shot 6; the next one is drawn in 5-15 s.
TEST_F(Sequencer35, ChatterLinesByDraw) {
  struct Case {
    float from, to;
    i32 line;
  } cases[] = {{0.0f, 1.0f, 1}, {1.0f, 2.0f, 6}, {2.0f, 3.0f, 5}, {3.4f, 3.6f, 7}, {4.0f, 5.0f, 5},
               {5.0f, 6.0f, 7}, {6.0f, 7.0f, 8}, {7.0f, 8.0f, 7}, {8.0f, 9.01f, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " " << c.line);
    At(100.0f);
    AI_FactoryReset(1);
    Start35();
    Tell(352, 3506);
    Step();
    EXPECT_EQ(Int(DLGSEQ35_C_Running2), 1 << 6);
    EXPECT_EQ(Float(DLGSEQ35_C_ChatterDelay), 13.0f);
    At(112.9f);
    Step();
    EXPECT_EQ(Calls(), Strings{});
    const u32 seed = SeedFor(0.0f, 9.0f, c.from, c.to);
    plat::SRand(seed);
    AI_EvalFunc_MATHRandFloat_C(0.0f, 9.0f);
    const float next = AI_EvalFunc_MATHRandFloat_C(5.0f, 15.0f);
    plat::SRand(seed);
    At(113.0f);
    Step();
    EXPECT_EQ(Calls(), Strings{H(350102, c.line, "0.100000001")});
    EXPECT_GE(Float(DLGSEQ35_C_ChatterRoll), c.from);
    EXPECT_LT(Float(DLGSEQ35_C_ChatterRoll), c.to);
    EXPECT_EQ(Float(DLGSEQ35_C_Time0), 113.0f);
    EXPECT_EQ(Float(DLGSEQ35_C_ChatterDelay), next);
    EXPECT_GE(next, 5.0f);
    EXPECT_LE(next, 15.0f);
  }
}

// Later intervals last the drawn delay; inside channel 2 one passes without
// a line (and without a line draw); channel 11's first entry ends the
// chatter.
TEST_F(Sequencer35, ChatterIntervalsAndSilence) {
  plat::SRand(7);
  Start35();
  Tell(352, 3506);
  Step();
  At(113.0f);
  Step();
  ASSERT_EQ(calls_.Named("AI_EvalFunc_SNDPlayVoice_C").size(), 1u);
  Calls();
  const float delay = Float(DLGSEQ35_C_ChatterDelay);
  At(113.0f + delay - 0.05f);
  Step();
  EXPECT_EQ(Calls(), Strings{});
  At(113.0f + delay + 0.01f);
  Step();
  EXPECT_EQ(calls_.Named("AI_EvalFunc_SNDPlayVoice_C").size(), 1u);
  Calls();
  const float start = Float(DLGSEQ35_C_Time0), roll = Float(DLGSEQ35_C_ChatterRoll);
  const float second = Float(DLGSEQ35_C_ChatterDelay);
  EXPECT_EQ(start, 113.0f + delay + 0.01f);
  Tell(350, 3502);
  Step();
  At(start + second + 0.01f);
  Step();
  EXPECT_EQ(Calls(), Strings{});
  EXPECT_EQ(Float(DLGSEQ35_C_Time0), start + second + 0.01f);
  EXPECT_EQ(Float(DLGSEQ35_C_ChatterRoll), roll);
  EXPECT_NE(Float(DLGSEQ35_C_ChatterDelay), second);
  Tell(350, 3511);
  Step();
  EXPECT_EQ(Calls(), (Strings{H(350106, 0, "0.100000001"), C(350106, 1, "2"), C(350106, 2, "0.100000001"),
                              H(350106, 3, "0.400000006")}));
  EXPECT_EQ(Int(DLGSEQ35_C_Running2), 0);
}

// The ready bit: stored with said bit 3 set and one-shot 1 not done, the
// hub sees 4, also after the restore; the ready request places the
// companion at hub object 3502 and clears the bit; a request with the bit
// clear is dropped, and every request is cleared.
TEST_F(Sequencer35, TheReadyBitAndTheReadyRequest) {
  Start35({{"ul_Said", {1u << 3}}});
  EXPECT_EQ(Ready(), 0);
  Send(seq_, 7, 1);
  Step();
  EXPECT_EQ(Ready(), 4);
  At(150.0f);
  Start35();
  EXPECT_EQ(Ready(), 4);
  OBJ_tdst_GameObject* place = Loose();
  HubHolds(3502, place);
  SetInt(DLGSEQ35_C_ReadyRequest, 1);
  Step();
  EXPECT_EQ(Calls(), (Strings{Release(), Order("GoToPosition", W(place))}));
  EXPECT_EQ(Int(DLGSEQ35_C_Said), 1 << 3);
  EXPECT_EQ(Int(DLGSEQ35_C_OneShot), 1 << 1);
  EXPECT_EQ(Int(DLGSEQ35_C_ReadyRequest), 0);
  EXPECT_EQ(Ready(), 0);
  // One-shot 1 done: the next store keeps the bit clear.
  DialogueSequencer_35_UpdateReady(seq_);
  EXPECT_EQ(Ready(), 0);
  SetInt(DLGSEQ35_C_ReadyRequest, 1);
  Step();
  EXPECT_EQ(Calls(), Strings{});
  EXPECT_EQ(Int(DLGSEQ35_C_ReadyRequest), 0);
  // With the bit set but no companion, or no hub object: nothing moves.
  for (bool companion : {false, true}) {
    SetInt(DLGSEQ35_C_Said, 1 << 2);
    OBJ_gpst_SpecialActor = companion ? companion_ : nullptr;
    if (companion) HubForgets();
    SetInt(DLGSEQ35_C_ReadyRequest, 1);
    Step();
    EXPECT_EQ(Calls(), Strings{});
    EXPECT_EQ(Int(DLGSEQ35_C_Said), 1 << 2);
    EXPECT_EQ(Int(DLGSEQ35_C_ReadyRequest), 0);
  }
}

// Channels by script: channel 6's first entry once and its leave twice,
// channel 5's every-entry action at each entry, channel 3's repeat entry
// after one-shot 4 with its 7 s phase; values outside the ranges (channel
// 13 included) change nothing.
TEST_F(Sequencer35, EntriesAndLeavesByScript) {
  Start35();
  RealCompanion(2);
  // Her own way to a place asks for her path there.
  const auto Path = [&] { return Order("ComputePathTo", "0 0 0"); };
  const u32 seed = SeedFor(0.0f, 1.0f, 0.5f, 1.0f);
  OBJ_tdst_GameObject* place = Loose();
  struct Row {
    i32 type, value;
    float heroY;
    Strings calls;
  } script[] = {
      {350, 3506, 0, {C(350105, 0, "0.100000001"), H(350105, 1, "0.100000001"),
                      C(350105, 2, "0.100000001"), Release(), Order("FollowHero")}},
      {351, 3506, -1, {Release(), GoTo(DLGSEQ35_C_Ref68), Path()}},
      {350, 3506, 0, {}},
      {351, 3506, 1, {Release(), Order("FollowHero")}},
      {350, 3513, 0, {}},
      {350, 3499, 0, {}},
      {350, 3600, 0, {}},
      {352, 3508, 0, {}},
      {350, 3503, 0, {H(350103, 1, "0.5"), C(350103, 2, "1"), Release(), Place(DLGSEQ35_C_Ref64), Path(),
                      Order("SetCombatEnabled", "0")}},
      {351, 3503, 0, {}},
      {350, 3503, 0, {}},
      {352, 3504, 0, {Release(), Place(DLGSEQ35_C_Ref68), Path()}},
      {351, 3503, 0, {}},
      {350, 3503, 0, {Release(), Order("SetCombatEnabled", "0"), GoTo(DLGSEQ35_C_Ref64), Path(), H(350103, 3, "2.5")}},
  };
  for (const Row& r : script) {
    SCOPED_TRACE(testing::Message() << r.type << " " << r.value);
    HeroSpeed(0.0f, r.heroY);
    plat::SRand(seed);
    Tell(r.type, r.value);
    Step();
    EXPECT_EQ(Calls(), r.calls);
  }
  EXPECT_EQ(Int(DLGSEQ35_C_Entered), (1 << 6) | (1 << 3));
  EXPECT_EQ(Int(DLGSEQ35_C_OneShot), 1 << 4);
  EXPECT_EQ(Int(DLGSEQ35_C_Running), 1 << 3);
  At(106.9f);
  Step();
  EXPECT_EQ(Calls(), Strings{});
  At(107.0f);
  Step();
  EXPECT_EQ(Calls(), Strings{Order("SetCombatEnabled", "1")});
  EXPECT_EQ(Int(DLGSEQ35_C_Running), 0);
  // Channel 5: with said bit 3 its every-entry action asks the hub at each
  // entry, and places the companion once the hub has the object.
  SetInt(DLGSEQ35_C_Said, 1 << 3);
  for (i32 i = 0; i < 2; ++i) {
    Tell(350, 3505);
    Tell(351, 3505);
    Step();
  }
  EXPECT_EQ(calls_.Named("IO_ListenerHub_LookupKey").size(), 2u);
  EXPECT_EQ(Calls(), Strings{});
  HubHolds(3502, place);
  Tell(350, 3505);
  Step();
  EXPECT_EQ(Calls(), (Strings{Release(), Order("GoToPosition", W(place)), Path()}));
  EXPECT_EQ(Int(DLGSEQ35_C_Said), (1 << 3) | (1 << 4));
  EXPECT_EQ(Int(DLGSEQ35_C_OneShot), (1 << 4) | (1 << 1));
}

// Channel 3's first line by the draw of 0 to 1: 0 below 0.5, 1 from it.
TEST_F(Sequencer35, ChannelThreesFirstLineByDraw) {
  struct Case {
    float from, to;
    i32 line;
  } cases[] = {{0.4f, 0.5f, 0}, {0.0f, 0.1f, 0}, {0.5f, 0.55f, 1}, {0.9f, 1.01f, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    AI_FactoryReset(1);
    Start35();
    plat::SRand(SeedFor(0.0f, 1.0f, c.from, c.to));
    Tell(350, 3503);
    Step();
    EXPECT_EQ(Calls(), (Strings{H(350103, c.line, "0.5"), C(350103, 2, "1"), Release(), Place(DLGSEQ35_C_Ref64),
                                Order("SetCombatEnabled", "0")}));
  }
}

// The switch also holds channels 13 and 14, which no message reaches: the
// companion's danger timer off and on until one-shot 7 came.
TEST_F(Sequencer35, TheSwitchOfChannelsThirteenAndFourteen) {
  Start35();
  for (i32 ch : {13, 14, 15, -1, 12}) DialogueSequencer_35_ChannelSwitch(seq_, ch, 1);
  EXPECT_EQ(Calls(), (Strings{Order("SetTimerActive", "0"), Order("SetTimerActive", "1")}));
  Tell(352, 3507);
  Step();
  for (i32 ch : {13, 14}) DialogueSequencer_35_ChannelSwitch(seq_, ch, 1);
  EXPECT_EQ(Calls(), Strings{});
}

// Channel 4's 10 s phase walks the companion every frame; stored after 3
// s, it waits 7 s more after the restore.
TEST_F(Sequencer35, APhaseWaitsOnAfterARestore) {
  Start35();
  Tell(350, 3504);
  Step();
  EXPECT_EQ(Calls(), (Strings{Release(), Place(DLGSEQ35_C_Ref64), Order("SetCombatEnabled", "0"), H(350104, 0, "4"),
                              H(350104, 2, "2"), GoTo(DLGSEQ35_C_Ref68)}));
  At(103.0f);
  Send(seq_, 7, 1);
  Step();
  At(200.0f);
  Start35();
  EXPECT_EQ(Int(DLGSEQ35_C_Running), 1 << 4);
  At(206.9f);
  Step();
  EXPECT_EQ(Calls(), Strings{GoTo(DLGSEQ35_C_Ref68)});
  At(207.0f);
  Step();
  EXPECT_EQ(Calls(), (Strings{GoTo(DLGSEQ35_C_Ref68), Order("SetCombatEnabled", "1")}));
  EXPECT_EQ(Int(DLGSEQ35_C_Running), 0);
}

// Channel 7's exchange once the one-shots 0 and 7 came while the hero is
// inside, and the hand-over 16 s later, which waits for the hub's object.
TEST_F(Sequencer35, ChannelSevensExchangeAndHandOver) {
  Start35({{"ul_OneShot", {(1u << 0) | (1u << 7)}}});
  Tell(350, 3507);
  Step();
  EXPECT_EQ(Calls(), (Strings{Release(), GoTo(DLGSEQ35_C_Ref72), H(350105, 3, "2"), C(350105, 6, "0.5"),
                              H(350105, 4, "0.5"), C(350105, 7, "0.5"), H(350105, 5, "0.5"), C(350105, 8, "0.5")}));
  Tell(351, 3507);
  At(116.0f);
  Step();
  EXPECT_EQ(Calls(), Strings{});
  EXPECT_EQ(Int(DLGSEQ35_C_Running), 1 << 7);
  OBJ_tdst_GameObject* thing = Loose();
  HubHolds(3501, thing);
  Step();
  EXPECT_EQ(Calls(), (Strings{Release(), Order("ProcessInteraction", W(thing))}));
  EXPECT_EQ(Int(DLGSEQ35_C_Running), 0);
  EXPECT_EQ(Int(DLGSEQ35_C_Said), (1 << 3) | (1 << 4));
  EXPECT_EQ(Ready(), 0);
  Send(seq_, 7, 1);
  Step();
  EXPECT_EQ(Ready(), 4);
}

// The other lines and orders by script, and message 110 to the two
// notified objects (channel 12 once the hub has object 3503, one-shot 2
// the first time).
TEST_F(Sequencer35, MoreChannelsAndOneShotsByScript) {
  Start35();
  OBJ_tdst_GameObject* notify = Loose();
  OBJ_tdst_GameObject* notify2 = Loose();
  SetRef(DLGSEQ35_C_Notify, notify);
  SetRef(DLGSEQ35_C_Notify2, notify2);
  for (OBJ_tdst_GameObject* o : {notify, notify2}) o->ul_StatusFlags |= modtest::kActiveInWorld;
  OBJ_tdst_GameObject* thing = Loose();
  HubHolds(3503, thing);
  HubHolds(3502, thing);
  struct Row {
    i32 type, value;
    Strings calls;
  } script[] = {
      {350, 3500, {S(350101, 0, "0.100000001"), S(350101, 1, "0.100000001")}},
      {350, 3501, {Release(), GoTo(DLGSEQ35_C_Ref60), H(350102, 1, "1"), C(350102, 2, "2"), C(350102, 3, "1"),
                   H(350102, 4, "1")}},
      {350, 3508, {Release(), Place(DLGSEQ35_C_Ref56), Order("SetCombatEnabled", "0")}},
      {350, 3509, {H(350100, 0, "0.600000024")}},
      {350, 3510, {H(350100, 1, "0.600000024")}},
      {350, 3512, {Release(), Order("ProcessInteraction", W(thing))}},
      {352, 3502, {C(350105, 9, "1"), H(350105, 11, "3")}},
      {352, 3502, {}},
      {352, 3503, {C(350105, 12, "5")}},
      {352, 3501, {Release(), Order("GoToObject", W(thing))}},
      {352, 3500, {}},
      {352, 3505, {}},
      {352, 3507, {}},
  };
  for (const Row& r : script) {
    SCOPED_TRACE(testing::Message() << r.type << " " << r.value);
    Tell(r.type, r.value);
    Step();
    EXPECT_EQ(Calls(), r.calls);
  }
  for (OBJ_tdst_GameObject* o : {notify, notify2}) {
    const auto box = Box(o);
    ASSERT_EQ(box.size(), 1u);
    EXPECT_EQ(box[0].i_Id, 110);
    EXPECT_EQ(box[0].pst_Sender.get(), seq_);
    EXPECT_EQ(box[0].pst_Object.get(), seq_);
  }
  EXPECT_EQ(Int(DLGSEQ35_C_OneShot), 0xAF);
  // Without the companion only the hero's and the speaker's lines remain.
  AI_FactoryReset(1);
  Start35();
  OBJ_gpst_SpecialActor = nullptr;
  for (i32 value : {3500, 3501, 3509}) {
    Tell(350, value);
    Step();
  }
  Tell(352, 3502);
  Step();
  EXPECT_EQ(Calls(), (Strings{S(350101, 0, "0.100000001"), S(350101, 1, "0.100000001"), H(350100, 0, "0.600000024")}));
}

// The shutdown makes the companion forget each non-zero reference, in
// order; without the companion nothing is forgotten.
TEST_F(Sequencer35, TheShutdownForgetsTheReferences) {
  Start35();
  SetRef(DLGSEQ35_C_Ref64, nullptr);
  ShutDown();
  Step();
  Strings forgotten;
  for (u32 at : {DLGSEQ35_C_Ref56, DLGSEQ35_C_Ref60, DLGSEQ35_C_Ref68, DLGSEQ35_C_Ref72})
    forgotten.push_back("Selun_ForgetObject " + W(companion_) + " " + W(refs_[at]));
  EXPECT_EQ(calls_.Named("Selun_ForgetObject"), forgotten);
  calls_.Clear();
  OBJ_gpst_SpecialActor = nullptr;
  Step();
  EXPECT_EQ(calls_.Named("Selun_ForgetObject"), Strings{});
}

}  // namespace

}  // namespace dialogue_sequencer_35_test
