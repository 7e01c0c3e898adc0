// The hero's attack bookkeeping and targeted strike, the entry into the
// dying behaviour, forgetting removed actors and the network post.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "ai/library/ai_col.h"
#include "ai/library/ai_time.h"
#include "ai/library/ai_mdf.h"
#include "base/input/input.h"
#include "modifiers/mdf/mdf_data.h"
#include "modifiers/mdf/mdf_drawing.h"
#include "models/hero/hero_hub.h"
#include "models/hero/tarvek_gear_world.h"

namespace {

using geartest::V;

class TarvekAttack : public herohub::WithHub<geartest::GearWorld> {
 protected:
  void AddFiles(bigtool::BigFileBuilder& b) override {
    GearWorld::AddFiles(b);
    herohub::WriteModels(b);
    herohub::WriteBreakableModel(b);
  }
  void SetUp() override {
    GearWorld::SetUp();
    actor_ = LooseSoldier();
    Vars()->i_PadIndex = 0;
  }
  // A floor whose top is at the height, seen by the hero's rays.
  void Floor(float top) {
    OBJ_tdst_GameObject* floor = BoxCob(V{0, 0, top - 1}, V{-20, -20, -1}, V{20, 20, 1});
    COL_BroadPhaseAddPair(hero_, floor);
  }
  // The hurt message the strike handed to the soldier: sender, id, type,
  // first vector, second vector, damage.
  struct Hurt {
    unsigned sender = 0;
    int id = 0, type = 0;
    float p[3] = {}, s[3] = {}, damage = 0;
  };
  bool SentHurt(Hurt* h) {
    const auto sent = calls_.Named("FirstEnemy_HandleMessage");
    if (sent.size() != 1) return false;
    unsigned actor = 0;
    return std::sscanf(sent[0].c_str(), "FirstEnemy_HandleMessage %u %u %d %d %g %g %g %g %g %g %g", &actor,
                       &h->sender, &h->id, &h->type, &h->p[0], &h->p[1], &h->p[2], &h->s[0], &h->s[1], &h->s[2],
                       &h->damage) == 11 &&
           actor == plat::PtrToWord(actor_);
  }
  static float Param(MDF_tdst_Modifier* m, i32 i) {
    return static_cast<MDF_tdst_Overlay*>(m->p_Data.get())->af_Param[i];
  }

  OBJ_tdst_GameObject* actor_ = nullptr;
};

TEST_F(TarvekAttack, ClearAndResetWriteTheAttackBookkeeping) {
  Tarvek_tdst_Vars* v = Vars();
  for (i32 i = 0; i < 10; ++i) v->ma_AttackQueue[i] = i + 1;
  v->mi_AttackQueueCount = 10;
  v->f_SlideParticleTime = 5.0f;  // the word after the queue stays
  Tarvek_ClearAttackQueue(hero_);
  for (i32 i = 0; i < 10; ++i) EXPECT_EQ(v->ma_AttackQueue[i], 0) << i;
  EXPECT_EQ(v->mi_AttackQueueCount, 0);
  EXPECT_EQ(v->f_SlideParticleTime, 5.0f);

  v->b_AttackStarted = 3;
  v->mf_AttackTimer = 2.0f;
  v->i_StanceItemMark = 4;
  v->mi_AttackFlagC = 1;
  v->i_AttackPhase = 2;
  v->f_FightBlend = 0.0f;
  v->b_FightLanding = 1;
  Tarvek_ResetAttackState(hero_);
  EXPECT_EQ(v->b_AttackStarted, 0);  // the step
  EXPECT_EQ(v->mf_AttackTimer, -1.0f);
  EXPECT_EQ(v->i_StanceItemMark, 0);  // the chain
  EXPECT_EQ(v->mi_AttackFlagC, 0);
  EXPECT_EQ(v->i_AttackPhase, -1);  // the slot
  EXPECT_EQ(v->f_ComboTime, ENG_gf_GameTime);
  EXPECT_FLOAT_EQ(v->f_FightBlend, 0.3f);  // the window
  EXPECT_EQ(v->b_FightLanding, 0);
}

TEST_F(TarvekAttack, AttackButtonsFillTheTwoSlotsInTurn) {
  Tarvek_tdst_Vars* v = Vars();
  v->ai_QueuedAttackKind[0] = v->ai_QueuedAttackKind[1] = -1;
  // Both buttons in one frame: only button 2, in the first slot, with now.
  Press(2);
  Press(3);
  Tarvek_BufferAttackButton(hero_);
  EXPECT_EQ(v->ai_QueuedAttackKind[0], 2);
  EXPECT_EQ(v->ma_ButtonTimes[0], ENG_gf_GameTime);
  EXPECT_EQ(v->ai_QueuedAttackKind[1], -1);
  // Held buttons are no new press.
  Hold(2);
  Hold(3);
  Tarvek_BufferAttackButton(hero_);
  EXPECT_EQ(v->ai_QueuedAttackKind[1], -1);
  // Button 3 alone: the second slot.
  Release(2);
  Press(3);
  Now(11.0f);
  Tarvek_BufferAttackButton(hero_);
  EXPECT_EQ(v->ai_QueuedAttackKind[1], 3);
  EXPECT_EQ(v->ma_ButtonTimes[1], 11.0f);
  // A third press with both slots taken is dropped.
  Press(2);
  Now(12.0f);
  Tarvek_BufferAttackButton(hero_);
  EXPECT_EQ(v->ai_QueuedAttackKind[0], 2);
  EXPECT_EQ(v->ai_QueuedAttackKind[1], 3);
  EXPECT_EQ(v->ma_ButtonTimes[0], 10.0f);
  EXPECT_EQ(v->ma_ButtonTimes[1], 11.0f);
  // A freed slot is taken again, but never while input is off.
  v->ai_QueuedAttackKind[0] = -1;
  v->b_InputEnabled = 0;
  Tarvek_BufferAttackButton(hero_);
  EXPECT_EQ(v->ai_QueuedAttackKind[0], -1);
  v->b_InputEnabled = 1;
  Tarvek_BufferAttackButton(hero_);
  EXPECT_EQ(v->ai_QueuedAttackKind[0], 2);
}

// The registry names the enemy in front (within a quarter of a half turn
// and 3 m); the answer is 1 when that is the fight target and the
// dispatcher's flags do not refuse it. The registry itself passes over an
// enemy with any of 0x1c6 in this kind of search.
TEST_F(TarvekAttack, TheTargetInFrontIsTheFightTargetTheManagerNames) {
  Tarvek_tdst_Vars* v = Vars();
  const V away{0, 50, 0};
  actor_ = Enemy(away);
  OBJ_tdst_GameObject* other = Enemy(away);
  v->o_FightTarget.Set(actor_);
  struct Case {
    const char* name;
    i32 flags;
    V target, other;
    i32 expected;
  } cases[] = {{"target ahead", 0, {0, -2, 0}, away, 1},
               {"flag 0x100: the registry passes it over", 0x100, {0, -2, 0}, away, 0},
               {"flag 0x40", 0x40, {0, -2, 0}, away, 0},
               {"flag 0x80", 0x80, {0, -2, 0}, away, 0},
               {"another enemy ahead", 0, away, {0, -1.5f, 0}, 0},
               {"target beyond 3 m", 0, {0, -3.1f, 0}, away, 0},
               {"target aside", 0, {2, -1.5f, 0}, away, 0},
               {"nobody", 0, away, away, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    calls_.answers.clear();
    calls_.Clear();
    Put(actor_, c.target);
    Put(other, c.other);
    enemytest::SetInteractionState(actor_, c.flags);
    enemytest::SetInteractionState(other, c.flags);
    i32 out = -1;
    Tarvek_IsTargetInFront(hero_, &out);
    EXPECT_EQ(out, c.expected);
  }
  // Asked along the hero's sight, within 0.785398 and 3 m, context 4.
  const auto asked = calls_.Named("Actor_Manager_fno_GetBestActorForMultiTarget");
  ASSERT_FALSE(asked.empty());
  unsigned manager = 0, seeker = 0;
  i32 context = -1, reserved = -1, count = -1;
  float d[3], angle = 0, range = 0;
  ASSERT_EQ(std::sscanf(asked[0].c_str(), "Actor_Manager_fno_GetBestActorForMultiTarget %u %d %u %d %g %g %g %g %g %d",
                        &manager, &context, &seeker, &reserved, &d[0], &d[1], &d[2], &angle, &range, &count),
            10);
  EXPECT_EQ(manager, plat::PtrToWord(Keyed(geartest::kActorManager)));
  EXPECT_EQ(seeker, plat::PtrToWord(hero_));
  EXPECT_EQ(context, 1);
  leaftest::ExpectVec(V{d[0], d[1], d[2]}, V{0, -1, 0}, 1e-6f);
  EXPECT_FLOAT_EQ(angle, 0.785398f);
  EXPECT_EQ(range, 3.0f);
  EXPECT_EQ(count, 4);
}

TEST_F(TarvekAttack, AStrikeWithTheStickAtRestNeedsATargetCloserThanTwo) {
  Floor(0.0f);
  Tarvek_tdst_Vars* v = Vars();
  v->o_FightTarget.Set(actor_);
  v->f_StickRatio = 0.0f;
  for (float d : {2.0f, 2.5f}) {
    Put(actor_, V{0, -d, 0});
    i32 out = -1;
    Tarvek_StrikeTarget(hero_, &out);
    EXPECT_EQ(out, 0) << d;
    leaftest::ExpectVec(Pos(hero_), V{0, 0, 0});
  }
  v->o_FightTarget.ul_Word = 0;
  i32 out = -1;
  Tarvek_StrikeTarget(hero_, &out);
  EXPECT_EQ(out, 0);
  EXPECT_TRUE(calls_.Named("FirstEnemy_HandleMessage").empty());
}

TEST_F(TarvekAttack, AStrikeCarriesTheHeroNextToTheActorAndHitsIt) {
  MakeHub();
  // Breakables of radius 0.5 (broken within 0.3 squared of the way).
  OBJ_tdst_GameObject* onTheWay = Registered(10, V{0.4f, 0.3f, 0.6f});
  Registered(10, V{0.4f, 0.6f, 0.6f});  // beside it
  Registered(10, V{1.5f, 0.0f, 0.7f});  // past the place the hero stops
  Registered(1, V{0.4f, 0.0f, 0.6f});   // not a breakable
  Floor(0.5f);
  Tarvek_tdst_Vars* v = Vars();
  v->o_FightTarget.Set(actor_);
  Put(hero_, V{0, 0, 0.5f});
  Put(actor_, V{1.99f, 0, 0.5f});
  enemytest::SetInteractionState(actor_, 0);
  for (MDF_tdst_Modifier* m : glows_) m->ul_Flags |= MDF_C_Modifier_Inactive;
  i32 out = -1;
  Tarvek_StrikeTarget(hero_, &out);
  EXPECT_EQ(out, 1);
  // 1.25 short of the actor on the hero's side, 0.2 above the floor there,
  // facing the actor.
  leaftest::ExpectVec(Pos(hero_), V{1.99f - 1.25f, 0, 0.7f}, 1e-5f);
  leaftest::ExpectVec(SightOf(hero_), V{1, 0, 0}, 1e-5f);
  leaftest::ExpectVec(v->v_PowerStartPos, V{0, 0, 0.5f});
  EXPECT_EQ(v->f_ModeChangeTime, ENG_gf_GameTime);
  // The strike view behind the hero, the glow carriers on with the strength.
  leaftest::ExpectVec(Pos(Keyed(geartest::kStrikeView)), V{0.74f + 12.5f, 0, 1.45f}, 1e-4f);
  EXPECT_EQ(v->f_PowerGlow, 1.0f);
  for (MDF_tdst_Modifier* m : glows_) {
    EXPECT_FALSE(Inactive(m));
    EXPECT_EQ(Param(m, 10), 1.0f);
    EXPECT_FLOAT_EQ(Param(m, 0), 1.99f * 1.3f);
  }
  Hurt h;
  ASSERT_TRUE(SentHurt(&h));
  EXPECT_EQ(h.sender, plat::PtrToWord(hero_));
  EXPECT_EQ(h.id, 1);
  EXPECT_EQ(h.type, 0x5614);
  EXPECT_EQ(h.damage, 20.0f);
  EXPECT_NEAR(h.p[0], 0.74f, 1e-5f);
  EXPECT_NEAR(h.p[2], 0.7f, 1e-5f);
  EXPECT_NEAR(h.s[0], 1.0f, 1e-5f);
  EXPECT_EQ(ActionOf(hero_), 531);
  EXPECT_EQ(v->o_FightTarget.Get(), actor_);
  // The breakables along the way, from the start to the place the hero
  // stops, are broken.
  EXPECT_EQ(calls_.Named("IO_Breakable_fn_Break"),
            std::vector<std::string>{"IO_Breakable_fn_Break " + Word(onTheWay)});
}

// The same strike with obstacles of the breakable's own model, registered
// by their own set-up: the one on the hero's way is broken at the strike's
// time and leaves the hub, the one beside it stays whole and registered, and
// a second strike over the same way breaks nothing again.
TEST_F(TarvekAttack, AStrikeBreaksTheObstaclesOnItsWay) {
  // The script clock is the game time less the paused time.
  const float savedTime = ENG_gf_GameTime, savedPaused = AI_gf_PausedTime;
  ENG_gf_GameTime = 12.5f;
  AI_gf_PausedTime = 0.0f;
  MakeHub();
  OBJ_tdst_GameObject* onTheWay = MakeBreakable(V{0.4f, 0.3f, 0.6f});
  OBJ_tdst_GameObject* beside = MakeBreakable(V{0.4f, 0.6f, 0.6f});
  ASSERT_EQ(HubType(onTheWay), IOBREAK_C_HubType);
  ASSERT_EQ(HubType(beside), IOBREAK_C_HubType);
  Floor(0.5f);
  Vars()->o_FightTarget.Set(actor_);
  Put(hero_, V{0, 0, 0.5f});
  Put(actor_, V{1.99f, 0, 0.5f});
  enemytest::SetInteractionState(actor_, 0);
  i32 out = -1;
  Tarvek_StrikeTarget(hero_, &out);
  ASSERT_EQ(out, 1);
  EXPECT_TRUE(IsBroken(onTheWay));
  EXPECT_FALSE(IsBroken(beside));
  EXPECT_EQ(MOD_GetFloat(IO_Breakable_Vars(onTheWay->pst_Behaviour->pst_AIInstance.get()), IOBREAK_C_BreakTime),
            12.5f);
  EXPECT_EQ(HubType(onTheWay), 0);
  EXPECT_EQ(HubType(beside), IOBREAK_C_HubType);

  ENG_gf_GameTime = 13.0f;
  Put(hero_, V{0, 0, 0.5f});
  calls_.Clear();
  Tarvek_StrikeTarget(hero_, &out);
  EXPECT_EQ(calls_.Named("IO_Breakable_fn_Break"), std::vector<std::string>{});
  EXPECT_EQ(MOD_GetFloat(IO_Breakable_Vars(onTheWay->pst_Behaviour->pst_AIInstance.get()), IOBREAK_C_BreakTime),
            12.5f);
  EXPECT_FALSE(IsBroken(beside));
  ENG_gf_GameTime = savedTime;
  AI_gf_PausedTime = savedPaused;
}

TEST_F(TarvekAttack, StrikeVariantsAndRefusals) {
  struct Case {
    const char* name;
    i32 flags;
    bool floor;
    i32 out, type, action;
    bool keepsTarget;
  } cases[] = {
      {"plain", 0, true, 1, 0x5614, 531, true},
      {"exactly 0x100", 0x100, true, 1, 0x5714, 532, false},
      {"0x100 and more", 0x101, true, 1, 0x5614, 531, true},
      {"0x40 refuses", 0x140, true, 0, 0, 0, true},
      {"0x80 refuses", 0x80, true, 0, 0, 0, true},
      {"no floor", 0, false, 0, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    // The ray reaches from 1.5 above the point to 1.0 below it.
    Floor(c.floor ? -0.9f : -1.1f);
    Tarvek_tdst_Vars* v = Vars();
    v->o_FightTarget.Set(actor_);
    v->i_PowerEffectId = Effect();
    Put(actor_, V{0, 1.5f, 0});
    enemytest::SetInteractionState(actor_, c.flags);
    i32 out = -1;
    Tarvek_StrikeTarget(hero_, &out);
    EXPECT_EQ(out, c.out);
    Hurt h;
    EXPECT_EQ(SentHurt(&h), c.out == 1);
    if (c.out == 1) {
      EXPECT_EQ(h.type, c.type);
      EXPECT_EQ(ActionOf(hero_), c.action);
      // The strike's effect shows the variant: 3 plain, 4 the other.
      EXPECT_EQ(EffectParam(v->i_PowerEffectId, 26100), c.action == 531 ? 3 : 4);
      EXPECT_NEAR(Pos(hero_).z, -0.7f, 1e-5f);
    } else {
      leaftest::ExpectVec(Pos(hero_), V{0, 0, 0});
    }
    EXPECT_EQ(v->o_FightTarget.Get(), c.keepsTarget ? actor_ : nullptr);
  }
}

TEST_F(TarvekAttack, WithTheStickPushedTheManagerChoosesAlongTheStick) {
  Floor(0.0f);
  Tarvek_tdst_Vars* v = Vars();
  v->f_StickRatio = 0.5f;
  v->f_StickAngle = 1.5707964f;  // a quarter turn to the right of the sight
  AI_EvalFunc_COLWriteZDEFlags_C(hero_, 0x11);
  i32 flagsDuringQuery = -1;
  calls_.onCall = [&](const std::string& call) {
    if (call.rfind("Actor_Manager_fno_GetBestActorForMultiTarget", 0) == 0)
      flagsDuringQuery = AI_EvalFunc_COLGetZDEFlags_C(hero_);
  };
  actor_ = Enemy(V{-5, 0, 0});  // far: only the registry's choice reaches it
  enemytest::SetInteractionState(actor_, 0);
  i32 out = -1;
  Tarvek_StrikeTarget(hero_, &out);
  calls_.onCall = nullptr;
  EXPECT_EQ(out, 1);
  EXPECT_EQ(flagsDuringQuery, 0x211);
  EXPECT_EQ(AI_EvalFunc_COLGetZDEFlags_C(hero_), 0x11);
  const auto asked = calls_.Named("Actor_Manager_fno_GetBestActorForMultiTarget");
  ASSERT_EQ(asked.size(), 1u);
  float dx, dy, dz, angle, range;
  i32 count;
  unsigned manager, hero;
  i32 context, reserved;
  ASSERT_EQ(std::sscanf(asked[0].c_str(), "Actor_Manager_fno_GetBestActorForMultiTarget %u %d %u %d %g %g %g %g %g %d",
                        &manager, &context, &hero, &reserved, &dx, &dy, &dz, &angle, &range, &count),
            10);
  // The sight (0, -1, 0) turned a quarter clockwise seen from above.
  EXPECT_NEAR(dx, -1.0f, 1e-5f);
  EXPECT_NEAR(dy, 0.0f, 1e-5f);
  EXPECT_EQ(range, 15.0f);
  EXPECT_EQ(count, 1);
  leaftest::ExpectVec(Pos(hero_), V{-3.75f, 0, 0.2f}, 1e-5f);
  // The actor struck becomes the fight target.
  EXPECT_EQ(v->o_FightTarget.Get(), actor_);
}

// ---------------------------------------------------------------------------

class TarvekService : public geartest::GearWorld {};

TEST_F(TarvekService, TheDeathEntersTheDyingBehaviourOnce) {
  Tarvek_tdst_Vars* v = Vars();
  v->i_Behaviour = 3;
  v->i_Health = 40;
  v->b_NoHealthLoss = 1;
  v->i_TimeEffectKind = 1;
  v->i_TimeEffectGfx = -1;
  for (i32 i = 0; i < 3; ++i) Tarvek_fn_SetWeaponActivation(hero_, i, 1);
  AI_EvalFunc_MDFType9Enable_C(trailSlots_[0], -1, 1);
  Tarvek_StartDeath(hero_, 59, -2, 0, 0, 2.0f, 0);
  EXPECT_EQ(v->i_Behaviour, 21);
  EXPECT_EQ(v->i_SubState, 2102);
  EXPECT_EQ(v->i_Health, 0);
  EXPECT_EQ(v->b_NoHealthLoss, 0);
  EXPECT_EQ(v->f_DeathMenuDelay, 2.0f);
  EXPECT_EQ(v->f_DeathMenuTime, ENG_gf_GameTime);
  EXPECT_EQ(ActionOf(hero_), 59);
  EXPECT_EQ(Instance()->apst_Tracks[2].get(), Function(geartest::kDeathFunction));
  // Time effects over, weapons and trails off, the actor list told.
  EXPECT_EQ(v->i_TimeEffectKind, 0);
  for (i32 i = 0; i < 3; ++i) EXPECT_FALSE(ZoneOn(zoneSlots_[i])) << i;
  EXPECT_FALSE(TrailOn(0));
  EXPECT_TRUE(Called("ActorList_RequestHeroCombatEnd " + Word(Keyed(geartest::kDispatcher))));

  // A second request while dying is ignored...
  Instance()->apst_Tracks[2] = nullptr;
  Now(12.0f);
  Tarvek_StartDeath(hero_, 62, -2, 0, 0, 1.0f, 0);
  EXPECT_EQ(ActionOf(hero_), 59);
  EXPECT_EQ(v->f_DeathMenuDelay, 2.0f);
  EXPECT_EQ(Instance()->apst_Tracks[2].get(), nullptr);
  // ...unless forced: the action and the dying track start again.
  Tarvek_StartDeath(hero_, 426, 400, 16, 2, 1.0f, 1);
  EXPECT_EQ(ActionOf(hero_), 400);  // the transition first
  EXPECT_EQ(OBJ_pst_GetAnim(hero_)->uw_TargetAction, 426);
  EXPECT_EQ(v->f_DeathMenuDelay, 1.0f);
  EXPECT_EQ(v->f_DeathMenuTime, 12.0f);
  EXPECT_EQ(Instance()->apst_Tracks[2].get(), Function(geartest::kDeathFunction));
}

TEST_F(TarvekService, ARemovedActorIsForgottenExceptInTheWallingAttack) {
  Tarvek_tdst_Vars* v = Vars();
  OBJ_tdst_GameObject* actor = Loose();
  OBJ_tdst_GameObject* other = Loose();
  struct Case {
    i32 behaviour;
    OBJ_tdst_GameObject* removed;
    bool forgotten;
  } cases[] = {{3, actor, true}, {16, actor, false}, {3, other, false}};
  for (const Case& c : cases) {
    v->i_Behaviour = c.behaviour;
    v->o_FightTarget.Set(actor);
    Tarvek_OnActorRemoved(hero_, c.removed);
    EXPECT_EQ(v->o_FightTarget.Get(), c.forgotten ? nullptr : actor) << c.behaviour;
  }
  // The special actor's code is resolved before the comparison.
  OBJ_gpst_SpecialActor = actor;
  v->i_Behaviour = 3;
  v->o_FightTarget.ul_Word = 2;
  Tarvek_OnActorRemoved(hero_, actor);
  EXPECT_EQ(v->o_FightTarget.ul_Word, 0u);
}

TEST_F(TarvekService, NoNodeOrNoNetworkGivesNoPost) {
  OBJ_tdst_GameObject* post = Loose();
  const V at{0, 0, 0};
  OBJ_tdst_GameObject* out = post;
  Tarvek_GetNetworkPost(hero_, Loose(), nullptr, &at, &out);
  EXPECT_EQ(out, nullptr);
  // A waypoint of no network.
  out = post;
  Tarvek_GetNetworkPost(hero_, Loose(), Loose(), &at, &out);
  EXPECT_EQ(out, nullptr);
  EXPECT_TRUE(calls_.Named("Navigation_GetNextNode").empty());
}

}  // namespace
