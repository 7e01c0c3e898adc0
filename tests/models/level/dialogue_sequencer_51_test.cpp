// Dialogue sequencer 51: the interrupted interaction taken up after a
// restore and the ready answer until then, the channels that look again at
// every entry against those that act at their first, phase 11's calls and
// hand-over, the stored slots, the ranges, and the rest of the scene by
// script.
#include "models/level/dialogue_sequencer_world.h"
#include "models/level/dialogue_sequencer_51/dialogue_sequencer_51.h"

namespace dialogue_sequencer_51_test {

namespace {

using dlgtest::Strings;
using dlgtest::W;

const dlgtest::Routines k51 = {0x640014B4u,
                               0x640014B5u,
                               0x640014B7u,
                               0x640014B6u,
                               0x64008E7Eu,
                               {{0x640014B4u, MOD_Native<DialogueSequencer_51_HandleMessages>},
                                {0x640014B5u, MOD_Native<DialogueSequencer_51_RunPhases>},
                                {0x640014B6u, MOD_Native<DialogueSequencer_51_Shutdown>},
                                {0x640014B7u, MOD_Native<DialogueSequencer_51_StartUp>},
                                {0x64008E7Eu, MOD_Native<DialogueSequencer_51_Store>}}};

constexpr const char* kP = "0.100000001";  // the usual 0.1 s delay

class Sequencer51 : public dlgtest::SequencerWorld {
 protected:
  // Every load of the level's data asks for the resume step.
  void Start51(std::map<std::string, std::vector<u32>> initial = {}) {
    initial.try_emplace("b_ResumePending", std::vector<u32>{1});
    Start(DLGSEQ51_gst_Model, k51, std::move(initial));
    SetRefs(DLGSEQ51_C_Ref0, 13);
  }
  i32 Ready() {
    i32 out = -1;
    DialogueSequencer_51_IsReady(seq_, &out);
    return out;
  }
  void Store() {
    Send(seq_, 7, 1);
    Step();
    calls_.Clear();
  }
  std::string Interact(OBJ_tdst_GameObject* x) { return Order("ProcessInteraction", W(x)); }
  std::string GoToObject(OBJ_tdst_GameObject* x) { return Order("GoToObject", W(x)); }
  std::string Follow() { return Order("FollowHero"); }
  // An object that keeps the messages it is sent.
  OBJ_tdst_GameObject* Listener(u32 at) {
    OBJ_tdst_GameObject* o = Loose();
    o->ul_StatusFlags |= modtest::kActiveInWorld;
    SetRef(at, o);
    return o;
  }
  // The object got message 110 from the sequencer, once.
  void ToldOnce(OBJ_tdst_GameObject* o) {
    const auto box = Box(o);
    ASSERT_EQ(box.size(), 1u);
    EXPECT_EQ(box[0].i_Id, 110);
    EXPECT_EQ(box[0].pst_Sender.get(), seq_);
    EXPECT_EQ(box[0].pst_Object.get(), seq_);
  }
};

// A store taken after channel 8 sent the companion to hub key 5103's
// interaction and before one-shot 3 came: ready until the first handler run
// after the restore places the companion at o_Ref0 and marks one-shot 3.
TEST_F(Sequencer51, TheFirstInteractionResumesAfterARestore) {
  Start51();
  OBJ_tdst_GameObject* thing = Loose();
  // One-shot 2 while the hub holds nothing under 5103 starts nothing.
  Play({{100.0f, 352, 5100, {}}, {-1, 352, 5102, {}}});
  EXPECT_EQ(Int(DLGSEQ51_C_ResumePending), 0);
  HubHolds(5103, thing);
  Play({{-1, 350, 5108, {C(510202, 6, kP), H(510202, 13, "6.5"), Release(), Interact(thing)}},
        {-1, 351, 5108, {}},
        {-1, 350, 5108, {}}});
  EXPECT_EQ(Ready(), 0);
  Store();
  EXPECT_EQ(Ready(), 1);
  Start51();
  EXPECT_EQ(Ready(), 1);
  Play({{-1, 0, 0, {Release(), Place(0)}}, {-1, 0, 0, {}}});
  EXPECT_EQ(Ready(), 0);
  EXPECT_EQ(Int(DLGSEQ51_C_OneShot), (1 << 0) | (1 << 2) | (1 << 3));
  // A later store finds one-shot 3 come: nothing to resume.
  Store();
  EXPECT_EQ(Ready(), 0);
  Start51();
  Play({{-1, 0, 0, {}}});
}

// The same for hub key 5111's interaction (channel 15, then one-shot 1):
// after the restore the companion is placed at o_Ref4 and one-shot 11
// plays, which starts phase 11.
TEST_F(Sequencer51, TheSecondInteractionResumesWithOneShotEleven) {
  Start51();
  OBJ_tdst_GameObject* thing = Loose();
  HubHolds(5111, thing);
  Play({{100.0f, 350, 5115, {}}, {-1, 352, 5101, {H(510401, 2, "3.5"), C(510401, 3, kP), Release(), Interact(thing)}}});
  Store();
  EXPECT_EQ(Ready(), 1);
  Start51();
  OBJ_tdst_GameObject* spot = Loose();
  HubHolds(5112, spot);
  Play({{200.0f, 0, 0, {Release(), Place(4), C(510401, 4, "1"), Release(), GoToObject(spot), H(510401, 6, kP)}}});
  EXPECT_EQ(Ready(), 0);
  EXPECT_EQ(Int(DLGSEQ51_C_OneShot), (1 << 1) | (1 << 11));
  EXPECT_EQ(Int(DLGSEQ51_C_Running), 1 << 11);
}

// The resume step by the said bits it finds: the first bit wins, a step
// without the pending flag does nothing, and without the companion only the
// marks change.
TEST_F(Sequencer51, TheResumeStepByItsBits) {
  struct Case {
    const char* what;
    u32 said, pending;
    bool companion;
    std::vector<i32> refs;  // places, in order
    bool oneShotEleven;
    u32 saidAfter, oneShotAfter;
  } cases[] = {
      {"first", 1u << 12, 1, true, {0}, false, 0, 1u << 3},
      {"second", 1u << 13, 1, true, {4}, true, 0, 1u << 11},
      {"both: the first", (1u << 12) | (1u << 13), 1, true, {0}, false, 1u << 13, 1u << 3},
      {"not pending", 1u << 12, 0, true, {}, false, 1u << 12, 0},
      {"no companion", 1u << 13, 1, false, {}, false, 0, 1u << 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AI_FactoryReset(1);
    Start51({{"ul_Said", {c.said}}, {"b_ResumePending", {c.pending}}});
    if (!c.companion) OBJ_gpst_SpecialActor = nullptr;
    Strings expected;
    for (i32 k : c.refs) {
      expected.push_back(Release());
      expected.push_back(Place(k));
    }
    if (c.oneShotEleven) expected.push_back(C(510401, 4, "1"));
    Play({{-1, 0, 0, expected}});
    EXPECT_EQ(static_cast<u32>(Int(DLGSEQ51_C_Said)), c.saidAfter);
    EXPECT_EQ(static_cast<u32>(Int(DLGSEQ51_C_OneShot)), c.oneShotAfter);
    EXPECT_EQ(Int(DLGSEQ51_C_ResumePending), 0);
  }
}

// A store derives the two resume bits afresh from the interactions begun
// (said 14, 15) and the one-shots that end them (3, 11); the five ints and
// the relative start time come back after the restore, the inside word
// does not.
TEST_F(Sequencer51, TheStoreDerivesTheResumeBitsAndKeepsTheSlots) {
  struct Case {
    u32 said, oneShot, stored;
  } cases[] = {
      {1u << 14, 0, (1u << 14) | (1u << 12)},
      {1u << 14, 1u << 3, 1u << 14},
      {1u << 15, 0, (1u << 15) | (1u << 13)},
      {1u << 15, 1u << 11, 1u << 15},
      {(1u << 12) | (1u << 13), 0, 0},
      {(1u << 14) | (1u << 15), 0, 0xF000u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    AI_FactoryReset(1);
    At(100.0f);
    Start51({{"ul_Said", {c.said}}, {"ul_OneShot", {c.oneShot}}, {"b_ResumePending", {0}}});
    SetInt(DLGSEQ51_C_Entered, 0x0F0);
    SetInt(DLGSEQ51_C_Running, 1 << 5);
    SetInt(DLGSEQ51_C_Running2, 1 << 3);
    SetInt(DLGSEQ51_C_Inside, 0x0F);
    MOD_SetFloat(Buf(), DLGSEQ51_C_Time0, 90.0f);
    Store();
    EXPECT_EQ(static_cast<u32>(Int(DLGSEQ51_C_Said)), c.stored);
    At(200.0f);
    Start51({{"b_ResumePending", {0}}});
    EXPECT_EQ(static_cast<u32>(Int(DLGSEQ51_C_Said)), c.stored);
    EXPECT_EQ(static_cast<u32>(Int(DLGSEQ51_C_OneShot)), c.oneShot);
    EXPECT_EQ(Int(DLGSEQ51_C_Entered), 0x0F0);
    EXPECT_EQ(Int(DLGSEQ51_C_Running), 1 << 5);
    EXPECT_EQ(Int(DLGSEQ51_C_Running2), 1 << 3);
    EXPECT_EQ(Int(DLGSEQ51_C_Inside), 0);
    EXPECT_EQ(MOD_GetFloat(Buf(), DLGSEQ51_C_Time0), 190.0f);
  }
}

// Channels 2, 3, 4, 7, 8 and 12 look at their conditions at every entry:
// met only at the second entry, they act then. The others look only at the
// first entry: met later, they never act.
TEST_F(Sequencer51, WhichChannelsLookAgainAtEveryEntry) {
  struct Case {
    i32 channel;
    u32 oneShots, entered;  // what comes between the two entries
    i32 hubKey;             // 0: none
    bool companionLate;     // the companion comes between the two entries
    bool acts;
  } cases[] = {
      {2, 1u << 0, 0, 0, false, true},
      {3, 1u << 0, 0, 0, false, true},
      {4, 1u << 0, 0, 0, false, true},
      {7, 1u << 3, 0, 5108, false, true},
      {8, (1u << 0) | (1u << 2), 0, 5103, false, true},
      {12, 0, 1u << 11, 0, false, true},
      {6, 1u << 0, 0, 0, false, false},
      {15, 1u << 1, 0, 5111, false, false},
      {19, 0, 0, 0, true, false},
      {0, 0, 0, 0, true, false},
      {9, 0, 0, 0, true, false},
      {11, 0, 0, 0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.channel);
    AI_FactoryReset(1);
    Start51();
    OBJ_tdst_GameObject* thing = Loose();
    if (c.companionLate) OBJ_gpst_SpecialActor = nullptr;
    Play({{100.0f, 350, 5100 + c.channel, {}}, {-1, 351, 5100 + c.channel, {}}});
    SetInt(DLGSEQ51_C_OneShot, static_cast<i32>(c.oneShots));
    SetInt(DLGSEQ51_C_Entered, Int(DLGSEQ51_C_Entered) | static_cast<i32>(c.entered));
    if (c.hubKey) HubHolds(c.hubKey, thing);
    if (c.companionLate) OBJ_gpst_SpecialActor = companion_;
    Tell(350, 5100 + c.channel);
    Step();
    EXPECT_EQ(Calls().empty(), !c.acts);
    // Each speaks once.
    Play({{-1, 351, 5100 + c.channel, {}}, {-1, 350, 5100 + c.channel, {}}});
  }
}

// The every-entry channels stay silent while one of their conditions is
// missing or a blocking one-shot or said bit is there.
TEST_F(Sequencer51, TheEveryEntryChannelsConditions) {
  struct Case {
    const char* what;
    i32 channel;
    u32 oneShots, entered, said;
    i32 hubKey;
    bool acts;
  } cases[] = {
      {"8: all there", 8, (1u << 0) | (1u << 2), 0, 0, 5103, true},
      {"8: one-shot 0 missing", 8, 1u << 2, 0, 0, 5103, false},
      {"8: one-shot 2 missing", 8, 1u << 0, 0, 0, 5103, false},
      {"8: no hub object", 8, (1u << 0) | (1u << 2), 0, 0, 0, false},
      {"8: begun before", 8, (1u << 0) | (1u << 2), 0, 1u << 14, 5103, false},
      {"2: after one-shot 2", 2, (1u << 0) | (1u << 2), 0, 0, 0, false},
      {"2: said", 2, 1u << 0, 0, 1u << 0, 0, false},
      {"3: after one-shot 17", 3, (1u << 0) | (1u << 17), 0, 0, 0, false},
      {"3: after one-shot 2", 3, (1u << 0) | (1u << 2), 0, 0, 0, false},
      {"4: after one-shot 4", 4, (1u << 0) | (1u << 4), 0, 0, 0, false},
      {"4: without one-shot 0", 4, 0, 0, 0, 0, false},
      {"7: all there", 7, 1u << 3, 0, 0, 5108, true},
      {"7: no hub object", 7, 1u << 3, 0, 0, 0, false},
      {"7: said", 7, 1u << 3, 0, 1u << 4, 5108, false},
      {"12: said", 12, 0, 1u << 11, 1u << 16, 0, false},
      {"12: channel 11 never entered", 12, 0, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AI_FactoryReset(1);
    Start51({{"ul_OneShot", {c.oneShots}}, {"ul_Entered", {c.entered}}, {"ul_Said", {c.said}}});
    if (c.hubKey) HubHolds(c.hubKey, Loose());
    Tell(350, 5100 + c.channel);
    Step();
    EXPECT_EQ(Calls().empty(), !c.acts);
  }
}

// Phase 11 (one-shot 11 with hub key 5112): away from channel 16 the hero
// calls at once and the companion answers 15 s later, each once; once the
// hero is inside channel 16 the companion takes up the interaction, the
// phase ends and the notified object hears of it.
TEST_F(Sequencer51, PhaseElevenCallsThenHandsOver) {
  Start51();
  OBJ_tdst_GameObject* spot = Loose();
  OBJ_tdst_GameObject* told = Listener(DLGSEQ51_C_Notify11);
  HubHolds(5112, spot);
  Play({{100.0f, 352, 5111, {C(510401, 4, "1"), Release(), GoToObject(spot), H(510401, 6, kP)}},
        {114.9f, 0, 0, {}},
        {115.0f, 0, 0, {C(510401, 7, kP), C(510401, 6, kP)}},
        {130.0f, 0, 0, {}},
        {-1, 350, 5116, {Release(), Interact(spot), H(510401, 5, kP)}},
        {-1, 0, 0, {}}});
  EXPECT_EQ(Int(DLGSEQ51_C_Running), 0);
  ToldOnce(told);
  // Inside channel 16 from the start: no calls, the hand-over waits for the
  // hub's object.
  AI_FactoryReset(1);
  Start51();
  spot = Loose();
  HubHolds(5112, spot);
  Play({{100.0f, 350, 5116, {}}, {-1, 352, 5111, {C(510401, 4, "1"), Release(), GoToObject(spot), Release(),
                                                  Interact(spot), H(510401, 5, kP)}}});
  AI_FactoryReset(1);
  Start51();
  Play({{100.0f, 350, 5116, {}}});
  SetInt(DLGSEQ51_C_Running, 1 << 11);
  Play({{200.0f, 0, 0, {}}});
  EXPECT_EQ(Int(DLGSEQ51_C_Running), 1 << 11);
  spot = Loose();
  HubHolds(5112, spot);
  Play({{-1, 0, 0, {Release(), Interact(spot), H(510401, 5, kP)}}});
}

// Values outside 5100-5129 (channels) and 5100-5118 (one-shots) change
// nothing.
TEST_F(Sequencer51, ValuesOutsideTheRangesAreDropped) {
  Start51();
  Play({{100.0f, 350, 5129, {}}, {-1, 352, 5118, {C(510202, 20, "1.5"), H(510202, 21, kP)}}});
  EXPECT_EQ(static_cast<u32>(Int(DLGSEQ51_C_Entered)), 1u << 29);
  EXPECT_EQ(static_cast<u32>(Int(DLGSEQ51_C_Inside)), 1u << 29);
  EXPECT_EQ(static_cast<u32>(Int(DLGSEQ51_C_OneShot)), 1u << 18);
  for (const auto& [type, value] : std::vector<std::pair<i32, i32>>{
           {350, 5130}, {350, 5099}, {351, 5130}, {352, 5119}, {352, 5129}, {352, 5099}, {353, 5100}}) {
    SCOPED_TRACE(value);
    Play({{-1, type, value, {}}});
    EXPECT_EQ(static_cast<u32>(Int(DLGSEQ51_C_Entered)), 1u << 29);
    EXPECT_EQ(static_cast<u32>(Int(DLGSEQ51_C_Inside)), 1u << 29);
    EXPECT_EQ(static_cast<u32>(Int(DLGSEQ51_C_OneShot)), 1u << 18);
  }
}

// The other channels by script, with their notices.
TEST_F(Sequencer51, ChannelsByScript) {
  Start51();
  OBJ_tdst_GameObject* seven = Loose();
  OBJ_tdst_GameObject* twentyTwo = Loose();
  HubHolds(5108, seven);
  HubHolds(5114, twentyTwo);
  OBJ_tdst_GameObject* told7 = Listener(DLGSEQ51_C_Notify7);
  OBJ_tdst_GameObject* told22 = Listener(DLGSEQ51_C_Notify22);
  OBJ_tdst_GameObject* told24 = Listener(DLGSEQ51_C_Notify24);
  HeroSpeed(-1.0f, 0.0f);
  Play({{100.0f, 350, 5100,
         {Release(), Follow(), Order("SetCombatEnabled", "0"), C(510201, 0, kP), H(510201, 1, kP)}},
        {-1, 350, 5101, {S(510202, 0, kP), S(510202, 1, "5"), S(510202, 2, kP), Order("SetCombatEnabled", "1")}},
        {-1, 352, 5100, {}},
        {-1, 350, 5106, {C(510202, 11, "3"), H(510202, 12, kP), Release(), GoTo(1)}},
        {-1, 350, 5102, {C(510202, 3, kP), H(510202, 4, kP)}},
        {-1, 350, 5103, {C(510202, 5, kP)}},
        {-1, 350, 5104, {C(510202, 7, kP)}},
        {-1, 352, 5103, {C(510202, 14, kP), Release(), GoTo(0)}},
        {-1, 350, 5107, {C(510202, 15, kP), Release(), Interact(seven)}},
        {-1, 350, 5109,
         {C(510301, 2, "1"), H(510301, 3, "0.5"), C(510301, 4, "0.5"), H(510301, 5, "0.5"), C(510301, 6, "0.5"),
          H(510301, 7, "1")}},
        {-1, 350, 5110, {H(510301, 1, "2")}},
        {-1, 350, 5111, {C(510202, 27, "1.5"), C(510202, 32, "2"), H(510202, 33, kP)}},
        {-1, 350, 5112, {C(510202, 31, kP)}},
        {-1, 350, 5114, {}},
        {-1, 351, 5114, {Release(), GoTo(3)}},
        {-1, 350, 5117, {H(510401, 12, kP)}},
        {-1, 350, 5119, {H(510401, 14, kP)}},
        {-1, 350, 5120, {H(510401, 10, kP), C(510401, 11, kP)}},
        {-1, 350, 5121, {C(510501, 0, kP), H(510501, 1, kP), Order("SetLevelFollow", "0")}},
        {-1, 350, 5122,
         {Order("SetLevelFollow", "1"), H(510501, 2, "1"), C(510501, 3, "2"), Release(), Interact(twentyTwo)}},
        {-1, 350, 5124, {Release(), Place(9), C(510502, 0, kP), H(510502, 1, kP)}},
        {103.9f, 0, 0, {}},
        {104.0f, 0, 0, {Release(), GoTo(8), H(510502, 2, "1.5")}},
        {-1, 0, 0, {}}});
  EXPECT_EQ(Int(DLGSEQ51_C_Running2), 0);
  ToldOnce(told7);
  ToldOnce(told22);
  ToldOnce(told24);
  // Channel 14's leave by the hero's way; 18's and 26's after one-shot 13.
  HeroSpeed(1.0f, 0.0f);
  Play({{-1, 351, 5114, {Release(), Follow()}},
        {-1, 351, 5118, {}},
        {-1, 352, 5113, {C(510401, 9, "7.5"), Release(), GoTo(5)}},
        {-1, 350, 5118, {}},
        {-1, 351, 5118, {C(510401, 13, "1.5")}},
        {-1, 351, 5118, {}}});
  // Channel 22 was entered: 26's leave does nothing.
  Play({{-1, 351, 5126, {}}});
  AI_FactoryReset(1);
  Start51({{"ul_OneShot", {1u << 13}}});
  HeroSpeed(0.0f, 1.0f);
  Play({{100.0f, 350, 5126, {}}, {-1, 351, 5126, {GoTo(12)}}, {-1, 350, 5119, {}}, {-1, 350, 5120, {H(510401, 10, kP)}}});
  HeroSpeed(0.0f, -1.0f);
  Play({{-1, 351, 5126, {Release(), Follow()}}});
  // Without the companion no channel speaks but channel 8's lines, which
  // do not ask for her.
  AI_FactoryReset(1);
  Start51({{"ul_OneShot", {(1u << 0) | (1u << 2)}}});
  OBJ_gpst_SpecialActor = nullptr;
  HubHolds(5103, seven);
  Strings heard;
  for (i32 ch = 0; ch < 30; ++ch) {
    Tell(350, 5100 + ch);
    Step();
    for (const std::string& c : Calls()) heard.push_back(c);
  }
  EXPECT_EQ(heard, (Strings{"AI_EvalFunc_SNDPlayVoice_C 0 510202 6 0 0.100000001", H(510202, 13, "6.5")}));
  EXPECT_EQ(Int(DLGSEQ51_C_Entered), 0x3FFFFFFF);
}

// The one-shots by script, the phases of one-shots 14 and 16, and the
// one-shots that speak only the first time.
TEST_F(Sequencer51, OneShotsByScript) {
  Start51();
  OBJ_tdst_GameObject* fourteen = Loose();
  HubHolds(5115, fourteen);
  OBJ_tdst_GameObject* told16 = Listener(DLGSEQ51_C_Notify16);
  Play({{100.0f, 352, 5118, {C(510202, 20, "1.5"), H(510202, 21, kP)}},
        {-1, 352, 5118, {}},
        {-1, 352, 5109, {C(510202, 18, "1"), H(510202, 19, kP)}},
        {-1, 352, 5109, {}},
        {-1, 352, 5104, {C(510202, 10, "5")}},
        {-1, 352, 5104, {}},
        {-1, 352, 5106, {Release(), Place(2), C(510301, 8, "12"), Order("SetLevelFollow", "0")}},
        {-1, 352, 5106, {Order("SetLevelFollow", "0")}},
        {-1, 352, 5108, {C(510202, 16, "2.5"), H(510202, 22, kP), Release(), GoTo(0)}},
        {-1, 352, 5110, {C(510203, 0, "5"), Release(), GoTo(3), Order("SetLevelFollow", "0")}},
        {-1, 352, 5110, {}},
        {-1, 352, 5112, {Release(), GoTo(4)}},
        {-1, 352, 5115, {Release(), GoTo(7)}},
        {-1, 352, 5105, {H(510202, 22, "2.5")}},
        {-1, 352, 5105, {}},
        {-1, 352, 5107, {}},
        {-1, 352, 5117, {}},
        {-1, 352, 5100, {}},
        // One-shot 14: placed at o_Ref6, sent to the hub's object; the
        // hero's line at 4.5 s, the interaction at 6.5 s.
        {200.0f, 352, 5114, {Release(), Place(6), Release(), GoToObject(fourteen), C(510501, 4, "3")}},
        {204.4f, 0, 0, {}},
        {204.5f, 0, 0, {H(510501, 5, kP)}},
        {206.5f, 0, 0, {Release(), Interact(fourteen)}},
        {207.0f, 0, 0, {}},
        // One-shot 16, the first time: the walk to o_Ref11 3 s later.
        {300.0f, 352, 5116, {Release(), Place(10), H(510502, 3, "2"), C(510502, 4, kP), H(510502, 5, kP)}},
        {302.9f, 0, 0, {}},
        {303.0f, 0, 0, {Release(), GoTo(11)}},
        {-1, 352, 5116, {}}});
  EXPECT_EQ(Int(DLGSEQ51_C_Running), 0);
  ToldOnce(told16);
  // One-shot 9 after 5 and 18 after 5 are silent; 14 without the hub's
  // object only places.
  AI_FactoryReset(1);
  Start51();
  Play({{100.0f, 352, 5105, {H(510202, 22, "2.5")}},
        {-1, 352, 5109, {}},
        {-1, 352, 5118, {}},
        {-1, 352, 5114, {Release(), Place(6)}}});
  EXPECT_EQ(Int(DLGSEQ51_C_Running), 0);
  // Without the companion one-shot 5 alone speaks.
  AI_FactoryReset(1);
  Start51();
  OBJ_gpst_SpecialActor = nullptr;
  HubHolds(5115, fourteen);
  Strings heard;
  for (i32 n = 0; n < 19; ++n) {
    Tell(352, 5100 + n);
    Step();
    for (const std::string& c : Calls()) heard.push_back(c);
  }
  EXPECT_EQ(heard, Strings{H(510202, 22, "2.5")});
  EXPECT_EQ(Int(DLGSEQ51_C_OneShot), (1 << 19) - 1);
}

// The handler takes the companion from actor slot 1 at every run.
TEST_F(Sequencer51, TheCompanionIsTakenAgainAtEveryRun) {
  Start51();
  companion_ = Loose();
  OBJ_gpst_SpecialActor = companion_;
  Play({{100.0f, 350, 5100,
         {Release(), Follow(), Order("SetCombatEnabled", "0"), C(510201, 0, kP), H(510201, 1, kP)}}});
  EXPECT_EQ(MOD_GetObjectWord(Buf(), DLGSEQ51_C_Companion), plat::PtrToWord(companion_));
}

// Phase A reports while it runs, twice while the hero is inside channel
// 11; the shutdown makes the companion forget every reference set.
TEST_F(Sequencer51, PhaseAReportsAndTheShutdownForgets) {
  Start51({{"ul_Running2", {1u << 11}}});
  Step();
  EXPECT_EQ(calls_.Named("AIC_ReportError").size(), 1u);
  SetInt(DLGSEQ51_C_Inside, 1 << 11);
  calls_.Clear();
  Step();
  EXPECT_EQ(calls_.Named("AIC_ReportError").size(), 2u);
  OBJ_tdst_GameObject* last = Loose();
  SetRef(DLGSEQ51_C_Ref0 + 4 * 29, last);
  SetRef(DLGSEQ51_C_Ref0 + 4 * 5, nullptr);
  ShutDown();
  calls_.Clear();
  Step();
  Strings forgotten;
  for (i32 k = 0; k < 13; ++k)
    if (k != 5) forgotten.push_back("Selun_ForgetObject " + W(companion_) + " " + W(refs_[k]));
  forgotten.push_back("Selun_ForgetObject " + W(companion_) + " " + W(last));
  EXPECT_EQ(calls_.Named("Selun_ForgetObject"), forgotten);
}

}  // namespace

}  // namespace dialogue_sequencer_51_test
