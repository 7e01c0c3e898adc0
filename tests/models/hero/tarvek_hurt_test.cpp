// The hero hurt: the filter of hurt messages, trap hits and the damage they
// do.
#include <gtest/gtest.h>

#include <cmath>

#include "ai/library/ai_dyn.h"
#include "base/loader/loa_read.h"
#include "models/hero/tarvek_hurt_world.h"

namespace hurttest {
namespace {

// Drives the hero's hurt handling at three levels: the message filter, the trap handler and the
// routine that takes the life. A test writes the hero's variables directly, sends a message or
// calls the damage routine, then reads back the answer, the life, the behaviour with its
// sub-state, the playing action, the call log and the plays. The set-up leaves the hero at the
// origin, facing +y, with life 100 in behaviour 3. Cases in a loop share that one hero, so each
// has to restore the fields an earlier case changed and clear the log before counting calls or
// plays.
class HurtFilter : public HurtWorld {};

// A refusal is answer 0 without a trace: the life stays 50 and the call log empty, for a melee
// blow and a trap alike. The next test shows the other harmless outcome, answer 1 with the life
// kept.
TEST_F(HurtFilter, RefusesWhileTheHeroIgnoresHurts) {
  OBJ_tdst_GameObject* enemy = Attacker(V{0, 2, 0});
  struct Case {
    const char* name;
    i32 action;
    i32 input;
    bool linkedMove;
  } cases[] = {
      {"action 382", 382, 1, false},
      {"action 383", 383, 1, false},
      {"input off", 0, 0, false},
      {"moving with a linked object", 0, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tarvek_tdst_Vars* v = Vars();
    v->i_Health = 50;
    v->i_CurrentAction = c.action;
    v->b_InputEnabled = c.input;
    // Written in each case, null included. In the last case the action is 0 and input is on, so
    // this track's function is the one thing left that can cause the refusal.
    Instance()->apst_Tracks[2] = c.linkedMove ? Function(kLinkedMove) : nullptr;
    for (const AI_tdst_Message& m : {Blow(enemy, 10, 0, 1), Trap(4, 10)}) {
      ClearCalls();
      // Filter starts its result at -1, so a 0 also shows that the function did write an answer.
      EXPECT_EQ(Filter(m), 0);
      EXPECT_EQ(v->i_Health, 50);
      EXPECT_TRUE(calls_.calls.empty());
    }
  }
}

// Tells three outcomes apart: 0 leaves the message unhandled, 1 with life 40 is a blow taken, and
// 1 with life 50 is a message swallowed. Hurt type 5 gives 0 in behaviour 3 but 1 in behaviour 23,
// so the behaviour can decide even for a type that is otherwise unhandled.
TEST_F(HurtFilter, AnswersByHurtTypeAndBehaviour) {
  OBJ_tdst_GameObject* enemy = Attacker(V{0, 2, 0});
  struct Case {
    const char* name;
    i32 behaviour;
    AI_tdst_Message m;
    i32 handled;
    // True when the damage of 10 is taken; the same flag predicts the purge of the message box,
    // since a swallowed or unhandled message must leave the waiting event alone.
    bool hurt;
  } cases[] = {
      {"melee sub-type 2", 3, Hurt(4, 2, 10, enemy), 0, false},
      {"hurt type 5", 3, Hurt(5, 1, 10, enemy), 0, false},
      {"an unknown hurt type", 3, Hurt(7, 1, 10, enemy), 0, false},
      {"melee type 6 sub-type 1", 3, Hurt(6, 1, 10, enemy), 1, true},
      {"melee in behaviour 1 is swallowed", 1, Blow(enemy, 10, 0, 1), 1, false},
      {"melee while dying is swallowed", 21, Blow(enemy, 10, 0, 1), 1, false},
      {"type 5 in behaviour 23 is swallowed", 23, Hurt(5, 1, 10, enemy), 1, false},
      // The trap path refuses in behaviour 1; the filter then swallows it.
      {"a trap in behaviour 1", 1, Trap(4, 10), 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tarvek_tdst_Vars* v = Vars();
    v->i_Health = 50;
    v->i_Behaviour = c.behaviour;
    // A weapon-on event waits in the hero's box: a blow taken purges it.
    AI_EvalFunc_MSGClearAll_C(hero_);
    AI_tdst_Message weaponOn{};
    weaponOn.i_Id = 2;
    weaponOn.i_Type = 213;
    weaponOn.pst_Sender = hero_;
    AI_EvalFunc_MSGSend_C(hero_, &weaponOn);
    // Without this check, an event that never reached the box would look like a purge in the case
    // that hurts.
    ASSERT_EQ(AI_EvalFunc_MSGGetNumber_C(hero_), 1);
    ClearCalls();
    EXPECT_EQ(Filter(c.m), c.handled);
    EXPECT_EQ(v->i_Health, c.hurt ? 40 : 50);
    EXPECT_EQ(AI_EvalFunc_MSGGetNumber_C(hero_), c.hurt ? 0 : 1);
  }
}

TEST_F(HurtFilter, AHandledBlowEndsTheEffectAndTellsTheSpecialActor) {
  OBJ_tdst_GameObject* enemy = Attacker(V{0, 2, 0});
  OBJ_tdst_GameObject* special = Modelled(leaftest::kHitInstance, V{5, 5, 0});
  // Slot 1 makes this object the receiver of the notes read below.
  AI_EvalFunc_AISetActorSlot_C(special, 1);
  Tarvek_tdst_Vars* v = Vars();
  // Starts from 1 so that the 3 expected after the blow can only come from the handling of it.
  v->i_GlowLayerState = 1;
  EXPECT_EQ(Filter(Blow(enemy, 10, 0, 1)), 1);
  EXPECT_EQ(v->i_GlowLayerState, 3);
  // Two notes: the hurt's (340) and the filter's (338, about the attacker).
  bool seen338 = false;
  // Empties the box and skips other types, so the order in which the two notes arrive does not
  // matter. The loop ends because each MSGGetNext takes a note out and lowers the count.
  while (AI_EvalFunc_MSGGetNumber_C(special) != 0) {
    const AI_tdst_Message m = *AI_EvalFunc_MSGGetNext_C(special);
    if (m.i_Type != 338) continue;
    seen338 = true;
    EXPECT_EQ(m.i_Id, 2);
    EXPECT_EQ(m.pst_Object.get(), enemy);
  }
  EXPECT_TRUE(seen338);
}

TEST_F(HurtFilter, ACarryingHeroDropsWhatItHoldsBeforeTheBlow) {
  OBJ_tdst_GameObject* enemy = Attacker(V{0, 2, 0});
  for (i32 state : {2501, 2502, 2503}) {
    SCOPED_TRACE(state);
    Tarvek_tdst_Vars* v = Vars();
    v->i_Behaviour = 25;
    v->i_SubState = state;
    // A value other than -1, so that both results show: states 2501 and 2502 overwrite it, 2503
    // leaves the 4.
    v->i_PushPullMode = 4;
    // A fresh object for each round, because the drop empties the reference.
    v->o_InteractionObject.Set(Loose());
    ClearCalls();
    // The life is not restored between rounds: three blows of 1 take the set-up's 100 to 97, so no
    // round turns into a death.
    EXPECT_EQ(Filter(Blow(enemy, 1, 0, 1)), 1);
    EXPECT_EQ(v->o_InteractionObject.ul_Word, 0u);
    // The drop of states 2501 and 2502 also ends the push mode.
    EXPECT_EQ(v->i_PushPullMode, state == 2503 ? 4 : -1);
    // State 2503 lets go through the lever's release, and the other two states must not call it.
    EXPECT_EQ(Count("IO_RotatingLever_Release"), state == 2503 ? 1u : 0u);
  }
}

// ---------------------------------------------------------------------------

class TrapHits : public HurtWorld {};

// Trap type 12 kills whatever its damage: 5 against a life of 100 still ends in behaviour 21. The
// time effect and the recording are set up once, before the loop, so the first round shows them
// ended and the second shows that they stay so.
TEST_F(TrapHits, AFatalTrapStopsTheTimeAndStartsTheDeathOnce) {
  Tarvek_tdst_Vars* v = Vars();
  hero_->pst_Behaviour->uw_AIFlags |= 0x0100;
  VCR_AddObject(hero_);
  VCR_StartRecording();
  // The recorder has to be running here, or finding it stopped after the hit would prove nothing.
  ASSERT_TRUE(VCR_IsRecording());
  // A share of 0.5 puts 4.5 of the recorder's 9 seconds on record.
  Recorded(0.5f);
  v->i_TimeEffectKind = 2;
  v->f_TimeEffectScale = 0.5f;
  v->b_TimeEffectFlag = 1;
  v->f_SlowMotionTime = 3.0f;
  v->b_KnockedOff = 1;
  for (i32 value : {0, 1}) {
    SCOPED_TRACE(value);
    // The round before left the hero dying in behaviour 21, where the same trap is refused, so the
    // hero is brought back to 3 first.
    v->i_Behaviour = 3;
    v->i_DebugFlyMark = 0;
    ClearCalls();
    CAM_Main_tdst_Vars* cam = CAM_Main_Vars(camera_->pst_Behaviour->pst_AIInstance.get());
    ASSERT_NE(cam, nullptr);
    // Both fields go back to 0, since the round with value 0 has to find them untouched.
    cam->mi_EventPending = cam->mi_PendingEvent = 0;
    EXPECT_EQ(TrapHit(Trap(12, 5, value)), 1);
    EXPECT_EQ(v->i_DebugFlyMark, 1);
    EXPECT_EQ(v->b_KnockedOff, 0);
    EXPECT_EQ(v->i_TimeEffectKind, 0);
    EXPECT_EQ(v->f_TimeEffectScale, 1.0f);
    EXPECT_EQ(v->b_TimeEffectFlag, 0);
    EXPECT_EQ(v->f_SlowMotionTime, 0.0f);
    EXPECT_FALSE(VCR_IsRecording());
    // The death with action 59, forced, its delay 0.3.
    EXPECT_EQ(v->i_Behaviour, 21);
    EXPECT_EQ(ActionOf(hero_), 59);
    EXPECT_EQ(v->f_DeathMenuDelay, 0.3f);
    EXPECT_EQ(v->i_SubState, 2101);
    EXPECT_EQ(v->b_Dead, 1);
    EXPECT_EQ(v->i_DeathAction, 64);
    EXPECT_EQ(v->i_DeathLyingAction, 65);
    EXPECT_EQ(Track2(), Function(geartest::kDeathFunction));
    // With a value, the main camera gets event 10.
    EXPECT_EQ(cam->mi_EventPending, value);
    EXPECT_EQ(cam->mi_PendingEvent, value ? 10 : 0);
    EXPECT_EQ(Plays().size(), 1u);
    EXPECT_TRUE(Played(0xf00f0010u));
    // A second fatal trap while dying is refused.
    ClearCalls();
    // Nothing is reset before this hit, so it meets what the first one left: behaviour 21,
    // sub-state 2101 and i_DebugFlyMark at 1.
    EXPECT_EQ(TrapHit(Trap(12, 5, value)), 0);
    EXPECT_TRUE(calls_.calls.empty());
  }
}

// The hit is still answered with 1, but the hero is already dying: sub-state 2103 survives, no
// sound starts, and the value of 1 sends the camera no event 10. What remains is the menu's timer,
// 2.0 counted from the current game time.
TEST_F(TrapHits, AFatalTrapAfterTheFallCryIsSilentAndWhileDyingKillsNoMore) {
  Tarvek_tdst_Vars* v = Vars();
  v->b_FallCryPlayed = 1;
  v->i_Behaviour = 21;
  v->i_SubState = 2103;
  Recorded(0.2f);
  EXPECT_EQ(TrapHit(Trap(12, 5, 1)), 1);
  EXPECT_EQ(Plays().size(), 0u);
  EXPECT_EQ(v->i_SubState, 2103);
  EXPECT_EQ(CAM_Main_Vars(camera_->pst_Behaviour->pst_AIInstance.get())->mi_PendingEvent, 0);
  EXPECT_FLOAT_EQ(v->f_DeathMenuDelay, 2.0f);
  EXPECT_EQ(v->f_DeathMenuTime, ENG_gf_GameTime);
}

// Type 5 knows variants 1 to 3, so 4 is the first past them. Answer 0 does not mean untouched
// here: flags 0x208 are cleared and the centre of zone 0 goes from (1, 2, 3) to (0, 0, 0.5) before
// the refusal, while the weapon zones, the life and the sounds stay as they were.
TEST_F(TrapHits, AnUnknownVariantIsRefusedAfterTheZoneResetOnly) {
  Tarvek_tdst_Vars* v = Vars();
  const V moved{1, 2, 3};
  AI_EvalFunc_COLZDESetCenter_C(hero_, 0, &moved);
  // Switched on beforehand, so that a reset reaching the weapon zones as well would show.
  for (i32 i = 0; i < 3; ++i) Tarvek_fn_SetWeaponActivation(hero_, i, 1);
  v->i_Health = 50;
  // The second argument holds the bits to set and the third those to clear. The bits are set first
  // so that their clearing can be seen.
  AI_EvalFunc_COLSetZDEFlags_C(hero_, 0x208, 0);
  ClearCalls();
  EXPECT_EQ(TrapHit(Trap(5, 10, 4)), 0);
  EXPECT_EQ(AI_EvalFunc_COLGetZDEFlags_C(hero_) & 0x208, 0);
  leaftest::ExpectVec(Centre(0), V{0, 0, 0.5f});
  for (i32 i = 0; i < 3; ++i) EXPECT_TRUE(ZoneOn(zoneSlots_[i])) << i;
  EXPECT_EQ(Plays().size(), 0u);
  EXPECT_EQ(v->i_Health, 50);
}

TEST_F(TrapHits, AnUnknownTrapTypeStillSoundsAndHurts) {
  Tarvek_tdst_Vars* v = Vars();
  v->i_Health = 50;
  AI_EvalFunc_COLSetZDEFlags_C(hero_, 0x208, 0);
  // Type 10 is unknown too, but keeps the zone flags.
  EXPECT_EQ(TrapHit(Trap(10, 5)), 1);
  EXPECT_EQ(AI_EvalFunc_COLGetZDEFlags_C(hero_) & 0x208, 0x208);
  // The hit of type 10 has already cost life, so 50 is restored to let the next check read 50 - 10
  // = 40.
  v->i_Health = 50;
  EXPECT_EQ(TrapHit(Trap(9, 10)), 1);
  EXPECT_TRUE(Played(0xf00f0011u));
  EXPECT_EQ(v->i_Health, 40);
  // A type without a hurt of its own plays action 0, yet the hero still enters hurt behaviour 19.
  EXPECT_EQ(ActionOf(hero_), 0);
  EXPECT_EQ(v->i_Behaviour, 19);
}

// Hurt and death actions, class and follow-ups of each trap type, the
// trap type 2 source, and the sight given.
TEST_F(TrapHits, EachTrapTypeChoosesItsHurt) {
  // Stands away from the source point in the message, (0, -3, 0), so the type 2 cases can tell
  // which of the two places was stored.
  OBJ_tdst_GameObject* sender = Attacker(V{4, 4, 0});
  struct Case {
    const char* name;
    i32 type, value;
    float damage;
    // Expected b_Dead, i_DeathAction and i_DeathLyingAction. They are preset to 9, 1 and 2, so a
    // row that lists those numbers says the trap leaves the field alone: type 13 keeps all three,
    // type 7 just the 9.
    i32 hurt, hurtClass, followA, followB;
    bool sight;
    V wantSight;
  } cases[] = {
      {"13 keeps class and follow-ups", 13, 0, 5, 419, 9, 1, 2, false, {}},
      {"5 variant 3 faces the push", 5, 3, 5, 391, 2, 397, 398, true, {1, 0, 0}},
      {"5 variant 2", 5, 2, 5, 409, 2, 397, 398, false, {}},
      {"4 faces the push", 4, 0, 5, 391, 3, 397, 398, true, {1, 0, 0}},
      {"7 keeps the class", 7, 0, 5, 409, 9, 397, 398, false, {}},
      {"8 faces the push", 8, 0, 5, 394, 2, 397, 398, true, {1, 0, 0}},
      {"2", 2, 0, 5, 385, 2, 397, 398, false, {}},
      {"2 special", 2, 0, 2000, 385, 2, 406, 407, false, {}},
      {"3 variant 3 turns away from the push", 3, 3, 5, 391, 3, 397, 398, true, {-1, 0, 0}},
      {"3 variant 1", 3, 1, 5, 391, 3, 397, 398, true, {1, 0, 0}},
      {"3 other variants face the source", 3, 0, 5, 391, 3, 397, 398, true, {0, -1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tarvek_tdst_Vars* v = Vars();
    // Above the largest damage in the table, 2000, so that even this hit ends in a hurt and not in
    // the death.
    v->i_Health = 3000;
    v->i_Behaviour = 3;
    v->b_Dead = 9;
    v->i_DeathAction = 1;
    v->i_DeathLyingAction = 2;
    // A set flag would turn the hit into a fall, and the chosen hurt action would not play.
    v->b_KnockedOff = 0;
    Face(V{0, 1, 0});
    AI_tdst_Message m = Trap(c.type, c.damage, c.value);
    m.pst_Sender = sender;
    // The source lies at -y and the push runs along +x while the hero looks along +y, so each
    // expected sight differs: (0, -1, 0) faces the source, (1, 0, 0) follows the push, (-1, 0, 0)
    // opposes it and (0, 1, 0) is unchanged.
    m.st_Vector1 = V{0, -3, 0};
    m.st_Vector2 = V{1, 0, 0};
    EXPECT_EQ(TrapHit(m), 1);
    EXPECT_EQ(ActionOf(hero_), c.hurt);
    EXPECT_EQ(v->b_Dead, c.hurtClass);
    EXPECT_EQ(v->i_DeathAction, c.followA);
    EXPECT_EQ(v->i_DeathLyingAction, c.followB);
    leaftest::ExpectVec(HeroSight(), c.sight ? c.wantSight : V{0, 1, 0}, 1e-5f);
    // With damage 5 the stored place is the sender's, (4, 4, 0); with 2000 it is the source vector
    // of the message, (0, -3, 0).
    if (c.type == 2) leaftest::ExpectVec(v->av_StepPosition[0], c.damage == 2000 ? V{0, -3, 0} : V{4, 4, 0});
  }
}

// Type 5 variant 1 puts the hero under the object, facing along its sight
// (or against it), as its child.
TEST_F(TrapHits, TheHeroIsHungUnderTheObjectThatCaughtIt) {
  // The sight of (1, 0.2, 0) is snapped to the holder's (1, 0, 0): the hero keeps the side it
  // faced but loses its own slant.
  struct Case {
    const char* name;
    V heroSight, want;
  } cases[] = {{"facing along it", {1, 0.2f, 0}, {1, 0, 0}}, {"facing away", {-1, 0, 0}, {-1, 0, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OBJ_tdst_GameObject* holder = Attacker(V{3, 1, 4});
    const V along{1, 0, 0}, up{0, 0, 1};
    AI_EvalFunc_OBJOrientBySight_C(holder, &along, &up);
    Vars()->i_Behaviour = 3;
    Vars()->i_Health = 100;
    // With the holder at (3, 1, 4) the hero ends at x = 3 + 0.5 and z = 4 - 1, while y stays the
    // hero's own 0 and does not become the holder's 1.
    Put(hero_, V{0, 0, 0});
    Face(c.heroSight);
    AI_tdst_Message m = Trap(5, 1, 1);
    m.pst_Object = holder;
    EXPECT_EQ(TrapHit(m), 1);
    EXPECT_EQ(ActionOf(hero_), 388);
    EXPECT_EQ(AI_EvalFunc_OBJGetFather_C(hero_), holder);
    // Onto the plane through the object across its sight, half a sight on,
    // a metre below it.
    leaftest::ExpectVec(Pos(hero_), V{3.5f, 0, 3}, 1e-4f);
    leaftest::ExpectVec(HeroSight(), c.want, 1e-5f);
    // Cuts the link before the next round, which puts the hero back at the origin and hangs it
    // under another holder.
    AI_EvalFunc_OBJDetachFather_C(hero_);
  }
}

// Trap types 6 and 11 turn the push direction toward the hero by at least a
// quarter and at most three quarters of a half turn; the hero turns away
// from the turned push.
TEST_F(TrapHits, ThePushIsTurnedTowardTheHeroWithinBounds) {
  struct Case {
    const char* name;
    float angle;  // from the push (1, 0, 0) to the hero seen from the source
    // The bounds are 0.785398 (45 degrees) and 2.356194 (135 degrees), applied to the size of the
    // angle; its sign is kept, so -0.1 becomes -0.785398.
    float turn;
  } cases[] = {
      {"a small angle turns a quarter", 0.1f, 0.785398f},
      {"a small negative angle", -0.1f, -0.785398f},
      {"within the bounds as it is", 1.2f, 1.2f},
      {"a large angle turns three quarters", 3.0f, 2.356194f},
      {"a large negative angle", -3.0f, -2.356194f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Vars()->i_Behaviour = 3;
    Vars()->i_Health = 3000;
    AI_tdst_Message m = Trap(6, 1);
    m.st_Vector2 = V{1, 0, 0};
    // The hero is at the origin, so a source on the opposite side of the unit circle makes the
    // direction from source to hero exactly (cos, sin) of the angle.
    m.st_Vector1 = V{-std::cos(c.angle), -std::sin(c.angle), 0};
    EXPECT_EQ(TrapHit(m), 1);
    // Both signs are negative because the hero looks against the turned push: a turn of 0.785398
    // gives a sight of about (-0.707, -0.707, 0).
    leaftest::ExpectVec(HeroSight(), V{-std::cos(c.turn), -std::sin(c.turn), 0}, 1e-4f);
  }
}

// The source at (0, -2, 0) makes the push (0, 1, 0), an angle of 1.570796. It already points at
// the hero, so the angle between them is 0 and the lower bound adds 0.785398 on the positive side,
// which leaves a sight of about (0.707, -0.707, 0).
TEST_F(TrapHits, TypeElevenPushesStraightAwayFromTheSource) {
  Vars()->i_Behaviour = 3;
  AI_tdst_Message m = Trap(11, 1);
  m.st_Vector1 = V{0, -2, 0};
  m.st_Vector2 = V{1, 0, 0};  // overwritten by the direction from the source
  EXPECT_EQ(TrapHit(m), 1);
  // Turned by a quarter from straight away.
  leaftest::ExpectVec(HeroSight(), V{-std::cos(1.570796f + 0.785398f), -std::sin(1.570796f + 0.785398f), 0}, 1e-4f);
  EXPECT_EQ(Vars()->b_Dead, 3);
}

// Behaviour 7 is the hold. Whatever hurt the type would choose on the ground, the result is one
// and the same fall with action 396, and the damage still counts: 50 - 5 = 45.
TEST_F(TrapHits, OnAHoldEveryTrapButTheFatalOneKnocksTheHeroOff) {
  struct Case {
    i32 type, value;
  } cases[] = {{2, 0}, {3, 0}, {4, 0}, {5, 1}, {5, 2}, {5, 3}, {6, 0}, {7, 0}, {8, 0}, {9, 0}, {11, 0}, {13, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << " " << c.value);
    Tarvek_tdst_Vars* v = Vars();
    v->i_Behaviour = 7;
    v->i_Health = 50;
    v->b_KnockedOff = 0;
    ClearCalls();
    AI_tdst_Message m = Trap(c.type, 5, c.value);
    // Type 5 variant 1 reads this object as the holder; it is given to the other types too, which
    // keeps the rounds alike.
    m.pst_Object = Loose();
    EXPECT_EQ(TrapHit(m), 1);
    EXPECT_EQ(v->b_KnockedOff, 1);
    EXPECT_EQ(v->i_Health, 45);
    // The last argument is 1 for a hold; the column test below expects the same call with 0 there.
    EXPECT_TRUE(Called(FallCall("396 0 0 -2 0 0 1")));
    // If variant 1 of type 5 made the hero a child of the object, that link must not reach the
    // next round.
    AI_EvalFunc_OBJDetachFather_C(hero_);
  }
}

// Each of four things is enough for a fall: behaviour 8 with an action outside 202 to 205,
// i_AirLandingMark, b_KnockedOff, or a current action equal to i_PoleLandAction. Actions 201 and
// 206 fix both edges of the range. Without any of them the hero takes the ordinary hurt, behaviour
// 19.
TEST_F(TrapHits, KnockOffConditionsOutsideTheHolds) {
  struct Case {
    const char* name;
    i32 behaviour, action, poleLand, airMark, knocked;
    bool off;
  } cases[] = {
      {"standing", 3, 0, 7, 0, 0, false},
      {"behaviour 8 on the ground", 8, 0, 7, 0, 0, true},
      {"behaviour 8 in the air", 8, 203, 7, 0, 0, false},
      {"behaviour 8, first air action", 8, 202, 7, 0, 0, false},
      {"behaviour 8, last air action", 8, 205, 7, 0, 0, false},
      {"behaviour 8, action below the air ones", 8, 201, 7, 0, 0, true},
      {"behaviour 8, action above the air ones", 8, 206, 7, 0, 0, true},
      {"the trap fall flag", 3, 0, 7, 1, 0, true},
      {"already knocked off", 3, 0, 7, 0, 1, true},
      {"in the hold's action", 3, 77, 77, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tarvek_tdst_Vars* v = Vars();
    v->i_Behaviour = c.behaviour;
    v->i_CurrentAction = c.action;
    // The usual 7 matches none of the actions in the table, so just the last row, 77 against 77,
    // meets the hold's action.
    v->i_PoleLandAction = c.poleLand;
    v->i_AirLandingMark = c.airMark;
    v->b_KnockedOff = c.knocked;
    v->i_Health = 50;
    ClearCalls();
    EXPECT_EQ(TrapHit(Trap(4, 5)), 1);
    EXPECT_EQ(Count("Tarvek_fn_TransitionToFall"), c.off ? 1u : 0u);
    if (!c.off) EXPECT_EQ(v->i_Behaviour, 19);
  }
}

TEST_F(TrapHits, OnAColumnTheHitThrowsTheHeroBack) {
  Tarvek_tdst_Vars* v = Vars();
  v->i_Behaviour = 9;
  v->i_Health = 50;
  AI_tdst_Message m = Trap(4, 5);
  m.st_Vector2 = V{0, -1, 0};
  EXPECT_EQ(TrapHit(m), 1);
  EXPECT_TRUE(Called(FallCall("396 0 0 -2 0 0 0")));
  EXPECT_EQ(v->f_KnockOffTime, ENG_gf_GameTime);
  V speed;
  AI_EvalFunc_DYNGetSpeed_C(hero_, &speed);
  // The speed has length 3 and points against the message's vector (0, -1, 0).
  leaftest::ExpectVec(speed, V{0, 3, 0});
  // Damage only: no hurt behaviour (19); the hero is in the fall's.
  EXPECT_EQ(v->i_Health, 45);
  EXPECT_EQ(v->i_Behaviour, 4);
}

TEST_F(TrapHits, AFightingHeroLeavesItsFightMoveFirst) {
  OBJ_tdst_GameObject* target = Attacker(V{0, 2, 0});
  struct Case {
    i32 state, action;
    // The last argument of the call to the target, with its leading space as the log writes it;
    // null means that no call is expected.
    const char* told;
  } cases[] = {{1143, 591, " 8"}, {1144, 590, " 5"}, {1145, 0, " 5"}, {1110, 0, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    Tarvek_tdst_Vars* v = Vars();
    v->i_Behaviour = 10;
    v->i_SubState = c.state;
    v->i_CurrentAction = c.action;
    // Set again in each round, since leaving the fight move may clear the target.
    v->o_FightTarget.Set(target);
    v->i_Health = 50;
    ClearCalls();
    EXPECT_EQ(TrapHit(Trap(4, 5)), 1);
    const auto told = calls_.Named("SandMan_fn_HeroInteraction");
    if (c.told) {
      // Must stop the test when it fails, because the next line reads the first entry.
      ASSERT_EQ(told.size(), 1u);
      EXPECT_EQ(told[0], "SandMan_fn_HeroInteraction " + Word(target) + " " + Word(hero_) + c.told);
    } else {
      EXPECT_TRUE(told.empty());
    }
    EXPECT_EQ(v->i_Behaviour, 19);
    EXPECT_EQ(Track2(), Function(kHurtRecovery));
  }
}

// The walling attack keeps its swept collision through a knock-down.
TEST_F(TrapHits, AWallingAttackTurnsSweptCollisionOn) {
  // 1601 and 1602 are the walling states; 1110 is the counter-example, where the bit has to stay
  // off.
  for (i32 state : {1601, 1602, 1110}) {
    SCOPED_TRACE(state);
    Tarvek_tdst_Vars* v = Vars();
    v->i_Behaviour = 16;
    v->i_SubState = state;
    v->i_Health = 50;
    // Cleared first, so a bit found set afterwards was set by the hit.
    AI_EvalFunc_DYNSetFlags_C(hero_, 0, 0x40000000);
    // Type 13 plays hurt 419, one of the knock-downs, which is why the sub-state ends at 1803.
    EXPECT_EQ(TrapHit(Trap(13, 5)), 1);
    EXPECT_EQ((AI_EvalFunc_DYNGetFlags_C(hero_) & 0x40000000) != 0, state != 1110);
    EXPECT_EQ(v->i_SubState, 1803);
  }
}

// ---------------------------------------------------------------------------

class Damage : public HurtWorld {
 protected:
  // Calls the damage routine directly, past the filter and the trap handler, and returns its death
  // flag, or -1 if the routine never wrote it.
  i32 Take(float damage, i32 hurt, i32 death = 393) {
    i32 dead = -1;
    Tarvek_TakeDamage(hero_, damage, hurt, death, &dead);
    return dead;
  }
};

// The life is a whole number: 10 - 2.6 = 7.4 gives 7 and 10 - 2.4 = 7.6 gives 8. Reaching 0
// exactly already kills. With b_NoHealthLoss a damage of 20 costs nothing, but the hurt still
// plays.
TEST_F(Damage, LifeLostRoundsToTheNearestAndZeroKills) {
  struct Case {
    const char* name;
    i32 life;
    float damage;
    i32 noDamage;
    i32 left;
    i32 dead;
  } cases[] = {
      {"2.6 on 10 leaves 7", 10, 2.6f, 0, 7, 0},
      {"2.4 on 10 leaves 8", 10, 2.4f, 0, 8, 0},
      {"10 on 10 leaves 0", 10, 10.0f, 0, 0, 1},
      {"12 on 10 leaves 0", 10, 12.0f, 0, 0, 1},
      {"no damage keeps the life", 10, 20.0f, 1, 10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tarvek_tdst_Vars* v = Vars();
    v->i_Behaviour = 3;
    v->i_Health = c.life;
    v->b_NoHealthLoss = c.noDamage;
    ClearCalls();
    // The force bit travels in the top bit of the hurt action and is taken off before playing, so
    // the action reads back as plain 409.
    EXPECT_EQ(Take(c.damage, 409 | kForce, 393), c.dead);
    // Expected in each case, death and no damage included; 0.200000003 is how the float nearest to
    // 0.2 prints.
    EXPECT_TRUE(Called("TimedQueue_AddEntry " + Word(queue_) + " 2 0.200000003 60 40"));
    if (c.dead) {
      EXPECT_EQ(v->i_Behaviour, 21);
      EXPECT_EQ(ActionOf(hero_), 393);
      EXPECT_EQ(v->f_DeathMenuDelay, 4.0f);
    } else {
      EXPECT_EQ(v->i_Health, c.left);
      EXPECT_EQ(ActionOf(hero_), 409);
      EXPECT_EQ(v->i_Behaviour, 19);
    }
  }
}

// Hurts 417 to 419 are the knock-downs: they drop the fight target, the target lock and foot
// placement, and keep the swept-collision bit set below. The others keep the first three, lose the
// bit and set the move speed to 2.
TEST_F(Damage, KnockDownsAndOtherHurtsTakeTheirRecoveries) {
  for (i32 hurt : {417, 418, 419, 409, 385}) {
    SCOPED_TRACE(hurt);
    Tarvek_tdst_Vars* v = Vars();
    v->i_Behaviour = 3;
    // The hero itself serves as the target, since the test asks just whether the reference is
    // emptied.
    v->o_FightTarget.Set(hero_);
    v->b_GuardTargetLock = 5;
    v->b_FootPlacementOn = 1;
    v->i_FootPlacementMode = 2;
    v->i_MoveSpeed = 0;
    AI_EvalFunc_DYNSetFlags_C(hero_, 0x40000000, 0);
    EXPECT_EQ(Take(1, hurt | kForce), 0);
    // Holds for the five hurts listed above, where the knock-downs are the highest numbers.
    const bool down = hurt >= 417;
    EXPECT_EQ(v->i_Behaviour, down ? 18 : 19);
    EXPECT_EQ(v->i_SubState, down ? 1803 : 1900);
    EXPECT_EQ(Track2(), Function(down ? kKnockDownRecovery : kHurtRecovery));
    EXPECT_EQ(v->o_FightTarget.ul_Word == 0, down);
    EXPECT_EQ(v->b_GuardTargetLock == 0, down);
    EXPECT_EQ(v->i_MoveSpeed, down ? 0 : 2);
    EXPECT_EQ(v->i_FootPlacementMode, down ? 0 : 2);
    EXPECT_EQ((AI_EvalFunc_DYNGetFlags_C(hero_) & 0x40000000) == 0, !down);
  }
}

TEST_F(Damage, WithoutAHurtActionOnlyTheLifeDrops) {
  Tarvek_tdst_Vars* v = Vars();
  v->i_Health = 10;
  // Puts a known action in play, so that finding 7 again shows that -2 started none.
  Stage(7);
  EXPECT_EQ(Take(3, -2), 0);
  EXPECT_EQ(v->i_Health, 7);
  EXPECT_EQ(v->i_Behaviour, 3);
  EXPECT_EQ(ActionOf(hero_), 7);
}

// The hit mark: its place and axes by the hurt, linked to the hero or body.
TEST_F(Damage, TheHitMarksTheBodyByTheHurtsSide) {
  Put(hero_, V{1, 2, 0});
  Face(V{0, 1, 0});
  Put(body_, V{1, 2, 1});
  V x;  // the hero's horizontal axis
  AI_EvalFunc_OBJGetHorizontal_C(hero_, &x);
  const V s{0, 1, 0}, z{0, 0, 1}, zero{0, 0, 0};
  // Hurts 409 and 415 differ just in the sign of the two axes, and so do 411 and 413, which also
  // swap the axis and the sight.
  auto neg = [](V a) { return V{-a.x, -a.y, -a.z}; };
  struct Case {
    i32 hurt;
    i32 followB;
    V at;
    bool axes;
    V i, j;
    bool onHero;
  } cases[] = {
      {409, 0, {1, 2, 1.4f}, true, x, s, true},
      {415, 0, {1, 2, 1.4f}, true, neg(x), neg(s), true},
      {411, 0, {1, 2, 1.4f}, true, s, x, true},
      {413, 0, {1, 2, 1.4f}, true, neg(s), neg(x), true},
      {385, 0, {0, 0, 1.4f}, false, zero, zero, false},
      {409, 407, {1, 2, 1.4f}, false, zero, zero, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hurt << " " << c.followB);
    // A follow-up of 407 moves the link of the same hurt 409 from the hero to the body, at an
    // unchanged place.
    Vars()->i_DeathLyingAction = c.followB;
    // The count before the hit is also the index of the mark the hit adds.
    const i32 before = Marks();
    Take(1, c.hurt | kForce);
    ASSERT_EQ(Marks(), before + 1);
    const GRO_tdst_ParticleSource& m = Mark(before);
    leaftest::ExpectVec(m.st_Matrix.T, c.at, 1e-5f);
    if (c.axes) {
      leaftest::ExpectVec(m.st_Matrix.I, c.i, 1e-5f);
      leaftest::ExpectVec(m.st_Matrix.J, c.j, 1e-5f);
      leaftest::ExpectVec(m.st_Matrix.K, z, 1e-5f);
    }
    ASSERT_NE(m.h_Target, nullptr);
    EXPECT_EQ(m.h_Target->pv_Address.get(), static_cast<void*>(c.onHero ? hero_ : body_));
  }
}

// Hurt -2 plays no action, yet the fall is restarted from where the hero is: the old start height
// of 50 gives way to 5.
TEST_F(Damage, EveryHitStartsANewFall) {
  Tarvek_tdst_Vars* v = Vars();
  Put(hero_, V{3, 4, 5});
  v->b_Descending = 0;
  v->f_FallStartZ = 50;
  Take(1, -2);
  leaftest::ExpectVec(v->v_JumpStartPos, V{3, 4, 5});
  EXPECT_EQ(v->b_Descending, 1);
  EXPECT_EQ(v->f_FallStartZ, 5.0f);
}

}  // namespace
}  // namespace hurttest
