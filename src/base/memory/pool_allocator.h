// The pool allocator (type 0): blocks of 1 to 256 bytes from single 4 KB
// pages, each page holding blocks of one size class (16, 32, ... 256 bytes).
// Blocks carry no header: their size comes from the header of their page.
// In sanitizer builds a free block is poisoned whole, its run record and
// mark included; only the page header stays open.
#pragma once
#include "base/memory/alloc_stats.h"
#include "base/memory/allocator.h"
#include "base/memory/allocator_lock.h"
#include "base/memory/poison.h"
#include "platform/p32.h"

// Header at the start of every pool page.
struct PoolAllocatorPage {
  static constexpr u32 kMagicStart = 0xBAAAAAABu;
  static constexpr u32 kMagicEnd = 0xEAAAAAAEu;
  static constexpr u32 kHeaderSize = 32;
  static constexpr u32 kBlockArea = 4096 - kHeaderSize;

  // Written in the first block of a run of consecutive free blocks.
  struct FreeRun {
    P32<FreeRun> next;
    u32 count;
  };
  // Every free block also carries, after its run record, a word made from
  // its own address; a block in use has it cleared when handed out. A free
  // whose block lacks the word is then surely of a block in use, and only a
  // block that has it (already free, or in use and holding that very value)
  // needs the walk over the page's free runs.
  static constexpr u32 kFreeTagOffset = 8;
  static u32 FreeTag(const void* block) { return 0x5EEDF4EEu ^ plat::PtrToWord(block); }
  static void MarkFree(void* block) {
    *reinterpret_cast<u32*>(static_cast<u8*>(block) + kFreeTagOffset) = FreeTag(block);
  }
  static void MarkUsed(void* block) { *reinterpret_cast<u32*>(static_cast<u8*>(block) + kFreeTagOffset) = 0; }
  // The mark of a free block lies in poisoned memory in sanitizer builds.
  static bool MaybeFree(const void* block) {
    return mem::PeekRecord(reinterpret_cast<const u32*>(static_cast<const u8*>(block) + kFreeTagOffset)) ==
           FreeTag(block);
  }

  u32 magic;
  P32<PoolAllocatorPage> prev;
  P32<PoolAllocatorPage> next;
  P32<FreeRun> freeList;
  u32 blockSize;
  u32 usedBlocks;
  u32 blocksPerPage;
  u32 magicEnd;

  u8* Blocks() { return reinterpret_cast<u8*>(this) + kHeaderSize; }
};
static_assert(sizeof(PoolAllocatorPage) == PoolAllocatorPage::kHeaderSize);
static_assert(sizeof(PoolAllocatorPage::FreeRun) == 8);

class PoolAllocator final : public Allocator {
 public:
  static constexpr u32 kClassCount = 16;
  static constexpr u32 kMaxSize = 256;

  struct SizeClass {
    mem::AllocStats stats;
    P32<PoolAllocatorPage> partialHead, partialTail;
    P32<PoolAllocatorPage> fullHead, fullTail;
    u32 blockSize;
  };
  static_assert(sizeof(SizeClass) == 15 * 4);

  PoolAllocator();
  ~PoolAllocator() override;

  void* Malloc(u32 size) override;
  void Free(void* block) override;
  void Reset() override;
  void* Realloc(void* block, u32 size) override;
  void DumpStatistics(u32 flags, u32* first = nullptr, u32* last = nullptr,
                      zor::StreamWriter* stream = nullptr, const char* title = nullptr) override;
  bool Validate() override { return true; }
  bool ValidatePointer(void*) override { return true; }
  u32 GetMaxAllocSize() override { return kMaxSize; }
  i32 GetDebugCategory() override { return category_; }
  void* MallocDbg(u32 size, const char* tag, const char* file, u32 line) override;
  void* ReallocDbg(void* block, u32 size, const char* tag, const char* file, u32 line) override;
  void FreeDbg(void* block, const char* file, u32 line) override;
  void* ReallocTo(Allocator* target, void* block, u32 size) override;
  void* ReallocToDbg(Allocator* target, void* block, u32 size, const char* tag, const char* file,
                     u32 line) override;

  // The class of a request of size bytes (1 to 256).
  static u32 ClassOf(u32 size) { return (((size + 15) & ~15u) - 1) >> 4; }
  static PoolAllocatorPage* PageOf(const void* block) {
    return reinterpret_cast<PoolAllocatorPage*>(reinterpret_cast<uintptr_t>(block) & ~uintptr_t(0xFFF));
  }

  const SizeClass& Class(u32 i) const { return classes_[i]; }
  const mem::AllocStats& Totals() const { return totals_; }

 private:
  void* MallocLocked(u32 size);
  void FreeLocked(void* block);
  void CheckFree(PoolAllocatorPage* page, void* block);
  void* ReallocLocked(void* block, u32 size);
  static void Append(P32<PoolAllocatorPage>& head, P32<PoolAllocatorPage>& tail, PoolAllocatorPage* p);
  static void Unlink(P32<PoolAllocatorPage>& head, P32<PoolAllocatorPage>& tail, PoolAllocatorPage* p);
  bool CheckPage(PoolAllocatorPage* page);
  bool ValidateRuns(PoolAllocatorPage* page, u32* runCount);
  void DumpPageAllocations(zor::StreamWriter* s, PoolAllocatorPage* page);
  void DumpPageFreeList(zor::StreamWriter* s, PoolAllocatorPage* page);

  SizeClass classes_[kClassCount];
  mem::AllocStats totals_;
  i32 category_ = -1;
  mem::AllocatorLock lock_;
};
