// The hero's fight stance and power state: the target kept within 6, the
// leave after four idle seconds, the turn toward the target, the power start
// that needs full tanks and gauge, its 15 s limit from a rounded start, the
// end by button 1 or from outside.
#include <gtest/gtest.h>

#include <cmath>

#include "ai/library/ai_ani.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_gfx.h"
#include "ai/library/ai_mdf.h"
#include "ai/library/ai_msg.h"
#include "collision/dyn/dyn.h"
#include "models/hero/tarvek_fight_world.h"

namespace {

using fighttest::V;

// Checks the hero's stance and power handlers one call at a time: a test writes the hero's
// variables, the clock, the pad and the target, calls the handler, then reads back the variables,
// the current action, effects and messages. SetUp builds the world and ends in Ready, the
// unguarded stance with an idle stick and fresh time stamps. Table tests start each case from
// Ready, from a rebuilt fixture or from fields reset by hand. Guarded has to come after Ready,
// since both write the sub-state.
class TarvekFightStance : public fighttest::FightWorld {
 protected:
  void SetUp() override {
    FightWorld::SetUp();
    GiveGravity();
    Ready();
  }
  // Standing unguarded in the fight, the sword drawn long ago, no target.
  void Ready() {
    Fresh();
    Tarvek_tdst_Vars* v = Vars();
    v->i_Behaviour = 10;
    v->i_SubState = 1106;
    // The idle time counts from here, so the four-second leave stays out of a test unless it moves
    // this stamp back or the clock on.
    v->f_FightEntryTime = ENG_gf_GameTime;
    v->f_WeaponFxTime = ENG_gf_GameTime;  // no fall-off test this frame
    v->b_SwordDrawn = 1;
    v->f_StickRatio = v->f_MoveStickRatio = 0.0f;
    v->f_ComboTime = ENG_gf_GameTime;
    Stage(450);
  }
  int Stance(bool* ended = nullptr) { return Run(Tarvek_FightStance, ended); }
  // The guarded stance before a target: sub-state 1107 held.
  void Guarded() {
    // Two away is well inside the range of 6, so the stance keeps this target.
    Put(actor_, V{0, -2, 0});
    Vars()->o_FightTarget.Set(actor_);
    Vars()->i_SubState = 1107;
    Hold(5);
  }
  // The effect made last before this call has these int parameters.
  bool LastEffectHas(i32 state, i32 flash) {
    // Effect() makes an effect itself and the ids run in order, so the one before it is one less.
    // Each check uses up an id: a second call in a row would look at the effect made by the first.
    const i32 id = Effect() - 1;
    return EffectParam(id, 26100) == state && EffectParam(id, 26101) == flash;
  }
};

// Distance and interaction flags are separate reasons to drop the target. At 6.01 it goes although
// an attack has started, while flag 0x04 at 3 costs it only when none has. Exactly 6 still counts
// as near.
TEST_F(TarvekFightStance, ATargetFartherThanSixIsDroppedEvenWhileAttacking) {
  Tarvek_tdst_Vars* v = Vars();
  struct Case {
    float distance;
    i32 flags;
    i32 attacking;
    bool kept;
  } cases[] = {{6.0f, 0, 0, true},     {6.01f, 0, 1, false}, {3.0f, 0x04, 0, false},
               {3.0f, 0x40, 0, false}, {3.0f, 0x04, 1, true}, {3.0f, 0x02, 0, true},
               {3.0f, 0x01, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.distance << " " << c.flags << " " << c.attacking);
    Ready();
    Put(actor_, V{0, -c.distance, 0});
    v->o_FightTarget.Set(actor_);
    v->b_AttackStarted = c.attacking;
    // Zeroed so that a stamp equal to the clock can only come from a drop in this call; a kept
    // target must leave it at 0.
    v->f_TargetLostTime = 0.0f;
    Interaction(c.flags);
    Stance();
    EXPECT_EQ(v->o_FightTarget.Get(), c.kept ? actor_ : nullptr);
    EXPECT_EQ(v->f_TargetLostTime, c.kept ? 0.0f : ENG_gf_GameTime);
    if (c.kept) EXPECT_EQ(v->b_RunInAttack, 1);
  }
}

TEST_F(TarvekFightStance, AnIdleStanceWithoutATargetLeavesAfterFourSeconds) {
  Tarvek_tdst_Vars* v = Vars();
  // The limit is inclusive: 3.99 s stays, 4.0 s leaves for the movement. With a target even 10 s
  // of idling changes nothing.
  struct Case {
    float idle;
    bool target;
    bool leaves;
  } cases[] = {{3.99f, false, false}, {4.0f, false, true}, {10.0f, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.idle);
    Ready();
    v->f_FightEntryTime = ENG_gf_GameTime - c.idle;
    if (c.target) {
      Put(actor_, V{0, -2, 0});
      v->o_FightTarget.Set(actor_);
    }
    Stance();
    EXPECT_EQ(v->i_Behaviour, c.leaves ? 3 : 10);
    EXPECT_EQ(v->i_SubState, c.leaves ? 1031 : 1106);
  }
  // Button 1 leaves at once and puts the sword away.
  Ready();
  Put(actor_, V{0, -2, 0});
  v->o_FightTarget.Set(actor_);
  // The idle time is zero and the target near, so only the button can end the stance here.
  PressedAgo(1, 0.1f);
  Stance();
  EXPECT_EQ(v->i_Behaviour, 3);
  EXPECT_EQ(v->b_SwordDrawn, 0);
  EXPECT_EQ(v->o_FightTarget.Get(), nullptr);
}

TEST_F(TarvekFightStance, UnguardedTheStanceHandsAPressToTheFightingInput) {
  Tarvek_tdst_Vars* v = Vars();
  // Each entry gets its own number, 598 to 603, so the action found below tells which one was
  // used: 598 is entry 0, the first blow from combo step -1.
  for (i32 k = 0; k < 6; ++k) v->ai_ActionSetB[k] = 598 + k;
  v->i_ComboStep = -1;
  v->f_FightBlend = 0.3f;
  v->i_PerFrameFlag = 1;
  // Trails and hit zones are switched on first; otherwise finding them off after the call would
  // prove nothing.
  for (i32 i = 0; i < 3; ++i) {
    AI_EvalFunc_MDFType9Enable_C(trailSlots_[i], -1, 1);
    Tarvek_fn_SetWeaponActivation(hero_, i, 1);
  }
  PressedAgo(2, 0.1f);
  bool ended = false;
  Stance(&ended);
  EXPECT_TRUE(ended);
  EXPECT_EQ(v->i_SubState, 1101);
  EXPECT_EQ(ActionOf(hero_), 598);
  EXPECT_EQ(v->f_GuardReactTime, ENG_gf_GameTime);
  for (i32 i = 0; i < 3; ++i) {
    EXPECT_FALSE(TrailOn(i)) << i;
    EXPECT_FALSE(ZoneOn(zoneSlots_[i])) << i;
  }
}

// The weight falls by 3 a second, 1.5 in this half-second frame, and is then held between 5 and
// 15. So 15 gives 13.5, 6 would give 4.5 and stops at 5, and 40 gives 38.5, cut to 15. Cutting
// first would end at 13.5 instead. The guarded stance leaves the weight alone.
TEST_F(TarvekFightStance, StandingUnguardedTheSecondBlendFallsToFive) {
  Tarvek_tdst_Vars* v = Vars();
  ENG_gf_FrameTime = 0.5f;
  struct Case {
    i32 subState;
    float before, after;
  } cases[] = {{1106, 15.0f, 13.5f}, {1106, 6.0f, 5.0f}, {1106, 40.0f, 15.0f}, {1107, 15.0f, 15.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.subState << " " << c.before);
    Ready();
    if (c.subState == 1107) Guarded();
    v->f_SecondBlendWeight = c.before;
    Stance();
    EXPECT_EQ(v->i_SubState, c.subState);
    EXPECT_FLOAT_EQ(v->f_SecondBlendWeight, c.after);
    if (c.subState == 1106) EXPECT_FLOAT_EQ(AI_EvalFunc_ANIGetLayerWeight_C(hero_, 0), c.after);
  }
}

// The limit is 4 radians a second, 0.08 in this frame. From 1.0 a fifth is turned, leaving 0.8;
// from 0.3 the limit applies, leaving 0.22, where a fifth would leave 0.24. At 0.4 both steps are
// 0.08, so the two rates meet without a jump.
TEST_F(TarvekFightStance, TheTurnTowardTheTarget) {
  Tarvek_tdst_Vars* v = Vars();
  const float dt = 0.02f;
  ENG_gf_FrameTime = dt;
  struct Case {
    const char* name;
    float angle;  // of the target from the sight
    i32 subState;
    float after;  // angle left after one frame
  } cases[] = {
      {"far: a fifth of it by the interpolation", 1.0f, 1106, 0.8f},
      {"at 0.4 still by the interpolation", 0.4f, 1106, 0.32f},
      {"below 0.4 at the limit's rate", 0.3f, 1106, 0.3f - 4 * dt},
      {"a rest under the limit at once", 0.07f, 1106, 0.0f},
      {"evasion: at once", 2.0f, 1110, 0.0f},
      {"other evasion: at once", -2.5f, 1111, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ready();
    Stage(c.subState == 1106 ? 450 : 470, 0, 1);  // a locked item keeps the sub-state
    v->i_SubState = c.subState;
    // The sight is (0, -1, 0); the target at the angle about +Z from it.
    Put(actor_, V{3 * std::sin(c.angle), -3 * std::cos(c.angle), 0});
    v->o_FightTarget.Set(actor_);
    Stance();
    const V s = SightOf(hero_);
    const float dx = std::sin(c.angle), dy = -std::cos(c.angle);
    // The angle from the sight to the target, from their cross and dot products. Its sign gives
    // the side, so only the sizes are compared.
    const float left = std::atan2(s.x * dy - s.y * dx, s.x * dx + s.y * dy);
    EXPECT_NEAR(std::fabs(left), std::fabs(c.after), 2e-4f);
  }
}

// The gauge must be exactly twice the tank maximum: with 3 tanks, 6 starts the power but 5 and 7
// don't. With a maximum of 0, empty tanks and an empty gauge count as full.
TEST_F(TarvekFightStance, ThePowerNeedsFullTanksAndATwiceFullGauge) {
  Tarvek_tdst_Vars* v = Vars();
  struct Case {
    i32 tanks, max, gauge;
    bool starts;
  } cases[] = {{3, 3, 6, true}, {2, 3, 6, false}, {3, 3, 5, false}, {3, 3, 7, false}, {0, 0, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tanks << " " << c.max << " " << c.gauge);
    TearDown();
    SetUp();
    // The fixture was just rebuilt, so the variables are fetched again.
    v = Vars();
    OBJ_tdst_GameObject* list = RealActorList();
    Guarded();
    // The hero off the origin, each axis its own value; the target beside.
    Put(hero_, V{0.5f, -0.25f, 0});
    Put(actor_, V{0.5f, -2.25f, 0});
    // A position the hero never has here, so the check below proves that the start wrote it.
    v->v_PowerStartPos = V{9, 9, 9};
    v->b_TimePowersEnabled = 1;
    v->i_RewindTanks = c.tanks;
    v->i_RewindTankMax = c.max;
    v->i_PowerGauge = c.gauge;
    // The clock moves past the stamps made in SetUp, so the weapon stamp is renewed to keep the
    // fall-off test out. The start at 20.4 is stored as 20.
    Now(20.4f);
    v->f_WeaponFxTime = ENG_gf_GameTime;
    Press(4);
    bool ended = false;
    Stance(&ended);
    EXPECT_EQ(ended, c.starts);
    EXPECT_EQ(v->i_Behaviour, c.starts ? 23 : 10);
    EXPECT_EQ(v->i_SubState, c.starts ? 2301 : 1107);
    EXPECT_EQ(v->i_PowerGauge, c.starts ? 0 : c.gauge);
    // The actor list fast-forwards the soldiers while the power lasts.
    EXPECT_EQ(ListInt(list, ACTORLIST_C_FastSpawn), c.starts ? 1 : 0);
    EXPECT_EQ(Called("GameInterfaceManager_SetGaugeMode " + Word(Keyed(geartest::kInterface)) + " 3"), c.starts);
    if (c.starts) {
      EXPECT_EQ(v->i_PowerStartTime, 20);
      EXPECT_EQ(EffectParam(v->i_PowerEffectId, 26100), 1);
      EXPECT_EQ(EffectParam(v->i_PowerEffectId, 26101), 2);
      EXPECT_EQ(ActionOf(hero_), 526);
      EXPECT_EQ(Track(2), Function(fighttest::kPowerFunction));
      leaftest::ExpectVec(v->v_PowerStartPos, V{0.5f, -0.25f, 0});
    } else {
      // A refused press still shows: it makes an effect with the parameters 5 and 2.
      EXPECT_TRUE(LastEffectHas(5, 2));
    }
  }
}

// The limit counts from the stored whole second, so the real length varies: a start at 10.4 counts
// as 10 and lasts 14.6 s, one at 10.6 counts as 11 and lasts 15.4 s. The half, 10.5, counts as 10.
TEST_F(TarvekFightStance, ThePowerLastsFifteenSecondsFromARoundedStart) {
  Tarvek_tdst_Vars* v = Vars();
  OBJ_tdst_GameObject* list = RealActorList();
  struct Case {
    float start, now;
    bool over;
  } cases[] = {{10.4f, 24.99f, false}, {10.4f, 25.0f, true}, {10.6f, 25.9f, false},
               {10.6f, 26.0f, true},   {10.5f, 24.99f, false}, {10.5f, 25.0f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " " << c.now);
    calls_.Clear();
    soldiertest::SetHub(list, ACTORLIST_C_FastSpawn, 1);
    v->i_Behaviour = 23;
    v->i_SubState = 2301;
    v->i_PowerStartTime = MOD_FloatToInt(c.start);
    // A new effect for each case, so the 2 read at the end can't be left from an earlier one.
    v->i_PowerEffectId = Effect();
    Now(c.now);
    Stage(528, 0, 0, false);
    bool ended = false;
    Run(Tarvek_PowerState, &ended);
    EXPECT_EQ(ended, c.over);
    EXPECT_EQ(ListInt(list, ACTORLIST_C_FastSpawn), c.over ? 0 : 1);
    EXPECT_EQ(v->i_Behaviour, c.over ? 10 : 23);
    if (c.over) EXPECT_EQ(EffectParam(v->i_PowerEffectId, 26100), 2);
  }
}

TEST_F(TarvekFightStance, ButtonOneEndsThePowerAndReturnsToTheFight) {
  // More than two hits in the power are told; two are not.
  for (i32 hits : {3, 2}) {
    SCOPED_TRACE(hits);
    TearDown();
    SetUp();
    Tarvek_tdst_Vars* v = Vars();
    v->i_Behaviour = 23;
    v->i_SubState = 2301;
    v->i_PowerStartTime = 10;
    v->i_PowerEffectId = Effect();
    v->i_PowerHitCount = hits;
    // The actor in slot 1 receives the message about the hits, type 345.
    OBJ_tdst_GameObject* special = Modelled(leaftest::kHitInstance, V{0, 0, 0});
    AI_EvalFunc_AISetActorSlot_C(special, 1);
    Stage(528, 0, 1, false);  // locked and running
    Press(1);
    bool ended = false;
    Run(Tarvek_PowerState, &ended);
    EXPECT_TRUE(ended);
    EXPECT_EQ(v->i_Behaviour, 10);
    EXPECT_EQ(ActionOf(hero_), 527);
    EXPECT_EQ(EffectParam(v->i_PowerEffectId, 26100), 2);
    if (hits > 2) {
      ASSERT_EQ(AI_EvalFunc_MSGGetNumber_C(special), 1);
      EXPECT_EQ(AI_EvalFunc_MSGGetNext_C(special)->i_Type, 345);
    } else {
      EXPECT_EQ(AI_EvalFunc_MSGGetNumber_C(special), 0);
    }
    // The slot is emptied before the next pass tears down the world that holds this actor.
    AI_EvalFunc_AISetActorSlot_C(nullptr, 1);
  }
}

TEST_F(TarvekFightStance, TheGlowEndsFromOutsideOnlyInThePower) {
  Tarvek_tdst_Vars* v = Vars();
  OBJ_tdst_GameObject* list = RealActorList();
  for (i32 behaviour : {10, 23}) {
    SCOPED_TRACE(behaviour);
    calls_.Clear();
    soldiertest::SetHub(list, ACTORLIST_C_FastSpawn, 1);
    v->i_Behaviour = behaviour;
    v->i_PowerEffectId = Effect();
    v->f_PowerGlow = 1.0f;
    // The glows are made active first, so that finding them inactive shows the call's own work.
    for (MDF_tdst_Modifier* m : glows_) m->ul_Flags &= ~MDF_C_Modifier_Inactive;
    Stage(528);
    Tarvek_EndPowerGlow(hero_, 1);
    const bool ends = behaviour == 23;
    EXPECT_EQ(v->f_PowerGlow, ends ? 0.0f : 1.0f);
    for (MDF_tdst_Modifier* m : glows_) EXPECT_EQ(Inactive(m), ends);
    EXPECT_EQ(ListInt(list, ACTORLIST_C_FastSpawn), ends ? 0 : 1);
    EXPECT_EQ(ActionOf(hero_), ends ? 527 : 528);
  }
  // Without the fight the hero stays in the power's behaviour.
  v->i_Behaviour = 23;
  Stage(528);
  // With 0 as the second argument neither the behaviour nor the action changes, where 1 played 527
  // above.
  Tarvek_EndPowerGlow(hero_, 0);
  EXPECT_EQ(v->i_Behaviour, 23);
  EXPECT_EQ(ActionOf(hero_), 528);
}

}  // namespace
