// Dialogue sequencer 24: the gate on bit 9 of the actor manager's flag word
// (phases run on while it is shut), channel 3's repeat entry, the area
// remarks, channel 4's drawn line, the action watches of channels 2 and 26,
// channel 24's phase that shuts sequencer 22's gate, the resume marks of a
// store with the ready answer and the resume step after a restore, the
// value ranges, and the other channels and one-shots by script.
#include "ai/library/ai_math.h"
#include "ai/library/ai_obj.h"
#include "models/level/dialogue_sequencer_world.h"
#include "engine/ani/ani.h"
#include "models/level/dialogue_sequencer_24/dialogue_sequencer_24.h"
#include "platform/crt.h"

namespace dialogue_sequencer_24_test {

namespace {

using dlgtest::Strings;
using dlgtest::W;

const dlgtest::Routines k24 = {0x640007F2u,
                               0x640007F3u,
                               0x640007F5u,
                               0x640007F4u,
                               0x64008E67u,
                               {{0x640007F2u, MOD_Native<DialogueSequencer_24_HandleMessages>},
                                {0x640007F3u, MOD_Native<DialogueSequencer_24_RunPhases>},
                                {0x640007F4u, MOD_Native<DialogueSequencer_24_Shutdown>},
                                {0x640007F5u, MOD_Native<DialogueSequencer_24_StartUp>},
                                {0x64008E67u, MOD_Native<DialogueSequencer_24_Store>}}};

constexpr u32 kCompanionVars = 0x6E0005C3u, kCompanionModel = 0x6E0005C4u, kCompanionInstance = 0x6E0005C5u;
// The companion's ints that the sequencer writes directly.
inline const MOD_tdst_VarLayout kCompanionLayout[] = {{120, MOD_VarKind::Int, MOD_VarKind::Int, {}, "i_Combat"},
                                                      {1604, MOD_VarKind::Int, MOD_VarKind::Int, {}, "i_Follow"}};
inline const MOD_tdst_Model kCompanionModelLayout = {"Companion", kCompanionLayout, 2};

// The first seed whose first draw of (0, 1) lands in [from, to).
u32 SeedFor(float from, float to) {
  for (u32 seed = 1; seed < 100000; ++seed) {
    plat::SRand(seed);
    const float x = AI_EvalFunc_MATHRandFloat_C(0.0f, 1.0f);
    if (x >= from && x < to) return seed;
  }
  ADD_FAILURE() << "no seed draws in [" << from << ", " << to << ")";
  return 1;
}

class Sequencer24 : public dlgtest::SequencerWorld {
 protected:
  void SetUp() override {
    SequencerWorld::SetUp();
    extraWriter_ = [base = extraWriter_](bigtool::BigFileBuilder& b) {
      base(b);
      aitool::Vars v;
      std::string error;
      EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(kCompanionModelLayout), &v, &error)) << error;
      b.AddFile(kCompanionVars, aitool::VarsFile(v));
      b.AddFile(kCompanionModel, aitool::ModelFile({{kCompanionVars, ".ova"}}));
      b.AddFile(kCompanionInstance, aitool::InstanceFile(kCompanionModel, 0));
    };
  }
  // Started with the gate open and every reference object set.
  void Start24(std::map<std::string, std::vector<u32>> initial = {}) {
    Start(DLGSEQ24_gst_Model, k24, std::move(initial));
    SetRefs(DLGSEQ24_C_Ref0, DLGSEQ24_C_NbRefs);
    Gate(DLGSEQ24_C_GateBit, 1);
  }
  // The companion as an instance with the ints at 120 and 1604.
  void CompanionWithVars() {
    companion_ = Object(AI_LoadUniverseInstance(kCompanionInstance));
    companion_->ul_StatusFlags &= ~modtest::kActiveInWorld;
    OBJ_gpst_SpecialActor = companion_;
  }
  i32 CompanionInt(u32 at) { return MOD_GetInt(companion_->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(), at); }
  void HeroPlays(i32 action) {
    AI_EvalFunc_OBJSetIdentityFlags_C(player_, OBJ_C_IdentityFlag_Anims, 0);
    if (!player_->pst_Body->pst_VisualOrAnim) player_->pst_Body->pst_VisualOrAnim = ANI_Create();
    OBJ_pst_GetAnim(player_)->uw_CurrentAction = static_cast<u16>(action);
  }
  // The reference object at a byte position (R56 ... R132).
  static i32 R(u32 at) { return static_cast<i32>((at - DLGSEQ24_C_Ref0) / 4); }
  std::string GoToR(u32 at) { return GoTo(R(at)); }
  std::string PlaceR(u32 at) { return Place(R(at)); }
  std::string Follow() { return Order("FollowHero"); }
  i32 Ready() {
    i32 out = -1;
    DialogueSequencer_24_IsReady(seq_, &out);
    return out;
  }
  i32 Areas() {
    i32 out = -1;
    DialogueSequencer_24_CountAreasInside(seq_, &out);
    return out;
  }
  bool Bit(u32 at, i32 n) { return (static_cast<u32>(Int(at)) >> n & 1u) != 0; }
  bool GateBit(i32 bit) {
    i32 out = 0;
    Actor_Manager_TestFlag(actors_, &out, bit);
    return out != 0;
  }
};

constexpr u32 B(i32 n) { return 1u << n; }

// Channel 3 entered twice: the first entry speaks, walks the companion to
// R56 and starts the 30 s phase; the second only walks her. The phase's
// hero line comes at 30 s, and not while one-shot 0 has come. With said 27
// neither entry does anything.
TEST_F(Sequencer24, ChannelThreeFirstAndRepeatEntries) {
  Start24();
  Play({{100.0f, 350, 2403, {C(240102, 2, "2"), Release(), GoToR(56)}},
        {-1, 351, 2403, {}},
        {-1, 350, 2403, {Release(), GoToR(56)}},
        {129.9f, 0, 0, {}},
        {130.0f, 0, 0, {H(240102, 3, "0.100000001")}},
        {131.0f, 0, 0, {}}});
  EXPECT_EQ(Int(DLGSEQ24_C_Running), 0);

  AI_FactoryReset(1);
  Start24();
  Play({{100.0f, 350, 2403, {C(240102, 2, "2"), Release(), GoToR(56)}}, {-1, 352, 2400, {}}, {200.0f, 0, 0, {}}});
  EXPECT_EQ(Int(DLGSEQ24_C_Running), static_cast<i32>(B(3)));

  AI_FactoryReset(1);
  Start24({{"ul_Said", {B(27)}}});
  Play({{100.0f, 350, 2403, {}}, {-1, 351, 2403, {}}, {-1, 350, 2403, {}}});
  EXPECT_EQ(Int(DLGSEQ24_C_Running), 0);
}

// One-shots 2, 3 and 4 in order, each the first time: lines 4, 5 and 7 of
// bank 240202 (one, two, three areas); the count of areas follows.
// Leaving areas down to one gives line 6 once.
TEST_F(Sequencer24, AreaRemarks) {
  Start24();
  Play({{-1, 352, 2402, {C(240202, 4, "4")}}});
  EXPECT_EQ(Areas(), 1);
  Play({{-1, 352, 2403, {C(240202, 5, "4")}}});
  EXPECT_EQ(Areas(), 2);
  Play({{-1, 352, 2404, {C(240202, 7, "4")}}});
  EXPECT_EQ(Areas(), 3);
  Play({{-1, 352, 2406, {}}, {-1, 352, 2407, {C(240202, 6, "0.100000001")}}});
  EXPECT_EQ(Areas(), 1);
  // Back to two areas says nothing new, and one area left again neither.
  Play({{-1, 352, 2404, {}}, {-1, 352, 2407, {}}});
  EXPECT_EQ(Areas(), 1);
  // Without the companion the areas are not counted.
  OBJ_gpst_SpecialActor = nullptr;
  Play({{-1, 352, 2403, {}}});
  EXPECT_EQ(Areas(), 1);
}

// One-shots 5, 6 and 7 each leave their area; exactly one left gives line
// 6 once. One-shot 5 counts only after one-shot 19 and before one-shot 8,
// and then also walks the companion to the hub object of key 2402.
TEST_F(Sequencer24, OneAreaLeft) {
  struct Case {
    i32 n;
    u32 areas, oneShots;
    bool line, walk;
  } cases[] = {
      {5, B(13) | B(14), B(19), true, true},  {5, B(13) | B(14), 0, false, false},
      {5, B(13) | B(14), B(19) | B(8), false, false}, {6, B(14) | B(15), 0, true, false},
      {7, B(15) | B(13), 0, true, false},     {7, B(13) | B(14), 0, false, false},
      {6, B(13) | B(14) | B(15), 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.n << " " << c.areas << " " << c.oneShots);
    AI_FactoryReset(1);
    Start24({{"ul_Said", {c.areas}}, {"ul_OneShot", {c.oneShots}}});
    OBJ_tdst_GameObject* x = Loose();
    HubHolds(2402, x);
    Strings first;
    if (c.line) first.push_back(C(240202, 6, "0.100000001"));
    if (c.walk) {
      first.push_back(Release());
      first.push_back(Order("GoToObject", W(x)));
    }
    Strings again;
    if (c.walk) again = {Release(), Order("GoToObject", W(x))};
    Play({{-1, 352, 2400 + c.n, first}, {-1, 352, 2400 + c.n, again}});
  }
}

// Channel 4: without one-shot 0 the first entry gives the pair of lines 0
// and 1; later entries (or any entry after one-shot 0) give line 3 or 4 of
// bank 240201 by the draw, once; after one-shot 1 no draw line.
TEST_F(Sequencer24, ChannelFourDrawsItsLineOnce) {
  struct Case {
    float from, to;
    i32 line;
  } cases[] = {{0.0f, 0.5f, 3}, {0.5f, 1.0f, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    AI_FactoryReset(1);
    Start24({{"ul_OneShot", {B(0)}}});
    plat::SRand(SeedFor(c.from, c.to));
    Play({{-1, 350, 2404, {H(240201, c.line, "1")}}, {-1, 351, 2404, {}}, {-1, 350, 2404, {}}});
  }
  AI_FactoryReset(1);
  Start24();
  plat::SRand(SeedFor(0.0f, 0.5f));
  Play({{-1, 350, 2404, {C(240201, 0, "1"), H(240201, 1, "0.100000001")}},
        {-1, 350, 2404, {H(240201, 3, "1")}},
        {-1, 350, 2404, {}}});
  AI_FactoryReset(1);
  Start24({{"ul_OneShot", {B(0)}}});
  Play({{-1, 352, 2401, {}}, {-1, 350, 2404, {}}, {-1, 352, 2422, {}}});
  plat::SRand(SeedFor(0.5f, 1.0f));
  Play({{-1, 350, 2404, {H(240201, 4, "1")}}});
}

// Channel 2 with one-shot 18: each time the hero leaves action 88 inside
// the channel counts; after the second the exchange of bank 240102 lines 0
// and 1 plays once and the phase ends. Outside the sector nothing counts;
// with one-shot 0 the phase ends at once.
TEST_F(Sequencer24, ChannelTwoWatchesActionEightyEight) {
  Start24({{"ul_OneShot", {B(18)}}});
  Play({{-1, 350, 2402, {}}});
  EXPECT_EQ(Int(DLGSEQ24_C_Running), static_cast<i32>(B(2)));
  for (i32 action : {88, 0, 88}) {
    HeroPlays(action);
    Play({{-1, 0, 0, {}}});
  }
  EXPECT_EQ(Int(DLGSEQ24_C_Ch2Count), 1);
  // Outside the sector the leave is not seen.
  Play({{-1, 351, 2402, {}}});
  HeroPlays(0);
  Play({{-1, 0, 0, {}}});
  EXPECT_EQ(Int(DLGSEQ24_C_Ch2Count), 1);
  HeroPlays(88);
  Play({{-1, 350, 2402, {}}});
  HeroPlays(0);
  Play({{-1, 0, 0, {C(240102, 0, "0.100000001"), H(240102, 1, "0.100000001")}}});
  EXPECT_EQ(Int(DLGSEQ24_C_Running), 0);
  for (i32 action : {88, 0, 88, 0}) {
    HeroPlays(action);
    Play({{-1, 0, 0, {}}});
  }

  AI_FactoryReset(1);
  Start24();
  Play({{-1, 350, 2402, {}}});
  for (i32 action : {88, 0, 88, 0}) {
    HeroPlays(action);
    Play({{-1, 0, 0, {}}});
  }
  EXPECT_EQ(Int(DLGSEQ24_C_Ch2Count), 0);
  Play({{-1, 352, 2418, {}}, {-1, 352, 2400, {}}});
  EXPECT_EQ(Int(DLGSEQ24_C_Running), 0);
}

// Channel 26 counts the hero's leaves of action 593 the same way, until
// channel 27 is entered.
TEST_F(Sequencer24, ChannelTwentySixWatchesActionFiveNinetyThree) {
  Start24();
  Play({{-1, 350, 2426, {}}});
  for (i32 action : {593, 0, 593}) {
    HeroPlays(action);
    Play({{-1, 0, 0, {}}});
  }
  HeroPlays(0);
  Play({{-1, 0, 0, {H(240202, 22, "0.100000001")}}});
  EXPECT_EQ(Int(DLGSEQ24_C_Running), 0);

  AI_FactoryReset(1);
  Start24({{"ul_Entered", {B(27)}}});
  Play({{-1, 350, 2426, {}}, {-1, 0, 0, {}}});
  EXPECT_EQ(Int(DLGSEQ24_C_Running), 0);
}

// Channel 24's phase (inside the sector): the companion's level follow off
// on every run; after one-shot 0 the two lines and sequencer 22's gate shut,
// again each frame until the hub holds the object of key 2417, then the
// interaction, said 27, and the phase ends.
TEST_F(Sequencer24, ChannelTwentyFourShutsTheNextGate) {
  Start24();
  Gate(DLGSEQ24_C_NextGateBit, 1);
  const std::string off = Order("SetLevelFollow", "0");
  Play({{-1, 350, 2424, {off}}, {-1, 0, 0, {off}}});
  EXPECT_TRUE(GateBit(DLGSEQ24_C_NextGateBit));
  const Strings lines = {off, C(240102, 4, "1"), C(240102, 5, "3")};
  Play({{-1, 352, 2400, lines}});
  EXPECT_FALSE(GateBit(DLGSEQ24_C_NextGateBit));
  EXPECT_TRUE(GateBit(DLGSEQ24_C_GateBit));
  Gate(DLGSEQ24_C_NextGateBit, 1);
  Play({{-1, 0, 0, lines}});
  EXPECT_FALSE(GateBit(DLGSEQ24_C_NextGateBit));
  OBJ_tdst_GameObject* x = Loose();
  HubHolds(2417, x);
  Strings done = lines;
  done.push_back(Release());
  done.push_back(Order("ProcessInteraction", W(x)));
  Play({{-1, 0, 0, done}, {-1, 0, 0, {}}});
  EXPECT_EQ(Int(DLGSEQ24_C_Running), 0);
  EXPECT_TRUE(Bit(DLGSEQ24_C_Said, 27));
  // Outside the sector the phase waits.
  AI_FactoryReset(1);
  Start24({{"ul_OneShot", {B(0)}}});
  const Strings again = {Order("SetLevelFollow", "0"), C(240102, 4, "1"), C(240102, 5, "3")};
  Play({{-1, 350, 2424, again}, {-1, 351, 2424, {}}, {-1, 0, 0, {}}});
  EXPECT_EQ(Int(DLGSEQ24_C_Running), static_cast<i32>(B(24)));
}

// With bit 9 shut, channel and one-shot messages are dropped while the
// phases run on and the store still answers.
TEST_F(Sequencer24, TheGateDropsMessagesButNotPhases) {
  Start24();
  Play({{100.0f, 350, 2403, {C(240102, 2, "2"), Release(), GoToR(56)}}});
  Gate(DLGSEQ24_C_GateBit, 0);
  Gate(8, 1);
  Gate(7, 1);
  Play({{-1, 351, 2403, {}}, {-1, 350, 2408, {}}, {-1, 352, 2415, {}}, {-1, 352, 2400, {}}});
  EXPECT_EQ(Int(DLGSEQ24_C_Entered), static_cast<i32>(B(3)));
  EXPECT_EQ(Int(DLGSEQ24_C_Inside), static_cast<i32>(B(3)));
  EXPECT_EQ(Int(DLGSEQ24_C_OneShot), 0);
  Send(seq_, 7, 1);
  Play({{130.0f, 0, 0, {H(240102, 3, "0.100000001")}}});
  MOD_ProcFrame frame(seq_);
  ASSERT_TRUE(AI_EvalFunc_FACTFind_C(dlgtest::kOwner));
  EXPECT_EQ(AI_EvalFunc_FACTGetIntAt_C(0), static_cast<i32>(B(3)));
}

// Channel values 2400-2430 and one-shot values 2400-2429 count; 2431 and
// above, below 2400, and one-shot 2430 are dropped.
TEST_F(Sequencer24, ValuesOutsideTheRangesAreDropped) {
  Start24();
  Play({{-1, 350, 2431, {}}, {-1, 351, 2431, {}}, {-1, 352, 2430, {}}, {-1, 350, 2399, {}}, {-1, 352, 2399, {}},
        {-1, 350, 2500, {}}, {-1, 352, 2460, {}}});
  for (u32 at : {DLGSEQ24_C_Entered, DLGSEQ24_C_Inside, DLGSEQ24_C_OneShot, DLGSEQ24_C_Said})
    EXPECT_EQ(Int(at), 0) << at;
  Play({{-1, 350, 2430, {}}, {-1, 352, 2429, {}}});
  EXPECT_EQ(Int(DLGSEQ24_C_Entered), static_cast<i32>(B(30)));
  EXPECT_EQ(Int(DLGSEQ24_C_Inside), static_cast<i32>(B(30)));
  EXPECT_EQ(Int(DLGSEQ24_C_OneShot), static_cast<i32>(B(29)));
}

// A store with said 27 set and one-shot 17 not come marks said 22: the
// scene answers ready. Restored with the resume pending, the first handler
// run places the companion at R64 (one-shot 17's action) and the answer
// becomes 0; a later store leaves it 0.
TEST_F(Sequencer24, ReadyFromAStoreUntilTheResume) {
  Start24({{"ul_Said", {B(27)}}});
  EXPECT_EQ(Ready(), 0);
  Send(seq_, 7, 1);
  Step();
  EXPECT_EQ(Ready(), 1);
  At(300.0f);
  Start24({{"b_ResumePending", {1}}});
  EXPECT_EQ(Ready(), 1);
  Play({{-1, 0, 0, {Release(), PlaceR(64), Order("SetCombatEnabled", "1")}}, {-1, 0, 0, {}}});
  EXPECT_EQ(Ready(), 0);
  EXPECT_EQ(Int(DLGSEQ24_C_OneShot), static_cast<i32>(B(17)));
  EXPECT_EQ(Int(DLGSEQ24_C_ResumePending), 0);
  Send(seq_, 7, 1);
  Step();
  EXPECT_EQ(Ready(), 0);

  // One-shot 17 come before the store: nothing to resume.
  AI_FactoryReset(1);
  Start24({{"ul_Said", {B(27)}}, {"ul_OneShot", {B(17)}}});
  Send(seq_, 7, 1);
  Step();
  EXPECT_EQ(Ready(), 0);
  // Without an owner key the store marks nothing.
  AI_FactoryReset(1);
  Start24({{"ul_Said", {B(27)}}, {"ul_OwnerKey", {0xFFFFFFFFu}}});
  Send(seq_, 7, 1);
  Step();
  EXPECT_EQ(Ready(), 0);
  i32 out = -1;
  DialogueSequencer_24_IsReady(nullptr, &out);
  EXPECT_EQ(out, 0);
}

// A store with said 28 set and one-shot 14 not come: after the restore the
// companion is placed at the hub object of key 2425 and walks to it with
// one-shot 14's line; without that object the mark stays.
TEST_F(Sequencer24, ResumeOfOneShotFourteen) {
  Start24({{"ul_Said", {B(28)}}});
  Send(seq_, 7, 1);
  Step();
  EXPECT_EQ(Ready(), 0);
  EXPECT_TRUE(Bit(DLGSEQ24_C_Said, 0));
  Start24({{"b_ResumePending", {1}}});
  OBJ_tdst_GameObject* x = Loose();
  HubHolds(2425, x);
  Play({{-1, 0, 0,
         {Release(), Order("GoToPosition", W(x)), Release(), Order("GoToObject", W(x)), C(240303, 6, "1")}}});
  EXPECT_FALSE(Bit(DLGSEQ24_C_Said, 0));
  EXPECT_EQ(Int(DLGSEQ24_C_OneShot), static_cast<i32>(B(14)));

  AI_FactoryReset(1);
  Start24({{"ul_Said", {B(28) | B(0)}}, {"b_ResumePending", {1}}});
  Play({{-1, 0, 0, {}}});
  EXPECT_TRUE(Bit(DLGSEQ24_C_Said, 0));
  EXPECT_EQ(Int(DLGSEQ24_C_OneShot), 0);
  EXPECT_EQ(Int(DLGSEQ24_C_ResumePending), 0);
}

// One-shot 8's phase: 60 s after it the reminder when neither one-shot 9
// nor 10 came; once one came the phase stays and says nothing.
TEST_F(Sequencer24, OneShotEightsReminder) {
  Start24();
  Play({{100.0f, 352, 2408, {}}, {159.9f, 0, 0, {}}, {160.0f, 0, 0, {C(240202, 9, "0.100000001")}},
        {200.0f, 0, 0, {}}});
  EXPECT_EQ(Int(DLGSEQ24_C_RunningOneShot), 0);
  Play({{-1, 352, 2408, {}}});
  EXPECT_EQ(Int(DLGSEQ24_C_RunningOneShot), 0);

  AI_FactoryReset(1);
  Start24();
  Play({{100.0f, 352, 2408, {}},
        {-1, 352, 2409, {C(240202, 10, "5"), Release(), GoToR(68)}},
        {160.0f, 0, 0, {}}});
  EXPECT_EQ(Int(DLGSEQ24_C_RunningOneShot), static_cast<i32>(B(8)));
}

// Channels 13-15 and their phases: 13 places the companion at R100 unless
// one-shot 12 came, walks her to R80 and speaks, with a line 20 s later
// unless channel 14 stopped it; 15 walks her to R88 and, inside, after
// one-shots 26 and 13, hands her to the hub object of key 2414 once.
TEST_F(Sequencer24, ChannelsThirteenToFifteen) {
  Start24();
  Play({{100.0f, 350, 2413,
         {Release(), PlaceR(100), Release(), GoToR(80), C(240302, 2, "1.5"), H(240302, 4, "0.100000001")}},
        {119.9f, 0, 0, {}},
        {120.0f, 0, 0, {C(240302, 3, "0.100000001")}}});
  EXPECT_EQ(Int(DLGSEQ24_C_OneShot), static_cast<i32>(B(12)));
  AI_FactoryReset(1);
  Start24({{"ul_OneShot", {B(12)}}});
  Play({{100.0f, 350, 2413, {Release(), GoToR(80), C(240302, 2, "1.5"), H(240302, 4, "0.100000001")}},
        {-1, 350, 2414, {}},
        {120.0f, 0, 0, {}}});
  EXPECT_EQ(Int(DLGSEQ24_C_Running), 0);

  OBJ_tdst_GameObject* x = Loose();
  Play({{-1, 350, 2415, {Release(), GoToR(88)}}, {-1, 352, 2426, {}}, {-1, 352, 2413, {}}, {-1, 0, 0, {}}});
  HubHolds(2414, x);
  Play({{-1, 0, 0, {Release(), Order("ProcessInteraction", W(x)), C(240303, 0, "1")}}, {-1, 0, 0, {}}});
  EXPECT_EQ(Int(DLGSEQ24_C_Running), 0);
  EXPECT_TRUE(Bit(DLGSEQ24_C_Said, 28));
}

// The other channels and one-shots by script.
TEST_F(Sequencer24, ChannelsAndOneShotsByScript) {
  Start24();
  CompanionWithVars();
  MOD_SetInt(companion_->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(), 1604, 7);
  OBJ_tdst_GameObject* two = Loose();
  OBJ_tdst_GameObject* twelve = Loose();
  OBJ_tdst_GameObject* fourteen = Loose();
  HubHolds(2402, two);
  HubHolds(2412, twelve);
  HubHolds(2425, fourteen);
  MOD_SetInt(State(), 236, 0);
  HeroSpeed(1.0f, 0.0f);
  Play({{100.0f, 350, 2400, {Release(), Follow()}},
        {-1, 350, 2408, {C(2, 5, "0.100000001")}},
        {-1, 350, 2409, {C(240202, 15, "0.100000001")}},
        {-1, 350, 2410, {H(240202, 16, "2"), C(240202, 17, "0.100000001")}},
        {-1, 350, 2411, {C(240301, 0, "1"), H(240301, 1, "0.100000001")}},
        {-1, 350, 2412, {C(240302, 0, "3.5")}},
        {-1, 350, 2418, {C(240202, 0, "3.5")}},
        {-1, 350, 2419, {C(240302, 5, "0.100000001")}},
        {-1, 351, 2419, {Release(), Follow()}},
        {-1, 350, 2423, {S(240101, 0, "2.5")}},
        {-1, 350, 2425, {H(450101, 0, "0.100000001")}},
        {-1, 350, 2427, {Release(), Order("GoToPosition", W(two))}},
        {-1, 351, 2428, {Release(), GoToR(104)}},
        {-1, 351, 2417, {Release(), GoToR(112)}},
        {-1, 352, 2401, {}},
        {-1, 352, 2411, {C(240302, 1, "1"), Release(), Order("ProcessInteraction", W(twelve))}},
        {-1, 350, 2411, {Release(), PlaceR(100)}},
        {-1, 350, 2411, {}},
        {-1, 352, 2412, {Release(), GoToR(100)}},
        {-1, 352, 2414, {Release(), Order("GoToObject", W(fourteen)), C(240303, 6, "1")}},
        {-1, 352, 2415, {H(240202, 24, "5")}},
        {-1, 352, 2416, {Release(), Follow()}},
        {-1, 352, 2417, {Release(), PlaceR(64), Order("SetCombatEnabled", "1")}},
        {-1, 352, 2419, {Release(), Follow(), C(240202, 1, "10")}},
        {-1, 352, 2423, {C(240202, 19, "0.100000001")}},
        {-1, 352, 2424, {C(240202, 18, "1")}},
        {-1, 352, 2425, {C(240303, 1, "3"), H(240303, 2, "1")}},
        {-1, 352, 2425, {}},
        {-1, 352, 2427, {H(450101, 1, "0.100000001")}},
        {-1, 352, 2409, {C(240202, 10, "5"), Release(), GoToR(68)}},
        {-1, 352, 2410, {C(240202, 23, "0.600000024")}},
        {-1, 350, 2407, {C(240202, 11, "0.100000001")}},
        {-1, 350, 2407, {}},
        {-1, 352, 2415, {H(240202, 24, "5")}},
        {-1, 350, 2401, {C(240202, 12, "0.100000001")}},
        {-1, 350, 2401, {}},
        {-1, 350, 2405, {}},
        {-1, 350, 2406, {Release(), Follow()}},
        {-1, 350, 2422, {}},
        {-1, 352, 2418, {}},
        {-1, 350, 2422, {H(240102, 6, "0.100000001"), C(240102, 7, "0.600000024")}},
        {-1, 350, 2422, {}},
        {-1, 352, 2408, {}},
        {-1, 350, 2429, {Release(), Follow(), C(240202, 8, "1")}},
        {-1, 350, 2429, {}}});
  EXPECT_EQ(CompanionInt(120), 1);
  EXPECT_EQ(CompanionInt(1604), 0);
  EXPECT_TRUE(Bit(DLGSEQ24_C_Said, 24));
  EXPECT_TRUE(Bit(DLGSEQ24_C_Said, 8));
  Play({{-1, 352, 2422, {}}});
  EXPECT_FALSE(Bit(DLGSEQ24_C_Said, 24));
  // Talk setting 1: the other hero line of one-shot 27; 2: none.
  MOD_SetInt(State(), 236, 1);
  Play({{-1, 352, 2427, {H(450101, 2, "0.100000001")}}});
  MOD_SetInt(State(), 236, 2);
  Play({{-1, 352, 2427, {}}});
}

// Leaves by the hero's direction, channel 16's raise of the hold time, and
// one-shot 21's skipped line.
TEST_F(Sequencer24, LeavesByDirectionAndTheLevelRaise) {
  Start24({{"ul_OneShot", {B(19)}}, {"ul_Entered", {B(27)}}});
  const Strings follow = {Release(), Follow()};
  struct Row {
    float x, y;
    i32 channel;
    Strings calls;
  } rows[] = {
      {1.0f, 0.0f, 1, follow},
      {-1.0f, 0.0f, 1, {Release(), GoToR(96)}},
      {0.0f, 0.0f, 1, {Release(), GoToR(96)}},
      {0.0f, 0.0f, 17, follow},
      {1.0f, 0.0f, 17, {Release(), GoToR(112)}},
      {-1.0f, 0.0f, 19, {Release(), GoToR(80)}},
      {0.0f, 0.0f, 19, follow},
      {1.0f, 0.0f, 28, {Release(), GoToR(104)}},
      {0.0f, 0.0f, 28, follow},
      {0.0f, -1.0f, 21, {}},
      {0.0f, 0.0f, 21, follow},
      {0.0f, -1.0f, 21, {Release(), GoToR(92)}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.channel << " " << r.x << " " << r.y);
    HeroSpeed(r.x, r.y);
    Play({{-1, 351, 2400 + r.channel, r.calls}});
  }
  EXPECT_TRUE(Bit(DLGSEQ24_C_Said, 20));
  EXPECT_TRUE(Bit(DLGSEQ24_C_Said, 8));
  // Channel 1's leave waits while said 19 is set without said 8, and after
  // channel 20; channels 17 and 19 after channel 15.
  SetInt(DLGSEQ24_C_Said, static_cast<i32>(B(19)));
  Play({{-1, 351, 2401, {}}});
  Play({{-1, 350, 2415, {Release(), GoToR(88)}}, {-1, 351, 2417, {}}, {-1, 351, 2419, {}}});
  Play({{-1, 350, 2420, {Release(), GoToR(84)}}, {-1, 351, 2421, {}}});
  SetInt(DLGSEQ24_C_Said, 0);
  Play({{-1, 351, 2401, {}}});

  const float before = MOD_GetFloat(global_->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(), 268);
  EXPECT_LT(before, 5.0f);
  Play({{-1, 350, 2416, {C(240303, 3, "1.5"), Release(), GoToR(104), Order("SetLevelFollow", "1")}}});
  EXPECT_EQ(MOD_GetFloat(global_->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(), 268), 5.0f);

  // One-shot 21 skips the line that plays each time; its own lines once.
  struct Skip {
    u32 said;
    size_t skips;
    Strings calls;
  } skips[] = {
      {0, 1, {S(240102, 8, "1.5"), S(240102, 9, "0.100000001"), Release(), Follow()}},
      {0, 1, {Release(), Follow()}},
      {B(27), 0, {}},
  };
  for (const Skip& k : skips) {
    SetInt(DLGSEQ24_C_Said, static_cast<i32>(k.said));
    Tell(352, 2421);
    Step();
    EXPECT_EQ(calls_.Named("AI_EvalFunc_SNDVoiceSkip_C").size(), k.skips);
    EXPECT_EQ(Calls(), k.calls);
  }
}

// The shutdown stores and makes the companion forget every reference, in
// order; the start-up fills the actor slots and sets the Global flag.
TEST_F(Sequencer24, StartUpAndShutdown) {
  Start24({{"ul_Entered", {0x5}}});
  EXPECT_EQ(MOD_GetObjectWord(Buf(), DLGSEQ24_C_Hero), plat::PtrToWord(player_));
  EXPECT_EQ(MOD_GetObjectWord(Buf(), DLGSEQ24_C_Companion), plat::PtrToWord(companion_));
  ShutDown();
  Step();
  Strings forgot;
  for (i32 k = 0; k < DLGSEQ24_C_NbRefs; ++k) forgot.push_back("Selun_ForgetObject " + W(companion_) + " " + W(refs_[k]));
  EXPECT_EQ(calls_.Named("Selun_ForgetObject"), forgot);
  MOD_ProcFrame frame(seq_);
  ASSERT_TRUE(AI_EvalFunc_FACTFind_C(dlgtest::kOwner));
  EXPECT_EQ(AI_EvalFunc_FACTGetIntAt_C(0), 0x5);
}

}  // namespace

}  // namespace dialogue_sequencer_24_test

namespace dialogue_sequencer_24_test {

namespace {

// The restore procedure reads the slots back: a time of 0.0 stays 0.0, any
// other keeps its elapsed part; the counters are not stored.
TEST_F(Sequencer24, RestoreKeepsElapsedTimes) {
  Start24({{"ul_Said", {B(27)}}, {"ul_Entered", {B(3)}}, {"f_PhaseTime", {aitool::FloatWord(97.0f)}}});
  At(100.0f);
  Send(seq_, 7, 1);
  Step();
  SetInt(DLGSEQ24_C_Said, 0);
  SetInt(DLGSEQ24_C_Entered, 0);
  SetInt(DLGSEQ24_C_Ch2Count, 4);
  MOD_SetFloat(Buf(), DLGSEQ24_C_StoredTime, 5.0f);
  At(200.0f);
  DialogueSequencer_24_RestoreState(seq_);
  EXPECT_EQ(Int(DLGSEQ24_C_Said), static_cast<i32>(B(27) | B(22)));
  EXPECT_EQ(Int(DLGSEQ24_C_Entered), static_cast<i32>(B(3)));
  EXPECT_EQ(Int(DLGSEQ24_C_Ch2Count), 4);
  EXPECT_EQ(MOD_GetFloat(Buf(), DLGSEQ24_C_PhaseTime), 197.0f);
  EXPECT_EQ(MOD_GetFloat(Buf(), DLGSEQ24_C_StoredTime), 0.0f);
}

}  // namespace

}  // namespace dialogue_sequencer_24_test

namespace dialogue_sequencer_24_test {

namespace {

// The procedures refuse channel and one-shot numbers outside their tables.
TEST_F(Sequencer24, NumbersOutsideTheTables) {
  Start24();
  for (i32 n : {-1, 31, 32}) {
    DialogueSequencer_24_ChannelSwitch(seq_, n, 1);
    DialogueSequencer_24_ChannelSwitch(seq_, n, 0);
    DialogueSequencer_24_OneShot(seq_, n);
  }
  DialogueSequencer_24_OneShot(seq_, 30);
  EXPECT_EQ(Calls(), Strings{});
  EXPECT_EQ(Int(DLGSEQ24_C_Said), 0);
}

}  // namespace

}  // namespace dialogue_sequencer_24_test
