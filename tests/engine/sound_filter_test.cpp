// The sound filter that applies while the hero touches an object of another
// world: found from the collision reports, once per game time.
#include <gtest/gtest.h>

#include "base/clock/engine_clock.h"
#include "base/memory/allocator.h"
#include "collision/col/col_world.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"

namespace sound_filter_test {

namespace {

// Builds a current world and a second one whose filter lists two keys, with a hero and an object
// that belongs to the second world. Report() writes contacts into the current world by hand, and
// the tests then move the game time on and ask for the filter, since an answer is kept for as long
// as the time stands still. That answer is global state, so it is dropped before and after each
// test.
class SoundFilter : public ::testing::Test {
 protected:
  void SetUp() override {
    world_ = WOR_World_New();
    WOR_World_Init(world_, 8, true);
    other_ = WOR_World_New();
    WOR_World_Init(other_, 8, false);
    list_ = static_cast<WOR_tdst_IdList*>(MEM_AllocZeroed(sizeof(WOR_tdst_IdList)));
    list_->ul_Count = 2;
    list_->pul_Keys = static_cast<u32*>(MEM_AllocZeroed(8));
    list_->pul_Keys[0] = 10;
    list_->pul_Keys[1] = 20;
    other_->pst_SoundFilter = list_;
    hero_ = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject);
    thing_ = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject);
    thing_->pst_World = other_;
    OBJ_gpst_MainActor = hero_;
    WOR_gpst_CurrentWorld = world_;
    // An answer kept from an earlier test could otherwise be returned here if the game times
    // happened to match.
    WOR_ForgetSoundFilter();
    ENG_gf_GameTime = 1.0f;
  }
  void TearDown() override {
    OBJ_gpst_MainActor = nullptr;
    WOR_gpst_CurrentWorld = nullptr;
    OBJ_GameObject_Remove(hero_, 0);
    OBJ_GameObject_Remove(thing_, 0);
    WOR_FreeWorld(other_);
    WOR_FreeWorld(world_);
    WOR_ForgetSoundFilter();
  }
  void Report(OBJ_tdst_GameObject* a, OBJ_tdst_GameObject* b, u32 flags) {
    COL_tdst_Report& r = world_->dst_Reports[world_->l_NbReports++];
    r = COL_tdst_Report{};
    r.pst_A = a;
    r.pst_B = b;
    r.ul_Flags = flags;
  }
  WOR_tdst_World* world_ = nullptr;
  WOR_tdst_World* other_ = nullptr;
  WOR_tdst_IdList* list_ = nullptr;
  OBJ_tdst_GameObject* hero_ = nullptr;
  OBJ_tdst_GameObject* thing_ = nullptr;
};

TEST_F(SoundFilter, AContactOfTheHeroGivesTheOtherWorldsList) {
  EXPECT_EQ(WOR_GetSoundFilter(), nullptr);
  EXPECT_EQ(WOR_IsSoundAllowed(10), 1);
  Report(hero_, thing_, 0x80);  // not a 0x40 report
  // The time has to move before the next question: the null answer found at 1.0 would otherwise
  // simply be given again.
  ENG_gf_GameTime = 2.0f;
  EXPECT_EQ(WOR_GetSoundFilter(), nullptr);
  Report(thing_, hero_, 0x40);  // the hero may be either object
  ENG_gf_GameTime = 3.0f;
  EXPECT_EQ(WOR_GetSoundFilter(), list_);
  // The list names what is silenced: 20 is in it and is refused, 15 is not and may play.
  EXPECT_EQ(WOR_IsSoundAllowed(20), 0);
  EXPECT_EQ(WOR_IsSoundAllowed(15), 1);
  // Without a contact the previous answer stands.
  world_->l_NbReports = 0;
  ENG_gf_GameTime = 4.0f;
  EXPECT_EQ(WOR_GetSoundFilter(), list_);
}

TEST_F(SoundFilter, OneAnswerPerGameTime) {
  Report(hero_, thing_, 0x40);
  ENG_gf_GameTime = 2.0f;
  ASSERT_EQ(WOR_GetSoundFilter(), list_);
  other_->pst_SoundFilter = nullptr;  // not looked at again in the same time
  EXPECT_EQ(WOR_GetSoundFilter(), list_);
  ENG_gf_GameTime = 3.0f;
  EXPECT_EQ(WOR_GetSoundFilter(), nullptr);
  // Put back so that TearDown frees the world with its list attached, as SetUp left it.
  other_->pst_SoundFilter = list_;
}

TEST_F(SoundFilter, AFreedListIsForgotten) {
  Report(hero_, thing_, 0x40);
  ENG_gf_GameTime = 2.0f;
  ASSERT_EQ(WOR_GetSoundFilter(), list_);
  world_->l_NbReports = 0;
  WOR_FreeSoundFilter(&other_->pst_SoundFilter);
  // The time is still 2.0, so the kept pointer would come back here if freeing the list did not
  // also drop it.
  EXPECT_EQ(WOR_GetSoundFilter(), nullptr);
  EXPECT_EQ(WOR_IsSoundAllowed(10), 1);
}

TEST_F(SoundFilter, WithoutAHeroNothingIsScanned) {
  OBJ_gpst_MainActor = nullptr;
  Report(hero_, thing_, 0x40);
  ENG_gf_GameTime = 2.0f;
  EXPECT_EQ(WOR_GetSoundFilter(), nullptr);
}

}  // namespace

}  // namespace sound_filter_test
