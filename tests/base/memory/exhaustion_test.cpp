#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/memory/hybrid_allocator.h"
#include "base/memory/packed_allocator.h"
#include "base/memory/page_manager.h"
#include "base/memory/pool_allocator.h"
#include "base/system/exception.h"
#include "null_allocator.h"
#include "platform/debug_output.h"
#include "platform/vm.h"

namespace exhaustion_test {

namespace {

// Takes every free range of the engine region and every free page of the
// page manager's regions, so that no allocator can get a page; gives it all
// back at the end.
class Exhausted {
 public:
  Exhausted() {
    for (size_t size = size_t(1) << 31; size >= plat::kVmGranularity;) {
      void* p = plat::VmReserve(size);
      if (p) reservations_.push_back(p);
      else size /= 2;
    }
    PageManager* pm = PageManager::GetInstance();
    while (u8* p = pm->AllocatePages(&owner_, 1)) pages_.push_back(p);
  }
  ~Exhausted() {
    for (u8* p : pages_) PageManager::GetInstance()->FreePages(&owner_, p, 1);
    for (void* p : reservations_) plat::VmRelease(p);
  }

 private:
  NullAllocator owner_;
  std::vector<void*> reservations_;
  std::vector<u8*> pages_;
};

TEST(Exhaustion, AllocatorsFallBackWarnAndThrow) {
  std::unique_ptr<PoolAllocator> pool(new PoolAllocator);
  std::unique_ptr<PackedAllocator> packed(new PackedAllocator("BigAlloc", 256));
  void* b48 = pool->Malloc(48);
  void* b64 = pool->Malloc(64);
  std::string seen;
  plat::DebugSink old = plat::SetDebugSink([&](const char* t) { seen += t; });
  {
    Exhausted exhausted;
    // No page for the 16-byte class: a partial page of a larger class serves.
    void* small = pool->Malloc(16);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(PoolAllocator::PageOf(small)->blockSize, 48u);
    EXPECT_EQ(pool->Class(2).stats.curAllocations, 2u);
    pool->Free(small);
    // Nothing larger than 64 has a page: a warning and NULL.
    EXPECT_EQ(pool->Malloc(100), nullptr);
    // The report names the allocator's source file and line, as the game's
    // logs always have.
    EXPECT_NE(seen.find("PoolAllocator::Malloc(): Unable to find a suitable page for allocation! Size: 100. "
                        "Returning NULL.\n\nFilename: Extern/Base/common/src/base/memory/poolallocator.cpp\n"
                        "LineNo: 136\n"),
              std::string::npos);
    // A block that cannot grow stays valid; a shrink moves where it can.
    EXPECT_EQ(pool->Realloc(b48, 200), nullptr);
    static_cast<u8*>(b64)[0] = 0x5D;
    b64 = pool->Realloc(b64, 8);
    ASSERT_NE(b64, nullptr);
    EXPECT_EQ(PoolAllocator::PageOf(b64)->blockSize, 48u);
    EXPECT_EQ(static_cast<u8*>(b64)[0], 0x5D);
    EXPECT_EQ(packed->Malloc(10), nullptr);
    EXPECT_NE(seen.find("PackedAllocator::Malloc(): Unable to find a suitable page for allocation! Size: 10. "
                        "Returning NULL.\n\nFilename: Extern/Base/common/src/base/memory/packedallocator.cpp\n"
                        "LineNo: 121\n"),
              std::string::npos);
    try {
      Allocator::MallocOrThrow(packed.get(), 5000);
      ADD_FAILURE() << "no exception";
    } catch (const zor::MemoryException& e) {
      EXPECT_STREQ(e.GetText(), "There is not enough memory!");
    }
  }
  plat::SetDebugSink(old);
  void* again = packed->Malloc(10);
  EXPECT_NE(again, nullptr);
  packed->Free(again);
  pool->Free(b48);
  pool->Free(b64);
}

// A pool block that cannot grow inside the pool (no page for its new size)
// moves on to the entry after the pool.
TEST(Exhaustion, HybridGrowthFallsBackToTheNextEntry) {
  auto* pool = new PoolAllocator;
  auto* packed = new PackedAllocator("BigAlloc", 256);
  std::unique_ptr<HybridAllocator> h(new HybridAllocator(pool, true, packed, true));
  auto* b = static_cast<u8*>(h->Malloc(16));
  void* room = h->Malloc(1000);  // opens a packed chunk with room to spare
  ASSERT_NE(b, nullptr);
  ASSERT_NE(room, nullptr);
  b[0] = 0x3C;
  plat::DebugSink old = plat::SetDebugSink([](const char*) {});
  {
    Exhausted exhausted;
    auto* moved = static_cast<u8*>(h->Realloc(b, 100));
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(FindOwner(moved), packed);
    EXPECT_EQ(moved[0], 0x3C);
    EXPECT_EQ(pool->Totals().curAllocations, 0u);
    b = moved;
  }
  plat::SetDebugSink(old);
  h->Free(b);
  h->Free(room);
}

}  // namespace

}  // namespace exhaustion_test
