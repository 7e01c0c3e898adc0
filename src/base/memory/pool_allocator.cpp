/*
 * Serves small requests from single 4 KB pages, each cut into blocks of one size class. A class
 * keeps a list of partial pages, whose heads serve allocations, and a list of full ones;
 * allocating and freeing move pages between the two, and a page that empties goes back to the
 * PageManager. Free space is a list of runs whose records live inside the free blocks themselves.
 * The block size is read from the page header, so a free needs only the address. Malloc, Realloc
 * and Free take lock_ and hand over to the Locked bodies, which expect it held.
 */
#include "base/memory/pool_allocator.h"

#include <cstring>

#include "base/memory/page_manager.h"
#include "base/system/error_manager.h"

namespace {
constexpr const char kPoolFile[] = "Extern/Base/common/src/base/memory/poolallocator.cpp";
i32 g_noPageWarningOff = 0;
}  // namespace

PoolAllocator::PoolAllocator() {
  std::memset(static_cast<void*>(classes_), 0, sizeof classes_);
  std::memset(static_cast<void*>(&totals_), 0, sizeof totals_);
  PageManager::GetInstance();
  category_ = zor::ErrorManager::GetInstance()->RegisterCategory(MEM_gi_MemoryCategory, "PoolAllocator-");
  // Class 2 serves 48-byte blocks, and (48 - 1) >> 4 leads back to 2 when one is freed. The memset
  // above would wipe these sizes, so it has to come first.
  for (u32 i = 0; i < kClassCount; ++i) classes_[i].blockSize = 16 * (i + 1);
}

PoolAllocator::~PoolAllocator() {
  // The dump must precede Reset, which gives up the pages and zeroes the current counts.
  DumpStatistics(kDumpAllocations, nullptr, nullptr, nullptr, nullptr);
  Reset();
}

void PoolAllocator::Append(P32<PoolAllocatorPage>& head, P32<PoolAllocatorPage>& tail, PoolAllocatorPage* p) {
  p->next = nullptr;
  p->prev = tail;
  if (tail) tail->next = p;
  else head = p;
  tail = p;
}

// head and tail must be those of the list that holds p; for a page at either end they are what
// gets updated.
void PoolAllocator::Unlink(P32<PoolAllocatorPage>& head, P32<PoolAllocatorPage>& tail, PoolAllocatorPage* p) {
  if (p->prev) p->prev->next = p->next;
  else head = p->next;
  if (p->next) p->next->prev = p->prev;
  else tail = p->prev;
  p->prev = nullptr;
  p->next = nullptr;
}

void* PoolAllocator::Malloc(u32 size) {
  mem::AllocatorLockGuard g(lock_);
  return MallocLocked(size);
}

void* PoolAllocator::MallocLocked(u32 size) {
  // A request of 0 bytes takes the smallest class; above 256 nothing fits.
  if (size == 0) size = 1;
  if (size > kMaxSize) return nullptr;
  u32 ci = ClassOf(size);
  SizeClass* sc = &classes_[ci];
  PoolAllocatorPage* page = sc->partialHead;
  if (!page) {
    auto* fresh = reinterpret_cast<PoolAllocatorPage*>(PageManager::GetInstance()->AllocatePages(this, 1));
    if (fresh) {
      fresh->magic = PoolAllocatorPage::kMagicStart;
      fresh->magicEnd = PoolAllocatorPage::kMagicEnd;
      fresh->blockSize = sc->blockSize;
      fresh->usedBlocks = 0;
      fresh->blocksPerPage = PoolAllocatorPage::kBlockArea / sc->blockSize;
      // A new page is a single run covering all its blocks, with the record in the first one.
      // These plain writes have to be done before the area is poisoned.
      auto* run = reinterpret_cast<PoolAllocatorPage::FreeRun*>(fresh->Blocks());
      run->next = nullptr;
      run->count = fresh->blocksPerPage;
      fresh->freeList = run;
      for (u32 i = 0; i < fresh->blocksPerPage; ++i) PoolAllocatorPage::MarkFree(fresh->Blocks() + i * sc->blockSize);
      // Every block, and the few bytes past the last one, is unused.
      mem::PoisonBytes(fresh->Blocks(), PoolAllocatorPage::kBlockArea);
      Append(sc->partialHead, sc->partialTail, fresh);
      sc->stats.AddPages(1);
      totals_.AddPages(1);
      page = fresh;
    } else {
      // No page left: a block of a larger class will do.
      for (u32 j = ci + 1; j < kClassCount && !page; ++j) {
        if (classes_[j].partialHead) {
          // sc changes along with the page, so the counts and list moves below apply to the class
          // that owns it. A 40-byte request may thus get a 64-byte block when no 48-byte one can
          // be had.
          sc = &classes_[j];
          page = sc->partialHead;
        }
      }
    }
  }
  if (!page) {
    zor::ReportWarning(MEM_gi_MemoryCategory, &g_noPageWarningOff, kPoolFile, 136,
                       "PoolAllocator::Malloc(): Unable to find a suitable page for allocation! Size: %u. Returning NULL.",
                       size);
    return nullptr;
  }
  PoolAllocatorPage::FreeRun* run = page->freeList;
  const PoolAllocatorPage::FreeRun head = mem::PeekRecord(run);
  page->usedBlocks += 1;
  // The block comes off the front of the run and the record moves up behind it: from a run of 5
  // blocks of 48 bytes at offset 0, block 0 is handed out and a run of 4 is written at offset 48.
  u32 left = head.count - 1;
  if (left) {
    auto* rest = reinterpret_cast<PoolAllocatorPage::FreeRun*>(reinterpret_cast<u8*>(run) + page->blockSize);
    mem::PokeRecord(rest, PoolAllocatorPage::FreeRun{head.next, left});
    page->freeList = rest;
  } else {
    page->freeList = head.next;
  }
  mem::UnpoisonBytes(run, page->blockSize);
  // Without this, CheckFree would have to search the free runs when the block comes back.
  PoolAllocatorPage::MarkUsed(run);
  sc->stats.AddBlock(page->blockSize, page->blockSize);
  totals_.AddBlock(page->blockSize, page->blockSize);
  // Partial lists hold only pages with a free block; the code above relies on this when it uses a
  // head page's freeList unchecked.
  if (!page->freeList) {
    Unlink(sc->partialHead, sc->partialTail, page);
    Append(sc->fullHead, sc->fullTail, page);
    sc->stats.AddFull(1);
    totals_.AddFull(1);
    // The next request of this class starts on the next partial page.
    if (PoolAllocatorPage* next = sc->partialHead) __builtin_prefetch(next);
  } else {
    // ... or at the page's new first free block, freed long ago: have it
    // in the cache by then.
    __builtin_prefetch(page->freeList.get(), 1);
  }
  return run;
}

void PoolAllocator::Free(void* block) {
  // The page header and the block are both read below: start both loads
  // before the lock.
  __builtin_prefetch(PageOf(block));
  __builtin_prefetch(block, 1);
  mem::AllocatorLockGuard g(lock_);
  FreeLocked(block);
}

// A block handed back must be a block of its page that is in use: a free of
// an address inside a block, or of a block already free, would otherwise
// hand the same memory out twice.
void PoolAllocator::CheckFree(PoolAllocatorPage* page, void* block) {
  auto* b = static_cast<u8*>(block);
  u32 bs = page->blockSize;
  u32 offset = static_cast<u32>(b - page->Blocks());
  // With 48-byte blocks, offset 96 is block 2, while 100 leaves a remainder of 4 and is refused.
  // The last test catches the leftover bytes behind the final block, and bs is tested for 0 before
  // it divides.
  if (b < page->Blocks() || bs == 0 || offset % bs != 0 || offset / bs >= page->blocksPerPage) {
    zor::ReportFatal(MEM_gi_MemoryCategory, kPoolFile, __LINE__,
                     "Freeing %p, which is not a block of pool page %p", block,
                     static_cast<void*>(page));
  }
  // The mark is only a hint, as a block in use may hold the same bytes by chance. The run list
  // decides.
  if (!PoolAllocatorPage::MaybeFree(block)) return;
  for (PoolAllocatorPage::FreeRun* run = page->freeList; run;) {
    const PoolAllocatorPage::FreeRun r = mem::PeekRecord(run);
    auto* first = reinterpret_cast<u8*>(run);
    run = r.next;
    // One record stands for count blocks, so the whole range is compared, not just the run's
    // start.
    if (b >= first && b < first + static_cast<size_t>(r.count) * bs) {
      zor::ReportFatal(MEM_gi_MemoryCategory, kPoolFile, __LINE__,
                       "Freeing %p, which is already free", block);
    }
  }
}

void PoolAllocator::FreeLocked(void* block) {
  if (!block) return;
  PoolAllocatorPage* page = PageOf(block);
  CheckFree(page, block);
  u32 bs = page->blockSize;
  SizeClass* sc = &classes_[(bs - 1) >> 4];
  sc->stats.RemoveBlock(bs, bs);
  totals_.RemoveBlock(bs, bs);
  // Has to be read before the block is pushed, since afterwards the list is never empty.
  bool wasFull = !page->freeList;
  auto* run = static_cast<PoolAllocatorPage::FreeRun*>(block);
  run->next = page->freeList;
  // The block becomes a run of its own at the head, not merged with free neighbours, and is the
  // next one handed out from this page. The record is written while the block is still open.
  run->count = 1;
  PoolAllocatorPage::MarkFree(run);
  mem::PoisonBytes(run, bs);
  page->freeList = run;
  page->usedBlocks -= 1;
  if (wasFull) {
    Unlink(sc->fullHead, sc->fullTail, page);
    Append(sc->partialHead, sc->partialTail, page);
    sc->stats.curFullPages -= 1;
    totals_.curFullPages -= 1;
  } else if (page->usedBlocks == 0) {
    // The list links lie in the page itself, so it is unlinked before its memory is given up.
    Unlink(sc->partialHead, sc->partialTail, page);
    sc->stats.curPages -= 1;
    totals_.curPages -= 1;
    PageManager::GetInstance()->FreePages(this, reinterpret_cast<u8*>(page), 1);
  }
}

void* PoolAllocator::Realloc(void* block, u32 size) {
  mem::AllocatorLockGuard g(lock_);
  return ReallocLocked(block, size);
}

void* PoolAllocator::ReallocLocked(void* block, u32 size) {
  if (!block) return MallocLocked(size);
  u32 b = PageOf(block)->blockSize;
  u32 r = (size + 15) & ~15u;
  if (size > 0xFFFFFFF0u) r = 0xFFFFFFF0u;  // no wrap to a small size
  // Stays in place while the block fits and at least half of it is used. In a 96-byte block, 50
  // bytes round to 64 and stay; 30 round to 32, below 48, and move. A 16-byte block has no smaller
  // class to go to.
  if (r <= b && (b == 16 || r >= b / 2)) {
    classes_[(b - 1) >> 4].stats.ChangeRequested(size - b);
    totals_.ChangeRequested(size - b);
    return block;
  }
  void* moved = MallocLocked(size);
  if (moved) {
    // Copied before the free, which writes a run record over the old contents.
    std::memcpy(moved, block, b < size ? b : size);
    FreeLocked(block);
    return moved;
  }
  // When no new block can be had, a shrink keeps the old one. A growth returns NULL, also for
  // sizes above kMaxSize, and the old block stays valid.
  return r <= b ? block : nullptr;
}

// block must be a live block of this pool. The target is called with this pool's lock held, and if
// it refuses, the block stays as it was.
void* PoolAllocator::ReallocTo(Allocator* target, void* block, u32 size) {
  mem::AllocatorLockGuard g(lock_);
  void* moved = target->MallocDbg(size, nullptr, kPoolFile, 534);
  if (!moved) return nullptr;
  u32 b = PageOf(block)->blockSize;
  std::memcpy(moved, block, b < size ? b : size);
  FreeLocked(block);
  return moved;
}

void* PoolAllocator::ReallocToDbg(Allocator* target, void* block, u32 size, const char*, const char*, u32) {
  return ReallocTo(target, block, size);
}

// Tag, file and line are ignored, so these blocks are ordinary ones and either free call takes
// them.
void* PoolAllocator::MallocDbg(u32 size, const char*, const char*, u32) {
  mem::AllocatorLockGuard g(lock_);
  return MallocLocked(size);
}

void* PoolAllocator::ReallocDbg(void* block, u32 size, const char*, const char*, u32) {
  mem::AllocatorLockGuard g(lock_);
  return ReallocLocked(block, size);
}

void PoolAllocator::FreeDbg(void* block, const char*, u32) {
  mem::AllocatorLockGuard g(lock_);
  FreeLocked(block);
}

// Returns every page, even those with blocks in use, so all pointers from this pool become
// invalid. The block sizes survive and the pool can be used again.
void PoolAllocator::Reset() {
  mem::AllocatorLockGuard g(lock_);
  PageManager* pm = PageManager::GetInstance();
  for (SizeClass& sc : classes_) {
    sc.stats.ZeroCurrent();
    for (P32<PoolAllocatorPage>* head : {&sc.partialHead, &sc.fullHead}) {
      // The next link is read from the page before FreePages takes it away.
      while (PoolAllocatorPage* p = *head) {
        *head = p->next;
        pm->FreePages(this, reinterpret_cast<u8*>(p), 1);
      }
    }
    sc.partialTail = nullptr;
    sc.fullTail = nullptr;
  }
  totals_.ZeroCurrent();
}
