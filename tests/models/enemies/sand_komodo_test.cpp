// The sand lizard and its column node manager in a small world: hurts and
// the fall, lying on the ground, getting up and retrieval, the bite's
// hurt words and the choice of bite by angle, the hero's interactions, the
// climbing band and action set of the element, spawn orders, the hero's
// reach, node occupancy and the nodes kept beside the climbing hero.
#include <algorithm>
#include <cmath>
#include <vector>

#include "ai/library/ai_col.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_way.h"
#include "models/managers/actor_models/actor_models.h"
#include "models/enemies/sand_komodo_world.h"
#include "models/enemies/sand_man_blade.h"

namespace sand_komodo_test {

namespace {

using namespace komodotest;

class SandKomodo : public KomodoWorld {
 protected:
  void Hurt(float damage) {
    AI_tdst_Message m = MOD_NewMessage();
    m.i_Id = 1;
    m.i_Type = 0x4014;
    m.f_Float1 = damage;
    AI_EvalFunc_MSGSend_C(lizard_, &m);
    RunOnTrack(lizard_, 0, SandKomodo_Update);
  }
  // The lizard on a column from z 0 to 10 at the origin, at height 5, idle.
  void OnColumn() {
    Element(Vec{0.0f, 0.0f, 0.0f}, Vec{0.0f, 0.0f, 10.0f}, 32);
    PlaceLizard(Vec{0.0f, 0.0f, 5.0f});
    SandKomodo_fn_DetectClimbable(lizard_);
    i32 snapped = 0;
    SandKomodo_fn_SnapToClimbable(lizard_, &snapped);
    ASSERT_EQ(snapped, 1);
  }
};

// A hurt waits for the next behaviour frame; health exactly 0 falls (its
// node freed, action 31, the respawn point noted, head up, the fall track);
// health left plays the hit action again from its start.
TEST_F(SandKomodo, HealthAtZeroFallsElseTheHitReaction) {
  struct Case {
    float health, damage;
    i32 facing;
    bool falls;
  };
  const Case cases[] = {{10.0f, 10.0f, -1, true}, {10.0f, 9.5f, 1, false}, {1.0f, 4.0f, 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.damage);
    OnColumn();
    SetTrack(lizard_, 2, SANDKOMODO_C_KeyIdle);
    L()->f_Health = c.health;
    L()->i_Facing = c.facing;
    L()->i_Flags = 0;
    AI_EvalFunc_DYNSetFlags_C(lizard_, 0, 0x4);
    AI_EvalFunc_COLSetZDEActivation_C(lizard_, 0x4, 0x1);
    Hurt(c.damage);
    EXPECT_EQ(L()->i_Flags & SANDKOMODO_C_HurtPending, SANDKOMODO_C_HurtPending);
    EXPECT_EQ(L()->f_Health, c.health);
    RunOnTrack(lizard_, 2, SandKomodo_bhv_Idle);
    EXPECT_EQ(L()->i_Flags & SANDKOMODO_C_HurtPending, 0);
    EXPECT_FLOAT_EQ(L()->f_Health, c.health - c.damage);
    EXPECT_EQ(Runs(2, SANDKOMODO_C_KeyFall), c.falls);
    // The fall (31) comes through the transition 13 head up, 12 head down.
    EXPECT_EQ(Playing(), c.falls ? (c.facing == 1 ? 13 : 12) : 8);
    if (c.falls) EXPECT_EQ(OBJ_pst_GetAnim(lizard_)->uw_TargetAction, 31);
    if (c.falls) {
      EXPECT_EQ(L()->i_Facing, 1);
      EXPECT_EQ(L()->v_RespawnPoint.z, 5.0f);
      EXPECT_NE(AI_EvalFunc_COLGetZDEActivation_C(lizard_) & 0x1, 0);
      // Loose under gravity.
      EXPECT_EQ(AI_EvalFunc_DYNGetFlags_C(lizard_) & 0x4, 0x4);
    }
  }
}

// The fall lands on a ground report: registered as an enemy, on the ground
// (state 7). After 5 s it gets up (33), unless a retrieve is pending; past
// frame 10 of getting up it reports 128; at the end it reappears at the
// respawn point with health 30 and idles.
TEST_F(SandKomodo, LiesFiveSecondsThenReappearsWithThirtyHealth) {
  OnColumn();
  L()->v_RespawnPoint = Vec{1.5f, -2.0f, 6.0f};
  PlaceLizard(Vec{0.0f, 0.0f, 0.5f});
  SetTrack(lizard_, 2, SANDKOMODO_C_KeyFall);
  RunOnTrack(lizard_, 2, SandKomodo_bhv_Fall);
  EXPECT_TRUE(Runs(2, SANDKOMODO_C_KeyFall));
  WOR_tdst_World* w = World();
  COL_tdst_Report& r = w->dst_Reports[w->l_NbReports++];
  r = COL_tdst_Report{};
  r.pst_A = lizard_;
  r.ul_Flags = 0x40;
  RunOnTrack(lizard_, 2, SandKomodo_bhv_Fall);
  w->l_NbReports = 0;
  EXPECT_EQ(L()->i_State, 7);
  EXPECT_EQ(Playing(), 32);
  EXPECT_TRUE(Runs(2, SANDKOMODO_C_KeyOnGround));
  i32 state = -1;
  SandKomodo_fn_GetInteractionState(lizard_, &state);
  EXPECT_EQ(state, 2);
  // A retrieve request holds it down past 5 s; cancelled, it gets up.
  i32 taken = 0;
  SandKomodo_fn_Interaction(lizard_, &taken, 4);
  ENG_gf_GameTime += 5.0f;
  RunOnTrack(lizard_, 2, SandKomodo_bhv_OnGround);
  EXPECT_EQ(Playing(), 32);
  SandKomodo_fn_Interaction(lizard_, &taken, 5);
  ENG_gf_GameTime -= 0.01f;
  RunOnTrack(lizard_, 2, SandKomodo_bhv_OnGround);
  EXPECT_EQ(Playing(), 32);
  ENG_gf_GameTime += 0.01f;
  RunOnTrack(lizard_, 2, SandKomodo_bhv_OnGround);
  EXPECT_EQ(Playing(), 33);
  // Getting up: 128 past its frame 10.
  modtest::StageLayer0(lizard_, 60, 10.0f);
  RunOnTrack(lizard_, 2, SandKomodo_bhv_OnGround);
  SandKomodo_fn_GetInteractionState(lizard_, &state);
  EXPECT_NE(state, 128);
  modtest::StageLayer0(lizard_, 60, 11.0f);
  RunOnTrack(lizard_, 2, SandKomodo_bhv_OnGround);
  SandKomodo_fn_GetInteractionState(lizard_, &state);
  EXPECT_EQ(state, 128);
  Finish();
  RunOnTrack(lizard_, 2, SandKomodo_bhv_OnGround);
  EXPECT_EQ(L()->f_Health, 30.0f);
  EXPECT_EQ(L()->i_State, 0);
  EXPECT_EQ(L()->i_Flags & SANDKOMODO_C_GettingUp, 0);
  EXPECT_EQ(At(lizard_).x, 1.5f);
  EXPECT_EQ(At(lizard_).y, -2.0f);
  EXPECT_EQ(At(lizard_).z, 6.0f);
  EXPECT_EQ(L()->v_Position.x, 1.5f);
  EXPECT_EQ(L()->v_Position.y, -2.0f);
  EXPECT_EQ(L()->v_Position.z, 6.0f);
  EXPECT_TRUE(Runs(2, SANDKOMODO_C_KeyIdle));
}

// Retrieved on the ground (bit 4): action 34; at its end the spawner is
// told (525), the lizard hides, is gone (64) and destroyed 16 s later.
TEST_F(SandKomodo, RetrievedVanishesAndIsDestroyed) {
  OBJ_tdst_GameObject* spawner = Object(nullptr);
  L()->o_Spawner.Set(spawner);
  L()->i_State = 7;
  L()->i_Flags |= SANDKOMODO_C_Retrieved;
  SetTrack(lizard_, 2, SANDKOMODO_C_KeyOnGround);
  RunOnTrack(lizard_, 2, SandKomodo_bhv_OnGround);
  EXPECT_EQ(L()->i_State, 8);
  EXPECT_EQ(Playing(), 34);
  ASSERT_TRUE(Runs(2, SANDKOMODO_C_KeyVanish));
  i32 state = -1;
  SandKomodo_fn_GetInteractionState(lizard_, &state);
  EXPECT_EQ(state, 4);
  Finish(false);
  RunOnTrack(lizard_, 2, SandKomodo_bhv_Vanish);
  EXPECT_TRUE(Box(spawner).empty());
  Finish();
  RunOnTrack(lizard_, 2, SandKomodo_bhv_Vanish);
  const std::vector<AI_tdst_Message> told = Box(spawner);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].i_Id, 2);
  EXPECT_EQ(told[0].i_Type, 525);
  EXPECT_EQ(told[0].pst_Sender.get(), lizard_);
  EXPECT_NE(lizard_->ul_StatusFlags & OBJ_C_StatusFlag_NotDisplayed, 0u);
  SandKomodo_fn_GetInteractionState(lizard_, &state);
  EXPECT_EQ(state, 64);
  ASSERT_TRUE(Runs(2, SANDKOMODO_C_KeyDestroyLater));
  ENG_gf_GameTime += 15.99f;
  EXPECT_EQ(RunOnTrack(lizard_, 2, SandKomodo_bhv_DestroyLater), MOD_C_Done);
  ENG_gf_GameTime += 0.01f;
  EXPECT_NE(RunOnTrack(lizard_, 2, SandKomodo_bhv_DestroyLater), MOD_C_Done);
}

// A lizard left waiting 4444 s vanishes: the spawner is told, it hides,
// and it is destroyed 16 s later.
TEST_F(SandKomodo, ExpiresAfterItsLongWait) {
  OBJ_tdst_GameObject* spawner = Object(nullptr);
  L()->o_Spawner.Set(spawner);
  L()->f_StateTime = 100.0f;
  SetTrack(lizard_, 2, SANDKOMODO_C_KeyExpire);
  ENG_gf_GameTime = 4543.99f;
  RunOnTrack(lizard_, 2, SandKomodo_bhv_Expire);
  EXPECT_TRUE(Box(spawner).empty());
  EXPECT_TRUE(Runs(2, SANDKOMODO_C_KeyExpire));
  ENG_gf_GameTime = 4544.0f;
  RunOnTrack(lizard_, 2, SandKomodo_bhv_Expire);
  const std::vector<AI_tdst_Message> told = Box(spawner);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].i_Type, 525);
  EXPECT_NE(lizard_->ul_StatusFlags & OBJ_C_StatusFlag_NotDisplayed, 0u);
  EXPECT_EQ(AI_EvalFunc_COLGetZDEActivation_C(lizard_), 0);
  EXPECT_EQ(L()->f_StateTime, 4544.0f);
  EXPECT_TRUE(Runs(2, SANDKOMODO_C_KeyDestroyLater));
}

// The hero's interactions (3, 4, 5, 6 taken; 4 and 5 set and clear the
// retrieve request; 1, 2, 7, 8 refused; others reported) and the states
// the hero reads.
TEST_F(SandKomodo, InteractionsAndStates) {
  struct Case {
    i32 type, out, flagsAfter;
    size_t reports;
  };
  const Case cases[] = {{3, 1, 0, 0}, {4, 1, 4, 0}, {6, 1, 4, 0}, {1, 0, 4, 0}, {2, 0, 4, 0},
                        {7, 0, 4, 0}, {8, 0, 4, 0}, {5, 1, 0, 0}, {9, 0, 0, 1}, {0, 0, 0, 1}};
  L()->i_Flags = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    calls_.Clear();
    i32 out = -1;
    SandKomodo_fn_Interaction(lizard_, &out, c.type);
    EXPECT_EQ(out, c.out);
    EXPECT_EQ(L()->i_Flags, c.flagsAfter);
    EXPECT_EQ(Reports("Interaction not supported"), c.reports);
  }
  struct State {
    i32 state, flags, out;
  };
  const State states[] = {{7, 0, 2}, {7, SANDKOMODO_C_GettingUp, 128}, {8, 0, 4}, {9, 0, 64}, {2, 0, 0}, {6, 0, 0}};
  for (const State& s : states) {
    SCOPED_TRACE(s.state);
    L()->i_State = s.state;
    L()->i_Flags = s.flags;
    i32 out = -1;
    SandKomodo_fn_GetInteractionState(lizard_, &out);
    EXPECT_EQ(out, s.out);
  }
}

// The bite's hurt: 0x4014 facing up, 0x3014 facing down, the bite damage
// and its sight; zone 3 placed at the bite bone; three victims at most.
TEST_F(SandKomodo, BiteHurtWordByFacing) {
  PlaceLizard(Vec{0.0f, 0.0f, 1.0f});
  bladetest::MakeBody(World(), lizard_, Vec{0.0f, 0.0f, 1.0f}, 0);
  // Its weapon zone is its own, so it can be moved.
  bladetest::Zones(lizard_)->uw_OwnMask |= 1;
  OBJ_tdst_GameObject* bone = Loose();
  Place(bone, Vec{2.0f, 0.0f, 1.0f});
  L()->o_BiteBone.Set(bone);
  L()->f_BiteDamage = 6.0f;
  L()->v_Sight = Vec{0.0f, 1.0f, 0.0f};
  OBJ_tdst_GameObject* byBone = Object(nullptr);
  bladetest::MakeBody(World(), byBone, Vec{2.3f, 0.0f, 1.0f}, 0x01);
  OBJ_tdst_GameObject* byBody = Object(nullptr);
  bladetest::MakeBody(World(), byBody, Vec{0.0f, 0.3f, 1.0f}, 0x01);
  for (OBJ_tdst_GameObject* o : {byBone, byBody}) AI_EvalFunc_OBJSetUserFlags_C(o, 0x1, 0);
  AI_EvalFunc_COLSetZDEActivation_C(lizard_, 0x8, 0);
  for (i32 facing : {1, -1}) {
    SCOPED_TRACE(facing);
    L()->i_Facing = facing;
    SandKomodo_fn_ClearHits(lizard_);
    i32 hits = -1;
    SandKomodo_fn_CheckForWeaponCollision(lizard_, &hits);
    EXPECT_EQ(hits, 1);
    EXPECT_TRUE(Box(byBody).empty());
    const std::vector<AI_tdst_Message> got = Box(byBone);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].i_Id, 1);
    EXPECT_EQ(got[0].i_Type, facing == 1 ? 0x4014 : 0x3014);
    EXPECT_EQ(got[0].f_Float1, 6.0f);
    EXPECT_EQ(got[0].st_Vector2.y, 1.0f);
    EXPECT_EQ(got[0].pst_Sender.get(), lizard_);
    // The same bite does not hurt it twice.
    SandKomodo_fn_CheckForWeaponCollision(lizard_, &hits);
    EXPECT_TRUE(Box(byBone).empty());
  }
}

// The bite by the angle a from its sight to the hero's about its up axis:
// on a column |a| <= pi/4 bites with 5, -3pi/4..-pi/4 with 6, pi/4..3pi/4
// with 7, beyond them turns (9, 10); on a ladder beyond pi/2 turns (19),
// else bites with 20; a playing action with item flag 2 turns back to 0, 9
// or 10 by pi/2.
TEST_F(SandKomodo, BiteChoiceByAngle) {
  struct Case {
    float a;
    bool ladder, flag2;
    i32 action;
    i32 facing = 1;
  };
  const float q = 0.785398f, h = 1.570796f;
  const Case cases[] = {
      {0.0f, false, false, 5},        {q - 0.01f, false, false, 5},  {-q + 0.01f, false, false, 5},
      {-q - 0.01f, false, false, 6},  {-2.3f, false, false, 6},      {q + 0.01f, false, false, 7},
      {2.3f, false, false, 7},        {-2.4f, false, false, 9},      {2.4f, false, false, 10},
      {h - 0.01f, true, false, 20},   {-h + 0.01f, true, false, 20}, {h + 0.01f, true, false, 19},
      {-h - 0.01f, true, false, 19},  {0.5f, false, true, 0},        {-h - 0.01f, false, true, 9},
      {h + 0.01f, true, true, 10},
      // Head down the angle is taken about the downward axis.
      {2.3f, false, false, 6, -1},    {-2.3f, false, false, 7, -1},  {2.4f, false, false, 9, -1},
  };
  HeroBehaviour(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << (c.ladder ? " ladder" : " column") << (c.flag2 ? " flag 2" : "")
                                    << " facing " << c.facing);
    // The hero in reach, on the side it faces (his point one unit above him).
    PlaceLizard(Vec{0.0f, 0.0f, 4.0f});
    Place(heroObject_, Vec{0.0f, 0.5f, c.facing == 1 ? 3.5f : 2.0f});
    L()->i_Facing = c.facing;
    L()->b_OnLadder = c.ladder ? 1 : 0;
    L()->v_Sight = Vec{0.0f, 1.0f, 0.0f};
    const Vec his{-std::sin(c.a), std::cos(c.a), 0.0f};
    AI_EvalFunc_OBJSetSight_C(heroObject_, &his);
    Flags(30, c.flag2 ? 2 : 0);
    AI_EvalFunc_ACTSetAction_C(lizard_, 30);
    SetTrack(lizard_, 2, SANDKOMODO_C_KeyBite);
    RunOnTrack(lizard_, 2, SandKomodo_bhv_Bite);
    EXPECT_EQ(Playing(), c.action);
    EXPECT_TRUE(Runs(2, SANDKOMODO_C_KeyBite));
  }
}

// Out of reach (3.5 from the hero's point) or on the other side, the bite
// goes back to climbing.
TEST_F(SandKomodo, BiteEndsOutOfReachOrOnTheOtherSide) {
  struct Case {
    Vec hero;
    bool bites;
  };
  const Case cases[] = {{{0.0f, 0.5f, 3.5f}, true}, {{0.0f, 0.5f, 5.0f}, true}, {{0.0f, 3.0f, 4.0f}, true},
                        {{0.0f, 3.5f, 4.0f}, false},
                        {{0.0f, 0.5f, 2.0f}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hero.y << " " << c.hero.z);
    PlaceLizard(Vec{0.0f, 0.0f, 4.0f});
    Place(heroObject_, c.hero);
    L()->i_Facing = 1;
    L()->i_State = 3;
    AI_EvalFunc_ACTSetAction_C(lizard_, 30);
    SetTrack(lizard_, 2, SANDKOMODO_C_KeyBite);
    RunOnTrack(lizard_, 2, SandKomodo_bhv_Bite);
    EXPECT_EQ(Runs(2, SANDKOMODO_C_KeyBite), c.bites);
    EXPECT_EQ(L()->i_State, c.bites ? 3 : 2);
  }
}

// The element sets the climbing band (its ends shortened by 3 on a column,
// 4 on a ladder) and the action set; an element of other flags is reported
// and keeps the set; nothing within reach leaves everything.
TEST_F(SandKomodo, ClimbBandAndActionSetByElement) {
  struct Case {
    u32 flags;
    float min, max;
    i32 ladder, idle, special, climb, turn, hit;
    size_t reports;
  };
  const Case cases[] = {{32, 3.0f, 9.0f, 0, 0, 1, 2, 4, 8, 0},
                        {16, 4.0f, 8.0f, 1, 15, 16, 17, 18, 21, 0},
                        {64, 3.0f, 9.0f, 1, 15, 16, 17, 18, 21, 1}};
  i32 x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    calls_.Clear();
    const float at = 10.0f * static_cast<float>(++x);
    Element(Vec{at, 0.0f, 0.0f}, Vec{at, 0.0f, 12.0f}, c.flags);
    PlaceLizard(Vec{at, 0.3f, 5.0f});
    SandKomodo_fn_DetectClimbable(lizard_);
    i32 snapped = 0;
    SandKomodo_fn_SnapToClimbable(lizard_, &snapped);
    EXPECT_EQ(snapped, 1);
    EXPECT_EQ(L()->f_ClimbMin, c.min);
    EXPECT_EQ(L()->f_ClimbMax, c.max);
    EXPECT_EQ(L()->b_OnLadder, c.ladder);
    EXPECT_EQ(L()->i_ActionIdle, c.idle);
    EXPECT_EQ(L()->i_ActionSpecialIdle, c.special);
    EXPECT_EQ(L()->i_ActionClimb, c.climb);
    EXPECT_EQ(L()->i_ActionTurn, c.turn);
    EXPECT_EQ(L()->i_ActionHit, c.hit);
    EXPECT_EQ(Reports("SandKomodo : No ladder or column detected."), c.reports);
  }
  // On the column it stands on the segment; far from every element it does
  // not snap.
  PlaceLizard(Vec{10.0f, 0.3f, 5.0f});
  i32 snapped = 0;
  SandKomodo_fn_SnapToClimbable(lizard_, &snapped);
  EXPECT_NEAR(At(lizard_).y, 0.0f, 1e-5f);
  PlaceLizard(Vec{100.0f, 100.0f, 5.0f});
  SandKomodo_fn_SnapToClimbable(lizard_, &snapped);
  EXPECT_EQ(snapped, 0);
}

// A spawn order: the spawner and the node noted, the node held in the
// network and the manager's table, idling on the element; a null node and a
// spawn point off every element are reported and still carried out.
TEST_F(SandKomodo, SpawnOrderTakesTheNode) {
  OBJ_tdst_GameObject* spawner = Loose();
  OBJ_tdst_GameObject* column = Element(Vec{0.0f, 0.0f, 0.0f}, Vec{0.0f, 0.0f, 10.0f}, 32);
  OBJ_tdst_GameObject* a = Node(Vec{0.0f, 0.0f, 5.0f});
  OBJ_tdst_GameObject* b = Node(Vec{0.0f, 0.0f, 8.0f});
  Links(a, {b});
  Links(b, {a});
  UseNetwork();
  M()->a_Columns[0].Set(column);
  M()->a_Nodes(0, 0).Set(a);
  M()->a_Nodes(0, 1).Set(b);
  M()->i_ColumnCount = 1;
  PlaceLizard(Vec{0.0f, 0.0f, 5.0f});
  struct Case {
    OBJ_tdst_GameObject* node;
    size_t nullReports, offReports;
  };
  for (const Case& c : {Case{a, 0, 0}, Case{nullptr, 1, 1}}) {
    SCOPED_TRACE(c.node != nullptr);
    calls_.Clear();
    if (!c.node) PlaceLizard(Vec{50.0f, 50.0f, 5.0f});
    AI_tdst_Message m = MOD_NewMessage();
    m.pst_Sender = spawner;
    m.pst_Object = c.node;
    m.i_Id = 2;
    m.i_Type = 550;
    AI_EvalFunc_MSGSend_C(lizard_, &m);
    RunOnTrack(lizard_, 0, SandKomodo_ReadMessages);
    EXPECT_EQ(L()->o_Spawner.Get(), spawner);
    EXPECT_EQ(L()->o_Node.Get(), c.node);
    EXPECT_EQ(L()->i_State, 0);
    EXPECT_TRUE(Runs(2, SANDKOMODO_C_KeyIdle));
    EXPECT_EQ(Reports("SandKomodo : Current node is NULL"), c.nullReports);
    EXPECT_EQ(Reports("SandKomodo : Spawn point is not on a column or ladder."), c.offReports);
  }
  // The first order's node is held.
  EXPECT_NE(AI_EvalFunc_OBJTestTypeFlags_C(a, 1), 0u);
  EXPECT_EQ(AI_EvalFunc_TABGetLinkFlags_C(network_, b, a) & 1, 1);
  EXPECT_EQ(M()->a_NodeActors(0, 0).Get(), lizard_);
  EXPECT_EQ(M()->a_NodeActors(0, 1).ul_Word, 0u);
}

// Node occupancy: the node's type flag, the links into it and the table
// entry; freed, all clear again. A manager without the manager's variables
// keeps no table, the node and links still change.
TEST_F(SandKomodo, SetNodeOccupantMarksNodeLinksAndTable) {
  OBJ_tdst_GameObject* a = Node(Vec{0.0f, 0.0f, 5.0f});
  OBJ_tdst_GameObject* b = Node(Vec{0.0f, 0.0f, 8.0f});
  OBJ_tdst_GameObject* c = Node(Vec{0.0f, 0.0f, 2.0f});
  Links(a, {b, c});
  Links(b, {a});
  Links(c, {a});
  M()->i_ColumnCount = 1;
  M()->a_Nodes(0, 1).Set(a);
  for (i32 occupied : {1, 0}) {
    SCOPED_TRACE(occupied);
    ColumnNodeManager_SetNodeOccupant(manager_, network_, a, occupied, occupied ? lizard_ : nullptr);
    EXPECT_EQ(AI_EvalFunc_OBJTestTypeFlags_C(a, 1) != 0, occupied == 1);
    EXPECT_EQ(AI_EvalFunc_TABGetLinkFlags_C(network_, b, a), occupied);
    EXPECT_EQ(AI_EvalFunc_TABGetLinkFlags_C(network_, c, a), occupied);
    EXPECT_EQ(AI_EvalFunc_TABGetLinkFlags_C(network_, a, b), 0);
    EXPECT_EQ(M()->a_NodeActors(0, 1).Get(), occupied ? lizard_ : nullptr);
  }
  // A node in no column: the table stays.
  ColumnNodeManager_SetNodeOccupant(manager_, network_, b, 1, lizard_);
  for (i32 j = 0; j < 2; ++j) EXPECT_EQ(M()->a_NodeActors(0, j).ul_Word, 0u);
  // Another object as manager (the hero): its variables are left alone.
  std::vector<u8> before(heroObject_->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(),
                         heroObject_->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get() + 360);
  ColumnNodeManager_SetNodeOccupant(heroObject_, network_, a, 1, lizard_);
  EXPECT_NE(AI_EvalFunc_OBJTestTypeFlags_C(a, 1), 0u);
  EXPECT_EQ(std::vector<u8>(heroObject_->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(),
                            heroObject_->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get() + 360),
            before);
}

// The manager's start: columns up to the first 0 with their node counts,
// their bottom and top from the column volumes, the network of its links.
TEST_F(SandKomodo, ManagerFindsItsColumns) {
  OBJ_tdst_GameObject* c0 = Element(Vec{0.0f, 0.0f, 0.0f}, Vec{0.0f, 0.0f, 10.0f}, 32);
  OBJ_tdst_GameObject* c1 = Element(Vec{20.0f, 0.0f, 2.0f}, Vec{20.0f, 0.0f, 14.0f}, 32);
  Place(c1, Vec{20.0f, 0.0f, 0.0f});
  OBJ_tdst_GameObject* n0 = Node(Vec{0.0f, 0.0f, 5.0f});
  OBJ_tdst_GameObject* n1 = Node(Vec{20.0f, 0.0f, 5.0f});
  M()->a_Columns[0].Set(c0);
  M()->a_Columns[1].Set(c1);
  M()->a_Columns[3].Set(c0);  // after the list's end
  M()->a_Nodes(0, 0).Set(n0);
  M()->a_Nodes(0, 1).Set(n1);
  M()->a_Nodes(1, 1).Set(n1);  // no first node: none counted
  M()->i_ColumnCount = 7;
  RunOnTrack(manager_, 1, ColumnNodeManager_Init);
  EXPECT_EQ(M()->i_ColumnCount, 2);
  EXPECT_EQ(M()->a_NodeCount[0], 2);
  EXPECT_EQ(M()->a_NodeCount[1], 0);
  EXPECT_FLOAT_EQ(M()->a_ColumnBottom[0], 0.0f);
  EXPECT_FLOAT_EQ(M()->a_ColumnTop[0], 10.0f);
}

// The nodes kept beside the hero on a column from 0 to 20: one node goes
// 2.5 above his point (his height + 1) unless he is nearer the top, then
// 2.5 below it; a second node takes the other end; a node without room is
// blocked; a node a lizard holds stays.
TEST_F(SandKomodo, PlaceNodesBesideTheHero) {
  OBJ_tdst_GameObject* column = Element(Vec{0.0f, 0.0f, 0.0f}, Vec{0.0f, 0.0f, 20.0f}, 32);
  OBJ_tdst_GameObject* a = Node(Vec{0.0f, 0.0f, 1.0f});
  OBJ_tdst_GameObject* b = Node(Vec{0.0f, 0.0f, 19.0f});
  Links(a, {b});
  Links(b, {a});
  M()->a_Columns[0].Set(column);
  M()->a_Nodes(0, 0).Set(a);
  RunOnTrack(manager_, 1, ColumnNodeManager_Init);
  M()->p_Network = plat::PtrToWord(network_);
  struct Case {
    float heroZ;
    i32 nodes;
    float aZ, bZ;  // -1: not placed
    bool aBlocked;
  };
  const Case cases[] = {
      {4.0f, 1, 7.5f, -1.0f, false},  {14.0f, 1, 12.5f, -1.0f, false}, {8.0f, 2, 11.5f, 6.5f, false},
      {13.0f, 2, 11.5f, 16.5f, false}, {18.0f, 1, 16.5f, -1.0f, false}, {18.5f, 2, 17.0f, -1.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.heroZ);
    M()->a_Nodes(0, 1).Set(c.nodes == 2 ? b : nullptr);
    M()->a_NodeCount[1 - 1] = c.nodes;
    Place(a, Vec{0.0f, 0.0f, 1.0f});
    Place(b, Vec{0.0f, 0.0f, 19.0f});
    AI_EvalFunc_OBJSetTypeFlags_C(a, 0, 1);
    AI_EvalFunc_OBJSetTypeFlags_C(b, 0, 1);
    Place(heroObject_, Vec{0.3f, 0.4f, c.heroZ});
    RunOnTrack(manager_, 1, ColumnNodeManager_PlaceNodes);
    EXPECT_FLOAT_EQ(At(a).z, c.aZ);
    if (c.bZ >= 0.0f) {
      EXPECT_FLOAT_EQ(At(b).z, c.bZ);
      EXPECT_FLOAT_EQ(At(b).x, 0.3f);
    }
    EXPECT_EQ(AI_EvalFunc_OBJTestTypeFlags_C(a, 1) != 0, c.aBlocked);
  }
  // A held node does not move.
  M()->a_Nodes(0, 1).Set(nullptr);
  M()->a_NodeCount[0] = 1;
  M()->a_NodeActors(0, 0).Set(lizard_);
  Place(a, Vec{0.0f, 0.0f, 1.0f});
  Place(heroObject_, Vec{0.0f, 0.0f, 4.0f});
  RunOnTrack(manager_, 1, ColumnNodeManager_PlaceNodes);
  EXPECT_EQ(At(a).z, 1.0f);
  // The hero away from the column: nothing moves.
  M()->a_NodeActors(0, 0).Set(nullptr);
  Place(heroObject_, Vec{1.3f, 0.0f, 4.0f});
  RunOnTrack(manager_, 1, ColumnNodeManager_PlaceNodes);
  EXPECT_EQ(At(a).z, 1.0f);
}

// The hero's reach: within horizontal squared distance 1 of its node and
// his point inside its band widened by 4; or by another node the network
// finds near him.
TEST_F(SandKomodo, HeroReachByNodeAndBand) {
  OBJ_tdst_GameObject* a = Node(Vec{0.0f, 0.0f, 5.0f});
  OBJ_tdst_GameObject* far = Node(Vec{10.0f, 0.0f, 5.0f});
  L()->o_Node.Set(a);
  L()->f_ClimbMin = 3.0f;
  L()->f_ClimbMax = 7.0f;
  struct Case {
    Vec hero;
    bool network;
    i32 out;
  };
  const Case cases[] = {{{0.5f, 0.5f, 5.0f}, false, 1},   {{0.8f, 0.8f, 5.0f}, false, 0},
                        {{0.0f, 0.0f, -1.9f}, false, 1},  {{0.0f, 0.0f, -2.0f}, false, 0},
                        {{0.0f, 0.0f, 9.9f}, false, 1},   {{0.0f, 0.0f, 10.0f}, false, 0},
                        {{10.2f, 0.0f, 30.0f}, true, 1},  {{10.2f, 0.0f, 30.0f}, false, 0},
                        {{5.0f, 0.0f, 5.0f}, true, 0}};
  Links(a, {far});
  Links(far, {a});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hero.x << " " << c.hero.z << (c.network ? " network" : ""));
    L()->p_Network = c.network ? plat::PtrToWord(network_) : 0;
    Place(heroObject_, c.hero);
    i32 out = -1;
    SandKomodo_fn_IsHeroReachable(lizard_, &out);
    EXPECT_EQ(out, c.out);
  }
}

// Solid while the hero is in behaviour 9: bit 1 and the collision follow
// his behaviour.
TEST_F(SandKomodo, SolidOnlyWhileTheHeroIsInBehaviourNine) {
  // It starts solid without its collision changed; the hero's behaviour
  // decides from the first update on.
  for (i32 b : {3, 9, 9, 3}) {
    SCOPED_TRACE(b);
    HeroBehaviour(b);
    SandKomodo_fn_UpdateSolidity(lizard_);
    EXPECT_EQ((L()->i_Flags & SANDKOMODO_C_Solid) != 0, b == 9);
    EXPECT_EQ((AI_EvalFunc_COLGetZDEActivation_C(lizard_) & 0x1) != 0, b != 9);
  }
}

// Climbing toward a hero who stands by another node of the network: the
// lizard leaves its node for the next one on the shortest path (the old
// node freed, the new one held in the network and the manager's table) and
// jumps there; by its own node it climbs instead.
TEST_F(SandKomodo, ClimbJumpsToTheNodeNearTheHero) {
  OBJ_tdst_GameObject* column = Element(Vec{0.0f, 0.0f, 0.0f}, Vec{0.0f, 0.0f, 10.0f}, 32);
  OBJ_tdst_GameObject* a = Node(Vec{0.0f, 0.0f, 5.0f});
  OBJ_tdst_GameObject* b = Node(Vec{3.0f, 0.0f, 5.0f});
  OBJ_tdst_GameObject* c = Node(Vec{6.0f, 0.0f, 5.0f});
  Links(a, {b});
  Links(b, {a, c});
  Links(c, {b});
  UseNetwork();
  M()->a_Columns[0].Set(column);
  M()->a_Nodes(0, 0).Set(a);
  M()->a_Nodes(0, 1).Set(b);
  M()->i_ColumnCount = 1;
  PlaceLizard(Vec{0.0f, 0.0f, 5.0f});
  SandKomodo_fn_DetectClimbable(lizard_);
  L()->o_Node.Set(a);
  ColumnNodeManager_SetNodeOccupant(manager_, network_, a, 1, lizard_);
  Place(heroObject_, Vec{6.2f, 0.0f, 4.0f});
  SetTrack(lizard_, 2, SANDKOMODO_C_KeyClimbToHero);
  RunOnTrack(lizard_, 2, SandKomodo_bhv_ClimbToHero);
  EXPECT_EQ(L()->o_Node.Get(), b);
  EXPECT_EQ(L()->i_State, 5);
  EXPECT_EQ(L()->f_JumpStartTime, ENG_gf_GameTime);
  EXPECT_EQ(Playing(), 14);
  EXPECT_TRUE(Runs(2, SANDKOMODO_C_KeyJump));
  EXPECT_EQ(AI_EvalFunc_OBJTestTypeFlags_C(a, 1), 0u);
  EXPECT_NE(AI_EvalFunc_OBJTestTypeFlags_C(b, 1), 0u);
  EXPECT_EQ(M()->a_NodeActors(0, 0).ul_Word, 0u);
  EXPECT_EQ(M()->a_NodeActors(0, 1).Get(), lizard_);
  // By its own node and within its band: it climbs toward him.
  L()->o_Node.Set(a);
  L()->i_Facing = 1;
  L()->f_ClimbMin = 3.0f;
  L()->f_ClimbMax = 7.0f;
  Place(heroObject_, Vec{0.2f, 0.0f, 0.5f});
  AI_EvalFunc_ACTSetAction_C(lizard_, 0);
  SetTrack(lizard_, 2, SANDKOMODO_C_KeyClimbToHero);
  RunOnTrack(lizard_, 2, SandKomodo_bhv_ClimbToHero);
  EXPECT_EQ(L()->o_Node.Get(), a);
  EXPECT_TRUE(Runs(2, SANDKOMODO_C_KeyClimbToHero));
  // Below it: it turns head down first, then climbs.
  EXPECT_EQ(L()->i_Facing, -1);
  EXPECT_EQ(Playing(), 4);
  RunOnTrack(lizard_, 2, SandKomodo_bhv_ClimbToHero);
  EXPECT_EQ(Playing(), 2);
}

// The idle behaviour climbing to its chosen height: on it, it idles (state
// 1); above it, head up, it climbs; below it, it turns head down. A hero by
// its node sends it climbing toward him.
TEST_F(SandKomodo, IdleClimbsToItsChosenHeight) {
  struct Case {
    float target;
    i32 facingAfter, action, stateAfter;
  };
  const Case cases[] = {{5.0f, 1, 0, 1}, {6.5f, 1, 2, 2}, {3.0f, -1, 4, 2}};
  // The column's action set.
  L()->i_ActionIdle = 0;
  L()->i_ActionClimb = 2;
  L()->i_ActionTurn = 4;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    PlaceLizard(Vec{0.0f, 0.0f, 5.0f});
    Place(heroObject_, Vec{30.0f, 0.0f, 0.0f});
    L()->i_Facing = 1;
    L()->i_State = 2;
    L()->f_IdleTargetHeight = c.target;
    L()->f_IdleStart = ENG_gf_GameTime;
    L()->f_IdleDuration = 10.0f;
    AI_EvalFunc_ACTSetAction_C(lizard_, 30);
    SetTrack(lizard_, 2, SANDKOMODO_C_KeyIdle);
    RunOnTrack(lizard_, 2, SandKomodo_bhv_Idle);
    EXPECT_EQ(L()->i_Facing, c.facingAfter);
    EXPECT_EQ(Playing(), c.action);
    EXPECT_EQ(L()->i_State, c.stateAfter);
    EXPECT_TRUE(Runs(2, SANDKOMODO_C_KeyIdle));
  }
  OBJ_tdst_GameObject* a = Node(Vec{0.0f, 0.0f, 5.0f});
  L()->o_Node.Set(a);
  L()->f_ClimbMin = 3.0f;
  L()->f_ClimbMax = 7.0f;
  Place(heroObject_, Vec{0.0f, 0.5f, 4.0f});
  RunOnTrack(lizard_, 2, SandKomodo_bhv_Idle);
  EXPECT_EQ(L()->i_State, 2);
  EXPECT_TRUE(Runs(2, SANDKOMODO_C_KeyClimbToHero));
}

// The idle choice once its duration has passed, by the seeded draw of 1-3:
// 1 the special idle for its first item's length, 2 a turn to face the
// other way for 1-2 s, 3 a climb to a height inside its band for 2-5 s.
// Before that, nothing is chosen.
TEST_F(SandKomodo, IdleChoosesOneOfThreeByTheDraw) {
  L()->i_ActionIdle = 0;
  L()->i_ActionSpecialIdle = 1;
  L()->i_ActionClimb = 2;
  L()->i_ActionTurn = 4;
  L()->f_ClimbMin = 3.0f;
  L()->f_ClimbMax = 7.0f;
  Place(heroObject_, Vec{30.0f, 0.0f, 0.0f});
  bool seen[4] = {false, false, false, false};
  for (u32 k = 0; k < 12; ++k) {
    const u32 seed = 1 + 3571 * k;
    SCOPED_TRACE(seed);
    plat::SRand(seed);
    const i32 r = plat::Rand();
    const i32 choice = std::min(1 + (r * 3) / 32767, 3);
    seen[choice] = true;
    plat::SRand(seed);
    PlaceLizard(Vec{0.0f, 0.0f, 5.0f});
    L()->i_Facing = 1;
    L()->i_State = 1;
    L()->f_IdleStart = ENG_gf_GameTime - 1.0f;
    L()->f_IdleDuration = 1.5f;
    AI_EvalFunc_ACTSetAction_C(lizard_, 30);
    RunOnTrack(lizard_, 2, SandKomodo_bhv_Idle);
    EXPECT_EQ(Playing(), 30);
    EXPECT_EQ(L()->f_IdleStart, ENG_gf_GameTime - 1.0f);
    L()->f_IdleDuration = 1.0f;
    RunOnTrack(lizard_, 2, SandKomodo_bhv_Idle);
    EXPECT_EQ(L()->f_IdleStart, ENG_gf_GameTime);
    const float d = L()->f_IdleDuration;
    if (choice == 1) {
      EXPECT_EQ(Playing(), 1);
      EXPECT_EQ(L()->i_State, 1);
      EXPECT_EQ(L()->f_IdleTargetHeight, 5.0f);
      EXPECT_EQ(L()->i_Facing, 1);
    } else if (choice == 2) {
      EXPECT_EQ(L()->i_Facing, -1);
      EXPECT_EQ(L()->i_State, 1);
      EXPECT_TRUE(d >= 1.0f && d <= 2.0f) << d;
    } else {
      EXPECT_EQ(L()->i_State, 2);
      EXPECT_TRUE(L()->f_IdleTargetHeight >= 3.0f && L()->f_IdleTargetHeight <= 7.0f);
      EXPECT_TRUE(d >= 2.0f && d <= 5.0f) << d;
    }
  }
  EXPECT_TRUE(seen[1] && seen[2] && seen[3]);
}

// The jump lands on the element once 0.25 s have passed: solid again, head
// toward the hero, climbing toward him; a wall or ground report in the air
// makes it fall instead.
TEST_F(SandKomodo, JumpLandsOnTheElementOrFalls) {
  Element(Vec{0.0f, 0.0f, 0.0f}, Vec{0.0f, 0.0f, 10.0f}, 32);
  struct Case {
    float heroZ;
    u32 report;
    i32 facing, state;
    u32 track;
  };
  const Case cases[] = {{8.0f, 0, 1, 2, SANDKOMODO_C_KeyClimbToHero},
                        {1.0f, 0, -1, 2, SANDKOMODO_C_KeyClimbToHero},
                        {8.0f, 0x40, 1, 6, SANDKOMODO_C_KeyFall},
                        {8.0f, 0x80, 1, 6, SANDKOMODO_C_KeyFall}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.heroZ << " report " << c.report);
    PlaceLizard(Vec{0.0f, 0.2f, 5.0f});
    Place(heroObject_, Vec{0.0f, 0.5f, c.heroZ});
    L()->f_JumpStartTime = ENG_gf_GameTime;
    L()->i_State = 5;
    L()->i_Facing = -c.facing;
    AI_EvalFunc_ACTSetAction_C(lizard_, 14);
    SetTrack(lizard_, 2, SANDKOMODO_C_KeyJump);
    ENG_gf_GameTime += 0.2f;
    RunOnTrack(lizard_, 2, SandKomodo_bhv_Jump);
    EXPECT_EQ(L()->i_State, 5);
    EXPECT_EQ(Playing(), 14);
    ENG_gf_GameTime += 0.05f;
    if (c.report) {
      WOR_tdst_World* w = World();
      COL_tdst_Report& r = w->dst_Reports[w->l_NbReports++];
      r = COL_tdst_Report{};
      r.pst_A = lizard_;
      r.ul_Flags = c.report;
    }
    RunOnTrack(lizard_, 2, SandKomodo_bhv_Jump);
    World()->l_NbReports = 0;
    EXPECT_EQ(L()->i_State, c.state);
    EXPECT_TRUE(Runs(2, c.track));
    if (!c.report) {
      EXPECT_EQ(L()->i_Facing, c.facing);
      EXPECT_EQ(Playing(), 0);
      EXPECT_NEAR(At(lizard_).y, 0.0f, 1e-5f);
    } else {
      EXPECT_EQ(OBJ_pst_GetAnim(lizard_)->uw_TargetAction, 31);
    }
  }
}

// The actor dispatch reaches the lizard's own answers.
TEST_F(SandKomodo, ActorDispatchAsksTheLizard) {
  L()->i_State = 9;
  i32 out = -1;
  ThirdEnemy_GetActionState(lizard_, &out);
  EXPECT_EQ(out, 64);
  ThirdEnemy_HeroInteraction(lizard_, &out, 4);
  EXPECT_EQ(out, 1);
  EXPECT_EQ(L()->i_Flags & SANDKOMODO_C_RetrieveRequested, SANDKOMODO_C_RetrieveRequested);
}

}  // namespace

}  // namespace sand_komodo_test
