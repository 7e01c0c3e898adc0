#include "base/memory/packed_allocator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/memory/page_manager.h"
#include "platform/debug_output.h"

namespace packed_allocator_test {

namespace {

class PackedTest : public testing::Test {
 protected:
  void SetUp() override { big_.reset(new PackedAllocator("BigAlloc", 256)); }
  void TearDown() override {
    if (big_) {
      EXPECT_EQ(big_->Stats().curAllocations, 0u);
      big_.reset();
    }
  }
  PackedAllocatorPage* Chunk(void* p) { return PackedAllocator::ChunkOf(p); }
  std::unique_ptr<PackedAllocator> big_;
};

TEST_F(PackedTest, BlockLengthsAndHeaders) {
  struct Case {
    u32 size, usable;
  } cases[] = {{1, 32}, {24, 32}, {32, 32}, {33, 48}, {100, 112}, {1000, 1008}};
  for (const auto& c : cases) {
    auto* p = static_cast<u8*>(big_->Malloc(c.size));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(PackedAllocator::UsableSize(p), c.usable) << c.size;
    auto* h = reinterpret_cast<PackedBlockHeader*>(p - 16);
    EXPECT_EQ(h->magic, PackedBlockHeader::kMagic);
    EXPECT_EQ(FindOwner(p), big_.get());
    big_->Free(p);
  }
}

TEST_F(PackedTest, FirstChunkAndItsSpan) {
  void* p = big_->Malloc(1);
  PackedAllocatorPage* c = Chunk(p);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(c) % 4096, 0u);
  EXPECT_EQ(c->magic, PackedAllocatorPage::kMagicStart);
  EXPECT_EQ(c->magicEnd, PackedAllocatorPage::kMagicEnd);
  EXPECT_EQ(c->pages, 4u);
  EXPECT_EQ(static_cast<u8*>(p), reinterpret_cast<u8*>(c) + 128 + 16);
  EXPECT_EQ(c->spans.LargestSpan(), 16256u - 48u);
  EXPECT_EQ(c->largestFree, 16256u - 48u);
  EXPECT_EQ(big_->Stats().curPages, 4u);
  big_->Free(p);
  // The last block of a chunk gives its pages back.
  EXPECT_EQ(big_->Stats().curPages, 0u);
  EXPECT_EQ(big_->AvailableChunks(), 0u);
  EXPECT_EQ(mem::PageOwner(p), nullptr);
}

TEST_F(PackedTest, ChunkSizesForLargeRequests) {
  struct Case {
    u32 size, pages;
    bool full;
  } cases[] = {{3953, 4, false}, {12400, 4, false}, {16384, 5, false}, {102400, 26, true}, {1 << 20, 257, true}};
  for (const auto& c : cases) {
    auto* p = static_cast<u8*>(big_->Malloc(c.size));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Chunk(p)->pages, c.pages) << c.size;
    EXPECT_EQ(big_->FullChunks(), c.full ? 1u : 0u) << c.size;
    EXPECT_EQ(big_->Stats().curFullPages, c.full ? c.pages : 0u);
    std::memset(p, 0xC3, c.size);  // the whole block is usable
    EXPECT_EQ(mem::PageOwner(p + c.size - 1), big_.get());
    big_->Free(p);
    EXPECT_EQ(big_->Stats().curPages, 0u);
    EXPECT_EQ(big_->Stats().curFullPages, 0u);
  }
}

TEST_F(PackedTest, SmallRemainderJoinsTheBlock) {
  // 16256 free bytes: a block of 16224 would leave 32, too few for a span.
  void* p = big_->Malloc(16208);
  EXPECT_EQ(PackedAllocator::UsableSize(p), 16240u);
  EXPECT_EQ(Chunk(p)->spans.SpanCount(), 0u);
  EXPECT_EQ(big_->FullChunks(), 1u);
  big_->Free(p);
}

TEST_F(PackedTest, BestFitSplitAndMerge) {
  u8* a = static_cast<u8*>(big_->Malloc(1000));
  u8* b = static_cast<u8*>(big_->Malloc(100));
  u8* c = static_cast<u8*>(big_->Malloc(500));
  u8* d = static_cast<u8*>(big_->Malloc(100));
  EXPECT_EQ(b, a + 1008 + 16);
  EXPECT_EQ(c, b + 112 + 16);
  PackedAllocatorPage* chunk = Chunk(a);
  big_->Free(a);  // hole of 1024
  big_->Free(c);  // hole of 528
  EXPECT_EQ(chunk->spans.SpanCount(), 3u);
  // 400 bytes fit best into c's hole, and the rest of it stays free.
  u8* e = static_cast<u8*>(big_->Malloc(400));
  EXPECT_EQ(e, c);
  u8* f = static_cast<u8*>(big_->Malloc(80));
  EXPECT_EQ(f, c + 416);  // the 112 bytes left: 16 more would be too few for a span
  EXPECT_EQ(PackedAllocator::UsableSize(f), 96u);
  big_->Free(e);
  big_->Free(f);
  // Freeing b merges a's, b's and c's space into one span.
  big_->Free(b);
  EXPECT_EQ(chunk->spans.SpanCount(), 2u);
  auto* firstSpan = mem::FreeSpanManager::FromAddressNode(mem::Tree32::Leftmost(&chunk->spans.byAddress));
  EXPECT_EQ(mem::FreeSpanManager::Address(firstSpan), a - 16);
  EXPECT_EQ(mem::FreeSpanManager::Length(firstSpan), 1024u + 128u + 528u);
  big_->Free(d);
  EXPECT_EQ(big_->Stats().curPages, 0u);
}

TEST_F(PackedTest, ChunksChosenByLargestSpan) {
  // Two chunks: one nearly full, one with room. A request goes to the one
  // whose largest span fits it best.
  u8* x = static_cast<u8*>(big_->Malloc(15000));  // chunk 1: ~1200 left
  u8* y = static_cast<u8*>(big_->Malloc(8000));   // chunk 2: ~8200 left
  ASSERT_NE(Chunk(x), Chunk(y));
  EXPECT_EQ(big_->AvailableChunks(), 2u);
  u8* z = static_cast<u8*>(big_->Malloc(1000));
  EXPECT_EQ(Chunk(z), Chunk(x));
  u8* w = static_cast<u8*>(big_->Malloc(1000));
  EXPECT_EQ(Chunk(w), Chunk(y));
  for (u8* p : {x, y, z, w}) big_->Free(p);
}

TEST_F(PackedTest, NearlyFullChunksLeaveTheSearch) {
  // Leave exactly 256 free bytes: the chunk counts as full.
  u8* a = static_cast<u8*>(big_->Malloc(16256 - 256 - 16));
  PackedAllocatorPage* c = Chunk(a);
  EXPECT_EQ(c->spans.LargestSpan(), 256u);
  EXPECT_EQ(big_->FullChunks(), 1u);
  EXPECT_EQ(big_->Stats().curFullPages, 4u);
  // A small request opens a new chunk instead of using the 256 bytes.
  u8* b = static_cast<u8*>(big_->Malloc(100));
  EXPECT_NE(Chunk(b), c);
  big_->Free(b);
  // Shrinking a's neighbourhood: free a -> the chunk empties and goes.
  big_->Free(a);
  EXPECT_EQ(big_->FullChunks(), 0u);
  EXPECT_EQ(big_->Stats().curFullPages, 0u);
  // A chunk that leaves the full tree through a free is searchable again.
  u8* p = static_cast<u8*>(big_->Malloc(8000));
  u8* q = static_cast<u8*>(big_->Malloc(16256 - 8016 - 256 - 16));
  PackedAllocatorPage* pc = Chunk(p);
  EXPECT_EQ(Chunk(q), pc);
  EXPECT_EQ(big_->FullChunks(), 1u);
  big_->Free(p);
  EXPECT_EQ(big_->FullChunks(), 0u);
  u8* r = static_cast<u8*>(big_->Malloc(4000));
  EXPECT_EQ(Chunk(r), pc);
  big_->Free(q);
  big_->Free(r);
}

TEST_F(PackedTest, ReallocKeepsOrMovesTheBytes) {
  auto* p = static_cast<u8*>(big_->Malloc(1000));
  for (int i = 0; i < 1000; ++i) p[i] = static_cast<u8>(i);
  EXPECT_EQ(big_->Realloc(p, 1008), p);  // fits the usable size
  EXPECT_EQ(big_->Realloc(p, 600), p);   // not below half
  auto* q = static_cast<u8*>(big_->Realloc(p, 5000));
  ASSERT_NE(q, p);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(q[i], static_cast<u8>(i));
  auto* r = static_cast<u8*>(big_->Realloc(q, 100));  // below half: moves
  ASSERT_NE(r, q);
  EXPECT_EQ(PackedAllocator::UsableSize(r), 112u);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(r[i], static_cast<u8>(i));
  big_->Free(r);
}

TEST_F(PackedTest, ReallocToAnAllocatorThatCannotServeKeepsTheBlock) {
  auto* p = static_cast<u8*>(big_->Malloc(500));
  std::memset(p, 0x77, 500);
  std::unique_ptr<PackedAllocator> other(new PackedAllocator("Other", 256));
  EXPECT_EQ(big_->ReallocTo(MEM_GetAllocator(Allocator::kTypePool), p, 1000), nullptr);
  EXPECT_EQ(p[499], 0x77);
  auto* q = static_cast<u8*>(big_->ReallocTo(other.get(), p, 300));
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(FindOwner(q), other.get());
  EXPECT_EQ(q[299], 0x77);
  other->Free(q);
}

TEST_F(PackedTest, ResetGivesEveryChunkBack) {
  std::vector<void*> b;
  for (u32 s = 100; s < 200000; s *= 3) b.push_back(big_->Malloc(s));
  EXPECT_GT(big_->Stats().curPages, 0u);
  big_->Reset();
  EXPECT_EQ(big_->Stats().curPages, 0u);
  EXPECT_EQ(big_->AvailableChunks() + big_->FullChunks(), 0u);
  for (void* p : b) EXPECT_EQ(mem::PageOwner(p), nullptr);
}

}  // namespace

namespace {

// Sizes near 4 GB cannot be served: the chunk's page count must not wrap to a
// small chunk that the block does not fit.
TEST_F(PackedTest, SizesNear4GBAreRefused) {
  std::string seen;
  plat::DebugSink old = plat::SetDebugSink([&](const char* t) { seen += t; });
  for (u32 size : {0xFFFFFF60u, 0xFFFFFF70u, 0xFFFFFFE0u, 0xFFFFFFF0u, 0xFFFFFFFFu}) {
    EXPECT_EQ(big_->Malloc(size), nullptr) << size;
    EXPECT_EQ(big_->AvailableChunks() + big_->FullChunks(), 0u) << size;
  }
  plat::SetDebugSink(old);
  EXPECT_EQ(big_->Stats().curPages, 0u);
  void* p = big_->Malloc(100);
  EXPECT_EQ(big_->Realloc(p, 0xFFFFFF70u), nullptr);
  EXPECT_EQ(PackedAllocator::UsableSize(p), 112u);  // the block stays
  big_->Free(p);
}

}  // namespace

}  // namespace packed_allocator_test
