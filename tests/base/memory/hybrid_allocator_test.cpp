/*
 * Checks the allocator that picks one of two entries by request size. Some tests use the
 * process-wide default over the shared pool and packed allocators, others build instances over
 * entries they can inspect. FindOwner reads back from the block itself which entry served it, so
 * routing is judged by the result. Tests on the shared allocators free what they take, because
 * that state outlives the test.
 */
#include "base/memory/hybrid_allocator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/memory/packed_allocator.h"
#include "base/memory/page_manager.h"
#include "base/memory/pool_allocator.h"
#include "base/system/error_manager.h"
#include "capture_stream.h"
#include "null_allocator.h"

namespace hybrid_allocator_test {

namespace {

// Both helpers return process-wide instances, so comparing their pointers with FindOwner tells
// which one served a block.
Allocator* Pool() { return MEM_GetAllocator(Allocator::kTypePool); }
Allocator* Packed() { return MEM_GetAllocator(Allocator::kTypePacked); }

TEST(Hybrid, IsTheDefaultOverPoolAndPacked) {
  auto* h = dynamic_cast<HybridAllocator*>(MEM_GetDefaultAllocator());
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->GetEntry(0).allocator, Pool());
  // The limit is inclusive: 256 bytes still go to the pool, 257 to the next entry.
  EXPECT_EQ(h->GetEntry(0).maxSize, 256u);
  // The shared pool is also reachable through MEM_GetAllocator, so the hybrid must not count it as
  // its own.
  EXPECT_EQ(h->GetEntry(0).owned, 0);
  EXPECT_EQ(h->GetEntry(1).allocator, Packed());
  EXPECT_EQ(h->GetEntry(1).maxSize, 0xFFFFFFFFu);
  EXPECT_EQ(h->GetMaxAllocSize(), 0xFFFFFFFFu);
  EXPECT_TRUE(h->Validate());
  EXPECT_EQ(h->GetDebugCategory(), MEM_gi_MemoryCategory);
  EXPECT_NE(dynamic_cast<PoolAllocator*>(Pool()), nullptr);
  EXPECT_NE(dynamic_cast<PackedAllocator*>(Packed()), nullptr);
}

TEST(Hybrid, MemoryCategoriesAreRegisteredOnce) {
  // The result is dropped: the call is here so that the categories exist before their index is
  // read.
  MEM_GetDefaultAllocator();
  zor::ErrorManager* em = zor::ErrorManager::GetInstance();
  i32 memory = MEM_gi_MemoryCategory;
  EXPECT_STREQ(em->GetCategoryName(memory), "Memory");
  EXPECT_EQ(em->GetCategoryParent(memory), zor::ErrorManager::kCategoryBase);
  ASSERT_EQ(em->GetOptionCount(memory), 3u);
  EXPECT_STREQ(em->GetOptionName(memory, 0), "Validate FreeList");
  EXPECT_STREQ(em->GetOptionName(memory, 1), "Auto-Validate Allocator");
  EXPECT_STREQ(em->GetOptionName(memory, 2), "Real-Time Logging");
  int memoryCount = 0;
  // Looks through the whole list by name, since a second registration would get an index of its
  // own and go unnoticed above.
  for (u32 i = 0; i < em->GetCategoryCount(); ++i)
    memoryCount += std::string(em->GetCategoryName(static_cast<i32>(i))) == "Memory";
  EXPECT_EQ(memoryCount, 1);
  EXPECT_STREQ(em->GetCategoryName(Pool()->GetDebugCategory()), "PoolAllocator-");
  EXPECT_EQ(em->GetCategoryParent(Pool()->GetDebugCategory()), memory);
  EXPECT_STREQ(em->GetCategoryName(Packed()->GetDebugCategory()), "BigAlloc");
  EXPECT_EQ(em->GetCategoryParent(Packed()->GetDebugCategory()), memory);
}

TEST(Hybrid, RoutesBySize) {
  Allocator* h = MEM_GetDefaultAllocator();
  struct Case {
    u32 size;
    Allocator* owner;
  } cases[] = {{1, Pool()}, {241, Pool()}, {256, Pool()}, {257, Packed()}, {100000, Packed()}};
  for (const auto& c : cases) {
    void* p = h->Malloc(c.size);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(FindOwner(p), c.owner) << c.size;
    EXPECT_TRUE(h->ValidatePointer(p));
    h->Free(p);
  }
  void* p = h->Malloc(257);
  // Lengths are multiples of 16, so 257 becomes 272.
  EXPECT_EQ(PackedAllocator::UsableSize(p), 272u);
  MEM_Free(p);
  // Rounded up to 16, this size is 0x100000000, which is 0 in 32 bits and would pass for a tiny
  // request.
  EXPECT_EQ(h->Malloc(0xFFFFFFF8u), nullptr);  // the rounding would wrap
}

// A small entry that is no pool allocator: it serves up to 64 bytes and
// records the sizes it was asked for.
class SmallServer : public NullAllocator {
 public:
  // Returns the same storage each time, so two results are not separate blocks, and the tests
  // never hand one back.
  void* Malloc(u32 size) override {
    sizes.push_back(size);
    return storage;
  }
  // The hybrid takes this entry's limit from here, which is why 64 is served and 65 is not.
  u32 GetMaxAllocSize() override { return 64; }
  bool Validate() override { return valid; }
  std::vector<u32> sizes;
  u8 storage[64];
  bool valid = true;
};

TEST(Hybrid, RoutesToItsOwnEntries) {
  struct Case {
    u32 size;
    bool small;
  } cases[] = {{0, true}, {1, true}, {64, true}, {65, false}, {300, false}};
  {
    auto* small = new SmallServer;
    auto* big = new PackedAllocator("BigAlloc", 256);
    // The true flags hand both entries over to the hybrid. The raw pointers stay usable for
    // inspection only while it lives.
    HybridAllocator h(small, true, big, true);
    for (const auto& c : cases) {
      // Drops the sizes of the previous case, so the checks below see this request alone.
      small->sizes.clear();
      void* p = h.Malloc(c.size);
      if (c.small) {
        EXPECT_EQ(p, small->storage) << c.size;
        EXPECT_EQ(small->sizes, std::vector<u32>{c.size}) << "the unrounded size is passed on";
      } else {
        ASSERT_NE(p, nullptr) << c.size;
        EXPECT_TRUE(small->sizes.empty()) << c.size;
        EXPECT_EQ(FindOwner(p), big) << c.size;
        h.Free(p);
      }
    }
    // A size no entry serves has no block.
    auto* none = new SmallServer;
    // The limits are 64 and 0, so 65 fits neither, and the first entry must not even be asked.
    HybridAllocator narrow(none, true, new NullAllocator, true);
    EXPECT_EQ(narrow.Malloc(65), nullptr);
    EXPECT_TRUE(none->sizes.empty());
    // Valid only when both entries are.
    EXPECT_TRUE(h.Validate());
    small->valid = false;
    EXPECT_FALSE(h.Validate());
  }
  // Over a pool of its own (not the shared one): small blocks come from that pool.
  auto* pool = new PoolAllocator;
  auto* big = new PackedAllocator("BigAlloc", 256);
  std::unique_ptr<HybridAllocator> h(new HybridAllocator(pool, true, big, true));
  struct PoolCase {
    u32 size;
    u32 blockSize;  // 0: the packed entry serves it
  } poolCases[] = {{0, 16}, {1, 16}, {17, 32}, {256, 256}, {257, 0}};
  std::vector<void*> live;
  for (const auto& c : poolCases) {
    void* p = h->Malloc(c.size);
    ASSERT_NE(p, nullptr) << c.size;
    // Pool blocks stay live, so the pool's count must match the list exactly, rising from 1 to 4.
    // A request for 0 bytes still takes a 16-byte block.
    if (c.blockSize) {
      EXPECT_EQ(FindOwner(p), pool) << c.size;
      EXPECT_EQ(PoolAllocator::PageOf(p)->blockSize, c.blockSize) << c.size;
      live.push_back(p);
      EXPECT_EQ(pool->Totals().curAllocations, live.size()) << c.size;
    } else {
      EXPECT_EQ(FindOwner(p), big) << c.size;
      h->Free(p);
    }
  }
  // The smallest size that wraps when rounded up to 16; 0xFFFFFFF0 is already a multiple.
  EXPECT_EQ(h->Malloc(0xFFFFFFF1u), nullptr);
  h->FreeDbg(live.back(), __FILE__, __LINE__);  // the debug form frees as well
  live.pop_back();
  EXPECT_EQ(pool->Totals().curAllocations, live.size());
  // Three pool blocks are still live here. Reset takes them back without single frees, so the
  // pointers left in the list are dead afterwards.
  h->Reset();
  EXPECT_EQ(pool->Totals().curAllocations, 0u);
}

TEST(Hybrid, ReallocCrossesBetweenPoolAndPacked) {
  Allocator* h = MEM_GetDefaultAllocator();
  auto* p = static_cast<u8*>(h->Malloc(200));
  ASSERT_EQ(FindOwner(p), Pool());
  // Fills 208 bytes, not 200: the request was rounded up to a 208-byte block, and a move has to
  // carry the whole block over.
  for (int i = 0; i < 208; ++i) p[i] = static_cast<u8>(i + 3);
  auto* q = static_cast<u8*>(h->Realloc(p, 1000));
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(FindOwner(q), Packed());
  for (int i = 0; i < 208; ++i) ASSERT_EQ(q[i], static_cast<u8>(i + 3)) << i;
  // Shrinking below the pool's limit moves the block back; 100 rounds up to 112.
  auto* r = static_cast<u8*>(h->Realloc(q, 100));
  EXPECT_EQ(FindOwner(r), Pool());
  EXPECT_EQ(PoolAllocator::PageOf(r)->blockSize, 112u);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(r[i], static_cast<u8>(i + 3)) << i;
  // 50 rounds up to 64, which is not below half of 112, so the block stays. The unrounded 50 would
  // be below 56.
  auto* s = static_cast<u8*>(h->Realloc(r, 50));  // stays in the pool class
  EXPECT_EQ(s, r);
  auto* t = static_cast<u8*>(h->Realloc(nullptr, 40));
  EXPECT_EQ(FindOwner(t), Pool());
  // A refused move leaves the block with its old owner, so it is still freed below.
  EXPECT_EQ(h->ReallocTo(Packed(), t, 10), nullptr);
  h->Free(t);
  h->Free(s);
  h->Free(nullptr);
}

TEST(Hybrid, DumpIsSkippedForFlags20And40) {
  CaptureStream out;
  // 0x21 is 0x20 with another bit set, and 0x4F is 0x40 with four more: either flag silences the
  // dump whatever else is asked for.
  MEM_GetDefaultAllocator()->DumpStatistics(0x21, nullptr, nullptr, &out.writer, nullptr);
  MEM_GetDefaultAllocator()->DumpStatistics(0x4F, nullptr, nullptr, &out.writer, nullptr);
  EXPECT_EQ(out.Text(), "");
  MEM_GetDefaultAllocator()->DumpStatistics(Allocator::kDumpUsage, nullptr, nullptr, &out.writer, nullptr);
  EXPECT_NE(out.Text().find("Dumping usage statistics for PoolAllocator"), std::string::npos);
  EXPECT_NE(out.Text().find("Dumping memory usage statistics for PackedAllocator"), std::string::npos);
}

TEST(Hybrid, SystemAllocatorIsTheCHeap) {
  Allocator* sys = MEM_GetAllocator(Allocator::kTypeSystem);
  void* p = sys->Malloc(100);
  ASSERT_NE(p, nullptr);
  p = sys->Realloc(p, 5000);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(mem::PageOwner(p), nullptr);  // never in the page table
  EXPECT_TRUE(sys->Validate());
  // The refusal leaves p valid. As the page table knows no owner for it, it goes back through sys
  // itself.
  EXPECT_EQ(sys->ReallocTo(Pool(), p, 10), nullptr);
  EXPECT_EQ(sys->GetMaxAllocSize(), 0xFFFFFFFFu);
  sys->Free(p);
}

}  // namespace

}  // namespace hybrid_allocator_test
