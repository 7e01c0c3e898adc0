/*
 * Tests the memory region below 4 GB from which ranges are reserved, committed, decommitted and
 * released, along with the cache that keeps released ranges for reuse and the 4-byte pointer word
 * P32. The region, its byte counters and the cache are shared by the whole process, so tests
 * compare counters with values taken beforehand. Those that depend on what the cache holds first
 * turn strict mode on, which empties it, and then off again. VmMode puts the mode back at the end
 * of its scope.
 */
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstring>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/p32.h"
#include "platform/vm.h"

namespace vm_test {

namespace {

TEST(Vm, RegionLiesBelowFourGigabytes) {
  plat::VmRegionInit();
  EXPECT_GT(plat::VmRegionBegin(), 0u);
  EXPECT_LE(plat::VmRegionEnd(), 0x100000000ull);
  int local = 0;
  EXPECT_FALSE(plat::VmInRegion(&local));
  // The end address is exclusive: it is the first one that no longer belongs to the region.
  EXPECT_FALSE(plat::VmInRegion(reinterpret_cast<void*>(plat::VmRegionEnd())));
  EXPECT_TRUE(plat::VmInRegion(reinterpret_cast<void*>(plat::VmRegionBegin())));
#ifdef TARVEK_ASAN
  EXPECT_LE(plat::VmRegionEnd(), 0x80000000ull);
#endif
}

TEST(Vm, ReserveCommitDecommitRelease) {
  size_t before = plat::VmReservedBytes();
  auto* p = static_cast<unsigned char*>(plat::VmReserve(100000));
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(plat::VmInRegion(p));
  EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % plat::kVmGranularity, 0u);
  // Reservations are counted in whole granules: 100000 bytes take two of 64 KB, 131072 bytes.
  EXPECT_EQ(plat::VmReservedBytes(), before + 2 * plat::kVmGranularity);

  ASSERT_TRUE(plat::VmCommit(p, 8192));
  EXPECT_EQ(p[0], 0);
  std::memset(p, 0xAB, 8192);
  EXPECT_EQ(p[8191], 0xAB);
  // Decommitted pages come back zeroed when committed again.
  ASSERT_TRUE(plat::VmDecommit(p, 8192));
  // Only the first 4096 bytes are committed again, so nothing beyond them may be touched from here
  // on.
  ASSERT_TRUE(plat::VmCommit(p, 4096));
  EXPECT_EQ(p[100], 0);

  EXPECT_TRUE(plat::VmRelease(p));
  // The release needs no decommit before it, although one page is still committed.
  EXPECT_EQ(plat::VmReservedBytes(), before);
  EXPECT_FALSE(plat::VmRelease(p));  // already gone
}

TEST(Vm, CommittedBytesCountEachPageOnce) {
  size_t before = plat::VmCommittedBytes();
  auto* p = static_cast<unsigned char*>(plat::VmReserve(4 * plat::kVmGranularity));
  ASSERT_NE(p, nullptr);
  const size_t page = plat::kVmPageSize;
  // The steps build on one another, and committed is the running total after each. A range counts
  // for all pages it touches: two pages' length starting 10 bytes into page 1 reaches pages 1, 2
  // and 3, of which 2 and 3 are new, so the total goes from 2 to 4. Decommitting pages that are
  // not committed succeeds and changes nothing.
  struct Step { bool commit; size_t offset, size, committed; } steps[] = {
      {true, 0, 2 * page, 2 * page},
      {true, 0, 2 * page, 2 * page},             // again: nothing new
      {true, page + 10, 2 * page, 4 * page},     // pages 1-3: page 1 was committed
      {false, 2 * page, page, 3 * page},
      {false, 2 * page, page, 3 * page},         // already decommitted
      {false, 10 * page, 5 * page, 3 * page},    // never committed
      {true, 20 * page, 1, 4 * page},            // one byte takes its whole page
  };
  for (const Step& s : steps) {
    ASSERT_TRUE(s.commit ? plat::VmCommit(p + s.offset, s.size) : plat::VmDecommit(p + s.offset, s.size));
    // Compared with the count from before the test, as other code in the process may hold
    // committed pages.
    EXPECT_EQ(plat::VmCommittedBytes() - before, s.committed) << s.offset << (s.commit ? " commit" : " decommit");
  }
  // A page committed twice keeps its contents.
  p[0] = 42;
  ASSERT_TRUE(plat::VmCommit(p, page));
  EXPECT_EQ(p[0], 42);
  // Releasing the reservation gives back what was still committed.
  ASSERT_TRUE(plat::VmRelease(p));
  EXPECT_EQ(plat::VmCommittedBytes(), before);
}

TEST(Vm, RefusesRangesOutsideAReservation) {
  int onStack = 0;
  EXPECT_FALSE(plat::VmCommit(&onStack, 4));
  EXPECT_FALSE(plat::VmDecommit(&onStack, 4));
  EXPECT_FALSE(plat::VmRelease(&onStack));
  void* p = plat::VmReserve(plat::kVmGranularity);
  ASSERT_NE(p, nullptr);
  // One byte too many refuses the call, even though the rest of the range lies inside the
  // reservation.
  EXPECT_FALSE(plat::VmCommit(p, plat::kVmGranularity + 1));  // runs past its end
  plat::VmRelease(p);
}

TEST(Vm, ReleasedRangesAreReused) {
  void* a = plat::VmReserve(plat::kVmGranularity);
  plat::VmRelease(a);
  void* b = plat::VmReserve(plat::kVmGranularity);
  // Nothing else is reserved in between, so the range just released is the one handed out.
  EXPECT_EQ(a, b);
  plat::VmRelease(b);
}

TEST(Vm, ExhaustedRegionGivesNullAndTheDieFormStops) {
  // 8 GB can never fit into a region that ends at 4 GB, however little of it is in use.
  EXPECT_EQ(plat::VmReserve(size_t(8) << 30), nullptr);
  EXPECT_DEATH(plat::VmAllocOrDie(size_t(8) << 30), "engine memory region is exhausted");
}

// Sets the release mode for one test and puts the build's mode back after.
class VmMode {
 public:
  // was_ is initialised before the body runs, so it holds the mode from before the change.
  explicit VmMode(bool strict) : was_(plat::VmStrict()) { plat::VmSetStrict(strict); }
  ~VmMode() { plat::VmSetStrict(was_); }

 private:
  bool was_;
};

// Reads all n bytes, so it also proves that the pages are accessible: one that is not would end
// the test with a fault.
bool AllZero(const unsigned char* p, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (p[i]) return false;
  return true;
}

TEST(VmReleaseCache, RangesCommittedAgainReadAsZeros) {
  const size_t page = plat::kVmPageSize;
  // A stride of 5 writes pages 0, 5, 10 and so on, leaving clean pages between dirty ones. All of
  // them must read as zeros after reuse, whichever had been written. The last case takes only the
  // front part of a larger cached block.
  struct Case {
    const char* name;
    size_t size;       // reserved, committed and written
    size_t stride;     // every stride-th page is written
    size_t reuseSize;  // reserved again
  } cases[] = {
      {"one page", page, 1, page},
      {"64 KB", plat::kVmGranularity, 1, plat::kVmGranularity},
      {"large block", size_t(1) << 20, 1, size_t(1) << 20},
      {"large block, scattered pages written", size_t(1) << 20, 5, size_t(1) << 20},
      {"large block reused by a smaller one", size_t(1) << 20, 3, 2 * plat::kVmGranularity},
  };
  for (bool strict : {false, true}) {
    VmMode mode(strict);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (strict ? " (strict)" : ""));
      plat::VmSetStrict(true);  // starts from an empty cache
      plat::VmSetStrict(strict);
      auto* p = static_cast<unsigned char*>(plat::VmReserve(c.size));
      ASSERT_NE(p, nullptr);
      ASSERT_TRUE(plat::VmCommit(p, c.size));
      for (size_t off = 0; off < c.size; off += c.stride * page) std::memset(p + off, 0xA5, page);
      size_t committed = plat::VmCommittedBytes(), reserved = plat::VmReservedBytes();
      ASSERT_TRUE(plat::VmRelease(p));
      // The counters drop at once, even when the range goes into the cache and its pages stay in
      // memory.
      EXPECT_EQ(plat::VmCommittedBytes(), committed - c.size);
      // The reserved size is rounded up to whole granules: a single page of 4096 bytes gives back
      // 65536.
      EXPECT_EQ(plat::VmReservedBytes(), reserved - (c.size + plat::kVmGranularity - 1) / plat::kVmGranularity * plat::kVmGranularity);

      auto* q = static_cast<unsigned char*>(plat::VmReserve(c.reuseSize));
      ASSERT_NE(q, nullptr);
      // Without strict mode the cached range serves, with its old contents
      // still in memory until the commit.
      if (!strict) {
        EXPECT_EQ(q, p);
      }
      ASSERT_TRUE(plat::VmCommit(q, c.reuseSize));
      // The pages written before stay in memory: reuse costs no new page
      // faults.
      if (!strict) {
        std::vector<unsigned char> resident(c.reuseSize / page);
        // mincore fills one byte per page, whose lowest bit says that the page is in memory. It
        // has to run before AllZero, because reading the pages would bring them in and hide a
        // loss. Only the pages written earlier are checked.
        ASSERT_EQ(mincore(q, c.reuseSize, resident.data()), 0);
        for (size_t i = 0; i < resident.size(); i += c.stride) EXPECT_TRUE(resident[i] & 1) << "page " << i;
      }
      EXPECT_TRUE(AllZero(q, c.reuseSize));
      // Pages committed twice keep what was written between.
      q[0] = 7;
      ASSERT_TRUE(plat::VmCommit(q, page));
      EXPECT_EQ(q[0], 7);
      ASSERT_TRUE(plat::VmRelease(q));
    }
  }
}

TEST(VmReleaseCache, PartlyCommittedRangeGetsTheRestAccessibleAndZeroed) {
  VmMode mode(false);
  plat::VmSetStrict(true);  // starts from an empty cache: earlier tests may
  plat::VmSetStrict(false);  // have left a range of this size there
  const size_t page = plat::kVmPageSize;
  auto* p = static_cast<unsigned char*>(plat::VmReserve(4 * plat::kVmGranularity));
  ASSERT_NE(p, nullptr);
  // Pages 8-11 committed and written; pages 20-23 committed, then decommitted.
  ASSERT_TRUE(plat::VmCommit(p + 8 * page, 4 * page));
  std::memset(p + 8 * page, 0x5A, 4 * page);
  ASSERT_TRUE(plat::VmCommit(p + 20 * page, 4 * page));
  std::memset(p + 20 * page, 0x5A, 4 * page);
  ASSERT_TRUE(plat::VmDecommit(p + 20 * page, 4 * page));
  ASSERT_TRUE(plat::VmRelease(p));
  // Taken after the release, when nothing of p counts as committed any more.
  size_t before = plat::VmCommittedBytes();
  auto* q = static_cast<unsigned char*>(plat::VmReserve(4 * plat::kVmGranularity));
  // Getting the same address back shows that the range came from the cache, without which the
  // checks below would prove little.
  ASSERT_EQ(q, p);
  ASSERT_TRUE(plat::VmCommit(q, 4 * plat::kVmGranularity));
  // The full size counts as newly committed, including the four pages that were still committed
  // when p was released.
  EXPECT_EQ(plat::VmCommittedBytes() - before, 4 * plat::kVmGranularity);
  // The range mixes three kinds of page: released with old contents, decommitted before the
  // release, and never committed. All must be accessible and zero.
  EXPECT_TRUE(AllZero(q, 4 * plat::kVmGranularity));
  ASSERT_TRUE(plat::VmRelease(q));
}

TEST(VmReleaseCacheDeathTest, StrictModeMakesReleasedPagesFault) {
  VmMode mode(true);
  // Volatile keeps the compiler from dropping the writes, above all the one after the release,
  // which has to reach memory to fault.
  auto* p = static_cast<volatile unsigned char*>(plat::VmAllocOrDie(plat::kVmGranularity));
  p[100] = 1;
  ASSERT_TRUE(plat::VmRelease(const_cast<unsigned char*>(p)));
  EXPECT_DEATH(p[100] = 2, "");
}

TEST(VmReleaseCache, SanitizerAndDebugBuildsAreStrict) {
  if (std::getenv("TARVEK_VM_STRICT")) GTEST_SKIP() << "mode set by the environment";
#if defined(TARVEK_ASAN) || !defined(NDEBUG)
  EXPECT_TRUE(plat::VmStrict());
#else
  EXPECT_FALSE(plat::VmStrict());
#endif
}

TEST(VmReleaseCacheDeathTest, EnvironmentTurnsStrictModeOn) {
  // In this style the child runs the test program anew instead of continuing from a fork, so it
  // does not inherit a mode already chosen in this process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child process reads the setting when it first uses the region.
  const char* was = std::getenv("TARVEK_VM_STRICT");
  std::string saved = was ? was : "";
  setenv("TARVEK_VM_STRICT", "1", 1);
  // The child exits with 0 if strict mode is off or if the write after the release goes through.
  // EXPECT_DEATH does not accept that as a death, so both make the test fail.
  EXPECT_DEATH(
      {
        if (!plat::VmStrict()) std::exit(0);
        auto* p = static_cast<volatile unsigned char*>(plat::VmAllocOrDie(plat::kVmGranularity));
        plat::VmRelease(const_cast<unsigned char*>(p));
        p[0] = 1;
        std::exit(0);
      },
      "");
  if (was) setenv("TARVEK_VM_STRICT", saved.c_str(), 1);
  else unsetenv("TARVEK_VM_STRICT");
}

TEST(VmReleaseCache, NeverHoldsMoreThanItsBounds) {
  VmMode mode(false);
  // Each case releases more than one of the bounds allows: 40 ranges too many, 4 blocks of 4 MB
  // too many, or a single range one granule larger than the whole byte bound.
  struct Case {
    const char* name;
    size_t size, count;
  } cases[] = {
      {"more ranges than the bound", plat::kVmGranularity, plat::kVmReleaseCacheRanges + 40},
      {"more bytes than the bound", size_t(4) << 20, plat::kVmReleaseCacheBytes / (size_t(4) << 20) + 4},
      {"one range over the bound", plat::kVmReleaseCacheBytes + plat::kVmGranularity, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plat::VmSetStrict(true);  // empties the cache
    plat::VmSetStrict(false);
    size_t reserved = plat::VmReservedBytes();
    // Every second range is held back, so that the released ones do not join.
    std::vector<void*> ranges;
    // Twice the count is reserved, because only the even ones are released in the first round.
    for (size_t i = 0; i < 2 * c.count; ++i) {
      void* p = plat::VmReserve(c.size);
      ASSERT_NE(p, nullptr);
      ASSERT_TRUE(plat::VmCommit(p, plat::kVmPageSize));
      static_cast<unsigned char*>(p)[0] = 1;
      ranges.push_back(p);
    }
    for (size_t i = 0; i < ranges.size(); i += 2) {
      ASSERT_TRUE(plat::VmRelease(ranges[i]));
      EXPECT_LE(plat::VmReleaseCacheRanges(), plat::kVmReleaseCacheRanges);
      EXPECT_LE(plat::VmReleaseCacheBytes(), plat::kVmReleaseCacheBytes);
    }
    if (c.size > plat::kVmReleaseCacheBytes) {
      // A range larger than the byte bound cannot be kept at all, so it must not leave anything in
      // the cache.
      EXPECT_EQ(plat::VmReleaseCacheRanges(), 0u);
    } else {
      // Filled up to one of its bounds.
      EXPECT_TRUE(plat::VmReleaseCacheRanges() == plat::kVmReleaseCacheRanges ||
                  plat::VmReleaseCacheBytes() + c.size > plat::kVmReleaseCacheBytes);
    }
    // The held ranges lie between released ones, so these releases can join neighbours. The bounds
    // must hold while cached ranges grow this way too.
    for (size_t i = 1; i < ranges.size(); i += 2) {
      ASSERT_TRUE(plat::VmRelease(ranges[i]));
      EXPECT_LE(plat::VmReleaseCacheRanges(), plat::kVmReleaseCacheRanges);
      EXPECT_LE(plat::VmReleaseCacheBytes(), plat::kVmReleaseCacheBytes);
    }
    EXPECT_EQ(plat::VmReservedBytes(), reserved);
  }
  plat::VmSetStrict(true);
  // Turning strict mode on gives back what the cache still held, so both counts fall to zero.
  EXPECT_EQ(plat::VmReleaseCacheRanges(), 0u);
  EXPECT_EQ(plat::VmReleaseCacheBytes(), 0u);
}

TEST(VmReleaseCache, NeighboursJoinAndServeLargerRanges) {
  VmMode mode(false);
  plat::VmSetStrict(true);
  plat::VmSetStrict(false);
  const size_t g = plat::kVmGranularity;
  std::vector<unsigned char*> ranges;
  for (int i = 0; i < 4; ++i) {
    auto* p = static_cast<unsigned char*>(plat::VmAllocOrDie(g));
    std::memset(p, 0x77, g);
    ranges.push_back(p);
  }
  // The ranges can join only if they lie side by side, which the rest of the test relies on.
  for (int i = 1; i < 4; ++i) ASSERT_EQ(ranges[static_cast<size_t>(i)], ranges[0] + i * g);
  // Released out of order, they end up as one range.
  for (int i : {2, 0, 3, 1}) plat::VmRelease(ranges[static_cast<size_t>(i)]);
  EXPECT_EQ(plat::VmReleaseCacheRanges(), 1u);
  EXPECT_EQ(plat::VmReleaseCacheBytes(), 4 * g);
  // The request is cut from the front of the joined range, and the fourth granule stays cached
  // until the next reservation takes it.
  auto* big = static_cast<unsigned char*>(plat::VmReserve(3 * g));
  EXPECT_EQ(big, ranges[0]);
  EXPECT_EQ(plat::VmReleaseCacheBytes(), g);
  ASSERT_TRUE(plat::VmCommit(big, 3 * g));
  EXPECT_TRUE(AllZero(big, 3 * g));
  auto* rest = static_cast<unsigned char*>(plat::VmReserve(g));
  EXPECT_EQ(rest, ranges[3]);
  ASSERT_TRUE(plat::VmCommit(rest, g));
  EXPECT_TRUE(AllZero(rest, g));
  plat::VmRelease(big);
  plat::VmRelease(rest);
}

TEST(VmReleaseCache, CachedRangesMakeRoomWhenTheRegionRunsOut) {
  VmMode mode(false);
  void* a = plat::VmReserve(plat::kVmGranularity);
  void* b = plat::VmReserve(plat::kVmGranularity);
  ASSERT_TRUE(a && b);
  // a and b must be neighbours, or they could not form the double range asked for at the end.
  ASSERT_EQ(static_cast<char*>(b), static_cast<char*>(a) + plat::kVmGranularity);
  // Take every free range of the region.
  std::vector<void*> filler;
  // Tries sizes from 4 GB down by halves and takes each until it is refused. After the last round
  // not even a single granule is free, which the check below confirms.
  for (size_t s = size_t(1) << 32; s >= plat::kVmGranularity; s /= 2)
    while (void* p = plat::VmReserve(s)) filler.push_back(p);
  ASSERT_EQ(plat::VmReserve(plat::kVmGranularity), nullptr);
  // b goes back to the system, a into the cache: a range as large as both
  // is had only once a has gone back too.
  ASSERT_TRUE(plat::VmCommit(a, plat::kVmGranularity));
  std::memset(a, 1, plat::kVmGranularity);
  plat::VmSetStrict(true);
  plat::VmRelease(b);
  plat::VmSetStrict(false);
  plat::VmRelease(a);
  EXPECT_EQ(plat::VmReleaseCacheRanges(), 1u);
  // Neither half is enough alone: b's place is free in the region and a's is in the cache. The
  // reservation succeeds only by giving the cached range back and using both together.
  void* both = plat::VmReserve(2 * plat::kVmGranularity);
  EXPECT_EQ(both, a);
  EXPECT_EQ(plat::VmReleaseCacheRanges(), 0u);
  ASSERT_TRUE(plat::VmCommit(both, 2 * plat::kVmGranularity));
  EXPECT_TRUE(AllZero(static_cast<unsigned char*>(both), 2 * plat::kVmGranularity));
  plat::VmRelease(both);
  // The region must be freed again, as later tests reserve from it.
  for (void* p : filler) plat::VmRelease(p);
}

TEST(PointerWord, RoundTripsAnEngineAddress) {
  auto* p = static_cast<int*>(plat::VmAllocOrDie(4096));
  P32<int> w = p;
  EXPECT_EQ(w.get(), p);
  // The word is the address itself cut to 32 bits. Nothing is lost, because the region ends at 4
  // GB.
  EXPECT_EQ(w.word(), static_cast<u32>(reinterpret_cast<uintptr_t>(p)));
  *w = 7;
  EXPECT_EQ(*p, 7);
  EXPECT_EQ(P32<int>::FromWord(w.word()).get(), p);
  // A pointer word made without a value is null and tests as false.
  EXPECT_FALSE(P32<int>());
  static int global;
  EXPECT_EQ(P32<int>(&global).get(), &global);  // globals are low too
  plat::VmRelease(p);
}

TEST(PointerWord, RefusesAStackAddress) {
  int local = 0;
  // The check happens when the word is made from the pointer, so an address that does not fit
  // stops the process instead of being cut short. The cast only keeps w from counting as unused.
  EXPECT_DEATH({ P32<int> w = &local; (void)w; }, "does not fit in a 4-byte pointer word");
}

}  // namespace

}  // namespace vm_test
