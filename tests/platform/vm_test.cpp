#include <gtest/gtest.h>

#include <cstring>

#include "platform/p32.h"
#include "platform/vm.h"

namespace vm_test {

namespace {

TEST(Vm, RegionLiesBelowFourGigabytes) {
  plat::VmRegionInit();
  EXPECT_GT(plat::VmRegionBegin(), 0u);
  EXPECT_LE(plat::VmRegionEnd(), 0x100000000ull);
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
  EXPECT_EQ(plat::VmReservedBytes(), before + 2 * plat::kVmGranularity);

  ASSERT_TRUE(plat::VmCommit(p, 8192));
  EXPECT_EQ(p[0], 0);
  std::memset(p, 0xAB, 8192);
  EXPECT_EQ(p[8191], 0xAB);
  // Decommitted pages come back zeroed when committed again.
  ASSERT_TRUE(plat::VmDecommit(p, 8192));
  ASSERT_TRUE(plat::VmCommit(p, 4096));
  EXPECT_EQ(p[100], 0);

  EXPECT_TRUE(plat::VmRelease(p));
  EXPECT_EQ(plat::VmReservedBytes(), before);
  EXPECT_FALSE(plat::VmRelease(p));  // already gone
}

TEST(Vm, CommittedBytesCountEachPageOnce) {
  size_t before = plat::VmCommittedBytes();
  auto* p = static_cast<unsigned char*>(plat::VmReserve(4 * plat::kVmGranularity));
  ASSERT_NE(p, nullptr);
  const size_t page = plat::kVmPageSize;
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
  EXPECT_FALSE(plat::VmCommit(p, plat::kVmGranularity + 1));  // runs past its end
  plat::VmRelease(p);
}

TEST(Vm, ReleasedRangesAreReused) {
  void* a = plat::VmReserve(plat::kVmGranularity);
  plat::VmRelease(a);
  void* b = plat::VmReserve(plat::kVmGranularity);
  EXPECT_EQ(a, b);
  plat::VmRelease(b);
}

TEST(Vm, ExhaustedRegionGivesNullAndTheDieFormStops) {
  EXPECT_EQ(plat::VmReserve(size_t(8) << 30), nullptr);
  EXPECT_DEATH(plat::VmAllocOrDie(size_t(8) << 30), "engine memory region is exhausted");
}

TEST(PointerWord, RoundTripsAnEngineAddress) {
  auto* p = static_cast<int*>(plat::VmAllocOrDie(4096));
  P32<int> w = p;
  EXPECT_EQ(w.get(), p);
  EXPECT_EQ(w.word(), static_cast<u32>(reinterpret_cast<uintptr_t>(p)));
  *w = 7;
  EXPECT_EQ(*p, 7);
  EXPECT_EQ(P32<int>::FromWord(w.word()).get(), p);
  EXPECT_FALSE(P32<int>());
  static int global;
  EXPECT_EQ(P32<int>(&global).get(), &global);  // globals are low too
  plat::VmRelease(p);
}

TEST(PointerWord, RefusesAStackAddress) {
  int local = 0;
  EXPECT_DEATH({ P32<int> w = &local; (void)w; }, "does not fit in a 4-byte pointer word");
}

}  // namespace

}  // namespace vm_test
