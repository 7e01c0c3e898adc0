// The hero's short state functions: the life upgrade's steps, the end of a
// knock-down, carrying on a support, the wall move and the end of the run
// effect.
#include <gtest/gtest.h>

#include <cstdio>

#include <cmath>
#include <memory>
#include <string>

#include "ai/library/ai_ani.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_obj.h"
#include "collision/col/col_report.h"
#include "models/managers/actor_manager/actor_manager.h"
#include "models/managers/global_probe.h"
#include "models/hero/hang_world.h"
#include "models/hero/hero_layer_stage.h"

namespace modtest {
namespace {

constexpr u32 kLifeUpgradeKey = 0x33001341u;
constexpr u32 kKnockDownKey = 0xFE000000u + 401u;
constexpr u32 kCarryKey = kPushPullReflexKey;
constexpr u32 kWallingKey = 0x33000f22u;
constexpr u32 kRunEffectKey = 0xFE000000u + 416u;
constexpr u32 kAfterWallKey = 0x33000166u;

class States : public HangWorld {
 protected:
  void SetUp() override {
    HangWorld::SetUp();
    LoadHero(0, {},
             {{kLifeUpgradeKey, MOD_Native<Tarvek_Bhv_LifeUpgrade>},
              {kKnockDownKey, MOD_Native<Tarvek_Bhv_KnockDownEnd>},
              {kCarryKey, MOD_Native<Tarvek_Bhv_CarryOnSupport>},
              {kWallingKey, MOD_Native<Tarvek_Bhv_Walling>},
              {kRunEffectKey, MOD_Native<Tarvek_StopRunEffect>}},
             {kPushPullKey, kAfterWallKey});
    hero_->pst_Behaviour->f_TimeFactor = 1.0f;
    Place({0, 0, 0});
  }
  void Run(u32 key, i32 track = 2) { Instance()->apst_Tracks[track] = Function(key); }
  AI_tdst_Function* Track(i32 track = 2) { return Instance()->apst_Tracks[track].get(); }

  // Report 0 of the world: the hero touching something, on a surface of
  // the type (-1: no surface).
  void Report(u32 flags, i32 surfaceType = -1) {
    COL_tdst_Report& r = World()->dst_Reports[0];
    r = COL_tdst_Report{};
    r.pst_A = hero_;
    r.ul_Flags = flags;
    r.st_Normal = MATH_tdst_Vector{0, 0, 1};
    if (surfaceType >= 0) {
      surface_ = COL_tdst_Surface{};
      surface_.uc_Type = static_cast<u8>(surfaceType);
      r.pst_Surface = &surface_;
    }
    World()->l_NbReports = 1;
  }
  void NoReport() { World()->l_NbReports = 0; }
  void TearDown() override {
    NoReport();
    HangWorld::TearDown();
  }

  inline static COL_tdst_Surface surface_{};
};

TEST_F(States, TheLifeUpgradeTakesFourAndAHalfSeconds) {
  Run(kLifeUpgradeKey);
  Tarvek_tdst_Vars* v = Vars();
  v->i_Behaviour = 24;
  v->i_SubState = 2401;
  v->i_Health = 40;
  v->i_MaxHealth = 245;
  v->b_InputEnabled = 0;
  const float start = ENG_gf_GameTime;
  v->f_UpgradeStartTime = start;
  struct Step_ {
    float at;
    i32 subState, health, maxHealth, input;
  } steps[] = {
      {0.99f, 2401, 40, 245, 0}, {1.0f, 2402, 245, 245, 0}, {2.99f, 2402, 245, 245, 0},
      {3.0f, 2403, 250, 250, 0}, {4.49f, 2403, 250, 250, 0}, {4.5f, 1031, 250, 250, 1},
  };
  for (const Step_& s : steps) {
    SCOPED_TRACE(s.at);
    ENG_gf_GameTime = start + s.at;
    Step();
    EXPECT_EQ(v->i_SubState, s.subState);
    EXPECT_EQ(v->i_Health, s.health);
    EXPECT_EQ(v->i_MaxHealth, s.maxHealth);
    EXPECT_EQ(v->b_InputEnabled, s.input);
    if (s.at == 1.0f) {
      EXPECT_TRUE(Called("GameInterfaceManager_Sync 0 1"));
      EXPECT_TRUE(Called("GameInterfaceManager_FadeIn 0 0.5"));
    }
  }
  EXPECT_TRUE(Called("VCR_Control_SetAvailableTime 0 0.5"));
  EXPECT_EQ((BackToMovement() ? 1u : 0u), 1u);
}

TEST_F(States, TheLifeMaximumRisesByFifteenUpTo250) {
  Run(kLifeUpgradeKey);
  for (auto [before, after] : {std::pair{100, 115}, std::pair{235, 250}, std::pair{250, 250}}) {
    SCOPED_TRACE(before);
    Vars()->i_SubState = 2402;
    Vars()->i_MaxHealth = before;
    Vars()->f_UpgradeStartTime = ENG_gf_GameTime - 2.0f;
    Step();
    EXPECT_EQ(Vars()->i_MaxHealth, after);
    EXPECT_EQ(Vars()->i_Health, after);
  }
}

class KnockDown : public States {
 protected:
  void SetUp() override {
    States::SetUp();
    Run(kKnockDownKey);
    Vars()->i_Behaviour = 18;
    Vars()->i_SubState = 1801;
    Vars()->mf_KnockDownHold = 0.5f;
    Vars()->v_TurnToSight = MATH_tdst_Vector{1, 0, 0};
    // 59: the action of the fall without ground, played with a transition.
    for (i32 a : {59, 409, 410, 415, 416}) KitAction(a, 0);
  }
};

// Past the hold on item 1 the hero gets up on the ground, or falls without
// ground under it.
TEST_F(KnockDown, TheHeroGetsUpPastTheHoldOrFalls) {
  struct Case {
    const char* name;
    i32 action, item;
    float frame;
    bool ground;
    i32 nowAction, subState;
    bool falls;
  } cases[] = {
      {"409 gets up with 410", 409, 1, 31, true, 410, 1802, false},
      {"415 gets up with 416", 415, 1, 31, true, 416, 1802, false},
      {"another action stays", 400, 1, 31, true, 400, 1802, false},
      {"not past the hold", 409, 1, 30, true, 409, 1801, false},
      {"not on item 1", 409, 0, 50, true, 409, 1801, false},
      {"no ground", 409, 1, 31, false, 409, 1801, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    calls_.Clear();
    Run(kKnockDownKey);
    Vars()->i_SubState = 1801;
    Stage(c.action, c.item);
    StageLayer0(hero_, 60, c.frame);  // a hold of 0.5 on 60 frames: past frame 30
    if (c.ground)
      Report(0x40);
    else
      NoReport();
    Step();
    if (!c.falls) {
      EXPECT_EQ(Action(), c.nowAction);
      EXPECT_EQ(Vars()->i_SubState, c.subState);
    } else {
      EXPECT_EQ(Vars()->i_SubState, 1042);  // the fall's
    }
    EXPECT_EQ(LetGoWith(59), false);
    EXPECT_EQ(Called(FallCall("59 0 0 59 16 4 1")), c.falls);
    EXPECT_EQ(Track() == nullptr, c.falls);
    if (c.falls) EXPECT_TRUE(tarvek::IsNull(Vars()->v_TurnToSight));
  }
}

TEST_F(KnockDown, GettingUpEndsInMovementOrTheWeaponStance) {
  struct Case {
    i32 sword;
    bool finished;
    const char* call;
  } cases[] = {{0, true, "Tarvek_fn_TransitionToMovement 0 -2 0 0"},
               {1, true, "Tarvek_fn_TransitionToFight 450"},
               {0, false, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sword * 10 + c.finished);
    calls_.Clear();
    Run(kKnockDownKey);
    Vars()->i_SubState = 1802;
    Vars()->b_SwordDrawn = c.sword;
    Stage(410, 0, 0, c.finished);
    Report(0x40);
    Step();
    if (c.call) {
      // On the ground in movement, or the fight stance's entry 450
      // (sub-state 1106); the knock-down track ends.
      if (c.sword)
        EXPECT_TRUE(Vars()->i_Behaviour == 10 && Vars()->i_SubState == 1106);
      else
        EXPECT_TRUE(Vars()->i_Behaviour == 3 && Vars()->i_SubState == 1031);
      EXPECT_EQ(Track(), nullptr);
    } else {
      EXPECT_EQ(Count("Tarvek_fn_TransitionTo"), 0u);
      EXPECT_EQ(Track(), Function(kKnockDownKey));
    }
  }
  // The ground gone while getting up: the fall.
  Run(kKnockDownKey);
  NoReport();
  Step();
  EXPECT_TRUE(Called(FallCall("59 0 0 59 16 4 1")));
  EXPECT_EQ(Track(), nullptr);
}

// A floor edge within half a metre of the hero, in either half of the
// knock-down, stops it there: the track ends with the stop action started,
// the back turned to the edge. One farther off leaves the knock-down alone.
TEST_F(KnockDown, ASlideOffTheEdgeEndsTheTrack) {
  struct Case {
    i32 state;
    float edgeY;
    bool slides;
  } cases[] = {{1801, 0.4f, true}, {1802, 0.4f, true}, {1801, 0.6f, false}, {1802, 0.6f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.state << " " << c.edgeY);
    Place({0, 0, 0});
    Run(kKnockDownKey);
    Vars()->i_SubState = c.state;
    Vars()->f_EdgeStopTime = -1.0f;
    // The floor's edge ahead, running along X, facing away from the hero.
    OBJ_tdst_GameObject* edge = Edges({Seg{{-2, c.edgeY, 0}, {2, c.edgeY, 0}, {0, 1, 0}, 0x2}});
    Stage(409, 0);
    Report(0x40);
    Step();
    if (c.slides) {
      EXPECT_EQ(Track(), nullptr);
      // Through the stop transition (73: the staged action's next item has
      // no flag 0x1000) to the stop.
      EXPECT_EQ(Action(), 73);
      EXPECT_EQ(TargetAction(), 399);
      EXPECT_EQ(Vars()->f_EdgeStopTime, ENG_gf_GameTime);
      MATH_tdst_Vector sight;
      AI_EvalFunc_OBJGetSight_C(hero_, &sight);
      EXPECT_NEAR(sight.y, -1.0f, 1e-5f);
    } else {
      EXPECT_EQ(Track(), Function(kKnockDownKey));
      EXPECT_EQ(Vars()->i_SubState, c.state);
      EXPECT_EQ(Vars()->f_EdgeStopTime, -1.0f);
    }
    Drop(edge);
  }
}

// The carrying reflex on track 3 while the push/pull runs on track 2.
class Carrying : public States {
 protected:
  void SetUp() override {
    States::SetUp();
    Run(kPushPullKey);
    Run(kCarryKey, 3);
    Vars()->i_Behaviour = 25;
    held_ = Loose();
    AI_EvalFunc_OBJSetFather_C(held_, hero_);
    Vars()->o_InteractionObject.Set(held_);
  }
  OBJ_tdst_GameObject* held_ = nullptr;
};

TEST_F(Carrying, OutsideThePushPullTheTrackEnds) {
  struct Case {
    i32 behaviour;
    bool pushPull;
  } cases[] = {{3, true}, {25, false}};
  for (const Case& c : cases) {
    Run(kCarryKey, 3);
    Vars()->i_Behaviour = c.behaviour;
    Instance()->apst_Tracks[2] = c.pushPull ? Function(kPushPullKey) : nullptr;
    Step();
    EXPECT_EQ(Track(3), nullptr);
    EXPECT_EQ(Count("Tarvek_fn_TransitionToMovement"), 0u);
  }
}

TEST_F(Carrying, ASupportSegmentTakesTheHeroToItsMiddle) {
  // Across the hero's front face: 0.2 ahead, 0.9 up.
  Edges({Seg{{-0.4f, 0.2f, 1.15f}, {0.6f, 0.2f, 1.15f}, {0, -1, 0}, 0x100000}});
  Place({0, 0, 0.25f});
  Step();
  const MATH_tdst_Vector p = Pos();
  EXPECT_FLOAT_EQ(p.x, 0.1f);
  EXPECT_FLOAT_EQ(p.y, 0.2f - 0.6f);
  EXPECT_FLOAT_EQ(p.z, 0.25f);
  EXPECT_EQ(AI_EvalFunc_OBJGetFather_C(held_), hero_);
  EXPECT_EQ(Track(3), nullptr);
  EXPECT_EQ(Count("Tarvek_fn_TransitionToMovement"), 0u);
}

TEST_F(Carrying, WithoutASupportTheHeroDropsWhatItHolds) {
  Edges({Seg{{-0.4f, 0.2f, 0.9f}, {0.6f, 0.2f, 0.9f}, {0, -1, 0}, 0x2}});
  Step();
  EXPECT_EQ(Vars()->o_InteractionObject.ul_Word, 0u);
  EXPECT_EQ(AI_EvalFunc_OBJGetFather_C(held_), nullptr);
  EXPECT_TRUE(BackToMovement());
  EXPECT_EQ(Track(3), Function(kCarryKey));
}

class Walling : public States {
 protected:
  // The actor registry's model: the hero's search for an opponent asks it.
  void AddFiles(bigtool::BigFileBuilder& b) override {
    States::AddFiles(b);
    enemytest::AddEnemyModels(b);
    enemytest::AddRegistryModel(b, true);
  }
  void SetUp() override {
    States::SetUp();
    registry_ = Object(AI_LoadUniverseInstance(enemytest::kRegistryInstance));
    LOA_AddAddress(BIG_KeyToPos(enemytest::kRegistryKey), registry_);
    LoadEnemyModels();
    Run(kWallingKey);
    Tarvek_tdst_Vars* v = Vars();
    v->i_Behaviour = 22;
    v->i_SubState = 2201;
    v->i_VaultVariant = 1;
    for (i32 i = 0; i < 2; ++i)
      for (i32 j = 0; j < 4; ++j) v->ai_ActionGridB(i, j) = 512 + 4 * i + j;
    for (i32 a : {59, 513, 517, 520, 521, 522, 523, 524}) KitAction(a, 0);
    ReleaseAll();
    probe = std::make_unique<globaltest::ParticleProbe>();
    probe->Watch(global_, 3);
  }
  void TearDown() override {
    probe.reset();
    States::TearDown();
  }
  // The particles the Global object makes for the wall's material (3).
  std::unique_ptr<globaltest::ParticleProbe> probe;
  // The one opponent registered with the registry: a solid 1 x 1 x 2 box
  // with a message box standing at the place (the one before leaves).
  OBJ_tdst_GameObject* Actor(MATH_tdst_Vector at, i32 kind = 0) {
    if (actor_) {
      Actor_Manager_RemoveActor(registry_, 1, actor_);
      actor_->ul_StatusFlags &= ~OBJ_C_StatusFlag_Active;
    }
    actor_ = Box({-0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 2.0f}, OBJ_C_IdentityFlag_Msg);
    // A bird is never engaged (kind 3); a soldier's kind is its own.
    actor_->ul_IdentityFlags |= OBJ_C_IdentityFlag_AI;
    actor_->pst_Behaviour->pst_AIInstance = OwnInstance(kind == 3 ? enemytest::kBirdInstance : enemytest::kSoldierInstance);
    if (kind != 3) enemytest::SetInteractionState(actor_, 0);
    if (kind != 3)
      MOD_SetInt(actor_->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(), enemytest::kSoldierInteractionKind, kind);
    AI_EvalFunc_OBJSetPosition_C(actor_, &at);
    Actor_Manager_AddActor(registry_, 1, actor_);
    return actor_;
  }
  OBJ_tdst_GameObject* registry_ = nullptr;
  OBJ_tdst_GameObject* actor_ = nullptr;
};

TEST_F(Walling, TheWallRunTakesTheWallActionOnAWallWithASurface) {
  struct Case {
    u32 flags;
    i32 surface;
    i32 subState;
    bool falls;
  } cases[] = {{0x80, 3, 2202, false}, {0x40, 3, 2201, true}, {0xC0, 3, 2202, true}};
  // Side 0 here: row 1 and column 0 of the grid tell its two indexes apart.
  KitAction(516, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.flags) + " " + std::to_string(c.surface));
    // A fall of the case before moved track 2 on.
    Run(kWallingKey);
    Vars()->i_Behaviour = 22;
    calls_.Clear();
    probe->Clear();
    Vars()->i_SubState = 2201;
    Vars()->i_VaultVariant = 0;
    Stage(300);
    Report(c.flags, c.surface);
    Step();
    EXPECT_EQ(probe->Count(0), c.subState == 2202 ? 1 : 0);
    EXPECT_EQ(probe->CountAll(), 0);
    EXPECT_EQ(Called(FallCall("59 0 0 59 16 10 1")), c.falls);
    if (c.falls) {
      EXPECT_TRUE(Fell());
    } else {
      EXPECT_EQ(Vars()->i_SubState, c.subState);
      EXPECT_EQ(Action(), c.subState == 2202 ? 516 : 300);  // [1][side 0]
    }
  }
}

TEST_F(Walling, JumpPressedDuringTheWallMoveIsKept) {
  Stage(517);
  Vars()->i_SubState = 2202;
  Press(0);
  Step();
  EXPECT_EQ(Vars()->mb_WallJumpPressed, 1);
  Release(0);
  Step();
  EXPECT_EQ(Vars()->mb_WallJumpPressed, 1);
}

TEST_F(Walling, AtTheEndOfTheWallActionTheButtonsDecide) {
  struct Case {
    const char* name;
    i32 pressed;  // button pressed 0.1 s ago, -1 none
    i32 powers;
    i32 jump;
    i32 action, subState;
    const char* fall;
  } cases[] = {
      {"sword attack", 2, 0, 1, 523, 2204, nullptr},
      {"side weapon attack", 3, 1, 1, 524, 2204, nullptr},
      {"button 3 without the side weapon", 3, 0, 0, 517, 2202, "520 0 0 -2 0 0 0"},
      {"no jump: drop off", -1, 0, 0, 517, 2202, "520 0 0 -2 0 0 0"},
      {"wall jump", -1, 0, 1, 521, 2203, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fall of the case before moved track 2 on.
    Run(kWallingKey);
    Vars()->i_Behaviour = 22;
    calls_.Clear();
    ClearPressTimes();
    Place({0, 0, 0});
    StageLayer0(hero_);
    Tarvek_tdst_Vars* v = Vars();
    v->i_SubState = 2202;
    v->b_TimePowersEnabled = c.powers;
    v->mb_WallJumpPressed = c.jump;
    v->v_TurnToSight = MATH_tdst_Vector{1, 0, 0};
    v->ai_QueuedAttackKind[0] = v->ai_QueuedAttackKind[1] = 2;
    if (c.pressed >= 0) PressedAgo(c.pressed, 0.1f);
    Stage(517, 0, 0, true);
    Step();
    if (c.fall) {
      // The drop off falls with action 520.
      EXPECT_TRUE(Called(FallCall(c.fall)));
      EXPECT_TRUE(Fell(520));
      EXPECT_TRUE(tarvek::IsNull(v->v_TurnToSight));
    } else {
      EXPECT_EQ(Action(), c.action);
      EXPECT_EQ(v->i_SubState, c.subState);
      EXPECT_FALSE(LetGo());
    }
    // 0.1 along the hero's local -y, its sight (+y here).
    if (c.subState == 2204) EXPECT_FLOAT_EQ(Pos().y, 0.1f);
    if (c.subState == 2203) {
      // No one in range: half the jump blend, no rise.
      EXPECT_FLOAT_EQ(AI_EvalFunc_ANIBlendGetWeight_C(hero_, 1), 0.5f);
      EXPECT_EQ(v->mf_WallRiseGoal, 0.0f);
      EXPECT_EQ(v->ai_QueuedAttackKind[0], -1);
      EXPECT_EQ(v->ai_QueuedAttackKind[1], -1);
    }
  }
}

TEST_F(Walling, TheWallJumpAimsAtTheBestOpponent) {
  struct Case {
    const char* name;
    MATH_tdst_Vector at;
    i32 kind;
    float goal, blend;
    bool target;
  } cases[] = {
      // 3 m away (clamped 2.5 in 1.27..4.67), 2 m up.
      {"an opponent 3 m away", {3, 0, 2}, 0, 2.5f, (2.5f - 1.27f) / 3.4f, true},
      {"an opponent close by", {0, 1, -1}, 1, -0.5f, 0.0f, true},
      // 5.5 m away, within the 6 m of the search (clamped 4.67).
      {"far away", {0, 5.5f, 0}, 0, 0.5f, 1.0f, true},
      {"an opponent never engaged", {3, 0, 2}, 3, 0.0f, 0.5f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    calls_.Clear();
    Place({0, 0, 0});
    StageLayer0(hero_);
    OBJ_tdst_GameObject* target = Actor(c.at, c.kind);
    Vars()->i_SubState = 2202;
    Vars()->mb_WallJumpPressed = 1;
    Stage(517, 0, 0, true);
    Step();
    EXPECT_EQ(Vars()->i_SubState, 2203);
    {
      const auto asked = calls_.Named("Actor_Manager_fno_GetBestActorForMultiTarget");
      ASSERT_EQ(asked.size(), 1u);
      unsigned manager = 0, attacker = 0;
      int context = 0, reserved = 0, count = 0;
      float dx = 0, dy = 0, dz = 0, angle = 0, distance = 0;
      ASSERT_EQ(std::sscanf(asked[0].c_str(), "Actor_Manager_fno_GetBestActorForMultiTarget %u %d %u %d %g %g %g %g %g %d",
                            &manager, &context, &attacker, &reserved, &dx, &dy, &dz, &angle, &distance, &count),
                10);
      EXPECT_EQ(context, 1);
      EXPECT_NEAR(angle, 3.14159f, 1e-5f);
      EXPECT_EQ(distance, 6.0f);
      EXPECT_EQ(count, 1);
    }
    EXPECT_FLOAT_EQ(Vars()->mf_WallRiseGoal, c.goal);
    EXPECT_NEAR(AI_EvalFunc_ANIBlendGetWeight_C(hero_, 1), c.blend, 1e-6f);
    EXPECT_EQ(Vars()->o_FightTarget.Get(), c.target ? target : nullptr);
    EXPECT_EQ(Count("SandMan_fn_HeroInteraction"), c.target ? 1u : 0u);
    if (c.target) {
      MATH_tdst_Vector s;
      AI_EvalFunc_OBJGetSight_C(hero_, &s);
      const float h = std::sqrt(c.at.x * c.at.x + c.at.y * c.at.y);
      EXPECT_NEAR(s.x, c.at.x / h, 1e-5f);
      EXPECT_NEAR(s.y, c.at.y / h, 1e-5f);
    }
  }
}

// The rise reaches the goal and stops there, whichever way it goes.
TEST_F(Walling, TheRiseStopsExactlyAtTheGoal) {
  struct Case {
    float goal;
    float heights[5];
  } cases[] = {
      {1.0f, {0.3f, 0.6f, 0.9f, 1.0f, 1.0f}},
      {-0.5f, {-0.3f, -0.5f, -0.5f, -0.5f, -0.5f}},
      {0.0f, {0, 0, 0, 0, 0}},
  };
  ENG_gf_FrameTime = 0.1f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.goal);
    Place({0, 0, 0});
    Run(kWallingKey);
    Vars()->i_SubState = 2203;
    Vars()->mf_WallRiseGoal = c.goal;
    Vars()->mf_WallRisen = 0.0f;
    Stage(521);
    for (float h : c.heights) {
      Step();
      EXPECT_FLOAT_EQ(Pos().z, h);
      EXPECT_FLOAT_EQ(Vars()->mf_WallRisen, h);
    }
  }
  // The jump's end: the next behaviour on the same track.
  Vars()->i_VaultVariant = 1;
  Stage(521, 0, 0, true);
  Step();
  EXPECT_EQ(Action(), 522);
  EXPECT_EQ(Vars()->i_VaultVariant, 0);
  EXPECT_EQ(Vars()->i_Behaviour, 16);
  EXPECT_EQ(Vars()->i_SubState, 1603);
  EXPECT_EQ(Track(), Function(kAfterWallKey));
}

TEST_F(Walling, TheAttackFallsPastFrameSix) {
  Vars()->i_SubState = 2204;
  Place({1, 2, 3});
  AI_EvalFunc_DYNSetFlags_C(hero_, 0x40000, 0);
  Stage(523);
  StageLayer0(hero_, 60, 6.0f);
  Step();
  EXPECT_FALSE(LetGo());
  EXPECT_EQ(Track(), Function(kWallingKey));
  StageLayer0(hero_, 60, 6.5f);
  Step();
  EXPECT_TRUE(Called(FallCall("-2 0 0 -2 0 0 1")));
  EXPECT_EQ(Track(), nullptr);
  EXPECT_EQ(Vars()->b_Descending, 1);
  EXPECT_FLOAT_EQ(Vars()->v_JumpStartPos.y, 2.0f);
  EXPECT_FLOAT_EQ(Vars()->f_FallStartZ, 3.0f);
  EXPECT_EQ(AI_EvalFunc_DYNGetFlags_C(hero_) & 0x40000, 0);
}

TEST_F(States, TheRunEffectEndsOnce) {
  Tarvek_tdst_Vars* v = Vars();
  v->o_InteractionObject.Set(Loose());
  v->i_TimeEffectGfx = 7;
  Run(kRunEffectKey);
  Step();
  EXPECT_EQ(v->o_InteractionObject.ul_Word, 0u);
  EXPECT_EQ(v->i_TimeEffectGfx, -1);
  Step();
  EXPECT_EQ(v->i_TimeEffectGfx, -1);
}

}  // namespace
}  // namespace modtest
