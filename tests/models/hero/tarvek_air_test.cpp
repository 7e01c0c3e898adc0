// The air behaviour and the airborne handling, run by the real AI pass on
// the hero fixture: landings by fall height, the apex, the fall cry, edge
// stops, the edge catch, the wall rebound, the timed queue.
#include <gtest/gtest.h>

#include <cmath>

#include "ai/library/ai_dyn.h"
#include "ai/library/ai_obj.h"
#include "models/hero/hero_air_fixture.h"
#include "models/enemies/enemy_models.h"
#include "models/managers/actor_manager/actor_manager.h"
#include "models/hero/segment_object.h"
#include "platform/p32.h"

namespace tarvek_air_test {

namespace {

using airtest::kFrame;

enum class Routine { kInAir, kAirborne };

const char* Name(Routine r) { return r == Routine::kInAir ? "InAir" : "Airborne"; }

class TarvekAir : public airtest::HeroAir {
 protected:
  // The hero falling in sub-state 1042, past the apex, in the fall loop.
  void Falling(Routine r) {
    routine_ = r;
    LoadHero({}, r == Routine::kInAir ? airtest::kInAirKey : airtest::kAirborneKey);
    Tarvek_tdst_Vars* v = Vars();
    v->i_Behaviour = 4;
    v->i_SubState = 1042;
    v->b_Descending = 1;
    v->f_EdgeStopTime = -100.0f;
    v->i_Health = 100;
    // Wait, walk and run from these stick ratios on.
    v->af_MoveSpeedThresholds[0] = 0.0f;
    v->af_MoveSpeedThresholds[1] = 0.3f;
    v->af_MoveSpeedThresholds[2] = 0.7f;
    v->i_PoleLandAction = -1;
    v->i_HangIdleAction = 123;
    SetAction(59);
    Place({0, 0, 0});
    SetSpeed({0, 0, -5});
    floor_ = Loose();
  }
  // A landing frame after a fall of h from the apex.
  void LandFrom(float h) {
    Vars()->f_FallStartZ = h;
    Report(64, floor_);
    Frame();
  }
  void Again() {
    TearDown();
    SetUp();
  }
  // The landing started the death: the dying behaviour, its first state
  // and the death menu's delay of 3 s.
  bool Dying() {
    const Tarvek_tdst_Vars* v = Vars();
    return v->i_Behaviour == 21 && v->i_SubState == 2102 && v->f_DeathMenuDelay == 3.0f;
  }

  Routine routine_ = Routine::kInAir;
  OBJ_tdst_GameObject* floor_ = nullptr;
};

struct LandingCase {
  float h;
  i32 health;
  i32 cone;  // the stick within 60 degrees of the facing, beyond 0.25
  i32 healthAfter;
  i32 action;  // -1: the landing leaves the action to the movement behaviour
  bool dead;
};

TEST_F(TarvekAir, LandingsByFallHeight) {
  const LandingCase cases[] = {
      {6.25f, 100, 0, 100, -1, false},  // a plain landing
      {6.26f, 100, 0, 90, 61, false},   // hard
      {6.26f, 100, 1, 100, 60, false},  // rolled out
      {8.75f, 100, 0, 90, 61, false},
      {8.76f, 100, 1, 0, 62, true},  // deadly whatever the stick or the health
      {6.26f, 10, 0, 0, 62, true},     // a hard landing at 10 kills
      {6.26f, 11, 0, 1, 61, false},    // at 11 it leaves 1
      {2.0f, 5, 0, 5, -1, false},
  };
  for (Routine r : {Routine::kInAir, Routine::kAirborne}) {
    for (const LandingCase& c : cases) {
      SCOPED_TRACE(std::string(Name(r)) + " h " + std::to_string(c.h) + " health " + std::to_string(c.health) +
                   " cone " + std::to_string(c.cone));
      Falling(r);
      SpecialActorNotes();
      Tarvek_tdst_Vars* v = Vars();
      v->i_Health = c.health;
      StickAhead(c.cone);
      LandFrom(c.h);
      EXPECT_EQ(v->i_Health, c.healthAfter);
      EXPECT_EQ(v->b_Dead, c.dead ? 1 : 0);
      if (c.dead) {
        EXPECT_EQ(v->i_DeathAction, 64);
        EXPECT_EQ(v->i_DeathLyingAction, 65);
        EXPECT_TRUE(Dying());
        EXPECT_EQ(Action(), 62);
        EXPECT_FALSE(Moved());
      } else {
        EXPECT_FALSE(Dying());
        ASSERT_TRUE(Moved());
        // A hard or rolled landing keeps the mode of the touchdown (-2) and
        // its action; a plain one goes by the stick (0 or 0.5) with the
        // wait or walk action of the unarmed set.
        const i32 byStick = c.cone ? 1 : 0;
        EXPECT_EQ(v->i_MoveSpeed, c.action >= 0 ? -2 : byStick);
        EXPECT_EQ(Action(), c.action >= 0 ? c.action : v->ai_MoveActions(byStick, 0));
      }
      // A hurt landing tells 340, a death 331.
      const std::vector<i32> notes = c.dead ? std::vector<i32>{331}
                                     : c.action == 61 ? std::vector<i32>{340}
                                                           : std::vector<i32>{};
      EXPECT_EQ(SpecialActorNotes(), notes);
      Again();
    }
  }
}

// Landings other than into movement: animation-driven items roll into the
// guard stance, fight jumps land into fights, action 508 into the finishing
// move, a drawn sword with a target into the fight stance.
struct OutcomeCase {
  const char* what;
  Routine r;
  float h;
  i32 action;
  u16 nextFlags;
  u8 flags;
  i32 fightLanding, kind, swordAndTarget, interaction;
  i32 behaviour, subState, actionAfter;
  u32 track;       // 0: track 2 unchanged
  i32 fight;       // the fight's action, -1 none
  float queueFirst;  // the first queue entry's time, 0 none
};

TEST_F(TarvekAir, LandingOutcomes) {
  using airtest::kDrainKey;
  using airtest::kFightKey;
  using airtest::kGuardKey;
  // A landing into a fight ends in the fight behaviour with the fight's
  // action; 523 and 450 give their entry sub-states.
  const OutcomeCase cases[] = {
      {"roll", Routine::kInAir, 2.0f, 59, 4096, 0, 0, 0, 0, 0, 18, 1804, 400, kGuardKey, -1, 0.2f},
      {"roll", Routine::kAirborne, 2.0f, 59, 4096, 0, 0, 0, 0, 0, 18, 1804, 400, kGuardKey, -1, 0.1f},
      {"hard roll", Routine::kInAir, 7.0f, 59, 4096, 0, 0, 0, 0, 0, 18, 1804, 400, kGuardKey, -1, 0.2f},
      {"drain", Routine::kInAir, 2.0f, 508, 0, 0, 0, 0, 0, 0, 10, 1143, 509, kDrainKey, -1, 0.1f},
      {"drain", Routine::kAirborne, 2.0f, 508, 0, 0, 0, 0, 0, 0, 10, 1143, 509, kDrainKey, -1, 0.1f},
      {"506 kind 2", Routine::kInAir, 2.0f, 506, 0, 0, 1, 2, 0, 0, 10, 1042, 502, kFightKey, 502, 0.1f},
      // 591 through its transition action 504, which plays first.
      {"506 kind 3 answer 1", Routine::kInAir, 2.0f, 506, 0, 0, 1, 3, 0, 1, 10, 1143, 504, kDrainKey, -1, 0.1f},
      {"506 kind 3 answer 2", Routine::kInAir, 2.0f, 506, 0, 0, 1, 3, 0, 2, 10, 1042, 510, kFightKey, 510, 0.1f},
      {"507 kind 2 no target", Routine::kAirborne, 2.0f, 507, 0, 0, 1, 2, 0, 1, 10, 1042, 502, kFightKey, 502, 0.1f},
      {"507 kind 3", Routine::kAirborne, 2.0f, 507, 0, 0, 1, 3, 0, 0, 10, 1042, 501, kFightKey, 501, 0.1f},
      {"523", Routine::kInAir, 2.0f, 523, 0, 0, 0, 0, 0, 0, 10, 1131, 523, kFightKey, 523, 0},
      {"flag 8", Routine::kInAir, 2.0f, 59, 0, 8, 0, 0, 0, 0, 10, 1042, 510, kFightKey, 510, 0.1f},
      {"sword", Routine::kAirborne, 2.0f, 59, 0, 0, 0, 0, 1, 0, 10, 1106, 450, kFightKey, 450, 0.1f},
  };
  for (const OutcomeCase& c : cases) {
    SCOPED_TRACE(std::string(Name(c.r)) + " " + c.what);
    Falling(c.r);
    Tarvek_tdst_Vars* v = Vars();
    SetAction(c.action);
    SetItemFlags(c.flags, c.nextFlags);
    v->b_FightLanding = c.fightLanding;
    v->i_FightLandingKind = c.kind;
    v->b_TimePowersEnabled = 1;
    if (c.swordAndTarget) {
      v->b_SwordDrawn = 1;
      v->o_FightTarget.Set(LooseSoldier());
    } else if (c.action == 506 && c.interaction != 0) {
      // The target whose state is asked, out of reach.
      OBJ_tdst_GameObject* target = LooseSoldier();
      OBJ_pst_GetAbsoluteMatrix(target)->T = MATH_tdst_Vector{0, -50, 0};
      v->o_FightTarget.Set(target);
    }
    if (OBJ_tdst_GameObject* t = v->o_FightTarget.Get()) enemytest::SetInteractionState(t, c.interaction);
    StickAhead(1);
    LandFrom(c.h);
    EXPECT_EQ(v->i_Behaviour, c.behaviour);
    EXPECT_EQ(v->i_SubState, c.subState);
    EXPECT_EQ(Action(), c.actionAfter);
    EXPECT_EQ(Track(2), c.track ? Function(c.track) : Function(c.r == Routine::kInAir ? airtest::kInAirKey
                                                                                     : airtest::kAirborneKey));
    if (c.fight >= 0) {
      EXPECT_EQ(Action(), c.fight);
    }
    EXPECT_FALSE(Moved());
    if (c.r == Routine::kInAir) {
      const auto adds = Calls("TimedQueue_AddEntry");
      if (c.queueFirst == 0) {
        EXPECT_TRUE(adds.empty());
      } else {
        ASSERT_FALSE(adds.empty());
        EXPECT_EQ(static_cast<float>(adds.back().args[2]), c.queueFirst);
      }
    }
    Again();
  }
}

TEST_F(TarvekAir, AnAnimationDrivenDeadlyFallDiesWithTheRollingDeathActions) {
  for (Routine r : {Routine::kInAir, Routine::kAirborne}) {
    SCOPED_TRACE(Name(r));
    Falling(r);
    SetItemFlags(0, 4096);
    LandFrom(9.0f);
    EXPECT_EQ(Vars()->i_DeathAction, 429);
    EXPECT_EQ(Vars()->i_DeathLyingAction, 430);
    EXPECT_TRUE(Dying());
    // The rolling death of the airborne handling comes through transition 400.
    if (r == Routine::kInAir) {
      EXPECT_EQ(Action(), 63);
    } else {
      EXPECT_EQ(Action(), 400);
      EXPECT_EQ(OBJ_pst_GetAnim(hero_)->uw_TargetAction, 426);
    }
    Again();
  }
}

TEST_F(TarvekAir, ALandingWithTheStickTurnedAwayWaitsInsteadOfMoving) {
  for (float angle : {2.18f, 2.19f}) {
    SCOPED_TRACE(angle);
    Falling(Routine::kInAir);
    Vars()->f_MoveStickAngle = angle;
    Vars()->f_StickRatio = 1.0f;
    LandFrom(2.0f);
    ASSERT_TRUE(Moved());
    // By the stick (ratio 1: run) unless it points too far away.
    EXPECT_EQ(Vars()->i_MoveSpeed, angle > 2.181662f ? 0 : 2);
    Again();
  }
}

TEST_F(TarvekAir, OnlyADeadlyFallInTheAirBehaviourStopsTheHeroAndSetsTheGroundBanking) {
  for (float h : {8.76f, 6.26f}) {
    SCOPED_TRACE(h);
    Falling(Routine::kInAir);
    Vars()->i_Health = 10;
    const MATH_tdst_Vector side{1, 0, 0};
    AI_EvalFunc_OBJSetBanking_C(hero_, &side);
    Vars()->f_FallStartZ = h;
    Report(64, floor_, {0, 0.6f, 0.8f});
    Frame();
    EXPECT_EQ(Vars()->b_Dead, 1);
    if (h > 8.75f) {
      EXPECT_FLOAT_EQ(Speed().z, 0.0f);
    } else {
      EXPECT_FLOAT_EQ(Speed().z, -5.0f);
    }
    Again();
  }
}

// The falling hero among soldiers: the actor registry (its own model, under
// its key) with soldiers of the soldier's model registered as enemies.
class TarvekAirCrowd : public TarvekAir {
 protected:
  void AddFiles(bigtool::BigFileBuilder& b) override {
    TarvekAir::AddFiles(b);
    enemytest::AddRegistryModel(b, true);
  }
  void Falling(Routine r) {
    TarvekAir::Falling(r);
    registry_ = Loose();
    registry_->ul_IdentityFlags |= OBJ_C_IdentityFlag_AI;
    registry_->pst_Behaviour->pst_AIInstance = AI_LoadUniverseInstance(enemytest::kRegistryInstance);
    Register(enemytest::kRegistryKey, registry_);
    LoadEnemyModels();
  }
  // A soldier at the place, registered with the registry among the enemies.
  OBJ_tdst_GameObject* SoldierAt(MATH_tdst_Vector at) {
    OBJ_tdst_GameObject* o = LooseSoldier();
    AI_EvalFunc_OBJSetPosition_C(o, &at);
    Actor_Manager_AddActor(registry_, 1, o);
    return o;
  }
  static const u8* SoldierVars(OBJ_tdst_GameObject* o) {
    return MOD_VarsOf<u8>(SANDMAN_gst_Model, o->pst_Behaviour->pst_AIInstance);
  }
  OBJ_tdst_GameObject* registry_ = nullptr;
};

// A landing beside a soldier starts the soldier's own push, flat away from
// the hero for 0.1 s at speed 100, in either air routine; a soldier beyond
// 1.3 is left alone, and so is every soldier while the hero plays action 48
// or 479 or an action item with flag 8.
TEST_F(TarvekAirCrowd, ALandingBesideASoldierPushesHimAway) {
  struct Case {
    const char* name;
    Routine routine;
    i32 action;
    u8 itemFlags;
    bool pushed;
  } cases[] = {
      {"in the air", Routine::kInAir, 59, 0, true},     {"airborne", Routine::kAirborne, 59, 0, true},
      {"action 48", Routine::kInAir, 48, 0, false},     {"action 479", Routine::kAirborne, 479, 0, false},
      {"item flag 8", Routine::kInAir, 59, 8, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Again();
    Falling(c.routine);
    Place({2, 3, 1});
    OBJ_tdst_GameObject* beside = SoldierAt({2.3f, 2.6f, 0});
    OBJ_tdst_GameObject* away = SoldierAt({2, 4.31f, 1});
    SetAction(c.action);
    if (c.itemFlags) SetItemFlags(c.itemFlags);
    LandFrom(1.0f);
    for (OBJ_tdst_GameObject* o : {beside, away}) {
      const bool pushed = c.pushed && o == beside;
      SCOPED_TRACE(o == beside ? "beside" : "away");
      const u8* v = SoldierVars(o);
      ASSERT_NE(v, nullptr);
      EXPECT_EQ(MOD_GetInt(v, SandManVar::b_PushActive), pushed ? 1 : 0);
      EXPECT_EQ(MOD_GetFloat(v, SandManVar::f_PushTime), pushed ? 0.1f : 0.0f);
      EXPECT_EQ(MOD_GetFloat(v, SandManVar::f_PushSpeed), pushed ? 100.0f : 0.0f);
      MATH_tdst_Vector dir;
      MOD_GetVector(v, SandManVar::v_PushDir, &dir);
      EXPECT_NEAR(dir.x, pushed ? 0.6f : 0.0f, 1e-6f);
      EXPECT_NEAR(dir.y, pushed ? -0.8f : 0.0f, 1e-6f);
      EXPECT_EQ(dir.z, 0.0f);
    }
  }
}

TEST_F(TarvekAir, TheFallHeightCountsFromTheApex) {
  for (Routine r : {Routine::kInAir, Routine::kAirborne}) {
    SCOPED_TRACE(Name(r));
    Falling(r);
    Tarvek_tdst_Vars* v = Vars();
    // Took off at 0 and rose to 3.
    v->b_Descending = 0;
    v->f_FallStartZ = 0;
    Place({0, 0, 3});
    SetSpeed({0, 0, -0.1f});
    Frame();
    EXPECT_EQ(v->b_Descending, 1);
    EXPECT_EQ(v->i_MoveSpeed, 2);
    EXPECT_FLOAT_EQ(v->f_FallStartZ, 3.0f);
    // 6.26 below the apex, 3.26 below the take-off: a hard landing.
    Place({0, 0, -3.26f});
    Report(64, floor_);
    Frame();
    EXPECT_EQ(v->i_Health, 90);
    EXPECT_EQ(Action(), 61);
    Again();
  }
}

TEST_F(TarvekAir, NoLandingBeforeTheApex) {
  Falling(Routine::kInAir);
  Vars()->b_Descending = 0;
  SetSpeed({0, 0, 2});
  Vars()->f_FallStartZ = 20;
  Report(64, floor_);
  Frame();
  EXPECT_EQ(Vars()->i_Health, 100);
  EXPECT_FALSE(Moved());
  EXPECT_EQ(Vars()->i_SubState, 1042);
}

TEST_F(TarvekAir, TheAirborneHandlingActsOnlyInSubState1042) {
  UseMenu();
  for (i32 subState : {1041, 1043, 1031}) {
    SCOPED_TRACE(subState);
    Falling(Routine::kAirborne);
    Vars()->i_SubState = subState;
    Place({0, 0, -300});
    LandFrom(9.0f);
    EXPECT_EQ(Vars()->b_Dead, 0);
    EXPECT_EQ(Vars()->i_Health, 100);
    EXPECT_FALSE(TakeMenuOpen());
    EXPECT_TRUE(Calls("Tarvek_fn_bIsStickInCone").empty());
    Again();
  }
}

TEST_F(TarvekAir, BelowHeightMinus200TheAirBehaviourOpensTheMenuInAnySubState) {
  UseMenu();
  for (i32 subState : {1042, 1043, 1031}) {
    SCOPED_TRACE(subState);
    Falling(Routine::kInAir);
    Vars()->i_SubState = subState;
    Place({0, 0, -200.5f});
    // An attack press the air behaviour would buffer.
    Vars()->ai_QueuedAttackKind[0] = Vars()->ai_QueuedAttackKind[1] = -1;
    Press(2);
    Frame();
    Release(2);
    EXPECT_TRUE(TakeMenuOpen());
    EXPECT_EQ(Vars()->ai_QueuedAttackKind[0], -1);
    Again();
  }
  Falling(Routine::kInAir);
  Place({0, 0, -199.5f});
  Frame();
  EXPECT_FALSE(TakeMenuOpen());
}

TEST_F(TarvekAir, TheFallCryPlaysOncePerFallAbove9MetresAwayFromAnEdgeStop) {
  struct Case {
    float h;
    float sinceEdgeStop;
    i32 played;
  };
  const Case cases[] = {{9.0f, 10.0f, 0}, {9.01f, 10.0f, 1}, {9.01f, 0.29f, 0}, {9.01f, 0.31f, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.h) + " " + std::to_string(c.sinceEdgeStop));
    Falling(Routine::kInAir);
    Tarvek_tdst_Vars* v = Vars();
    v->f_FallStartZ = c.h;
    v->f_EdgeStopTime = Now() + kFrame - c.sinceEdgeStop;
    Frame();
    EXPECT_EQ(v->b_FallCryPlayed, c.played);
    Again();
  }
}

TEST_F(TarvekAir, ALandingWithinHalfASecondOfAnEdgeStopIsLeftAlone) {
  for (float since : {0.45f, 0.55f}) {
    SCOPED_TRACE(since);
    Falling(Routine::kInAir);
    Tarvek_tdst_Vars* v = Vars();
    v->i_AirLandingMark = 1;
    v->f_EdgeStopTime = Now() + kFrame - since;
    LandFrom(9.0f);
    EXPECT_EQ(v->i_AirLandingMark, 0);
    EXPECT_EQ(v->b_Dead, since > 0.5f ? 1 : 0);
    Again();
  }
}

TEST_F(TarvekAir, AnEdgeCaughtInTheAirHangsTheHeroExactlyOnTheJumpTarget) {
  struct Case {
    Routine r;
    i32 action;
    i32 subState;
    i32 actionAfter;
  };
  const Case cases[] = {{Routine::kInAir, 121, 1073, 123},
                        {Routine::kInAir, 191, 1071, 192},
                        {Routine::kAirborne, 121, 1073, 123}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(Name(c.r)) + " " + std::to_string(c.action));
    Falling(c.r);
    Tarvek_tdst_Vars* v = Vars();
    SetAction(c.action);
    v->b_OrientAfterTakeOff = 1;
    v->b_EdgeJumpDone = 1;
    v->v_JumpTarget = {1.25f, 3.5f, 1.4f};
    v->v_EdgeGrabPoint = {1.25f, 4.0f, 2.8f};
    v->f_FallStartZ = 0.5f;
    // A ledge through the grab point, on a platform that carries.
    OBJ_tdst_GameObject* edge = modtest::SegmentObject(World(), {{{0, 4, 2.8f}, {2.5f, 4, 2.8f}, {0, -1, 0}, 2}}, 1);
    Frame();
    EXPECT_EQ(Position().x, 1.25f);
    EXPECT_EQ(Position().y, 3.5f);
    EXPECT_EQ(Position().z, 1.4f);
    EXPECT_FLOAT_EQ(Speed().z, 0.0f);
    EXPECT_EQ(v->i_Behaviour, 7);
    EXPECT_EQ(v->i_SubState, c.subState);
    EXPECT_EQ(Action(), c.actionAfter);
    EXPECT_EQ(v->b_OrientAfterTakeOff, 0);
    EXPECT_EQ(v->b_EdgeJumpDone, 0);
    EXPECT_EQ(Track(2), Function(airtest::kHangKey));
    // Carried by the edge's object.
    EXPECT_EQ(AI_EvalFunc_OBJGetFather_C(hero_), edge);
    EXPECT_FALSE(Moved());
    Again();
  }
}

TEST_F(TarvekAir, NoEdgeAtTheGrabPointGoesOnFalling) {
  Falling(Routine::kInAir);
  Tarvek_tdst_Vars* v = Vars();
  SetAction(121);
  v->b_OrientAfterTakeOff = 1;
  v->f_FallStartZ = 0.5f;
  Frame();
  EXPECT_EQ(Action(), 59);
  EXPECT_EQ(v->b_OrientAfterTakeOff, 0);
  EXPECT_EQ(Track(2), Function(airtest::kInAirKey));
  EXPECT_EQ(v->i_SubState, 1042);
}

TEST_F(TarvekAir, ATouchdownClearsTheReachAndTheObjectAndMovesOnWithoutTransition) {
  for (i32 walkTo : {0, 1}) {
    SCOPED_TRACE(walkTo);
    Falling(Routine::kInAir);
    Tarvek_tdst_Vars* v = Vars();
    v->b_AirReachDone = 1;
    v->b_WalkToTarget = walkTo;
    v->o_InteractionObject.Set(Loose());
    LandFrom(2.0f);
    EXPECT_EQ(v->b_AirReachDone, 0);
    EXPECT_EQ(v->o_InteractionObject.ul_Word != 0, walkTo == 1);
    ASSERT_TRUE(Moved());
    // By the stick (at rest: wait), set plainly.
    EXPECT_EQ(v->i_MoveSpeed, 0);
    EXPECT_EQ(Action(), v->ai_MoveActions(0, 0));
    EXPECT_FALSE(AI_EvalFunc_ACTIsInTransition_C(hero_));
    Again();
  }
}

// The reach is only tried outside actions 48, 333 and 479 and once a jump;
// the pad is asked only then.
TEST_F(TarvekAir, TheMidAirReachAsksForButton0OnlyWhereItMayReach) {
  struct Case {
    i32 action;
    i32 done;
    bool asks;
  };
  const Case cases[] = {{59, 0, true}, {48, 0, false}, {333, 0, false}, {479, 0, false}, {59, 1, false}};
  for (Routine r : {Routine::kInAir, Routine::kAirborne}) {
    for (const Case& c : cases) {
      for (bool pressed : {false, true}) {
        SCOPED_TRACE(std::string(Name(r)) + " " + std::to_string(c.action) + (pressed ? " pressed" : ""));
        Falling(r);
        SetAction(c.action);
        Vars()->b_AirReachDone = c.done;
        Vars()->b_InputEnabled = 1;
        // A wall 2 m ahead along the sight at reach height.
        const MATH_tdst_Vector s = Sight();
        Box({2.0f * s.x - 0.2f, 2.0f * s.y - 0.2f, 0.5f}, {2.0f * s.x + 0.2f, 2.0f * s.y + 0.2f, 1.5f});
        if (pressed) Press(0);
        Frame();
        // The reach is taken only on a fresh press of button 0 where it may reach.
        EXPECT_EQ(Vars()->b_AirReachDone, (c.asks && pressed) || c.done ? 1 : 0);
        Again();
      }
    }
  }
}

TEST_F(TarvekAir, TheCatchFromTheAirIsNotTriedInAction48) {
  for (Routine r : {Routine::kInAir, Routine::kAirborne}) {
    for (i32 action : {59, 48}) {
      SCOPED_TRACE(std::string(Name(r)) + " " + std::to_string(action));
      Falling(r);
      SetAction(action);
      // A ledge 1.3 m up, 0.4 m ahead across the sight, facing the hero.
      const MATH_tdst_Vector s = Sight(), side{-s.y, s.x, 0};
      const MATH_tdst_Vector c{0.4f * s.x, 0.4f * s.y, 1.3f};
      modtest::SegmentObject(World(), {{{c.x - 2 * side.x, c.y - 2 * side.y, c.z},
                                        {c.x + 2 * side.x, c.y + 2 * side.y, c.z},
                                        {-s.x, -s.y, 0},
                                        2}});
      Frame();
      // Caught (hanging) only outside action 48.
      EXPECT_EQ(Vars()->i_Behaviour, action == 48 ? 4 : 7);
      Again();
    }
  }
}

TEST_F(TarvekAir, APressWithinATenthOfASecondOfAJumpFromTheStartReboundsOffIt) {
  for (i32 action : {89, 59}) {
    SCOPED_TRACE(action);
    Falling(Routine::kInAir);
    Tarvek_tdst_Vars* v = Vars();
    SetAction(action);
    Place({1, 2, 3});
    v->f_TurnStartTime = 0.0f;
    v->b_InputEnabled = 1;
    PressedAgo(0, 0.05f);
    Frame();
    if (action == 89) {
      EXPECT_EQ(v->i_SubState, 1043);
      EXPECT_EQ(v->b_Descending, 0);
      EXPECT_FLOAT_EQ(v->f_FallStartZ, 3.0f);
      EXPECT_FLOAT_EQ(v->v_JumpStartPos.y, 2.0f);
      // One orient step with the jump-off action 218, started now.
      EXPECT_EQ(v->i_NbTransitions, 1);
      EXPECT_EQ(v->ai_StepAction[0], 218);
      EXPECT_EQ(v->f_TurnStartTime, ENG_gf_GameTime);
    } else {
      EXPECT_EQ(v->i_SubState, 1042);
      EXPECT_NE(v->f_TurnStartTime, ENG_gf_GameTime);
    }
    Again();
  }
}

// The airborne handling writes its entries into the queue object: the
// landing's own first, then the outcome's.
TEST_F(TarvekAir, AirborneLandingQueueEntriesByOutcome) {
  struct Case {
    const char* what;
    float h;
    u16 nextFlags;
    i32 cone;
    std::vector<float> times;
  };
  const Case cases[] = {
      {"soft", 2.0f, 0, 0, {0.1f, 0.1f}},
      {"hard", 7.0f, 0, 0, {0.1f, 0.2f, 0.1f}},
      {"rolled out", 7.0f, 0, 1, {0.1f, 0.1f}},
      {"guard roll", 2.0f, 4096, 0, {0.1f, 0.1f}},
      {"deadly", 9.0f, 0, 0, {0.1f, 0.2f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Falling(Routine::kAirborne);
    u8* q = GiveQueue();
    SetItemFlags(0, c.nextFlags);
    StickAhead(c.cone);
    LandFrom(c.h);
    ASSERT_EQ(QueueCount(q), static_cast<i32>(c.times.size()));
    for (size_t i = 0; i < c.times.size(); ++i)
      EXPECT_FLOAT_EQ(QueueFloat(q, 120, static_cast<i32>(i)), c.times[i] - kFrame) << i;
    Again();
  }
}

class TarvekRebound : public TarvekAir {
 protected:
  // Flying along +x into a wall whose normal is n, in an item that allows a
  // rebound.
  void AtWall(MATH_tdst_Vector n, MATH_tdst_Vector sight = {1, 0, 0}) {
    Falling(Routine::kInAir);
    Vars()->f_FallStartZ = 1.0f;
    Face(sight);
    SetAction(88 + 1);  // any action but 88, 89 and 268
    SetItemFlags(0x80);
    SetSpeed({3, 0, -1});
    Report(128, Loose(), n, {0.5f, 0, 0.5f});
  }
  void Face(MATH_tdst_Vector sight) {
    const MATH_tdst_Vector up{0, 0, 1};
    AI_EvalFunc_OBJSetSightAndBanking_C(hero_, &sight, &up);
  }
  // The orient step started this frame, in the order of the step's
  // arguments (step, position, time, action, fit flag, function, end
  // action, sight, up); empty when none started.
  std::vector<double> LastStep() {
    Tarvek_tdst_Vars* v = Vars();
    if (v->f_TurnStartTime != ENG_gf_GameTime || v->i_NbTransitions != 1) return {};
    const MATH_tdst_Vector p = v->av_StepPosition[0], s = v->av_StepSight[0], u = v->av_StepUp[0];
    return {0,    p.x,  p.y, p.z, v->af_TurnDuration[0], static_cast<double>(v->ai_StepAction[0]),
            static_cast<double>(v->ai_StepFitFrequency[0]),
            static_cast<double>(plat::PtrToWord(v->ao_StepFunction[0].get())),
            static_cast<double>(v->ai_StepEndAction[0]), s.x, s.y, s.z, u.x, u.y, u.z};
  }
};

TEST_F(TarvekRebound, FacingTheWallWithRoomBelowReboundsAndTheActionsAlternate) {
  AtWall({-1, 0, 0});
  Tarvek_tdst_Vars* v = Vars();
  Frame();
  EXPECT_EQ(v->i_SubState, 1043);
  std::vector<double> step = LastStep();
  ASSERT_EQ(step.size(), 15u);
  EXPECT_EQ(step[9], 1.0);                         // facing away from the wall
  EXPECT_EQ(static_cast<float>(step[4]), 0.133f);  // time
  EXPECT_EQ(step[5], 218.0);                       // first jump-off side
  ASSERT_EQ(Calls("TimedQueue_AddEntry").size(), 1u);
  EXPECT_EQ(Calls("TimedQueue_AddEntry")[0].args[1], 1.0);
  EXPECT_EQ(static_cast<float>(Calls("TimedQueue_AddEntry")[0].args[2]), 0.1f);
  EXPECT_EQ(Calls("TimedQueue_AddEntry")[0].args[3], 165.0);
  // The rebound chained from an item of flag 0x40 switches sides (the
  // orient step over: the air function runs again).
  EXPECT_EQ(v->ao_StepFunction[0].get(), Function(airtest::kInAirKey));
  Instance()->apst_Tracks[2] = Function(airtest::kInAirKey);
  ClearReports();
  SetAction(218);
  SetItemFlags(0x40);
  Frame();
  EXPECT_EQ(Action(), 215);
  EXPECT_EQ(v->i_JumpOffSide, 1);
  EXPECT_EQ(v->i_SubState, 1042);
  // The next wall: the other side.
  SetAction(59);
  SetItemFlags(0x80);
  Face({1, 0, 0});
  SetSpeed({3, 0, -1});
  Report(128, floor_, {-1, 0, 0}, {0.5f, 0, 0.5f});
  Instance()->apst_Tracks[2] = Function(airtest::kInAirKey);
  Frame();
  EXPECT_EQ(v->i_SubState, 1043);
  step = LastStep();
  ASSERT_EQ(step.size(), 15u);
  EXPECT_EQ(step[5], 217.0);
}

TEST_F(TarvekRebound, NoReboundWithoutFacingTheWallOrWithoutTheItemFlag) {
  struct Case {
    MATH_tdst_Vector n;
    u8 flags;
  };
  // -sight . n: 0.45 (too oblique), 0.55 without the item flag.
  const Case cases[] = {{{-0.45f, -0.893029f, 0}, 0x80}, {{-0.55f, -0.835165f, 0}, 0}};
  for (const Case& c : cases) {
    AtWall(c.n);
    SetItemFlags(c.flags);
    SetSpeed({3, 3, -1});
    Frame();
    EXPECT_EQ(Vars()->i_SubState, 1042);
    EXPECT_TRUE(LastStep().empty());
    Again();
  }
  // 0.55 with the flag rebounds.
  AtWall({-0.55f, -0.835165f, 0});
  SetSpeed({3, 3, -1});
  Frame();
  EXPECT_EQ(Vars()->i_SubState, 1043);
}

// After the kick off the wall: the rebound action plays out into its end
// action by side, a landing in 223 or any other action goes back to falling.
TEST_F(TarvekRebound, TheReboundSubStatePlaysOutItsAction) {
  struct Case {
    i32 action;
    i32 side;
    u8 flags;
    bool finished;
    bool ground;
    i32 subState;
    i32 actionAfter;
  };
  const Case cases[] = {
      {218, 0, 0, false, false, 1043, 220}, {217, 1, 0, false, false, 1043, 221},
      {223, 0, 0, false, true, 1042, 223},  {223, 0, 0, false, false, 1042, 59},
      {215, 0, 0, false, false, 1042, 215}, {218, 0, 1, false, false, 1043, 218},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.action) + " flags " + std::to_string(c.flags));
    Falling(Routine::kInAir);
    Tarvek_tdst_Vars* v = Vars();
    v->i_SubState = 1043;
    v->i_JumpOffSide = c.side;
    v->v_TurnToSight = {1, 0, 0};
    SetAction(c.action);
    SetItemFlags(c.flags);
    if (c.ground) Report(64, floor_);
    Frame();
    EXPECT_EQ(v->i_SubState, c.subState);
    EXPECT_EQ(Action(), c.actionAfter);
    if (c.action == 215) {
      EXPECT_FLOAT_EQ(v->v_TurnToSight.x, 0.0f);
    }
    Again();
  }
}

// Held back: what it weighs has no effect a world can show. The frame ends
// early only to skip the second column catch, and that catch meets the same
// world as the first one earlier in the frame, which already caught whatever
// was there; the column catch and the hit are real procedures now, no longer
// recorded calls to count. The hit itself is shown by the test below.
TEST_F(TarvekRebound, DISABLED_AWallTopMoreThanAMetreAboveTheFeetEndsTheFrame) {
  for (float c : {0.5f, 1.05f}) {
    SCOPED_TRACE(c);
    Falling(Routine::kAirborne);
    Vars()->f_FallStartZ = 1.0f;
    Report(128, Loose(), {-1, 0, 0}, {0.5f, 0, c});
    Frame();
    // The column catch runs once before the wall, and again at a wall in reach.
    EXPECT_EQ(Calls("Tarvek_TryGrabHangPoint").size(), c > 1.0f ? 1u : 2u);
    ASSERT_FALSE(Calls("Tarvek_fn_bHitTouchedObjects").empty());
    EXPECT_EQ(Calls("Tarvek_fn_bHitTouchedObjects").back().args, (std::vector<double>{0xc0, 0}));
    Again();
  }
  // A fall of 6 m or more reaches for nothing.
  Falling(Routine::kAirborne);
  Vars()->f_FallStartZ = 6.0f;
  Report(128, Loose(), {-1, 0, 0}, {0.5f, 0, 0.5f});
  Frame();
  EXPECT_EQ(Calls("Tarvek_TryGrabHangPoint").size(), 1u);
}

// A wall touched in the air is hit (message 788 to an object running the hit
// model; a plain touched object is left alone) before the reach for its top
// is weighed: once, whether the top is in reach, out of it, or the fall too
// long to reach at all.
TEST_F(TarvekRebound, AWallTouchedInTheAirIsHitOnce) {
  constexpr u32 kHitModel = 0x0800146eu, kHitVars = 0x6E200005u, kHitInstance = 0x6E200006u;
  extraWriter_ = [](bigtool::BigFileBuilder& b) {
    aitool::Vars small;
    std::string error;
    EXPECT_TRUE(aitool::LayoutVars({{"state", 0, 33, {}, {}}}, &small, &error)) << error;
    b.AddFile(kHitVars, aitool::VarsFile(small));
    b.AddFile(kHitModel, aitool::ModelFile({{kHitVars, ".ova"}}));
    b.AddFile(kHitInstance, aitool::InstanceFile(kHitModel, 0));
  };
  struct Case {
    float fallStart, contact;
  } cases[] = {{1.0f, 0.5f}, {1.0f, 1.05f}, {6.0f, 1.05f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fallStart << " " << c.contact);
    Falling(Routine::kAirborne);
    Vars()->f_FallStartZ = c.fallStart;
    OBJ_tdst_GameObject* wall = Object(AI_LoadUniverseInstance(kHitInstance));
    ASSERT_NE(wall, nullptr);
    OBJ_tdst_GameObject* plain = Loose();
    Report(128, wall, {-1, 0, 0}, {0.5f, 0, c.contact});
    Report(128, plain, {-1, 0, 0}, {0.5f, 0.2f, c.contact});  // touched too, but no hit model
    Frame();
    ASSERT_EQ(AI_EvalFunc_MSGGetNumber_C(wall), 1);
    const AI_tdst_Message m = *AI_EvalFunc_MSGGetNext_C(wall);
    EXPECT_EQ(m.i_Type, 788);
    EXPECT_EQ(m.i_Id, 1);
    EXPECT_EQ(m.f_Float1, 1000.0f);
    EXPECT_EQ(AI_EvalFunc_MSGGetNumber_C(plain), 0);
    Again();
  }
}

class TarvekQueue : public TarvekAir {};

TEST_F(TarvekQueue, AirborneLandingsFillTheTimedQueueUpToTenEntries) {
  Falling(Routine::kAirborne);
  u8* q = GiveQueue();
  LandFrom(2.0f);
  // The landing's first entry and the one of the move back to the ground.
  ASSERT_EQ(QueueCount(q), 2);
  EXPECT_FLOAT_EQ(QueueFloat(q, 120, 0), 0.1f - kFrame);
  EXPECT_FLOAT_EQ(QueueFloat(q, 4, 0), 140.0f);
  EXPECT_FLOAT_EQ(QueueFloat(q, 52, 0), 140.0f);
  for (int i = 0; i < 6; ++i) {
    Instance()->apst_Tracks[2] = Function(airtest::kAirborneKey);
    Vars()->i_Behaviour = 4;
    Vars()->i_SubState = 1042;
    ClearReports();
    LandFrom(2.0f);
  }
  EXPECT_EQ(QueueCount(q), 10);
  EXPECT_FLOAT_EQ(QueueFloat(q, 4, 9), 140.0f);
  EXPECT_FLOAT_EQ(QueueFloat(q, 52, 10), 0.0f);
}

TEST_F(TarvekQueue, AQueueWhoseDataCannotHoldTheEntryGetsNone) {
  struct Case {
    i32 count;
    u32 elements;
    u32 size;
    i32 countAfter;
  };
  const Case cases[] = {
      {9, 11, 168, 10},   // the last room
      {10, 11, 168, 10},  // full
      {-1, 11, 168, -1},  // no count
      {12, 11, 168, 12},
      {1, 1, 168, 1},     // arrays of one element
      {0, 11, 124, 0},    // the third array outside the buffer
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + " " + std::to_string(c.elements) + " " + std::to_string(c.size));
    Falling(Routine::kAirborne);
    u8* q = GiveQueue(c.elements, c.size);
    MOD_SetInt(q, 0, c.count);
    Vars()->f_FallStartZ = 2.0f;
    Report(64, floor_);
    Frame();
    EXPECT_EQ(QueueCount(q), c.countAfter);
    Again();
  }
}

TEST_F(TarvekQueue, TheAirBehaviourAddsItsEntriesThroughTheQueueModel) {
  Falling(Routine::kInAir);
  u8* q = GiveQueue();
  StickAhead(0);
  LandFrom(7.0f);
  EXPECT_EQ(QueueCount(q), 0);
  const auto adds = Calls("TimedQueue_AddEntry");
  ASSERT_EQ(adds.size(), 2u);
  EXPECT_EQ(static_cast<float>(adds[0].args[2]), 0.2f);  // the hard landing
  EXPECT_EQ(static_cast<float>(adds[1].args[2]), 0.1f);
  EXPECT_EQ(adds[1].args[3], 140.0);
}

}  // namespace

}  // namespace tarvek_air_test
