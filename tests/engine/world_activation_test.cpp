/*
 * Checks how a world files its objects into key tables and a display list when they are activated,
 * displayed, detached or marked ready. Identity flags pick the tables an object enters, while
 * status flags on the object record that it is active or displayed; the tests check both, because
 * a detach can empty the tables and still leave the flags set. Lookups go by object address. The
 * base fixture supplies one world, current and container at once, and removes the created objects
 * afterwards; tests that need a second world create and free it themselves.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ai/interp/ai_records.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"
#include "world_fixture.h"

namespace world_activation_test {

namespace {

// Every identity in these tests includes the base bit. kExt objects come with a pst_Behaviour, and
// kChild objects with the pst_Hierarchy that SetFather writes through.
constexpr u32 kBase = OBJ_C_IdentityFlag_BaseObject;
constexpr u32 kExt = kBase | OBJ_C_IdentityFlag_ExtendedObject;
constexpr u32 kChild = kBase | OBJ_C_IdentityFlag_Hierarchy;

class WorldActivation : public enginetest::OneWorld {
 protected:
  // Writes just the two links: the child is not added to a world and the father gets no status
  // flag, so a test does both itself. The child must have been created with the Hierarchy
  // identity, as the pointers are followed unchecked.
  static void SetFather(OBJ_tdst_GameObject* child, OBJ_tdst_GameObject* father) {
    child->pst_Body->pst_Hierarchy->pst_Father = father;
    child->pst_Body->pst_Hierarchy->pst_InitialFather = father;
  }
  // A table without storage counts as not holding the object, so the base is tested before the
  // search.
  static bool In(TAB_tdst_Table* t, OBJ_tdst_GameObject* o) {
    return t->pul_Base && TAB_KeyTable_Find(t, plat::PtrToWord(o)) != nullptr;
  }
  // Number of tables of the world (active, display and feature) holding o.
  int TablesHolding(OBJ_tdst_GameObject* o) {
    // st_AllObjects and the display list are left out on purpose: an object can belong to the
    // world, or be displayed, and still count 0 here.
    TAB_tdst_Table* tables[] = {&world_->st_ActiveObjects, &world_->st_Lights,         &world_->st_DisplayTable,
                                &world_->st_AnimObjects,   &world_->st_DynaObjects,    &world_->st_AIObjects,
                                &world_->st_CobObjects,    &world_->st_ZDMObjects,     &world_->st_ZDEObjects,
                                &world_->st_EventObjects,  &world_->st_HierarchyObjects, &world_->st_BoneChildren};
    int n = 0;
    for (TAB_tdst_Table* t : tables) n += In(t, o) ? 1 : 0;
    return n;
  }

};

TEST_F(WorldActivation, FeatureTablesFollowTheIdentity) {
  struct Case {
    u32 identity;
    // A pointer to member, so that each row can name its table and the loop applies it to world_.
    TAB_tdst_Table WOR_tdst_World::*table;
  } cases[] = {
      {kExt | OBJ_C_IdentityFlag_Dyna, &WOR_tdst_World::st_DynaObjects},
      {kExt | OBJ_C_IdentityFlag_AI, &WOR_tdst_World::st_AIObjects},
      {kExt | OBJ_C_IdentityFlag_Cobs, &WOR_tdst_World::st_CobObjects},
      {kExt | OBJ_C_IdentityFlag_ZDM, &WOR_tdst_World::st_ZDMObjects},
      {kExt | OBJ_C_IdentityFlag_ZDE, &WOR_tdst_World::st_ZDEObjects},
      {kExt | OBJ_C_IdentityFlag_Events, &WOR_tdst_World::st_EventObjects},
      {kChild, &WOR_tdst_World::st_HierarchyObjects},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.identity);
    OBJ_tdst_GameObject* o = Object(c.identity);
    EXPECT_EQ(WOR_ActivateObject(o, world_), 0u);
    EXPECT_TRUE(o->ul_StatusFlags & OBJ_C_StatusFlag_Active);
    EXPECT_TRUE(In(&world_->st_ActiveObjects, o));
    EXPECT_TRUE(In(&(world_->*c.table), o));
    // The active table plus the one feature table. A higher count means that the identity also led
    // the object into a table of another feature.
    EXPECT_EQ(TablesHolding(o), 2);
    // The cached word is the identity at activation.
    EXPECT_EQ(TAB_KeyTable_Find(&(world_->*c.table), plat::PtrToWord(o))->ul_Value, c.identity);
    WOR_ActivateObject(o, world_);  // already active: nothing
    // Objects of earlier rounds are still active, so round i expects i + 1 entries: the third case
    // has index 2 and expects 3. A second activation that added a duplicate would make it 4.
    EXPECT_EQ(world_->st_ActiveObjects.l_NbUsed, static_cast<i32>(&c - cases) + 1);
    WOR_DeactivateObject(o, world_);
    EXPECT_FALSE(o->ul_StatusFlags & OBJ_C_StatusFlag_Active);
    EXPECT_EQ(TablesHolding(o), 0);
    // Activated again so that the count checked in the next round keeps growing by one, which also
    // shows that an object can return after a deactivation.
    WOR_ActivateObject(o, world_);
  }
}

TEST_F(WorldActivation, BonesAndDisabledObjectsAreRefused) {
  struct Case {
    u32 identity, status;
  } cases[] = {{kBase | OBJ_C_IdentityFlag_Bone, 0},
               {kBase, OBJ_C_StatusFlag_Disabled},
               {kBase, OBJ_C_StatusFlag_TempDeactivated}};
  for (const Case& c : cases) {
    OBJ_tdst_GameObject* o = Object(c.identity);
    o->ul_StatusFlags |= c.status;
    // The return value tells the outcome: 0 after an activation, the object's identity flags after
    // a refusal.
    EXPECT_EQ(WOR_ActivateObject(o, world_), o->ul_IdentityFlags);
    EXPECT_FALSE(o->ul_StatusFlags & OBJ_C_StatusFlag_Active);
    EXPECT_EQ(TablesHolding(o), 0);
  }
  // The Visu bit alone would call for display; the bone bit overrides it. The object still joins
  // st_AllObjects, but neither the active table nor the display list.
  OBJ_tdst_GameObject* bone = Object(kBase | OBJ_C_IdentityFlag_Bone | OBJ_C_IdentityFlag_Visu);
  WOR_AddObject(world_, bone, 0);
  EXPECT_TRUE(In(&world_->st_AllObjects, bone));
  EXPECT_EQ(TablesHolding(bone), 0);
  EXPECT_EQ(world_->st_DisplayList.l_Count, 0);
  EXPECT_EQ(OBJ_NeedsDisplay(bone), 0);
}

TEST_F(WorldActivation, DisplayStructures) {
  OBJ_tdst_GameObject* visual = Object(kBase | OBJ_C_IdentityFlag_Visu);
  OBJ_tdst_GameObject* light = Object(kExt | OBJ_C_IdentityFlag_Lights);
  OBJ_tdst_GameObject* special = Object(kBase | OBJ_C_IdentityFlag_DisplayTable);
  OBJ_tdst_GameObject* hidden = Object(kBase | OBJ_C_IdentityFlag_Visu);
  OBJ_tdst_GameObject* nothing = Object(kBase);
  hidden->ul_StatusFlags |= OBJ_C_StatusFlag_NotDisplayed;
  // A nonzero start value, so that the 0 expected below can only come from the refused display
  // request.
  hidden->uc_Fade = 9;
  for (auto* o : {visual, light, special, hidden, nothing}) WOR_AddObjectToDisplay(o, world_);
  // Only the visual enters the list. The light and the special object go to tables of their own,
  // the hidden one is refused, and the last has no display identity.
  EXPECT_EQ(world_->st_DisplayList.l_Count, 1);
  EXPECT_TRUE(In(&world_->st_Lights, light));
  EXPECT_TRUE(In(&world_->st_DisplayTable, special));
  EXPECT_FALSE(hidden->ul_StatusFlags & OBJ_C_StatusFlag_InDisplayList);
  EXPECT_EQ(hidden->uc_Fade, 0);
  EXPECT_EQ(OBJ_NeedsDisplay(visual), 1);
  EXPECT_EQ(OBJ_NeedsDisplay(light), 1);
  EXPECT_EQ(OBJ_NeedsDisplay(nothing), 0);
  WOR_AddObjectToDisplay(visual, world_);  // already displayed
  EXPECT_EQ(world_->st_DisplayList.l_Count, 1);
  for (auto* o : {visual, light, special}) WOR_RemoveObjectFromDisplay(o, world_);
  EXPECT_EQ(world_->st_DisplayList.l_Count, 0);
  EXPECT_FALSE(In(&world_->st_Lights, light));
  EXPECT_FALSE(In(&world_->st_DisplayTable, special));
  EXPECT_FALSE(visual->ul_StatusFlags & OBJ_C_StatusFlag_InDisplayList);
}

TEST_F(WorldActivation, DetachingAFatherKeepsItsChildrenWithoutHierarchy) {
  OBJ_tdst_GameObject* father = Object(kBase | OBJ_C_IdentityFlag_Visu);
  OBJ_tdst_GameObject* child = Object(kChild);
  SetFather(child, father);
  WOR_AddObject(world_, father, 0);
  WOR_AddObject(world_, child, 0);
  // Set by hand, since SetFather touches only the child.
  father->ul_StatusFlags |= OBJ_C_StatusFlag_Father;
  OBJ_tdst_GameObject* kids[4];
  EXPECT_EQ(WOR_GetChildren(world_, father, kids, 4), 1u);
  EXPECT_EQ(kids[0], child);
  EXPECT_EQ(WOR_GetChildren(world_, nullptr, kids, 4), 0u);

  WOR_DetachObject(world_, father);
  EXPECT_FALSE(In(&world_->st_AllObjects, father));
  EXPECT_EQ(TablesHolding(father), 0);
  EXPECT_EQ(world_->st_DisplayList.l_Count, 0);
  EXPECT_EQ(father->ul_StatusFlags & (OBJ_C_StatusFlag_Active | OBJ_C_StatusFlag_InDisplayList), 0u);
  // Compared with the whole mask, because a plain truth test would pass with just one of the two
  // bits set.
  EXPECT_EQ(father->ul_StatusFlags & 0x600000u, 0x600000u);
  // The child stays, active, without its hierarchy part.
  EXPECT_TRUE(In(&world_->st_AllObjects, child));
  EXPECT_TRUE(In(&world_->st_ActiveObjects, child));
  EXPECT_FALSE(In(&world_->st_HierarchyObjects, child));
  // The hierarchy part is dropped along with its identity bit, so no link to the detached father
  // remains in the child.
  EXPECT_EQ(child->pst_Body->pst_Hierarchy.get(), nullptr);
  EXPECT_FALSE(child->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy);
}

TEST_F(WorldActivation, DetachingClearsTheAIInstancesFactoryData) {
  OBJ_tdst_GameObject* o = Object(kExt);
  ASSERT_NE(o->pst_Behaviour.get(), nullptr);
  static AI_tdst_Instance instance{};  // held through a 4-byte word
  // Only its address matters: the pointer must be non-null before the detach for the null
  // afterwards to mean anything.
  static u32 factory;
  instance.pst_FactoryData = &factory;
  o->pst_Behaviour->pst_AIInstance = &instance;
  WOR_AddObject(world_, o, 0);
  WOR_DetachObject(world_, o);
  EXPECT_EQ(instance.pst_FactoryData.get(), nullptr);
  // The instance is static and not the object's own, so it is unlinked before TearDown removes the
  // object.
  o->pst_Behaviour->pst_AIInstance = nullptr;
}

TEST_F(WorldActivation, ObjectReferencedTwiceKeepsItsStatusWhenDetached) {
  OBJ_tdst_GameObject* o = Object(kBase | OBJ_C_IdentityFlag_Visu);
  WOR_AddObject(world_, o, 0);
  // With this count the detach still takes the object out of the tables, but leaves the Active and
  // InDisplayList bits that the father in the test above loses.
  o->l_Refs = 1;
  WOR_DetachObject(world_, o);
  EXPECT_EQ(TablesHolding(o), 0);
  EXPECT_EQ(o->ul_StatusFlags & (OBJ_C_StatusFlag_Active | OBJ_C_StatusFlag_InDisplayList),
            OBJ_C_StatusFlag_Active | OBJ_C_StatusFlag_InDisplayList);
}

TEST_F(WorldActivation, DetachingFromALightWorldOnlyLeavesItsTable) {
  WOR_tdst_World* light = WOR_World_New();
  WOR_World_Init(light, 2, false);
  OBJ_tdst_GameObject* o = Object(kBase);
  // Enters the object in st_AllObjects alone, without activating it; the Active bit is then set by
  // hand to show that the detach leaves it.
  WOR_AddToAllObjects(light, o);
  o->ul_StatusFlags |= OBJ_C_StatusFlag_Active;
  WOR_DetachObject(light, o);
  EXPECT_FALSE(In(&light->st_AllObjects, o));
  EXPECT_TRUE(o->ul_StatusFlags & OBJ_C_StatusFlag_Active);
  EXPECT_FALSE(o->ul_StatusFlags & OBJ_C_StatusFlag_Disabled);
  WOR_FreeWorld(light);
}

// A world a script loaded on its own runs with tables of its own: a detach
// from it (the first step of freeing the object) leaves every one of them,
// the flags as they were.
TEST_F(WorldActivation, DetachingFromARunningWorldLeavesEveryTable) {
  WOR_tdst_World* other = WOR_World_New();
  WOR_World_Init(other, 8, true);
  OBJ_tdst_GameObject* o = Object(kExt | OBJ_C_IdentityFlag_Visu | OBJ_C_IdentityFlag_Lights |
                                  OBJ_C_IdentityFlag_DisplayTable | OBJ_C_IdentityFlag_AI |
                                  OBJ_C_IdentityFlag_Dyna | OBJ_C_IdentityFlag_Cobs);
  OBJ_tdst_GameObject* stays = Object(kBase | OBJ_C_IdentityFlag_Visu);
  // The world under test is neither current nor container here; both still point to the fixture's
  // world_.
  WOR_AddObject(other, o, 0);
  WOR_AddObject(other, stays, 0);
  ASSERT_TRUE(In(&other->st_ActiveObjects, o));
  ASSERT_TRUE(In(&other->st_AIObjects, o));
  ASSERT_EQ(other->st_DisplayList.l_Count, 2);
  const u32 flags = o->ul_StatusFlags;
  WOR_DetachObject(other, o);
  TAB_tdst_Table* tables[] = {&other->st_AllObjects, &other->st_ActiveObjects, &other->st_Lights,
                              &other->st_DisplayTable, &other->st_DynaObjects, &other->st_AIObjects,
                              &other->st_CobObjects};
  for (size_t i = 0; i < std::size(tables); ++i) EXPECT_FALSE(In(tables[i], o)) << i;
  // From 2 to 1: the list lost the detached object and kept its neighbour.
  EXPECT_EQ(other->st_DisplayList.l_Count, 1);
  EXPECT_EQ(o->ul_StatusFlags, flags);
  EXPECT_TRUE(In(&other->st_ActiveObjects, stays));
  WOR_FreeWorld(other);
}

TEST_F(WorldActivation, ReadyMarks) {
  OBJ_tdst_GameObject* a = Object(kBase);
  OBJ_tdst_GameObject* shared = Object(kBase);
  WOR_AddToAllObjects(world_, a);
  WOR_AddToAllObjects(world_, shared);
  WOR_MarkAllReady(world_);
  EXPECT_TRUE(a->ul_StatusFlags & OBJ_C_StatusFlag_Ready);
  // Raised only after both objects were marked ready, so the single difference between them is the
  // count, and the shared one keeps its mark.
  shared->l_Refs = 2;
  WOR_UnreadyObjects(&world_->st_AllObjects);
  EXPECT_FALSE(a->ul_StatusFlags & OBJ_C_StatusFlag_Ready);
  EXPECT_TRUE(shared->ul_StatusFlags & OBJ_C_StatusFlag_Ready);
}

}  // namespace

}  // namespace world_activation_test
