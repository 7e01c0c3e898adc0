/*
 * Runs the world's table sorting and filtering, hierarchy passes, network length computation and
 * portal geometry on small hand-made scenes. A test creates objects in the fixture's world, enters
 * them in a table directly or through WOR_ActivateObject, runs the engine function, and reads back
 * the table, matrices or links. Working data that the tests allocate for links and networks stays
 * theirs and is freed only after the world is torn down. A test must therefore detach such data
 * from the world and its objects before it ends.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/memory/allocator.h"
#include "engine/obj/gao_load.h"
#include "engine/obj/obj.h"
#include "collision/col/broad_phase.h"
#include "engine/world/world.h"
#include "world_fixture.h"

namespace world_tables_test {

namespace {

constexpr u32 kBase = OBJ_C_IdentityFlag_BaseObject;
// AIObject and the waypoint test write through pst_Behaviour without a check, so they rely on
// their flags giving the object a behaviour.
constexpr u32 kAI = kBase | OBJ_C_IdentityFlag_ExtendedObject | OBJ_C_IdentityFlag_AI;
constexpr u32 kChild = kBase | OBJ_C_IdentityFlag_Hierarchy;

class WorldTables : public enginetest::OneWorld {
 protected:
  // The blocks go last, so that anything still pointing at them during the world's teardown finds
  // valid memory.
  void TearDown() override {
    OneWorld::TearDown();
    for (void* b : blocks_) MEM_Free(b);
  }
  OBJ_tdst_GameObject* AIObject(u8 priority) {
    OBJ_tdst_GameObject* o = Object(kAI);
    o->pst_Behaviour->uc_AIPriority = priority;
    return o;
  }
  // Sets the current and the initial father alike. It does not look for loops, which the cycle
  // test uses to build one.
  static void SetFather(OBJ_tdst_GameObject* child, OBJ_tdst_GameObject* father) {
    child->pst_Body->pst_Hierarchy->pst_Father = father;
    child->pst_Body->pst_Hierarchy->pst_InitialFather = father;
  }
  // Returns zeroed memory for count elements without running a constructor, so it suits only types
  // for which all-zero bytes are a valid start. The fixture owns the block: a test must not free
  // it, nor leave it with an owner that would.
  template <class T>
  T* Block(u32 count) {
    void* p = Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), count * sizeof(T));
    std::memset(p, 0, count * sizeof(T));
    blocks_.push_back(p);
    return static_cast<T*>(p);
  }
  // Lists the entries in table order, with nullptr for a hole. A table with a hole therefore never
  // equals a list of objects, which is how the sort tests notice one that was not compacted.
  static std::vector<OBJ_tdst_GameObject*> Objects(TAB_tdst_Table* t) {
    std::vector<OBJ_tdst_GameObject*> out;
    for (TAB_tdst_KeyElem* e = TAB_pst_KeyBase(t); e < TAB_pst_KeyNext(t); ++e)
      out.push_back(TAB_IsEmptyEntry(e->ul_Key) ? nullptr : plat::WordToPtr<OBJ_tdst_GameObject>(e->ul_Key));
    return out;
  }
  static bool In(TAB_tdst_Table* t, OBJ_tdst_GameObject* o) {
    return TAB_KeyTable_Find(t, plat::PtrToWord(o)) != nullptr;
  }
  // Enters the object in the AI table alone, with its identity flags as the cached word, and
  // bypasses the rest of activation.
  void AddAI(OBJ_tdst_GameObject* o) { TAB_KeyTable_Add(&world_->st_AIObjects, plat::PtrToWord(o), o->ul_IdentityFlags); }

  std::vector<void*> blocks_;
};

// ---------------------------------------------------------------------------
// AI sort.

TEST_F(WorldTables, AISortOrdersByPriority) {
  OBJ_tdst_GameObject* a = AIObject(200);
  OBJ_tdst_GameObject* b = AIObject(5);
  OBJ_tdst_GameObject* c = AIObject(127);
  for (auto* o : {a, b, c}) AddAI(o);
  // Lower values come first: 5, 127, 200. The value above 127 also shows that priorities compare
  // as unsigned; read as a signed byte, 200 would be -56 and lead the table.
  WOR_SortAITable(world_);
  EXPECT_EQ(Objects(&world_->st_AIObjects), (std::vector<OBJ_tdst_GameObject*>{b, c, a}));
}

TEST_F(WorldTables, AISortCompactsHolesFirst) {
  OBJ_tdst_GameObject* a = AIObject(50);
  // Has the lowest priority and sits between the other two, so if its entry survived the removal
  // it would come out at the front.
  OBJ_tdst_GameObject* gone = AIObject(1);
  OBJ_tdst_GameObject* b = AIObject(10);
  for (auto* o : {a, gone, b}) AddAI(o);
  TAB_KeyTable_Remove(&world_->st_AIObjects, plat::PtrToWord(gone));
  WOR_SortAITable(world_);
  EXPECT_EQ(Objects(&world_->st_AIObjects), (std::vector<OBJ_tdst_GameObject*>{b, a}));
}

TEST_F(WorldTables, NewAIObjectOfPriorityZeroGoesFirst) {
  OBJ_tdst_GameObject* a = AIObject(127);
  OBJ_tdst_GameObject* b = AIObject(200);
  for (auto* o : {b, a}) WOR_ActivateObject(o, world_);
  // Activation does not sort; it only marks the table as needing it, and the order is right after
  // the next sort.
  EXPECT_EQ(world_->b_AISortPending, 1u);
  WOR_SortAITable(world_);
  EXPECT_EQ(Objects(&world_->st_AIObjects), (std::vector<OBJ_tdst_GameObject*>{a, b}));
  // Joins a table that is already sorted, and the next sort must move it from its late arrival to
  // the front: 0, 127, 200.
  OBJ_tdst_GameObject* first = AIObject(0);
  WOR_ActivateObject(first, world_);
  WOR_SortAITable(world_);
  EXPECT_EQ(Objects(&world_->st_AIObjects), (std::vector<OBJ_tdst_GameObject*>{first, a, b}));
}

TEST_F(WorldTables, ManyPrioritiesComeOutInOrder) {
  // Several values occur twice, in mixed order. The check allows equal neighbours and says nothing
  // about the order among them; a correct run reads 0, 0, 3, 3, 7, 9, 9, 254.
  const u8 prios[] = {9, 3, 9, 0, 254, 3, 7, 0};
  std::vector<OBJ_tdst_GameObject*> objs;
  for (u8 p : prios) {
    objs.push_back(AIObject(p));
    AddAI(objs.back());
  }
  WOR_SortAITable(world_);
  std::vector<OBJ_tdst_GameObject*> sorted = Objects(&world_->st_AIObjects);
  ASSERT_EQ(sorted.size(), objs.size());
  for (size_t i = 1; i < sorted.size(); ++i)
    EXPECT_LE(sorted[i - 1]->pst_Behaviour->uc_AIPriority, sorted[i]->pst_Behaviour->uc_AIPriority);
}

// ---------------------------------------------------------------------------
// Cached words and filtered tables.

TEST_F(WorldTables, CachedWordsFollowTheIdentity) {
  OBJ_tdst_GameObject* o = Object(kBase | OBJ_C_IdentityFlag_Hierarchy);
  OBJ_tdst_GameObject* p = Object(kBase);
  TAB_tdst_Table* active = &world_->st_ActiveObjects;
  // The cached word is the object's flags at the time of the add. It does not follow later changes
  // by itself.
  TAB_KeyTable_Add(active, plat::PtrToWord(o), o->ul_IdentityFlags);
  TAB_KeyTable_Add(active, plat::PtrToWord(p), p->ul_IdentityFlags);
  WOR_FilterTableByIdentity(&world_->st_HierarchyObjects, OBJ_C_IdentityFlag_Hierarchy, active);
  EXPECT_EQ(Objects(&world_->st_HierarchyObjects), (std::vector<OBJ_tdst_GameObject*>{o}));

  // Written straight into the object, so the word cached in the table is now out of date.
  // WOR_RemoveChangedEntries drops an entry only if the two differ in a bit of the mask: with
  // Hierarchy the object stays, with Dyna it goes.
  p->ul_IdentityFlags |= OBJ_C_IdentityFlag_Dyna;
  WOR_RemoveChangedEntries(active, OBJ_C_IdentityFlag_Hierarchy);
  EXPECT_TRUE(In(active, p));  // the change is outside the mask
  WOR_RemoveChangedEntries(active, OBJ_C_IdentityFlag_Dyna);
  EXPECT_FALSE(In(active, p));
  EXPECT_TRUE(In(active, o));
  WOR_RefreshTableCache(active);
  EXPECT_EQ(TAB_KeyTable_Find(active, plat::PtrToWord(o))->ul_Value, o->ul_IdentityFlags);
}

// ---------------------------------------------------------------------------
// Hierarchy passes.

TEST_F(WorldTables, ChildBeforeFatherStillGetsTheFathersNewMatrix) {
  OBJ_tdst_GameObject* root = Object(kBase);
  OBJ_tdst_GameObject* father = Object(kChild);
  OBJ_tdst_GameObject* child = Object(kChild);
  SetFather(father, root);
  SetFather(child, father);
  root->pst_Matrix->T = {100, 0, 0};
  MATH_SetIdentityMatrix(&father->pst_Body->pst_Hierarchy->st_LocalMatrix);
  father->pst_Body->pst_Hierarchy->st_LocalMatrix.T = {10, 0, 0};
  MATH_SetIdentityMatrix(&child->pst_Body->pst_Hierarchy->st_LocalMatrix);
  child->pst_Body->pst_Hierarchy->st_LocalMatrix.T = {1, 0, 0};
  // The translations were written by hand after the matrices were set to identity, so their types
  // have to be worked out again before a pass uses them.
  MATH_UpdateMatrixType(&father->pst_Body->pst_Hierarchy->st_LocalMatrix);
  MATH_UpdateMatrixType(&child->pst_Body->pst_Hierarchy->st_LocalMatrix);
  // The child is entered ahead of its father, so a pass that simply followed the table would
  // combine it with the father's old matrix. The root is not in the table; its matrix is set by
  // hand.
  for (auto* o : {child, father}) {
    o->ul_StatusFlags |= OBJ_C_StatusFlag_Ready;
    TAB_KeyTable_Add(&world_->st_HierarchyObjects, plat::PtrToWord(o), o->ul_IdentityFlags);
  }
  for (u32 pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    // The root moves by one between passes: 100 + 10 + 1 = 111 for the child at first, then 112.
    // The second pass matters because a child lagging one pass behind, or a father taken as
    // already done from the pass before, would still give 111.
    root->pst_Matrix->T.x = 100.0f + pass;
    OBJ_UpdateWorldHierarchy(world_);
    EXPECT_FLOAT_EQ(father->pst_Matrix->T.x, 110.0f + pass);
    EXPECT_FLOAT_EQ(child->pst_Matrix->T.x, 111.0f + pass);
  }
  EXPECT_EQ(world_->ul_HierarchyPassCounter, 2u);
}

TEST_F(WorldTables, AFatherCycleDoesNotHoldTheHierarchyPass) {
  // An event key may make two objects each other's father.
  OBJ_tdst_GameObject* a = Object(kChild);
  OBJ_tdst_GameObject* b = Object(kChild);
  SetFather(a, b);
  SetFather(b, a);
  for (auto* o : {a, b}) {
    MATH_SetIdentityMatrix(&o->pst_Body->pst_Hierarchy->st_LocalMatrix);
    o->ul_StatusFlags |= OBJ_C_StatusFlag_Ready;
    TAB_KeyTable_Add(&world_->st_HierarchyObjects, plat::PtrToWord(o), o->ul_IdentityFlags);
  }
  // The call has to return in spite of the loop; the counter then shows that both passes were
  // carried out.
  OBJ_UpdateWorldHierarchy(world_);
  OBJ_UpdateWorldHierarchy(world_);
  EXPECT_EQ(world_->ul_HierarchyPassCounter, 2u);
  // Preparing a loaded object breaks the cycle.
  WOR_PrepareObject(world_, a, false, false);
  // The loop is cut at the prepared object only: it loses its father, while the other keeps its
  // own, so that chain now ends after one step.
  EXPECT_EQ(a->pst_Body->pst_Hierarchy->pst_Father.get(), nullptr);
  EXPECT_EQ(b->pst_Body->pst_Hierarchy->pst_Father.get(), a);
}

TEST_F(WorldTables, BoneChildrenAreObjectsWhoseChainReachesABone) {
  OBJ_tdst_GameObject* bone = Object(kBase | OBJ_C_IdentityFlag_Bone);
  OBJ_tdst_GameObject* mid = Object(kChild);
  OBJ_tdst_GameObject* leaf = Object(kChild);
  OBJ_tdst_GameObject* plain = Object(kBase);
  OBJ_tdst_GameObject* other = Object(kChild);
  SetFather(mid, bone);
  SetFather(leaf, mid);
  SetFather(other, plain);
  // Activation puts the leaf (bone two levels up) in the table, once.
  for (auto* o : {leaf, other, mid}) WOR_ActivateObject(o, world_);
  // A second activation of the same object must not add a second entry, so the count stays at 2:
  // the leaf and its direct father.
  WOR_ActivateObject(leaf, world_);
  EXPECT_EQ(world_->st_BoneChildren.l_NbUsed, 2);
  EXPECT_TRUE(In(&world_->st_BoneChildren, leaf));
  EXPECT_TRUE(In(&world_->st_BoneChildren, mid));
  EXPECT_FALSE(In(&world_->st_BoneChildren, other));
  // The rebuild from the hierarchy table finds the same set.
  TAB_Table_Clear(&world_->st_BoneChildren);
  // Works from the hierarchy table that the activations above filled, so the table just cleared
  // must come back the same.
  WOR_RebuildBoneChildren(world_);
  EXPECT_EQ(world_->st_BoneChildren.l_NbUsed, 2);
  EXPECT_TRUE(In(&world_->st_BoneChildren, leaf));
  EXPECT_FALSE(In(&world_->st_BoneChildren, other));
}

// ---------------------------------------------------------------------------
// Waypoint link lengths.

TEST_F(WorldTables, NetworkWithACycleComputesEachWaypointOnce) {
  constexpr u32 kWaypoint = kBase | OBJ_C_IdentityFlag_ExtendedObject | OBJ_C_IdentityFlag_Links;
  OBJ_tdst_GameObject* a = Object(kWaypoint);
  OBJ_tdst_GameObject* b = Object(kWaypoint);
  OBJ_tdst_GameObject* c = Object(kWaypoint);
  // The three points form a 3-4-5 triangle, which gives each link its own length: a to b is the
  // root of 9 + 16, so 5, b to c is 4, and c to a is 3.
  a->pst_Matrix->T = {0, 0, 0};
  b->pst_Matrix->T = {3, 4, 0};
  c->pst_Matrix->T = {3, 0, 0};
  auto* net = Block<WOR_tdst_Network>(1);
  net->pst_Root = a;
  // a -> b, b -> c, c -> a (a cycle); each waypoint one entry.
  struct Edge {
    OBJ_tdst_GameObject* from;
    OBJ_tdst_GameObject* to;
  } edges[] = {{a, b}, {b, c}, {c, a}};
  std::vector<OBJ_tdst_NetworkLink*> links;
  for (const Edge& e : edges) {
    auto* link = Block<OBJ_tdst_NetworkLink>(1);
    link->pst_Target = e.to;
    // A length that cannot result from a distance, so a link the computation skipped fails the
    // check.
    link->f_Length = -1.0f;
    auto* entry = Block<OBJ_tdst_NetworkLinkEntry>(1);
    entry->pst_Network = net;
    entry->dst_Links = link;
    entry->ul_NbLinks = 1;
    auto* list = Block<OBJ_tdst_NetworkLinks>(1);
    list->p_Entries = entry;
    list->ul_Count = 1;
    e.from->pst_Behaviour->pst_NetworkLinks = list;
    links.push_back(link);
  }
  // Not taken from Block: the world holds this list from here on, and a block in blocks_ would be
  // freed by the fixture as well.
  auto* netList = static_cast<WOR_tdst_NetworkList*>(
      Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), sizeof(WOR_tdst_NetworkList)));
  // Room for a single entry: the array holds 32-bit pointers, four bytes each.
  netList->ppst_Networks = static_cast<P32<WOR_tdst_Network>*>(Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), 4));
  netList->ppst_Networks[0] = net;
  netList->ul_Count = 1;
  world_->pst_Networks = netList;
  // The visited set must exist before the lengths are computed and is freed afterwards. It lets
  // the walk from the root stop when the last link leads back to it.
  WOR_InitLinkVisitedSet();
  WOR_ComputeNetworkLengths(world_);
  WOR_FreeLinkVisitedSet();
  netList->ppst_Networks[0] = nullptr;  // the network is the test's block, not the world's
  EXPECT_FLOAT_EQ(links[0]->f_Length, 5.0f);
  EXPECT_FLOAT_EQ(links[1]->f_Length, 4.0f);
  EXPECT_FLOAT_EQ(links[2]->f_Length, 3.0f);
  EXPECT_EQ(OBJ_FindNetworkLinks(a, net)->dst_Links.get(), links[0]);
  EXPECT_EQ(OBJ_FindNetworkLinks(a, nullptr), nullptr);
  // Links run one way: b leads to c, but the link between a and b belongs to a, so looking for a
  // from b finds nothing.
  EXPECT_EQ(OBJ_FindLinkToWaypoint(OBJ_FindNetworkLinks(b, net), c), links[1]);
  EXPECT_EQ(OBJ_FindLinkToWaypoint(OBJ_FindNetworkLinks(b, net), a), nullptr);
  // The link lists are the fixture's blocks, so the objects let go of them before the world is
  // torn down.
  for (auto* o : {a, b, c}) o->pst_Behaviour->pst_NetworkLinks = nullptr;
}

TEST_F(WorldTables, ResettingLinksRestoresInitialValues) {
  auto* links = Block<OBJ_tdst_NetworkLink>(2);
  // Each current value sits beside a different initial one: 9 with 1 for the word, 7 with 2 for
  // the byte. All numbers differ, so a copy from the wrong field or the wrong link would show.
  links[0] = OBJ_tdst_NetworkLink{9, 1, 0, nullptr, 7, 2, 0};
  links[1] = OBJ_tdst_NetworkLink{8, 3, 0, nullptr, 6, 4, 0};
  auto* entry = Block<OBJ_tdst_NetworkLinkEntry>(1);
  entry->dst_Links = links;
  entry->ul_NbLinks = 2;
  OBJ_tdst_NetworkLinks list{entry, 1};
  OBJ_ResetNetworkLinks(&list);
  EXPECT_EQ(links[0].uw_Value, 1);
  EXPECT_EQ(links[0].uc_Byte, 2);
  EXPECT_EQ(links[1].uw_Value, 3);
  EXPECT_EQ(links[1].uc_Byte, 4);
}

// ---------------------------------------------------------------------------
// World portals.

TEST_F(WorldTables, PortalTakesItsShapeFromTheOwner) {
  OBJ_tdst_GameObject* owner = Object(kBase);
  owner->pst_Matrix->T = {0, 0, 10};
  OBJ_tdst_BV* bv = owner->pst_BV.get();
  bv->st_Max.x = 3.0f;  // the radius word
  // The Y bounds are chosen to differ from the portal's: the checks expect -0.1 and 2 there, not
  // the owner's 0.5 and 1, while X is taken over unchanged.
  bv->st_BoxMin = {-1, 0.5f, -1};
  bv->st_BoxMax = {1, 1.0f, 1};
  OBJ_tdst_GameObject* listener = Object(kBase);
  OBJ_tdst_GameObject* listeners[] = {listener};
  WOR_tdst_Portal portal{};
  EXPECT_EQ(WOR_Portal_Init(&portal, owner, 1, 77, listeners, 1, 3), &portal);
  // The radius is kept squared, 3 * 3 = 9, so nearness can be decided from a squared distance
  // without a root.
  EXPECT_FLOAT_EQ(portal.f_RadiusSqr, 9.0f);
  EXPECT_EQ(portal.st_Position.z, 10.0f);
  EXPECT_EQ(portal.st_Axis.y, 1.0f);  // the owner matrix's second row
  EXPECT_EQ(portal.st_BoxMin.y, -0.1f);
  EXPECT_EQ(portal.st_BoxMax.y, 2.0f);
  EXPECT_EQ(portal.st_BoxMin.x, -1.0f);
  EXPECT_EQ(portal.ul_MessageValue, 77u);
  ASSERT_EQ(portal.ul_NbObjects, 1u);
  EXPECT_EQ(portal.ppst_Objects[0].get(), listener);

  OBJ_tdst_GameObject* walker = Object(kBase);
  // The limit itself is outside: at distance 3 the square is 9, which is not below 9, so the
  // walker is not near. At distance 2 the square is 4 and it is.
  struct Case {
    MATH_tdst_Vector at;
    bool near;
    float sqr;
  } cases[] = {{{0, 0, 10}, true, 0.0f}, {{0, 2, 10}, true, 4.0f}, {{0, 3, 10}, false, 9.0f}, {{4, 0, 10}, false, 16.0f}};
  for (const Case& c : cases) {
    walker->pst_Matrix->T = c.at;
    // The start value cannot be a squared distance, so the check also shows that the result is
    // written when the answer is no.
    float sqr = -1.0f;
    EXPECT_EQ(WOR_Portal_IsNear(&portal, walker, &sqr), c.near);
    EXPECT_FLOAT_EQ(sqr, c.sqr);
  }
  // Behind the portal plane (not in front along the axis): never crossed.
  walker->pst_Matrix->T = {0, -0.5f, 10};
  EXPECT_FALSE(WOR_Portal_IsCrossed(&portal, walker));
  walker->pst_Matrix->T = {0, 0, 10};
  // A walker exactly at the portal's position, with no distance along the axis, does not count as
  // crossing either.
  EXPECT_FALSE(WOR_Portal_IsCrossed(&portal, walker));
  WOR_Portal_Free(&portal);
}

}  // namespace

}  // namespace world_tables_test
