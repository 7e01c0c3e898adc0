// The background world loader on its thread: the hand-off with the main
// thread, lists loaded in slices and merged, switching between lists that
// share worlds, purges, bad lists, the destruction in the middle of a list,
// and the portal check that drives it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <vector>

#include "base/big_fixture.h"
#include "base/clock/engine_clock.h"
#include "base/loader/loader.h"
#include "base/memory/allocator.h"
#include "engine/eng/eng.h"
#include "engine/loading/loader_thread.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"
#include "engine/world/world_manage.h"
#include "gao/gao_writer.h"
#include "world/world_writer.h"

namespace background_loader_test {

namespace {

using bigtool::BigFileBuilder;
using worldtool::World;

constexpr u32 kListA = 0x3E000001;  // worlds 1 and 2
constexpr u32 kListB = 0x3E000002;  // worlds 2 and 3
constexpr u32 kListLong = 0x3E000003;  // worlds 4, 5 and 6, many objects each
constexpr u32 kListBad = 0x3E000004;  // world 1, a missing world, a bad world
constexpr u32 kListNet = 0x3E000005;  // worlds 7 and 8 sharing a network list
constexpr u32 kListNetHalf = 0x3E000006;  // world 8 alone
constexpr u32 kWorld1 = 0x3E000011;
constexpr u32 kWorld2 = 0x3E000012;
constexpr u32 kWorld3 = 0x3E000013;
constexpr u32 kWorld4 = 0x3E000014;
constexpr u32 kWorld5 = 0x3E000015;
constexpr u32 kWorld6 = 0x3E000016;
constexpr u32 kWorld7 = 0x3E000017;
constexpr u32 kWorld8 = 0x3E000018;
constexpr u32 kBadWorld = 0x3E000019;
constexpr u32 kMissingWorld = 0x3E0000FF;
constexpr u32 kObjA = 0x3E000031;
constexpr u32 kObjB = 0x3E000032;
constexpr u32 kObjC = 0x3E000033;
constexpr u32 kObjD = 0x3E000034;
constexpr u32 kNetList = 0x3E000041;
constexpr u32 kNet = 0x3E000042;
constexpr u32 kManyBase = 0x3E100000;
constexpr u32 kManyPerWorld = 120;
constexpr u32 kNone = 0xFFFFFFFFu;

bigtool::Bytes ToBig(const worldtool::Bytes& b) { return bigtool::Bytes(b.begin(), b.end()); }

// Instrumentation of the hand-off: the loader counts the yield points it
// reaches, and notes any it reaches while the main thread says it runs.
std::atomic<u64> g_loaderYields{0};
std::atomic<bool> g_mainRuns{false};
std::atomic<u32> g_overlaps{0};
void CountYield(const char*, i32) {
  g_loaderYields.fetch_add(1);
  if (g_mainRuns.load()) g_overlaps.fetch_add(1);
}

class BackgroundLoader : public bigtest::BigTest {
 protected:
  void SetUp() override {
    BigTest::SetUp();  // background loading on
    WOR_gpst_CurrentWorld = nullptr;
    WOR_gpst_ContainerWorld = nullptr;
    WOR_gpst_DisplayedWorld = nullptr;
    WOR_gb_FirstList = 1;
    WOR_InitWorldTable();
    g_loaderYields = 0;
    g_overlaps = 0;
    g_mainRuns = false;
    cLoader_gpfn_YieldObserver = CountYield;
  }
  void TearDown() override {
    cLoader_gpfn_YieldObserver = nullptr;
    OBJ_gpst_MainActor = nullptr;
    WOR_ForgetPendingPortal();
    LOA_gb_DynamicLoading = 1;
    WOR_CloseAllWorlds();
    WOR_FlushDeferredDeletions(1);
    WOR_FreeListTable();
    BigTest::TearDown();
  }

  static bigtool::Bytes Object(const char* name, float x, u32 identity = OBJ_C_IdentityFlag_BaseObject) {
    gaotool::Gao g;
    g.identity = identity;
    g.name = name;
    g.matrix = gaotool::Matrix::Translation(x, 0, 0);
    return gaotool::WriteGao(g);
  }
  static bigtool::Bytes Wow(u32 objectList, u32 count, const char* name, u32 networks = kNone) {
    worldtool::WowFile w;
    w.objectCount = count;
    w.name = name;
    w.objectListKey = objectList;
    w.networkListKey = networks;
    return ToBig(worldtool::Wow(w));
  }
  static u32 ObjectsOf(u32 world) { return world + 0x100; }

  // Worlds 1 {A, B}, 2 {B, C}, 3 {D}; 4, 5, 6 with many objects; 7 and 8
  // naming one network list.
  BigFileBuilder Level() {
    BigFileBuilder b;
    b.AddFile(kListA, ToBig(worldtool::WorldList({World(kWorld1), World(kWorld2)})));
    b.AddFile(kListB, ToBig(worldtool::WorldList({World(kWorld3), World(kWorld2)})));
    b.AddFile(kListLong, ToBig(worldtool::WorldList({World(kWorld4), World(kWorld5), World(kWorld6)})));
    b.AddFile(kListBad, ToBig(worldtool::WorldList({World(kWorld1), World(kMissingWorld), World(kBadWorld)})));
    b.AddFile(kListNet, ToBig(worldtool::WorldList({World(kWorld7), World(kWorld8)})));
    b.AddFile(kListNetHalf, ToBig(worldtool::WorldList({World(kWorld8)})));
    b.AddFile(kWorld1, Wow(ObjectsOf(kWorld1), 2, "One"));
    b.AddFile(kWorld2, Wow(ObjectsOf(kWorld2), 2, "Two"));
    b.AddFile(kWorld3, Wow(ObjectsOf(kWorld3), 1, "Three"));
    b.AddFile(ObjectsOf(kWorld1), ToBig(worldtool::KeyList({kObjA, kObjB})));
    b.AddFile(ObjectsOf(kWorld2), ToBig(worldtool::KeyList({kObjB, kObjC})));
    b.AddFile(ObjectsOf(kWorld3), ToBig(worldtool::KeyList({kObjD})));
    b.AddFile(kObjA, Object("A", 1));
    b.AddFile(kObjB, Object("B", 2));
    b.AddFile(kObjC, Object("C", 3));
    b.AddFile(kObjD, Object("D", 4));
    u32 next = kManyBase;
    for (u32 w : {kWorld4, kWorld5, kWorld6}) {
      std::vector<u32> keys;
      for (u32 i = 0; i < kManyPerWorld; ++i, ++next) {
        keys.push_back(next);
        b.AddFile(next, Object("Many", 10.0f + static_cast<float>(next - kManyBase)));
      }
      b.AddFile(w, Wow(ObjectsOf(w), kManyPerWorld, "Many"));
      b.AddFile(ObjectsOf(w), ToBig(worldtool::KeyList(keys)));
    }
    worldtool::WowFile bad;
    bad.version = 2;
    b.AddFile(kBadWorld, ToBig(worldtool::Wow(bad)));
    b.AddFile(kWorld7, Wow(ObjectsOf(kWorld7), 1, "Seven", kNetList));
    b.AddFile(kWorld8, Wow(ObjectsOf(kWorld8), 1, "Eight", kNetList));
    b.AddFile(ObjectsOf(kWorld7), ToBig(worldtool::KeyList({kObjA})));
    b.AddFile(ObjectsOf(kWorld8), ToBig(worldtool::KeyList({kObjC})));
    b.AddFile(kNetList, ToBig(worldtool::KeyList({kNet})));
    b.AddFile(kNet, ToBig(worldtool::Network(kObjA, 0)));
    return b;
  }

  // The container with the first list loaded on the main thread.
  WOR_tdst_World* Start(u32 firstList = kListA) {
    Open(Level());
    WOR_LoadFirstWorld(kNone);
    container_ = WOR_GetContainerWorld();
    EXPECT_NE(WOR_gpst_Loader, nullptr);
    WOR_LoadWorldList(0, firstList, 0);
    return container_;
  }

  // Some work of the main thread between two slices: the loader must not
  // reach a yield point meanwhile.
  static void MainWork() {
    g_mainRuns = true;
    const u64 before = g_loaderYields.load();
    const auto end = std::chrono::steady_clock::now() + std::chrono::microseconds(200);
    while (std::chrono::steady_clock::now() < end) {
      void* p = MEM_AllocZeroed(64);
      MEM_Free(p);
    }
    EXPECT_EQ(g_loaderYields.load(), before);
    g_mainRuns = false;
  }

  // Points the loader at a list, as the portal check does, and gives one
  // slice per frame until the list is loaded and merged; the frames.
  static int Preload(u32 list) {
    cLoader* loader = WOR_gpst_Loader;
    loader->ul_RequestedList = list;
    loader->b_RequestYield = 1;
    int frames = 0;
    while (!(loader->IsIdle() && loader->ul_CurrentList == list)) {
      MainWork();
      loader->GiveSlice();
      if (++frames > 100000) {
        ADD_FAILURE() << "the list never finished";
        break;
      }
    }
    return frames;
  }

  static OBJ_tdst_GameObject* Named(WOR_tdst_World* w, float x) {
    for (u32 i = 0; i < WOR_World_ObjectCount(w); ++i) {
      OBJ_tdst_GameObject* o = WOR_World_GetObject(w, i);
      if (o && o->pst_Matrix && o->pst_Matrix->T.x == x) return o;
    }
    return nullptr;
  }
  static bool Ready(OBJ_tdst_GameObject* o) { return (o->ul_StatusFlags & OBJ_C_StatusFlag_Ready) != 0; }

  WOR_tdst_World* container_ = nullptr;
};

// ---------------------------------------------------------------------------
// The hand-off.

TEST_F(BackgroundLoader, WithNothingRequestedASliceReturnsAtOnce) {
  Start();
  cLoader* loader = WOR_gpst_Loader;
  ASSERT_TRUE(loader->IsIdle());
  EXPECT_EQ(loader->ul_RequestedList, loader->ul_CurrentList);
  for (int i = 0; i < 3; ++i) loader->GiveSlice();
  // A resume without work: the loader yields at the top of its loop.
  for (int i = 0; i < 3; ++i) loader->pst_Thread->Resume();
  EXPECT_TRUE(loader->IsIdle());
  EXPECT_EQ(g_loaderYields.load(), 0u);
}

// Over a long load in slices the loader only reaches its yield points while
// the main thread is inside a slice; the main thread's own yields return.
TEST_F(BackgroundLoader, TheTwoThreadsNeverRunAtOnce) {
  Start();
  cLoader* loader = WOR_gpst_Loader;
  loader->ul_RequestedList = kListLong;
  int frames = 0;
  bool sawMidList = false;
  while (!(loader->IsIdle() && loader->ul_CurrentList == kListLong) && frames < 100000) {
    MainWork();
    if (!loader->IsIdle()) {
      sawMidList = true;
      // The main thread's yield: the slice is long over, yet nothing runs.
      cLoader_gll_SliceEnd = 0;
      const u64 before = g_loaderYields.load();
      cLoader::YieldToLoader("Test", 0, 0);
      EXPECT_EQ(g_loaderYields.load(), before);
    }
    loader->GiveSlice();
    ++frames;
  }
  EXPECT_TRUE(sawMidList);
  // The purge alone gives four frames back; the load itself more.
  EXPECT_GT(frames, 5);
  EXPECT_EQ(g_overlaps.load(), 0u);
  EXPECT_GT(g_loaderYields.load(), 3u * kManyPerWorld);
  EXPECT_EQ(loader->ul_MergedList, kListLong);
  EXPECT_EQ(container_->st_AllObjects.l_NbUsed, static_cast<i32>(3 + 3 * kManyPerWorld));
}

// ---------------------------------------------------------------------------
// Lists.

// List B shares world 2 with list A: preloaded in the background and
// switched in, world 2 stays as it was and ready; world 1 stays loaded but
// not ready until the next job purges it.
TEST_F(BackgroundLoader, SwitchingToAListThatSharesAWorldKeepsIt) {
  Start();
  cLoader* loader = WOR_gpst_Loader;
  WOR_tdst_World* one = WOR_WorldOfKey(kWorld1);
  WOR_tdst_World* two = WOR_WorldOfKey(kWorld2);
  ASSERT_TRUE(one && two);
  OBJ_tdst_GameObject* a = Named(container_, 1);
  OBJ_tdst_GameObject* b = Named(container_, 2);
  OBJ_tdst_GameObject* c = Named(container_, 3);
  const u32 generation = WOR_gul_ListGeneration;

  Preload(kListB);
  EXPECT_EQ(WOR_gul_ListGeneration, generation + 1);
  EXPECT_EQ(loader->WorldState(kWorld3), cLoader::kMerged);
  EXPECT_EQ(loader->ActiveSet(), (std::vector<u32>{kWorld1, kWorld2}));
  EXPECT_EQ(loader->PendingSet(), (std::vector<u32>{kWorld2, kWorld3}));
  OBJ_tdst_GameObject* d = Named(container_, 4);
  ASSERT_NE(d, nullptr);
  EXPECT_FALSE(Ready(d));  // merged, not yet in use
  EXPECT_TRUE(Ready(a));

  WOR_gb_ListMerged = 0;
  loader->SwitchTo(kListB, 1);
  EXPECT_EQ(WOR_gb_ListMerged, 1);
  EXPECT_EQ(loader->ActiveSet(), (std::vector<u32>{kWorld2, kWorld3}));
  EXPECT_EQ(WOR_WorldOfKey(kWorld2), two);
  EXPECT_EQ(loader->WorldState(kWorld2), cLoader::kMerged);
  EXPECT_TRUE(Ready(b));
  EXPECT_TRUE(Ready(c));
  EXPECT_TRUE(Ready(d));
  // World 1 left the list in use: kept loaded, its object not ready.
  EXPECT_EQ(WOR_WorldOfKey(kWorld1), one);
  EXPECT_FALSE(Ready(a));

  // The next job (the long list) purges world 1 but keeps the list in use.
  Preload(kListLong);
  EXPECT_EQ(WOR_WorldOfKey(kWorld1), nullptr);
  EXPECT_EQ(loader->WorldState(kWorld1), -1);
  EXPECT_EQ(WOR_WorldOfKey(kWorld2), two);
  EXPECT_EQ(b->l_Refs, 1);
}

// Loaded in the background, merged, used for some frames, purged, and the
// same keys loaded again.
TEST_F(BackgroundLoader, TheWholeLifeOfAListLoadedInTheBackground) {
  Start();
  cLoader* loader = WOR_gpst_Loader;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    Preload(kListB);
    loader->SwitchTo(kListB, 1);
    OBJ_tdst_GameObject* d = Named(container_, 4);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(Ready(d));
    EXPECT_EQ(d->pst_World.get(), WOR_WorldOfKey(kWorld3));
    WOR_gpst_CurrentWorld = container_;
    for (int frame = 0; frame < 5; ++frame) {
      WOR_UpdateWorld(container_);
      loader->GiveSlice();
    }
    // Back to list A, the main thread waiting: world 3 and its object go.
    EXPECT_EQ(WOR_RequestWorldList(kListA), WOR_WorldOfKey(kWorld2));
    EXPECT_EQ(WOR_WorldOfKey(kWorld3), nullptr);
    EXPECT_EQ(Named(container_, 4), nullptr);
    EXPECT_EQ(loader->ActiveSet(), (std::vector<u32>{kWorld1, kWorld2}));
    EXPECT_TRUE(Ready(Named(container_, 1)));
    EXPECT_EQ(container_->st_AllObjects.l_NbUsed, 3);
  }
}

// A list the main thread waits for replaces the one in use: the worlds only
// the old list held are purged at once.
TEST_F(BackgroundLoader, ARequestedListReplacesTheListInUse) {
  Start();
  cLoader* loader = WOR_gpst_Loader;
  WOR_tdst_World* two = WOR_WorldOfKey(kWorld2);
  const u32 generation = WOR_gul_ListGeneration;
  EXPECT_EQ(WOR_RequestWorldList(kListB), two);
  EXPECT_EQ(WOR_gul_ListGeneration, generation + 1);
  EXPECT_TRUE(loader->IsIdle());
  EXPECT_EQ(loader->b_Background, 1);
  EXPECT_EQ(WOR_WorldOfKey(kWorld1), nullptr);
  EXPECT_EQ(WOR_WorldOfKey(kWorld2), two);
  EXPECT_EQ(loader->ActiveSet(), (std::vector<u32>{kWorld2, kWorld3}));
  EXPECT_TRUE(loader->PendingSet().empty());
  EXPECT_EQ(Named(container_, 1), nullptr);
  OBJ_tdst_GameObject* b = Named(container_, 2);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->l_Refs, 1);
  // The list already in use again: nothing is loaded or purged.
  EXPECT_EQ(WOR_RequestWorldList(kListB), two);
  EXPECT_EQ(loader->ActiveSet(), (std::vector<u32>{kWorld2, kWorld3}));
  EXPECT_NE(WOR_WorldOfKey(kWorld3), nullptr);
  EXPECT_TRUE(Ready(Named(container_, 4)));
  EXPECT_EQ(container_->st_AllObjects.l_NbUsed, 3);
}

// A missing world and a world that fails to load are skipped: no state, not
// merged, the loaded worlds intact, and the next job runs as usual.
TEST_F(BackgroundLoader, MissingAndBadWorldsAreSkipped) {
  Start(kListB);
  cLoader* loader = WOR_gpst_Loader;
  Preload(kListBad);
  EXPECT_NE(WOR_WorldOfKey(kWorld1), nullptr);
  EXPECT_EQ(loader->WorldState(kMissingWorld), -1);
  EXPECT_EQ(loader->WorldState(kBadWorld), -1);
  EXPECT_NE(WOR_WorldOfKey(kWorld2), nullptr);
  EXPECT_NE(WOR_WorldOfKey(kWorld3), nullptr);
  loader->SwitchTo(kListBad, 1);
  Preload(kListA);
  loader->SwitchTo(kListA, 1);
  EXPECT_NE(WOR_WorldOfKey(kWorld1), nullptr);
  EXPECT_NE(WOR_WorldOfKey(kWorld2), nullptr);
}

// Destroying the loader in the middle of a list lets the list finish, then
// purges every loaded world.
TEST_F(BackgroundLoader, ADestroyInTheMiddleOfAListFinishesItFirst) {
  Start();
  cLoader* loader = WOR_gpst_Loader;
  loader->ul_RequestedList = kListLong;
  for (int i = 0; i < 100000 && loader->IsIdle(); ++i) loader->GiveSlice();
  loader->GiveSlice();
  ASSERT_FALSE(loader->IsIdle());
  const u32 generation = WOR_gul_ListGeneration;
  WOR_DestroyLoader();
  EXPECT_EQ(WOR_gpst_Loader, nullptr);
  EXPECT_EQ(WOR_gul_ListGeneration, generation + 1);  // the list was merged
  for (u32 w : {kWorld1, kWorld2, kWorld4, kWorld5, kWorld6}) EXPECT_EQ(WOR_WorldOfKey(w), nullptr) << std::hex << w;
  EXPECT_EQ(container_->st_AllObjects.l_NbUsed, 0);
}

// ---------------------------------------------------------------------------
// Faults of the world loading that the loader's purges reach.

// Two worlds naming one network list share it, and the list lives until
// the last of them is freed.
TEST_F(BackgroundLoader, TwoWorldsSharingANetworkListEachHoldIt) {
  Start(kListNet);
  WOR_tdst_World* seven = WOR_WorldOfKey(kWorld7);
  WOR_tdst_World* eight = WOR_WorldOfKey(kWorld8);
  ASSERT_TRUE(seven && eight);
  WOR_tdst_NetworkList* list = eight->pst_Networks.get();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(seven->pst_Networks.get(), list);
  EXPECT_EQ(list->ul_RefCount, 2u);
  // World 7 purged: the list stays registered for world 8.
  EXPECT_EQ(WOR_RequestWorldList(kListNetHalf), eight);
  EXPECT_EQ(WOR_WorldOfKey(kWorld7), nullptr);
  EXPECT_EQ(LOA_PosToAddress(BIG_KeyToPos(kNetList)), list);
  EXPECT_EQ(list->ul_RefCount, 1u);
  // And both freed: the next load reads it anew.
  WOR_RequestWorldList(kListA);
  EXPECT_EQ(LOA_PosToAddress(BIG_KeyToPos(kNetList)), LOA_NoAddress());
  WOR_RequestWorldList(kListNet);
  ASSERT_NE(WOR_WorldOfKey(kWorld7), nullptr);
  EXPECT_EQ(WOR_WorldOfKey(kWorld7)->pst_Networks->ul_RefCount, 2u);
}

// A world key naming a file loaded as another kind of record is no world.
TEST_F(BackgroundLoader, AKeyLoadedAsAnotherKindIsNoWorld) {
  Start();
  ASSERT_NE(LOA_PosToAddress(BIG_KeyToPos(kObjA)), LOA_NoAddress());
  EXPECT_EQ(WOR_WorldOfKey(kObjA), nullptr);
  EXPECT_EQ(WOR_World_Load(kObjA, nullptr, false), nullptr);
  EXPECT_NE(WOR_WorldOfKey(kWorld1), nullptr);
}

// ---------------------------------------------------------------------------
// The portal check with the loader.

class PortalLoading : public BackgroundLoader {
 protected:
  // A portal of world 1 toward list B (word A: world 3, word B: 1), owned by
  // object A; the hero is object B. The point tests answer from near_ and
  // crossed_.
  WOR_tdst_Portal* Setup(u32 destination = kWorld3) {
    Start();
    hero_ = Named(container_, 2);
    OBJ_tdst_GameObject* owner = Named(container_, 1);
    hero_->pst_World = WOR_WorldOfKey(kWorld1);
    OBJ_gpst_MainActor = hero_;
    WOR_gpfn_PortalIsNear = [](WOR_tdst_Portal*, OBJ_tdst_GameObject*, float* d) {
      if (d) *d = 1.0f;
      return s_near;
    };
    WOR_gpfn_PortalIsCrossed = [](WOR_tdst_Portal*, OBJ_tdst_GameObject*) { return s_crossed; };
    s_near = s_crossed = false;
    TIM_gb_ReuseFrameTime = 0;
    return WOR_AddPortal(owner, destination, kListB, nullptr, 0, 1);
  }
  void TearDown() override {
    WOR_gpfn_PortalIsNear = WOR_Portal_IsNear;
    WOR_gpfn_PortalIsCrossed = WOR_Portal_IsCrossed;
    TIM_gb_ReuseFrameTime = 0;
    BackgroundLoader::TearDown();
  }
  static inline bool s_near = false;
  static inline bool s_crossed = false;
  OBJ_tdst_GameObject* hero_ = nullptr;
};

// Near the portal the loader prepares its list a slice per frame; crossing
// it switches to the list and moves the hero into the destination world.
TEST_F(PortalLoading, NearingAndCrossingAPortalLoadsAndSwitches) {
  WOR_tdst_Portal* portal = Setup();
  cLoader* loader = WOR_gpst_Loader;
  s_near = true;
  int frames = 0;
  do {
    MainWork();
    WOR_CheckPortals(hero_, 1);
    EXPECT_EQ(WOR_gpst_PendingPortal, portal);
    ++frames;
  } while (!(loader->IsIdle() && loader->ul_CurrentList == kListB) && frames < 100000);
  EXPECT_EQ(loader->ul_RequestedList, kListB);
  EXPECT_EQ(loader->b_RequestYield, 1);
  EXPECT_GT(frames, 4);
  EXPECT_EQ(g_overlaps.load(), 0u);
  EXPECT_EQ(loader->ul_MergedList, kListB);
  EXPECT_EQ(hero_->pst_World.get(), WOR_WorldOfKey(kWorld1));
  EXPECT_EQ(TIM_gb_ReuseFrameTime, 0);

  s_crossed = true;
  WOR_CheckPortals(hero_, 1);
  EXPECT_EQ(WOR_gpst_PendingPortal, nullptr);
  EXPECT_EQ(TIM_gb_ReuseFrameTime, 1);
  EXPECT_EQ(loader->ActiveSet(), (std::vector<u32>{kWorld2, kWorld3}));
  EXPECT_EQ(hero_->pst_World.get(), WOR_WorldOfKey(kWorld3));
}

// Crossing at once (no frame near it before): the list is loaded while the
// main thread waits, then switched in.
TEST_F(PortalLoading, CrossingAtOnceLoadsTheListWhileTheMainThreadWaits) {
  Setup();
  s_near = s_crossed = true;
  WOR_CheckPortals(hero_, 1);
  EXPECT_EQ(WOR_gpst_Loader->ul_MergedList, kListB);
  EXPECT_EQ(WOR_gpst_Loader->ActiveSet(), (std::vector<u32>{kWorld2, kWorld3}));
  EXPECT_EQ(hero_->pst_World.get(), WOR_WorldOfKey(kWorld3));
}

// A destination key that names a loaded object, not a world: the hero stays.
TEST_F(PortalLoading, ADestinationOfAnotherKindLeavesTheHeroInItsWorld) {
  Setup(kObjC);
  s_near = s_crossed = true;
  WOR_tdst_World* before = hero_->pst_World.get();
  WOR_CheckPortals(hero_, 1);
  EXPECT_EQ(WOR_gpst_Loader->ul_MergedList, kListB);
  EXPECT_EQ(hero_->pst_World.get(), before);
}

// A destination world that the list does not hold: requested, the hero
// stays in its world.
TEST_F(PortalLoading, ADestinationNotLoadedLeavesTheHeroInItsWorld) {
  Setup(kWorld6);
  s_near = s_crossed = true;
  WOR_tdst_World* before = hero_->pst_World.get();
  WOR_CheckPortals(hero_, 1);
  EXPECT_EQ(WOR_gpst_Loader->ul_MergedList, kListB);
  EXPECT_EQ(hero_->pst_World.get(), before);
}

}  // namespace

}  // namespace background_loader_test
