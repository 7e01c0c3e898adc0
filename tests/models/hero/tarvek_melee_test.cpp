// The hero under melee blows: the damage of a blow, the hit stepping onto a
// beam, and what a blow does by the hero's behaviour, state and guard.
#include <gtest/gtest.h>

#include <cmath>

#include "ai/library/ai_dyn.h"
#include "models/hero/tarvek_hurt_world.h"

namespace hurttest {
namespace {

// Sends blows at the hero and compares the variables, actions, tracks and logged calls they leave
// behind with tables of expected values. MeleeHit hands a damage, a hurt and a death straight to
// Tarvek_TakeMeleeHit. The beam and resolution fixtures mostly send a built message through
// Tarvek_fn_ProcessMeeleeWeaponHits, which chooses the answer from the hero's behaviour,
// sub-state, running action and guard. The rows of a table share one hero, so whatever the
// previous blow changed must be set again before the next one. Start values are often picked to
// differ from the expected result, so that a reset is visible.
class MeleeHit : public HurtWorld {};

TEST_F(MeleeHit, TheKnockDownHoldFollowsTheBlowsStrength) {
  // The hold grows linearly from 0 at damage 5 to 1 at damage 20 and is clamped outside that
  // range: 12.5 gives (12.5 - 5) / 15 = 0.5, while 3 stays at 0 and 25 stays at 1.
  struct Case {
    float damage, hold;
  } cases[] = {{3, 0}, {5, 0}, {12.5f, 0.5f}, {20, 1}, {25, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.damage);
    Vars()->i_Health = 100;
    Tarvek_TakeMeleeHit(hero_, c.damage, 409 | kForce, 402);
    EXPECT_FLOAT_EQ(Vars()->mf_KnockDownHold, c.hold);
  }
}

TEST_F(MeleeHit, LifeLeftRoundsHalvesToEven) {
  // Two rows land on a half: 20 - 9.5 = 10.5 goes down to 10 and 20 - 10.5 = 9.5 goes up to 10.
  // Rounding halves up would give 11 for the first, and rounding them down would give 9 for the
  // second, so the pair pins the even rule.
  struct Case {
    float damage;
    i32 left;
  } cases[] = {{9.4f, 11}, {9.5f, 10}, {10.5f, 10}, {9.6f, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.damage);
    Vars()->i_Health = 20;
    // The queue entry expected below reads the same in each row, so an entry left from the row
    // before would hide a missing one.
    ClearCalls();
    Tarvek_TakeMeleeHit(hero_, c.damage, 409 | kForce, 402);
    EXPECT_EQ(Vars()->i_Health, c.left);
    // The call is matched as text; 0.200000003 is the float 0.2 written with nine significant
    // digits.
    EXPECT_TRUE(Called("TimedQueue_AddEntry " + Word(queue_) + " 2 0.200000003 60 40"));
  }
}

TEST_F(MeleeHit, AKillingBlowChoosesTheDeath) {
  struct Case {
    const char* name;
    // kForce is a flag added to the hurt's number; the action that ends up playing is the bare
    // number.
    i32 hurt, death;
    // 0xFFFF means that no action follows: the caller's death 402 starts at once, while the other
    // hurts play first and lead into 426.
    i32 action, target;  // the action played first and the one after it
    // These two depend on the death reached: 402 is followed by 427 and 428, 426 by 429 and 430.
    i32 followA, followB;
  } cases[] = {
      {"an ordinary blow plays the caller's death", 409 | kForce, 402, 402, 0xFFFF, 427, 428},
      {"a special blow passes through its hurt", 417 | kForce, 402, 417, 426, 429, 430},
      {"a hurt while hurt", 425 | kForce, 402, 425, 426, 429, 430},
      {"the beam's death", 346, 346, 346, 426, 429, 430},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tarvek_tdst_Vars* v = Vars();
    v->i_Behaviour = 3;
    // The blow of 10 exceeds the 5 left, so the expected 0 also shows that health does not go
    // negative.
    v->i_Health = 5;
    v->b_Dead = 7;
    v->b_FootPlacementOn = 1;
    v->i_FootPlacementMode = 2;
    Stage(1);
    Tarvek_TakeMeleeHit(hero_, 10, c.hurt, c.death);
    EXPECT_EQ(v->i_Health, 0);
    EXPECT_EQ(v->b_Dead, 0);
    EXPECT_EQ(v->i_Behaviour, 21);
    EXPECT_EQ(ActionOf(hero_), c.action);
    EXPECT_EQ(OBJ_pst_GetAnim(hero_)->uw_TargetAction, c.target);
    EXPECT_EQ(v->i_DeathAction, c.followA);
    EXPECT_EQ(v->i_DeathLyingAction, c.followB);
    EXPECT_EQ(v->f_DeathMenuDelay, 4.0f);
    EXPECT_EQ(v->i_FootPlacementMode, 0);
    EXPECT_EQ(v->f_FootBlendRate, 5.0f);
  }
}

TEST_F(MeleeHit, EachHurtEntersItsHurtState) {
  struct Case {
    i32 hurt;
    i32 state;
    u32 track;  // 0: track 2 kept
  } cases[] = {{409, 1801, kKnockDownEnd}, {415, 1801, kKnockDownEnd}, {417, 1803, kKnockDownRecovery},
               {419, 1803, kKnockDownRecovery}, {425, 1805, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hurt);
    Tarvek_tdst_Vars* v = Vars();
    v->i_Behaviour = 3;
    v->i_Health = 100;
    v->i_MoveSpeed = 0;
    // Any non-null object serves as the target here; what counts is whether the handle survives
    // the hurt.
    v->o_FightTarget.Set(hero_);
    v->b_FootPlacementOn = 1;
    v->i_FootPlacementMode = 2;
    // A marker that none of these hurts installs: if it is still on track 2 afterwards, as for
    // 425, the hurt left the track alone.
    Instance()->apst_Tracks[2] = Function(kInAir);
    // All three components are non-zero, so the result shows that only the vertical one is
    // dropped: (1, 2, 3) becomes (1, 2, 0).
    const V speed{1, 2, 3};
    AI_EvalFunc_DYNSetSpeed_C(hero_, &speed);
    Tarvek_TakeMeleeHit(hero_, 10, c.hurt | kForce, 402);
    EXPECT_EQ(v->i_Behaviour, 18);
    EXPECT_EQ(v->i_SubState, c.state);
    EXPECT_EQ(v->i_MoveSpeed, 2);
    EXPECT_EQ(ActionOf(hero_), c.hurt);
    EXPECT_EQ(Track2(), Function(c.track ? c.track : kInAir));
    // Checks both directions at once: the target must be gone after a hurt that enters 1803 and
    // must still be there after the others.
    EXPECT_EQ(v->o_FightTarget.ul_Word == 0, c.state == 1803);
    EXPECT_EQ(v->i_FootPlacementMode, c.state == 1803 ? 0 : 2);
    V now;
    AI_EvalFunc_DYNGetSpeed_C(hero_, &now);
    leaftest::ExpectVec(now, V{1, 2, 0});
  }
}

// ---------------------------------------------------------------------------

class BeamHit : public HurtWorld {
 protected:
  // A beam along x just ahead of the hero.
  void Beam(u32 flags) { Segments({modtest::Seg{{-2, 0.2f, 0}, {2, 0.2f, 0}, {0, -1, 0}, flags}}); }
  // Returns the sub-state reached, so a caller can send the blow and check where it led in one
  // expression.
  i32 Melee(const AI_tdst_Message& m) {
    Tarvek_fn_ProcessMeeleeWeaponHits(hero_, &m);
    return Vars()->i_SubState;
  }
};

TEST_F(BeamHit, AnAttackerStraightAheadGivesTheStraightCatch) {
  struct Case {
    const char* name;
    u32 flags;
    // The hero faces +y, so the positive side, a positive turn about +z, lies towards -x. An
    // attacker at (-3, 1) is about 72 degrees off straight ahead.
    V attacker;
    // The other beam's actions lie 32 above the plain beam's: 143 becomes 175 and 142 becomes 174.
    // With both flags set, 0x80000 wins over 0x400.
    i32 action;
  } cases[] = {
      {"plain beam, straight ahead", 0x400, {0, 3, 0}, 143},
      {"other beam, straight ahead", 0x80000, {0, 3, 0}, 175},
      {"other beam with more flags", 0x80400, {0, 3, 0}, 175},
      {"plain beam, from the positive side", 0x400, {-3, 1, 0}, 142},
      {"other beam, from the positive side", 0x80000, {-3, 1, 0}, 174},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The beams of the rows lie in the same place and differ only in flags, so the old one must go
    // before the next is added.
    ClearSegments();
    Beam(c.flags);
    Tarvek_tdst_Vars* v = Vars();
    v->i_Behaviour = 15;
    v->i_Health = 100;
    // Both hang variables start non-zero so that their reset by the catch can be seen.
    v->i_HangSide = 1;
    v->b_HangSettled = 1;
    EXPECT_EQ(Melee(Blow(Attacker(c.attacker), 10, 0, 1)), 1073);
    EXPECT_EQ(v->i_Behaviour, 7);
    EXPECT_EQ(v->i_Health, 90);
    EXPECT_EQ(v->f_HangEnterTime, ENG_gf_GameTime);
    EXPECT_EQ(v->i_HangSide, 0);
    EXPECT_EQ(v->b_HangSettled, 0);
    // One step onto the beam's nearest point, along the beam, then the
    // beam function.
    EXPECT_EQ(v->i_NbTransitions, 1);
    EXPECT_EQ(v->ai_StepAction[0], c.action);
    EXPECT_EQ(v->ai_StepFitFrequency[0], 0);
    EXPECT_EQ(v->af_TurnDuration[0], 0.1f);
    leaftest::ExpectVec(v->av_StepPosition[0], V{0, 0.2f, 0}, 1e-5f);
    leaftest::ExpectVec(v->av_StepSight[0], V{1, 0, 0}, 1e-5f);
    EXPECT_EQ(v->ao_StepFunction[0].get(), Function(kHang));
    EXPECT_EQ(Track2(), Function(leaftest::kOrientFunction));
  }
}

TEST_F(BeamHit, TheCatchPointKeepsClearOfTheBeamEnds) {
  // The beam begins at x = 0.2, which is also its nearest point to the hero. The expected catch at
  // x = 0.8 is that end moved inwards by 0.6.
  Segments({modtest::Seg{{0.2f, 0.2f, 0}, {3, 0.2f, 0}, {0, -1, 0}, 0x400}});
  Vars()->i_Behaviour = 15;
  // The last argument is the damage.
  Tarvek_BeamHitReaction(hero_, 0.0f, 1.0f);
  leaftest::ExpectVec(Vars()->av_StepPosition[0], V{0.8f, 0.2f, 0}, 1e-5f);
}

TEST_F(BeamHit, WithoutABeamNearTheHeroFalls) {
  Tarvek_tdst_Vars* v = Vars();
  // No beam is added before this call, so the search finds nothing to catch.
  v->i_Behaviour = 15;
  v->i_NbTransitions = 0;
  Tarvek_BeamHitReaction(hero_, 0.0f, 1.0f);
  EXPECT_TRUE(Called(FallCall("59 0 0 -2 0 0 0")));
  EXPECT_EQ(v->i_NbTransitions, 0);
  // Behaviour 7 is the one a successful catch enters.
  EXPECT_NE(v->i_Behaviour, 7);
}

TEST_F(BeamHit, AKillingHitDropsTheHeroOffTheBeam) {
  Beam(0x400);
  Tarvek_tdst_Vars* v = Vars();
  v->i_Behaviour = 15;
  v->i_Health = 5;
  // The starting height makes the lift visible: the death raises the hero by 0.1, from 2 to 2.1.
  Put(hero_, V{0, 0, 2});
  Tarvek_BeamHitReaction(hero_, 0.0f, 10.0f);
  EXPECT_EQ(v->i_SubState, 2101);
  EXPECT_EQ(v->i_Behaviour, 21);
  EXPECT_EQ(ActionOf(hero_), 346);
  // Through Tarvek_TakeMeleeHit alone, 346 leads to 426; dropping off the beam leads to 399
  // instead.
  EXPECT_EQ(OBJ_pst_GetAnim(hero_)->uw_TargetAction, 399);
  leaftest::ExpectVec(Pos(hero_), V{0, 0, 2.1f}, 1e-5f);
  // Turned a quarter about +Z.
  leaftest::ExpectVec(HeroSight(), V{-1, 0, 0}, 1e-5f);
}

// ---------------------------------------------------------------------------

class MeleeResolution : public HurtWorld {
 protected:
  void Melee(const AI_tdst_Message& m) { Tarvek_fn_ProcessMeeleeWeaponHits(hero_, &m); }
  // Call this first in a row: it refills health, empties track 2 and clears the call log, so a
  // lower health or a track function meant for the row has to be set afterwards.
  void Fight(i32 behaviour, i32 state) {
    Tarvek_tdst_Vars* v = Vars();
    v->i_Behaviour = behaviour;
    v->i_SubState = state;
    v->i_Health = 100;
    Instance()->apst_Tracks[2] = nullptr;
    ClearCalls();
  }
};

TEST_F(MeleeResolution, AGuardBlocksByTheAttackersSide) {
  struct Case {
    const char* name;
    V attacker;
    // The blow's direction picks the block only when the attacker is ahead. From behind or from a
    // side the position decides: direction 3 gives 446 ahead, but 449 behind and 447 or 448 at the
    // sides.
    i32 direction;
    i32 action;  // -1: none set
  } cases[] = {
      {"ahead, direction 3", {0, 3, 0}, 3, 446}, {"ahead, direction 1", {0, 3, 0}, 1, 448},
      {"ahead, direction 2", {0, 3, 0}, 2, 447}, {"ahead, direction 5", {0, 3, 0}, 5, 445},
      {"behind, direction 3", {0, -3, 0}, 3, 449}, {"positive side", {-3, 0, 0}, 3, 447},
      {"negative side", {3, 0, 0}, 3, 448},    {"ahead, direction 7", {0, 3, 0}, 7, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fight(10, 1120);
    Stage(5);
    OBJ_tdst_GameObject* enemy = Attacker(c.attacker);
    // Block type 0 is the blow a guard absorbs: no health is lost and the sub-state stays.
    Melee(Blow(enemy, 10, 0, c.direction, 0));
    Tarvek_tdst_Vars* v = Vars();
    EXPECT_EQ(v->i_Health, 100);
    EXPECT_EQ(v->i_SubState, 1120);
    EXPECT_EQ(ActionOf(hero_), c.action == -1 ? 5 : c.action);
    // The attacker becomes the target even in the row whose direction sets no block action.
    EXPECT_EQ(v->o_FightTarget.Get(), enemy);
    EXPECT_EQ(Track2(), Function(kFightStance));
    EXPECT_TRUE(Called("TimedQueue_AddEntry " + Word(queue_) + " 1 0.100000001 140 140"));
  }
}

TEST_F(MeleeResolution, TheGuardBreaksUnblockablesHurtAndOtherBlockTypesDoNothing) {
  struct Case {
    const char* name;
    // Type 1 breaks the guard without costing health, type 2 goes through it as a normal hurt (100
    // - 10 = 90), and type 3 leaves health, state and action as they were.
    i32 block;
    i32 health, state, action;
  } cases[] = {
      {"guard break", 1, 100, 1121, 444},
      {"unblockable", 2, 90, 1801, 413},
      {"block type 3", 3, 100, 1107, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fight(10, 1107);
    Stage(5);
    // Must be repeated per row, since the guard break turns the hero to the attacker at +x.
    Face(V{0, 1, 0});
    Vars()->i_FightHoldMark = 1;
    OBJ_tdst_GameObject* enemy = Attacker(V{3, 0, 0});
    Melee(Blow(enemy, 10, 0, 3, c.block));
    Tarvek_tdst_Vars* v = Vars();
    EXPECT_EQ(v->i_Health, c.health);
    EXPECT_EQ(v->i_SubState, c.state);
    EXPECT_EQ(ActionOf(hero_), c.action);
    EXPECT_EQ(v->i_FightHoldMark, c.block == 3 ? 1 : 0);
    if (c.block == 1) {
      // Turned to the attacker.
      leaftest::ExpectVec(HeroSight(), V{1, 0, 0}, 1e-5f);
      EXPECT_TRUE(Played(0xf00300ebu));
    }
  }
}

TEST_F(MeleeResolution, ACounterNeedsTheAttackerToBeTheTarget) {
  struct Case {
    const char* name;
    // The answer is written into the attacker's own variables: 0 lets the counter happen, while 2,
    // or 3 during action 582, turns the blow into an ordinary hit.
    i32 current, direction, answer;
    bool target;
    i32 action, next, state;  // action -1: the hurt
  } cases[] = {
      {"during 580, direction 1", 580, 1, 0, true, 586, 587, 1124},
      {"during 581, direction 4", 581, 4, 0, true, 584, 587, 1124},
      {"another action, direction 2", 577, 2, 0, true, 589, 591, 1143},
      {"a bad direction sets no action", 580, 7, 0, true, 580, 0xFFFF, 1124},
      {"another attacker is an ordinary hit", 580, 1, 0, false, -1, 0, 1801},
      {"an actor that refuses", 580, 1, 2, true, -1, 0, 1801},
      {"answer 3 during 582", 582, 1, 3, true, -1, 0, 1801},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fight(10, 1110);
    Stage(c.current, 0, 0, 0x400);
    OBJ_tdst_GameObject* enemy = Attacker(V{0, 3, 0});
    MOD_SetInt(enemy->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(), enemytest::kSoldierInteractionKind,
               c.answer);
    // The loose object stands for a target other than the attacker.
    Vars()->o_FightTarget.Set(c.target ? enemy : Loose());
    Melee(Blow(enemy, 10, 0, c.direction));
    Tarvek_tdst_Vars* v = Vars();
    EXPECT_EQ(v->i_SubState, c.state);
    // A refused counter is checked as an ordinary hit, and the row ends there because the calls
    // below belong to counters.
    if (c.action == -1) {
      EXPECT_EQ(v->i_Health, 90);
      EXPECT_TRUE(Played(0xf003010au));
      continue;
    }
    EXPECT_EQ(v->i_Health, 100);
    // With direction 7 the staged 580 keeps playing, yet the rest of the counter still takes
    // place: the state change, the message to the enemy and both queue entries.
    EXPECT_EQ(ActionOf(hero_), c.action);
    EXPECT_EQ(OBJ_pst_GetAnim(hero_)->uw_TargetAction, c.next);
    EXPECT_TRUE(Played(0xf00300ecu));
    EXPECT_TRUE(Called("SandMan_fn_HeroInteraction " + Word(enemy) + " " + Word(hero_) + " 1"));
    EXPECT_TRUE(Called("TimedQueue_AddEntry " + Word(queue_) + " 0 0.150000006 0 0"));
    EXPECT_TRUE(Called("TimedQueue_AddEntry " + Word(queue_) + " 1 0.150000006 140 140"));
    // Only the retrieve installs a function; otherwise the track stays empty, as Fight left it.
    EXPECT_EQ(Track2(), c.state == 1143 ? Function(kRetrieve) : nullptr);
  }
}

// A blow interrupts the fight moves: the retrieve's actor is told, track 2
// goes back to the weapon-ready function before the hurt.
TEST_F(MeleeResolution, ABlowInterruptsTheRetrieve) {
  OBJ_tdst_GameObject* target = Attacker(V{0, 3, 0});
  struct Case {
    // The sub-state decides who is told, not the action: 591 is running in both 1142 and 1143, but
    // only 1143 sends anything.
    i32 state, current;
    const char* told;
  } cases[] = {{1142, 591, nullptr}, {1143, 591, " 8"}, {1145, 588, " 5"}, {1146, 0, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    Fight(10, c.state);
    Stage(c.current);
    Vars()->o_FightTarget.Set(target);
    Instance()->apst_Tracks[2] = Function(kInAir);
    // The blow comes from a second enemy behind the hero, so the expected call proves that the
    // held target is told and not the attacker.
    Melee(Blow(Attacker(V{0, -3, 0}), 10, 0, 3));
    const auto told = calls_.Named("SandMan_fn_HeroInteraction");
    if (c.told) {
      ASSERT_EQ(told.size(), 1u);
      EXPECT_EQ(told[0], "SandMan_fn_HeroInteraction " + Word(target) + " " + Word(hero_) + c.told);
    } else {
      EXPECT_TRUE(told.empty());
    }
    // The hurt's own track follows the weapon-ready one.
    EXPECT_EQ(Track2(), Function(kKnockDownEnd));
    EXPECT_EQ(Vars()->i_Health, 90);
  }
}

TEST_F(MeleeResolution, HoldingTheGuardButtonIgnoresTheBlow) {
  struct Case {
    const char* name;
    i32 behaviour, state, current;
    // In 1801 and 1802 the sword must be both drawn and shown besides the button being held;
    // action 619 needs the button alone.
    i32 drawn, shown;
    bool button;
    bool ignored;
  } cases[] = {
      {"sword drawn and shown in 1801", 18, 1801, 0, 1, 1, true, true},
      {"the same in 1802", 18, 1802, 0, 1, 1, true, true},
      {"without the button", 18, 1801, 0, 1, 1, false, false},
      {"sword not shown", 18, 1801, 0, 1, 0, true, false},
      {"sword not drawn", 18, 1801, 0, 0, 1, true, false},
      {"action 619 with the button", 10, 1110, 619, 0, 0, true, true},
      {"action 619 without it", 10, 1110, 619, 0, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fight(c.behaviour, c.state);
    Stage(c.current);
    Tarvek_tdst_Vars* v = Vars();
    v->b_SwordDrawn = c.drawn;
    v->b_SwordEnabled = c.shown;
    // Setting the current and the previous buttons alike makes bit 5 held, not newly pressed. The
    // zero also undoes the row before.
    INO_gul_Buttons = INO_gul_PrevButtons = c.button ? 1u << 5 : 0u;
    Melee(Blow(Attacker(V{0, 3, 0}), 10, 0, 3));
    EXPECT_EQ(v->i_Health, c.ignored ? 100 : 90);
    EXPECT_EQ(Played(0xf003010au), !c.ignored);
  }
}

TEST_F(MeleeResolution, AHurtHeroIsHurtAgainOrRipostes) {
  struct Case {
    const char* name;
    // From 1803 to 1805 a blow plays 425. In 1805 a shown sword with the button held turns it into
    // 424 without damage, which 1806 gives without either. 1807 falls back to the ordinary hurt
    // 409.
    i32 state;
    i32 shown;
    bool button;
    i32 health, action;
  } cases[] = {
      {"knocked down", 1803, 0, false, 90, 425},
      {"getting up", 1804, 0, false, 90, 425},
      {"hurt again", 1805, 0, false, 90, 425},
      {"hurt again with the guard", 1805, 1, true, 100, 424},
      {"riposte", 1806, 0, false, 100, 424},
      {"another hurt state", 1807, 0, false, 90, 409},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fight(18, c.state);
    Stage(5);
    Vars()->b_SwordEnabled = c.shown;
    Vars()->f_BlockBlend = 0.5f;
    INO_gul_Buttons = INO_gul_PrevButtons = c.button ? 1u << 5 : 0u;
    Melee(Blow(Attacker(V{0, 3, 0}), 10, 0, 3));
    EXPECT_EQ(Vars()->i_Health, c.health);
    EXPECT_EQ(ActionOf(hero_), c.action);
    if (c.action == 424) {
      EXPECT_EQ(OBJ_pst_GetAnim(hero_)->uw_TargetAction, 423);
      EXPECT_EQ(Vars()->f_BlockBlend, 0.0f);
    }
  }
}

TEST_F(MeleeResolution, HoldsAreLostAndColumnsThrowTheHeroBack) {
  // Both behaviours share the same outcome; their fall call ends in 1, while the one for the
  // column further down ends in 0.
  for (i32 behaviour : {7, 8}) {
    SCOPED_TRACE(behaviour);
    Fight(behaviour, 1073);
    Vars()->b_Dead = 3;
    Melee(Blow(Attacker(V{0, 3, 0}), 10, 0, 3));
    EXPECT_TRUE(Called(FallCall("396 0 0 -2 0 0 1")));
    EXPECT_EQ(Vars()->b_KnockedOff, 1);
    EXPECT_EQ(Vars()->b_Dead, 0);
    EXPECT_EQ(Vars()->i_Health, 90);
  }
  Fight(9, 1091);
  Vars()->b_Dead = 3;
  Melee(Blow(Attacker(V{0, 3, 0}), 10, 0, 3));
  EXPECT_TRUE(Called(FallCall("396 0 0 -2 0 0 0")));
  EXPECT_EQ(Vars()->f_KnockOffTime, ENG_gf_GameTime);
  EXPECT_EQ(Vars()->b_Dead, 0);
  EXPECT_EQ(Vars()->i_Health, 90);
  V speed;
  AI_EvalFunc_DYNGetSpeed_C(hero_, &speed);
  // The attacker stands at +y, so the throw points straight away from it, along -y.
  leaftest::ExpectVec(speed, V{0, -3, 0}, 1e-5f);
  // A killing blow on the column drops the body.
  Fight(9, 1091);
  // Set after Fight, which would put it back to 100.
  Vars()->i_Health = 5;
  Melee(Blow(Attacker(V{0, 3, 0}), 10, 0, 3));
  EXPECT_EQ(Vars()->i_SubState, 2101);
  EXPECT_EQ(ActionOf(hero_), 73);
  // The same follow-up as the fatal drop off a beam, though the action before it is 73 here and
  // 346 there.
  EXPECT_EQ(OBJ_pst_GetAnim(hero_)->uw_TargetAction, 399);
}

TEST_F(MeleeResolution, SpecialBlowsTurnTheHeroToTheAttacker) {
  struct Case {
    // Kinds 3 to 5 map to the hurt 414 + kind, so 3 gives 417. Kind 2 gives 413, which neither
    // turns the hero nor enters 1803.
    i32 kind, hurt;
  } cases[] = {{3, 417}, {4, 418}, {5, 419}, {2, 413}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    Fight(3, 1031);
    Face(V{0, 1, 0});
    OBJ_tdst_GameObject* enemy = Attacker(V{3, 0, 0});
    // Hurts that enter 1801 do not clear the target, so the row of kind 2 needs it empty from the
    // start for the shared check below.
    Vars()->o_FightTarget.ul_Word = 0;
    Melee(Blow(enemy, 10, c.kind, 3));
    EXPECT_EQ(ActionOf(hero_), c.hurt);
    const bool special = c.kind >= 3;
    leaftest::ExpectVec(HeroSight(), special ? V{1, 0, 0} : V{0, 1, 0}, 1e-5f);
    // The knock-down clears the target the facing set.
    EXPECT_EQ(Vars()->o_FightTarget.ul_Word, 0u);
    EXPECT_EQ(Vars()->i_SubState, special ? 1803 : 1801);
  }
}

}  // namespace
}  // namespace hurttest
