// The hero's targeted attacks, the walling attack and the button-5 attacks:
// sides, attack kinds by button, actions by side, distance and the actors'
// answers, and what refuses an attack.
#include <gtest/gtest.h>

#include <cmath>

#include "collision/dyn/dyn.h"
#include "models/hero/tarvek/tarvek_fight.h"
#include "models/hero/tarvek_fight_world.h"

namespace {

using fighttest::V;

// Wraps the two attack entry points so that a test reads their answer as a return value. The
// fixture's state lives through a whole test: Fresh clears the calls, presses, target and soldier
// state, but not the stick, the sub-state, the time-powers flag or the script tracks, so a loop
// over cases has to set those itself.
class TarvekFight : public fighttest::FightWorld {
 protected:
  i32 Targeted() {
    // Starts at -1, which is neither of the answers the tests expect (0 and 1), so an entry point
    // that leaves its result unwritten fails the check.
    i32 out = -1;
    Tarvek_TryStartTargetedAttack(hero_, &out);
    return out;
  }
  i32 Button5() {
    i32 out = -1;
    Tarvek_TryStartButton5Attack(hero_, &out);
    return out;
  }
  // The stick pushed straight ahead of the hero.
  void StickAhead() {
    // Half deflection is enough to count as pushed, while 0.25 is still refused as dead zone.
    // Where ActorAt follows, it overwrites the angle with the direction of the actor, and only
    // this ratio remains.
    Vars()->f_StickRatio = 0.5f;
    Vars()->f_StickAngle = 0.0f;
  }
};

TEST_F(TarvekFight, SidesSplitAtTheQuarterAndThreeQuarterTurns) {
  using tarvek::SideOf;
  // The rows sit on both sides of each limit: 0.785397 is still front and 0.785398 is a side,
  // 2.356193 is still a side and 2.356194 is back.
  struct Case {
    float a;
    tarvek::FightSide side;
    i32 turnSide;
    float turnAngle;
  } cases[] = {
      {0.0f, tarvek::kSideFront, 0, 0.0f},
      {0.785397f, tarvek::kSideFront, 0, 0.0f},
      {-0.785397f, tarvek::kSideFront, 0, 0.0f},
      {0.785398f, tarvek::kSidePositive, 2, -1.570796f},
      {-0.785398f, tarvek::kSideNegative, 1, 1.570796f},
      {2.356193f, tarvek::kSidePositive, 2, -1.570796f},
      {-2.356193f, tarvek::kSideNegative, 1, 1.570796f},
      {2.356194f, tarvek::kSideBack, 2, 3.141593f},
      {-2.356194f, tarvek::kSideBack, 2, 3.141593f},
      {3.141593f, tarvek::kSideBack, 2, 3.141593f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a);
    EXPECT_EQ(SideOf(c.a), c.side);
    // The turn is taken from the side, not from the angle, so -2.356194 and 2.356194 both give
    // turn side 2 and the same positive half turn.
    EXPECT_EQ(tarvek::TurnSideOf(SideOf(c.a)), c.turnSide);
    EXPECT_EQ(tarvek::TurnAngleOf(SideOf(c.a)), c.turnAngle);
  }
}

TEST_F(TarvekFight, NoStickNoButtonOrTheSameTargetStartsNothing) {
  Tarvek_tdst_Vars* v = Vars();
  struct Case {
    const char* name;
    float ratio;
    i32 gesture;  // a gesture of any kind 0.1 s ago
    i32 button;
    bool sameTarget;
    i32 subState;
    i32 out;
  } cases[] = {
      {"dead zone, no gesture", 0.25f, 0, 2, false, 1101, 0},
      {"a recent gesture stands for the stick", 0.0f, 3, 2, false, 1101, 1},
      {"pushed, no button", 0.5f, 0, -1, false, 1101, 0},
      {"the current target again", 0.5f, 0, 2, true, 1101, 0},
      {"button 0 in state 1804", 0.5f, 0, 0, false, 1804, 0},
      {"button 2 in state 1804", 0.5f, 0, 2, false, 1804, 1},
      {"button 3 without the side weapon", 0.5f, 0, 3, false, 1101, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    v->f_StickRatio = c.ratio;
    v->f_StickAngle = 0.0f;
    v->i_LastInputEvent = c.gesture;
    v->af_InputEventTimes[0] = ENG_gf_GameTime - 0.1f;
    v->f_InputEventAngle = 0.0f;
    v->b_TimePowersEnabled = 0;
    v->i_SubState = c.subState;
    // A button of -1 leaves every press time at the -100 that Fresh wrote, which is how a case
    // says that no button was pressed.
    if (c.button >= 0) PressedAgo(c.button, 0.1f);
    ActorAt(V{0, -2, 0});
    // Has to come after Fresh, which empties the target, and after ActorAt, whose first call
    // replaces actor_ with a newly registered enemy.
    if (c.sameTarget) v->o_FightTarget.Set(actor_);
    EXPECT_EQ(Targeted(), c.out);
    // A refusal must leave the sub-state as the case set it; an accepted attack moves it to 1136.
    EXPECT_EQ(v->i_SubState, c.out ? 1136 : c.subState);
  }
}

TEST_F(TarvekFight, TheSearchFollowsTheStickWithTheKindsRadius) {
  Tarvek_tdst_Vars* v = Vars();
  struct Case {
    i32 button, subState, powers;
    float radius;
    i32 kind;
  } cases[] = {{2, 1101, 0, 6.0f, 1}, {2, 1804, 0, 3.0f, 5}, {3, 1101, 1, 6.0f, 3},
               {3, 1804, 1, 3.0f, 6}, {0, 1101, 0, 3.0f, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    Fresh();
    v->f_StickRatio = 0.5f;
    v->f_StickAngle = 1.570796f;  // a quarter turn: the sight (0, -1, 0) turned to (-1, 0, 0)
    v->i_SubState = c.subState;
    v->b_TimePowersEnabled = c.powers;
    // 0.29 s is just inside the press window; the check after the loop shows that 0.3 s is already
    // outside it.
    PressedAgo(c.button, 0.29f);
    // The answer is ignored because no actor has been placed for the search; only the query it
    // makes is under test.
    Targeted();
    fighttest::FightWorld::Query q;
    // Succeeds only if exactly one query was logged since Fresh cleared the calls. It is an
    // assertion because q would otherwise keep its defaults and the checks below would mean
    // nothing.
    ASSERT_TRUE(OneQuery(&q));
    EXPECT_NEAR(q.d[0], -1.0f, 1e-5f);
    EXPECT_NEAR(q.d[1], 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(q.cone, 1.0472f);
    EXPECT_EQ(q.radius, c.radius);
    EXPECT_EQ(q.kind, c.kind);
  }
  // A press 0.3 s ago is too old.
  Fresh();
  // The stick is still pushed and the sub-state is still 1101 from the last case, so the age of
  // the press is what refuses the attack, and it does so before the registry is asked.
  PressedAgo(2, 0.3f);
  EXPECT_EQ(Targeted(), 0);
  EXPECT_TRUE(calls_.Named("Actor_Manager_fno_GetBestActorForMultiTarget").empty());
}

TEST_F(TarvekFight, SwordAttacksBySideDistanceAndAnswer) {
  Tarvek_tdst_Vars* v = Vars();
  // The hero faces -y, so +x is the positive side and +y is behind. Two rows combine the frozen
  // state with another answer, 256 in one and 1 in the other, so they also depend on which answer
  // is looked at first.
  struct Case {
    const char* name;
    V at;
    i32 interaction;  // the dispatcher's answer
    bool frozen;
    i32 action, turnSide;
    float turnAngle;
  } cases[] = {
      {"front near", {0, -2.4f, 0}, 0, false, 536, 0, 0.0f},
      {"front middle", {0, -4.4f, 0}, 0, false, 597, 0, 0.0f},
      {"front far", {0, -4.6f, 0}, 0, false, 540, 0, 0.0f},
      {"back middle", {0, 3.0f, 0}, 0, false, 539, 2, 3.141593f},
      {"positive side near", {2.0f, 0, 0}, 0, false, 534, 2, -1.570796f},
      {"positive side middle", {3.0f, 0, 0}, 0, false, 537, 2, -1.570796f},
      {"negative side far", {-5.0f, 0, 1.0f}, 0, false, 543, 1, 1.570796f},
      {"answer 256", {2.0f, 0, 0}, 256, true, 567, 2, -1.570796f},
      {"frozen near", {0, -2.0f, 0}, 1, true, 557, 0, 0.0f},
      {"frozen near behind", {0, 2.0f, 0}, 0, true, 558, 2, 3.141593f},
      {"frozen far", {-3.0f, 0, 0}, 0, true, 564, 1, 1.570796f},
      {"answer 1 near", {0, 2.9f, 0}, 1, false, 546, 2, 3.141593f},
      {"answer 1 far", {3.5f, 0, 0}, 1, false, 549, 2, -1.570796f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    StickAhead();
    v->i_SubState = 1101;
    PressedAgo(2, 0.1f);
    ActorAt(c.at);
    // Must follow ActorAt, whose first call makes a new soldier and resets its behaviour class to
    // 0.
    Interaction(c.interaction);
    // Interaction has already raised b_FastForward in every case, so it is the time scale count
    // set here that tells a frozen soldier from the others.
    if (c.frozen) HeroAnswers(6);
    EXPECT_EQ(Targeted(), 1);
    EXPECT_EQ(ActionOf(hero_), c.action);
    EXPECT_EQ(v->o_FightTarget.Get(), actor_);
    EXPECT_EQ(v->i_FightResetMark, c.turnSide);
    EXPECT_EQ(v->f_VaultTurn, c.turnAngle);
    EXPECT_EQ(v->i_SubState, 1136);
  }
}

TEST_F(TarvekFight, GuardStrikesAndSideWeaponAttacks) {
  Tarvek_tdst_Vars* v = Vars();
  struct Case {
    const char* name;
    i32 button, subState;
    V at;
    bool retrieve;
    i32 action, subStateAfter;
    float turnAngle;  // 99: left as it was
    bool drain;
  } cases[] = {
      {"guard strike front", 2, 1804, {0, -1, 0}, false, 551, 1136, 3.141593f, false},
      {"guard strike back", 2, 1804, {0, 1, 0}, false, 552, 1136, 3.141593f, false},
      {"guard strike positive", 2, 1804, {1, 0, 0}, false, 553, 1136, -1.570796f, false},
      {"guard strike negative", 2, 1804, {-1, 0, 0}, false, 554, 1136, 1.570796f, false},
      {"side weapon near", 3, 1101, {0, -2.9f, 0}, false, 569, 1136, 0.0f, false},
      {"side weapon far", 3, 1101, {3.0f, 0, 0}, false, 575, 1136, -1.570796f, false},
      {"retrieve near", 3, 1101, {0, 1.9f, 0}, true, 607, 1143, 99.0f, true},
      {"retrieve far", 3, 1101, {-4.0f, 0, 0}, true, 618, 1143, 99.0f, true},
      {"guard side weapon back", 3, 1804, {0, 1, 0}, false, 556, 1136, 3.141593f, false},
      {"guard side weapon positive", 3, 1804, {1, 0, 0}, false, 555, 1136, 0.0f, false},
      {"guard retrieve back", 3, 1804, {0, 1, 0}, true, 434, 1143, 99.0f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    StickAhead();
    v->b_TimePowersEnabled = 1;
    v->i_SubState = c.subState;
    // A marker no attack writes: the retrieves must leave the turn alone, so they expect 99 to
    // survive.
    v->f_VaultTurn = 99.0f;
    // Fresh does not clear the tracks, so a drain function left by an earlier retrieve would show
    // up in the next case.
    Instance()->apst_Tracks[2] = nullptr;
    PressedAgo(c.button, 0.1f);
    ActorAt(c.at);
    if (c.retrieve) {
      // A retrieve needs both calls: this one sets the behaviour class, and HeroAnswers(4) sets
      // the disintegration and special state and adds a collision report without touching that
      // class.
      Interaction(2);
      HeroAnswers(4);
    }
    EXPECT_EQ(Targeted(), 1);
    EXPECT_EQ(ActionOf(hero_), c.action);
    EXPECT_EQ(v->i_SubState, c.subStateAfter);
    EXPECT_EQ(v->f_VaultTurn, c.turnAngle);
    EXPECT_EQ(Track(2), c.drain ? Function(fighttest::kDrainFunction) : nullptr);
  }
  // A side-weapon retrieve at the negative side turns the hero a quarter
  // turn counterclockwise from the target direction.
  Fresh();
  // Time powers are still enabled from the loop above; without them button 3 starts nothing.
  StickAhead();
  v->i_SubState = 1101;
  PressedAgo(3, 0.1f);
  ActorAt(V{-2.5f, 0.5f, 0});
  Interaction(2);
  HeroAnswers(4);
  EXPECT_EQ(Targeted(), 1);
  EXPECT_EQ(ActionOf(hero_), 614);
  // The target direction is (-2.5, 0.5) / 2.55, about (-0.98, 0.20). A quarter turn
  // counterclockwise maps (x, y) to (-y, x), which gives the expected sight of about (-0.20,
  // -0.98).
  const float n = std::sqrt(2.5f * 2.5f + 0.5f * 0.5f);
  leaftest::ExpectVec(SightOf(hero_), V{-0.5f / n, -2.5f / n, 0}, 1e-5f);
}

TEST_F(TarvekFight, TheWallingAttackFliesToTheTargetFromAbove) {
  Tarvek_tdst_Vars* v = Vars();
  GiveGravity();
  // Raised beforehand so that finding the flag down after the attack shows that the attack itself
  // took it off.
  AI_EvalFunc_DYNSetFlags_C(hero_, 0x40000000, 0);
  // A target straight behind: quarter 2, the hero turned away from it.
  Fresh();
  StickAhead();
  v->i_SubState = 1101;
  // Both queue slots are filled so that the -1 expected later can only come from the attack
  // emptying them.
  v->ai_QueuedAttackKind[0] = v->ai_QueuedAttackKind[1] = 2;
  PressedAgo(0, 0.1f);
  ActorAt(V{0, 2.0f, 0});
  EXPECT_EQ(Targeted(), 1);
  EXPECT_EQ(v->i_VaultVariant, 1);
  EXPECT_EQ(ActionOf(hero_), v->ai_VaultActions(0, 1));
  EXPECT_EQ(v->i_Behaviour, 16);
  EXPECT_EQ(v->i_SubState, 1601);
  EXPECT_EQ(v->f_VaultTurn, 3.141593f);
  EXPECT_EQ(v->ai_QueuedAttackKind[0], -1);
  EXPECT_EQ(v->ai_QueuedAttackKind[1], -1);
  EXPECT_EQ(Track(2), Function(fighttest::kWallingFunction));
  EXPECT_EQ(AI_EvalFunc_DYNGetFlags_C(hero_) & 0x40000000, 0);
  leaftest::ExpectVec(SightOf(hero_), V{0, -1, 0}, 1e-5f);
  V speed;
  AI_EvalFunc_DYNGetSpeed_C(hero_, &speed);
  EXPECT_NEAR(speed.x, 0.0f, 1e-5f);
  // The hero faces -y but moves along +y: he leaps backwards over the target behind him.
  EXPECT_GT(speed.y, 0.0f);

  // A target on the hero's own spot: straight up in place.
  Put(hero_, V{1, 1, 0});
  Put(actor_, V{1, 1, 3});
  v->o_FightTarget.Set(actor_);
  Tarvek_StartWallingAttack(hero_, 1);
  AI_EvalFunc_DYNGetSpeed_C(hero_, &speed);
  // With no horizontal distance there is no direction to normalize, and a division by that zero
  // length would give NaN, which fails this comparison.
  EXPECT_EQ(speed.x, 0.0f);
  EXPECT_EQ(speed.y, 0.0f);
  EXPECT_GT(speed.z, 0.0f);
  leaftest::ExpectVec(v->v_JumpStartPos, V{1, 1, 0});
}

// The walling attack reaches its goal (0.5 beyond the target, at the hero's
// height) in 0.6 s: the horizontal speed covers the way in that time and
// the vertical one (g t / 2 under a gravity of 25) brings the hero back to
// his height at its end.
TEST_F(TarvekFight, TheWallingAttackReachesItsGoalInSixTenthsOfASecond) {
  Tarvek_tdst_Vars* v = Vars();
  GiveGravity();
  // For the first row the goal is 2 + 0.5 = 2.5 away, so 2.5 / 0.6 = 4.17 along y, and 25 * 0.6 /
  // 2 = 7.5 upwards. The second row's target is 1 higher, yet its vertical speed is the same.
  struct Case {
    const char* name;
    V target;
    V speed;
  } cases[] = {
      {"2 m ahead", {0, 2, 0}, {0, 2.5f / 0.6f, 7.5f}},
      {"3 m aside and 1 m up", {-3, 0, 1}, {-3.5f / 0.6f, 0, 7.5f}},
      {"on the hero's spot", {0, 0, 2}, {0, 0, 7.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Put(hero_, V{0, 0, 0});
    Put(actor_, c.target);
    v->o_FightTarget.Set(actor_);
    Tarvek_StartWallingAttack(hero_, 1);
    V speed;
    AI_EvalFunc_DYNGetSpeed_C(hero_, &speed);
    leaftest::ExpectVec(speed, c.speed, 1e-4f);
  }
}

TEST_F(TarvekFight, AWallingQuarterOutsideOneToFourStartsNothing) {
  Tarvek_tdst_Vars* v = Vars();
  // 0 and 5 are the nearest values outside the valid range. The fields are seeded with values a
  // started attack would replace, so any partial start shows.
  for (i32 quarter : {0, 5, -1}) {
    v->i_Behaviour = 10;
    v->i_SubState = 1101;
    v->i_VaultVariant = 7;
    Instance()->apst_Tracks[2] = nullptr;
    Tarvek_StartWallingAttack(hero_, quarter);
    EXPECT_EQ(v->i_Behaviour, 10) << quarter;
    EXPECT_EQ(v->i_SubState, 1101);
    EXPECT_EQ(v->i_VaultVariant, 7);
    EXPECT_EQ(Track(2), nullptr);
  }
}

TEST_F(TarvekFight, ButtonFiveAttacksRightAfterAStrike) {
  Tarvek_tdst_Vars* v = Vars();
  struct Case {
    const char* name;
    i32 subState;
    float strikeAgo;
    bool hold5;
    i32 button;
    V at;
    bool actor;
    i32 action;
  } cases[] = {
      {"sword, actor ahead", 1101, 0.1f, true, 2, {0, -2, 0}, true, 580},
      {"sword, actor behind", 1101, 0.1f, true, 2, {0.1f, 2, 0}, true, 581},
      {"side weapon behind", 1101, 0.1f, true, 3, {-0.1f, 2, 0}, true, 583},
      {"side weapon, nobody", 1101, 0.1f, true, 3, {0, 0, 0}, false, 582},
      {"locked stance without a strike", 1107, 5.0f, true, 2, {0, 2, 0}, true, 581},
      {"strike too old", 1101, 0.25f, true, 2, {0, -2, 0}, true, -1},
      {"button 5 neither held nor pressed", 1101, 0.1f, false, 2, {0, -2, 0}, true, -1},
      {"no attack button", 1101, 0.1f, true, -1, {0, -2, 0}, true, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    // Several cases expect the same action, so the previous one is overwritten first; otherwise a
    // leftover 581 could pass for a new attack.
    AI_EvalFunc_ACTSetAction_C(hero_, 1);
    v->b_TimePowersEnabled = 1;
    v->b_DrainStrikeSeen = 0;
    v->i_SubState = c.subState;
    // This is the time of the strike that the attack must follow: 0.1 s ago is accepted and 0.25 s
    // is too old, but sub-state 1107 accepts even 5 s.
    v->f_GuardReactTime = ENG_gf_GameTime - c.strikeAgo;
    if (c.hold5) Hold(5);
    if (c.button >= 0) PressedAgo(c.button, 0.1f);
    // The stick pushed toward the actor: the registry looks along it.
    v->f_StickRatio = 0.5f;
    if (c.actor)
      ActorAt(c.at);
    else
      Put(actor_, V{0, 50, 0});  // out of every search
    const i32 out = Button5();
    EXPECT_EQ(out, c.action >= 0 ? 1 : 0);
    if (c.action < 0) continue;
    EXPECT_EQ(ActionOf(hero_), c.action);
    EXPECT_EQ(v->i_SubState, 1124);
    // Finding nobody does not refuse the attack; it goes ahead with an empty target.
    EXPECT_EQ(v->o_FightTarget.Get(), c.actor ? actor_ : nullptr);
    EXPECT_EQ(v->b_DrainStrikeSeen, c.button == 3 ? 1 : 0);
  }
}

TEST_F(TarvekFight, ABlockedHitHoldsButtonFiveAttacksBackForHalfASecond) {
  Tarvek_tdst_Vars* v = Vars();
  Fresh();
  v->i_SubState = 1139;
  v->mb_HitBlocked = 1;
  v->f_GuardReactTime = ENG_gf_GameTime;
  Hold(5);
  Press(2);
  PressedAgo(2, 0.0f);
  EXPECT_EQ(Button5(), 0);
  EXPECT_EQ(v->mf_MultiBlockTime, ENG_gf_GameTime);
  EXPECT_EQ(v->mb_HitBlocked, 1);
  // 0.49 s later still nothing; at 0.5 s the attack goes.
  const float blocked = ENG_gf_GameTime;
  Release(2);
  Now(blocked + 0.49f);
  // The strike and press times are renewed at each step, since both would be too old after 0.49 s
  // and would refuse the attack by themselves. That leaves the block as the only reason.
  v->f_GuardReactTime = ENG_gf_GameTime;
  PressedAgo(2, 0.0f);
  EXPECT_EQ(Button5(), 0);
  Now(blocked + 0.5f);
  v->f_GuardReactTime = ENG_gf_GameTime;
  PressedAgo(2, 0.0f);
  // Passes only if the refused call at 0.49 s did not restart the wait, although the block mark
  // was still set then.
  EXPECT_EQ(Button5(), 1);
  // Outside the recoil state the block mark goes.
  v->i_SubState = 1101;
  // Called for its side effect alone; the answer does not matter here.
  Button5();
  EXPECT_EQ(v->mb_HitBlocked, 0);
}

}  // namespace
