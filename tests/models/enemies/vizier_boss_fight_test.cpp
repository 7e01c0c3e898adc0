// The vizier's creature in the fight: the reaction chances, the refusal
// pause, the reach of reactions, the decision procedures' choices, the
// attack action by distance and side, the behaviour routines' steps, the
// turning and the walk blend.
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "models/enemies/vizier_boss/vizier_boss.h"
#include "models/enemies/vizier_boss_world.h"

namespace vizier_boss_fight_test {
namespace {

using namespace vbtest;

class VizierBossFight : public VizierBossWorld {
 protected:
  // The hero engages the creature from `distance` ahead.
  void Engaged(float distance, i32 interaction) {
    Place(heroObj_, {4.5f, 4.5f + distance, 0.0f});
    Set(VB::b_HeroEngaging, 1);
    Set(VB::b_CanReact, 1);
    Set(VB::i_HeroInteraction, interaction);
    Set(VB::i_RefusedCount, 0);
    Set(VB::b_HurtThisFrame, 0);
    Set(VB::i_ReactionTime, 0);
  }
  i32 React() {
    i32 out = -1;
    Vizier_Boss_ChooseReaction(boss_, &out);
    return out;
  }
};

// The chance gate: k + 2 < c / 10 before any draw; past it no draw passes.
TEST_F(VizierBossFight, ChanceTestGate) {
  const struct {
    i32 count, chance;
    bool possible;
  } cases[] = {{0, 30, true}, {1, 30, false}, {2, 50, true}, {3, 50, false}, {0, 29, false}, {7, 100, true},
               {8, 100, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " " << c.chance);
    int passed = 0;
    for (int i = 0; i < 400; ++i) passed += Vizier_Boss_ChanceTest(c.count, c.chance) ? 1 : 0;
    if (!c.possible) {
      EXPECT_EQ(passed, 0);
    } else {
      EXPECT_GT(passed, 0);
      if (c.chance < 100) {
        EXPECT_LT(passed, 400);
      } else {
        EXPECT_EQ(passed, 400);
      }
    }
  }
}

// Counters against wall attacks in a row: one with chance 30, three with 50;
// each lowers the chance by its drop.
TEST_F(VizierBossFight, CountersInARow) {
  const struct {
    i32 chance, drop, counters;
  } cases[] = {{30, 0, 1}, {50, 0, 3}, {100, 0, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chance);
    Engaged(2.0f, 2);
    Set(VB::i_CounterChance, c.chance);
    Set(VB::i_CounterChanceDrop, c.drop);
    Set(VB::i_CounterCount, 0);
    int counters = 0;
    for (int i = 0; i < 300; ++i) {
      Set(VB::i_Behaviour, 11);
      if (React() == 1) {
        ++counters;
        EXPECT_EQ(Int(VB::i_Behaviour), 5);
        EXPECT_EQ(Int(VB::b_InteractionUsed), 1);
      }
    }
    EXPECT_EQ(counters, c.counters);
    EXPECT_EQ(Int(VB::i_CounterCount), c.counters);
    // Watch already: a failed test refuses nothing.
    EXPECT_EQ(Int(VB::i_RefusedCount), 0);
  }
}

// A counter lowers the counter chance by the counter drop, a refusal of a
// wall attack by the wall drop, and restarts the count.
TEST_F(VizierBossFight, CounterAndRefusalLowerTheChanceByTheirOwnDrops) {
  Engaged(2.0f, 2);
  Set(VB::i_CounterChance, 100);
  Set(VB::i_CounterChanceDrop, 30);
  Set(VB::i_WallChanceDrop, 7);
  Set(VB::i_CounterCount, 0);
  Set(VB::i_Behaviour, 11);
  ASSERT_EQ(React(), 1);
  EXPECT_EQ(Int(VB::i_CounterChance), 70);
  EXPECT_EQ(Int(VB::i_CounterCount), 1);
  // Past the gate (5 + 2 is not below 70 / 10), away from watching: refused.
  Set(VB::i_CounterCount, 5);
  Set(VB::i_Behaviour, 1);
  EXPECT_EQ(React(), 0);
  EXPECT_EQ(Int(VB::i_RefusedCount), 1);
  EXPECT_EQ(Int(VB::i_CounterChance), 63);
  EXPECT_EQ(Int(VB::i_CounterCount), 0);
}

// A refusal lowers both chances of its path by that path's drop and restarts
// both counts: in strike back the freeze and guard chances, elsewhere the
// freeze and dodge chances. Each count stands at its gate.
TEST_F(VizierBossFight, ARefusalLowersBothChancesOfItsPath) {
  const struct {
    i32 behaviour;
    u32 first, firstCount, second, secondCount;
  } cases[] = {{6, VB::i_FreezeChanceStrike, VB::i_FreezeCountStrike, VB::i_GuardChanceStrike, VB::i_GuardCount},
               {1, VB::i_FreezeChance, VB::i_FreezeCount, VB::i_DodgeChance, VB::i_DodgeCount}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.behaviour);
    Engaged(2.0f, 0);
    Set(VB::i_Behaviour, c.behaviour);
    Set(VB::i_StrikeChanceDrop, 5);
    Set(VB::i_DodgeChanceDrop, 4);
    Set(c.first, 60);
    Set(c.firstCount, 4);  // 4 + 2 is not below 6
    Set(c.second, 50);
    Set(c.secondCount, 3);  // 3 + 2 is not below 5
    EXPECT_EQ(React(), 0);
    EXPECT_EQ(Int(VB::i_RefusedCount), 1);
    const i32 drop = c.behaviour == 6 ? 5 : 4;
    EXPECT_EQ(Int(c.first), 60 - drop);
    EXPECT_EQ(Int(c.second), 50 - drop);
    EXPECT_EQ(Int(c.firstCount), 0);
    EXPECT_EQ(Int(c.secondCount), 0);
  }
}

// A refusal bars reactions for 2 seconds from the rounded time stamp; then
// the count is reset and reactions come back.
TEST_F(VizierBossFight, RefusalPause) {
  const struct {
    float refusedAt, later;
    bool barred;
  } cases[] = {{100.4f, 101.9f, true}, {100.4f, 102.1f, false}, {100.6f, 102.9f, true}, {100.6f, 103.1f, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.refusedAt << " " << c.later);
    Engaged(2.0f, 0);
    Set(VB::i_Behaviour, 1);
    Set(VB::i_FreezeChance, 0);
    Set(VB::i_DodgeChance, 0);
    Set(VB::i_DodgeChanceDrop, 5);
    ENG_gf_GameTime = c.refusedAt;
    EXPECT_EQ(React(), 0);
    EXPECT_EQ(Int(VB::i_RefusedCount), 1);
    EXPECT_EQ(Int(VB::i_ReactionTime), static_cast<i32>(std::nearbyint(c.refusedAt)));
    // The chances never drop below 0.
    EXPECT_EQ(Int(VB::i_DodgeChance), 0);
    ENG_gf_GameTime = c.later;
    EXPECT_EQ(React(), 0);
    // Not barred: the test ran again and refused again, stamped anew.
    EXPECT_EQ(Int(VB::i_ReactionTime), c.barred ? static_cast<i32>(std::nearbyint(c.refusedAt))
                                                : static_cast<i32>(std::nearbyint(c.later)));
  }
}

// Reactions reach only within a squared distance below 9, and never while
// hurt this frame, barred or not engaged.
TEST_F(VizierBossFight, ReactionReach) {
  const struct {
    float distance;
    i32 hurt, canReact, engaging;
    bool reacts;
  } cases[] = {{2.99f, 0, 1, 1, true}, {3.0f, 0, 1, 1, false}, {5.0f, 0, 1, 1, false},
               {2.0f, 1, 1, 1, false}, {2.0f, 0, 0, 1, false}, {2.0f, 0, 1, 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.distance);
    Engaged(c.distance, 0);
    Set(VB::b_HurtThisFrame, c.hurt);
    Set(VB::b_CanReact, c.canReact);
    Set(VB::b_HeroEngaging, c.engaging);
    // A reaction time stamp less than 2 s old: b_CanReact stays as set.
    Set(VB::i_ReactionTime, 99);
    Set(VB::i_Behaviour, 1);
    Set(VB::i_FreezeChance, 0);
    Set(VB::i_DodgeChance, 0);
    ENG_gf_GameTime = 100.0f;
    React();
    // With both chances 0 a reaction that runs is a refusal.
    EXPECT_EQ(Int(VB::i_RefusedCount), c.reacts ? 1 : 0);
  }
}

// The reactions by the hero's interaction and the behaviour.
TEST_F(VizierBossFight, ReactionKinds) {
  const struct {
    const char* name;
    i32 interaction, behaviour, freezeNext;
    i32 freeze, dodge, freezeStrike, guardStrike;
    i32 answer, behaviourAfter, freezeNextAfter, refused;
  } cases[] = {
      {"wall attack while countering", 2, 5, 0, 0, 0, 0, 0, 0, 11, 0, 0},
      {"wall attack refused", 3, 1, 0, 0, 0, 0, 0, 0, 11, 0, 1},
      {"standing retrieve", 4, 1, 0, 0, 0, 0, 0, 0, 6, 0, 0},
      {"standing retrieve in strike back", 4, 6, 0, 0, 0, 0, 0, 0, 6, 0, 0},
      {"freeze in strike back", 0, 6, 0, 0, 0, 100, 0, 1, 6, 1, 0},
      {"guard in strike back", 0, 6, 0, 0, 0, 0, 100, 1, 8, 0, 0},
      {"refused in strike back", 0, 6, 0, 0, 0, 0, 0, 0, 6, 0, 1},
      {"guarding", 1, 8, 0, 100, 100, 0, 0, 0, 8, 0, 0},
      {"freeze armed", 1, 1, 1, 100, 100, 0, 0, 0, 1, 1, 0},
      {"freeze", 1, 1, 0, 100, 0, 0, 0, 1, 1, 1, 0},
      {"dodge", 1, 1, 0, 0, 100, 0, 0, 1, 8, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Engaged(2.0f, c.interaction);
    Set(VB::i_Behaviour, c.behaviour);
    Set(VB::b_FreezeNext, c.freezeNext);
    Set(VB::i_FreezeChance, c.freeze);
    Set(VB::i_DodgeChance, c.dodge);
    Set(VB::i_FreezeChanceStrike, c.freezeStrike);
    Set(VB::i_GuardChanceStrike, c.guardStrike);
    Set(VB::i_CounterChance, 0);
    for (u32 at : {VB::i_FreezeCount, VB::i_DodgeCount, VB::i_FreezeCountStrike, VB::i_GuardCount})
      Set(at, 0);
    EXPECT_EQ(React(), c.answer);
    EXPECT_EQ(Int(VB::i_Behaviour), c.behaviourAfter);
    EXPECT_EQ(Int(VB::b_FreezeNext), c.freezeNextAfter);
    EXPECT_EQ(Int(VB::i_RefusedCount), c.refused);
  }
}

// The decision procedures: the next behaviour by order, message, distance,
// the hero's rating and readiness.
TEST_F(VizierBossFight, Decisions) {
  constexpr i32 kTimeout = -1;  // the timeout order in place of a message
  const struct {
    i32 behaviour;
    i32 id, type;
    float d2;
    i32 rating, notReady;
    i32 next;
  } cases[] = {
      {11, kTimeout, 0, 14.9f, 0, 0, 1},        {11, kTimeout, 0, 15.01f, 0, 0, 13},
      {12, kTimeout, 0, 15.9f, 0, 0, 1},        {12, kTimeout, 0, 16.01f, 0, 0, 13},
      {16, kTimeout, 0, 13.9f, 0, 0, 1},        {16, kTimeout, 0, 14.01f, 0, 0, 13},
      {1, kTimeout, 0, 1.0f, 0, 0, 1},          {1, 10002, 100003, 4.0f, 220, 0, 12},
      {1, 10002, 100003, 4.0f, 230, 1, 12},     {1, 10002, 100003, 4.0f, 0, 1, 18},
      {1, 10002, 100003, 4.0f, 0, 0, 16},       {1, 10002, 100001, 4.0f, 0, 0, 13},
      {1, 10006, 100005, 4.0f, 0, 0, 4},        {3, 10002, 100003, 4.0f, 0, 0, 13},
      {4, 10002, 100003, 8.9f, 0, 0, 16},       {4, 10002, 100003, 9.0f, 0, 0, 11},
      {5, 10002, 100003, 4.0f, 220, 0, 12},     {5, 10002, 100003, 4.0f, 0, 0, 13},
      {6, 10002, 100003, 4.0f, 230, 0, 12},     {6, 10006, 100005, 4.0f, 0, 0, 4},
      {8, 10005, 100005, 4.0f, 0, 0, 3},        {8, 10002, 100003, 4.0f, 0, 0, 13},
      {9, 10002, 100003, 4.0f, 0, 0, 13},       {10, 10002, 100003, 4.0f, 0, 0, 13},
      {11, 10002, 100001, 4.0f, 0, 0, 13},      {11, 10002, 100009, 4.0f, 0, 0, 14},
      {12, 10002, 100003, 4.0f, 0, 0, 11},      {13, 10004, 100004, 4.0f, 0, 0, 14},
      {13, 10002, 100003, 4.0f, 0, 0, 1},       {14, 10002, 100003, 4.0f, 0, 0, 13},
      {16, 10007, 100006, 4.0f, 0, 0, 13},      {16, 10007, 100007, 4.0f, 0, 0, 12},
      {13, 10002, 100001, 4.0f, 0, 0, 13},      {18, 10002, 100003, 4.0f, 230, 0, 18},
      {18, kTimeout, 0, 1.0f, 0, 0, 18},        {7, 10002, 100003, 4.0f, 0, 0, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.behaviour << " " << c.id << " " << c.type << " d2 " << c.d2);
    Set(VB::i_Behaviour, c.behaviour);
    Set(VB::i_Step, 4);
    Set(VB::b_HeroEngaging, 0);
    Place(heroObj_, {4.5f, 4.5f + std::sqrt(c.d2), 0.0f});
    Set(VB::i_HeroActionRating, c.rating);
    Set(VB::b_HeroNotReady, c.notReady);
    Set(VB::b_InteractionUsed, 1);
    if (c.id == kTimeout) {
      Set(VB::b_OrderReceived, 1);
      Set(VB::msg_OrderId, 500000);
      Set(VB::msg_OrderType, 500000);
    } else {
      Set(VB::b_MsgReceived, 1);
      Set(VB::msg_SelfId, c.id);
      Set(VB::msg_SelfType, c.type);
    }
    Run(Vizier_Boss_Decide);
    EXPECT_EQ(Int(VB::i_Behaviour), c.next);
    EXPECT_EQ(Int(VB::b_OrderReceived), 0);
    EXPECT_EQ(Int(VB::b_MsgReceived), c.behaviour == 7 ? 1 : 0);
    if (c.next != c.behaviour) {
      EXPECT_EQ(Int(VB::i_Step), 1);
    }
    if (c.behaviour == 5) {
      EXPECT_EQ(Int(VB::b_InteractionUsed), 0);
    }
  }
}

// The navigation behaviour starts again on a re-plan message, staying 14;
// behaviour 0 enters Approach; an order other than the timeout is dropped.
TEST_F(VizierBossFight, DecisionRestartsAndFirstApproach) {
  for (i32 type : {100001, 100002}) {
    Set(VB::i_Behaviour, 14);
    Set(VB::i_Step, 4);
    Set(VB::b_MsgReceived, 1);
    Set(VB::msg_SelfId, 10001);
    Set(VB::msg_SelfType, type);
    Run(Vizier_Boss_Decide);
    EXPECT_EQ(Int(VB::i_Behaviour), 14);
    EXPECT_EQ(Int(VB::i_Step), 1);
  }
  Set(VB::i_Behaviour, 0);
  Run(Vizier_Boss_Decide);
  EXPECT_EQ(Int(VB::i_Behaviour), 13);
  EXPECT_EQ(Track(3), Function(VIZIERBOSS_C_DoApproachKey));
  Set(VB::i_Behaviour, 11);
  Set(VB::b_OrderReceived, 1);
  Set(VB::msg_OrderId, 77);
  Set(VB::msg_OrderType, 500000);
  Set(VB::b_MsgReceived, 1);
  Set(VB::msg_SelfId, 10002);
  Set(VB::msg_SelfType, 100001);
  Run(Vizier_Boss_Decide);
  EXPECT_EQ(Int(VB::i_Behaviour), 11);
  // The message waits for the next frame.
  EXPECT_EQ(Int(VB::b_MsgReceived), 1);
  Run(Vizier_Boss_Decide);
  EXPECT_EQ(Int(VB::i_Behaviour), 13);
}

// The attack action by distance, side and the hero's rating.
TEST_F(VizierBossFight, AttackAction) {
  const struct {
    float dx, dy;  // the hero from the creature, which looks along +y
    i32 rating, current;
    std::set<i32> actions;
  } cases[] = {{0.0f, 1.3f, 0, 0, {21}},        {1.9f, 0.0f, 0, 0, {22}},          {-1.9f, 0.0f, 0, 0, {23}},
               {0.0f, 2.2f, 0, 0, {23, 24, 25}}, {0.0f, 2.5f, 0, 0, {24, 25}},      {0.0f, 1.0f, 220, 0, {24}},
               {0.0f, 1.0f, 230, 0, {24}},       {0.0f, 1.0f, 0, -10, {24}},
               // Just past the squared distances 2 and 4.
               {0.0f, 1.5f, 0, 0, {23}},         {1.45f, 1.45f, 0, 0, {23, 24, 25}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << " " << c.dy << " rating " << c.rating);
    Place(heroObj_, {4.5f + c.dx, 4.5f + c.dy, 0.0f});
    Set(VB::i_HeroActionRating, c.rating);
    Set(VB::i_AttackAction, c.current);
    std::set<i32> seen;
    for (int i = 0; i < 60; ++i) {
      i32 action = 0;
      Vizier_Boss_ChooseAttackAction(boss_, &action);
      seen.insert(action);
    }
    EXPECT_EQ(seen, c.actions);
  }
}

// Watching: a hero within reach (not hanging or climbing) or far away asks
// for the next move; between the two the creature only keeps watching.
TEST_F(VizierBossFight, WatchAsksForAMoveWhenTheHeroIsNearOrFar) {
  const struct {
    float d2;
    i32 interaction;
    std::vector<std::pair<i32, i32>> sent;
  } cases[] = {{1.0f, 0, {{10002, 100009}}}, {2.1f, 0, {}},  {9.0f, 0, {}}, {14.9f, 0, {}},
               {16.0f, 0, {{10002, 100001}}}, {1.0f, 2, {}}, {1.0f, 3, {}}, {1.0f, 4, {{10002, 100009}}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.d2 << " interaction " << c.interaction);
    Vizier_Boss_EnterBehaviour(boss_, 11);
    Run(Vizier_Boss_DoWatch);
    Set(VB::i_HeroInteraction, c.interaction);
    SetV(VB::v_Pos, {0.0f, 0.0f, 0.0f});
    SetV(VB::v_HeroPos, {std::sqrt(c.d2), 0.0f, 0.0f});
    SelfMessages();
    Run(Vizier_Boss_DoWatch);
    EXPECT_EQ(SelfMessages(), c.sent);
  }
}

// The attack routine: told to the vizier, turned fast to the hero, the
// action chosen and played, the end stamped, then "done" every frame.
TEST_F(VizierBossFight, AttackRoutineSteps) {
  OBJ_tdst_GameObject* vizier = Loose();
  SetObj(VB::o_Vizier, vizier);
  Place(heroObj_, {4.5f, 5.8f, 0.0f});
  Vizier_Boss_EnterBehaviour(boss_, 1);
  Run(Vizier_Boss_DoAttack);
  EXPECT_EQ(Int(VB::i_State), 16);
  EXPECT_EQ(Called("Vizier_OnBossAttack " + W(vizier) + " " + B()), 1u);
  Run(Vizier_Boss_DoAttack);
  EXPECT_EQ(Int(VB::i_Step), 3);
  EXPECT_EQ(Int(VB::i_AttackAction), 21);
  Run(Vizier_Boss_DoAttack);
  EXPECT_EQ(Playing(), 21);
  Run(Vizier_Boss_DoAttack);
  EXPECT_EQ(Int(VB::i_Step), 4);
  FinishAction();
  Run(Vizier_Boss_DoAttack);
  EXPECT_EQ(Int(VB::i_Step), 5);
  EXPECT_FLOAT_EQ(Float(VB::f_BehaviourStart), 100.0f);
  EXPECT_GE(Float(VB::f_TimeoutDelay), 0.0f);
  EXPECT_LE(Float(VB::f_TimeoutDelay), 2.0f);
  SelfMessages();
  Run(Vizier_Boss_DoAttack);
  Run(Vizier_Boss_DoAttack);
  EXPECT_EQ(SelfMessages(), (std::vector<std::pair<i32, i32>>{{10002, 100003}, {10002, 100003}}));
}

// Behaviour routines that end with their action: their state, action and
// the end message.
TEST_F(VizierBossFight, ActionBehaviours) {
  const struct {
    i32 behaviour, hurtAction, attackAction;
    i32 state, action, canReact;
  } cases[] = {{5, 0, 0, 512, 30, 1}, {6, 0, 0, 512, 29, 1}, {8, 0, 0, 512, 35, 1}, {4, 0, 25, 512, 33, 1},
               {4, 0, 21, 512, 32, 1}, {9, 41, 0, 0, 41, 1}, {11, 0, 0, 0, 3, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.behaviour);
    Set(VB::i_HurtAction, c.hurtAction);
    Set(VB::i_AttackAction, c.attackAction);
    Set(VB::b_CanReact, 0);
    Set(VB::i_RefusedCount, 3);
    Vizier_Boss_EnterBehaviour(boss_, c.behaviour);
    ASSERT_EQ(Int(VB::i_Step), 1);
    AI_gpst_CurrentGameObject = boss_;
    AI_gpst_CurrentInstance = Instance();
    ANI_pst_GetLayer(Anim(), 0)->uw_Flags &= ~ANI_C_Layer_Finished;
    Step();
    EXPECT_EQ(Int(VB::i_State), c.state);
    EXPECT_EQ(Playing(), c.action);
    EXPECT_EQ(Int(VB::b_CanReact), c.canReact);
    if (c.behaviour == 9) {
      EXPECT_EQ(Int(VB::i_RefusedCount), 0);
    }
  }
}

// Turning: the fraction frame time x 2.356194 x speed of the angle left per
// frame, facing reported only within one degree.
TEST_F(VizierBossFight, TurnToPoint) {
  const struct {
    float angle, speed;
    i32 facing;
    float left;  // angle left to the point after the turn
  } cases[] = {{1.570796f, 1.0f, 0, 1.570796f * (1.0f - kDt * 2.356194f)},
               {1.570796f, 10.0f, 0, 1.570796f * (1.0f - kDt * 23.56194f)},
               {1.570796f, 13.0f, 1, 0.0f},
               {0.0170f, 0.001f, 1, 0.0f},
               {0.0180f, 0.001f, 0, 0.0180f * (1.0f - kDt * 0.002356194f)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.angle << " speed " << c.speed);
    Face(boss_, {0.0f, 1.0f, 0.0f});
    // The point lies `angle` to the right of the sight, 5 units away.
    const Vec point{4.5f + 5.0f * std::sin(c.angle), 4.5f + 5.0f * std::cos(c.angle), 0.0f};
    i32 facing = -1;
    Vizier_Boss_TurnToPoint(boss_, &point, c.speed, &facing);
    EXPECT_EQ(facing, c.facing);
    const Vec s = SightNow(boss_);
    const float turned = std::atan2(s.x, s.y);
    EXPECT_NEAR(c.angle - turned, c.left, 2e-4f);
  }
}

// The smooth turn faces the point at once.
TEST_F(VizierBossFight, SmoothTurnFacesAtOnce) {
  for (float angle : {0.3f, 1.5f, 3.0f, -2.0f}) {
    Face(boss_, {0.0f, 1.0f, 0.0f});
    const Vec point{4.5f + 2.0f * std::sin(angle), 4.5f + 2.0f * std::cos(angle), 3.0f};
    i32 facing = 0;
    Vizier_Boss_TurnToPointSmooth(boss_, &point, &facing);
    EXPECT_EQ(facing, 1);
    const Vec s = SightNow(boss_);
    EXPECT_NEAR(std::atan2(s.x, s.y), angle, 1e-4f);
    EXPECT_NEAR(s.z, 0.0f, 1e-6f);
  }
}

// The walk blend: forward and one side share the weight by the angle
// between the walk and the sight; beyond a right angle the side and
// backward.
TEST_F(VizierBossFight, WalkBlend) {
  const struct {
    float angle;  // of the walk direction, clockwise from the sight
    float factor;
    float w1, w2, w3, w4;
  } cases[] = {{0.785398f, 1.0f, 0.5f, 0.0f, 0.0f, 0.5f},  {-0.785398f, 0.4f, 0.2f, 0.0f, 0.2f, 0.0f},
               {0.0f, 0.7f, 0.7f, 0.0f, 0.0f, 0.0f},         {2.356194f, 1.0f, 0.0f, 0.5f, 0.0f, 0.5f},
               {-2.356194f, 1.0f, 0.0f, 0.5f, 0.5f, 0.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.angle);
    const Vec dir{std::sin(c.angle), std::cos(c.angle), 0.0f};
    SetV(VB::v_MoveDir, dir);
    SetV(VB::v_MoveTarget, {4.5f + 4.0f * dir.x, 4.5f + 4.0f * dir.y, 0.0f});
    Vizier_Boss_WalkBlend(boss_, c.factor);
    EXPECT_NEAR(AI_EvalFunc_ANIBlendGetWeight_C(boss_, 1), c.w1, 1e-5f);
    EXPECT_NEAR(AI_EvalFunc_ANIBlendGetWeight_C(boss_, 2), c.w2, 1e-5f);
    EXPECT_NEAR(AI_EvalFunc_ANIBlendGetWeight_C(boss_, 3), c.w3, 1e-5f);
    EXPECT_NEAR(AI_EvalFunc_ANIBlendGetWeight_C(boss_, 4), c.w4, 1e-5f);
  }
}

}  // namespace
}  // namespace vizier_boss_fight_test

namespace vizier_boss_fight_test {
namespace {

// The exhausted behaviour: its first action, the resting action, then the
// wait of 3 seconds before it is done.
TEST_F(VizierBossFight, ExhaustedWaits) {
  SetObj(VB::o_Weapon, weapon_);
  Vizier_Boss_EnterBehaviour(boss_, 10);
  Run(Vizier_Boss_DoExhausted);
  EXPECT_EQ(Int(VB::i_State), 1);
  EXPECT_EQ(Playing(), 88);
  FinishAction();
  Run(Vizier_Boss_DoExhausted);
  EXPECT_EQ(Playing(), 43);
  EXPECT_EQ(Int(VB::i_Step), 3);
  FinishAction();
  SelfMessages();
  ENG_gf_GameTime = 102.9f;
  Run(Vizier_Boss_DoExhausted);
  EXPECT_TRUE(SelfMessages().empty());
  ENG_gf_GameTime = 103.1f;
  Run(Vizier_Boss_DoExhausted);
  EXPECT_EQ(SelfMessages(), (std::vector<std::pair<i32, i32>>{{10002, 100003}}));
}

// Waiting for the hero ends its own track after its one step and is left
// only through a reaction or a wound.
TEST_F(VizierBossFight, WaitForHeroLeftByReactionOrWound) {
  Vizier_Boss_EnterBehaviour(boss_, 18);
  Run(Vizier_Boss_DoWaitHero);
  EXPECT_EQ(Track(3), nullptr);
  EXPECT_EQ(Playing(), 2);
  EXPECT_EQ(Int(VB::i_State), 0);
  // A reaction: the dodge into the guard.
  Engaged(2.0f, 0);
  Set(VB::i_DodgeChance, 100);
  Set(VB::i_DodgeCount, 0);
  Set(VB::i_FreezeChance, 0);
  Run(Vizier_Boss_Decide);
  EXPECT_EQ(Int(VB::i_Behaviour), 8);
  // A wound.
  Vizier_Boss_EnterBehaviour(boss_, 18);
  AI_tdst_Message m = MOD_NewMessage();
  m.pst_Sender = heroObj_;
  m.i_Type = 4;
  m.f_Float1 = 1.0f;
  i32 r = 0;
  Vizier_Boss_OnHurt(boss_, &r, &m);
  EXPECT_EQ(Int(VB::i_Behaviour), 9);
}

// The guard switches the weapon's guard modifiers on for its action; the
// action chain plays its three actions in turn.
TEST_F(VizierBossFight, GuardAndActionChain) {
  Vizier_Boss_EnterBehaviour(boss_, 8);
  Run(Vizier_Boss_DoGuard);
  EXPECT_EQ(Playing(), 35);
  EXPECT_EQ(Int(VB::i_Step), 2);
  FinishAction();
  SelfMessages();
  Run(Vizier_Boss_DoGuard);
  EXPECT_EQ(SelfMessages(), (std::vector<std::pair<i32, i32>>{{10002, 100003}}));

  Set(VB::i_Step, 1);
  Run(Vizier_Boss_DoActionChain);
  EXPECT_EQ(Playing(), 27);
  EXPECT_EQ(Int(VB::i_State), 512);
  for (i32 next : {44, 2}) {
    FinishAction();
    Run(Vizier_Boss_DoActionChain);
    EXPECT_EQ(Playing(), next);
  }
  FinishAction();
  SelfMessages();
  Run(Vizier_Boss_DoActionChain);
  EXPECT_EQ(SelfMessages(), (std::vector<std::pair<i32, i32>>{{10002, 100003}}));
}

// The fight through the AI pass: set up with an immediate start, the
// creature approaches the hero standing 2 units ahead, attacks with an
// action fit for the distance and then takes a new position.
TEST_F(VizierBossFight, FightsThroughTheAiPass) {
  Set(VB::b_StartActive, 1);
  SetHero(1, nullptr);
  SetTrack(4, VIZIERBOSS_C_RegisterKey);
  Step();
  Step();
  std::vector<i32> behaviours;
  std::set<i32> actions;
  for (int frame = 0; frame < 40; ++frame) {
    ENG_gf_GameTime += kDt;
    FinishAction();
    Step();
    const i32 b = Int(VB::i_Behaviour);
    if (behaviours.empty() || behaviours.back() != b) behaviours.push_back(b);
    if (b == 1) actions.insert(Playing());
  }
  ASSERT_GE(behaviours.size(), 3u);
  EXPECT_EQ(behaviours[0], 13);
  EXPECT_EQ(behaviours[1], 1);
  EXPECT_EQ(behaviours[2], 16);
  // d2 = 4: one of the actions 23 to 25.
  bool attacked = false;
  for (i32 a : actions) attacked = attacked || (a >= 23 && a <= 25);
  EXPECT_TRUE(attacked);
}

}  // namespace
}  // namespace vizier_boss_fight_test
