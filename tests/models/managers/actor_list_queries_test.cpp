// The hub's answers to the actor models' questions, on a hub running the
// layout's and the hub's real variables, with the hero object under its
// key and both actors in their slots.
#include <string>
#include <vector>

#include "ai/interp/ai_tables.h"
#include "engine/eng/eng.h"
#include "models/managers/actor_list/actor_list_queries.h"
#include "models/managers/actor_list/actor_list_vars.h"
#include "models/runtime/small_model_world.h"
#include "models/enemies/soldier_files.h"

namespace actor_list_queries_test {

namespace {

using V = MATH_tdst_Vector;

class HubQueries : public smalltest::SmallModelWorld {
 protected:
  void SetUp() override {
    SmallModelWorld::SetUp();
    extraFiles_.push_back({ACTORLIST_C_HeroObjectKey, {0, 0, 0, 0}});
    aitool::Vars v;
    std::string error;
    ASSERT_TRUE(aitool::LayoutVars(soldiertest::ActorListLayout(), &v, &error)) << error;
    Load(v, {}, {0, 0, 0, 0, 0});
    WOR_gi_LoadCounter = FreshLoadCounter();
    hub_ = hero_;
    base_ = Instance()->pc_VarsBuffer.get();
    heroObject_ = Loose();
    LOA_AddAddress(BIG_KeyToPos(ACTORLIST_C_HeroObjectKey), heroObject_);
    theHero_ = Loose();
    companion_ = Loose();
    OBJ_gpst_MainActor = theHero_;
    OBJ_gpst_SpecialActor = companion_;
    ENG_gf_GameTime = 100.0f;
  }
  static void Place(OBJ_tdst_GameObject* o, V at) { OBJ_pst_GetAbsoluteMatrix(o)->T = at; }
  i32& Int(u32 at) { return *reinterpret_cast<i32*>(base_ + at); }
  float& Float(u32 at) { return *reinterpret_cast<float*>(base_ + at); }
  u32& Target(i32 t) { return *reinterpret_cast<u32*>(MOD_Element1D(AI_C_TypeRow_Int, base_ + 912, t)); }
  float& ShuffleTime(i32 t) { return *reinterpret_cast<float*>(MOD_Element1D(AI_C_TypeRow_Float, base_ + 168, t)); }

  OBJ_tdst_GameObject* hub_ = nullptr;
  OBJ_tdst_GameObject* heroObject_ = nullptr;
  OBJ_tdst_GameObject* theHero_ = nullptr;
  OBJ_tdst_GameObject* companion_ = nullptr;
  u8* base_ = nullptr;
};

// A layout target less than 10 from the position is stamped; one 10.0 away
// or not in the layout is not.
TEST_F(HubQueries, StampTargetNear) {
  OBJ_tdst_GameObject* target = Loose();
  OBJ_tdst_GameObject* stranger = Loose();
  Target(1) = plat::PtrToWord(target);
  const struct {
    OBJ_tdst_GameObject* who;
    V at;
    bool stamped;
  } cases[] = {{target, {10, 0, 0}, false},   {target, {9.99f, 0, 0}, true},   {target, {0, 9.9f, 2}, false},
               {target, {0, 0, 9.99f}, true},  {stranger, {1, 0, 0}, false}, {nullptr, {1, 0, 0}, false}};
  for (const auto& c : cases) {
    ShuffleTime(1) = 0.0f;
    ShuffleTime(0) = 0.0f;
    ActorList_StampTargetNear(hub_, c.who, &c.at);
    EXPECT_EQ(ShuffleTime(1), c.stamped ? 100.0f : 0.0f);
    EXPECT_EQ(ShuffleTime(0), 0.0f);
  }
}

// Fast spawning off: no, however close the hero object is; on: less than
// 15 away, the height counted.
TEST_F(HubQueries, HeroNearOnlyWhileFastSpawning) {
  Place(heroObject_, {0, 0, 0});
  const V close{1, 0, 0};
  i32 out = -1;
  Int(ACTORLIST_C_FastSpawn) = 0;
  ActorList_IsHeroNear(hub_, &out, &close);
  EXPECT_EQ(out, 0);
  Int(ACTORLIST_C_FastSpawn) = 1;
  const struct {
    V at;
    i32 near;
  } cases[] = {{{1, 0, 0}, 1}, {{14.99f, 0, 0}, 1}, {{15, 0, 0}, 0}, {{0, 14.99f, 0}, 1}, {{0, 14.9f, 2}, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.x << " " << c.at.y << " " << c.at.z);
    out = -1;
    ActorList_IsHeroNear(hub_, &out, &c.at);
    EXPECT_EQ(out, c.near);
  }
  ActorList_GetFastSpawn(hub_, &out);
  EXPECT_EQ(out, 1);
}

// Engaged with the hero only when the engaged actor is the main actor.
TEST_F(HubQueries, EngagedWithTheHero) {
  const struct {
    i32 engaged;
    OBJ_tdst_GameObject* actor;
    i32 want;
  } cases[] = {{1, companion_, 0}, {1, theHero_, 1}, {0, theHero_, 0}};
  for (const auto& c : cases) {
    Int(ACTORLIST_C_Engaged) = c.engaged;
    Int(ACTORLIST_C_EngagedActor) = static_cast<i32>(plat::PtrToWord(c.actor));
    i32 out = -1;
    ActorList_IsEngagedWithHero(hub_, &out);
    EXPECT_EQ(out, c.want);
    OBJ_tdst_GameObject* engaged = nullptr;
    ActorList_GetEngagedActor(hub_, &engaged);
    EXPECT_EQ(engaged, c.actor);
  }
}

// A teleport attack is only ever on the main actor.
TEST_F(HubQueries, NoTeleportAttackOnTheCompanion) {
  Target(0) = plat::PtrToWord(companion_);
  Float(ACTORLIST_C_HeroSeenTime) = 1.0f;
  Float(ACTORLIST_C_FirstAttackTime) = 1.0f;
  i32 out = -1;
  ActorList_MayTeleportAttack(hub_, &out, companion_, Loose());
  EXPECT_EQ(out, 0);
  // The hero without ground under him: no either.
  Target(0) = plat::PtrToWord(theHero_);
  ActorList_MayTeleportAttack(hub_, &out, theHero_, Loose());
  EXPECT_EQ(out, 0);
}

TEST_F(HubQueries, SmallAnswers) {
  Int(ACTORLIST_C_LiveActors) = 7;
  i32 out = -1;
  ActorList_GetLiveActors(hub_, &out);
  EXPECT_EQ(out, 7);
  const struct {
    i32 signal, count8, want;
  } quiet[] = {{0, 0, 1}, {1, 0, 0}, {0, 3, 0}};
  for (const auto& c : quiet) {
    Int(ACTORLIST_C_FrameSignal) = c.signal;
    Int(ACTORLIST_C_FrameCount8) = c.count8;
    ActorList_IsQuietFrame(hub_, &out);
    EXPECT_EQ(out, c.want);
  }
  OBJ_tdst_GameObject* target = Loose();
  Int(ACTORLIST_C_AnyTargetAttacked) = 0;
  ActorList_SetAnyTargetAttacked(hub_, &out, target, 5);
  EXPECT_EQ(Int(ACTORLIST_C_AnyTargetAttacked), 0);
  EXPECT_EQ(out, 0);
  for (i32 t : {0, 1}) {
    Target(0) = Target(1) = 0;
    Target(t) = plat::PtrToWord(target);
    Int(ACTORLIST_C_AnyTargetAttacked) = 0;
    ActorList_SetAnyTargetAttacked(hub_, &out, target, 5 + t);
    EXPECT_EQ(Int(ACTORLIST_C_AnyTargetAttacked), 5 + t);
    EXPECT_EQ(out, 0);
  }
}

}  // namespace

}  // namespace actor_list_queries_test
