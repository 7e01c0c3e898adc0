#include <gtest/gtest.h>

#include <vector>

#include "engine/obj/obj.h"
#include "engine/world/world.h"
#include "world_fixture.h"

namespace status_flags_test {

constexpr u32 kVisual = OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu;
constexpr u32 kOff = OBJ_C_StatusFlag_Disabled;
constexpr u32 kHidden = OBJ_C_StatusFlag_NotDisplayed;

class StatusFlagsHigh : public enginetest::OneWorld {
 protected:
  // A visual object, active and in the display list.
  OBJ_tdst_GameObject* Placed() {
    objects_.push_back(OBJ_GameObject_Create(kVisual));
    OBJ_tdst_GameObject* o = objects_.back();
    WOR_ActivateObject(o, world_);
    WOR_AddObjectToDisplay(o, world_);
    return o;
  }
  bool Active(OBJ_tdst_GameObject* o) {
    return (o->ul_StatusFlags & OBJ_C_StatusFlag_Active) && world_->st_ActiveObjects.pul_Base &&
           TAB_KeyTable_Find(&world_->st_ActiveObjects, plat::PtrToWord(o)) != nullptr;
  }
  bool Displayed(OBJ_tdst_GameObject* o) {
    return (o->ul_StatusFlags & OBJ_C_StatusFlag_InDisplayList) && world_->st_DisplayList.l_Count == 1;
  }

};

TEST_F(StatusFlagsHigh, BitsFollowTheTablesBothWays) {
  OBJ_tdst_GameObject* o = Placed();
  ASSERT_TRUE(Active(o));
  ASSERT_TRUE(Displayed(o));
  const u32 low = o->ul_StatusFlags & 0xFFFFu;

  OBJ_SetStatusFlagsHigh(o, kOff | kHidden);
  EXPECT_EQ(o->ul_StatusFlags & 0xFFFF0000u, kOff | kHidden);
  EXPECT_FALSE(Active(o));
  EXPECT_FALSE(Displayed(o));
  EXPECT_EQ(world_->st_DisplayList.l_Count, 0);

  OBJ_SetStatusFlagsHigh(o, kHidden);  // 0x400000 goes away: active again
  EXPECT_TRUE(Active(o));
  EXPECT_FALSE(Displayed(o));

  OBJ_SetStatusFlagsHigh(o, 0);  // 0x200000 goes away: displayed again
  EXPECT_TRUE(Active(o));
  EXPECT_TRUE(Displayed(o));
  EXPECT_EQ(o->ul_StatusFlags & 0xFFFFu, low);
}

// A bit that is passed again acts again: an object that got back into the
// tables while its bit was set is taken out by the unchanged flags.
TEST_F(StatusFlagsHigh, ABitPassedAgainActsAgain) {
  OBJ_tdst_GameObject* o = Placed();
  o->ul_StatusFlags |= kOff | kHidden;  // set behind the routine's back
  ASSERT_TRUE(Active(o));
  ASSERT_TRUE(Displayed(o));
  OBJ_SetStatusFlagsHigh(o, o->ul_StatusFlags & 0xFFFF0000u);
  EXPECT_FALSE(Active(o));
  EXPECT_FALSE(Displayed(o));
}

TEST_F(StatusFlagsHigh, UnchangedClearBitsCallNothing) {
  OBJ_tdst_GameObject* o = Placed();
  // Taken out of the tables without the bits: flags without them keep it out.
  WOR_DeactivateObject(o, world_);
  WOR_RemoveObjectFromDisplay(o, world_);
  OBJ_SetStatusFlagsHigh(o, 0x00010000u);
  EXPECT_FALSE(Active(o));
  EXPECT_FALSE(Displayed(o));
  EXPECT_EQ(o->ul_StatusFlags & 0xFFFF0000u, 0x00010000u);
}

TEST_F(StatusFlagsHigh, LowBitsNeverReachTheObject) {
  OBJ_tdst_GameObject* o = Placed();
  const u32 before = o->ul_StatusFlags;
  OBJ_SetStatusFlagsHigh(o, 0x0001FFFFu);
  EXPECT_EQ(o->ul_StatusFlags, (before & 0xFFFFu) | 0x00010000u);
  EXPECT_TRUE(Active(o));
  EXPECT_TRUE(Displayed(o));
}

TEST_F(StatusFlagsHigh, WithoutACurrentWorldOnlyTheWordChanges) {
  OBJ_tdst_GameObject* o = Placed();
  WOR_gpst_CurrentWorld = nullptr;
  OBJ_SetStatusFlagsHigh(o, kOff | kHidden);
  EXPECT_EQ(o->ul_StatusFlags & 0xFFFF0000u, kOff | kHidden);
  EXPECT_TRUE(Active(o));
  EXPECT_TRUE(Displayed(o));
  OBJ_SetStatusFlagsHigh(nullptr, kOff);  // no object: nothing
}

}  // namespace status_flags_test
