// The packed allocator (type 1, "BigAlloc"): blocks of any size packed back
// to back, each behind a 16-byte header, in chunks of at least four pages.
// Free space inside a chunk is kept by a free-span manager (unit 1 byte), so
// freed neighbours merge. Chunks are indexed by their largest free span; a
// chunk whose largest span is at most the threshold counts as full and is
// kept out of the search.
#pragma once
#include "base/memory/alloc_stats.h"
#include "base/memory/allocator.h"
#include "base/memory/free_span.h"
#include "base/system/critical_section.h"

// Header of a chunk: the first 128 bytes of its first page.
struct PackedAllocatorPage {
  static constexpr u32 kMagicStart = 0xBAAAAAABu;
  static constexpr u32 kMagicEnd = 0xEAAAAAAEu;
  static constexpr u32 kHeaderSize = 128;

  u32 magic;
  mem::TreeNode32 node;  // key: largest free span
  mem::FreeSpanManager spans;
  u32 largestFree;
  u32 liveBlocks;
  u32 pages;
  u32 magicEnd;

  u8* Data() { return reinterpret_cast<u8*>(this) + kHeaderSize; }
  u8* End() { return reinterpret_cast<u8*>(this) + static_cast<size_t>(pages) * 4096; }
  static PackedAllocatorPage* FromNode(mem::TreeNode32* n) {
    return reinterpret_cast<PackedAllocatorPage*>(reinterpret_cast<u8*>(n) - 4);
  }
};
static_assert(sizeof(PackedAllocatorPage) <= PackedAllocatorPage::kHeaderSize);

// Header of a block inside a chunk.
struct PackedBlockHeader {
  static constexpr u32 kMagic = 0xB123456Bu;
  u32 magic;
  u32 usable;  // block length - 16
  u32 unused[2];
};
static_assert(sizeof(PackedBlockHeader) == 16);

class PackedAllocator : public Allocator {
 public:
  static constexpr u32 kMinChunkPages = 4;
  static constexpr u32 kBigChunkPages = 25;  // above: one block per chunk

  PackedAllocator(const char* name, u32 threshold);
  ~PackedAllocator() override;

  void* Malloc(u32 size) override;
  void Free(void* block) override;
  void Reset() override;
  void* Realloc(void* block, u32 size) override;
  void DumpStatistics(u32 flags, u32* first = nullptr, u32* last = nullptr,
                      zor::StreamWriter* stream = nullptr, const char* title = nullptr) override;
  bool Validate() override { return true; }
  bool ValidatePointer(void*) override { return true; }
  u32 GetMaxAllocSize() override { return 0xFFFFFFFFu; }
  i32 GetDebugCategory() override { return category_; }
  void* MallocDbg(u32 size, const char* tag, const char* file, u32 line) override;
  void* ReallocDbg(void* block, u32 size, const char* tag, const char* file, u32 line) override;
  void FreeDbg(void* block, const char* file, u32 line) override;
  void* ReallocTo(Allocator* target, void* block, u32 size) override;
  void* ReallocToDbg(Allocator* target, void* block, u32 size, const char* tag, const char* file,
                     u32 line) override;

  // Block length for a request of n bytes (0 when it cannot be represented).
  static u32 BlockLength(u32 n) {
    u64 l = static_cast<u64>(n) + 16;
    if (l < 40) l = 40;
    l = (l + 15) & ~u64(15);
    return l > 0xFFFFFFFFu ? 0 : static_cast<u32>(l);
  }
  static u32 UsableSize(const void* block) {
    return reinterpret_cast<const PackedBlockHeader*>(static_cast<const u8*>(block) - 16)->usable;
  }
  // The chunk that holds block, from the page table.
  static PackedAllocatorPage* ChunkOf(const void* block);

  const mem::AllocStats& Stats() const { return stats_; }
  u32 Threshold() const { return threshold_; }
  u32 AvailableChunks() const { return available_.count; }
  u32 FullChunks() const { return full_.count; }

 private:
  bool IsFull(const PackedAllocatorPage* c, u32 w) const {
    return (c->pages > kBigChunkPages && c->liveBlocks > 0) || w <= threshold_;
  }
  void* MallocLocked(u32 size);
  void FreeLocked(void* block);
  void* ReallocLocked(void* block, u32 size);
  void ReleaseChunk(PackedAllocatorPage* c);
  bool WalkChunk(PackedAllocatorPage* c, zor::StreamWriter* s, bool listBlocks);

  mem::AllocStats stats_;
  i32 category_ = -1;
  zor::CriticalSection lock_;
  using Tree32 = mem::Tree32;
  mem::TreeHeader<mem::TreeNode32> available_;
  mem::TreeHeader<mem::TreeNode32> full_;
  u32 threshold_;
};
