// The hero's short fight moves: the drain and where it breaks, the guard
// stance's block, draw and hand-over to the fight, the vault, the end of a
// slide action and the short run at a wall.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "collision/col/col_world.h"
#include "collision/dyn/dyn.h"
#include "models/hero/tarvek_fight_world.h"

namespace {

using fighttest::V;

class TarvekFightMoves : public fighttest::FightWorld {
 protected:
  void SetUp() override {
    FightWorld::SetUp();
    GiveGravity();
    other_ = Loose();
    // A floor whose top is level with the hero's feet, seen by its rays.
    OBJ_tdst_GameObject* floor = BoxCob(V{0, 0, -1}, V{-20, -20, -1}, V{20, 20, 1});
    COL_BroadPhaseAddPair(hero_, floor);
  }
  void Reports(u32 flags, V normal = V{0, 1, 0}) {
    World()->l_NbReports = 0;
    if (!flags) return;
    Touch(0, other_, flags);
    World()->dst_Reports[0].st_Normal = normal;
  }
  // The interaction kinds the hero sent about its target (a soldier), in
  // order.
  std::vector<i32> Told() const {
    std::vector<i32> kinds;
    for (const std::string& c : calls_.Named("SandMan_fn_HeroInteraction"))
      kinds.push_back(std::stoi(c.substr(c.rfind(' ') + 1)));
    return kinds;
  }
  // The drain at its start: the target near, the first item played out.
  void Drain(V at, i32 action = 589) {
    Fresh();
    Vars()->i_Behaviour = 10;
    Vars()->b_SwordDrawn = 1;
    Put(actor_, at);
    Vars()->o_FightTarget.Set(actor_);
    Vars()->i_SubState = 1143;
    Vars()->f_WeaponFxTime = ENG_gf_GameTime;
    Reports(0x40);  // standing: no fall-off
    Stage(action, 0, 0, false);
  }

  OBJ_tdst_GameObject* other_ = nullptr;
};

TEST_F(TarvekFightMoves, TheDrainBreaksOnlyBeyondTwoAcrossOrOneUp) {
  Tarvek_tdst_Vars* v = Vars();
  struct Case {
    V at;
    bool broken;
  } cases[] = {{{0, -2.0f, 0}, false}, {{0, -2.01f, 0}, true}, {{2.0f, 0, 0}, false},
               {{0, -1, 1.0f}, false},  {{0, -1, -1.01f}, true}, {{0, -1, 1.01f}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.x << " " << c.at.y << " " << c.at.z);
    Drain(c.at);
    Run(Tarvek_DrainEnemy);  // the start
    EXPECT_EQ(v->i_SubState, c.broken ? 1106 : 1144);
    const std::vector<i32> told = Told();
    ASSERT_GE(told.size(), 1u);
    EXPECT_EQ(told[0], 3);
    if (c.broken) {
      EXPECT_EQ(told.back(), 5);
      EXPECT_EQ(Track(2), Function(fighttest::kStanceFunction));
      EXPECT_EQ(ActionOf(hero_), 450);
    }
  }
}

TEST_F(TarvekFightMoves, TheDrainsLateMessageGoesOnceAndAFinishedDrainCollects) {
  Tarvek_tdst_Vars* v = Vars();
  Drain(V{0, -1, 0});
  v->i_RewindTanks = 1;
  v->i_RewindTankMax = 3;
  Run(Tarvek_DrainEnemy);
  EXPECT_EQ(v->i_SubState, 1144);
  EXPECT_EQ(v->b_DrainStrikeDone, 1);
  for (float t : {0.1f, 0.3f, 0.5f, 0.7f}) {
    Now(10.0f + t);
    Run(Tarvek_DrainEnemy);
  }
  std::vector<i32> told = Told();
  EXPECT_EQ(std::count(told.begin(), told.end(), 12), 1);
  EXPECT_EQ(v->f_DrainStartTime, -1.0f);
  EXPECT_EQ(v->i_SubState, 1144);
  // The action ends: a power unit, then message 11 and the fight.
  Stage(589, 0, 0, true);
  Run(Tarvek_DrainEnemy);
  EXPECT_EQ(v->i_RewindTanks, 2);
  told = Told();
  ASSERT_FALSE(told.empty());
  EXPECT_EQ(told.back(), 11);
  EXPECT_EQ(v->i_SubState, 1106);
  EXPECT_EQ(v->i_ComboStep, -1);
  EXPECT_EQ(Track(2), Function(fighttest::kStanceFunction));
}

TEST_F(TarvekFightMoves, TheSecondDrainActionAsksFirstAndUsesTheOtherMessages) {
  Tarvek_tdst_Vars* v = Vars();
  // Refused: back to the fight with 594.
  Drain(V{0, -1, 0}, 591);
  Run(Tarvek_DrainEnemy);
  EXPECT_EQ(Told(), std::vector<i32>{7});
  EXPECT_EQ(v->i_Behaviour, 10);
  EXPECT_EQ(ActionOf(hero_), 594);
  // Accepted and broken: 7, then 8.
  Drain(V{0, -3, 0}, 591);
  HeroAnswers(7);
  Run(Tarvek_DrainEnemy);
  EXPECT_EQ(Told(), (std::vector<i32>{7, 8}));
}

TEST_F(TarvekFightMoves, TheGuardsBlockEndsOnReleaseOnlyWhenNothingHoldsIt) {
  Tarvek_tdst_Vars* v = Vars();
  // Held by the action item's flag 1, a cross-fade still running in the
  // hero's animation, or button 5.
  struct Case {
    u32 flags;
    bool crossFading, held;
    bool ends;
  } cases[] = {{0, false, false, true}, {1, false, false, false}, {0, true, false, false}, {0, false, true, false},
               {2, false, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.flags << c.crossFading << c.held);
    Fresh();
    v->i_SubState = 1806;
    Stage(423, 0, c.flags);
    ANI_tdst_Anim* anim = OBJ_pst_GetAnim(hero_);
    ASSERT_NE(anim, nullptr);
    if (c.crossFading)
      anim->uc_LayerFlags |= ANI_C_BlendOut;
    else
      anim->uc_LayerFlags &= static_cast<u8>(~ANI_C_BlendOut);
    if (c.held) Hold(5);
    Run(Tarvek_GuardStance);
    EXPECT_EQ(v->i_SubState, c.ends ? 1804 : 1806);
    EXPECT_EQ(ActionOf(hero_), c.ends ? 422 : 423);
  }
}

TEST_F(TarvekFightMoves, TheGuardBlocksDrawsStrikesOrLeaves) {
  Tarvek_tdst_Vars* v = Vars();
  struct Case {
    const char* name;
    i32 drawn, enabled;
    bool hold5;
    i32 pressed;  // button pressed 0.1 s ago, -1 none
    bool target;
    i32 subState, behaviour, action;
  } cases[] = {
      {"button 5 blocks", 1, 1, true, -1, false, 1806, 10, 423},
      {"button 5 without the sword allowed", 1, 0, true, -1, false, 1804, 10, 1},
      {"sheathed: button 2 draws (through 441)", 0, 1, false, 2, false, 1804, 10, 441},
      {"drawn: button 2 without a target strikes and fights", 1, 1, false, 2, false, 1808, 10, 551},
      {"drawn: button 2 at a target is the guard strike", 1, 1, false, 2, true, 1808, 10, 551},
      {"drawn: button 0 goes to the fight", 1, 1, false, 0, false, 1106, 10, 450},
      {"sheathed: button 0 goes to movement", 0, 1, false, 0, false, 1031, 3, 421},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    v->i_Behaviour = 10;
    v->i_SubState = 1804;
    v->b_SwordDrawn = c.drawn;
    v->b_SwordEnabled = c.enabled;
    v->f_StickRatio = 0.5f;
    v->f_StickAngle = 0.0f;
    Stage(1);
    if (c.hold5) Hold(5);
    if (c.pressed >= 0) PressedAgo(c.pressed, 0.1f);
    if (c.target) ActorAt(V{0, -1, 0});
    Run(Tarvek_GuardStance);
    EXPECT_EQ(v->i_SubState, c.subState);
    EXPECT_EQ(v->i_Behaviour, c.behaviour);
    EXPECT_EQ(ActionOf(hero_), c.action);
    if (c.subState == 1808) {
      EXPECT_EQ(Track(2), Function(fighttest::kStanceFunction));
      EXPECT_NE(AI_EvalFunc_DYNGetFlags_C(hero_) & 0x40000000, 0);
    }
  }
}

TEST_F(TarvekFightMoves, AVaultWhoseFirstContactIsTheGroundFalls) {
  Tarvek_tdst_Vars* v = Vars();
  for (i32 j = 0; j < 4; ++j)
    for (i32 i = 0; i < 4; ++i) v->ai_VaultActions(i, j) = 484 + 4 * i + j;
  struct Case {
    u32 reports;
    i32 subState, action, behaviour;
  } cases[] = {{0x40, 1042, 59, 4}, {0x80, 1602, 488 + 2, 16}, {0, 1601, 1, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reports);
    Fresh();
    v->i_Behaviour = 16;
    v->i_SubState = 1601;
    v->i_VaultVariant = 2;
    Put(actor_, V{0, -1, 0});
    v->o_FightTarget.Set(actor_);
    Stage(1);
    Reports(c.reports);
    Run(Tarvek_VaultOverEnemy);
    EXPECT_EQ(v->i_SubState, c.subState);
    EXPECT_EQ(ActionOf(hero_), c.action);
    EXPECT_EQ(v->i_Behaviour, c.behaviour);
    // The contact with the target tells it.
    EXPECT_EQ(Told(), c.reports == 0x80 ? std::vector<i32>{2} : std::vector<i32>{});
  }
}

TEST_F(TarvekFightMoves, TheVaultCarriesTheHeroOverTheTargetAndLands) {
  Tarvek_tdst_Vars* v = Vars();
  for (i32 j = 0; j < 4; ++j)
    for (i32 i = 0; i < 4; ++i) v->ai_VaultActions(i, j) = 484 + 4 * i + j;
  Fresh();
  v->i_Behaviour = 16;
  v->i_SubState = 1602;
  v->i_VaultVariant = 0;
  v->f_VaultTurn = 0.0f;
  v->v_VaultStartPos = V{0.5f, 0.25f, 0.125f};
  Put(actor_, V{1, -3, 0.5f});
  v->o_FightTarget.Set(actor_);
  Stage(488, 0, 0, true);
  Run(Tarvek_VaultOverEnemy);
  // No frame played yet: the hero is placed at the start of the way over.
  leaftest::ExpectVec(Pos(hero_), V{0.5f, 0.25f, 0.125f}, 1e-5f);
  EXPECT_EQ(v->i_SubState, 1603);
  EXPECT_EQ(ActionOf(hero_), 492);
  // The follow-ups at item 1: a queued sword press falls into 506.
  Stage(492, 1);
  v->ai_QueuedAttackKind[0] = 2;
  Run(Tarvek_VaultOverEnemy);
  EXPECT_EQ(ActionOf(hero_), 506);
  EXPECT_EQ(v->i_Behaviour, 4);
  // The landing action when nothing follows.
  v->i_Behaviour = 16;
  v->i_SubState = 1603;
  v->ai_QueuedAttackKind[0] = -1;
  Stage(492, 2, 0, true);
  Run(Tarvek_VaultOverEnemy);
  EXPECT_EQ(ActionOf(hero_), 496);
}

// The guard stance touching the ground or a wall, and the vault's landing
// touching a wall, push the soldiers of the actor registry standing within
// 1.3 of the hero: each soldier's own push starts, flat away from the hero,
// for 0.1 s at speed 100. The guard's first state and a frame without a
// contact push no one, nor is a soldier farther away pushed.
TEST_F(TarvekFightMoves, GuardAndVaultLandingPushTheSoldiersBesideTheHero) {
  Tarvek_tdst_Vars* v = Vars();
  OBJ_tdst_GameObject* beside = Enemy(V{0.6f, -0.8f, 0.5f});
  OBJ_tdst_GameObject* away = Enemy(V{0, 1.31f, 0});
  const V zero{0, 0, 0};
  struct Case {
    const char* name;
    i32 behaviour, subState;
    u32 reports;
    bool pushed;
  } cases[] = {
      {"guard on the ground", 10, 1804, 0x40, true},   {"guard at a wall", 10, 1806, 0x80, true},
      {"guard without a contact", 10, 1804, 0, false}, {"guard's first state", 10, 1803, 0x40, false},
      {"vault landing at a wall", 16, 1603, 0x80, true}, {"vault landing on the ground", 16, 1603, 0x40, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    for (OBJ_tdst_GameObject* o : {beside, away}) {
      u8* sv = MOD_VarsOf<u8>(SANDMAN_gst_Model, o->pst_Behaviour->pst_AIInstance);
      MOD_SetInt(sv, SandManVar::b_PushActive, 0);
      MOD_SetFloat(sv, SandManVar::f_PushTime, 0.0f);
      MOD_SetFloat(sv, SandManVar::f_PushSpeed, 0.0f);
      MOD_SetVector(sv, SandManVar::v_PushDir, &zero);
    }
    v->i_Behaviour = c.behaviour;
    v->i_SubState = c.subState;
    Stage(c.behaviour == 16 ? 492 : 423, 0);
    Reports(c.reports);
    Run(c.behaviour == 16 ? Tarvek_VaultOverEnemy : Tarvek_GuardStance);
    for (OBJ_tdst_GameObject* o : {beside, away}) {
      const bool pushed = c.pushed && o == beside;
      SCOPED_TRACE(o == beside ? "beside" : "away");
      const u8* sv = MOD_VarsOf<u8>(SANDMAN_gst_Model, o->pst_Behaviour->pst_AIInstance);
      EXPECT_EQ(MOD_GetInt(sv, SandManVar::b_PushActive), pushed ? 1 : 0);
      EXPECT_EQ(MOD_GetFloat(sv, SandManVar::f_PushTime), pushed ? 0.1f : 0.0f);
      EXPECT_EQ(MOD_GetFloat(sv, SandManVar::f_PushSpeed), pushed ? 100.0f : 0.0f);
      V dir;
      MOD_GetVector(sv, SandManVar::v_PushDir, &dir);
      leaftest::ExpectVec(dir, pushed ? V{0.6f, -0.8f, 0} : zero, 1e-6f);
    }
  }
}

TEST_F(TarvekFightMoves, TheWallApproachRunsAQuarterSecondThenWalks) {
  Tarvek_tdst_Vars* v = Vars();
  Fresh();
  v->i_Behaviour = 3;
  v->f_ClimbStartTime = ENG_gf_GameTime;
  v->v_TurnToSight = V{0, -1, 0};
  Reports(0);
  for (float t : {0.0f, 0.24f}) {
    Now(10.0f + t);
    const V zero{0, 0, 0};
    AI_EvalFunc_DYNSetSpeed_C(hero_, &zero);
    bool ended = true;
    Run(Tarvek_ApproachWallForClimb, &ended);
    EXPECT_FALSE(ended);
    V speed;
    AI_EvalFunc_DYNGetSpeed_C(hero_, &speed);
    leaftest::ExpectVec(speed, V{0, -5, 0}, 1e-5f);
  }
  v->i_SubState = 0;
  Now(10.25f);
  bool ended = false;
  Run(Tarvek_ApproachWallForClimb, &ended);
  EXPECT_TRUE(ended);
  EXPECT_EQ(v->i_SubState, 1031);  // the movement
}

TEST_F(TarvekFightMoves, AWallFacedWithinFortyDegreesEndsTheApproach) {
  Tarvek_tdst_Vars* v = Vars();
  struct Case {
    V normal;
    bool met;
  } cases[] = {{{0, 1, 0}, true}, {{0.64f, 0.768f, 0}, true}, {{0.65f, 0.7599f, 0}, false}};
  for (const Case& c : cases) {
    Fresh();
    v->i_SubState = 0;
    v->f_ClimbStartTime = ENG_gf_GameTime;
    v->v_TurnToSight = V{0, -1, 0};
    Reports(0x80, c.normal);
    bool ended = false;
    Run(Tarvek_ApproachWallForClimb, &ended);
    EXPECT_EQ(ended, c.met) << c.normal.x;
    EXPECT_EQ(v->i_SubState, c.met ? 1031 : 0);
  }
}

TEST_F(TarvekFightMoves, TheSlideEndStandsTheHeroUpOrFalls) {
  Tarvek_tdst_Vars* v = Vars();
  struct Case {
    bool finished;
    u32 reports;
    i32 behaviour;
  } cases[] = {{false, 0, 7}, {true, 0, 4}, {true, 0x40, 3}};
  for (const Case& c : cases) {
    Fresh();
    v->i_Behaviour = 7;
    Stage(388, 0, 0, c.finished);
    Reports(c.reports);
    Run(Tarvek_FinishSlideAction);
    EXPECT_EQ(v->i_Behaviour, c.behaviour) << c.finished << c.reports;
  }
}

}  // namespace
