// World lists and world management: expansion of list files, the first
// list loaded into the container world, a second list replacing it, the
// world-list table, closing all worlds, the deferred release of removed
// objects' visuals and world resets.
#include <gtest/gtest.h>

#include <vector>

#include "base/big_fixture.h"
#include "base/bigfile/bigfile.h"
#include "base/loader/loader.h"
#include "base/loader/loa_memory.h"
#include "base/memory/allocator.h"
#include "engine/eng/eng.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"
#include "engine/world/world_manage.h"
#include "gao/gao_writer.h"
#include "gfx/gdi/gdi.h"
#include "world/world_writer.h"

namespace world_list_test {

namespace {

using bigtool::BigFileBuilder;
using worldtool::List;
using worldtool::World;

constexpr u32 kListA = 0x3E000001;
constexpr u32 kListB = 0x3E000002;
constexpr u32 kListC = 0x3E000003;
constexpr u32 kWorld1 = 0x3E000011;
constexpr u32 kWorld2 = 0x3E000012;
constexpr u32 kWorld3 = 0x3E000013;
constexpr u32 kObjects1 = 0x3E000021;
constexpr u32 kObjects2 = 0x3E000022;
constexpr u32 kObjects3 = 0x3E000023;
constexpr u32 kObjA = 0x3E000031;
constexpr u32 kObjB = 0x3E000032;
constexpr u32 kObjC = 0x3E000033;
constexpr u32 kObjD = 0x3E000034;
constexpr u32 kNone = 0xFFFFFFFFu;

bigtool::Bytes ToBig(const worldtool::Bytes& b) { return bigtool::Bytes(b.begin(), b.end()); }

class WorldList : public bigtest::BigTest {
 protected:
  void SetUp() override {
    BigTest::SetUp();
    // Lists and worlds read from their own entries (no prepared streams).
    LOA_gb_DynamicLoading = 0;
    WOR_gpst_CurrentWorld = nullptr;
    WOR_gpst_ContainerWorld = nullptr;
    WOR_gpst_DisplayedWorld = nullptr;
    WOR_gb_FirstList = 1;
    WOR_InitWorldTable();
  }
  void TearDown() override {
    // Background loading on: closing the container removes its objects.
    LOA_gb_DynamicLoading = 1;
    WOR_CloseAllWorlds();
    for (OBJ_tdst_GameObject* o : loose_) OBJ_GameObject_Remove(o, 0);
    WOR_FlushDeferredDeletions(1);
    WOR_FreeListTable();
    BigTest::TearDown();
  }

  static bigtool::Bytes Object(const char* name, float x) {
    gaotool::Gao g;
    g.identity = OBJ_C_IdentityFlag_BaseObject;
    g.name = name;
    g.matrix = gaotool::Matrix::Translation(x, 0, 0);
    return gaotool::WriteGao(g);
  }
  static bigtool::Bytes Wow(u32 objectList, u32 count, const char* name) {
    worldtool::WowFile w;
    w.objectCount = count;
    w.name = name;
    w.objectListKey = objectList;
    return ToBig(worldtool::Wow(w));
  }
  // Worlds 1 {A, B}, 2 {B, C} and 3 {D}; list A = {1, 2}, list B = {2, 3}.
  BigFileBuilder Level() {
    BigFileBuilder b;
    b.AddFile(kListA, ToBig(worldtool::WorldList({World(kWorld1), World(kWorld2)})));
    b.AddFile(kListB, ToBig(worldtool::WorldList({World(kWorld3), World(kWorld2)})));
    b.AddFile(kWorld1, Wow(kObjects1, 2, "One"));
    b.AddFile(kWorld2, Wow(kObjects2, 2, "Two"));
    b.AddFile(kWorld3, Wow(kObjects3, 1, "Three"));
    b.AddFile(kObjects1, ToBig(worldtool::KeyList({kObjA, kObjB})));
    b.AddFile(kObjects2, ToBig(worldtool::KeyList({kObjB, kObjC})));
    b.AddFile(kObjects3, ToBig(worldtool::KeyList({kObjD})));
    b.AddFile(kObjA, Object("A", 1));
    b.AddFile(kObjB, Object("B", 2));
    b.AddFile(kObjC, Object("C", 3));
    b.AddFile(kObjD, Object("D", 4));
    return b;
  }
  // Objects A, B, C and D stand at x = 1, 2, 3 and 4.
  static OBJ_tdst_GameObject* Named(WOR_tdst_World* w, const char* name) {
    const float x = static_cast<float>(name[0] - 'A' + 1);
    for (u32 i = 0; i < WOR_World_ObjectCount(w); ++i) {
      OBJ_tdst_GameObject* o = WOR_World_GetObject(w, i);
      if (o && o->pst_Matrix && o->pst_Matrix->T.x == x) return o;
    }
    return nullptr;
  }
  static bool InTable(TAB_tdst_Table* t, OBJ_tdst_GameObject* o) {
    return t->pul_Base && TAB_KeyTable_Find(t, plat::PtrToWord(o)) != nullptr;
  }

  std::vector<OBJ_tdst_GameObject*> loose_;
};

// ---------------------------------------------------------------------------
// Expansion.

struct ExpandCase {
  const char* what;
  std::vector<std::pair<u32, std::vector<worldtool::ListEntry>>> lists;
  std::vector<u32> keys;
  u32 start;
};

TEST_F(WorldList, ExpansionCollectsWorldsAndPicksTheStartWorld) {
  const ExpandCase cases[] = {
      {"worlds only: the last one starts", {{kListA, {World(3), World(1), World(2)}}}, {1, 2, 3}, 2},
      {"a nested list last: its last world starts",
       {{kListA, {World(5), List(kListB)}}, {kListB, {World(7), World(6)}}},
       {5, 6, 7},
       6},
      {"a world after the nested list starts",
       {{kListA, {List(kListB), World(9)}}, {kListB, {World(8)}}},
       {8, 9},
       9},
      {"a list naming itself does not recurse", {{kListA, {World(4), List(kListA)}}}, {4}, 4},
      {"duplicates once, other tags ignored",
       {{kListA, {World(2), {0x77, ".gao"}, World(2), List(kListB)}}, {kListB, {World(2), World(1)}}},
       {1, 2},
       1},
      {"lists naming each other stop at the cycle",
       {{kListA, {World(1), List(kListB)}}, {kListB, {World(2), List(kListA)}}},
       {1, 2},
       kNone},
      {"an empty list", {{kListA, {}}}, {}, kNone},
  };
  for (const ExpandCase& c : cases) {
    SCOPED_TRACE(c.what);
    BigFileBuilder b;
    for (const auto& [key, entries] : c.lists) b.AddFile(key, ToBig(worldtool::WorldList(entries)));
    Open(b);
    std::vector<u32> set;
    EXPECT_EQ(WOR_ExpandWorldList(kListA, &set, 0), c.start);
    EXPECT_EQ(set, c.keys);
    BIG_Close();
  }
}

// Forty lists, each naming the next one twice, the last naming one world:
// every list is read once (read again for each naming, the last would be
// read 2^39 times).
TEST_F(WorldList, AListNamedAgainIsNotReadAgain) {
  BigFileBuilder b;
  constexpr u32 kDepth = 40;
  for (u32 i = 0; i < kDepth; ++i) {
    const u32 key = kListA + 0x100 + i;
    if (i + 1 < kDepth)
      b.AddFile(key, ToBig(worldtool::WorldList({List(key + 1), List(key + 1)})));
    else
      b.AddFile(key, ToBig(worldtool::WorldList({World(5)})));
  }
  Open(b);
  std::vector<u32> set;
  EXPECT_EQ(WOR_ExpandWorldList(kListA + 0x100, &set, 0), World(5).key);
  EXPECT_EQ(set, std::vector<u32>{World(5).key});
  BIG_Close();
}

// A list file written by hand: entries of {key, tag}, a trailing remainder
// shorter than an entry is ignored.
TEST_F(WorldList, HandWrittenListFile) {
  const bigtool::Bytes file = {
      0x11, 0x00, 0x00, 0x3E, '.', 'w', 'o', 'w',  // world 0x3E000011
      0x22, 0x00, 0x00, 0x3E, '.', 'W', 'O', 'W',  // upper case: not a world
      0x33, 0x00, 0x00, 0x3E, '.', 'w', 'o', 'w',  // world 0x3E000033
      0x44, 0x00, 0x00,                            // remainder
  };
  BigFileBuilder b;
  b.AddFile(kListA, file);
  Open(b);
  std::vector<u32> set;
  EXPECT_EQ(WOR_ExpandWorldList(kListA, &set, 0), 0x3E000033u);
  EXPECT_EQ(set, (std::vector<u32>{0x3E000011u, 0x3E000033u}));
}

TEST_F(WorldList, UnknownListKeyStops) {
  BigFileBuilder b;
  b.AddFile(kListA, ToBig(worldtool::WorldList({List(kListC)})));
  Open(b);
  std::vector<u32> set;
  EXPECT_EXIT(WOR_ExpandWorldList(kListA, &set, 0), testing::ExitedWithCode(255), "");
}

// ---------------------------------------------------------------------------
// Loading lists into the container.

TEST_F(WorldList, FirstListLoadsIntoTheContainer) {
  Open(Level());
  WOR_LoadFirstWorld(kNone);
  WOR_tdst_World* container = WOR_GetContainerWorld();
  ASSERT_NE(container, nullptr);
  EXPECT_STREQ(container->sz_Name, ("SuperWorld " + std::to_string(WOR_gul_ContainerCounter - 1)).c_str());
  EXPECT_EQ(WOR_GetWorldIndex(container), 0);
  EXPECT_EQ(WOR_gc_PendingWorld, 254);

  ASSERT_EQ(WOR_LoadWorldList(0, kListA, 0), container);
  EXPECT_EQ(WOR_gb_FirstList, 0);
  EXPECT_EQ(WOR_gul_LastWorld, kWorld2);
  EXPECT_EQ(*WOR_gdul_LoadedWorlds, (std::vector<u32>{kWorld1, kWorld2}));
  EXPECT_EQ(WOR_gpst_CurrentWorld, container);
  EXPECT_EQ(WOR_gpst_DisplayedWorld, container);
  // Three objects, B once although both worlds list it.
  ASSERT_EQ(container->st_AllObjects.l_NbUsed, 3);
  OBJ_tdst_GameObject* a = Named(container, "A");
  OBJ_tdst_GameObject* bObj = Named(container, "B");
  OBJ_tdst_GameObject* c = Named(container, "C");
  ASSERT_TRUE(a && bObj && c);
  EXPECT_EQ(a->l_Refs, 1);
  EXPECT_EQ(bObj->l_Refs, 2);
  EXPECT_EQ(c->l_Refs, 1);
  WOR_tdst_World* one = WOR_WorldOfKey(kWorld1);
  WOR_tdst_World* two = WOR_WorldOfKey(kWorld2);
  ASSERT_TRUE(one && two);
  EXPECT_STREQ(two->sz_Name, "Two");
  EXPECT_EQ(a->pst_World.get(), one);
  EXPECT_EQ(c->pst_World.get(), two);
  for (OBJ_tdst_GameObject* o : {a, bObj, c}) {
    EXPECT_TRUE(InTable(&container->st_ActiveObjects, o));
    EXPECT_TRUE(o->ul_StatusFlags & OBJ_C_StatusFlag_Ready);
  }
  EXPECT_EQ(c->pst_Matrix->T.x, 3.0f);
}

TEST_F(WorldList, SecondListReplacesTheFirst) {
  Open(Level());
  WOR_LoadFirstWorld(kNone);
  WOR_tdst_World* container = WOR_GetContainerWorld();
  WOR_LoadWorldList(0, kListA, 0);
  OBJ_tdst_GameObject* a = Named(container, "A");
  OBJ_tdst_GameObject* bObj = Named(container, "B");
  WOR_tdst_World* two = WOR_WorldOfKey(kWorld2);
  const u32 generation = WOR_gul_ListGeneration;

  // Without a loader object, the request loads on the main thread.
  EXPECT_EQ(WOR_RequestWorldList(kListB), two);
  EXPECT_EQ(WOR_gul_ListGeneration, generation + 1);
  EXPECT_EQ(WOR_gul_LastWorld, kWorld2);
  EXPECT_EQ(*WOR_gdul_LoadedWorlds, (std::vector<u32>{kWorld2, kWorld3}));
  EXPECT_EQ(WOR_WorldOfKey(kWorld1), nullptr);
  // World 2 stayed as it was: not reloaded.
  EXPECT_EQ(WOR_WorldOfKey(kWorld2), two);
  // A left the container; B stays, now held by world 2 only; D came in.
  EXPECT_FALSE(InTable(&container->st_AllObjects, a));
  EXPECT_FALSE(InTable(&container->st_ActiveObjects, a));
  EXPECT_EQ(a->l_Refs, 0);
  EXPECT_EQ(a->uc_Marks & OBJ_C_Mark_Merging, 0);
  loose_.push_back(a);  // with background loading off, freeing world 1 leaves it
  EXPECT_TRUE(InTable(&container->st_ActiveObjects, bObj));
  EXPECT_EQ(bObj->l_Refs, 1);
  OBJ_tdst_GameObject* d = Named(container, "D");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->l_Refs, 1);
  EXPECT_EQ(container->st_AllObjects.l_NbUsed, 3);

  // The same list again: nothing removed or loaded.
  WOR_RequestWorldList(kListB);
  EXPECT_EQ(*WOR_gdul_LoadedWorlds, (std::vector<u32>{kWorld2, kWorld3}));
  EXPECT_EQ(bObj->l_Refs, 1);
  EXPECT_EQ(container->st_AllObjects.l_NbUsed, 3);
}

// A world key that the bigfile does not hold is skipped, as is a world
// whose file does not load.
TEST_F(WorldList, MissingAndBadWorldsAreNotMerged) {
  BigFileBuilder b = Level();
  constexpr u32 kBadWorld = 0x3E000019;
  b.AddFile(kListC, ToBig(worldtool::WorldList({World(kWorld1), World(0x3E0000FF), World(kBadWorld)})));
  worldtool::WowFile bad;
  bad.version = 2;
  b.AddFile(kBadWorld, ToBig(worldtool::Wow(bad)));
  Open(b);
  WOR_LoadFirstWorld(kNone);
  WOR_tdst_World* container = WOR_GetContainerWorld();
  WOR_LoadWorldList(0, kListC, 0);
  EXPECT_EQ(*WOR_gdul_LoadedWorlds, (std::vector<u32>{kWorld1}));
  EXPECT_EQ(container->st_AllObjects.l_NbUsed, 2);
  EXPECT_EQ(WOR_gul_CurrentTextKey, kNone);
}

TEST_F(WorldList, ClosingAllWorldsFreesTheContainerAndItsObjects) {
  Open(Level());
  WOR_LoadFirstWorld(kNone);
  WOR_LoadWorldList(0, kListA, 0);
  WOR_tdst_World* container = WOR_GetContainerWorld();
  ASSERT_EQ(WOR_gpst_DisplayedWorld, container);
  GDI_tdst_DisplayData display{};
  display.pst_World = container;
  GDI_gpst_MainDisplayData = &display;
  LOA_gb_DynamicLoading = 1;
  WOR_CloseAllWorlds();
  GDI_gpst_MainDisplayData = nullptr;
  EXPECT_EQ(WOR_gpst_DisplayedWorld, nullptr);
  EXPECT_EQ(display.pst_World, nullptr);
  EXPECT_EQ(WOR_GetContainerWorld(), nullptr);
  EXPECT_EQ(WOR_gpst_CurrentWorld, nullptr);
  EXPECT_EQ(WOR_gdul_LoadedWorlds, nullptr);
  EXPECT_EQ(WOR_gc_PendingWorld, 254);
  EXPECT_EQ(WOR_gst_WorldTable.pul_Base.get(), nullptr);
}

// The game closed and its first world loaded again, as the game runs it
// (background loading on): the first run's objects are gone and forgotten,
// so the list loaded again brings fresh ones from the data, merged into the
// new container. With background loading off, closing leaves them loaded.
TEST_F(WorldList, AClosedWorldLoadedAgainGetsFreshObjects) {
  Open(Level());
  WOR_LoadFirstWorld(kNone);
  WOR_LoadWorldList(0, kListA, 0);
  OBJ_tdst_GameObject* a = Named(WOR_GetContainerWorld(), "A");
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(LOA_PosToAddress(BIG_KeyToPos(kObjA)), a);
  a->pst_Matrix->T.y = 5.0f;  // moved during the first run

  LOA_gb_DynamicLoading = 1;
  WOR_CloseAllWorlds();
  LOA_gb_DynamicLoading = 0;
  WOR_FlushDeferredDeletions(1);
  EXPECT_EQ(LOA_PosToAddress(BIG_KeyToPos(kObjA)), LOA_NoAddress());
  EXPECT_EQ(LOA_PosToAddress(BIG_KeyToPos(kWorld1)), LOA_NoAddress());

  WOR_gb_FirstList = 1;
  WOR_LoadFirstWorld(kNone);
  WOR_tdst_World* container = WOR_GetContainerWorld();
  ASSERT_EQ(WOR_LoadWorldList(0, kListA, 0), container);
  ASSERT_EQ(container->st_AllObjects.l_NbUsed, 3);
  for (const char* name : {"A", "B", "C"}) {
    OBJ_tdst_GameObject* o = Named(container, name);
    ASSERT_NE(o, nullptr) << name;
    EXPECT_TRUE(InTable(&container->st_ActiveObjects, o)) << name;
    EXPECT_TRUE(o->ul_StatusFlags & OBJ_C_StatusFlag_Ready) << name;
    EXPECT_EQ(o->pst_Matrix->T.y, 0.0f) << name;
  }
  OBJ_tdst_GameObject* fresh = Named(container, "A");
  EXPECT_EQ(LOA_PosToAddress(BIG_KeyToPos(kObjA)), fresh);
  EXPECT_EQ(fresh->l_Refs, 1);
  EXPECT_EQ(Named(container, "B")->l_Refs, 2);
}

// ---------------------------------------------------------------------------
// The world-list table.

TEST_F(WorldList, ListTableFromTheBigfile) {
  BigFileBuilder b;
  b.AddFile(worldtool::kListTableKey,
            ToBig(worldtool::ListTable({{kListB, {kWorld3, kWorld2}}, {kListA, {kWorld1}}, {kListC, {}}})));
  Open(b);  // opening the bigfile reads the table
  WOR_tdst_ListRecord* r = WOR_GetListWorlds(kListB);
  ASSERT_NE(reinterpret_cast<uintptr_t>(r), uintptr_t{kNone});
  ASSERT_EQ(r->ul_Count, 2u);
  EXPECT_EQ(r->pul_Keys.get()[0], kWorld3);
  EXPECT_EQ(r->pul_Keys.get()[1], kWorld2);
  EXPECT_EQ(WOR_GetListWorlds(kListA)->ul_Count, 1u);
  EXPECT_EQ(WOR_GetListWorlds(kListC)->ul_Count, 0u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(WOR_GetListWorlds(0x1234)), uintptr_t{kNone});
}

TEST_F(WorldList, ListTableWithCountsBeyondTheFileIsCut) {
  const struct {
    const char* what;
    bigtool::Bytes file;
    i32 lists;
  } cases[] = {
      {"list count beyond the file", {0xFF, 0xFF, 0xFF, 0x0F, 1, 0, 0, 0, 0, 0, 0, 0}, 0},
      // One list of one world, then a list claiming 100 worlds.
      {"world count beyond the file",
       {2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 9, 0, 0, 0, 2, 0, 0, 0, 100, 0, 0, 0, 7, 0, 0, 0},
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    BigFileBuilder b;
    b.AddFile(worldtool::kListTableKey, c.file);
    Open(b);
    EXPECT_EQ(WOR_gst_ListTable.i_Count, c.lists);
    BIG_Close();
  }
  EXPECT_EQ(WOR_GetListWorlds(1)->pul_Keys.get()[0], 9u);
}

TEST_F(WorldList, WithoutTheTableEntryTheTableIsEmpty) {
  Open(Level());
  EXPECT_NE(WOR_gst_ListTable.dst_Pairs, nullptr);
  EXPECT_EQ(WOR_gst_ListTable.i_Count, 0);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(WOR_GetListWorlds(kListA)), uintptr_t{kNone});
}

// ---------------------------------------------------------------------------
// The world table.

TEST_F(WorldList, WorldTableIndexAndActiveWorlds) {
  WOR_tdst_World* first = WOR_CreateContainerWorld();
  WOR_tdst_World* second = WOR_World_New();
  WOR_World_Init(second, 4, false);
  TAB_KeyTable_Add(&WOR_gst_WorldTable, plat::PtrToWord(second), 1);
  EXPECT_EQ(WOR_GetWorldIndex(first), 0);
  EXPECT_EQ(WOR_GetWorldIndex(second), 1);
  EXPECT_EQ(WOR_GetWorldIndex(nullptr), -1);
  EXPECT_EQ(WOR_GetNextActiveWorld(0), second);  // the container is not active
  EXPECT_EQ(WOR_GetNextActiveWorld(2), nullptr);
  WOR_RemoveFromWorldTable(second);
  EXPECT_EQ(WOR_GetWorldIndex(second), -1);
  WOR_FreeWorld(second);
  WOR_SetContainerWorld(first);
}

}  // namespace

}  // namespace world_list_test
