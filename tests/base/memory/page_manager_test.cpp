/*
 * Checks how page runs are cut from regions of whole 64 KB units, how the page table records their
 * state and owner, and how a region is released with its last run. The fixture gives each test a
 * manager of its own, so its counts start from zero; the shared manager appears only where owner
 * lookups are tested. The last test replays one fixed sequence of takes and frees under both VM
 * settings and compares the books after each step.
 */
#include "base/memory/page_manager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "null_allocator.h"
#include "platform/vm.h"

namespace page_manager_test {

namespace {

using mem::PageEntry;

// The result is a snapshot. It goes stale with the next take or free, so the tests read it again
// after each change.
std::vector<PageManager::MetapageInfo> Regions(PageManager& pm) {
  std::vector<PageManager::MetapageInfo> out;
  pm.VisitMetapages([&](const PageManager::MetapageInfo& m) { out.push_back(m); });
  return out;
}

// A page manager of the test's own (its own page table over the region).
class PageManagerTest : public testing::Test {
 protected:
  PageManager pm_;
  NullAllocator owner_;
};

TEST_F(PageManagerTest, PageTableCoversTheRegionAndMarksItself) {
  EXPECT_EQ(pm_.TableBase(), plat::VmRegionBegin());
  EXPECT_EQ(pm_.TableEnd(), plat::VmRegionEnd());
  const PageEntry* e = pm_.Entry(pm_.Table());
  ASSERT_NE(e, nullptr);
  // The table lies inside the region it describes. Its own pages have a state but no owner, so an
  // owner lookup on them finds nothing.
  EXPECT_EQ(e->State(), mem::kPagePageTable);
  EXPECT_EQ(e->owner, 0u);
  // The end is exclusive: the first address past the region has no entry.
  EXPECT_EQ(pm_.Entry(reinterpret_cast<void*>(plat::VmRegionEnd())), nullptr);
  int local = 0;
  EXPECT_EQ(pm_.Entry(&local), nullptr);
}

TEST_F(PageManagerTest, FirstPageCommitsOneRegion) {
  u8* p = pm_.AllocatePages(&owner_, 1);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 4096, 0u);
  // One page costs a whole 64 KB region: 16 pages of 4096 bytes, of which 15 stay free.
  EXPECT_EQ(pm_.ReservedBytes(), 0x10000u);
  auto regions = Regions(pm_);
  ASSERT_EQ(regions.size(), 1u);
  EXPECT_EQ(regions[0].firstPage, p);
  EXPECT_EQ(regions[0].pages, 16u);
  EXPECT_EQ(regions[0].used, 1u);
  EXPECT_EQ(regions[0].largestFree, 15u);
  const PageEntry* e = pm_.Entry(p);
  EXPECT_EQ(e->owner, owner_.OwnerWord());
  EXPECT_EQ(e->State(), mem::kPageInUse);
  // An address inside a page leads back to the start of its run.
  EXPECT_EQ(pm_.RunStart(p + 100), p);
  EXPECT_EQ(pm_.Entry(p + 4096)->State(), mem::kPageCommittedFree);
  pm_.FreePages(&owner_, p, 1);
}

TEST_F(PageManagerTest, RegionSizesRoundUpTo64K) {
  struct Case {
    u32 pages, regionPages;
  } cases[] = {{1, 16}, {16, 16}, {17, 32}, {20, 32}, {33, 48}};
  for (const auto& c : cases) {
    u8* p = pm_.AllocatePages(&owner_, c.pages);
    ASSERT_NE(p, nullptr);
    auto regions = Regions(pm_);
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_EQ(regions[0].pages, c.regionPages) << c.pages;
    EXPECT_EQ(pm_.ReservedBytes(), c.regionPages * 4096u);
    for (u32 i = 0; i < c.pages; ++i) EXPECT_EQ(pm_.RunStart(p + i * 4096), p);
    // Without this free, the next case could be served from leftover pages and the count of one
    // region would not hold.
    pm_.FreePages(&owner_, p, c.pages);
    EXPECT_EQ(pm_.ReservedBytes(), 0u);
  }
}

TEST_F(PageManagerTest, RunsShareRegionsAndTheLastFreeReleases) {
  u8* a = pm_.AllocatePages(&owner_, 10);
  u8* b = pm_.AllocatePages(&owner_, 6);  // fills the region: it becomes full
  ASSERT_TRUE(a && b);
  auto regions = Regions(pm_);
  ASSERT_EQ(regions.size(), 1u);
  EXPECT_TRUE(regions[0].full);
  u32 firstCreation = regions[0].creation;
  u8* c = pm_.AllocatePages(&owner_, 1);  // a second region
  regions = Regions(pm_);
  ASSERT_EQ(regions.size(), 2u);
  // 10 + 6 + 1 pages. This is also the peak checked at the end, as later takes never bring the
  // total this high again.
  EXPECT_EQ(pm_.UsedPages(), 17u);
  EXPECT_EQ(pm_.Allocations(), 3u);
  pm_.FreePages(&owner_, a, 10);  // back to available
  regions = Regions(pm_);
  ASSERT_EQ(regions.size(), 2u);
  EXPECT_FALSE(regions[0].full);
  // The oldest region serves first.
  u8* d = pm_.AllocatePages(&owner_, 2);
  EXPECT_EQ(d, a);
  pm_.FreePages(&owner_, d, 2);
  // The first run began at the region's first page, so its address serves as the region's after
  // the run itself is gone.
  u8* region = a;
  pm_.FreePages(&owner_, b, 6);  // last page of the first region
  for (u32 i = 0; i < 16; ++i) {
    EXPECT_EQ(pm_.Entry(region + i * 4096)->State(), mem::kPageNeverReserved);
    EXPECT_EQ(pm_.Entry(region + i * 4096)->owner, 0u);
  }
  // The second region has been held by this single page all along, so it goes only now.
  pm_.FreePages(&owner_, c, 1);
  EXPECT_EQ(Regions(pm_).size(), 0u);
  EXPECT_EQ(pm_.ReservedBytes(), 0u);
  u8* e = pm_.AllocatePages(&owner_, 1);
  regions = Regions(pm_);
  ASSERT_EQ(regions.size(), 1u);
  // The first two regions took two creation numbers. A later one must be higher still, even though
  // no region was left when it was made.
  EXPECT_GT(regions[0].creation, firstCreation + 1);
  pm_.FreePages(&owner_, e, 1);
  EXPECT_EQ(pm_.PeakUsedPages(), 17u);
}

TEST_F(PageManagerTest, AdjacentRegionsAreToldApart) {
  // Regions often lie back to back; a run at the start of the second one
  // must not be looked for in the first.
  std::vector<u8*> runs;
  // 16 pages fill a region exactly, so each run has one to itself.
  for (int i = 0; i < 6; ++i) runs.push_back(pm_.AllocatePages(&owner_, 16));
  for (u8* r : runs) ASSERT_NE(r, nullptr);
  // Frees runs 5, 3 and 1 while their lower neighbours are still in use, then 0, 2 and 4 with
  // those gone, so lookups meet both situations.
  for (int i = 5; i >= 0; i -= 2) pm_.FreePages(&owner_, runs[static_cast<size_t>(i)], 16);
  for (int i = 0; i < 6; i += 2) pm_.FreePages(&owner_, runs[static_cast<size_t>(i)], 16);
  EXPECT_EQ(pm_.ReservedBytes(), 0u);
}

TEST_F(PageManagerTest, RefusalGivesNull) {
  EXPECT_EQ(pm_.AllocatePages(&owner_, 0), nullptr);
  // The byte count of this many pages does not fit in 32 bits; it must be refused and not wrap to
  // a smaller region.
  EXPECT_EQ(pm_.AllocatePages(&owner_, 0x7FFFFFFFu), nullptr);
  EXPECT_EQ(pm_.ReservedBytes(), 0u);
}

// The only region is 0x10000 bytes long and starts at p, so the address freed is the first one
// past it.
TEST(PageManagerDeathTest, FreeingAnUnknownRunIsFatal) {
  // This style starts the child by running the test binary again, which avoids forking a process
  // that may have threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        PageManager pm;
        NullAllocator owner;
        u8* p = pm.AllocatePages(&owner, 1);
        pm.FreePages(&owner, p + 0x10000, 1);
      },
      testing::ExitedWithCode(255), "Unable to find the metapage containing page 0x[0-9A-F]{8} \\[Length: 1\\]");
}

TEST(PageManagerDeathTest, FindOwnerOnThePageTableIsFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  MEM_GetDefaultAllocator();
  EXPECT_EXIT(FindOwner(PageManager::GetInstance()->Table()), testing::ExitedWithCode(255),
              "Unable to find an allocator owner");
}

// Owner lookups read the shared page manager's table only: a manager of a
// test's own neither takes its place nor takes it away when it goes.
TEST(PageManagerShared, OwnerLookupsReadOnlyTheSharedTable) {
  void* block = Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), 40);
  Allocator* pool = MEM_GetAllocator(Allocator::kTypePool);
  // Taken before the second manager exists. The same lookup is repeated while it lives and after
  // it is gone.
  ASSERT_EQ(mem::PageOwner(block), pool);
  {
    PageManager own;
    NullAllocator a;
    u8* p = own.AllocatePages(&a, 1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(own.Entry(p)->owner, a.OwnerWord());
    // The page has an owner in its own manager's table, yet the shared lookup does not see it.
    EXPECT_EQ(mem::PageOwner(p), nullptr);
    EXPECT_EQ(mem::PageOwner(block), pool);
    own.FreePages(&a, p, 1);
  }
  EXPECT_EQ(mem::PageOwner(block), pool);
  EXPECT_EQ(FindOwner(block), pool);
  EXPECT_EQ(PageManager::GetInstance()->Entry(block)->owner, pool->OwnerWord());
  MEM_Free(block);
}

// What the books say after each step of a recorded sequence.
struct Books {
  u32 reservedBytes, reservedPages, usedPages, allocations, peakReserved, peakUsed, regions;
  size_t vmReserved, vmCommitted;
  std::vector<u32> owners;        // owner word of every page of every live run
  u32 stateCounts[4];             // page-table entries in each state
  // Compares the members one by one, the array and the vector by their elements, so a field added
  // later joins the comparison by itself.
  bool operator==(const Books&) const = default;
};

std::vector<Books> RunRecordedSequence(bool strict) {
  // The setting is global, so it is restored at the end, after the inner scope has destroyed the
  // manager under the setting being tested.
  bool was = plat::VmStrict();
  plat::VmSetStrict(strict);
  std::vector<Books> out;
  {
    PageManager pm;
    NullAllocator a, b;
    // Read after the manager is built, so the figures below count only what the sequence adds, not
    // the page table.
    size_t vmReserved = plat::VmReservedBytes(), vmCommitted = plat::VmCommittedBytes();
    // Take that many pages (owners a and b by turns), or free the run taken
    // as the index-th.
    struct Step {
      bool take;
      u32 value;
    };
    // A free names an earlier take by its position among the takes: {false, 1} returns the 20
    // pages. Each of the twelve runs is freed exactly once, so the sequence ends with none live.
    const Step steps[] = {{true, 3},  {true, 20},  {true, 1},  {false, 1}, {true, 16}, {false, 0},
                          {true, 40}, {true, 2},   {false, 3}, {false, 4}, {true, 5},  {false, 2},
                          {true, 17}, {true, 1},   {false, 6}, {false, 7}, {true, 64}, {false, 9},
                          {true, 4},  {false, 8},  {false, 5}, {true, 16}, {false, 10}, {false, 11}};
    // Runs are never removed from this list, which keeps their indices valid; the live ones are
    // tracked separately.
    std::vector<std::pair<u8*, u32>> runs;
    std::vector<size_t> live;
    for (const Step& step : steps) {
      if (step.take) {
        u32 n = step.value;
        // The index the new run will get decides its owner, odd for a and even for b. The free
        // below works out the same owner from that index.
        u8* p = pm.AllocatePages(runs.size() % 2 ? &a : &b, n);
        if (!p) {
          ADD_FAILURE() << "no pages";
          // An ASSERT macro cannot return from a function with a result; leaving the loop still
          // reaches the line that restores the setting.
          break;
        }
        runs.push_back({p, n});
        live.push_back(runs.size() - 1);
        std::memset(p, 0xEE, static_cast<size_t>(n) * 4096);
      } else {
        size_t k = step.value;
        pm.FreePages(k % 2 ? &a : &b, runs[k].first, runs[k].second);
        std::erase(live, k);
      }
      Books books{pm.ReservedBytes(), pm.ReservedPages(), pm.UsedPages(), pm.Allocations(),
                  pm.PeakReservedPages(), pm.PeakUsedPages(), 0,
                  plat::VmReservedBytes() - vmReserved, plat::VmCommittedBytes() - vmCommitted, {}, {}};
      // Over the whole table, as the regions may lie elsewhere.
      for (uintptr_t page = pm.TableBase(); page < pm.TableEnd(); page += 4096) {
        u8 state = pm.Entry(reinterpret_cast<void*>(page))->State();
        // Guards the four-element array against a state outside its range.
        if (state < 4) books.stateCounts[state] += 1;
      }
      books.regions = pm.VisitMetapages([](const PageManager::MetapageInfo&) {});
      for (size_t k : live) {
        for (u32 i = 0; i < runs[k].second; ++i) {
          const mem::PageEntry* e = pm.Entry(runs[k].first + i * 4096);
          // A page not marked as in use enters as 0, so a wrong state shows even if the owner word
          // is right.
          books.owners.push_back(e->State() == mem::kPageInUse ? e->owner : 0);
          // Memory handed out reads as zeros or as what its owner wrote.
          EXPECT_EQ(runs[k].first[i * 4096 + 100], 0xEE);
        }
      }
      out.push_back(books);
    }
  }
  plat::VmSetStrict(was);
  return out;
}

TEST(PageManagerReleaseCache, BooksAreTheSameWithAndWithoutTheCache) {
  std::vector<Books> strict = RunRecordedSequence(true);
  std::vector<Books> cached = RunRecordedSequence(false);
  // A failed take cuts its sequence short, and the loop below indexes both lists by the length of
  // the first.
  ASSERT_EQ(strict.size(), cached.size());
  for (size_t i = 0; i < strict.size(); ++i) EXPECT_TRUE(strict[i] == cached[i]) << "step " << i;
}

}  // namespace

}  // namespace page_manager_test
