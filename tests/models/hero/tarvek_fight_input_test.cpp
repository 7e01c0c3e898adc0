// The hero's fighting input: press counting and the locked stance, the
// jumps and evasions, the evasion follow-ups, the side-weapon strike, the
// combo, and the wall move toward a wall in the stick's direction.
#include <gtest/gtest.h>

#include <cmath>

#include "ai/library/ai_control.h"
#include "ai/library/ai_time.h"
#include "ai/library/ai_mdf.h"
#include "ai/library/ai_msg.h"
#include "collision/dyn/dyn.h"
#include "models/hero/hero_hub.h"
#include "models/hero/tarvek_fight_world.h"

namespace {

using fighttest::V;

class TarvekFightInput : public herohub::WithHub<fighttest::FightWorld> {
 protected:
  void AddFiles(bigtool::BigFileBuilder& b) override {
    FightWorld::AddFiles(b);
    herohub::WriteModels(b);
    herohub::WriteBreakableModel(b);
  }
  void SetUp() override {
    FightWorld::SetUp();
    GiveGravity();
  }
  // A fresh call set-up: the stance standing unguarded, the stick at rest.
  void Stance() {
    Fresh();
    Tarvek_tdst_Vars* v = Vars();
    AI_EvalFunc_ACTSetAction_C(hero_, 1);
    v->i_SubState = 1106;
    v->i_Behaviour = 10;
    v->f_StickRatio = 0.0f;
    v->f_StickAngle = 0.0f;
    v->f_FightBlend = 0.3f;
    v->i_ComboStep = 0;
    v->i_CurrentAction = 0;
    v->i_PerFrameFlag = 1;
    v->b_TimePowersEnabled = 1;
    v->mi_AttackPresses = 0;
    Instance()->apst_Tracks[2] = nullptr;
  }
  i32 Input(float amount, float absAngle) {
    i32 out = -1;
    Tarvek_ProcessFightInput(hero_, &out, amount, absAngle);
    return out;
  }
  i32 Walling() {
    i32 out = -1;
    Tarvek_TryStartWalling(hero_, &out);
    return out;
  }
  // A wall box seen by the hero's rays: its face toward the hero at the
  // distance along -y.
  OBJ_tdst_GameObject* WallAhead(float distance) {
    OBJ_tdst_GameObject* wall = BoxCob(V{0, -distance - 1.0f, 0}, V{-5, -1, -1}, V{5, 1, 5});
    COL_BroadPhaseAddPair(hero_, wall);
    return wall;
  }
};

TEST_F(TarvekFightInput, ALockedStanceCountsNoPressesAndTriesNoTargetedAttack) {
  Tarvek_tdst_Vars* v = Vars();
  struct Case {
    i32 subState;
    bool counted;
  } cases[] = {{1106, true}, {1120, true}, {1107, false}, {1103, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.subState);
    Stance();
    v->i_SubState = c.subState;
    v->mi_AttackPresses = 3;
    v->b_GuardEntry = v->i_FightHoldMark = 1;
    v->f_StickRatio = 0.5f;
    Press(2);
    PressedAgo(2, 0.0f);
    ActorAt(V{0, -2, 0});
    Input(0.5f, 0.0f);
    EXPECT_EQ(v->mi_AttackPresses, c.counted ? 4 : 3);
    // Outside state 1120 a counted press clears the hold marks.
    EXPECT_EQ(v->b_GuardEntry, c.counted && c.subState != 1120 ? 0 : 1);
    EXPECT_EQ(v->i_FightHoldMark, c.counted && c.subState != 1120 ? 0 : 1);
    const bool tried = !calls_.Named("Actor_Manager_fno_GetBestActorForMultiTarget").empty();
    EXPECT_EQ(tried, c.counted);
    EXPECT_EQ(v->mf_FightInputTime, ENG_gf_GameTime);
  }
  // Ten presses at most.
  Stance();
  v->mi_AttackPresses = 10;
  Press(2);
  Input(0.0f, 0.0f);
  EXPECT_EQ(v->mi_AttackPresses, 10);
}

TEST_F(TarvekFightInput, ATargetedAttackClearsTheQueueAndOpensTheWindow) {
  Tarvek_tdst_Vars* v = Vars();
  Stance();
  v->f_StickRatio = 0.5f;
  v->mi_AttackQueueCount = 3;
  v->i_AttackPhase = 2;
  v->f_FightBlend = 0.0f;
  PressedAgo(2, 0.1f);
  ActorAt(V{0, -2, 0});
  EXPECT_EQ(Input(0.5f, 0.0f), 1);
  EXPECT_EQ(ActionOf(hero_), 536);
  EXPECT_EQ(v->mi_AttackQueueCount, 0);
  EXPECT_EQ(v->i_AttackPhase, -1);
  EXPECT_FLOAT_EQ(v->f_FightBlend, 0.3f);
}

TEST_F(TarvekFightInput, JumpsAndEvasionsByTheStick) {
  Tarvek_tdst_Vars* v = Vars();
  struct Case {
    const char* name;
    float amount, angle;
    i32 out, subState, action, behaviour;
  } cases[] = {
      // The fall it enters sets its own sub-state after 1113.
      {"stick at rest: jump in place", 0.25f, 0.0f, 1, 1042, 479, 4},
      {"just beyond the dead zone: not in place", 0.26f, 0.0f, 0, 1131, 460, 10},
      {"ahead without a target: roll", 0.5f, 0.5f, 0, 1131, 460, 10},
      {"positive side", 0.5f, 1.0f, 0, 1111, 474, 10},
      {"negative side", 0.5f, -2.356193f, 0, 1110, 469, 10},
      {"backward", 0.5f, 2.356194f, 0, 1112, 466, 10},
      {"backward, negative", 0.5f, -3.0f, 0, 1112, 466, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Stance();
    v->f_StickRatio = c.amount;
    v->f_StickAngle = c.angle;
    v->i_QueuedCommand = 0;  // no stick push: no wall move
    v->b_GuardEntry = v->i_FightHoldMark = 1;
    PressedAgo(0, 0.19f);
    EXPECT_EQ(Input(c.amount, std::fabs(c.angle)), c.out);
    EXPECT_EQ(v->i_SubState, c.subState);
    EXPECT_EQ(ActionOf(hero_), c.action);
    EXPECT_EQ(v->i_Behaviour, c.behaviour);
    EXPECT_EQ(v->b_GuardEntry, 0);
    EXPECT_EQ(v->i_FightHoldMark, 0);
  }
  // Within 0.5 s of a draw no jump: the press goes on to the combo, which
  // needs button 2.
  Stance();
  v->f_SwordToggleTime = ENG_gf_GameTime - 0.4f;
  PressedAgo(0, 0.1f);
  EXPECT_EQ(Input(0.0f, 0.0f), 0);
  EXPECT_EQ(v->i_SubState, 1106);
  // Past 0.5 s the press jumps.
  Stance();
  v->f_SwordToggleTime = ENG_gf_GameTime - 0.55f;
  PressedAgo(0, 0.1f);
  EXPECT_EQ(Input(0.0f, 0.0f), 1);
  EXPECT_EQ(ActionOf(hero_), 479);
}

TEST_F(TarvekFightInput, AJumpAtATargetInFrontIsTheWallingAttack) {
  Tarvek_tdst_Vars* v = Vars();
  Stance();
  v->f_StickRatio = 0.5f;
  v->f_StickAngle = 0.3f;
  v->i_QueuedCommand = 0;
  v->f_VaultTurn = 2.0f;
  v->b_FightLanding = 1;
  v->i_FightResetMark = 2;
  // The one enemy registered stands in front and is the fight target: the
  // targeted attack finds nobody new, the search in front finds it.
  actor_ = Enemy(V{0, -2, 0});
  enemytest::SetInteractionState(actor_, 0);
  v->o_FightTarget.Set(actor_);
  PressedAgo(0, 0.1f);
  EXPECT_EQ(Input(0.5f, 0.3f), 1);
  EXPECT_EQ(v->i_SubState, 1601);
  EXPECT_EQ(v->i_VaultVariant, 0);
  EXPECT_EQ(v->f_VaultTurn, 0.0f);
  EXPECT_EQ(v->b_FightLanding, 0);
  EXPECT_EQ(v->i_FightResetMark, 0);
  EXPECT_EQ(Track(2), Function(fighttest::kWallingFunction));
}

TEST_F(TarvekFightInput, EvasionFollowUpsStrikeAfterTheEvasion) {
  Tarvek_tdst_Vars* v = Vars();
  struct Case {
    i32 subState, action, stateAfter, strike;
  } cases[] = {{1110, 0, 1128, 472}, {1106, 470, 1128, 472}, {1106, 471, 1128, 472},
               {1111, 0, 1129, 477}, {1106, 475, 1129, 477}, {1106, 476, 1129, 477}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stateAfter + c.action);
    Stance();
    v->i_SubState = c.subState;
    v->i_CurrentAction = c.action;
    v->i_FightResetMark = 2;
    v->mi_AttackQueueCount = 2;
    PressedAgo(2, 0.45f);
    EXPECT_EQ(Input(0.0f, 0.0f), 1);
    EXPECT_EQ(v->i_SubState, c.stateAfter);
    EXPECT_EQ(ActionOf(hero_), c.strike);
    EXPECT_EQ(v->i_FightResetMark, 0);
    EXPECT_EQ(v->mi_AttackQueueCount, 0);
  }
}

TEST_F(TarvekFightInput, TheSideWeaponStrikeByTheTargetsDistance) {
  Tarvek_tdst_Vars* v = Vars();
  struct Case {
    const char* name;
    bool target;
    V at;
    bool retrieve;
    i32 action;  // -1: nothing played
    i32 subState;
  } cases[] = {
      {"no target", false, {0, 0, 0}, false, 569, 1101},
      {"six away", true, {0, -6, 0}, false, -1, 1101},
      {"near", true, {0, -2.9f, 0}, false, 569, 1101},
      {"far", true, {0, -3, 0}, false, 573, 1101},
      {"retrieve near", true, {0, -1.9f, 0}, true, 605, 1143},
      {"retrieve middle", true, {0, -3.9f, 0}, true, 610, 1143},
      {"retrieve far", true, {0, -4, 0}, true, 615, 1143},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Stance();
    v->i_ComboStep = 3;
    if (c.target) {
      Put(actor_, c.at);
      v->o_FightTarget.Set(actor_);
    }
    if (c.retrieve) {
      Interaction(2);
      HeroAnswers(4);
    }
    PressedAgo(3, 0.1f);
    EXPECT_EQ(Input(0.0f, 0.0f), 1);
    // A retrieve's random pick plays the action or the one after it (never
    // beyond 615).
    const i32 played = ActionOf(hero_);
    if (c.retrieve && c.action != 615)
      EXPECT_TRUE(played == c.action || played == c.action + 1) << played;
    else
      EXPECT_EQ(played, c.action < 0 ? 1 : c.action);
    EXPECT_EQ(v->i_SubState, c.subState);
    EXPECT_EQ(v->i_ComboStep, c.target && c.at.y > -6.0f ? -1 : 3);
    EXPECT_EQ(Track(2), c.retrieve ? Function(fighttest::kDrainFunction) : nullptr);
  }
}

TEST_F(TarvekFightInput, TheComboStepsAndWraps) {
  Tarvek_tdst_Vars* v = Vars();
  OBJ_tdst_GameObject* plain = actor_;
  OBJ_tdst_GameObject* combo = Modelled(fighttest::kComboInstance, V{0, 0, 0});
  for (i32 k = 0; k < 6; ++k) v->ai_ActionSetB[k] = 598 + k;
  struct Case {
    const char* name;
    V at;
    i32 step;
    i32 interaction;
    bool frozen;
    i32 action, stepAfter;
  } cases[] = {
      {"first step", {0, -2, 0}, -1, 0, false, 598, 0},
      {"next step", {0, -3, 0}, 1, 0, false, 600, 2},
      {"wraps after five", {0, -1, 0}, 5, 0, false, 598, 0},
      {"far target resets", {0, -3.01f, 0}, 2, 0, false, 597, 0},
      {"a far target of the combo model takes the combo", {0, -5, 0}, 2, 0, false, 601, 3},
      {"answer 256", {0, -5, 0}, 0, 256, false, 565, 1},
      {"frozen near", {0, -2.4f, 0}, 0, 0, true, 557, 1},
      {"frozen far", {0, -1.5f, 2.0f}, 0, 0, true, 561, 1},
      {"answer 1 near", {0, -2.9f, 0}, 0, 1, false, 604, 1},
      {"answer 1 far", {0, -3, 0}, 0, 1, false, 547, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Stance();
    v->i_ComboStep = c.step;
    v->i_FightResetMark = 2;
    actor_ = c.action == 601 ? combo : plain;
    Put(actor_, c.at);
    v->o_FightTarget.Set(actor_);
    Interaction(c.interaction);
    if (c.frozen) HeroAnswers(6);
    PressedAgo(2, 0.29f);
    EXPECT_EQ(Input(0.0f, 0.0f), 1);
    EXPECT_EQ(ActionOf(hero_), c.action);
    EXPECT_EQ(v->i_ComboStep, c.stepAfter);
    EXPECT_EQ(v->i_SubState, 1101);
    EXPECT_EQ(v->i_FightResetMark, 0);
  }
  // Outside the window nothing; a held button 2 at the end of action 598
  // marks the hold.
  Stance();
  v->f_FightBlend = 0.3f;
  PressedAgo(2, 0.3f);
  v->i_CurrentAction = 598;
  Hold(2);
  v->i_FightHoldMark = 0;
  v->b_GuardEntry = 1;
  EXPECT_EQ(Input(0.0f, 0.0f), 0);
  const bool finished = AI_EvalFunc_ACTIsActionFinished_C(hero_) != 0;
  EXPECT_EQ(v->i_FightHoldMark, finished ? 1 : 0);
  EXPECT_EQ(v->b_GuardEntry, finished ? 0 : 1);
}

// The hub is asked for a breakable (type 10) through its height band (0.3
// below to 0.7 above the hero) and distance filters, within 3 m of the
// hero: nearer breakables are linked, farther ones and other types are not,
// and the search raises no report.
TEST_F(TarvekFightInput, WithoutATargetTheComboLooksForABreakableAhead) {
  MakeHub();
  Tarvek_tdst_Vars* v = Vars();
  for (i32 k = 0; k < 6; ++k) v->ai_ActionSetB[k] = 598 + k;
  struct Case {
    const char* what;
    i32 step;
    i32 type;
    V at;
    bool found;
    i32 action, stepAfter;
  } cases[] = {
      {"at the hero, combo step 2", 2, 10, {0, 0, 2}, true, 603, 5},
      {"at the hero", 0, 10, {0, 0, 2}, true, 600, 2},
      {"nothing registered", 0, 0, {0, 0, 2}, false, 599, 1},
      {"0.5 ahead", 0, 10, {0, -0.5f, 2}, true, 600, 2},
      {"2.9 ahead", 0, 10, {0, -2.9f, 2}, true, 600, 2},
      {"2.9 aside and 0.6 up", 0, 10, {2.9f, 0, 2.6f}, true, 600, 2},
      {"3.1 ahead", 0, 10, {0, -3.1f, 2}, false, 599, 1},
      {"2.2 ahead and 2.2 aside", 0, 10, {2.2f, -2.2f, 2}, false, 599, 1},
      {"0.5 ahead, 0.8 up", 0, 10, {0, -0.5f, 2.8f}, false, 599, 1},
      {"another type", 0, 12, {0, 0, 2}, false, 599, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Stance();
    Put(hero_, V{0, 0, 2});
    OBJ_tdst_GameObject* breakable = c.type ? Registered(c.type, c.at) : nullptr;
    v->i_PerFrameFlag = 0;
    v->i_ComboStep = c.step;
    PressedAgo(2, 0.1f);
    calls_.Clear();
    EXPECT_EQ(Input(0.0f, 0.0f), 1);
    EXPECT_EQ(ActionOf(hero_), c.action);
    EXPECT_EQ(v->i_ComboStep, c.stepAfter);
    EXPECT_EQ(static_cast<u32>(v->b_GuardTargetLock), c.found ? plat::PtrToWord(breakable) : 0u);
    EXPECT_EQ(calls_.Named("AIC_ReportError"), std::vector<std::string>{});
    if (breakable) IO_ListenerHub_UnregisterObject(hub_, c.type, breakable);
  }
  // The nearest of two within reach is linked.
  Stance();
  Put(hero_, V{0, 0, 2});
  Registered(10, V{0, -2.5f, 2});
  OBJ_tdst_GameObject* nearer = Registered(10, V{0, -1.0f, 2});
  v->i_PerFrameFlag = 0;
  PressedAgo(2, 0.1f);
  Input(0.0f, 0.0f);
  EXPECT_EQ(static_cast<u32>(v->b_GuardTargetLock), plat::PtrToWord(nearer));
  // The search is skipped while the frame's mark is set.
  Registered(10, V{0, 0, 2});
  Stance();
  v->b_GuardTargetLock = 0;
  PressedAgo(2, 0.1f);
  calls_.Clear();
  Input(0.0f, 0.0f);
  EXPECT_EQ(v->b_GuardTargetLock, 0);
}

TEST_F(TarvekFightInput, TheSpecialActorIsToldOfAComboSwungNearIt) {
  Tarvek_tdst_Vars* v = Vars();
  OBJ_tdst_GameObject* special = Modelled(leaftest::kHitInstance, V{0, 0, 0});
  AI_EvalFunc_AISetActorSlot_C(special, 1);
  struct Case {
    V at;
    bool told;
  } cases[] = {{{0, -2, 0}, true},       {{0, -2, 1.49f}, true}, {{0, -2, 1.5f}, false},
               {{0, -3, 0}, false},      {{0, 2, 0}, false},     {{0, -0.05f, 0}, false},
               {{1, -0.2f, 0}, true},    {{1, -0.17f, 0}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.x << " " << c.at.y << " " << c.at.z);
    Stance();
    v->i_PerFrameFlag = 0;
    Put(special, c.at);
    PressedAgo(2, 0.1f);
    Input(0.0f, 0.0f);
    EXPECT_EQ(AI_EvalFunc_MSGGetNumber_C(special) > 0, c.told);
    while (AI_EvalFunc_MSGGetNumber_C(special)) AI_EvalFunc_MSGGetNext_C(special);
  }
  AI_EvalFunc_AISetActorSlot_C(nullptr, 1);
}

TEST_F(TarvekFightInput, TheWallMoveLeapsAtAWallFacingTheHero) {
  Tarvek_tdst_Vars* v = Vars();
  struct Case {
    const char* name;
    float distance;
    i32 push;
    float stickAngle;
    i32 out;
  } cases[] = {
      {"reachable", 1.5f, 1, 0.0f, 1},
      {"at 2.5: out of reach", 2.5f, 1, 0.0f, 0},
      {"no stick push", 1.5f, 0, 0.0f, 0},
      {"seen 44 degrees off", 1.0f, 3, 0.767945f, 1},
      {"seen 46 degrees off", 1.0f, 3, 0.802851f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    Stance();
    v = Vars();
    WallAhead(c.distance);
    v->i_QueuedCommand = c.push;
    v->f_StickAngle = c.stickAngle;
    v->mb_WallJumpPressed = 1;
    for (i32 i = 0; i < 3; ++i) AI_EvalFunc_MDFType9Enable_C(trailSlots_[i], -1, 1);
    EXPECT_EQ(Walling(), c.out);
    for (i32 i = 0; i < 3; ++i) EXPECT_EQ(TrailOn(i), !c.out) << i;  // every weapon trail off
    EXPECT_EQ(v->i_Behaviour, c.out ? 22 : 10);
    EXPECT_EQ(v->i_SubState, c.out ? 2201 : 1106);
    EXPECT_EQ(Track(2), c.out ? Function(fighttest::kWallMoveFunction) : nullptr);
    if (!c.out) continue;
    EXPECT_EQ(v->i_VaultVariant, c.push - 1);
    EXPECT_EQ(ActionOf(hero_), v->ai_ActionGridB(0, c.push - 1));
    EXPECT_EQ(v->mb_WallJumpPressed, 0);
    leaftest::ExpectVec(v->v_JumpStartPos, V{0, 0, 0});
  }
}

// The wall move reaches its goal (0.5 beyond the wall's hit point, at the
// hero's height) in 0.6 s under a gravity of 25.
TEST_F(TarvekFightInput, TheWallMoveReachesItsGoalInSixTenthsOfASecond) {
  struct Case {
    float distance;
    float speedY;
  } cases[] = {{1.0f, -1.5f / 0.6f}, {2.0f, -2.5f / 0.6f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    TearDown();
    SetUp();
    Stance();
    WallAhead(c.distance);
    Vars()->i_QueuedCommand = 1;
    ASSERT_EQ(Walling(), 1);
    V speed;
    AI_EvalFunc_DYNGetSpeed_C(hero_, &speed);
    leaftest::ExpectVec(speed, V{0, c.speedY, 7.5f}, 1e-4f);
  }
}

TEST_F(TarvekFightInput, TheWallMoveFacesByThePush) {
  Tarvek_tdst_Vars* v = Vars();
  struct Case {
    i32 push;
    V facing;
  } cases[] = {{1, {0, -1, 0}}, {2, {0, 1, 0}}, {3, {-1, 0, 0}}, {4, {1, 0, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.push);
    TearDown();
    SetUp();
    Stance();
    v = Vars();
    WallAhead(1.0f);
    v->i_QueuedCommand = c.push;
    ASSERT_EQ(Walling(), 1);
    leaftest::ExpectVec(SightOf(hero_), c.facing, 1e-5f);
    V speed;
    AI_EvalFunc_DYNGetSpeed_C(hero_, &speed);
    EXPECT_LT(speed.y, 0.0f);  // toward the wall, 0.5 beyond the hit point
  }
  // While the progress holder forbids it, nothing.
  Stance();
  WallAhead(1.0f);
  v->i_QueuedCommand = 1;
  const i32 forbidden = 0x0e00016c;
  MOD_WriteOtherVar(plat::PtrToWord(gameState_), 296, &forbidden, 4);
  EXPECT_EQ(Walling(), 0);
}

// An obstacle of the breakable's own model registers itself with the hub,
// and the combo finds it there; once a break message has broken it, it has
// left the hub and the combo no longer links it.
TEST_F(TarvekFightInput, TheComboLinksABreakableUntilItIsBroken) {
  // The script clock is the game time less the paused time.
  const float savedTime = ENG_gf_GameTime, savedPaused = AI_gf_PausedTime;
  ENG_gf_GameTime = 20.0f;
  AI_gf_PausedTime = 0.0f;
  MakeHub();
  Tarvek_tdst_Vars* v = Vars();
  for (i32 k = 0; k < 6; ++k) v->ai_ActionSetB[k] = 598 + k;
  OBJ_tdst_GameObject* breakable = MakeBreakable(V{0, -1.0f, 2});
  auto combo = [&] {
    Stance();
    Put(hero_, V{0, 0, 2});
    v->i_PerFrameFlag = 0;
    PressedAgo(2, 0.1f);
    EXPECT_EQ(Input(0.0f, 0.0f), 1);
  };
  combo();
  EXPECT_EQ(static_cast<u32>(v->b_GuardTargetLock), plat::PtrToWord(breakable));
  EXPECT_EQ(ActionOf(hero_), 600);

  AI_tdst_Message m = MOD_NewMessage();
  m.i_Id = 110;
  AI_EvalFunc_MSGSend_C(breakable, &m);
  {
    MOD_ProcFrame frame(breakable);
    IO_Breakable_HandleMessages();
  }
  ASSERT_TRUE(IsBroken(breakable));
  combo();
  EXPECT_EQ(static_cast<u32>(v->b_GuardTargetLock), 0u);
  EXPECT_EQ(ActionOf(hero_), 599);
  ENG_gf_GameTime = savedTime;
  AI_gf_PausedTime = savedPaused;
}

}  // namespace
