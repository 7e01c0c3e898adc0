// An enemy taken out of play: what it is marked with, what it loses, whether
// it is hidden, the managers told, and its tracks. The enemy is a sand
// soldier, whose own procedures take it out of the lists and drop what it
// carries.
#include <algorithm>

#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_obj.h"
#include "collision/dyn/dyn.h"
#include "engine/eng/eng.h"
#include "models/enemies/enemy/enemy.h"
#include "models/enemies/sand_man/sand_man_vars.h"
#include "models/runtime/small_model_world.h"

namespace enemy_remove_test {

namespace {

using Strings = std::vector<std::string>;

constexpr u32 kBusy = 0x6E00A001u;
int Idle() { return MOD_C_Done; }

class EnemyRemove : public smalltest::SmallModelWorld {
 protected:
  void SetUp() override {
    SmallModelWorld::SetUp();
    LoadModel(SANDMAN_gst_Model, {}, {{ENEMY_C_KeyRemoval, MOD_Native<Idle>}, {kBusy, MOD_Native<Idle>}},
              {kBusy, kBusy, kBusy, kBusy, kBusy});
    enemy_ = hero_;
    w_ = std::to_string(plat::PtrToWord(enemy_));
    DYN_tdst_Dynamics* d = enemy_->pst_Body->pst_Dyna.get();
    DYN_SetDynamicsFlags(d, d->ul_DynFlags | DYN_C_HasForces, d->ul_DynFlags);
  }
  // The enemy as it stands in a fight, then removed.
  void Remove(i32 fast, i32 stayVisible) {
    MOD_SetInt(V(), ENEMY_C_StayVisible, stayVisible);
    AI_EvalFunc_OBJHide_C(enemy_, 0);
    const MATH_tdst_Vector g{0.0f, 0.0f, -9.81f};
    AI_EvalFunc_DYNSetGravity_C(enemy_, &g);
    AI_EvalFunc_COLSetZDEActivation_C(enemy_, 0x13, 0);
    for (i32 t = 0; t < 5; ++t) AI_EvalFunc_AITrackChange_C(t, Function(kBusy));
    calls_.Clear();
    Enemy_Remove(enemy_, fast);
  }
  u8* V() { return Instance()->pc_VarsBuffer.get(); }
  bool Hidden() const { return (enemy_->ul_StatusFlags & OBJ_C_StatusFlag_NotDisplayed) != 0; }
  MATH_tdst_Vector Gravity() {
    MATH_tdst_Vector g;
    AI_EvalFunc_DYNGetGravity_C(enemy_, &g);
    return g;
  }

  OBJ_tdst_GameObject* enemy_ = nullptr;
  std::string w_;
};

TEST_F(EnemyRemove, OnlyASlowRemovalOfAnEnemyThatMayVanishHidesIt) {
  struct Case {
    i32 fast, stayVisible;
    bool hidden;
  } cases[] = {{0, 0, true}, {0, 1, false}, {1, 0, false}, {1, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fast << " " << c.stayVisible);
    Remove(c.fast, c.stayVisible);
    EXPECT_EQ(Hidden(), c.hidden);
  }
}

TEST_F(EnemyRemove, AFastRemovalIsStampedFifteenSecondsEarlier) {
  ENG_gf_GameTime = 40.0f;
  for (i32 fast : {0, 1}) {
    SCOPED_TRACE(fast);
    Remove(fast, 0);
    EXPECT_EQ(MOD_GetFloat(V(), ENEMY_C_RemovedAt), fast ? 25.0f : 40.0f);
  }
}

TEST_F(EnemyRemove, TheEnemyIsMarkedAndRunsOnlyItsRemovalRoutine) {
  Remove(0, 0);
  EXPECT_EQ(MOD_GetInt(V(), ENEMY_C_Removed), 1);
  EXPECT_EQ(MOD_GetInt(V(), ENEMY_C_Reaction1), 64);
  EXPECT_EQ(MOD_GetInt(V(), ENEMY_C_Reaction2), 64);
  EXPECT_EQ(MOD_GetInt(V(), ENEMY_C_State), 6);
  for (i32 t : {0, 1, 3, 4}) EXPECT_EQ(Instance()->apst_Tracks[t].get(), nullptr) << t;
  EXPECT_EQ(Instance()->apst_Tracks[2].get(), Function(ENEMY_C_KeyRemoval));
  ASSERT_NE(Function(ENEMY_C_KeyRemoval), nullptr);
  // No zone stays active.
  EXPECT_EQ(AI_EvalFunc_COLGetZDEActivation_C(enemy_), 0);
}

// The soldier leaves its owner and its target, its weapons go (destroyed at
// once by a fast removal, else hidden), then its effect object is destroyed
// and its life counters emptied.
TEST_F(EnemyRemove, TheSoldierLeavesItsListsThenDropsWhatItCarries) {
  namespace SV = SandManVar;
  for (i32 fast : {0, 1}) {
    SCOPED_TRACE(fast);
    OBJ_tdst_GameObject* owner = Loose();
    MOD_SetObjectWord(V(), SV::o_Owner, plat::PtrToWord(owner));
    MOD_SetObjectWord(V(), SV::o_Target, plat::PtrToWord(Loose()));
    MOD_SetObjectWord(V(), SV::a_Weapons + 4, plat::PtrToWord(Loose()));
    MOD_SetObjectWord(V(), SV::o_ExtraFx, plat::PtrToWord(Loose()));
    MOD_SetInt(V(), SV::b_Hurtable, 1);
    MOD_SetInt(V(), SV::i_Life, 3);
    MOD_SetInt(V(), SV::i_LifeReserve, 2);
    const i32 destroyed = AI_gi_NbDestroyedObjects;
    Remove(fast, 1);
    EXPECT_EQ(MOD_GetObjectWord(V(), SV::o_Target), 0u);
    EXPECT_EQ(calls_.Named("AI_ModelErrorReport Destroy Weapon").size(), fast ? 1u : 0u);
    EXPECT_EQ(calls_.Named("AI_ModelErrorReport Hide Weapon").size(), fast ? 0u : 1u);
    EXPECT_EQ(MOD_GetObjectWord(V(), SV::o_ExtraFx), 0u);
    EXPECT_EQ(AI_gi_NbDestroyedObjects, destroyed + 1 + fast);
    EXPECT_EQ(MOD_GetInt(V(), SV::i_Life), 0);
    EXPECT_EQ(MOD_GetInt(V(), SV::i_LifeReserve), 0);
    // The lists are left before the carried objects drop.
    const Strings& all = calls_.calls;
    const auto unregister = std::find(all.begin(), all.end(), "SandMan_fn_ReleaseOwnerSlot " + w_ + " " +
                                                                   std::to_string(plat::PtrToWord(owner)));
    const auto drop = std::find(all.begin(), all.end(), "SandMan_fn_DestroyEffects " + w_ + " 0");
    ASSERT_NE(unregister, all.end());
    EXPECT_LT(unregister, drop);
  }
}

TEST_F(EnemyRemove, OnlyAnEnemyWithDynamicsLosesItsGravity) {
  Remove(0, 0);
  EXPECT_EQ(Gravity().z, 0.0f);
  EXPECT_EQ(Gravity().x, 0.0f);
  const MATH_tdst_Vector g{0.0f, 0.0f, -9.81f};
  AI_EvalFunc_DYNSetGravity_C(enemy_, &g);
  enemy_->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_Dyna;
  Enemy_Remove(enemy_, 0);
  enemy_->ul_IdentityFlags |= OBJ_C_IdentityFlag_Dyna;
  EXPECT_EQ(Gravity().z, -9.81f);
}

}  // namespace

}  // namespace enemy_remove_test
