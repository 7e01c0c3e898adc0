// The actor registry on its variables: registration limits and order, the
// flag word and its keeping over a removal, the nearest-target query with
// walls, and the push of enemies around a point.
#include <string>
#include <vector>

#include "ai/library/ai_col.h"
#include "ai/library/ai_fact.h"
#include "ai/interp/ai_factory.h"
#include "models/managers/actor_manager/actor_manager.h"
#include "models/runtime/small_model_world.h"
#include "models/enemies/soldier_files.h"

namespace actor_manager_test {

namespace {

using V = MATH_tdst_Vector;
using Strings = std::vector<std::string>;
using namespace ActorManagerVar;

class ActorManager : public smalltest::SmallModelWorld {
 protected:
  // Rays are cast in the current world: the fixture's.
  void SetUp() override {
    SmallModelWorld::SetUp();
    savedWorld_ = WOR_gpst_CurrentWorld;
    WOR_gpst_CurrentWorld = World();
  }
  void TearDown() override {
    WOR_gpst_CurrentWorld = savedWorld_;
    SmallModelWorld::TearDown();
  }
  static constexpr u32 kRegistryKey = 0x080003b6u, kGameStateKey = 0xcc00008eu, kHubKey = 0x08002717u;
  // A soldier at a place.
  OBJ_tdst_GameObject* Soldier(V p) {
    OBJ_tdst_GameObject* o = Object(OwnInstance(enemytest::kSoldierInstance));
    o->ul_StatusFlags |= OBJ_C_StatusFlag_Active;
    OBJ_pst_GetAbsoluteMatrix(o)->T = p;
    return o;
  }
  // The registry (keyed as the registry object) and, with two instances,
  // a second one standing as the game-state object (its variables take
  // the game state's words).
  void LoadRegistry(i32 factoryKey = -1, int instances = 1) {
    objects_.clear();
    extraFiles_.clear();
    // The enemy models: their instances stand for soldiers and birds.
    extraWriter_ = [](bigtool::BigFileBuilder& b) {
      enemytest::AddEnemyModels(b);
      soldiertest::WriteHub(b);
    };
    for (u32 k : {kRegistryKey, kGameStateKey, kHubKey}) extraFiles_.push_back({k, {0, 0, 0, 0}});
    LoadModel(ACTORMANAGER_gst_Model, {{"k_FactoryKey", {static_cast<u32>(factoryKey)}}}, {}, {0, 0, 0, 0, 0},
              instances);
    reg_ = hero_;
    LOA_AddAddress(BIG_KeyToPos(kRegistryKey), reg_);
    hub_ = LooseEnemy(soldiertest::kHubInstance);
    LOA_AddAddress(BIG_KeyToPos(kHubKey), hub_);
    LoadEnemyModels();
    if (instances > 1) {
      gameState_ = objects_[1];
      LOA_AddAddress(BIG_KeyToPos(kGameStateKey), gameState_);
    }
  }
  i32 GameStateInt(u32 at) { return MOD_GetInt(VarsOf(gameState_), at); }
  void RunOn(OBJ_tdst_GameObject* o, int (*routine)()) {
    AI_gpst_CurrentGameObject = o;
    AI_gpst_CurrentInstance = o->pst_Behaviour->pst_AIInstance;
    routine();
  }
  u8* VarsOf(OBJ_tdst_GameObject* o) { return o->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(); }
  i32 Count(i32 g) { return MOD_GetInt(VarsOf(reg_), a_ActorCount + 4 + 4 * static_cast<u32>(g)); }
  u32 Slot(i32 g, i32 i) { return MOD_GetObjectWord(MOD_Element2D(AI_C_TypeRow_Int, VarsOf(reg_) + a_Actors, i, g), 0); }
  Strings Reports() { return calls_.Named("AI_ModelErrorReport"); }
  static u32 W(const void* o) { return plat::PtrToWord(o); }
  // A plain actor at a place.
  OBJ_tdst_GameObject* At(V p) {
    OBJ_tdst_GameObject* o = Loose();
    OBJ_pst_GetAbsoluteMatrix(o)->T = p;
    return o;
  }
  // An actor that rays meet: a 1 x 1 x 2 box (its own corners) standing at
  // the place.
  OBJ_tdst_GameObject* Solid(V p) {
    OBJ_tdst_GameObject* o = HeroWorld::Box(V{-0.5f, -0.5f, 0.0f}, V{0.5f, 0.5f, 2.0f});
    OBJ_pst_GetAbsoluteMatrix(o)->T = p;
    return o;
  }
  // A solid actor running an enemy model of its own instance: a bird in
  // the interaction state (or with the life), or a soldier of the
  // interaction kind.
  OBJ_tdst_GameObject* Modelled(OBJ_tdst_GameObject* o, u32 instance) {
    o->ul_IdentityFlags |= OBJ_C_IdentityFlag_AI;
    o->pst_Behaviour->pst_AIInstance = OwnInstance(instance);
    o->ul_StatusFlags |= OBJ_C_StatusFlag_Ready;
    return o;
  }
  OBJ_tdst_GameObject* SolidBird(V p, i32 state, float life = 1.0f) {
    OBJ_tdst_GameObject* o = Modelled(Solid(p), enemytest::kBirdInstance);
    MOD_SetInt(VarsOf(o), SandBirdVar::i_Interaction, state);
    MOD_SetFloat(VarsOf(o), SandBirdVar::f_Life, life);
    return o;
  }
  OBJ_tdst_GameObject* SolidSoldier(V p, i32 kind) {
    OBJ_tdst_GameObject* o = Modelled(Solid(p), enemytest::kSoldierInstance);
    MOD_SetInt(VarsOf(o), enemytest::kSoldierInteractionKind, kind);
    return o;
  }
  void Add(i32 g, OBJ_tdst_GameObject* a) { Actor_Manager_AddActor(reg_, g, a); }
  OBJ_tdst_GameObject* reg_ = nullptr;
  OBJ_tdst_GameObject* hub_ = nullptr;  // the combat hub: its count of live actors
  WOR_tdst_World* savedWorld_ = nullptr;
  OBJ_tdst_GameObject* gameState_ = nullptr;
};

// Adds stop at 50 per group with a report; a second add of one actor is
// reported and keeps one entry; a remove moves the last entry into the
// freed slot; a group outside 0..2 touches nothing.
TEST_F(ActorManager, RegistrationKeepsFiftyPerGroupAndMovesTheLastIntoAGap) {
  LoadRegistry();
  std::vector<OBJ_tdst_GameObject*> a;
  for (int i = 0; i < 51; ++i) a.push_back(At({0, 0, 0}));
  for (int i = 0; i < 50; ++i) Add(1, a[static_cast<size_t>(i)]);
  EXPECT_TRUE(Reports().empty());
  Add(1, a[50]);
  EXPECT_EQ(Reports(), Strings{"AI_ModelErrorReport The {Actor_Manager} is FULL. No more actor can be added"});
  EXPECT_EQ(Count(1), 50);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(Slot(1, i), W(a[static_cast<size_t>(i)])) << i;

  calls_.Clear();
  for (int i = 0; i < 5; ++i) Add(0, a[static_cast<size_t>(i)]);
  Add(0, a[1]);
  EXPECT_EQ(Reports(), Strings{"AI_ModelErrorReport The Actor is already in the Actor_Manager"});
  EXPECT_EQ(Count(0), 5);
  Actor_Manager_RemoveActor(reg_, 0, a[2]);
  EXPECT_EQ(Count(0), 4);
  EXPECT_EQ(Slot(0, 2), W(a[4]));
  EXPECT_EQ(Slot(0, 4), 0u);
  Actor_Manager_RemoveActor(reg_, 0, a[40]);  // absent: nothing
  EXPECT_EQ(Count(0), 4);
  // Of two, the first removed: the second moves into its place.
  Add(2, a[7]);
  Add(2, a[8]);
  Actor_Manager_RemoveActor(reg_, 2, a[7]);
  EXPECT_EQ(Slot(2, 0), W(a[8]));
  EXPECT_EQ(Slot(2, 1), 0u);
  Actor_Manager_RemoveActor(reg_, 2, a[8]);
  EXPECT_EQ(Slot(2, 0), 0u);
  EXPECT_EQ(Count(2), 0);

  calls_.Clear();
  for (i32 g : {-1, 3}) {
    Add(g, a[5]);
    Actor_Manager_RemoveActor(reg_, g, a[0]);
  }
  EXPECT_EQ(Reports(), (Strings{"AI_ModelErrorReport Type Out of Bound", "AI_ModelErrorReport Type Out of Bound"}));
  EXPECT_EQ(Count(0), 4);
  EXPECT_EQ(Count(2), 0);
}

// A count left in the data from an earlier run starts at 0 with the slots,
// so the group still holds 50 actors and no more.
TEST_F(ActorManager, InitialisationEmptiesSlotsAndCounts) {
  LoadRegistry(-1, 2);
  for (i32 g = 0; g < 3; ++g) MOD_SetInt(VarsOf(reg_), a_ActorCount + 4 + 4 * static_cast<u32>(g), 49 - g);
  for (i32 i : {0, 3, 49})
    MOD_SetObjectWord(MOD_Element2D(AI_C_TypeRow_Int, VarsOf(reg_) + a_Actors, i, 1), 0, W(At({0, 0, 0})));
  MOD_SetInt(VarsOf(gameState_), 292, 0x7f000000);
  RunOn(reg_, Actor_Manager_Init);
  EXPECT_TRUE(Reports().empty());
  EXPECT_EQ(GameStateInt(292), 1);  // a registry is present
  for (i32 g = 0; g < 3; ++g) EXPECT_EQ(Count(g), 0) << g;
  for (i32 i : {0, 3, 49}) EXPECT_EQ(Slot(1, i), 0u) << i;
  for (int i = 0; i < 51; ++i) Add(1, At({0, 0, 0}));
  EXPECT_EQ(Count(1), 50);
  RunOn(reg_, Actor_Manager_OnRemove);
  EXPECT_EQ(GameStateInt(292), 0);
  // Run on another object it reports.
  calls_.Clear();
  RunOn(gameState_, Actor_Manager_Init);
  EXPECT_EQ(Reports().size(), 1u);
}

// The companion's target: none while no enemy is engaged; the companion
// herself in game state 7 with one engaged; a living enemy within 3 units
// that she sees; else the enemy seen widest from the hero's direction, or
// the companion when the only enemy seen is lifeless.
TEST_F(ActorManager, CompanionTarget) {
  struct Case {
    const char* what;
    i32 engaged, mode;
    V enemy;
    i32 life;
    bool wall;
    int want;  // 0 none, 1 the companion, 2 the enemy
  };
  const Case cases[] = {
      {"nobody engaged", 0, 0, {2, 0, 0}, 1, false, 0},
      {"state 7, one engaged", 1, 7, {2, 0, 0}, 1, false, 1},
      {"state 7, two engaged: the near enemy", 2, 7, {2, 0, 0}, 1, false, 2},
      {"near enemy", 1, 0, {2, 0, 0}, 1, false, 2},
      {"lifeless near enemy", 1, 0, {2, 0, 0}, 0, false, 1},
      {"far enemy, seen", 1, 0, {20, 0, 0}, 1, false, 2},
      {"far enemy, hidden", 1, 0, {20, 0, 0}, 1, true, 0},
      {"at 40", 1, 0, {40, 0, 0}, 1, false, 0},
      {"within 40", 1, 0, {39.9f, 0, 0}, 1, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoadRegistry(-1, 2);
    OBJ_gpst_MainActor = At({-5, 0, 0});
    OBJ_gpst_SpecialActor = At({0, 0, 0});
    OBJ_tdst_GameObject* enemy = SolidBird(c.enemy, 0, static_cast<float>(c.life));
    OBJ_tdst_GameObject* wall = c.wall ? HeroWorld::Box(V{10, -3, 0}, V{10.5f, 3, 3}) : nullptr;
    Add(1, enemy);
    MOD_SetInt(VarsOf(gameState_), 232, c.mode);
    soldiertest::SetHub(hub_, ACTORLIST_C_LiveActors, c.engaged);
    OBJ_tdst_GameObject* found = reinterpret_cast<OBJ_tdst_GameObject*>(1);
    Actor_Manager_GetCompanionTarget(reg_, &found);
    EXPECT_EQ(found, c.want == 0 ? nullptr : (c.want == 1 ? OBJ_gpst_SpecialActor : enemy));
    for (OBJ_tdst_GameObject* o : {enemy, wall})
      if (o) o->ul_StatusFlags &= ~OBJ_C_StatusFlag_Active;
  }
}

// While the hub's fast spawning is on, an engaged fight gives the companion
// herself, even with an enemy she could see.
TEST_F(ActorManager, CompanionTargetWhileFastSpawning) {
  LoadRegistry(-1, 2);
  OBJ_gpst_MainActor = At({-5, 0, 0});
  OBJ_gpst_SpecialActor = At({0, 0, 0});
  OBJ_tdst_GameObject* enemy = SolidBird({2, 0, 0}, 0, 1.0f);
  Add(1, enemy);
  soldiertest::SetHub(hub_, ACTORLIST_C_LiveActors, 1);
  for (i32 fast : {0, 1}) {
    SCOPED_TRACE(fast);
    soldiertest::SetHub(hub_, ACTORLIST_C_FastSpawn, fast);
    OBJ_tdst_GameObject* found = nullptr;
    Actor_Manager_GetCompanionTarget(reg_, &found);
    EXPECT_EQ(found, fast ? OBJ_gpst_SpecialActor : enemy);
  }
  enemy->ul_StatusFlags &= ~OBJ_C_StatusFlag_Active;
}

// Actors the data lists as inactive are not added again, and a remove takes
// them out of that list (the last one moving into the gap); a count from
// data above 50 is read as 50.
TEST_F(ActorManager, InactiveActorsFromTheData) {
  LoadRegistry();
  OBJ_tdst_GameObject* x = At({0, 0, 0});
  OBJ_tdst_GameObject* y = At({0, 0, 0});
  OBJ_tdst_GameObject* z = At({0, 0, 0});
  auto Inactive = [&](i32 i) -> u8* { return MOD_Element2D(AI_C_TypeRow_Int, VarsOf(reg_) + a_InactiveActors, i, 1); };
  auto InactiveCount = [&]() { return MOD_GetInt(VarsOf(reg_), a_InactiveCount + 8); };
  MOD_SetObjectWord(Inactive(0), 0, W(x));
  MOD_SetObjectWord(Inactive(1), 0, W(y));
  MOD_SetInt(VarsOf(reg_), a_InactiveCount + 8, 2);
  Add(1, y);
  EXPECT_EQ(Reports(), Strings{"AI_ModelErrorReport The Actor is already in the Actor_Manager with the inactive actors"});
  EXPECT_EQ(Count(1), 0);
  Actor_Manager_RemoveActor(reg_, 1, x);
  EXPECT_EQ(InactiveCount(), 1);
  EXPECT_EQ(MOD_GetObjectWord(Inactive(0), 0), W(y));
  EXPECT_EQ(MOD_GetObjectWord(Inactive(1), 0), 0u);
  MOD_SetObjectWord(Inactive(49), 0, W(z));
  MOD_SetInt(VarsOf(reg_), a_InactiveCount + 8, 1000);
  calls_.Clear();
  Add(1, z);
  EXPECT_EQ(Reports().size(), 1u);
  EXPECT_EQ(Count(1), 0);
}

// The test gives the masked bit (1 << n), n taken modulo 32.
TEST_F(ActorManager, FlagBitsAreMaskedValues) {
  LoadRegistry();
  struct Case {
    i32 set, test, want;
  };
  for (const Case& c : {Case{18, 18, 262144}, Case{33, 1, 2}, Case{1, 33, 2}, Case{31, 31, INT32_MIN}, Case{4, 5, 0}}) {
    MOD_SetInt(VarsOf(reg_), i_Flags, 0);
    Actor_Manager_SetFlag(reg_, c.set, 1);
    i32 out = -1;
    Actor_Manager_TestFlag(reg_, &out, c.test);
    EXPECT_EQ(out, c.want) << c.set << " " << c.test;
    Actor_Manager_SetFlag(reg_, c.set, 0);
    Actor_Manager_TestFlag(reg_, &out, c.set);
    EXPECT_EQ(out, 0);
  }
  // An object that is no registry has no flags.
  i32 out = -1;
  Actor_Manager_TestFlag(At({0, 0, 0}), &out, 3);
  EXPECT_EQ(out, 0);
}

// The flag word is stored when the registry goes and comes back in a new
// one under the same factory key; under key -1 nothing is stored.
TEST_F(ActorManager, FlagsSurviveARemovalUnderTheFactoryKey) {
  for (i32 key : {0x5100, -1}) {
    SCOPED_TRACE(key);
    LoadRegistry(key, 2);
    Actor_Manager_SetFlag(reg_, 7, 1);
    RunOn(reg_, Actor_Manager_OnRemove);
    OBJ_tdst_GameObject* next = objects_[1];
    RunOn(next, Actor_Manager_Start);
    EXPECT_EQ(MOD_GetInt(VarsOf(next), i_Flags), key == -1 ? 0 : 128);
    AI_FactoryReset(1);
  }
}

// Nearest visible target: never beyond 10 units whatever the caller asks;
// once a target without bit 0x02 is held, one with it is passed over; one
// behind a wall is never chosen.
TEST_F(ActorManager, NearestTargetIsVisibleWithinTenUnits) {
  LoadRegistry();
  OBJ_tdst_GameObject* hero = At({0, 0, 0});
  struct Case {
    const char* what;
    std::vector<V> places;
    std::vector<i32> states;
    bool wall;
    int want;  // index of the chosen one, -1 none
  };
  const Case cases[] = {
      {"at 11 units", {{11, 0, 0}}, {0}, false, -1},
      {"at 9 units", {{9, 0, 0}}, {0}, false, 0},
      {"busy one nearer, passed over", {{6, 0, 0}, {3, 3, 0}}, {0, 2}, false, 0},
      {"busy one met first and nearer, kept", {{3, 3, 0}, {6, 0, 0}}, {2, 0}, false, 0},
      {"dying one skipped", {{3, 0, 0}, {0, 6, 0}}, {0x40, 0}, false, 1},
      {"behind a wall", {{6, 0, 0}}, {0}, true, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoadRegistry();
    hero = At({0, 0, 0});
    std::vector<OBJ_tdst_GameObject*> actors;
    calls_.answers.clear();
    for (size_t i = 0; i < c.places.size(); ++i) {
      actors.push_back(SolidBird(c.places[i], c.states[i]));
      Add(1, actors.back());
    }
    if (c.wall) actors.push_back(HeroWorld::Box(V{2, -3, 0}, V{2.5f, 3, 3}));
    OBJ_tdst_GameObject* found = reinterpret_cast<OBJ_tdst_GameObject*>(1);
    Actor_Manager_GetNearestTarget(reg_, &found, 1, hero, 15.0f);
    EXPECT_EQ(found, c.want < 0 ? nullptr : actors[static_cast<size_t>(c.want)]);
    // Out of the next case's rays.
    for (OBJ_tdst_GameObject* o : actors) o->ul_StatusFlags &= ~OBJ_C_StatusFlag_Active;
  }
}

// Only group-1 actors inside the radius and strictly inside the height band
// are pushed, along the flat direction away from the point; actors of
// another model are reported and left.
TEST_F(ActorManager, RepulseReportsActorsOfOtherModels) {
  LoadRegistry();
  OBJ_tdst_GameObject* inside = At({1, 0, 0});
  OBJ_tdst_GameObject* high = At({0, 1, 3});
  OBJ_tdst_GameObject* far = At({1.3f, 0, 0});
  OBJ_tdst_GameObject* friendly = At({0.5f, 0, 0});
  Add(0, friendly);
  for (OBJ_tdst_GameObject* o : {inside, high, far}) Add(1, o);
  const V point{0, 0, 0};
  calls_.Clear();
  Actor_Manager_fn_Repulse_At(reg_, nullptr, &point, 1.3f, 0.1f, 100.0f, -3.0f, 3.0f);
  EXPECT_EQ(Reports(), Strings{"AI_ModelErrorReport AI Error: {fn_Repulse_At} Unsupported Actor. "});
  calls_.Clear();
  Actor_Manager_fn_Repulse_At(reg_, inside, &point, 1.3f, 0.1f, 100.0f, -3.0f, 3.0f);
  EXPECT_TRUE(Reports().empty());
  EXPECT_TRUE(calls_.Named("SandMan_fn_StartPush").empty());
}

// Soldiers inside the radius and the band are pushed flat away from the
// point, with the two values passed on; the edges of the band (height 3.5
// and -3) and of the radius stay out.
TEST_F(ActorManager, RepulsePushesSoldiersFlatAway) {
  LoadRegistry();
  OBJ_tdst_GameObject* near = Soldier({3, 4, 3.4f});
  OBJ_tdst_GameObject* low = Soldier({2, 4, -3.0f});
  OBJ_tdst_GameObject* edge = Soldier({2, 5.3f, 0});
  OBJ_tdst_GameObject* below = Soldier({2, 4, -2.5f});
  OBJ_tdst_GameObject* top = Soldier({2, 4, 3.5f});
  for (OBJ_tdst_GameObject* o : {near, low, edge, below, top}) Add(1, o);
  const V point{2, 4, 0};
  calls_.Clear();
  Actor_Manager_fn_Repulse_At(reg_, nullptr, &point, 1.3f, 0.1f, 100.0f, -3.0f, 3.5f);
  EXPECT_TRUE(Reports().empty());
  // Each soldier's own push: flat along the direction, 0.1 s at speed 100.
  for (OBJ_tdst_GameObject* o : {near, low, edge, below, top}) {
    const bool pushed = o == near || o == below;
    SCOPED_TRACE(pushed);
    const u8* v = VarsOf(o);
    EXPECT_EQ(MOD_GetInt(v, SandManVar::b_PushActive), pushed ? 1 : 0);
    EXPECT_EQ(MOD_GetFloat(v, SandManVar::f_PushTime), pushed ? 0.1f : 0.0f);
    EXPECT_EQ(MOD_GetFloat(v, SandManVar::f_PushSpeed), pushed ? 100.0f : 0.0f);
  }
  MATH_tdst_Vector dir;
  MOD_GetVector(VarsOf(near), SandManVar::v_PushDir, &dir);
  EXPECT_EQ(dir.x, 1.0f);
  EXPECT_EQ(dir.y, 0.0f);
  EXPECT_EQ(dir.z, 0.0f);
  // A soldier in a special state, or already pushed, is not pushed again.
  MOD_SetInt(VarsOf(near), SandManVar::f_PushTime, 0);
  MOD_SetInt(VarsOf(below), SandManVar::b_PushActive, 0);
  MOD_SetInt(VarsOf(below), SandManVar::i_SpecialState, 2);
  Actor_Manager_fn_Repulse_At(reg_, nullptr, &point, 1.3f, 0.1f, 100.0f, -3.0f, 3.5f);
  EXPECT_EQ(MOD_GetFloat(VarsOf(near), SandManVar::f_PushTime), 0.0f);
  EXPECT_EQ(MOD_GetInt(VarsOf(below), SandManVar::b_PushActive), 0);
}

// The nearest visible actor inside the cone: the flat angle below the
// limit, the distance below the maximum.
TEST_F(ActorManager, NearestVisibleInCone) {
  struct Case {
    const char* what;
    std::vector<V> places;
    int want;
  };
  const Case cases[] = {
      {"inside", {{3, 1, 0}}, 0},
      {"high above, flat angle inside", {{3, 1, 3}}, 0},
      {"outside the angle", {{1, 3, 0}}, -1},
      {"beyond the distance", {{5.1f, 0, 0}}, -1},
      {"the nearer of two", {{4, 0, 0}, {2, -1, 0}}, 1},
      {"the one inside before a nearer outside", {{1, -2, 0}, {4, 0, 0}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoadRegistry();
    OBJ_tdst_GameObject* asker = At({0, 0, 0});
    std::vector<OBJ_tdst_GameObject*> actors;
    for (const V& p : c.places) {
      actors.push_back(Solid(p));
      Add(1, actors.back());
    }
    const V forward{1, 0, 0};
    OBJ_tdst_GameObject* found = reinterpret_cast<OBJ_tdst_GameObject*>(1);
    Actor_Manager_GetNearestVisibleInCone(reg_, &found, 1, asker, &forward, 0.785398f, 5.0f);
    EXPECT_EQ(found, c.want < 0 ? nullptr : actors[static_cast<size_t>(c.want)]);
    for (OBJ_tdst_GameObject* o : actors) o->ul_StatusFlags &= ~OBJ_C_StatusFlag_Active;
  }
}

// Every registered actor of every group standing in the trap's volume gets
// the message the trap builds for it; the answer counts them.
TEST_F(ActorManager, MessagesToActorsInATrapVolume) {
  LoadRegistry();
  OBJ_tdst_GameObject* trap = HeroWorld::Box(V{-1, -1, -1}, V{1, 1, 1});
  OBJ_tdst_GameObject* in0 = At({0.5f, 0, 0});
  OBJ_tdst_GameObject* in2 = At({0, -0.5f, 0.5f});
  OBJ_tdst_GameObject* out = At({1.5f, 0, 0});
  for (OBJ_tdst_GameObject* o : {in0, in2, out}) o->ul_StatusFlags |= OBJ_C_StatusFlag_Active | modtest::kActiveInWorld;
  Add(0, in0);
  Add(1, out);
  Add(2, in2);
  i32 sent = -1;
  Actor_Manager_SendToActorsInVolume(reg_, &sent, trap);
  EXPECT_EQ(sent, 2);
  EXPECT_EQ(calls_.Named("Trap_fn_BuildHurtMessage"),
            (Strings{"Trap_fn_BuildHurtMessage " + std::to_string(W(trap)) + " " + std::to_string(W(in0)),
                     "Trap_fn_BuildHurtMessage " + std::to_string(W(trap)) + " " + std::to_string(W(in2))}));
  EXPECT_EQ(Box(in0).size(), 1u);
  EXPECT_EQ(Box(in2).size(), 1u);
  EXPECT_TRUE(Box(out).empty());
}

// The nearest registered actor of the group, the asker left out; in the
// enemy group dying or untouchable ones (0x44) are skipped; a null asker
// or a group of 3 is reported and finds nothing.
TEST_F(ActorManager, NearestActor) {
  LoadRegistry();
  OBJ_tdst_GameObject* asker = At({0, 0, 0});
  OBJ_tdst_GameObject* a = At({5, 0, 0});
  OBJ_tdst_GameObject* b = Modelled(At({0, 3, 0}), enemytest::kBirdInstance);
  MOD_SetInt(VarsOf(b), SandBirdVar::i_Interaction, 0x04);
  OBJ_tdst_GameObject* c = At({0, 0, 4});
  for (i32 g : {0, 1})
    for (OBJ_tdst_GameObject* o : {asker, a, b, c}) Add(g, o);
  OBJ_tdst_GameObject* found = nullptr;
  Actor_Manager_GetNearestActor(reg_, &found, 0, asker);
  EXPECT_EQ(found, b);
  Actor_Manager_GetNearestActor(reg_, &found, 1, asker);
  EXPECT_EQ(found, c);
  // Left with the asker and an actor that is no target, group 1 has none.
  Actor_Manager_RemoveActor(reg_, 1, a);
  Actor_Manager_RemoveActor(reg_, 1, c);
  ASSERT_EQ(Count(1), 2);
  found = a;
  Actor_Manager_GetNearestActor(reg_, &found, 1, asker);
  EXPECT_EQ(found, nullptr);
  calls_.Clear();
  for (auto [g, who] : {std::pair{3, asker}, std::pair{0, static_cast<OBJ_tdst_GameObject*>(nullptr)}}) {
    found = a;
    Actor_Manager_GetNearestActor(reg_, &found, g, who);
    EXPECT_EQ(found, nullptr);
  }
  EXPECT_EQ(Reports(), (Strings{"AI_ModelErrorReport Cannot check for a NULL actor",
                                "AI_ModelErrorReport Cannot check for a NULL actor"}));
}

// The next actor of a multi-target attack: the eligible visible actor
// nearest in angle to the direction. In contexts 3 and 6 an actor with bit
// 0x02 has its angle lowered by (d2 / b^2) x pi/6, and once such an actor
// is held the others have theirs raised by the same share of their own
// distance, so the order of the slots matters.
TEST_F(ActorManager, MultiTargetChoosesByBiasedAngle) {
  struct Actor {
    V at;
    i32 state;
  };
  // Along +x: B (bit 0x02) at 0.4636 rad (on the other side) and 3.35
  // units, biased to 0.2999;
  // A at 0.35 rad, A2 at 0.25 rad (raised to 0.4979 behind B).
  const Actor A{{4, 1.4605f, 0}, 0}, A2{{4, 1.0213f, 0}, 0}, B{{3, -1.5f, 0}, 2};
  struct Case {
    const char* what;
    i32 context;
    std::vector<Actor> actors;
    i32 kind;  // the interaction kind every actor answers
    bool wall, excludeFirst;
    int want;  // index of the chosen one, -1 none
  };
  const Case cases[] = {
      {"context 3: the busy one lowered below the other", 3, {A, B}, 0, false, false, 1},
      {"context 6 likewise", 6, {A, B}, 0, false, false, 1},
      {"context 1: the busy one is not eligible", 1, {A, B}, 0, false, false, 0},
      {"context 5: likewise", 5, {A, B}, 0, false, false, 0},
      {"context 3: held busy one raises the next", 3, {B, A2}, 0, false, false, 0},
      {"context 3: the nearer angle met first stays", 3, {A2, B}, 0, false, false, 0},
      {"context 3: a dying one is skipped", 3, {A, {{3, -1.5f, 0}, 0x40}}, 0, false, false, 0},
      {"context 4: kind 2 is not eligible", 4, {A}, 2, false, false, -1},
      {"context 4: kind 3 is not eligible", 4, {A}, 3, false, false, -1},
      {"context 4: kind 1", 4, {A}, 1, false, false, 0},
      {"context 4: a busy one (0x100) is not", 4, {{{4, 1.4605f, 0}, 0x100}}, 0, false, false, -1},
      {"beyond the distance", 1, {{{6, 0.1f, 0}, 0}}, 0, false, false, -1},
      {"outside the angle", 1, {{{-0.5f, 4, 0}, 0}}, 0, false, false, -1},
      {"behind a wall", 1, {A}, 0, true, false, -1},
      {"the excluded one is left out", 1, {A2, {{3, -1.5f, 0}, 0}}, 0, false, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoadRegistry();
    OBJ_tdst_GameObject* hero = At({0, 0, 0});
    Add(1, hero);  // the attacker itself is passed over
    std::vector<OBJ_tdst_GameObject*> actors;
    calls_.answers.clear();
    for (const Actor& a : c.actors) {
      actors.push_back(SolidSoldier(a.at, c.kind));
      Add(1, actors.back());
      enemytest::SetInteractionState(actors.back(), a.state);
    }
    OBJ_tdst_GameObject* wall = c.wall ? HeroWorld::Box(V{2, -3, 0}, V{2.5f, 3, 3}) : nullptr;
    const V forward{1, 0, 0};
    OBJ_tdst_GameObject* found = reinterpret_cast<OBJ_tdst_GameObject*>(1);
    const i32 excluded = c.excludeFirst ? static_cast<i32>(W(actors[0])) : 0;
    Actor_Manager_fno_GetBestActorForMultiTarget(reg_, 1, hero, excluded, &forward, 1.570796f, 6.0f, c.context,
                                                 &found);
    EXPECT_EQ(found, c.want < 0 ? nullptr : actors[static_cast<size_t>(c.want)]);
    if (wall) actors.push_back(wall);
    for (OBJ_tdst_GameObject* o : actors) o->ul_StatusFlags &= ~OBJ_C_StatusFlag_Active;
  }
}

// Context 0 looks at nobody; an unknown context reports once for every
// registered actor other than the attacker and the excluded one, far or
// near, and finds nobody; a null attacker or a group of 3 is reported.
TEST_F(ActorManager, MultiTargetContextsZeroAndUnknown) {
  LoadRegistry();
  OBJ_tdst_GameObject* hero = At({0, 0, 0});
  OBJ_tdst_GameObject* excluded = Solid({2, 0, 0});
  Add(1, hero);
  Add(1, excluded);
  for (V p : {V{3, 0, 0}, V{0, 3, 0}, V{50, 0, 0}}) Add(1, Solid(p));
  const V forward{1, 0, 0};
  for (i32 context : {0, 7, -1}) {
    SCOPED_TRACE(context);
    calls_.Clear();
    OBJ_tdst_GameObject* found = hero;
    Actor_Manager_fno_GetBestActorForMultiTarget(reg_, 1, hero, static_cast<i32>(W(excluded)), &forward, 3.141593f,
                                                 6.0f, context, &found);
    EXPECT_EQ(found, nullptr);
    const Strings want(context == 0 ? 0 : 3,
                       "AI_ModelErrorReport Actor Manager->fno_GetBestActorForMultiTarget() : Unknown MultiAttack "
                       "Context");
    EXPECT_EQ(Reports(), want);
    // Actors of no model asked for their state are reported.
    if (context == 0) EXPECT_TRUE(calls_.Named("AIC_ReportError").empty());
  }
  calls_.Clear();
  for (auto [g, who] : {std::pair{3, hero}, std::pair{1, static_cast<OBJ_tdst_GameObject*>(nullptr)}}) {
    OBJ_tdst_GameObject* found = hero;
    Actor_Manager_fno_GetBestActorForMultiTarget(reg_, g, who, 0, &forward, 3.141593f, 6.0f, 1, &found);
    EXPECT_EQ(found, nullptr);
  }
  EXPECT_EQ(Reports(), (Strings{"AI_ModelErrorReport Cannot check for a NULL actor",
                                "AI_ModelErrorReport Cannot check for a NULL actor"}));
}

}  // namespace

}  // namespace actor_manager_test
