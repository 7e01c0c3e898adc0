// The vizier's creature: its wounds and answers to blows, the hurt action by
// the blow's direction, the hero's interactions, the message reader, the
// start-up with and without an immediate fight, the perception of the hero
// and the death sequence.
#include <cmath>
#include <string>
#include <vector>

#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "models/enemies/vizier_boss/vizier_boss.h"
#include "models/enemies/vizier_boss_world.h"

namespace vizier_boss_frame_test {
namespace {

using namespace vbtest;

class VizierBossFrame : public VizierBossWorld {
 protected:
  AI_tdst_Message Blow(OBJ_tdst_GameObject* from, i32 type, float damage, i32 value = 0) {
    AI_tdst_Message m = MOD_NewMessage();
    m.pst_Sender = from;
    m.i_Id = 1;
    m.i_Type = type;
    m.i_Value = value;
    m.f_Float1 = damage;
    return m;
  }
  i32 Hurt(const AI_tdst_Message& m) {
    i32 r = -1;
    Vizier_Boss_OnHurt(boss_, &r, &m);
    return r;
  }
};

// Blows by the creature's state: rounded wounds, the first lethal blow
// leaving 1 life and exhaustion, the next one death with the rewind time
// raised, the guard with and without refused reactions, the freeze answer
// and the other kinds; dying or without a target nothing.
TEST_F(VizierBossFrame, WoundsByState) {
  OBJ_tdst_GameObject* sword = Loose();
  struct Case {
    const char* name;
    i32 life, behaviour, state, refused, type, value;
    float damage;
    bool target;
    i32 result, lifeAfter, behaviourAfter;
    bool guardMessage, rewind;
  };
  const i32 kSword = 4 | 0x10;
  const Case cases[] = {
      {"rounded wound", 10, 11, 0, 0, kSword, 0, 3.4f, true, 1, 7, 9, false, false},
      {"first lethal blow", 10, 11, 0, 0, kSword, 0, 10.2f, true, 1, 1, 10, false, false},
      {"lethal while exhausted", 1, 10, 1, 0, kSword, 0, 3.0f, true, 1, 1, 7, false, true},
      {"guarding", 10, 8, 512, 0, kSword, 0, 3.0f, true, 2, 10, 8, true, false},
      {"guard broken by a refusal", 10, 8, 512, 1, kSword, 0, 3.0f, true, 1, 7, 9, false, false},
      {"freeze value", 10, 8, 512, 0, kSword, 64, 3.0f, true, 4, 10, 6, false, false},
      {"another kind", 10, 11, 0, 0, 2, 0, 3.0f, true, 2, 10, 6, false, false},
      {"dying", 10, 7, 64, 0, kSword, 0, 3.0f, true, 0, 10, 7, false, false},
      {"no target", 10, 11, 0, 0, kSword, 0, 3.0f, false, 0, 10, 11, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Set(VB::i_Life, c.life);
    Set(VB::i_Behaviour, c.behaviour);
    Set(VB::i_State, c.state);
    Set(VB::i_RefusedCount, c.refused);
    Set(VB::b_FreezeNext, 0);
    SetF(VB::f_HurtAccum, 0.0f);
    SetF(VB::f_HurtAdd, 0.5f);
    SetF(VB::f_GuardHurtAdd, 0.25f);
    SetObj(VB::o_Target, c.target ? heroObj_ : nullptr);
    calls_.Clear();
    EXPECT_EQ(Hurt(Blow(sword, c.type, c.damage, c.value)), c.result);
    EXPECT_EQ(Int(VB::i_Life), c.lifeAfter);
    EXPECT_EQ(Int(VB::i_Behaviour), c.behaviourAfter);
    if (c.behaviourAfter != c.behaviour) {
      EXPECT_EQ(Int(VB::i_Step), 1);
      EXPECT_NE(Track(3), nullptr);
    }
    const auto box = SelfMessages();
    EXPECT_EQ(box.size(), c.guardMessage ? 1u : 0u);
    if (c.guardMessage) {
      EXPECT_EQ(box[0], (std::pair<i32, i32>{10005, 100005}));
      EXPECT_FLOAT_EQ(Float(VB::f_HurtAccum), 0.25f);
    }
    EXPECT_EQ(Called("VCR_Control_RaiseAvailableTime " + W(rewind_) + " 2"), c.rewind ? 1u : 0u);
    if (c.result == 1 && c.behaviourAfter == 9) {
      EXPECT_EQ(Int(VB::b_HurtThisFrame), 1);
      EXPECT_FLOAT_EQ(Float(VB::f_HurtAccum), 0.5f);
      EXPECT_FLOAT_EQ(Float(VB::f_HurtWeight), 0.5f);
      EXPECT_FLOAT_EQ(Float(VB::f_HurtTime), 100.0f);
    }
  }
  // The three blows in a row: 10 life, 7, then exhausted at 1, then dead.
  Set(VB::i_Life, 10);
  Set(VB::i_State, 0);
  Set(VB::i_Behaviour, 11);
  SetObj(VB::o_Target, heroObj_);
  EXPECT_EQ(Hurt(Blow(sword, kSword, 3.4f)), 1);
  EXPECT_EQ(Int(VB::i_Life), 7);
  EXPECT_EQ(Hurt(Blow(sword, kSword, 10.2f)), 1);
  EXPECT_EQ(Int(VB::i_Behaviour), 10);
  EXPECT_EQ(Int(VB::i_Life), 1);
  EXPECT_EQ(Hurt(Blow(sword, kSword, 1.0f)), 1);
  EXPECT_EQ(Int(VB::i_Behaviour), 7);
}

// The accumulated hurt weight stops at 2; with the fast-forward on, death
// leaves the rewind time alone.
TEST_F(VizierBossFrame, HurtWeightCapAndFastForward) {
  OBJ_tdst_GameObject* sword = Loose();
  SetF(VB::f_HurtAdd, 0.75f);
  Set(VB::i_Life, 100);
  for (int i = 0; i < 4; ++i) Hurt(Blow(sword, 4, 1.0f));
  EXPECT_FLOAT_EQ(Float(VB::f_HurtAccum), 2.0f);
  EXPECT_FLOAT_EQ(Float(VB::f_HurtWeight), 2.0f);
  soldiertest::SetHub(list_, ACTORLIST_C_FastSpawn, 1);
  Set(VB::i_Life, 1);
  Set(VB::i_Behaviour, 10);
  calls_.Clear();
  EXPECT_EQ(Hurt(Blow(sword, 4, 5.0f)), 1);
  EXPECT_EQ(Int(VB::i_Behaviour), 7);
  EXPECT_TRUE(calls_.Named("VCR_Control_RaiseAvailableTime").empty());
}

// A blow whose damage is no number is reported and wounds by nothing.
TEST_F(VizierBossFrame, NonFiniteDamageCountsAsNothing) {
  OBJ_tdst_GameObject* sword = Loose();
  for (float bad : {std::nanf(""), INFINITY, -INFINITY}) {
    SCOPED_TRACE(bad);
    Set(VB::i_Life, 10);
    Set(VB::i_Behaviour, 11);
    calls_.Clear();
    EXPECT_EQ(Hurt(Blow(sword, 4, bad)), 1);
    EXPECT_EQ(Int(VB::i_Life), 10);
    EXPECT_EQ(Int(VB::i_Behaviour), 9);
    EXPECT_EQ(calls_.Named("AIC_ReportError Vizier_Boss : OnHurt : the blow's damage is not a finite number").size(),
              1u);
  }
}

// The hurt action by the signed angle from the sight to the blow's origin:
// ahead by the side code, left 41, right 42, behind 40.
TEST_F(VizierBossFrame, HurtActionByAngle) {
  OBJ_tdst_GameObject* sword = Loose();
  const struct {
    float angle;  // from the sight (+y), counter-clockwise
    i32 side, action;
  } cases[] = {{0.0f, 1, 42},  {0.0f, 2, 41},   {0.0f, 0, 39},  {0.0f, 5, 39},  {0.6f, 1, 42},   {-0.6f, 2, 41},
               {0.62f, 1, 41}, {2.35f, 0, 41},  {-0.62f, 2, 42}, {-2.35f, 1, 42}, {2.36f, 0, 40}, {-2.36f, 0, 40},
               {3.1f, 1, 40}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.angle << " side " << c.side);
    const Vec from{4.5f - 3.0f * std::sin(c.angle), 4.5f + 3.0f * std::cos(c.angle), 0.0f};
    AI_EvalFunc_OBJSetPosition_C(sword, &from);
    Set(VB::i_Life, 100);
    Set(VB::i_HurtAction, 0);
    Hurt(Blow(sword, 4 | (c.side << 12), 1.0f));
    EXPECT_EQ(Int(VB::i_HurtAction), c.action);
  }
}

// The hero's interactions: counter, wall attack and type 9 are taken, the
// standing retrieve arms the freeze and is refused, the frozen status
// changes nothing, anything else is reported.
TEST_F(VizierBossFrame, Interactions) {
  const struct {
    i32 kind, interaction, freeze, canReact, used, answer;
    bool reported;
  } cases[] = {{1, 5, 0, 1, 0, 1, false}, {2, 2, 0, 1, 0, 1, false}, {9, 3, 0, 1, 0, 1, false},
               {7, 4, 1, 0, 0, 0, false}, {6, 77, 0, 1, 1, 0, false}, {8, 77, 0, 1, 1, 0, true},
               {3, 77, 0, 1, 1, 0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    Set(VB::i_HeroInteraction, 77);
    Set(VB::b_FreezeNext, 0);
    Set(VB::b_CanReact, 1);
    Set(VB::b_InteractionUsed, 1);
    calls_.Clear();
    i32 out = -1;
    Vizier_Boss_fni_Action_ActionInterraction(boss_, &out, c.kind);
    EXPECT_EQ(out, c.answer);
    EXPECT_EQ(Int(VB::i_HeroInteraction), c.interaction);
    EXPECT_EQ(Int(VB::b_FreezeNext), c.freeze);
    EXPECT_EQ(Int(VB::b_CanReact), c.canReact);
    EXPECT_EQ(Int(VB::b_InteractionUsed), c.used);
    const std::string report =
        "AIC_ReportError Vizier_Boss : library_External_Call : fni_Action_ActionInterraction(...) : Unsupported "
        "interraction type " +
        B();
    EXPECT_EQ(Called(report), c.reported ? 1u : 0u);
  }
}

// The state, hero-target, owner, spawn-index and prop answers.
TEST_F(VizierBossFrame, Queries) {
  OBJ_tdst_GameObject* vizier = Loose();
  OBJ_tdst_GameObject* prop = Loose();
  Set(VB::i_State, 512);
  Set(VB::b_IsHeroTarget, 1);
  SetObj(VB::o_Prop, prop);
  i32 state = -1, target = -1;
  Vizier_Boss_GetState(boss_, &state);
  Vizier_Boss_IsHeroTarget(boss_, &target);
  EXPECT_EQ(state, 512);
  EXPECT_EQ(target, 1);
  i32 dispatched = -1;
  Vizier_Boss_GetActionState(boss_, &dispatched);
  EXPECT_EQ(dispatched, 512);
  Vizier_Boss_fn_SetOwner(boss_, vizier);
  Vizier_Boss_fn_SetSpawnIndex(boss_, 3);
  EXPECT_EQ(MOD_GetObjectWord(vars_, VB::o_Vizier), plat::PtrToWord(vizier));
  EXPECT_EQ(Int(VB::i_SpawnIndex), 3);
  OBJ_tdst_GameObject* got = nullptr;
  Vizier_Boss_fn_GetProp(boss_, &got);
  EXPECT_EQ(got, prop);
}

// The message reader: the weapon switched on and off by id 2 (even from the
// creature itself), reactions barred and allowed, orders from the combat
// manager, own messages kept for the decision, the fight started by id 110,
// and nothing at all while dying.
TEST_F(VizierBossFrame, ReadsMessages) {
  OBJ_tdst_GameObject* manager = Loose();
  OBJ_tdst_GameObject* other = Loose();
  SetObj(VB::o_Weapon, weapon_);
  SetObj(VB::o_CombatManager, manager);
  auto send = [&](OBJ_tdst_GameObject* from, i32 id, i32 type) {
    AI_tdst_Message m = MOD_NewMessage();
    m.pst_Sender = from;
    m.i_Id = id;
    m.i_Type = type;
    AI_EvalFunc_MSGSend_C(boss_, &m);
    Run(Vizier_Boss_ReadMessages);
  };
  send(boss_, 2, 213);
  EXPECT_EQ(Int(VB::b_WeaponActive), 1);
  EXPECT_EQ(Int(VB::b_MsgReceived), 0);
  send(other, 2, 214);
  EXPECT_EQ(Int(VB::b_WeaponActive), 0);
  Set(VB::b_CanReact, 1);
  send(other, 2, 200);
  EXPECT_EQ(Int(VB::b_CanReact), 0);
  send(other, 2, 201);
  EXPECT_EQ(Int(VB::b_CanReact), 1);
  send(other, 10002, 100003);
  EXPECT_EQ(Int(VB::b_MsgReceived), 0);
  send(boss_, 10002, 100003);
  EXPECT_EQ(Int(VB::b_MsgReceived), 1);
  EXPECT_EQ(Int(VB::msg_SelfId), 10002);
  EXPECT_EQ(Int(VB::msg_SelfType), 100003);
  send(manager, 77, 78);
  EXPECT_EQ(Int(VB::b_OrderReceived), 1);
  EXPECT_EQ(Int(VB::msg_OrderId), 77);
  EXPECT_EQ(Int(VB::msg_OrderType), 78);
  // Id 110 from another object starts the fight.
  SetObj(VB::o_Target, nullptr);
  send(other, 110, 0);
  EXPECT_EQ(MOD_GetObjectWord(vars_, VB::o_Target), plat::PtrToWord(heroObj_));
  EXPECT_EQ(Track(0), Function(VIZIERBOSS_C_PerceiveKey));
  EXPECT_EQ(Track(2), Function(VIZIERBOSS_C_DecideKey));
  // Dying: the messages are dropped.
  Set(VB::i_State, 64);
  Set(VB::b_MsgReceived, 0);
  send(boss_, 2, 213);
  send(boss_, 10002, 100003);
  EXPECT_EQ(Int(VB::b_WeaponActive), 0);
  EXPECT_EQ(Int(VB::b_MsgReceived), 0);
}

// Start-up through the AI pass: registration, the set-up on track 4, then
// either the fight at once or only the message reader until id 110 comes.
class VizierBossStartUp : public VizierBossFrame, public testing::WithParamInterface<bool> {};

TEST_P(VizierBossStartUp, StartsFightWhenAsked) {
  const bool active = GetParam();
  Set(VB::b_StartActive, active ? 1 : 0);
  Set(VB::i_Behaviour, -5);
  SetTrack(4, VIZIERBOSS_C_RegisterKey);
  Step();
  EXPECT_EQ(Called("Actor_Manager_AddActor " + W(registry_) + " 1 " + B()), 1u);
  EXPECT_EQ(Called("ActorList_AddLiveActors " + W(list_) + " 1"), 1u);
  EXPECT_EQ(Track(4), Function(VIZIERBOSS_C_SetUpKey));
  Step();
  EXPECT_EQ(Track(4), nullptr);
  EXPECT_EQ(Track(1), Function(VIZIERBOSS_C_ReadMessagesKey));
  if (active) {
    EXPECT_EQ(Track(0), Function(VIZIERBOSS_C_PerceiveKey));
    EXPECT_EQ(Track(2), Function(VIZIERBOSS_C_DecideKey));
    ENG_gf_GameTime += kDt;
    Step();
    // The first decision entered Approach.
    EXPECT_EQ(Int(VB::i_Behaviour), 13);
    return;
  }
  for (int i = 0; i < 3; ++i) {
    ENG_gf_GameTime += kDt;
    Step();
  }
  EXPECT_EQ(Track(0), nullptr);
  EXPECT_EQ(Track(2), nullptr);
  EXPECT_EQ(Track(3), nullptr);
  EXPECT_EQ(Int(VB::i_Behaviour), -5);
  Send(boss_, 110, 0);
  Step();
  EXPECT_EQ(Track(0), Function(VIZIERBOSS_C_PerceiveKey));
  EXPECT_EQ(Track(2), Function(VIZIERBOSS_C_DecideKey));
  ENG_gf_GameTime += kDt;
  Step();
  EXPECT_EQ(Int(VB::i_Behaviour), 13);
  EXPECT_EQ(Track(3), Function(VIZIERBOSS_C_DoApproachKey));
}
INSTANTIATE_TEST_SUITE_P(Active, VizierBossStartUp, testing::Bool());

// The perception: the hero's readiness and target, the engagement by the
// hero's rating, the hero's attack time, the movement samples and the
// timeout order of the waiting behaviours.
TEST_F(VizierBossFrame, PerceivesTheHero) {
  const struct {
    i32 rating, interaction, used;
    bool targeted;
    i32 engaging, interactionAfter, usedAfter, attacking;
  } cases[] = {
      {50, 0, 1, true, 1, 1, 1, 0},   {131, 0, 0, true, 1, 1, 0, 0},  {0, 2, 1, true, 0, 0, 1, 0},
      {0, 3, 0, true, 1, 3, 0, 0},    {0, 0, 0, true, 0, 0, 1, 0},    {70, 5, 0, true, 0, 5, 0, 1},
      {190, 5, 0, true, 1, 5, 0, 1},  {50, 1, 0, false, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rating << " " << c.interaction << " " << c.targeted);
    SetHero(0, c.targeted ? boss_ : heroObj_);
    // The hero's own rating of what he does: by his state, or by his action
    // where the state leaves it to the action (523: 131).
    Tarvek_tdst_Vars* h = Tarvek_Vars(heroObj_->pst_Behaviour->pst_AIInstance.get());
    ASSERT_NE(h, nullptr);
    const std::map<i32, i32> stateOf = {{0, 0}, {50, 1101}, {70, 1103}, {131, 0}, {190, 1124}};
    h->i_SubState = stateOf.at(c.rating);
    h->i_CurrentAction = c.rating == 131 ? 523 : 0;
    Set(VB::i_HeroInteraction, c.interaction);
    Set(VB::b_InteractionUsed, c.used);
    Set(VB::b_HeroEngaging, 7);
    SetF(VB::f_HeroAttackStart, 0.0f);
    Run(Vizier_Boss_Perceive);
    EXPECT_EQ(Int(VB::b_IsHeroTarget), c.targeted ? 1 : 0);
    EXPECT_EQ(Int(VB::b_HeroEngaging), c.engaging);
    EXPECT_EQ(Int(VB::i_HeroInteraction), c.interactionAfter);
    EXPECT_EQ(Int(VB::b_InteractionUsed), c.usedAfter);
    EXPECT_EQ(Int(VB::b_HeroAttacking), c.attacking);
    EXPECT_FLOAT_EQ(Float(VB::f_HeroAttackStart), c.attacking ? 100.0f : 0.0f);
    EXPECT_EQ(Int(VB::b_HeroNotReady), 1);
  }
  SetHero(1, nullptr);
  Run(Vizier_Boss_Perceive);
  EXPECT_EQ(Int(VB::b_HeroNotReady), 0);
  EXPECT_EQ(Called("ActorList_CountAttack " + W(list_) + " " + W(heroObj_)) > 0, true);
}

TEST_F(VizierBossFrame, SamplesHeroMovementEveryFifthFrame) {
  calls_.answers.clear();
  SetV(VB::v_HeroPrevPos, {4.5f, 6.5f, 0.0f});
  // The hero steps to his left around the creature and nearer.
  Place(heroObj_, {3.5f, 6.0f, 0.0f});
  bool sampled = false;
  for (int f = 0; f < 5 && !sampled; ++f) {
    Run(Vizier_Boss_Perceive);
    sampled = Int(VB::b_HeroApproaching) == 1;
    if (!sampled) AI_guc_FrameCounter++;
  }
  ASSERT_TRUE(sampled);
  const Vec move = GetV(VB::v_HeroMove);
  EXPECT_FLOAT_EQ(move.x, -1.0f);
  EXPECT_FLOAT_EQ(move.y, -0.5f);
  EXPECT_EQ(move.z, 0.0f);
  EXPECT_EQ(Int(VB::b_HeroRetreating), 0);
  // Counter-clockwise seen from above: the cross product's z is positive.
  EXPECT_EQ(Int(VB::b_HeroCirclingRight), 1);
  EXPECT_EQ(Int(VB::b_HeroCirclingLeft), 0);
  const Vec prev = GetV(VB::v_HeroPrevPos);
  EXPECT_FLOAT_EQ(prev.x, 3.5f);
  EXPECT_FLOAT_EQ(prev.y, 6.0f);
}

// Watch, Circle and Reposition write the timeout order once their time is
// over (not at its very end), every frame; other behaviours never.
TEST_F(VizierBossFrame, TimeoutOrder) {
  const struct {
    i32 behaviour;
    float start, delay;
    bool order;
  } cases[] = {{11, 98.0f, 1.5f, true}, {12, 99.0f, 0.5f, true}, {16, 97.0f, 2.9f, true},
               {11, 99.0f, 1.5f, false}, {11, 98.5f, 1.5f, false}, {11, 98.25f, 1.5f, true},
               {1, 90.0f, 0.5f, false},  {13, 90.0f, 0.5f, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.behaviour);
    Set(VB::i_Behaviour, c.behaviour);
    SetF(VB::f_BehaviourStart, c.start);
    SetF(VB::f_TimeoutDelay, c.delay);
    Set(VB::b_OrderReceived, 0);
    Set(VB::msg_OrderId, 0);
    Set(VB::b_HurtThisFrame, 1);
    Run(Vizier_Boss_Perceive);
    EXPECT_EQ(Int(VB::b_OrderReceived), c.order ? 1 : 0);
    EXPECT_EQ(Int(VB::msg_OrderId), c.order ? 500000 : 0);
    if (c.order) {
      EXPECT_EQ(Int(VB::msg_OrderType), 500000);
    }
    EXPECT_EQ(Int(VB::b_HurtThisFrame), 0);
  }
}

// Death: the collision off, the vizier told, the dying state; the death
// action by the hero's interaction; the last action and the destruction 5
// seconds later.
TEST_F(VizierBossFrame, DiesInSteps) {
  OBJ_tdst_GameObject* vizier = Loose();
  SetObj(VB::o_Vizier, vizier);
  SetObj(VB::o_Weapon, weapon_);
  Set(VB::i_HeroInteraction, 2);
  Vizier_Boss_EnterBehaviour(boss_, 7);
  AI_gpst_CurrentInstance = Instance();
  Run(Vizier_Boss_DoDie);
  EXPECT_EQ(Int(VB::i_State), 64);
  EXPECT_EQ(Called("Vizier_OnBossRemoved " + W(vizier) + " " + B()), 1u);
  Run(Vizier_Boss_DoDie);
  EXPECT_EQ(Playing(), 45);
  EXPECT_EQ(Int(VB::i_Step), 3);
  Run(Vizier_Boss_DoDie);
  EXPECT_EQ(Int(VB::i_Step), 3);
  FinishAction();
  SetTrack(0, VIZIERBOSS_C_PerceiveKey);
  SetTrack(2, VIZIERBOSS_C_DecideKey);
  Run(Vizier_Boss_DoDie);
  EXPECT_EQ(Int(VB::i_Step), 4);
  EXPECT_EQ(Playing(), 52);
  EXPECT_EQ(Track(0), nullptr);
  EXPECT_EQ(Track(2), nullptr);
  ENG_gf_GameTime += 4.9f;
  Run(Vizier_Boss_DoDie);
  EXPECT_NE(Track(3), nullptr);
  // Other interactions die with action 51.
  Set(VB::i_HeroInteraction, 0);
  Set(VB::i_Step, 2);
  Run(Vizier_Boss_DoDie);
  EXPECT_EQ(Playing(), 51);
}

// Removal: the combat manager, the registry and the engaged count.
TEST_F(VizierBossFrame, RemovalUndoesRegistrations) {
  OBJ_tdst_GameObject* manager = Loose();
  SetObj(VB::o_CombatManager, manager);
  const struct {
    i32 engaged;
    size_t lowered;
  } cases[] = {{0, 0u}, {2, 1u}};
  for (const auto& c : cases) {
    calls_.Clear();
    soldiertest::SetHub(list_, ACTORLIST_C_LiveActors, c.engaged);
    Run(Vizier_Boss_OnRemove);
    EXPECT_EQ(Called("Vizier_Combat_Manager_RemoveDrone " + W(manager) + " " + B()), 1u);
    EXPECT_EQ(Called("Actor_Manager_RemoveActor " + W(registry_) + " 1 " + B()), 1u);
    EXPECT_EQ(Called("ActorList_RemoveLiveActors " + W(list_) + " 1"), c.lowered);
  }
}

}  // namespace
}  // namespace vizier_boss_frame_test

namespace vizier_boss_frame_test {
namespace {

// The set-up copies the prop and the weapon from their templates, and the
// removal destroys the copies.
class VizierBossProps : public VizierBossFrame {
 protected:
  void SetUp() override {
    extraFiles_.push_back({kPropKey, {0, 0, 0, 0}});
    extraFiles_.push_back({kWeaponKey, {0, 0, 0, 0}});
    VizierBossFrame::SetUp();
    prop_ = Wall({0.0f, 0.0f, 0.0f}, {0.2f, 0.2f, 0.2f});
    sword_ = Wall({0.0f, 0.0f, 0.0f}, {0.1f, 0.1f, 1.0f});
    LOA_AddAddress(BIG_KeyToPos(kPropKey), prop_);
    LOA_AddAddress(BIG_KeyToPos(kWeaponKey), sword_);
    WOR_gi_LoadCounter = FreshLoadCounter();
  }
  static constexpr u32 kPropKey = 0x1A0030D1u, kWeaponKey = 0x6C0003F6u;
  OBJ_tdst_GameObject* prop_ = nullptr;
  OBJ_tdst_GameObject* sword_ = nullptr;
};

TEST_F(VizierBossProps, CopiesAndRemovesProps) {
  Run(Vizier_Boss_SetUp);
  OBJ_tdst_GameObject* prop = nullptr;
  Vizier_Boss_fn_GetProp(boss_, &prop);
  ASSERT_NE(prop, nullptr);
  EXPECT_NE(prop, prop_);
  const u32 weapon = MOD_GetObjectWord(vars_, VB::o_Weapon);
  ASSERT_NE(weapon, 0u);
  EXPECT_NE(weapon, plat::PtrToWord(sword_));
  EXPECT_EQ(Track(1), Function(VIZIERBOSS_C_ReadMessagesKey));
  EXPECT_EQ(Track(0), nullptr);
  Run(Vizier_Boss_OnRemove);
  EXPECT_EQ(MOD_GetObjectWord(vars_, VB::o_Prop), 0u);
  EXPECT_EQ(MOD_GetObjectWord(vars_, VB::o_Weapon), 0u);
}

}  // namespace
}  // namespace vizier_boss_frame_test
