/*
 * Runs two threads of random allocations, frees and reallocations against the shared default
 * allocator and looks for damaged bytes and leaked blocks. Each block carries a pattern derived
 * from its own fill byte, which is checked before a free and after a reallocation. The test reads
 * the pool, packed and page counters before the threads start and again after both have joined,
 * and expects them to be equal.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "base/memory/packed_allocator.h"
#include "base/memory/page_manager.h"
#include "base/memory/pool_allocator.h"
#include "platform/crt.h"

namespace stress_test {

namespace {

struct Block {
  u8* p;
  u32 size;
  u8 fill;
};

u32 RandomSize() {
  // 70 in 100 sizes are 1 to 256, 27 are 257 to 8256, and the remaining 3 start at 8000 and go up
  // in steps of 8.
  i32 kind = plat::Rand() % 100;
  if (kind < 70) return 1 + static_cast<u32>(plat::Rand() % 256);
  if (kind < 97) return 257 + static_cast<u32>(plat::Rand() % 8000);
  return 8000 + static_cast<u32>(plat::Rand()) * 8;  // up to ~270 KB
}

void Fill(const Block& b) {
  // The value depends on the position, so bytes copied to a wrong offset show up unless the shift
  // is a multiple of 256. Sums wrap: a fill of 250 gives 250 to 255, then 0.
  for (u32 i = 0; i < b.size; ++i) b.p[i] = static_cast<u8>(b.fill + i);
}

// upTo must not exceed the block's allocated size; after a reallocation it is the smaller of the
// old and new sizes.
bool Intact(const Block& b, u32 upTo) {
  for (u32 i = 0; i < upTo; ++i)
    if (b.p[i] != static_cast<u8>(b.fill + i)) return false;
  return true;
}

// One thread's share: allocations, frees and reallocations of random sizes
// through the default allocator; every block's bytes are checked before it
// is freed or moved. Returns the number of damaged blocks seen.
int Churn(u32 seed, int steps) {
  plat::SRand(seed);
  Allocator* def = MEM_GetDefaultAllocator();
  std::vector<Block> live;
  int damaged = 0;
  for (int step = 0; step < steps; ++step) {
    i32 op = plat::Rand() % 10;
    // Below 50 blocks it just allocates, so the modulo below cannot meet an empty list. From 50 to
    // 599 half the steps allocate, three in ten free and two in ten reallocate. At 600 eight in
    // ten free.
    if (live.size() < 50 || (op < 5 && live.size() < 600)) {
      Block b{nullptr, RandomSize(), static_cast<u8>(plat::Rand())};
      b.p = static_cast<u8*>(Allocator::MallocOrThrow(def, b.size));
      Fill(b);
      live.push_back(b);
    } else if (op < 8) {
      size_t k = static_cast<size_t>(plat::Rand()) % live.size();
      if (!Intact(live[k], live[k].size)) ++damaged;
      MEM_Free(live[k].p);
      // The last block fills the gap, which avoids shifting the list; order does not matter here.
      live[k] = live.back();
      live.pop_back();
    } else {
      size_t k = static_cast<size_t>(plat::Rand()) % live.size();
      Block& b = live[k];
      u32 newSize = RandomSize();
      b.p = static_cast<u8*>(Allocator::ReallocOrThrow(def, b.p, newSize));
      // b.size must still hold the old size here. Growing from 100 to 300 checks 100 bytes,
      // shrinking from 300 to 100 also checks 100.
      if (!Intact(b, b.size < newSize ? b.size : newSize)) ++damaged;
      b.size = newSize;
      // Bytes gained by growing have no pattern yet, so the whole block is written again.
      Fill(b);
    }
  }
  for (const Block& b : live) {
    if (!Intact(b, b.size)) ++damaged;
    MEM_Free(b.p);
  }
  return damaged;
}

TEST(MemoryStress, TwoThreadsChurnWithoutDamageOrLeaks) {
  MEM_GetDefaultAllocator();
  auto* pool = static_cast<PoolAllocator*>(MEM_GetAllocator(Allocator::kTypePool));
  auto* packed = static_cast<PackedAllocator*>(MEM_GetAllocator(Allocator::kTypePacked));
  PageManager* pm = PageManager::GetInstance();
  // The allocators are shared by the whole process, so later counts are compared with these and
  // not with zero.
  u32 poolBefore = pool->Totals().curAllocations;
  u32 packedBefore = packed->Stats().curAllocations;
  u32 packedPagesBefore = packed->Stats().curPages;
  u32 usedPagesBefore = pm->UsedPages();

  // Each thread writes its own slot, and both are read after the joins, so no lock is needed.
  int damaged[2] = {0, 0};
  std::thread t1([&] { damaged[0] = Churn(11, 20000); });
  std::thread t2([&] { damaged[1] = Churn(12345, 20000); });
  t1.join();
  t2.join();

  EXPECT_EQ(damaged[0], 0);
  EXPECT_EQ(damaged[1], 0);
  EXPECT_EQ(pool->Totals().curAllocations, poolBefore);
  EXPECT_EQ(packed->Stats().curAllocations, packedBefore);
  EXPECT_EQ(packed->Stats().curPages, packedPagesBefore);
  EXPECT_EQ(pm->UsedPages(), usedPagesBefore);
  // Shows that the load really reached both allocators; otherwise the equal counts above would
  // prove little.
  EXPECT_GT(pool->Totals().peakAllocations, 100u);
  EXPECT_GT(packed->Stats().peakAllocations, 100u);
}

}  // namespace

}  // namespace stress_test
