// Statistics dumps of the pool and packed allocators: usage tables, live
// allocations and free lists, written as text to a stream (the debugger
// stream by default). Pages whose bookkeeping does not add up are skipped or
// cut short, so that a damaged heap can still be dumped.
#include <algorithm>
#include <vector>

#include "base/memory/packed_allocator.h"
#include "base/memory/page_manager.h"
#include "base/memory/pool_allocator.h"
#include "base/system/debugger_stream.h"
#include "base/system/error_manager.h"
#include "platform/crt.h"

namespace {

constexpr const char kPageFile[] = "Extern/Base/common/src/base/memory/page.cpp";
i32 g_pageOwnerWarningOff = 0;

// Keeps the low 32 bits of an address, to fit the 0x%08X fields of the dumps.
u32 Word(const void* p) { return static_cast<u32>(reinterpret_cast<uintptr_t>(p)); }

// The tabs and column widths match StatsRow, so the figures line up under their titles; a change
// to one needs the same in the other.
void HeadingRow(zor::StreamWriter* s, const char* firstColumn) {
  char first[64];
  plat::Format(first, sizeof first, "%-15s", firstColumn ? firstColumn : "");
  zor::StreamPrintf(s, "%s\t%15s\t%15s\t%15s\t%15s\t%15s\t%20s\t%15s\t%15s\t%15s\t%15s\t%15s\t%20s\r\n", first,
                    "Curr. nbr alloc", "Curr. req size", "Curr. used size", "Curr. nbr pages", "Curr page size",
                    "Curr. nbr pages full", "Peak nbr alloc", "Peak req size", "Peak used size",
                    "Peak nbr pages", "Peak page size", "Peak nbr pages full");
}

// AllocStats counts pages, so the byte columns are worked out here: 3 pages print as 12288.
void StatsRow(zor::StreamWriter* s, const char* name, const mem::AllocStats& st) {
  char first[64];
  plat::Format(first, sizeof first, "%-15s", name ? name : "");
  zor::StreamPrintf(s, "%s\t%15u\t%15u\t%15u\t%15u\t%15u\t%20u\t%15u\t%15u\t%15u\t%15u\t%15u\t%20u\r\n", first,
                    st.curAllocations, st.curRequested, st.curUsed, st.curPages, st.curPages * 4096,
                    st.curFullPages, st.peakAllocations, st.peakRequested, st.peakUsed, st.peakPages,
                    st.peakPages * 4096, st.peakFullPages);
}

}  // namespace

// ---------------------------------------------------------------------------
// Pool allocator

bool PoolAllocator::CheckPage(PoolAllocatorPage* page) {
  Allocator* owner = mem::PageOwner(page);
  if (owner == this) return true;
  // A page marked with another owner is reported and left out: the callers return without reading
  // its runs, and the dump goes on with the next page.
  zor::ReportWarning(MEM_gi_MemoryCategory, &g_pageOwnerWarningOff, kPageFile, 804,
                     "Invalid Page Owner while dumping memory statistics!. Allocator: 0x%08X. Page: 0x%08X. "
                     "Marked Owner: 0x%08X\n",
                     Word(this), Word(page), Word(owner));
  return false;
}

// Checks the header first, then follows the run list, testing each address before reading the
// record there. The listings index their array and follow the links on the strength of this
// result. runCount is written only on success.
bool PoolAllocator::ValidateRuns(PoolAllocatorPage* page, u32* runCount) {
  u8* begin = page->Blocks();
  u8* end = reinterpret_cast<u8*>(page) + 4096;
  u32 bs = page->blockSize;
  // A zero size would divide by zero below; a multiple of 16 also keeps the block count within
  // 254, the length of the isFree array.
  if (bs == 0 || bs > kMaxSize || (bs & 15) != 0) return false;
  // The listing walks blocksPerPage blocks: it must be the count of the page.
  if (page->blocksPerPage != PoolAllocatorPage::kBlockArea / bs || page->usedBlocks > page->blocksPerPage)
    return false;
  u32 runs = 0, free = 0;
  for (PoolAllocatorPage::FreeRun* r = page->freeList; r;) {
    auto* at = reinterpret_cast<u8*>(r);
    // A page holds at most 4064 / 16 = 254 blocks, so more than 256 runs means the list loops.
    if (++runs > 256) return false;
    if (at < begin || at >= end || (at - begin) % bs != 0) return false;
    // The record lies in poisoned memory in sanitizer builds, so it is copied through PeekRecord
    // and not read through r.
    const PoolAllocatorPage::FreeRun run = mem::PeekRecord(r);
    // The run must end inside the page. With 256-byte blocks, a run at block 10 has 4064 - 2560 =
    // 1504 bytes ahead, so its count may be 5 at most. The 224 bytes after block 14 hold no whole
    // block and are refused.
    if (run.count < 1 || run.count > static_cast<u32>((end - at) / bs)) return false;
    free += run.count;
    r = run.next;
  }
  // Used and free blocks must make up the page: 15 blocks with 4 used need runs adding up to 11.
  if (free != page->blocksPerPage - page->usedBlocks) return false;
  *runCount = runs;
  return true;
}

void PoolAllocator::DumpPageAllocations(zor::StreamWriter* s, PoolAllocatorPage* page) {
  u32 runs = 0;
  if (!CheckPage(page) || !ValidateRuns(page, &runs)) return;
  // The runs name only free blocks, so these are marked first and each block left unmarked is
  // listed as in use.
  bool isFree[PoolAllocatorPage::kBlockArea / 16] = {};
  u32 bs = page->blockSize;
  for (PoolAllocatorPage::FreeRun* r = page->freeList; r;) {
    const PoolAllocatorPage::FreeRun run = mem::PeekRecord(r);
    u32 first = static_cast<u32>((reinterpret_cast<u8*>(r) - page->Blocks()) / bs);
    for (u32 i = 0; i < run.count; ++i) isFree[first + i] = true;
    r = run.next;
  }
  zor::StreamPrintf(s, "%-12s\t%12s\r\n", "Address", "Used size");
  for (u32 i = 0; i < page->blocksPerPage; ++i) {
    if (!isFree[i]) zor::StreamPrintf(s, "0x%08X\t%14u\r\n", Word(page->Blocks() + i * bs), bs);
  }
  zor::StreamPrintf(s, "Number of allocations: %u\tMax number of allocations: %u\r\n\r\n", page->usedBlocks,
                    page->blocksPerPage);
}

void PoolAllocator::DumpPageFreeList(zor::StreamWriter* s, PoolAllocatorPage* page) {
  u32 runs = 0;
  if (!page->freeList || !CheckPage(page) || !ValidateRuns(page, &runs)) return;
  zor::StreamPrintf(s, "\r\nFreelist PoolAllocatorPage: 0x%08X(max alloc size: %u bytes)\r\n%-12s\t%12s\r\n",
                    Word(page), page->blockSize, "Address", "size");
  // The list need not be in address order, so the runs are collected and sorted before printing;
  // the links in the page stay as they are.
  std::vector<PoolAllocatorPage::FreeRun*> ordered;
  for (PoolAllocatorPage::FreeRun* r = page->freeList; r; r = mem::PeekRecord(r).next) ordered.push_back(r);
  std::sort(ordered.begin(), ordered.end());
  for (auto* r : ordered) zor::StreamPrintf(s, "0x%08X\t%14u\r\n", Word(r), mem::PeekRecord(r).count);
  zor::StreamPrintf(s, "Number of nodes: %u\r\n", runs);
}

void PoolAllocator::DumpStatistics(u32 flags, u32*, u32*, zor::StreamWriter* stream, const char* title) {
  // Held for the whole dump: the page dumps validate a page and then walk its runs again, which
  // works only if no run changes in between.
  mem::AllocatorLockGuard g(lock_);
  zor::StreamWriter* s = stream ? stream : zor::DebuggerStream::GetInstance();
  if (title) zor::StreamPrintf(s, "%s", title);
  if (flags & kDumpUsage) {
    zor::StreamPrintf(s, "\r\nDumping usage statistics for PoolAllocator 0x%08X\tOverhead per alloc: %u\r\n",
                      Word(this), 0u);
    HeadingRow(s, "Pool Size");
    for (const SizeClass& sc : classes_) {
      char name[16];
      plat::Format(name, sizeof name, "%u", sc.blockSize);
      StatsRow(s, name, sc.stats);
    }
    // The classes may reach their peaks at different times, so adding up the rows would not give
    // the peak of the whole; totals_ is printed instead.
    StatsRow(s, "TOTAL", totals_);
    zor::StreamPrintf(s, "\r\n");
  }
  if (flags & kDumpTags) {
    zor::StreamPrintf(s, "\r\nDumping tags statistics for PoolAllocator 0x%08X\tOverhead per alloc: %u\r\n",
                      Word(this), 0u);
  }
  if (flags & kDumpAllocations) {
    // Set by the first class that has pages; with none, neither the heading nor the closing line
    // is written.
    bool any = false;
    for (SizeClass& sc : classes_) {
      if (!sc.fullHead && !sc.partialHead) continue;
      if (!any) zor::StreamPrintf(s, "\r\nDumping allocations for PoolAllocator 0x%08X\r\n", Word(this));
      any = true;
      zor::StreamPrintf(s, "Pool: %u bytes\r\n", sc.blockSize);
      for (PoolAllocatorPage* p = sc.fullHead; p; p = p->next) DumpPageAllocations(s, p);
      for (PoolAllocatorPage* p = sc.partialHead; p; p = p->next) DumpPageAllocations(s, p);
    }
    if (any) zor::StreamPrintf(s, "\r\nEnd of allocations for PoolAllocator 0x%08X\r\n", Word(this));
  }
  if (flags & kDumpFreeLists) {
    zor::StreamPrintf(s, "\r\nDumping freelists for PoolAllocator 0x%08X\r\n", Word(this));
    for (SizeClass& sc : classes_) {
      for (PoolAllocatorPage* p = sc.fullHead; p; p = p->next) DumpPageFreeList(s, p);
      for (PoolAllocatorPage* p = sc.partialHead; p; p = p->next) DumpPageFreeList(s, p);
    }
    zor::StreamPrintf(s, "\r\nEnd of freelists for PoolAllocator 0x%08X\r\n", Word(this));
  }
  s->Flush();
}

// ---------------------------------------------------------------------------
// Packed allocator

// Walks a chunk from its data start to its end: each position is either the
// next free span (in address order) or a block. Writes the allocations or
// the free list; returns false (and stops) when the bookkeeping is wrong.
bool PackedAllocator::WalkChunk(PackedAllocatorPage* c, zor::StreamWriter* s, bool listBlocks) {
  // The walk ends at the chunk's last page: the page table must show that
  // page in this allocator's run that starts at the chunk.
  PageManager* pm = PageManager::GetInstance();
  const mem::PageEntry* head = pm->Entry(c);
  if (!head || c->pages == 0) return false;
  // Worked out in 64 bits, so that multiplying a large damaged page count does not wrap at 4 GB.
  const mem::PageEntry* last = pm->Entry(reinterpret_cast<u8*>(c) + (static_cast<u64>(c->pages) - 1) * 4096);
  // Start is compared with the chunk's page index in the table: a chunk 0x5000 bytes above
  // TableBase must give 5.
  if (!last || last->State() != mem::kPageInUse || last->owner != OwnerWord() ||
      last->Start() != static_cast<u32>((reinterpret_cast<uintptr_t>(c) - pm->TableBase()) >> 12))
    return false;
  u8* end = c->End();
  u8* at = c->Data();
  mem::TreeNode32* span = mem::Tree32::Leftmost(&c->spans.byAddress);
  u64 freeBytes = 0, blockBytes = 0;
  u32 blocks = 0;
  if (listBlocks) zor::StreamPrintf(s, "%-12s\t%12s\r\n", "Address", "Used size");
  while (at < end) {
    // Span keys are addresses, so the next span starts here exactly when its key equals at;
    // otherwise a block header is expected.
    if (span && plat::WordToPtr<u8>(span->key) == at) {
      u32 len = mem::FreeSpanManager::Length(mem::FreeSpanManager::FromAddressNode(span));
      if (len == 0 || len > static_cast<u64>(end - at)) return false;
      freeBytes += len;
      at += len;
      span = mem::Tree32::Next(span);
      continue;
    }
    // Spans come in address order, so one behind at or past the end would not be met later and
    // shows overlap or damage.
    if (span && (plat::WordToPtr<u8>(span->key) < at || plat::WordToPtr<u8>(span->key) >= end)) return false;
    if (end - at < 16) return false;
    auto* h = reinterpret_cast<PackedBlockHeader*>(at);
    // Summed in 64 bits: a damaged usable of 0xFFFFFFF8 would wrap to 8 in 32 bits and pass the
    // length test.
    u64 len = static_cast<u64>(h->usable) + 16;
    if (h->magic != PackedBlockHeader::kMagic || len > static_cast<u64>(end - at)) return false;
    if (listBlocks) zor::StreamPrintf(s, "0x%08X\t%14u\r\n", Word(at + 16), h->usable);
    blockBytes += len;
    ++blocks;
    at += len;
  }
  // The walk must land exactly on the end with each span used up; the byte and block sums then
  // have to agree with the chunk header.
  if (at != end || span) return false;
  if (freeBytes + blockBytes != static_cast<u64>(c->pages) * 4096 - PackedAllocatorPage::kHeaderSize) return false;
  if (blocks != c->liveBlocks) return false;
  return true;
}

void PackedAllocator::DumpStatistics(u32 flags, u32*, u32*, zor::StreamWriter* stream, const char* title) {
  zor::CriticalSectionLock g(lock_);
  zor::StreamWriter* s = stream ? stream : zor::DebuggerStream::GetInstance();
  if (title) zor::StreamPrintf(s, "%s", title);
  if (flags & kDumpUsage) {
    zor::StreamPrintf(s, "\r\nDumping memory usage statistics for PackedAllocator 0x%08X\tOverhead per alloc: %u\r\n",
                      Word(this), 16u);
    HeadingRow(s, nullptr);
    StatsRow(s, nullptr, stats_);
  }
  if (flags & kDumpTags) {
    zor::StreamPrintf(s, "\r\nDumping tags statistics for PackedAllocator 0x%08X\tOverhead per alloc: %u\r\n",
                      Word(this), 16u);
  }
  if ((flags & (kDumpAllocations | kDumpFreeLists)) && (available_.count || full_.count)) {
    zor::StreamPrintf(s, "\r\nDumping page statistics for PackedAllocator 0x%08X\r\n", Word(this));
    for (auto* tree : {&available_, &full_}) {
      for (mem::TreeNode32* n = Tree32::Leftmost(tree); n; n = Tree32::Next(n)) {
        PackedAllocatorPage* c = PackedAllocatorPage::FromNode(n);
        bool ok = true;
        if (flags & kDumpAllocations) {
          // Rows are written while the walk goes on, so a chunk that fails part-way leaves a
          // shortened listing without its count line.
          ok = WalkChunk(c, s, true);
          if (ok) zor::StreamPrintf(s, "Number of allocations: %u\r\n\r\n", c->liveBlocks);
        }
        // This walk prints nothing and only checks the chunk before its spans are listed; it is
        // needed because free lists can be asked for without allocations. A chunk that already
        // failed, or has no spans, is passed over.
        if ((flags & kDumpFreeLists) && ok && WalkChunk(c, s, false) && c->spans.SpanCount()) {
          zor::StreamPrintf(s, "\r\nFreelist PackedAllocatorPage: 0x%08X PageCount: %u PageSize: %u\r\n%-12s\t%12s\r\n",
                            Word(c), c->pages, c->pages * 4096, "Address", "size");
          for (mem::TreeNode32* f = Tree32::Leftmost(&c->spans.byAddress); f; f = Tree32::Next(f)) {
            zor::StreamPrintf(s, "0x%08X\t%16u\r\n", f->key,
                              mem::FreeSpanManager::Length(mem::FreeSpanManager::FromAddressNode(f)));
          }
          zor::StreamPrintf(s, "Number of nodes: %u\r\n", c->spans.SpanCount());
        }
      }
    }
    zor::StreamPrintf(s, "\r\nEnd of page statistics for PackedAllocator 0x%08X\r\n", Word(this));
  }
  s->Flush();
}
