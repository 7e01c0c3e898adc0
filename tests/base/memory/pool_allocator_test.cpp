#include "base/memory/pool_allocator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "base/memory/page_manager.h"

namespace pool_allocator_test {

namespace {

class PoolTest : public testing::Test {
 protected:
  void SetUp() override { pool_.reset(new PoolAllocator); }
  void TearDown() override { pool_.reset(); }
  std::unique_ptr<PoolAllocator> pool_;
};

TEST_F(PoolTest, SizeClassesAtTheirBoundaries) {
  struct Case {
    u32 size, blockSize, blocksPerPage;
  } cases[] = {{1, 16, 254}, {16, 16, 254}, {17, 32, 127}, {48, 48, 84},
               {241, 256, 15}, {255, 256, 15}, {256, 256, 15}};
  for (const auto& c : cases) {
    void* p = pool_->Malloc(c.size);
    ASSERT_NE(p, nullptr) << c.size;
    PoolAllocatorPage* page = PoolAllocator::PageOf(p);
    EXPECT_EQ(page->magic, PoolAllocatorPage::kMagicStart);
    EXPECT_EQ(page->magicEnd, PoolAllocatorPage::kMagicEnd);
    EXPECT_EQ(page->blockSize, c.blockSize) << c.size;
    EXPECT_EQ(page->blocksPerPage, c.blocksPerPage) << c.size;
    EXPECT_EQ(FindOwner(p), pool_.get());
    pool_->Free(p);
  }
  EXPECT_EQ(pool_->Malloc(257), nullptr);
  EXPECT_EQ(pool_->GetMaxAllocSize(), 256u);
  EXPECT_EQ(pool_->Totals().curAllocations, 0u);
  EXPECT_EQ(pool_->Totals().curPages, 0u);
}

TEST_F(PoolTest, SecondPageWhenTheFirstIsFullAndBack) {
  std::vector<void*> blocks;
  for (int i = 0; i < 254; ++i) blocks.push_back(pool_->Malloc(16));
  const auto& cls = pool_->Class(0);
  EXPECT_EQ(cls.stats.curPages, 1u);
  EXPECT_EQ(cls.stats.curFullPages, 1u);
  EXPECT_EQ(cls.partialHead, nullptr);
  PoolAllocatorPage* first = PoolAllocator::PageOf(blocks[0]);
  EXPECT_EQ(PoolAllocator::PageOf(blocks[253]), first);
  // Blocks of a fresh page are handed out in address order.
  EXPECT_EQ(static_cast<u8*>(blocks[1]) - static_cast<u8*>(blocks[0]), 16);
  blocks.push_back(pool_->Malloc(16));
  EXPECT_NE(PoolAllocator::PageOf(blocks[254]), first);
  EXPECT_EQ(cls.stats.curPages, 2u);
  EXPECT_EQ(cls.stats.curAllocations, 255u);
  // Freeing one block of the full page makes it partial again.
  pool_->Free(blocks[10]);
  EXPECT_EQ(cls.stats.curFullPages, 0u);
  EXPECT_EQ(cls.partialTail, first);
  // Freeing every block of a page gives it back to the page manager.
  void* last = blocks[254];
  pool_->Free(last);
  EXPECT_EQ(cls.stats.curPages, 1u);
  EXPECT_EQ(mem::PageOwner(last), nullptr);
  EXPECT_EQ(cls.stats.peakPages, 2u);
  EXPECT_EQ(pool_->Totals().peakAllocations, 255u);
  for (int i = 0; i < 254; ++i)
    if (i != 10) pool_->Free(blocks[static_cast<size_t>(i)]);
  EXPECT_EQ(cls.stats.curPages, 0u);
  EXPECT_EQ(cls.stats.curRequested, 0u);
}

TEST_F(PoolTest, FreedBlocksAreReusedFirst) {
  std::vector<void*> b;
  for (int i = 0; i < 10; ++i) b.push_back(pool_->Malloc(32));
  pool_->Free(b[3]);
  pool_->Free(b[7]);
  EXPECT_EQ(pool_->Malloc(32), b[7]);
  EXPECT_EQ(pool_->Malloc(32), b[3]);
  EXPECT_EQ(pool_->Malloc(32), static_cast<u8*>(b[9]) + 32);  // then the fresh run
}

TEST_F(PoolTest, ReallocStaysOrMoves) {
  struct Case {
    u32 from, to;
    bool stays;
    u32 newBlockSize;
  } cases[] = {
      {64, 40, true, 64}, {64, 20, true, 64},  {64, 16, false, 16},
      {64, 65, false, 80}, {16, 1, true, 16},  {256, 128, true, 256},
      {256, 127, true, 256}, {256, 112, false, 112}, {64, 64, true, 64},
      {256, 256, true, 256},
  };
  for (const auto& c : cases) {
    auto* p = static_cast<u8*>(pool_->Malloc(c.from));
    for (u32 i = 0; i < c.from; ++i) p[i] = static_cast<u8>(i * 7 + 1);
    auto* q = static_cast<u8*>(pool_->Realloc(p, c.to));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q == p, c.stays) << c.from << "->" << c.to;
    EXPECT_EQ(PoolAllocator::PageOf(q)->blockSize, c.newBlockSize) << c.from << "->" << c.to;
    u32 kept = c.from < c.to ? c.from : c.to;
    for (u32 i = 0; i < kept; ++i) ASSERT_EQ(q[i], static_cast<u8>(i * 7 + 1)) << i;
    pool_->Free(q);
  }
  EXPECT_EQ(pool_->Totals().curAllocations, 0u);
  // A block that cannot grow inside the pool stays valid.
  void* p = pool_->Malloc(100);
  EXPECT_EQ(pool_->Realloc(p, 300), nullptr);
  EXPECT_EQ(PoolAllocator::PageOf(p)->usedBlocks, 1u);
  pool_->Free(p);
  EXPECT_NE(pool_->Realloc(nullptr, 24), nullptr);
}

TEST_F(PoolTest, ResetGivesEveryPageBack) {
  std::vector<void*> b;
  for (u32 s = 1; s <= 256; s += 5) b.push_back(pool_->Malloc(s));
  EXPECT_GT(pool_->Totals().curPages, 10u);
  u32 peak = pool_->Totals().peakPages;
  pool_->Reset();
  EXPECT_EQ(pool_->Totals().curPages, 0u);
  EXPECT_EQ(pool_->Totals().curAllocations, 0u);
  EXPECT_EQ(pool_->Totals().peakPages, peak);
  for (void* p : b) EXPECT_EQ(mem::PageOwner(p), nullptr);
  // Each class's books are emptied too; its peaks stay.
  for (u32 i = 0; i < PoolAllocator::kClassCount; ++i) {
    const mem::AllocStats& c = pool_->Class(i).stats;
    EXPECT_EQ(c.curPages + c.curFullPages + c.curAllocations + c.curRequested + c.curUsed, 0u) << i;
    EXPECT_GT(c.peakAllocations, 0u) << i;
  }
}

// A free is checked against the page's free blocks without walking them when
// the block lacks the free mark; a block in use that holds the mark's very
// value is still freed, and blocks that are free (given back, or never
// handed out) are still refused.
TEST_F(PoolTest, FreeCheckTrustsNoMarkAlone) {
  void* keep = pool_->Malloc(32);
  auto* live = static_cast<u8*>(pool_->Malloc(32));
  std::memset(live, 0xAB, 32);
  u32 tag = PoolAllocatorPage::FreeTag(live);
  std::memcpy(live + PoolAllocatorPage::kFreeTagOffset, &tag, sizeof tag);
  pool_->Free(live);
  EXPECT_EQ(PoolAllocator::PageOf(keep)->usedBlocks, 1u);
  // Handed out again, the block carries no mark.
  auto* again = static_cast<u8*>(pool_->Malloc(32));
  EXPECT_EQ(again, live);
  EXPECT_FALSE(PoolAllocatorPage::MaybeFree(again));
  pool_->Free(again);
  auto* untouched = static_cast<u8*>(keep) + 5 * 32;  // never handed out
  EXPECT_DEATH(pool_->Free(untouched), "already free");
  EXPECT_DEATH(pool_->Free(live), "already free");
  pool_->Free(keep);
}

}  // namespace

}  // namespace pool_allocator_test
