// The sand bird on birds of a small world: its start, the orders of its
// owner, the hurt rules, knock-down, recovery and the death fall, the
// attack point, the dive, the hovering attack and the chase, the
// repulsion, the weapon's hurt, and the damage spots.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "ai/library/ai_col.h"
#include "ai/library/ai_dyn.h"
#include "models/enemies/sand_bird_world.h"

namespace sand_bird_test {

namespace {

using namespace birdtest;
using namespace SandBirdVar;

class SandBird : public BirdWorld {
 protected:
  void SetUp() override {
    BirdWorld::SetUp();
    Build(1);
    bird_ = birds_[0];
    SetFloat(bird_, f_TimeFactor, 1.0f);
    SetFloat(bird_, f_MaxSpeed, 6.0f);
    SetFloat(bird_, f_BrakeDistance, 5.0f);
    SetFloat(bird_, f_MinSpeed, 1.0f);
    SetFloat(bird_, f_MinFlySpeed, 2.0f);
    SetFloat(bird_, f_LieDuration, 3.0f);
    SetFloat(bird_, f_Damage, 5.0f);
    RunOnTrack(bird_, 1, SandBird_Init);
    Put(bird_, Vec{0.0f, 5.0f, 3.0f});
  }
  i32 Hurt(i32 type, float damage, i32 value = 0) {
    AI_tdst_Message m = MOD_NewMessage();
    m.pst_Sender = heroObject_;
    m.i_Id = 1;
    m.i_Type = type;
    m.i_Value = value;
    m.f_Float1 = damage;
    i32 out = -1;
    SandBird_fn_ProcessHurtMessage(bird_, &out, &m);
    return out;
  }
  static void Order(OBJ_tdst_GameObject* to, i32 type, float f1, OBJ_tdst_GameObject* from,
                    OBJ_tdst_GameObject* object = nullptr) {
    AI_tdst_Message m = MOD_NewMessage();
    m.pst_Sender = from;
    m.pst_Object = object;
    m.i_Id = 2;
    m.i_Type = type;
    m.f_Float1 = f1;
    AI_EvalFunc_MSGSend_C(to, &m);
  }
  // One frame of the per-frame routine (its messages included).
  void Frame(float dt = 0.02f) {
    Tick(dt);
    RunOnTrack(bird_, 0, SandBird_Update);
  }
  i32 Spot(i32 k) { return Int(bird_, a_SpotStates + 4 + 4 * static_cast<u32>(k - 2)); }
  void ClearSpots() {
    for (i32 k = 2; k <= 7; ++k) SetInt(bird_, a_SpotStates + 4 + 4 * static_cast<u32>(k - 2), 0);
  }
  OBJ_tdst_GameObject* bird_ = nullptr;
};

// The start: life and its maximum 70, flight speed 8, waits of 1 to 2 s,
// the rest action.
TEST_F(SandBird, StartGivesLifeAndFlightValues) {
  EXPECT_EQ(Float(bird_, f_Life), 70.0f);
  EXPECT_EQ(Float(bird_, f_MaxLife), 70.0f);
  EXPECT_EQ(Float(bird_, f_MaxFlySpeed), 8.0f);
  EXPECT_EQ(Float(bird_, f_WaitMin), 1.0f);
  EXPECT_EQ(Float(bird_, f_WaitMax), 2.0f);
  EXPECT_NE(static_cast<u32>(Int(bird_, i_Flags)) & 0x80000000u, 0u);
  EXPECT_EQ(Int(bird_, i_State), 0);
  EXPECT_EQ(Playing(bird_), 0);
}

// Placed on a perch: its side gives the peck and the two steps; another
// side leaves them. The sender becomes the owner, the perch the waypoint.
TEST_F(SandBird, PerchSideGivesThePerchActions) {
  struct Case {
    i32 side, peck, aside, back;
  };
  const Case cases[] = {{1, 30, 32, 33}, {2, 34, 33, 32}, {3, -1, -1, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.side);
    OBJ_tdst_GameObject* owner = Object(nullptr);
    OBJ_tdst_GameObject* perch = Loose();
    Place(perch, Vec{3.0f, 6.0f, 2.0f});  // x and y apart, neither the order's 4
    SetObj(bird_, o_Owner, nullptr);
    SetInt(bird_, i_PerchSide, c.side);
    for (u32 at : {i_ActPeck, i_ActStepAside, i_ActStepBack}) SetInt(bird_, at, -1);
    Order(bird_, 550, 4.0f, owner, perch);
    Frame();
    EXPECT_EQ(Int(bird_, i_ActPeck), c.peck);
    EXPECT_EQ(Int(bird_, i_ActStepAside), c.aside);
    EXPECT_EQ(Int(bird_, i_ActStepBack), c.back);
    EXPECT_EQ(Int(bird_, i_State), 1);
    EXPECT_EQ(Obj(bird_, o_Owner), owner);
    EXPECT_EQ(Obj(bird_, o_Waypoint), perch);
    EXPECT_TRUE(Runs(bird_, 2, SANDBIRD_C_KeyPerchIdle));
    Vec at;
    AI_EvalFunc_OBJGetPosition_C(bird_, &at);
    EXPECT_EQ(at.x, 3.0f);
    EXPECT_EQ(at.y, 6.0f);
  }
}

// A wake order takes a perched bird off, never a dying or removed one; it
// always clears the engagement.
TEST_F(SandBird, WakeOrderSparesDyingAndRemovedBirds) {
  struct Case {
    i32 state;
    bool takesOff;
  };
  for (const Case& c : {Case{1, true}, Case{4, false}, Case{6, false}}) {
    SCOPED_TRACE(c.state);
    SetInt(bird_, i_State, c.state);
    SetInt(bird_, b_Engaged, 1);
    SetTrack(bird_, 2, SANDBIRD_C_KeyPerchIdle);
    Order(bird_, 550, 3.0f, heroObject_);
    Frame();
    EXPECT_EQ(Int(bird_, b_Engaged), 0);
    EXPECT_EQ(Int(bird_, i_State), c.takesOff ? 2 : c.state);
    EXPECT_EQ(Runs(bird_, 2, SANDBIRD_C_KeyFlyToWaypoint), c.takesOff);
  }
}

// The removal order (527) is obeyed only from the owner.
TEST_F(SandBird, RemovalOrderOnlyFromTheOwner) {
  OBJ_tdst_GameObject* owner = Object(nullptr);
  OBJ_tdst_GameObject* other = Object(nullptr);
  SetObj(bird_, o_Owner, owner);
  SetInt(bird_, i_State, 2);
  Order(bird_, 527, 0.0f, other);
  Frame();
  EXPECT_EQ(Int(bird_, i_State), 2);
  EXPECT_EQ(Obj(bird_, o_Owner), owner);
  Order(bird_, 527, 0.0f, owner);
  Frame();
  EXPECT_EQ(Int(bird_, i_State), 6);
  EXPECT_EQ(Int(bird_, i_StateCode), 600);
  EXPECT_EQ(Obj(bird_, o_Owner), nullptr);
  EXPECT_TRUE(Runs(bird_, 0, SANDBIRD_C_KeyDestroyLater));
  // Destroyed 16 s after its removal, not before.
  Tick(15.9f);
  RunOnTrack(bird_, 0, SandBird_bhv_DestroyLater);
  EXPECT_TRUE(Runs(bird_, 0, SANDBIRD_C_KeyDestroyLater));
}

// A hurt with value 64 changes nothing, not even the damage display.
TEST_F(SandBird, HurtWithValue64ChangesNothing) {
  ClearSpots();
  SetTrack(bird_, 2, SANDBIRD_C_KeyApproach);
  EXPECT_EQ(Hurt(0x1004, 30.0f, 64), 0);
  EXPECT_EQ(Hurt(0x1316, 30.0f, 64), 0);
  EXPECT_EQ(Float(bird_, f_Life), 70.0f);
  for (i32 k = 2; k <= 7; ++k) EXPECT_EQ(Spot(k), 0) << k;
  EXPECT_EQ(Int(bird_, i_Interaction), 0);
  EXPECT_TRUE(Runs(bird_, 2, SANDBIRD_C_KeyApproach));
  // The same hurt with another value marks a spot.
  Hurt(0x1004, 30.0f, 0);
  EXPECT_EQ(Spot(6), 1);
}

// The hurt rules, case by case from a fresh bird.
TEST_F(SandBird, HurtRules) {
  struct Case {
    const char* name;
    i32 type;
    float damage;
    i32 state, interaction, fallOnRelease;
    float life;
    i32 out, action, interactionAfter, stateAfter;
    u32 track2;
  };
  const Case cases[] = {
      {"slowing", 0x2, 50.0f, 2, 0, 0, 70.0f, 0, 0, 0, 2, 0},
      {"plain, alive", 0x4014, 5.0f, 3, 0, 0, 65.0f, 0, 5, 0, 3, SANDBIRD_C_KeyHurtReaction},
      {"strength 3, life left", 0x4314, 5.0f, 3, 0, 0, 65.0f, 1, 18, 2, 4, SANDBIRD_C_KeyLieOnGround},
      {"strength 3, no life left", 0x4314, 80.0f, 3, 0, 0, 0.0f, 1, 7, 64, 4, SANDBIRD_C_KeyDeadOnGround},
      {"kind 6", 0x4016, 5.0f, 3, 0, 0, 70.0f, 1, 16, 256, 3, SANDBIRD_C_KeyKnockedDown},
      {"hit while knocked", 0x4014, 5.0f, 3, 256, 0, 70.0f, 0, 0, 256, 3, SANDBIRD_C_KeySpawnDeathDouble},
      {"kind 6 while knocked", 0x4016, 5.0f, 3, 256, 0, 70.0f, 0, 0, 256, 3, SANDBIRD_C_KeySpawnDeathDouble},
      {"frozen", 0x4014, 5.0f, 3, 8, 0, 70.0f, 1, 0, 8, 3, 0},
      {"dying, plain", 0x4014, 5.0f, 4, 0, 0, 65.0f, 0, 0, 0, 4, 0},
      {"dying, killing", 0x4014, 90.0f, 4, 0, 0, 0.0f, 0, 0, 0, 4, 0},
      {"death", 0x4014, 90.0f, 3, 0, 0, 0.0f, 1, 26, 0, 4, SANDBIRD_C_KeyFallDead},
      {"death, falls as released", 0x4014, 90.0f, 3, 0, 1, 0.0f, 0, 26, 0, 4, SANDBIRD_C_KeyDeadOnGround},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetFloat(bird_, f_Life, 70.0f);
    SetInt(bird_, i_State, c.state);
    SetInt(bird_, i_Interaction, c.interaction);
    SetInt(bird_, b_FallOnRelease, c.fallOnRelease);
    SetInt(bird_, i_Flags, 0);
    SetTrack(bird_, 2, 0);
    AI_EvalFunc_ACTSetAction_C(bird_, 0);
    AI_EvalFunc_COLSetZDEFlags_C(bird_, 0x20, 0);
    EXPECT_EQ(Hurt(c.type, c.damage), c.out);
    // Every hurt that is read lowers the collision flag 0x20.
    EXPECT_EQ(AI_EvalFunc_COLGetZDEFlags_C(bird_) & 0x20, 0);
    EXPECT_EQ(Float(bird_, f_Life), c.life);
    EXPECT_EQ(Playing(bird_), c.action);
    EXPECT_EQ(Int(bird_, i_Interaction), c.interactionAfter);
    EXPECT_EQ(Int(bird_, i_State), c.stateAfter);
    EXPECT_EQ(Track(bird_, 2), c.track2 ? Function(c.track2) : nullptr);
    EXPECT_EQ((Int(bird_, i_Flags) & 0x2) != 0, c.type == 0x2 || (c.type == 0x4016 && c.interaction == 0) ||
                                                     c.fallOnRelease);
  }
}

// A slowing hit lowers the time factor for 10 s; it climbs back, and 1.0
// itself is never given to the object.
TEST_F(SandBird, SlowingNeverWritesTheFactorBackAsOne) {
  SetTrack(bird_, 0, 0);
  Hurt(0x2, 0.0f);
  const float start = ENG_gf_GameTime;
  Frame();
  EXPECT_FLOAT_EQ(Float(bird_, f_TimeFactor), 0.98f);
  EXPECT_FLOAT_EQ(bird_->pst_Behaviour->f_TimeFactor, 0.98f);
  while (ENG_gf_GameTime - start < 10.5f) Frame();
  EXPECT_EQ(Int(bird_, i_Flags) & 0x2, 0);
  for (i32 i = 0; i < 2000 && Float(bird_, f_TimeFactor) < 1.0f; ++i) Frame();
  EXPECT_EQ(Float(bird_, f_TimeFactor), 1.0f);
  EXPECT_LT(bird_->pst_Behaviour->f_TimeFactor, 1.0f);
}

// Knocked down with life left: it lies f_LieDuration seconds, then gets up
// with full life, unless a retrieve is pending.
TEST_F(SandBird, KnockedDownGetsUpWithFullLifeUnlessARetrieveIsPending) {
  for (i32 requested : {0, 1}) {
    SCOPED_TRACE(requested);
    SetFloat(bird_, f_Life, 70.0f);
    SetInt(bird_, i_Interaction, 0);
    SetInt(bird_, b_RetrieveRequested, requested);
    ASSERT_EQ(Hurt(0x4314, 20.0f), 1);
    EXPECT_EQ(Float(bird_, f_Life), 50.0f);
    Tick(2.9f);
    RunOnTrack(bird_, 2, SandBird_bhv_LieOnGround);
    EXPECT_TRUE(Runs(bird_, 2, SANDBIRD_C_KeyLieOnGround));
    Tick(0.2f);
    RunOnTrack(bird_, 2, SandBird_bhv_LieOnGround);
    if (requested) {
      EXPECT_TRUE(Runs(bird_, 2, SANDBIRD_C_KeyLieOnGround));
      continue;
    }
    ASSERT_TRUE(Runs(bird_, 2, SANDBIRD_C_KeyGetUp));
    EXPECT_EQ(Playing(bird_), 14);
    Finish(bird_);
    RunOnTrack(bird_, 2, SandBird_bhv_GetUp);
    EXPECT_EQ(Playing(bird_), 25);
    EXPECT_EQ(Int(bird_, i_Interaction), 128);
    EXPECT_EQ(Float(bird_, f_Life), 70.0f);
    Finish(bird_);
    RunOnTrack(bird_, 2, SandBird_bhv_GetUp);
    EXPECT_EQ(Playing(bird_), 11);
    EXPECT_TRUE(Runs(bird_, 2, SANDBIRD_C_KeyApproach));
  }
}

// A death fall without b_FallOnRelease lands on a ground report, lies and
// recovers with full life; without a landing it is removed after 3 s.
TEST_F(SandBird, DeathFallLandsLiesAndRecovers) {
  ASSERT_EQ(Hurt(0x4014, 100.0f), 1);
  Tick();
  RunOnTrack(bird_, 2, SandBird_bhv_FallDead);
  EXPECT_TRUE(Runs(bird_, 2, SANDBIRD_C_KeyFallDead));
  Report(bird_, 64);
  Tick();
  RunOnTrack(bird_, 2, SandBird_bhv_FallDead);
  ClearReports();
  ASSERT_TRUE(Runs(bird_, 2, SANDBIRD_C_KeyLieOnGround));
  EXPECT_EQ(Int(bird_, i_StateCode), 402);
  EXPECT_EQ(Int(bird_, i_Interaction), 2);
  EXPECT_EQ(Playing(bird_), 7);
  Tick(3.0f);
  RunOnTrack(bird_, 2, SandBird_bhv_LieOnGround);
  Finish(bird_);
  RunOnTrack(bird_, 2, SandBird_bhv_GetUp);
  EXPECT_EQ(Float(bird_, f_Life), 70.0f);
  // Another death once it flies again, no ground: removed 3 s after it.
  SetInt(bird_, i_State, 3);
  ASSERT_EQ(Hurt(0x4014, 100.0f), 1);
  Tick(2.9f);
  RunOnTrack(bird_, 2, SandBird_bhv_FallDead);
  EXPECT_EQ(Int(bird_, i_State), 4);
  Tick(0.2f);
  RunOnTrack(bird_, 2, SandBird_bhv_FallDead);
  EXPECT_EQ(Int(bird_, i_State), 6);
  EXPECT_TRUE(Runs(bird_, 2, SANDBIRD_C_KeyDestroyLater));
}

// The attack point by the hero's behaviour, without a provider and with an
// arena manager as the provider: its formation place (behind the hero at
// 0.8 for 7 and 8, 1.5 for 9; ahead at 1.2 for 15) when it has one, the
// bird's own rules when it answers (0, 0, 0) (no place offset).
TEST_F(SandBird, AttackPointByTheHerosBehaviour) {
  const Vec hero{2.0f, 1.0f, 0.0f};
  Place(heroObject_, hero);
  Vec s;
  AI_EvalFunc_OBJGetSight_C(heroObject_, &s);
  struct Case {
    i32 behaviour;
    float along, up;      // the bird's own rules
    float arenaAlong, arenaUp;  // the arena's place
  };
  // Any other behaviour: the layout gives no slot, so P + 5 x S, then 4 out.
  const Case cases[] = {{7, -4.0f, 1.0f, -4.0f, 0.8f}, {8, -4.0f, 1.0f, -4.0f, 0.8f}, {9, -4.0f, 1.5f, -4.0f, 1.5f},
                        {15, 4.0f, 1.5f, 4.0f, 1.2f},  {0, 9.0f, 3.5f, 9.0f, 3.5f},   {21, 9.0f, 3.5f, 9.0f, 3.5f}};
  OBJ_tdst_GameObject* arena = Arena({0, 0, 0}, {-5, -5, -5}, {5, 5, 5});
  for (OBJ_tdst_GameObject* p : {static_cast<OBJ_tdst_GameObject*>(nullptr), arena}) {
    SetObj(bird_, o_PathProvider, p);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.behaviour << (p ? " with provider" : ""));
      HeroBehaviour(c.behaviour);
      Vec out{};
      SandBird_fn_GetAttackPoint(bird_, &out);
      const float along = p ? c.arenaAlong : c.along, up = p ? c.arenaUp : c.up;
      EXPECT_NEAR(out.x, hero.x + along * s.x, 1e-4f);
      EXPECT_NEAR(out.y, hero.y + along * s.y, 1e-4f);
      EXPECT_NEAR(out.z, hero.z + along * s.z + up, 1e-4f);
    }
  }
  // The bird holds the arena's first place.
  EXPECT_EQ(MOD_GetObjectWord(VarsOf(arena), ARENA_C_PlaceHolders), plat::PtrToWord(bird_));
}

// The approach query goes to the provider: an arena manager answers whether
// the hero stands in one of its zones; no provider, no approach.
TEST_F(SandBird, ApproachWhileTheHeroStandsInTheProvidersArena) {
  OBJ_tdst_GameObject* arena = Arena({0, 0, 0}, {-1, -1, -1}, {1, 1, 1});
  const struct {
    OBJ_tdst_GameObject* provider;
    Vec hero;
    i32 enabled, approach;
  } cases[] = {{nullptr, {0, 0, 0}, 1, 0}, {arena, {0, 0, 0}, 1, 1}, {arena, {3, 0, 0}, 1, 0}, {arena, {0, 0, 0}, 0, 0}};
  for (const auto& c : cases) {
    SetObj(bird_, o_PathProvider, c.provider);
    Place(heroObject_, c.hero);
    SetInt(arena, ARENA_C_Enabled, c.enabled);
    i32 out = 7;
    SandBird_fn_MayApproachTarget(bird_, &out);
    EXPECT_EQ(out, c.approach) << c.hero.x << " " << c.enabled;
  }
}

// A dive touching the hero becomes a hovering attack; touching anything
// else plays 13 and approaches again once it ends; no touch goes on.
TEST_F(SandBird, DiveContacts) {
  OBJ_tdst_GameObject* wall = Object(nullptr);
  struct Case {
    OBJ_tdst_GameObject* other;
    i32 action;
    u32 track;
  };
  for (const Case& c : {Case{heroObject_, 11, SANDBIRD_C_KeyHoverAttack}, Case{wall, 13, SANDBIRD_C_KeyDiveMissed},
                        Case{nullptr, 12, SANDBIRD_C_KeyDive}}) {
    SCOPED_TRACE(c.action);
    ClearReports();
    SetTrack(bird_, 2, SANDBIRD_C_KeyDive);
    AI_EvalFunc_ACTSetAction_C(bird_, 12);
    SetFloat(bird_, f_DiveSpeed, 0.0f);
    if (c.other) Report(bird_, 0x80, c.other);
    RunOnTrack(bird_, 2, SandBird_bhv_Dive);
    EXPECT_EQ(Playing(bird_), c.action);
    EXPECT_TRUE(Runs(bird_, 2, c.track));
    EXPECT_NEAR(Float(bird_, f_DiveSpeed), 20.0f * 0.02f, 1e-6f);
  }
  ClearReports();
  AI_EvalFunc_ACTSetAction_C(bird_, 13);
  SetTrack(bird_, 2, SANDBIRD_C_KeyDiveMissed);
  Finish(bird_);
  RunOnTrack(bird_, 2, SandBird_bhv_DiveMissed);
  EXPECT_TRUE(Runs(bird_, 2, SANDBIRD_C_KeyApproach));
  EXPECT_EQ(Int(bird_, i_StateCode), 300);
  EXPECT_EQ(Playing(bird_), 11);
}

// The hovering attack gives up after 10 s of attack cycles, and when the
// hero enters behaviour 7, 8, 9 or 15.
TEST_F(SandBird, HoverAttackGivesUp) {
  struct Case {
    i32 behaviour;
    float since;
    bool gives;
  };
  const Case cases[] = {{0, 10.0f, true},  {0, 5.0f, false}, {7, 1.0f, true},  {8, 1.0f, true},
                        {9, 1.0f, true},   {15, 1.0f, true}, {21, 1.0f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.behaviour << " after " << c.since);
    HeroBehaviour(c.behaviour);
    SetInt(bird_, b_Engaged, 1);
    SetTrack(bird_, 2, SANDBIRD_C_KeyHoverAttack);
    SetInt(bird_, i_StateCode, 302);
    SetFloat(bird_, f_AttackStart, ENG_gf_GameTime - c.since);
    SetVector(bird_, v_Speed, Vec{1.0f, 0.0f, 0.0f});
    SetVector(bird_, v_PrevSpeed, Vec{1.0f, 0.0f, 0.0f});
    AI_EvalFunc_ACTSetAction_C(bird_, 9);
    Finish(bird_);
    RunOnTrack(bird_, 2, SandBird_bhv_HoverAttack);
    EXPECT_EQ(Runs(bird_, 2, SANDBIRD_C_KeyApproach), c.gives);
    EXPECT_EQ(Int(bird_, i_StateCode), c.gives ? 300 : 302);
    EXPECT_EQ(Playing(bird_), 11);
  }
}

// Away from its hover, the hovering bird heads for the place its arena
// manager gives: the first place, taken by the bird, 4 offsets from the hero
// and 2 up. An arena without a place offset, or whose first place another
// bird holds, gives none: the bird goes back to its approach. Without a
// provider the bird keeps its destination.
TEST_F(SandBird, HoverPlaceFromTheArenaManager) {
  const Vec hero{2.0f, 1.0f, 0.0f}, kept{7.0f, 7.0f, 7.0f};
  Place(heroObject_, hero);
  HeroBehaviour(0);
  OBJ_tdst_GameObject* other = Object(nullptr);
  enum class Arena { kNone, kPlace, kNoOffset, kTaken };
  struct Case {
    Arena arena;
    Vec destination;  // when the bird keeps hovering
    bool approach;
  } cases[] = {{Arena::kPlace, {2.0f + 4.0f * 0.5f, 1.0f - 4.0f * 0.25f, 2.0f + 4.0f * 0.125f}, false},
               {Arena::kNoOffset, {}, true},
               {Arena::kTaken, {}, true},
               {Arena::kNone, kept, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.arena));
    OBJ_tdst_GameObject* arena = nullptr;
    if (c.arena != Arena::kNone) {
      arena = this->Arena(c.arena == Arena::kNoOffset ? Vec{0, 0, 0} : Vec{0.5f, -0.25f, 0.125f}, {-5, -5, -5},
                          {5, 5, 5});
      if (c.arena == Arena::kTaken) SetObj(arena, ARENA_C_PlaceHolders, other);
    }
    SetObj(bird_, o_PathProvider, arena);
    SetInt(bird_, b_Engaged, 1);
    SetTrack(bird_, 2, SANDBIRD_C_KeyHoverAttack);
    SetInt(bird_, i_StateCode, 302);
    SetFloat(bird_, f_AttackStart, ENG_gf_GameTime);
    Put(bird_, Vec{20.0f, 20.0f, 5.0f});
    SetVector(bird_, v_Destination, kept);
    SetVector(bird_, v_Speed, Vec{1.0f, 0.0f, 0.0f});
    AI_EvalFunc_ACTSetAction_C(bird_, 11);
    RunOnTrack(bird_, 2, SandBird_bhv_HoverAttack);
    EXPECT_EQ(Runs(bird_, 2, SANDBIRD_C_KeyApproach), c.approach);
    EXPECT_EQ(Int(bird_, i_StateCode), c.approach ? 300 : 302);
    if (!c.approach) {
      const Vec d = Vector(bird_, v_Destination);
      EXPECT_FLOAT_EQ(d.x, c.destination.x);
      EXPECT_FLOAT_EQ(d.y, c.destination.y);
      EXPECT_FLOAT_EQ(d.z, c.destination.z);
    }
    // The first place: taken by the bird, left to the other bird, or not
    // asked for without an offset.
    if (arena) {
      const void* holder = c.arena == Arena::kTaken ? other : c.arena == Arena::kPlace ? bird_ : nullptr;
      EXPECT_EQ(MOD_GetObjectWord(VarsOf(arena), ARENA_C_PlaceHolders), plat::PtrToWord(holder));
    }
  }
}

// The chase compares squared horizontal distances with 3 (the collision
// flag) and 1.5 (no horizontal speed).
TEST_F(SandBird, ChaseThresholds) {
  HeroBehaviour(15);
  Place(heroObject_, Vec{0.0f, 0.0f, 0.0f});
  struct Case {
    float distance;
    bool flag, flat;
  };
  for (const Case& c : {Case{1.0f, true, true}, Case{1.3f, true, false}, Case{1.8f, false, false}}) {
    SCOPED_TRACE(c.distance);
    Put(bird_, Vec{c.distance, 0.0f, 2.0f});
    SetInt(bird_, b_Engaged, 1);
    SetTrack(bird_, 2, SANDBIRD_C_KeyChase);
    AI_EvalFunc_ACTSetAction_C(bird_, 9);
    Finish(bird_, false);
    SetVector(bird_, v_Speed, Vec{-1.0f, 0.0f, 0.0f});
    AI_EvalFunc_COLSetZDEFlags_C(bird_, c.flag ? 0 : 0x20, c.flag ? 0x20 : 0);
    RunOnTrack(bird_, 2, SandBird_bhv_Chase);
    EXPECT_TRUE(Runs(bird_, 2, SANDBIRD_C_KeyChase));
    EXPECT_EQ((AI_EvalFunc_COLGetZDEFlags_C(bird_) & 0x20) != 0, c.flag);
    const Vec v = Vector(bird_, v_Speed);
    EXPECT_EQ(v.x == 0.0f && v.y == 0.0f, c.flat);
  }
  // The hero leaves for behaviour 7: back to the approach.
  HeroBehaviour(7);
  RunOnTrack(bird_, 2, SandBird_bhv_Chase);
  EXPECT_TRUE(Runs(bird_, 2, SANDBIRD_C_KeyApproach));
}

// The repulsion: action 24 after a dive, else 17; then the hovering attack.
TEST_F(SandBird, RepulsionByTheRunningAttack) {
  for (const auto& [code, action] : {std::pair{301, 24}, std::pair{302, 17}, std::pair{300, 17}}) {
    SCOPED_TRACE(code);
    SetInt(bird_, i_StateCode, code);
    SandBird_fn_Repulse(bird_);
    EXPECT_EQ(Playing(bird_), action);
    EXPECT_TRUE(Runs(bird_, 2, SANDBIRD_C_KeyRepulsed));
  }
  Finish(bird_);
  RunOnTrack(bird_, 2, SandBird_bhv_Repulsed);
  EXPECT_TRUE(Runs(bird_, 2, SANDBIRD_C_KeyHoverAttack));
  EXPECT_EQ(Int(bird_, i_StateCode), 302);
}

// The weapon's hurt: 0x4014 with the damage, 0x500 more during a dive.
TEST_F(SandBird, WeaponHurtIsStrongerInADive) {
  bladetest::MakeBody(World(), bird_, Vec{0.0f, 0.0f, 1.0f}, 0);
  AI_EvalFunc_COLSetZDEActivation_C(bird_, 0x8, 0);
  OBJ_tdst_GameObject* victim = Object(nullptr);
  bladetest::MakeBody(World(), victim, Vec{0.3f, 0.0f, 1.0f}, 0x01);
  AI_EvalFunc_OBJSetUserFlags_C(victim, 0x1, 0);
  for (const auto& [action, type] : {std::pair{12, 0x4514}, std::pair{9, 0x4014}}) {
    SCOPED_TRACE(action);
    AI_EvalFunc_ACTSetAction_C(bird_, action);
    SandBird_fn_ClearHitList(bird_);
    i32 hits = -1;
    SandBird_fn_CheckForWeaponCollision(bird_, &hits);
    EXPECT_EQ(hits, 1);
    const std::vector<AI_tdst_Message> got = Box(victim);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].i_Type, type);
    EXPECT_EQ(got[0].f_Float1, 5.0f);
    // The same victim again in this attack: nothing.
    SandBird_fn_CheckForWeaponCollision(bird_, &hits);
    EXPECT_TRUE(Box(victim).empty());
  }
}

// The damage spots a hurt's direction marks, in order, until the list is
// taken.
TEST_F(SandBird, DamageSpotsByDirection) {
  struct Case {
    i32 direction;
    std::vector<i32> order;
  };
  const Case cases[] = {{1, {6, 2, 3, 4, 5}}, {2, {7, 2, 3, 4, 5}}, {5, {2, 3, 6, 7}}, {6, {4, 5, 6, 7}}, {3, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.direction);
    ClearSpots();
    std::vector<i32> marked;
    for (size_t n = 0; n <= c.order.size(); ++n) {
      SandBird_fn_ShowDamage(bird_, c.direction);
      for (i32 k = 2; k <= 7; ++k)
        if (Spot(k) == 1 && std::find(marked.begin(), marked.end(), k) == marked.end()) marked.push_back(k);
    }
    EXPECT_EQ(marked, c.order);
  }
}

// A spot rises over 0.5 s, falls to 0.1 (0.2 s more), then fades out over 1 s.
TEST_F(SandBird, DamageSpotGlowTimeline) {
  ClearSpots();
  SandBird_fn_ShowDamage(bird_, 2);
  const float start = ENG_gf_GameTime;
  struct Step {
    float at;
    i32 state;
  };
  const Step steps[] = {{0.0f, 2}, {0.46f, 2}, {0.56f, 3}, {0.64f, 3}, {0.76f, 4}, {1.64f, 4}, {1.8f, 5}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.at);
    while (ENG_gf_GameTime - start < s.at - 1e-4f) {
      Tick();
      SandBird_fn_UpdateDamageGlow(bird_);
    }
    SandBird_fn_UpdateDamageGlow(bird_);
    EXPECT_EQ(Spot(7), s.state);
  }
}

}  // namespace

}  // namespace sand_bird_test
