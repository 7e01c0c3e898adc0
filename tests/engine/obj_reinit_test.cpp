// The full object reset of a world reset, and the per-object set-up after a
// load.
#include <gtest/gtest.h>

#include <vector>

#include "ai/library/ai_msg.h"
#include "base/loader/loader.h"
#include "base/memory/allocator.h"
#include "base/tab/table.h"
#include "engine/eve/eve.h"
#include "engine/obj/obj.h"
#include "engine/obj/obj_services.h"
#include "engine/world/world.h"
#include "engine/world/world_manage.h"

namespace obj_reinit_test {

namespace {

constexpr u32 kBase = OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject;

// Gives each test a fresh container world that is also the current one. Objects are kept in
// objects_, whether or not they were added to the world.
class Reinit : public ::testing::Test {
 protected:
  void SetUp() override {
    LOA_gb_DynamicLoading = 0;  // the test's objects stay when the container closes
    WOR_InitWorldTable();
    world_ = WOR_CreateContainerWorld();
    WOR_SetContainerWorld(world_);
    // OBJ_Reinit works on the current world, so the container has to be set here too.
    WOR_gpst_CurrentWorld = world_;
  }
  void TearDown() override {
    // The worlds are closed first, while the objects they list still exist; the objects then go
    // one by one.
    WOR_CloseAllWorlds();
    for (OBJ_tdst_GameObject* o : objects_) OBJ_GameObject_Remove(o, 0);
    WOR_gpst_CurrentWorld = nullptr;
  }
  // Also enters the object in the world's tables, so use Loose where a test must see the reset do
  // that.
  OBJ_tdst_GameObject* Add(u32 identity) {
    OBJ_tdst_GameObject* o = OBJ_GameObject_Create(identity);
    WOR_AddObject(world_, o, 0);
    objects_.push_back(o);
    return o;
  }
  // An object that is in no table of the world yet.
  OBJ_tdst_GameObject* Loose(u32 identity) {
    objects_.push_back(OBJ_GameObject_Create(identity));
    return objects_.back();
  }
  bool In(TAB_tdst_Table* table, OBJ_tdst_GameObject* o) {
    // A table without storage counts as not holding the object. The key is the object's address as
    // a table word.
    return table->pul_Base && TAB_KeyTable_Find(table, plat::PtrToWord(o)) != nullptr;
  }
  WOR_tdst_World* world_ = nullptr;
  std::vector<OBJ_tdst_GameObject*> objects_;
};

TEST_F(Reinit, StateWordsTakeTheirInitialValues) {
  OBJ_tdst_GameObject* o = Add(kBase | OBJ_C_IdentityFlag_Msg | OBJ_C_IdentityFlag_ExtraData);
  OBJ_tdst_BehaviourParts* beh = o->pst_Behaviour;
  // Taken zeroed from the engine allocator, because the object keeps the block from here on.
  beh->pst_ExtraData = static_cast<OBJ_tdst_ExtraData*>(MEM_AllocZeroed(sizeof(OBJ_tdst_ExtraData)));
  // Word 7 is the current value and word 8 its initial one: the reset copies 42 over the 1.
  beh->pst_ExtraData->aul_Tail[7] = 1;
  beh->pst_ExtraData->aul_Tail[8] = 42;
  beh->pst_Messages->i_Count = 4;
  // Of these two bits the reset clears 0x0008 and keeps 0x0001.
  beh->uw_AIFlags = 0x0009;
  beh->w_LinkIndex1 = 3;
  beh->w_LinkIndex2 = 4;
  beh->uw_InitBehaviourFlags = 0x1234;
  beh->uw_BehaviourFlags = 0x4321;
  // The reset copies bits 2-3 down into bits 0-1, so the low four bits go from 0x09 to 0x0A.
  o->uc_Marks = 0x08 | 0x01;  // initial bits 2-3: 0b10; current bits 0-1: 0b01
  o->uc_Kind |= 0x01;
  o->ul_StatusFlags |= 0x80000000u | OBJ_C_StatusFlag_PortalHidden;
  // An odd counter sets its mark and an even one clears it, so 1, 2 and 3 must give set, clear,
  // set.
  world_->ul_AIPassCounter = 1;
  world_->ul_DynaPassCounter = 2;
  world_->ul_HierarchyPassCounter = 3;

  OBJ_Reinit(o, 15);
  EXPECT_EQ(beh->pst_ExtraData->aul_Tail[7], 42u);
  EXPECT_EQ(beh->pst_Messages->i_Count, 0);
  EXPECT_EQ(beh->uw_AIFlags, 0x0001);
  EXPECT_EQ(beh->w_LinkIndex1, -1);
  EXPECT_EQ(beh->w_LinkIndex2, -1);
  EXPECT_EQ(beh->uw_BehaviourFlags, 0x1234);
  EXPECT_EQ(o->uc_Marks & 0x0F, 0x08 | 0x02);
  // Frame marks from the parity of the world's pass counters.
  EXPECT_TRUE(o->uc_Marks & OBJ_C_Mark_AIPass);
  EXPECT_FALSE(o->uc_Marks & OBJ_C_Mark_DynaPass);
  EXPECT_TRUE(o->uc_Marks & OBJ_C_Mark_HierarchyPass);
  EXPECT_FALSE(o->uc_Kind & 0x01);
  EXPECT_FALSE(o->ul_StatusFlags & (0x80000000u | OBJ_C_StatusFlag_PortalHidden));
}

TEST_F(Reinit, DisplayAndActivityFollowTheirInitialCopies) {
  // The columns displayed and active say what the reset itself must do. A hidden object is put in
  // the display list but not among the active ones; a disabled or suspended one is the other way
  // round.
  struct Case {
    const char* what;
    u32 status;
    u32 wantSet;
    u32 wantClear;
    bool displayed;
    bool active;
  } cases[] = {
      {"initially hidden", OBJ_C_StatusFlag_InitNotDisplayed, OBJ_C_StatusFlag_NotDisplayed, 0, false, false},
      {"hidden at run time is shown", OBJ_C_StatusFlag_NotDisplayed, 0, OBJ_C_StatusFlag_NotDisplayed, true, false},
      {"initially disabled", OBJ_C_StatusFlag_InitDisabled, OBJ_C_StatusFlag_Disabled, 0, false, false},
      {"disabled at run time is activated", OBJ_C_StatusFlag_Disabled, 0, OBJ_C_StatusFlag_Disabled, false, true},
      {"suspended is resumed", OBJ_C_StatusFlag_TempDeactivated, 0, OBJ_C_StatusFlag_TempDeactivated, false, true},
  };
  for (const Case& c : cases) {
    // Not added to the world, so finding it in the active table afterwards can only come from the
    // reset.
    OBJ_tdst_GameObject* o = Loose(kBase | OBJ_C_IdentityFlag_Visu);
    // Replaces the whole status word, leaving just the bits of the case.
    o->ul_StatusFlags = c.status;
    OBJ_Reinit(o, 15);
    EXPECT_EQ(o->ul_StatusFlags & c.wantSet, c.wantSet) << c.what;
    EXPECT_EQ(o->ul_StatusFlags & c.wantClear, 0u) << c.what;
    EXPECT_EQ((o->ul_StatusFlags & OBJ_C_StatusFlag_InDisplayList) != 0, c.displayed) << c.what;
    EXPECT_EQ(In(&world_->st_ActiveObjects, o), c.active) << c.what;
  }
}

TEST_F(Reinit, ARunTimeFatherIsDroppedAndAFileFatherRestored) {
  constexpr u32 kChild = kBase | OBJ_C_IdentityFlag_Hierarchy;
  OBJ_tdst_GameObject* fileFather = Add(kBase);
  OBJ_tdst_GameObject* other = Add(kBase);
  OBJ_tdst_GameObject* child = Add(kChild);
  // The father from the file and the run-time father differ, so the check shows which one the
  // reset chose.
  OBJ_pst_GetHierarchy(child)->pst_InitialFather = fileFather;
  OBJ_pst_GetHierarchy(child)->pst_Father = other;
  OBJ_Reinit(child, 15);
  ASSERT_NE(OBJ_pst_GetHierarchy(child), nullptr);
  EXPECT_EQ(OBJ_pst_GetHierarchy(child)->pst_Father.get(), fileFather);

  OBJ_tdst_GameObject* carried = Add(kChild);
  OBJ_pst_GetHierarchy(carried)->pst_Father = other;
  // Makes sure that the object is in the table first; otherwise its absence after the reset would
  // prove nothing.
  ASSERT_TRUE(In(&world_->st_HierarchyObjects, carried));
  OBJ_Reinit(carried, 15);
  // There is no initial father to go back to, so the reset takes away the hierarchy block, its
  // identity flag and the table entry together.
  EXPECT_EQ(OBJ_pst_GetHierarchy(carried), nullptr);
  EXPECT_FALSE(carried->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy);
  EXPECT_FALSE(In(&world_->st_HierarchyObjects, carried));
}

TEST_F(Reinit, DuplicationKeepsThePositionOtherReasonsRestoreIt) {
  OBJ_tdst_GameObject* o = Add(kBase | OBJ_C_IdentityFlag_HasInitialPos);
  OBJ_pst_GetInitialMatrix(o)->T = {1, 2, 3};
  o->pst_Matrix->T = {7, 8, 9};
  // Reason 13 leaves the global x at 7; reason 14 brings back the initial 1.
  OBJ_Reinit(o, 13);
  EXPECT_EQ(o->pst_Matrix->T.x, 7.0f);
  OBJ_Reinit(o, 14);
  EXPECT_EQ(o->pst_Matrix->T.x, 1.0f);
  // The pointer to the object being reset must be null again once the reset has returned.
  EXPECT_EQ(OBJ_gpst_Resetting, nullptr);
}

TEST_F(Reinit, WithoutAWorldOrObjectNothingBreaks) {
  // Both functions accept a null object and return without doing anything to it.
  OBJ_Reinit(nullptr, 15);
  OBJ_InitObject(nullptr);
  OBJ_tdst_GameObject* o = Loose(kBase | OBJ_C_IdentityFlag_Visu);
  o->ul_StatusFlags = OBJ_C_StatusFlag_TempDeactivated | OBJ_C_StatusFlag_NotDisplayed;
  // The status flags must still be cleared when there is no world whose lists could be updated.
  WOR_gpst_CurrentWorld = nullptr;
  OBJ_Reinit(o, 15);
  EXPECT_FALSE(o->ul_StatusFlags & (OBJ_C_StatusFlag_TempDeactivated | OBJ_C_StatusFlag_NotDisplayed));
  EXPECT_EQ(o->w_BroadPhaseSlot, -1);
}

// A loaded track list starts without owners; each object that attaches it
// counts once, however often it is set up.
TEST_F(Reinit, SetUpAttachesTheObjectsTrackListOnce) {
  OBJ_tdst_GameObject* a = Add(kBase | OBJ_C_IdentityFlag_Events);
  OBJ_tdst_GameObject* b = Add(kBase | OBJ_C_IdentityFlag_Events);
  // Zeroed memory makes the reference count start at 0.
  auto* list = static_cast<EVE_tdst_ListTracks*>(MEM_AllocZeroed(sizeof(EVE_tdst_ListTracks)));
  list->uw_NbTracks = 2;
  list->dst_Track = static_cast<EVE_tdst_Track*>(MEM_AllocZeroed(2 * sizeof(EVE_tdst_Track)));
  // Each object gets its own event data, but both point to the one shared list.
  for (OBJ_tdst_GameObject* o : {a, b}) {
    auto* data = static_cast<EVE_tdst_ObjectEvents*>(MEM_AllocZeroed(sizeof(EVE_tdst_ObjectEvents)));
    data->pst_ListTracks = list;
    o->pst_Behaviour->pst_Events = data;
  }
  OBJ_InitObject(a);
  // The repeated set-up must not count the object again: the count stays at 1 and reaches 2 only
  // with b. The two tracks give the object two states.
  OBJ_InitObject(a);
  EXPECT_EQ(list->ul_RefCount, 1u);
  EXPECT_EQ(a->pst_Behaviour->pst_Events->uw_NbStates, 2);
  EXPECT_NE(a->pst_Behaviour->pst_Events->pst_States.get(), nullptr);
  EXPECT_TRUE(list->uw_Flags & EVE_C_List_Resolved);
  OBJ_InitObject(b);
  EXPECT_EQ(list->ul_RefCount, 2u);
  // Freeing both objects gives the list back (ASan sees a leak otherwise).
}

}  // namespace

}  // namespace obj_reinit_test
