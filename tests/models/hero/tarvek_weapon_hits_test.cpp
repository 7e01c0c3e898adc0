// The hero's weapon hits: the blade's wall check and recoil, the actors the
// blade crosses hit once per attack and ten at most, the hurt message, the
// bounces and the freezing blow of the side weapon.
#include <gtest/gtest.h>

#include <cstdio>

#include "ai/library/ai_col.h"
#include "base/tab/table.h"
#include "collision/col/col.h"
#include "models/hero/hero_hub.h"
#include "models/hero/tarvek_fight_world.h"

namespace {

using fighttest::V;

class TarvekWeaponHits : public fighttest::FightWorld {
 protected:
  // The staged breakable's model (under its own key) for obstacles a sword
  // of a high enough level cuts.
  void AddFiles(bigtool::BigFileBuilder& b) override {
    FightWorld::AddFiles(b);
    herohub::WriteModel(b, IOSTAGED_gst_Model, herohub::kStagedVars, herohub::kStagedModel,
                        herohub::kStagedInstance);
  }
  void SetUp() override {
    FightWorld::SetUp();
    Tarvek_tdst_Vars* v = Vars();
    v->i_Behaviour = 10;
    v->i_SubState = 1101;
    v->i_CurrentAction = 536;
    for (i32 i = 0; i < 3; ++i) {
      v->af_RangeTableB(0, i) = 0.0f;
      v->af_RangeTableB(1, i) = 0.8f;
      v->af_RangeTableA(0, i) = 0.0f;
      v->af_RangeTableA(1, i) = 2.0f;
      v->ai_ActionSetA[i] = 593 + i;
      zoneSlots_[i]->ul_StatusFlags |= OBJ_C_StatusFlag_Active | OBJ_C_StatusFlag_Ready;
    }
    for (i32 side = 0; side < 4; ++side)
      for (i32 sword = 0; sword < 4; ++sword) v->ai_LevelTable(side, sword) = 10 * side + sword + 1;
  }
  // A soldier whose zone 2 (a sphere of 0.5 about its origin) carries the
  // tag.
  OBJ_tdst_GameObject* HitActor(V at, u8 tag = 0x40) {
    OBJ_tdst_GameObject* o = Object(OwnInstance(enemytest::kSoldierInstance));
    COL_tdst_ZoneSet* set = o->pst_Behaviour->pst_Collision->pst_Zones.get();
    set->pst_Model->puc_NumberTable[2] = 0;
    set->pst_Model->dst_Zones[0].uc_Flags |= 0x04;
    set->pst_Model->dst_Zones[0].uc_Tag = tag;
    o->uc_UserFlags = 1;
    o->ul_StatusFlags |= OBJ_C_StatusFlag_Active | OBJ_C_StatusFlag_Ready;
    Put(o, at);
    TAB_tdst_Table* t = &World()->st_ZDEObjects;
    if (!TAB_KeyTable_Find(t, plat::PtrToWord(o))) TAB_KeyTable_Add(t, plat::PtrToWord(o), o->ul_IdentityFlags);
    return o;
  }
  // Weapon i active, its carrier at the point with its Z axis along the
  // direction, its last place the same.
  void Blade(i32 i, V at, V axis = V{0, 0, 1}) {
    OBJ_tdst_GameObject* c = zoneSlots_[i];
    Put(c, at);
    AI_EvalFunc_OBJSetBanking_C(c, &axis);
    COL_tdst_ZoneSet* set = c->pst_Behaviour->pst_Collision->pst_Zones.get();
    *set->pst_RefMatrix = *OBJ_pst_GetAbsoluteMatrix(c);
    Tarvek_fn_SetWeaponActivation(hero_, i, 1);
  }
  void Check() { Tarvek_CheckWeaponCollision(hero_); }
};

TEST_F(TarvekWeaponHits, AnActorIsHitOncePerAttack) {
  Tarvek_tdst_Vars* v = Vars();
  OBJ_tdst_GameObject* a = HitActor(V{0, -1, 0});
  Blade(0, V{0, -1, 0});
  v->i_WeaponIndex = 2;
  v->i_FightResetMark = 1;
  for (int frame = 0; frame < 3; ++frame) Check();
  const auto hurts = Hurts();
  ASSERT_EQ(hurts.size(), 1u);
  EXPECT_EQ(hurts[0].actor, plat::PtrToWord(a));
  EXPECT_EQ(hurts[0].value, 32);  // sword index 2 x 16
  EXPECT_EQ(hurts[0].damage, 13.0f);  // the damage table at (turn side 1, sword 2)
  EXPECT_EQ(hurts[0].type, 0x14 + 0x100000);  // a guard-breaking sword
  EXPECT_EQ(v->mi_AttackQueueCount, 1);
  EXPECT_EQ(v->ma_AttackQueue[0], static_cast<i32>(plat::PtrToWord(a)));
  // A new attack (the queue cleared) hits it again.
  Tarvek_ClearAttackQueue(hero_);
  Check();
  EXPECT_EQ(Hurts().size(), 2u);
}

// Each weapon's blade runs along its own hit range (the second range
// table), not the wall-check ray of the first: an actor (a sphere of 0.5)
// just within the end of the blade is hit, one just past it is not.
TEST_F(TarvekWeaponHits, TheBladeReachesToTheEndOfItsOwnHitRange) {
  Tarvek_tdst_Vars* v = Vars();
  for (i32 i = 0; i < 3; ++i) v->af_RangeTableB(1, i) = 0.6f + 0.2f * static_cast<float>(i);
  struct Case {
    i32 weapon;
    float above;  // the actor's height over the blade's root
    bool hit;
  } cases[] = {{0, 1.05f, true}, {0, 1.15f, false}, {2, 1.45f, true}, {2, 1.55f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.weapon << " " << c.above);
    calls_.Clear();
    calls_.answers.clear();
    Tarvek_ClearAttackQueue(hero_);
    for (i32 i = 0; i < 3; ++i) Tarvek_fn_SetWeaponActivation(hero_, i, 0);
    OBJ_tdst_GameObject* a = HitActor(V{0, -1, c.above});
    Blade(c.weapon, V{0, -1, 0});
    Check();
    EXPECT_EQ(Hurts().size(), c.hit ? 1u : 0u);
    Put(a, V{50, 50, 50});
  }
}

TEST_F(TarvekWeaponHits, TheHurtMessageByWeaponActionAndEnergy) {
  Tarvek_tdst_Vars* v = Vars();
  struct Case {
    const char* name;
    i32 weapon, sword, action, energy;
    bool frozen;
    i32 type, value;
    float damage;
  } cases[] = {
      {"sword 0", 0, 0, 536, 0, false, 0x14, 0, 1.0f},
      {"sword 2 during 523", 0, 2, 523, 0, false, 0x100014, 33, 3.0f},
      {"sword 1 during 524", 0, 1, 524, 0, false, 0x14, 18, 2.0f},
      {"frozen during 506", 0, 1, 506, 0, true, 0x14, 16 + 256, 2.0f},
      {"frozen outside the frozen actions", 0, 1, 536, 0, true, 0x14, 16, 2.0f},
      {"side weapon low energy", 1, 0, 536, 1, false, 0x14, 64, 0.0f},
      {"side weapon charged", 1, 3, 536, 2, true, 0x200016, 64, 0.0f},
      {"striking object", 2, 3, 523, 0, false, 0x14, 81, 20.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    calls_.Clear();
    calls_.answers.clear();
    Tarvek_ClearAttackQueue(hero_);
    for (i32 i = 0; i < 3; ++i) Tarvek_fn_SetWeaponActivation(hero_, i, 0);
    OBJ_tdst_GameObject* a = HitActor(V{0, -1, 0});
    Blade(c.weapon, V{0, -1, 0});
    v->i_WeaponIndex = c.sword;
    v->i_FightResetMark = 0;
    v->i_CurrentAction = c.action;
    v->i_PowerGauge = c.energy;
    if (c.frozen) {
      actor_ = a;
      HeroAnswers(6);
    }
    Check();
    const auto hurts = Hurts();
    ASSERT_EQ(hurts.size(), 1u);
    EXPECT_EQ(hurts[0].type, c.type);
    EXPECT_EQ(hurts[0].value, c.value);
    EXPECT_EQ(hurts[0].damage, c.damage);
    // Moved away: the next actors of the cases stand alone on the blade.
    Put(a, V{50, 50, 50});
  }
}

TEST_F(TarvekWeaponHits, SkippedActorsAndTheTenActorLimit) {
  Tarvek_tdst_Vars* v = Vars();
  struct Case {
    const char* name;
    u8 tag;
    V at;
    i32 behaviour;
    i32 hits;
  } cases[] = {
      {"tag without 0x43", 0x04, {0, -1, 0}, 10, 0},
      {"tag 0x01", 0x01, {0, -1, 0}, 10, 1},
      {"behind the hero", 0x40, {0, 0.4f, 0}, 10, 0},
      {"behind the hero on a hold", 0x40, {0, 0.4f, 0}, 9, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    calls_.Clear();
    Tarvek_ClearAttackQueue(hero_);
    v->i_Behaviour = c.behaviour;
    OBJ_tdst_GameObject* a = HitActor(c.at, c.tag);
    Blade(0, c.at);
    Check();
    EXPECT_EQ(Hurts().size(), static_cast<size_t>(c.hits));
    Put(a, V{50, 50, 50});
  }
  // Eight entries taken: of five actors on the blade only two are hit.
  v->i_Behaviour = 10;
  calls_.Clear();
  Tarvek_ClearAttackQueue(hero_);
  for (i32 k = 0; k < 8; ++k) v->ma_AttackQueue[k] = 1000 + k;
  v->mi_AttackQueueCount = 8;
  for (int k = 0; k < 5; ++k) HitActor(V{0, -1, 0});
  Blade(0, V{0, -1, 0});
  Check();
  EXPECT_EQ(Hurts().size(), 2u);
  EXPECT_EQ(v->mi_AttackQueueCount, 10);
  // A count beyond the list never writes past it.
  v->mi_AttackQueueCount = 12;
  Check();
  EXPECT_EQ(Hurts().size(), 2u);
}

// The soldiers on the blade answer the hurt by their own guard: a blocked
// hit (2) or a counter-attack (4) makes the hero recoil and ends the check,
// as does an actor in interaction 512 or 128 whatever it answers; a broken
// guard (3) and a hit taken (1) let the blade go on to the second soldier.
TEST_F(TarvekWeaponHits, ABounceRecoilsAndEndsTheCheck) {
  Tarvek_tdst_Vars* v = Vars();
  struct Case {
    const char* name;
    Guard guard;
    i32 interaction, action;
    i32 played, subState;
    bool recoil, blocked, lifeLost;
  } cases[] = {
      {"blocked during 506", Guard::kGuarding, 0, 506, 593, 1139, true, false, false},
      {"blocked during 524", Guard::kGuarding, 0, 524, 594, 1139, true, false, false},
      // (The hits of 523 and 524 move the hit sequence past the counter.)
      {"countered otherwise", Guard::kCountering, 0, 536, 593, 1139, true, true, false},
      {"interaction 512", Guard::kOpen, 512, 536, 593, 1139, true, false, true},
      {"interaction 128", Guard::kOpen, 128, 536, 593, 1139, true, false, true},
      {"guard broken: no recoil", Guard::kBreakable, 0, 536, -1, 1101, false, false, false},
      {"hit taken", Guard::kOpen, 0, 536, -1, 1101, false, false, true},
      {"no owner: dropped", Guard::kDeaf, 0, 536, -1, 1101, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    calls_.Clear();
    calls_.answers.clear();
    Tarvek_ClearAttackQueue(hero_);
    AI_EvalFunc_ACTSetAction_C(hero_, 1);
    v->i_SubState = 1101;
    v->i_Behaviour = 10;
    v->i_CurrentAction = c.action;
    // A guard-breaking sword (index 2, zone 2) only against the breakable
    // guard; the plainest sword otherwise.
    v->i_WeaponIndex = c.guard == Guard::kBreakable ? 2 : 0;
    v->mb_HitBlocked = 1;
    v->mf_MultiBlockTime = 5.0f;
    v->b_SwordDrawn = 1;
    OBJ_tdst_GameObject* a = HitActor(V{0, -1, 0});
    OBJ_tdst_GameObject* second = HitActor(V{0, -1, 0});  // a second actor on the blade
    Blade(0, V{0, -1, 0});
    for (OBJ_tdst_GameObject* o : {a, second}) {
      SetGuard(o, c.guard);
      if (c.interaction) enemytest::SetInteractionState(o, c.interaction);
    }
    Check();
    EXPECT_EQ(v->i_SubState, c.subState);
    EXPECT_EQ(Hurts().size(), c.recoil ? 1u : 2u);
    // The first soldier's own state shows the answer it gave.
    EXPECT_EQ(SoldierInt(a, SandManVar::i_Life) < 30, c.lifeLost);
    if (c.guard == Guard::kCountering) EXPECT_EQ(SoldierInt(a, SandManVar::i_CounterCount), 1);
    if (c.guard == Guard::kBreakable) {
      EXPECT_EQ(SoldierInt(a, SandManVar::b_Blocked), 0);
      EXPECT_EQ(SoldierInt(a, SandManVar::i_CounterLimit2), 0);  // the guard-break path
    }
    if (c.recoil) {
      EXPECT_EQ(ActionOf(hero_), c.played);
      EXPECT_EQ(v->mi_AttackQueueCount, 0);
      EXPECT_EQ(v->ai_WeaponZoneActive[0], 0);
      EXPECT_EQ(v->mb_HitBlocked, c.blocked ? 1 : 0);
      EXPECT_EQ(v->mf_MultiBlockTime, c.blocked ? -1.0f : 5.0f);
      EXPECT_EQ(calls_.Named("TimedQueue_AddEntry").size(), 2u);
    } else {
      EXPECT_EQ(v->mi_AttackQueueCount, 2);
      EXPECT_EQ(v->mb_HitBlocked, 1);
    }
    for (OBJ_tdst_GameObject* o : {a}) Put(o, V{50, 50, 50});
    // Every actor of this case leaves the blade.
    u32 list[1 + 10] = {10};
    const V s0{0, 0, 0}, s1{0, 0, 0.8f};
    const i32 n = AI_EvalFunc_COLGetObjectsCrossingSegment_C(zoneSlots_[0], reinterpret_cast<u8*>(list), 10, &s0, &s1,
                                                             2, 3, 0, 1);
    for (i32 k = 0; k < n; ++k) Put(MOD_Object(list[1 + k]), V{50, 50, 50});
  }
}

TEST_F(TarvekWeaponHits, TheSideWeaponFreezesOnlyWithTwoEnergy) {
  Tarvek_tdst_Vars* v = Vars();
  struct Case {
    i32 energy;
    bool freezes;
  } cases[] = {{1, false}, {2, true}, {5, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.energy);
    calls_.Clear();
    calls_.answers.clear();
    Tarvek_ClearAttackQueue(hero_);
    actor_ = HitActor(V{0, -1, 0});
    Blade(1, V{0, -1, 0});
    v->i_PowerGauge = c.energy;
    // Not frozen when first asked, frozen by the blow.
    int asked = 0;
    calls_.onCall = [&](const std::string& call) {
      if (call.rfind("SandMan_fn_HeroInteraction", 0) == 0 && ++asked == 2) HeroAnswers(6);
    };
    Check();
    calls_.onCall = nullptr;
    const auto hurts = Hurts();
    ASSERT_EQ(hurts.size(), 1u);
    EXPECT_EQ(hurts[0].type, c.energy > 1 ? 0x200016 : 0x14);
    EXPECT_EQ(v->i_PowerGauge, c.freezes ? c.energy - 2 : c.energy);
    EXPECT_EQ(Called("GameInterfaceManager_PlayFeedback " + Word(Keyed(geartest::kInterface)) + " 7"), c.freezes);
    Put(actor_, V{50, 50, 50});
  }
}

TEST_F(TarvekWeaponHits, TheWallCheckRecoilsFromWallsAndHighGround) {
  Tarvek_tdst_Vars* v = Vars();
  struct Case {
    const char* name;
    V boxAt, boxMin, boxMax;
    V bladeAt, axis;
    bool target;
    float targetDistance;
    bool recoil;
  } cases[] = {
      {"a wall ahead", {0, -2, 0}, {-3, -1, -1}, {3, 0.5f, 3}, {0, 0, 1}, {0, -1, 0}, false, 0, true},
      {"a target within four switches the check off", {0, -2, 0}, {-3, -1, -1}, {3, 0.5f, 3}, {0, 0, 1},
       {0, -1, 0}, true, 4.0f, false},
      {"a target beyond four leaves it on", {0, -2, 0}, {-3, -1, -1}, {3, 0.5f, 3}, {0, 0, 1}, {0, -1, 0}, true,
       4.01f, true},
      {"ground 0.4 above the hero", {0, -1, 0}, {-3, -1, -3}, {3, 1, 0.4f}, {0, -1, 1.5f}, {0, 0, -1}, false, 0,
       false},
      {"ground 0.6 above the hero", {0, -1, 0}, {-3, -1, -3}, {3, 1, 0.6f}, {0, -1, 1.5f}, {0, 0, -1}, false, 0,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    v = Vars();
    OBJ_tdst_GameObject* box = BoxCob(c.boxAt, c.boxMin, c.boxMax);
    COL_BroadPhaseAddPair(hero_, box);
    AI_EvalFunc_ACTSetAction_C(hero_, 1);
    Blade(1, c.bladeAt, c.axis);
    if (c.target) {
      Put(actor_, V{0, c.targetDistance, 0});
      v->o_FightTarget.Set(actor_);
    }
    v->i_ComboStep = 3;
    Check();
    EXPECT_EQ(v->i_SubState, c.recoil ? 1139 : 1101);
    EXPECT_EQ(ActionOf(hero_), c.recoil ? 594 : 1);
    EXPECT_EQ(v->ai_WeaponZoneActive[1], c.recoil ? 0 : 1);
    EXPECT_EQ(v->i_ComboStep, c.recoil ? -1 : 3);
  }
  // No check while an attack has hit, or outside the fight behaviour.
  for (i32 k : {0, 1}) {
    TearDown();
    SetUp();
    v = Vars();
    OBJ_tdst_GameObject* box = BoxCob(V{0, -2, 0}, V{-3, -1, -1}, V{3, 0.5f, 3});
    COL_BroadPhaseAddPair(hero_, box);
    Blade(0, V{0, 0, 1}, V{0, -1, 0});
    if (k == 0) v->mi_AttackQueueCount = 1, v->ma_AttackQueue[0] = 1;
    else v->i_Behaviour = 3;
    Check();
    EXPECT_EQ(v->i_SubState, 1101) << k;
  }
}

// The main blade cuts through an obstacle of the staged breakable's model
// when the hero's sword is at least the level it asks; below that the blade
// recoils from it as from a wall. The side weapon recoils from it always.
TEST_F(TarvekWeaponHits, ABreakableRefusesASwordBelowItsLevel) {
  struct Case {
    i32 weapon, sword, level;
    bool recoil;
  } cases[] = {
      {0, 1, 2, true}, {0, 2, 2, false}, {0, 3, 2, false}, {0, 0, 0, false}, {0, 0, 1, true}, {1, 3, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.weapon << " " << c.sword << " " << c.level);
    TearDown();
    SetUp();
    Tarvek_tdst_Vars* v = Vars();
    OBJ_tdst_GameObject* obstacle = BoxCob(V{0, -2, 0}, V{-3, -1, -1}, V{3, 0.5f, 3});
    obstacle->ul_IdentityFlags |= OBJ_C_IdentityFlag_AI;
    obstacle->pst_Behaviour->pst_AIInstance = OwnInstance(herohub::kStagedInstance);
    MOD_SetInt(obstacle->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(), IOSTAGED_C_HitThreshold, c.level);
    COL_BroadPhaseAddPair(hero_, obstacle);
    v->i_WeaponIndex = c.sword;
    AI_EvalFunc_ACTSetAction_C(hero_, 1);
    Blade(c.weapon, V{0, 0, 1}, V{0, -1, 0});
    Check();
    EXPECT_EQ(v->i_SubState, c.recoil ? 1139 : 1101);
    EXPECT_EQ(ActionOf(hero_), c.recoil ? 593 + c.weapon : 1);
    EXPECT_EQ(v->ai_WeaponZoneActive[c.weapon], c.recoil ? 0 : 1);
  }
}

}  // namespace
