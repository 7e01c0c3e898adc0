// The hint zones: activation by message 110, the hero inside the volume,
// the simple hint functions' requests and ends, and the lessons: their
// voices, counts and timed windows.
#include <memory>

#include "engine/vcr/vcr.h"
#include "models/companion/selun/selun.h"
#include "models/level/hint_world.h"

namespace hint_zone_test {

namespace {

using hinttest::Strings;
using hinttest::W;
using namespace hintzone;

constexpr u32 kHint55 = 0x0B0047A8u, kHint38 = 0x0B00467Au, kHint57Or58 = 0x0B0047D9u, kRewind = 0x0B00477Bu,
              kAnswers = 0x0B0047BBu, kPowerFight = 0x0B0047BDu, kActionPair = 0x0B0047F4u, kTimed70 = 0x8A0005B6u;
constexpr u32 kAlliedModel = 0x3300068Eu;
constexpr u32 kAlliedVars = 0x6E000930u, kAlliedInstance = 0x6E000931u;
// The enemy model the target lessons wait for: the soldier, with its own
// variables (its two state ints at 1236 and 1240 among them).
constexpr u32 kEnemyModel = 0x320007AFu, kEnemyVars = 0x6E000932u, kEnemyInstance = 0x6E000933u;

class HintZone : public hinttest::HintWorld {
 protected:
  void SetUp() override {
    HintWorld::SetUp();
    // An actor model the actor models answer for through a procedure of
    // their own (the companion's kind), and the soldiers' model.
    auto base = extraWriter_;
    extraWriter_ = [base](bigtool::BigFileBuilder& b) {
      base(b);
      std::string error;
      aitool::Vars v;
      EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(SELUN_gst_Model, {}), &v, &error)) << error;
      b.AddFile(kAlliedVars, aitool::VarsFile(v));
      b.AddFile(kAlliedModel, aitool::ModelFile({{kAlliedVars, ".ova"}}));
      b.AddFile(kAlliedInstance, aitool::InstanceFile(kAlliedModel, 0));
      aitool::Vars e;
      EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(SANDMAN_gst_Model, {}), &e, &error)) << error;
      b.AddFile(kEnemyVars, aitool::VarsFile(e));
      b.AddFile(kEnemyModel, aitool::ModelFile({{kEnemyVars, ".ova"}}));
      b.AddFile(kEnemyInstance, aitool::InstanceFile(kEnemyModel, 0));
    };
    LoadHints();
    HeroAt(0.0f, 0.0f, 0.0f);
    recorder_ = std::make_unique<VCR_tdst_Recorder>();
    saved_ = VCR_gpst_Recorder;
    VCR_gpst_Recorder = recorder_.get();
  }
  void TearDown() override {
    VCR_gpst_Recorder = saved_;
    HintWorld::TearDown();
  }
  // The hint the manager served in the last frame (-1 none).
  i32 Served() { return Mgr(hintmgr::kLastRequest); }
  // This frame's winning request, read before the manager's next frame.
  i32 Requested() { return Mgr(hintmgr::kRequestedHint); }
  bool Waiting(OBJ_tdst_GameObject* z) { return TrackFn(z, 1) == Function(HINTZONE_C_Wait); }
  bool Running(OBJ_tdst_GameObject* z, u32 key) { return TrackFn(z, 1) == Function(key); }
  void Teaching(bool on) {
    HeroAttacked(on);
    MOD_SetInt(VarsOf(fighters_), 300, 1);
    SetHero(hinthero::kCombatHints, 1);
  }
  // n enemies of the registry (in its column 1) of the answering model, or
  // soldiers.
  std::vector<OBJ_tdst_GameObject*> Enemies(i32 n, u32 instance = kAlliedInstance) {
    std::vector<OBJ_tdst_GameObject*> out;
    u8* v = VarsOf(registry_);
    MOD_SetInt(v, 224, n);
    for (i32 i = 0; i < n; ++i) {
      OBJ_tdst_GameObject* e = Loose();
      e->ul_IdentityFlags |= OBJ_C_IdentityFlag_AI;
      e->pst_Behaviour->pst_AIInstance = OwnInstance(instance);
      MOD_SetObjectWord(v, 856 + 8 + 4 * static_cast<u32>(i + 50), plat::PtrToWord(e));
      out.push_back(e);
    }
    return out;
  }

  std::unique_ptr<VCR_tdst_Recorder> recorder_;
  VCR_tdst_Recorder* saved_ = nullptr;
};

TEST_F(HintZone, WithoutMessage110AZoneNeverStarts) {
  OBJ_tdst_GameObject* z = Zone(0, kHint55);
  For(0.5f);
  EXPECT_TRUE(Waiting(z));
  EXPECT_EQ(Served(), -1);
  // Activated with the hero inside: it starts and requests its hint.
  Activate(z);
  For(0.1f);
  EXPECT_TRUE(Running(z, kHint55));
  EXPECT_EQ(ZoneInt(z, kActivated), 1);
  EXPECT_EQ(Served(), 55);
  // The hero leaves: back to waiting, the hint ends.
  HeroAt(5.0f, 0.0f, 0.0f);
  For(0.1f);
  EXPECT_TRUE(Waiting(z));
  EXPECT_EQ(Served(), -1);
}

TEST_F(HintZone, WithoutTheVolumeAFunctionStartsAtActivationAndRestarts) {
  HeroAt(5.0f, 0.0f, 0.0f);
  OBJ_tdst_GameObject* z = Zone(0, kHint55, 0);
  OBJ_tdst_GameObject* asking = Zone(1, kHint55, 1);
  Activate(z);
  Activate(asking);
  // The one without the volume starts, requests, finds the hero outside,
  // waits, and starts again the next frame; the other one never starts.
  i32 running = 0, waiting = 0, requested = 0;
  bool last = false;
  for (i32 f = 0; f < 8; ++f) {
    Frame();
    const bool now = Running(z, kHint55);
    if (f >= 2) {
      EXPECT_NE(now, last) << f;
      (now ? running : waiting) += 1;
    }
    last = now;
    if (Requested() == 55) ++requested;
    EXPECT_TRUE(Waiting(asking)) << f;
  }
  EXPECT_EQ(running, 3);
  EXPECT_EQ(waiting, 3);
  EXPECT_GE(requested, 3);
  // A timed function needs no volume: hint 70 from 0.5 s to 8 s.
  OBJ_tdst_GameObject* timed = Zone(2, kTimed70, 0);
  Activate(timed);
  For(0.1f);
  EXPECT_TRUE(Running(timed, kTimed70));
  For(0.5f);
  EXPECT_EQ(Served(), 70);
  For(7.5f);
  EXPECT_NE(Served(), 70);
  EXPECT_TRUE(Running(timed, kTimed70));
}

TEST_F(HintZone, HintThirtyEightFollowsBehaviourEightOutsideTheVolume) {
  OBJ_tdst_GameObject* z = Zone(0, kHint38);
  Activate(z);
  HeroIn(8, 0);
  For(0.2f);
  EXPECT_EQ(Served(), 38);
  EXPECT_EQ(Count(0), 0);
  HeroAt(5.0f, 0.0f, 0.0f);
  For(0.5f);
  EXPECT_TRUE(Running(z, kHint38));
  EXPECT_EQ(Served(), 38);
  HeroIn(3, 0);
  For(0.1f);
  EXPECT_TRUE(Waiting(z));
}

TEST_F(HintZone, HintFiftySevenOrFiftyEightBySightOnly) {
  OBJ_tdst_GameObject* z = Zone(0, kHint57Or58);
  Activate(z);
  HeroIn(7, 1070);
  const struct {
    MATH_tdst_Vector sight;
    i32 hint;
  } cases[] = {{{1.0f, 0.0f, 0.0f}, 58}, {{-1.0f, 0.0f, 0.0f}, 57}, {{0.0f, 1.0f, 0.0f}, 57},
               {{0.6f, -0.8f, 0.0f}, 58}};
  for (const auto& c : cases) {
    const MATH_tdst_Vector up{0.0f, 0.0f, 1.0f};
    AI_EvalFunc_OBJOrientBySight_C(player_, &c.sight, &up);
    MATH_tdst_Vector s{};
    AI_EvalFunc_OBJGetSight_C(player_, &s);
    ASSERT_EQ(s.x > 0.0f, c.hint == 58);
    For(0.1f);
    EXPECT_EQ(Requested(), c.hint) << c.sight.x << " " << c.sight.y;
  }
}

TEST_F(HintZone, TheAnswerLessonSpeaksThreeLinesAndKeepsRequesting) {
  OBJ_tdst_GameObject* z = Zone(0, kAnswers, 0);
  Activate(z);
  Teaching(true);
  SetHero(hinthero::kPowerOn, 1);
  const std::vector<OBJ_tdst_GameObject*> enemies = Enemies(2, kEnemyInstance);
  // The answer the lesson waits for: a soldier in interaction state 2.
  const auto fighting = [&](bool on) {
    for (OBJ_tdst_GameObject* e : enemies) enemytest::SetInteractionState(e, on ? 2 : 0);
  };
  For(0.1f);
  calls_.Clear();
  Strings said;
  // Answered and not in turn: each answer after a pause is a new counter.
  for (i32 round = 0; round < 5; ++round) {
    fighting(false);
    Frame();
    fighting(true);
    Frame();
    EXPECT_EQ(Requested(), 13) << round;
    for (const std::string& v : Voices()) said.push_back(v);
  }
  auto line = [&](i32 n) {
    return "AI_EvalFunc_SNDPlayVoice_C " + W(companion_) + " 110101 " + std::to_string(n) + " 0 0.100000001";
  };
  EXPECT_EQ(said, (Strings{line(0), line(1), line(2)}));
  EXPECT_EQ(ZoneInt(z, kVoiceLine), 5);
}

TEST_F(HintZone, TheActionPairLessonFirstAfterTenSecondsThenFiveInThirty) {
  OBJ_tdst_GameObject* z = Zone(0, kActionPair, 0);
  Activate(z);
  Teaching(true);
  For(0.1f);
  // Served-time of hint 81 in each second from the start of teaching.
  std::vector<i32> shown;
  for (i32 second = 0; second < 75; ++second) {
    i32 n = 0;
    for (i32 f = 0; f < 10; ++f) {
      Frame(0.1f);
      if (Served() == 81) ++n;
    }
    shown.push_back(n);
  }
  auto servedIn = [&](i32 from, i32 to) {
    i32 n = 0;
    for (i32 s = from; s < to; ++s) n += shown[static_cast<size_t>(s)];
    return n;
  };
  EXPECT_EQ(servedIn(0, 9), 0);
  EXPECT_GT(servedIn(10, 12), 0);
  for (i32 start = 0; start + 30 <= 75; start += 5) EXPECT_LE(servedIn(start, start + 30), 52) << start;
  EXPECT_GT(servedIn(40, 45), 0);
  // Two of the actions end the lesson's requests.
  HeroPlays(523);
  Frame();
  HeroPlays(521);
  Frame();
  HeroPlays(0);
  For(40.0f);
  EXPECT_NE(Served(), 81);
  EXPECT_EQ(Mgr(hintmgr::kAction523Count), 1);
  EXPECT_EQ(Mgr(hintmgr::kAction521Count), 1);
}

TEST_F(HintZone, TheRewindLessonAsksForTheRecordedTime) {
  OBJ_tdst_GameObject* z = Zone(0, kRewind, 0);
  Activate(z);
  For(0.1f);
  SetHero(hinthero::kPowerOn, 1);
  SetHero(hinthero::kCharges, 1);
  SetHero(hinthero::kHealth, 0);
  // Dead with a charge: the rewind is offered once 1% is recorded.
  const struct {
    i64 recorded;
    i32 hint;
  } offers[] = {{0, -1}, {VCR_C_MaxRecordedTime / 100 - 1000, -1}, {VCR_C_MaxRecordedTime / 100, 11}};
  for (const auto& o : offers) {
    recorder_->ll_RecordedTime = o.recorded;
    Frame();
    EXPECT_EQ(Requested(), o.hint) << o.recorded;
  }
  // With 1 health left he is alive: no offer.
  SetHero(hinthero::kHealth, 1);
  Frame();
  EXPECT_EQ(Requested(), -1);
  // Alive in a fight on the lesson's map: the companion's remarks need
  // health below 50 and the whole recorded time.
  SetState(hintgs::kCurrentMap, 0x4D0006E2);
  Teaching(true);
  SetHero(hinthero::kHealth, 50);
  recorder_->ll_RecordedTime = VCR_C_MaxRecordedTime;
  calls_.Clear();
  For(0.2f);
  EXPECT_TRUE(Voices().empty());
  EXPECT_EQ(ZoneInt(z, kFlag32), 0);
  SetHero(hinthero::kHealth, 40);
  calls_.Clear();
  recorder_->ll_RecordedTime = VCR_C_MaxRecordedTime - 1;
  For(0.2f);
  EXPECT_TRUE(Voices().empty());
  EXPECT_EQ(ZoneInt(z, kFlag32), 0);
  recorder_->ll_RecordedTime = VCR_C_MaxRecordedTime;
  Frame();
  EXPECT_EQ(Voices(), (Strings{"AI_EvalFunc_SNDPlayVoice_C " + W(companion_) + " 110101 3 0 0.100000001"}));
  EXPECT_EQ(ZoneInt(z, kFlag32), 1);
  For(5.1f);
  EXPECT_EQ(Voices(), (Strings{"AI_EvalFunc_SNDPlayVoice_C " + W(companion_) + " 110101 4 0 0.100000001"}));
  EXPECT_EQ(ZoneInt(z, kFlag32), 2);
  // Both hints used up: the lesson ends.
  SetCount(11, 0);
  SetCount(12, 0);
  Frame();
  EXPECT_EQ(TrackFn(z, 1), nullptr);
}

TEST_F(HintZone, ThePowerFightLessonEndsAtOnceWithoutShowings) {
  OBJ_tdst_GameObject* z = Zone(0, kPowerFight, 0);
  Activate(z);
  SetCount(14, 0);
  MOD_SetInt(VarsOf(fighters_), 1800, 3);
  For(0.1f);
  EXPECT_EQ(TrackFn(z, 1), nullptr);
  EXPECT_EQ(ZoneInt(z, kStarted), 0);
  EXPECT_TRUE(calls_.Named("ActorModels_GetInteractionFlag").empty());
  // With showings left each change of the fighters' count uses one; the
  // one that leaves two plays the lesson's sound once.
  OBJ_tdst_GameObject* again = Zone(1, kPowerFight, 0);
  SetCount(14, 3);
  Activate(again);
  calls_.Clear();
  For(0.2f);
  EXPECT_EQ(ZoneInt(again, kStarted), 3);
  EXPECT_EQ(Count(14), 0);
  EXPECT_EQ(TrackFn(again, 1), nullptr);
  EXPECT_EQ(Voices(), (Strings{"AI_EvalFunc_SNDVoicePlayEvent_C " + W(again) + " 0xF00B0003 0 0.100000001"}));
}

TEST_F(HintZone, SimpleHintsFollowTheHerosBehaviourAndAction) {
  const struct {
    u32 function;
    i32 behaviour, action, hint;
  } cases[] = {
      {0x0B004649u, 0, 0, 30},     {0x0B004670u, 0, 0, 36},    {0x0B004670u, 7, 1070, -1},
      {0x0B004675u, 8, 0, 37},     {0x0B004675u, 0, 0, -1},    {0x0B00468Cu, 0, 0, 41},
      {0x0B00468Cu, 9, 1091, -1},  {0x0B00468Fu, 9, 1091, 42}, {0x0B00469Bu, 5, 1052, 45},
      {0x0B00469Bu, 5, 1000, -1},  {0x8A0005B4u, 3, 1501, 90}, {0x8A0005B4u, 3, 0, -1},
      {0x8A0005B5u, 9, 1092, 89},  {0x0B004659u, 0, 0, 32},    {0x0B0047D4u, 7, 1071, 56},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.function << std::dec << " " << c.behaviour << "/" << c.action);
    HeroIn(c.behaviour, c.action);
    OBJ_tdst_GameObject* z = Zone(0, c.function);
    SetZone(z, kActivated, 1);
    For(0.06f);
    EXPECT_EQ(Requested(), c.hint);
  }
  // The zones of hints 36 and 37 clear hint 0's count while they run.
  EXPECT_EQ(Count(0), 0);
  EXPECT_EQ(Count(6), 0);
}

TEST_F(HintZone, HintFiftyIsShownOnceThenTheZoneNeedsANewMessage) {
  OBJ_tdst_GameObject* z = Zone(0, 0x0B0046C8u);
  Activate(z);
  For(0.2f);
  EXPECT_EQ(ZoneInt(z, kActivated), 0);
  EXPECT_TRUE(Waiting(z));
  // Hint 50 keeps the screen its five seconds.
  EXPECT_EQ(Mgr(hintmgr::kShownHint), 50);
  For(4.0f);
  EXPECT_EQ(Mgr(hintmgr::kShownHint), 50);
  For(1.2f);
  EXPECT_EQ(Mgr(hintmgr::kShownHint), -1);
  Activate(z);
  For(0.1f);
  EXPECT_EQ(Served(), 50);
}

TEST_F(HintZone, TimedHintsSixtyFiveThenSixtySixThenTheEnd) {
  OBJ_tdst_GameObject* z = Zone(0, 0x8A0005B8u, 0);
  HeroAt(9.0f, 0.0f, 0.0f);
  Activate(z);
  For(0.1f);
  EXPECT_EQ(Served(), 65);
  For(7.8f);
  EXPECT_EQ(Served(), 65);
  For(0.2f);
  EXPECT_EQ(Served(), 66);
  For(7.8f);
  EXPECT_EQ(Served(), 66);
  EXPECT_NE(TrackFn(z, 1), nullptr);
  For(0.2f);
  EXPECT_EQ(TrackFn(z, 1), nullptr);
  EXPECT_EQ(Served(), -1);
}

TEST_F(HintZone, TheFightLessonChoosesByTheFightAndItsSwitches) {
  for (i32 i = 0; i < 28; ++i) SetCount(i, 9);
  OBJ_tdst_GameObject* z = Zone(0, 0x0B0047E6u, 0);
  Activate(z);
  const struct {
    i32 behaviour, engaged, hints, seen, timed, hint;
  } cases[] = {
      {0, 0, 1, 1, 0, 3}, {0, 0, 1, 0, 0, -1}, {0, 1, 0, 0, 0, 1},
      {0, 1, 1, 0, 0, 2}, {5, 0, 1, 1, 0, -1}, {5, 1, 1, 0, 0, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.behaviour << " " << c.engaged << " " << c.hints << " " << c.seen);
    HeroIn(c.behaviour, 0);
    Teaching(c.engaged != 0);
    SetHero(hinthero::kCombatHints, c.hints);
    SetMgr(hintmgr::kFightLessonTimed, c.timed);
    For(0.06f, [&] { SetMgr(hintmgr::kCombatSeen, c.seen); });
    EXPECT_EQ(Requested(), c.hint);
  }
  // Timed: hint 5 for 8 s, hint 2 until 16 s, then the cycle again.
  SetMgr(hintmgr::kFightLessonTimed, 1);
  For(0.1f);
  EXPECT_EQ(Requested(), 5);
  For(7.8f);
  EXPECT_EQ(Requested(), 5);
  For(0.2f);
  EXPECT_EQ(Requested(), 2);
  For(7.8f);
  EXPECT_EQ(Requested(), 2);
  For(0.3f);
  EXPECT_EQ(Requested(), 5);
}

TEST_F(HintZone, TheRewindCountLessonCountsRewoundTime) {
  OBJ_tdst_GameObject* z = Zone(0, 0x8A00060Eu, 0);
  Activate(z);
  SetCount(20, 1);
  For(0.1f);
  EXPECT_EQ(Requested(), 68);
  // Rewinding at the tutorial's stage 3: the count rises once, hint 67
  // follows, while less than ten seconds have been gathered.
  SetState(hintgs::kTutorialStage, 3);
  recorder_->l_State = VCR_C_Rewinding;
  For(2.0f);
  EXPECT_EQ(Count(20), 2);
  EXPECT_EQ(Requested(), 67);
  recorder_->l_State = 0;
  For(7.0f);
  EXPECT_EQ(Requested(), 67);
  EXPECT_EQ(ZoneInt(z, kStarted), 4);
  For(1.2f);
  EXPECT_EQ(Requested(), -1);
  EXPECT_EQ(ZoneInt(z, kStarted), 0);
  EXPECT_EQ(Count(20), 2);
  SetCount(20, 0);
  Frame();
  EXPECT_EQ(TrackFn(z, 1), nullptr);
}

TEST_F(HintZone, ThePowerButtonLessonEndsAfterFourReleases) {
  OBJ_tdst_GameObject* z = Zone(0, 0x0B0047B1u, 0);
  Activate(z);
  SetCount(19, 1);
  Teaching(true);
  SetHero(hinthero::kControl, 1);
  For(0.1f);
  EXPECT_EQ(Requested(), 79);
  Hold(5);
  Frame();
  EXPECT_EQ(Requested(), 80);
  for (i32 release = 1; release <= 4; ++release) {
    SCOPED_TRACE(release);
    INO_gul_Buttons &= ~(1u << 5);
    INO_gul_PrevButtons |= 1u << 5;
    Frame();
    INO_gul_PrevButtons = 0;
    EXPECT_EQ(ZoneInt(z, kFlag28), release);
    if (release == 4) break;
    // Five seconds without hint 79 after a release, then it is back.
    For(4.9f);
    EXPECT_EQ(Requested(), -1);
    For(0.2f);
    EXPECT_EQ(Requested(), 79);
    Hold(5);
    Frame();
  }
  EXPECT_EQ(TrackFn(z, 1), nullptr);
  EXPECT_EQ(Count(19), 1);
}

// Hints 33 to 35: 33 until it has been shown, then 34 while the hero is in
// the first of his two special actions, 35 once after the second one when
// the zone's centre lies more than 2.5 above him, else 33 again.
TEST_F(HintZone, HintsThirtyThreeToThirtyFiveFollowTheHerosActions) {
  OBJ_tdst_GameObject* z = Zone(0, 0x0B004663u);
  z->pst_BV->st_Min.z = -5.0f;
  HeroAt(0.0f, 0.0f, -3.0f);
  Activate(z);
  HeroIn(0, 0);
  For(0.1f);
  EXPECT_EQ(Served(), 33);
  EXPECT_EQ(ZoneInt(z, kStarted), 1);
  // Hint 34 stays on screen at least 5 s, 35 at least 3 s.
  const struct {
    i32 behaviour, action, hint;
    float seconds;
  } steps[] = {{5, 1052, 34, 0.1f}, {0, 0, 33, 5.1f}, {5, 1056, 33, 0.1f}, {0, 0, 35, 0.1f}, {0, 0, 33, 3.1f}};
  for (const auto& c : steps) {
    SCOPED_TRACE(::testing::Message() << c.behaviour << "/" << c.action << " " << c.hint);
    HeroIn(c.behaviour, c.action);
    For(c.seconds);
    EXPECT_EQ(Served(), c.hint);
  }
  // Hint 35 is asked for once; a hero less than 2.5 below the zone's centre
  // never gets it.
  EXPECT_EQ(ZoneInt(z, kFlag20), 0);
  HeroAt(0.0f, 0.0f, -2.0f);
  HeroIn(5, 1056);
  For(0.1f);
  HeroIn(0, 0);
  For(0.1f);
  EXPECT_EQ(Served(), 33);
}

TEST_F(HintZone, HintTenUntilTheHeroHeals) {
  OBJ_tdst_GameObject* z = Zone(0, 0x0B00465Eu);
  Activate(z);
  SetHero(hinthero::kHealthMax, 100);
  SetHero(hinthero::kHealth, 100);
  For(0.1f);
  EXPECT_EQ(Requested(), -1);
  SetHero(hinthero::kHealth, 50);
  For(0.1f);
  EXPECT_EQ(Requested(), 10);
  EXPECT_EQ(Count(10), 3);
  // The healing action: one showing less and the zone is done.
  HeroPlays(379);
  Frame();
  EXPECT_EQ(Count(10), 2);
  EXPECT_EQ(TrackFn(z, 1), nullptr);
}

TEST_F(HintZone, HintSeventyOneInTwentyFiveSecondCyclesOfAFight) {
  OBJ_tdst_GameObject* z = Zone(0, 0x8A000602u, 0);
  Activate(z);
  Teaching(false);
  For(1.0f);
  EXPECT_EQ(Requested(), -1);
  EXPECT_NE(TrackFn(z, 1), nullptr);
  for (i32 i : {1, 2, 3, 4, 21, 22}) EXPECT_EQ(Count(i), 0) << i;
  EXPECT_EQ(Count(5), 3);
  Teaching(true);
  For(0.1f);
  EXPECT_EQ(Requested(), 71);
  For(9.8f);
  EXPECT_EQ(Requested(), 71);
  For(0.2f);
  EXPECT_EQ(Requested(), -1);
  For(15.0f);
  EXPECT_EQ(ZoneInt(z, kFlag20), 1);
  For(0.2f);
  EXPECT_EQ(Requested(), 71);
  // The fight over: the zone is done.
  Teaching(false);
  Frame();
  EXPECT_EQ(TrackFn(z, 1), nullptr);
}

TEST_F(HintZone, TheActionLessonTeachesHintTwentyOneThenFortyNine) {
  OBJ_tdst_GameObject* z = Zone(0, 0x8A000621u, 0);
  Activate(z);
  Teaching(true);
  For(0.1f);
  EXPECT_EQ(Requested(), 21);
  EXPECT_EQ(Mgr(hintmgr::kClearBasicHintsOn), 1);
  for (i32 i = 1; i <= 5; ++i) EXPECT_EQ(Count(i), 0) << i;
  // The action: hint 49 for 1.2 s, then hint 21 no more in this cycle.
  HeroIn(16, 1602);
  Frame();
  EXPECT_EQ(Requested(), 49);
  HeroIn(0, 0);
  For(1.0f);
  EXPECT_EQ(Requested(), 49);
  For(0.3f);
  EXPECT_EQ(Requested(), -1);
  // Each new success of the hero (its variable 520 rising) uses a showing.
  const i32 states[] = {1, 1, 0, 1};
  for (i32 s : states) {
    SetHero(hinthero::kState520, s);
    Frame();
  }
  EXPECT_EQ(Count(21), 1);
  // Twenty-five seconds after the start a new cycle teaches hint 21 again.
  For(24.0f);
  EXPECT_EQ(Requested(), 21);
  SetHero(hinthero::kState520, 0);
  Frame();
  SetHero(hinthero::kState520, 1);
  Frame();
  EXPECT_EQ(Count(21), 0);
  For(0.1f);
  EXPECT_EQ(Requested(), -1);
}

TEST_F(HintZone, TheTargetLessonCyclesAndCountsCaughtEnemies) {
  OBJ_tdst_GameObject* z = Zone(0, 0x8A000620u, 0);
  Activate(z);
  Teaching(true);
  For(0.1f);
  EXPECT_EQ(Requested(), 62);
  For(7.8f);
  EXPECT_EQ(Requested(), 62);
  For(0.2f);
  EXPECT_EQ(Requested(), 22);
  HeroIn(16, 1601);
  Frame();
  EXPECT_EQ(Requested(), 63);
  HeroIn(0, 0);
  For(1.0f);
  EXPECT_EQ(Requested(), 63);
  For(0.3f);
  EXPECT_EQ(Requested(), -1);
  For(7.0f);
  EXPECT_EQ(Requested(), 62);
  // The hero's target caught in the state the lesson waits for: one showing
  // of hint 22 each 2.5 s while it lasts.
  OBJ_tdst_GameObject* enemy = Loose();
  enemy->ul_IdentityFlags |= OBJ_C_IdentityFlag_AI;
  enemy->pst_Behaviour->pst_AIInstance = OwnInstance(kEnemyInstance);
  MOD_SetInt(VarsOf(enemy), 1236, 158);
  MOD_SetInt(VarsOf(enemy), 1240, 3);
  SetHero(hinthero::kTarget, static_cast<i32>(plat::PtrToWord(enemy)));
  SetHero(hinthero::kState520, 1);
  For(0.1f);
  EXPECT_EQ(Count(22), 3);
  MOD_SetInt(VarsOf(enemy), 1240, 4);
  For(0.1f);
  EXPECT_EQ(Count(22), 2);
  For(2.3f);
  EXPECT_EQ(Count(22), 2);
  For(0.2f);
  EXPECT_EQ(Count(22), 1);
}

TEST_F(HintZone, HintSeventyFourOutlivesTheVolumeByOneAndAHalfSeconds) {
  OBJ_tdst_GameObject* z = Zone(0, 0x0B0047B6u);
  Activate(z);
  For(0.1f);
  EXPECT_EQ(Requested(), 74);
  // Outside: still requested for 1.5 s, then back to waiting.
  HeroAt(5.0f, 0.0f, 0.0f);
  For(1.4f);
  EXPECT_EQ(Requested(), 74);
  EXPECT_TRUE(Running(z, 0x0B0047B6u));
  For(0.2f);
  EXPECT_TRUE(Waiting(z));
  // Inside again, the hero's action 2501 ends the zone 1.5 s later.
  HeroAt(0.0f, 0.0f, 0.0f);
  For(0.1f);
  HeroIn(25, 2501);
  For(1.4f);
  EXPECT_TRUE(Running(z, 0x0B0047B6u));
  For(0.2f);
  EXPECT_EQ(TrackFn(z, 1), nullptr);
}

TEST_F(HintZone, HintTwentyEightThenTwentyNineInTheAction) {
  OBJ_tdst_GameObject* z = Zone(0, 0x0B00463Eu);
  Activate(z);
  HeroPlays(42);
  Frame();
  Frame();
  // Not served yet: hint 28 first, whatever the action.
  EXPECT_EQ(Requested(), 28);
  EXPECT_EQ(ZoneInt(z, kStarted), 0);
  For(0.1f);
  EXPECT_EQ(ZoneInt(z, kStarted), 1);
  EXPECT_EQ(Requested(), 29);
  HeroPlays(41);
  Frame();
  EXPECT_EQ(Requested(), 28);
}

}  // namespace

}  // namespace hint_zone_test
