// The hint conditions on the hero's state and fights, and the manager's own
// hero-state hints.
#include <cstddef>

#include "models/hero/tarvek/tarvek.h"
#include "models/level/hint_world.h"

namespace hint_conditions_test {

namespace {

using hinttest::Strings;
using hinttest::W;
using namespace hintmgr;

class HintConditions : public hinttest::HintWorld {
 protected:
  void SetUp() override {
    HintWorld::SetUp();
    LoadHints();
  }
  i32 Ask(void (*test)(OBJ_tdst_GameObject*, i32*)) {
    i32 out = -100;
    test(manager_, &out);
    return out;
  }
  void Engaged(i32 engaged, i32 flag300) {
    HeroAttacked(engaged != 0);
    MOD_SetInt(VarsOf(fighters_), 300, flag300);
  }
};

TEST_F(HintConditions, HealthIsPartialOnlyBetweenZeroAndTheMaximum) {
  const struct {
    i32 health, max, out;
  } cases[] = {{100, 100, 1}, {0, 100, 1}, {-3, 100, 1}, {1, 100, 0}, {99, 100, 0}, {120, 100, 1}};
  for (const auto& c : cases) {
    SetHero(hinthero::kHealth, c.health);
    SetHero(hinthero::kHealthMax, c.max);
    EXPECT_EQ(Ask(Hint_IsHeroHealthNotPartial), c.out) << c.health << "/" << c.max;
  }
}

TEST_F(HintConditions, BehaviourAndActionTests) {
  using Test = void (*)(OBJ_tdst_GameObject*, i32*);
  const struct {
    Test test;
    i32 behaviour, action, out;
  } cases[] = {
      {Hint_IsHeroAction1042, 4, 1042, 1},      {Hint_IsHeroAction1042, 5, 1042, 0},
      {Hint_GetHeroBehaviour5Kind, 5, 1052, 1}, {Hint_GetHeroBehaviour5Kind, 5, 1056, 2},
      {Hint_GetHeroBehaviour5Kind, 5, 1053, 0}, {Hint_GetHeroBehaviour5Kind, 6, 1056, 0},
      {Hint_IsHeroAction1091, 9, 1091, 1},      {Hint_IsHeroAction1092, 9, 1092, 1},
      {Hint_IsHeroAction1093, 9, 1093, 1},      {Hint_IsHeroAction1093, 9, 1092, 0},
      {Hint_IsHeroAction1501, 3, 1501, 1},      {Hint_IsHeroAction1501, 3, 1502, 0},
      {Hint_IsHeroAction1601To1603, 16, 1601, 1}, {Hint_IsHeroAction1601To1603, 16, 1603, 1},
      {Hint_IsHeroAction1601To1603, 16, 1604, 0}, {Hint_IsHeroAction1601To1603, 15, 1602, 0},
      {Hint_IsHeroAction1803To1806, 18, 1803, 1}, {Hint_IsHeroAction1803To1806, 18, 1806, 1},
      {Hint_IsHeroAction1803To1806, 18, 1802, 0}, {Hint_IsHeroAction2501, 25, 2501, 1},
      {Hint_IsHeroBehaviour8, 8, 0, 1},         {Hint_IsHeroBehaviour8, 9, 0, 0},
      {Hint_GetHeroBehaviour7Kind, 7, 1071, 0}, {Hint_GetHeroBehaviour7Kind, 7, 1070, 1},
      {Hint_GetHeroBehaviour7Kind, 6, 1070, 0},
  };
  for (const auto& c : cases) {
    HeroIn(c.behaviour, c.action);
    EXPECT_EQ(Ask(c.test), c.out) << c.behaviour << "/" << c.action;
  }
  // Behaviour 7: the flag at 1136 gives 2, the hero's mode of kind 2 (his
  // queued command 2 while he has the control) gives 3; with action 1071
  // neither counts.
  SetHero(hinthero::kFlag1136, 1);
  HeroIn(7, 1070);
  const struct {
    i32 control, queued, out;
  } modes[] = {{1, 2, 3}, {0, 2, 2}, {1, 1, 2}, {1, 5, 2}, {1, 0, 2}};
  for (const auto& m : modes) {
    SCOPED_TRACE(m.control * 10 + m.queued);
    SetHero(offsetof(Tarvek_tdst_Vars, b_InputEnabled), m.control);
    SetHero(offsetof(Tarvek_tdst_Vars, i_QueuedCommand), m.queued);
    EXPECT_EQ(Ask(Hint_GetHeroBehaviour7Kind), m.out);
  }
  SetHero(offsetof(Tarvek_tdst_Vars, i_QueuedCommand), 2);
  HeroIn(7, 1071);
  EXPECT_EQ(Ask(Hint_GetHeroBehaviour7Kind), 0);
}

// The hero's mode kind: his queued command equals the kind (any command for
// kind 5), and only while he has the control.
TEST_F(HintConditions, TheHerosModeKind) {
  const struct {
    i32 control, queued, kind, out;
  } cases[] = {{1, 2, 2, 1}, {1, 3, 2, 0}, {0, 2, 2, 0}, {1, 3, 5, 1}, {1, 0, 5, 0}, {0, 3, 5, 0}, {1, 5, 5, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.control) + " " + std::to_string(c.queued) + " " + std::to_string(c.kind));
    SetHero(offsetof(Tarvek_tdst_Vars, b_InputEnabled), c.control);
    SetHero(offsetof(Tarvek_tdst_Vars, i_QueuedCommand), c.queued);
    i32 out = -1;
    Tarvek_IsInModeKind(player_, &out, c.kind);
    EXPECT_EQ(out, c.out);
  }
}

TEST_F(HintConditions, ResourcesAndAnimationActions) {
  const struct {
    i32 charges, max, power, full;
  } cases[] = {{3, 3, 6, 1}, {2, 3, 6, 0}, {3, 3, 5, 0}, {0, 0, 0, 1}};
  for (const auto& c : cases) {
    SetHero(hinthero::kCharges, c.charges);
    SetHero(hinthero::kChargeMax, c.max);
    SetHero(hinthero::kPower, c.power);
    EXPECT_EQ(Ask(Hint_AreHeroResourcesFull), c.full) << c.charges << " " << c.max << " " << c.power;
    EXPECT_EQ(Ask(Hint_GetHeroChargeCount), c.charges);
    EXPECT_EQ(Ask(Hint_GetHeroChargeMax), c.max);
    EXPECT_EQ(Ask(Hint_GetHeroPowerCount), c.power);
  }
  const struct {
    i32 action, is42, is382;
  } anims[] = {{42, 1, 0}, {382, 0, 1}, {383, 0, 1}, {384, 0, 0}};
  for (const auto& a : anims) {
    HeroPlays(a.action);
    EXPECT_EQ(Ask(Hint_IsHeroAnimAction42), a.is42) << a.action;
    EXPECT_EQ(Ask(Hint_IsHeroInAction382Or383), a.is382) << a.action;
  }
}

TEST_F(HintConditions, AnUndecidedFightCountsAsAFightAndIsAskedAgain) {
  Engaged(1, 0);
  SetHero(hinthero::kCombatHints, 1);
  EXPECT_EQ(Ask(Hint_IsHeroInCombat), -1);
  EXPECT_EQ(Ask(Hint_Manager_IsTeachTime), 1);
  EXPECT_EQ(calls_.Named("ActorList_HasAttackedTarget").size(), 2u);
  EXPECT_EQ(calls_.Named("ActorList_HasAttackedTarget")[0],
            "ActorList_HasAttackedTarget " + W(fighters_) + " " + W(player_));
  // Decided: the rest of the frame asks no more.
  Engaged(1, 1);
  EXPECT_EQ(Ask(Hint_IsHeroInCombat), 1);
  EXPECT_EQ(Ask(Hint_IsHeroInCombat), 1);
  EXPECT_EQ(calls_.Named("ActorList_HasAttackedTarget").size(), 3u);
  EXPECT_EQ(Mgr(kCombatSeen), 1);
  // The teach time of this frame stays as first found.
  Engaged(0, 0);
  EXPECT_EQ(Ask(Hint_Manager_IsTeachTime), 1);
  // Without the hero's switch the combat hints are off, and a seen fight is
  // forgotten.
  SetHero(hinthero::kCombatHints, 0);
  EXPECT_EQ(Ask(Hint_IsCombatHintEnabled), 0);
  EXPECT_EQ(Mgr(kCombatSeen), 0);
}

// Without an attack on the hero the fighters' flag alone makes no fight.
TEST_F(HintConditions, TheFlagWithoutAnAttackIsNoFight) {
  Engaged(0, 1);
  EXPECT_EQ(Ask(Hint_IsHeroInCombat), 0);
  EXPECT_EQ(Mgr(kCombatSeen), 0);
}

TEST_F(HintConditions, StrikesAndHitsAreCountedOncePerStart) {
  Engaged(1, 1);
  const struct {
    i32 action, hitting, strikes, hits;
  } frames[] = {{1120, 0, 1, 0}, {1121, 1, 1, 1}, {1000, 1, 1, 1}, {1121, 0, 2, 1}, {1000, 5, 2, 2}};
  for (const auto& f : frames) {
    SetHero(hinthero::kAction, f.action);
    SetHero(hinthero::kHitting, f.hitting);
    Frame();  // the manager's frame ends: the fight test is asked anew
    Ask(Hint_IsHeroInCombat);
    EXPECT_EQ(Mgr(kHeroStrikeCount), f.strikes) << f.action;
    EXPECT_EQ(Mgr(kHeroHitCount), f.hits) << f.action;
  }
  // A new fight starts the counts again.
  Engaged(0, 0);
  Frame();
  Ask(Hint_IsHeroInCombat);
  Engaged(1, 1);
  SetHero(hinthero::kAction, 1120);
  SetHero(hinthero::kHitting, 0);
  Frame();
  Ask(Hint_IsHeroInCombat);
  EXPECT_EQ(Mgr(kHeroStrikeCount), 1);
  EXPECT_EQ(Mgr(kHeroHitCount), 0);
}

class HeroHints : public hinttest::HintWorld {
 protected:
  void SetUp() override {
    HintWorld::SetUp();
    LoadHints({{"mi_HeroChecksOn", {1}}});
    // Resources not full: no hint of the manager's own asks by default.
    SetHero(hinthero::kChargeMax, 1);
  }
  // The hint the manager served in the last frame (-1 none).
  i32 Served() { return Mgr(kLastRequest); }
};

TEST_F(HeroHints, HintEighteenForEightSecondsThenItsVoiceOnce) {
  SetHero(hinthero::kPower, 2);
  Frame();
  EXPECT_EQ(Served(), 18);
  For(7.9f);
  EXPECT_EQ(Served(), 18);
  EXPECT_TRUE(Voices().empty());
  For(0.2f);
  EXPECT_NE(Served(), 18);
  const Strings said = Voices();
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0], "AI_EvalFunc_SNDVoicePlayEvent_C " + W(manager_) + " 0xF00B0002 0 0.100000001");
  For(2.0f);
  EXPECT_TRUE(Voices().empty());
  EXPECT_NE(State(GLOBAL_C_GsStateBits) & (1 << 18), 0);
}

TEST_F(HeroHints, TheViewModeChoosesHintEightOrNine) {
  const struct {
    i32 mode, hint;
  } cases[] = {{0, -1}, {1, 8}, {2, 9}, {3, -1}};
  for (const auto& c : cases) {
    MOD_SetInt(VarsOf(camera_), 68, c.mode);
    Frame();
    EXPECT_EQ(Served(), c.hint) << c.mode;
  }
}

TEST_F(HeroHints, HintEightyFiveBetweenThreeAndElevenSeconds) {
  SetCount(7, 1);
  SetMgr(kHint84Shown, 1);
  Frame();
  EXPECT_EQ(Served(), -1);
  For(2.9f);
  EXPECT_EQ(Served(), -1);
  For(0.2f);
  EXPECT_EQ(Served(), 85);
  For(7.7f);
  EXPECT_EQ(Served(), 85);
  For(0.3f);
  EXPECT_EQ(Served(), -1);
  EXPECT_EQ(Mgr(kHint85Done), 1);
}

TEST_F(HeroHints, HintsOfTheHerosStage) {
  // Hint 0 in behaviour 7, hint 6 in action 1091 of behaviour 9.
  HeroIn(7, 1070);
  Frame();
  EXPECT_EQ(Served(), 0);
  HeroIn(9, 1091);
  Frame();
  EXPECT_EQ(Served(), 6);
  HeroIn(0, 0);
  // Full resources: hint 16 for 8 s, then with hint 16 used up and the hero
  // in behaviour 10, hint 17.
  SetHero(hinthero::kCharges, 2);
  SetHero(hinthero::kChargeMax, 2);
  SetHero(hinthero::kPower, 4);
  For(0.1f);
  EXPECT_EQ(Served(), 16);
  EXPECT_EQ(Mgr(kHint16Started), 3);
  SetCount(16, 0);
  SetHero(hinthero::kBehaviour, 10);
  Frame();
  // Hint 16 keeps the screen for its minimum time; hint 17 was asked for.
  EXPECT_EQ(Served(), 16);
  EXPECT_EQ(Mgr(kHint17Done), 1);
  EXPECT_EQ(Mgr(kChargeMaxAtHint17), 2);
  EXPECT_EQ(Mgr(kHint7Stage), 1);
}

}  // namespace

}  // namespace hint_conditions_test
