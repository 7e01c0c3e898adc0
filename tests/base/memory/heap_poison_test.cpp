// In sanitizer builds the engine's own heaps poison what they do not hand
// out: a read through a stale pointer into the pool or packed allocator is
// reported like one into freed malloc memory. Other builds have no such
// poisoning, and these tests are built only where it is.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "base/memory/packed_allocator.h"
#include "base/memory/page_manager.h"
#include "base/memory/poison.h"
#include "base/memory/pool_allocator.h"

#if TARVEK_HEAP_POISON

namespace heap_poison_test {

namespace {

// Poisoning on for the rest of the test (TARVEK_HEAP_POISON=0 may have
// turned it off), then as it was.
struct PoisoningOn {
  PoisoningOn() : was(mem::HeapPoisoningOn()) { mem::SetHeapPoisoning(true); }
  ~PoisoningOn() { mem::SetHeapPoisoning(was); }
  bool was;
};

#define POISONING_ON() PoisoningOn poisoning_on

u8 ReadByte(const void* p) { return *static_cast<const volatile u8*>(p); }

// Offsets of the bytes of [p, p + n) that are poisoned.
std::vector<u32> Closed(const void* p, u32 n) {
  std::vector<u32> out;
  for (u32 i = 0; i < n; ++i)
    if (mem::IsPoisoned(static_cast<const u8*>(p) + i)) out.push_back(i);
  return out;
}
bool AllClosed(const void* p, u32 n) { return Closed(p, n).size() == n; }
bool AllOpen(const void* p, u32 n) { return Closed(p, n).empty(); }

class PoolPoisonTest : public testing::Test {
 protected:
  void SetUp() override { pool_.reset(new PoolAllocator); }
  void TearDown() override { pool_.reset(); }
  std::unique_ptr<PoolAllocator> pool_;
};

TEST_F(PoolPoisonTest, AReadOfAFreedBlockIsReported) {
  POISONING_ON();
  void* keep = pool_->Malloc(48);
  auto* freed = static_cast<u8*>(pool_->Malloc(48));
  std::memset(freed, 0x5A, 48);
  pool_->Free(freed);
  EXPECT_DEATH(ReadByte(freed + 20), "use-after-poison");
  EXPECT_DEATH(ReadByte(freed), "use-after-poison");
  pool_->Free(keep);
}

// Each class: a block handed out is open whole, a block freed (its run
// record and free mark included) and every block never handed out are
// closed, the page header stays open; handed out again, the block is open.
TEST_F(PoolPoisonTest, FreeBlocksAndUnusedBlocksAreClosed) {
  POISONING_ON();
  for (u32 size : {1u, 16u, 17u, 48u, 100u, 256u}) {
    SCOPED_TRACE(size);
    auto* a = static_cast<u8*>(pool_->Malloc(size));
    auto* b = static_cast<u8*>(pool_->Malloc(size));
    PoolAllocatorPage* page = PoolAllocator::PageOf(a);
    const u32 bs = page->blockSize;
    EXPECT_TRUE(AllOpen(page, PoolAllocatorPage::kHeaderSize));
    EXPECT_TRUE(AllOpen(a, bs));
    EXPECT_TRUE(AllOpen(b, bs));
    // The rest of the page was never handed out, up to its last byte.
    u8* unused = b + bs;
    EXPECT_TRUE(AllClosed(unused, static_cast<u32>(reinterpret_cast<u8*>(page) + 4096 - unused)));
    pool_->Free(a);
    EXPECT_TRUE(AllClosed(a, bs));
    EXPECT_TRUE(AllOpen(page, PoolAllocatorPage::kHeaderSize));
    auto* again = static_cast<u8*>(pool_->Malloc(size));
    ASSERT_EQ(again, a);
    EXPECT_TRUE(AllOpen(again, bs));
    // The next free block still carries its record: the allocator reads it
    // through its closed memory.
    auto* third = static_cast<u8*>(pool_->Malloc(size));
    EXPECT_EQ(third, b + bs);
    EXPECT_TRUE(AllOpen(third, bs));
    for (u8* p : {again, b, third}) pool_->Free(p);
  }
}

// The allocator's own checks still see a second free and say so, and its
// dumps walk the closed free runs.
TEST_F(PoolPoisonTest, TheAllocatorStillReadsItsClosedRecords) {
  POISONING_ON();
  void* keep = pool_->Malloc(32);
  void* freed = pool_->Malloc(32);
  void* other = pool_->Malloc(32);
  pool_->Free(freed);
  EXPECT_DEATH(pool_->Free(freed), "already free");
  pool_->DumpStatistics(Allocator::kDumpAllocations | Allocator::kDumpFreeLists);
  EXPECT_TRUE(AllClosed(freed, 32));
  pool_->Free(keep);
  pool_->Free(other);
}

class PackedPoisonTest : public testing::Test {
 protected:
  void SetUp() override { big_.reset(new PackedAllocator("BigAlloc", 256)); }
  void TearDown() override { big_.reset(); }
  std::unique_ptr<PackedAllocator> big_;
};

TEST_F(PackedPoisonTest, AReadOfAFreedBlockIsReported) {
  POISONING_ON();
  auto* a = static_cast<u8*>(big_->Malloc(200));
  auto* b = static_cast<u8*>(big_->Malloc(200));
  void* c = big_->Malloc(200);
  big_->Free(b);
  // Past the free span's record (the header and 24 bytes).
  EXPECT_DEATH(ReadByte(b + 100), "use-after-poison");
  // Joined to a free span before it, the whole block is closed.
  big_->Free(a);
  big_->Free(c);
  void* keep = big_->Malloc(200);
  auto* d = static_cast<u8*>(big_->Malloc(200));
  auto* e = static_cast<u8*>(big_->Malloc(200));
  void* f = big_->Malloc(200);
  big_->Free(d);
  big_->Free(e);
  EXPECT_DEATH(ReadByte(e), "use-after-poison");
  for (void* p : {keep, f}) big_->Free(p);
}

TEST_F(PackedPoisonTest, FreeSpansAreClosedButForTheirRecord) {
  POISONING_ON();
  auto* a = static_cast<u8*>(big_->Malloc(100));
  const u32 usable = PackedAllocator::UsableSize(a);
  PackedAllocatorPage* chunk = PackedAllocator::ChunkOf(a);
  EXPECT_TRUE(AllOpen(chunk, PackedAllocatorPage::kHeaderSize));
  EXPECT_TRUE(AllOpen(a - 16, usable + 16));
  // The chunk's free rest: its record open, the rest closed.
  u8* rest = a + usable;
  EXPECT_TRUE(AllOpen(rest, mem::kMinSpanBytes));
  EXPECT_TRUE(AllClosed(rest + mem::kMinSpanBytes, static_cast<u32>(chunk->End() - rest) - mem::kMinSpanBytes));
  auto* b = static_cast<u8*>(big_->Malloc(100));
  EXPECT_EQ(b, rest + 16);
  EXPECT_TRUE(AllOpen(b - 16, usable + 16));
  void* c = big_->Malloc(100);
  big_->Free(b);
  EXPECT_TRUE(AllOpen(b - 16, mem::kMinSpanBytes));
  EXPECT_TRUE(AllClosed(b - 16 + mem::kMinSpanBytes, usable + 16 - mem::kMinSpanBytes));
  // A second free is still the allocator's own stop.
  EXPECT_DEATH(big_->Free(b), "not a block in use");
  // Joined to the free block before it, a freed block is closed whole.
  auto* d = static_cast<u8*>(big_->Malloc(100));
  EXPECT_EQ(d, b);
  big_->Free(a);
  big_->Free(d);
  EXPECT_TRUE(AllClosed(d - 16, usable + 16));
  big_->DumpStatistics(Allocator::kDumpAllocations | Allocator::kDumpFreeLists);
  big_->Free(c);
}

// Pages the page manager holds free are closed past their span record;
// pages handed out are open whole.
TEST(PagePoisonTest, FreePagesAreClosedAndHandedOutPagesOpen) {
  POISONING_ON();
  PoolAllocator owner;
  PageManager* pm = PageManager::GetInstance();
  u8* first = pm->AllocatePages(&owner, 3);
  u8* last = pm->AllocatePages(&owner, 1);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(AllOpen(first, 3 * 4096));
  pm->FreePages(&owner, first, 3);
  // (The record is at the start of the free span, which may begin before.)
  EXPECT_TRUE(AllClosed(first + mem::kMinSpanBytes, 3 * 4096 - mem::kMinSpanBytes));
  u8* again = pm->AllocatePages(&owner, 2);
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(AllOpen(again, 2 * 4096));
  pm->FreePages(&owner, again, 2);
  pm->FreePages(&owner, last, 1);
}

}  // namespace

}  // namespace heap_poison_test

#endif  // TARVEK_HEAP_POISON
