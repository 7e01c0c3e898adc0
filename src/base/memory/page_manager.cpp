/*
 * Hands out runs of 4 KB pages cut from committed regions and keeps a table that names the owner
 * of each page. An allocation takes the oldest region with a long enough free span, or commits a
 * new region; a free finds the region by address and gives an emptied one back. A region sits in
 * one of two sets, available or full, and in both trees of that set, so moving it means Remove
 * from the one and Insert into the other. Both paths run under lock_, while owner lookups read the
 * table without it.
 */
#include "base/memory/page_manager.h"

#include <cstring>
#include <new>

#include "base/memory/system_allocator.h"
#include "base/system/error_manager.h"
#include "base/system/singleton.h"
#include "platform/vm.h"

namespace {

// Singleton memory taken from the system allocator.
struct SystemStorage {
  static void* Allocate(size_t size) {
    return Allocator::MallocOrThrow(MEM_GetAllocator(Allocator::kTypeSystem), static_cast<u32>(size));
  }
  static void Free(void* p) { MEM_GetAllocator(Allocator::kTypeSystem)->Free(p); }
};

constexpr u32 kPage = 4096;
// Region sizes are rounded up to this, which makes 16 pages the smallest region.
constexpr u32 kGranule = 0x10000;

}  // namespace

namespace mem {

PageTableView g_pageTable;

}  // namespace mem

// ---------------------------------------------------------------------------
// PageManagerNative

PageManagerNative* PageManagerNative::GetInstance() {
  return zor::Singleton<PageManagerNative, SystemStorage>::GetInstance();
}

void PageManagerNative::GetAddressRange(uintptr_t* base, uintptr_t* end) const {
  *base = plat::VmRegionBegin() & ~uintptr_t(kPage - 1);
  *end = (plat::VmRegionEnd() + kPage - 1) & ~uintptr_t(kPage - 1);
}

void* PageManagerNative::Commit(u32 size) {
  void* p = plat::VmReserve(size);
  if (!p) return nullptr;
  if (!plat::VmCommit(p, size)) {
    // A refused commit must give the reservation back, or its address space would stay taken.
    plat::VmRelease(p);
    return nullptr;
  }
  return p;
}

void PageManagerNative::Release(void* base) { plat::VmRelease(base); }

// ---------------------------------------------------------------------------
// PageManager

namespace {
constexpr const char kMetapageFile[] = "Extern/Base/common/src/base/memory/metapage.cpp";

void Raise(u32& value, u32& peak, u32 by) {
  value += by;
  if (value > peak) peak = value;
}
}  // namespace

// Sharing happens here and not in the constructor, so a PageManager built directly never replaces
// the table that owner lookups read.
PageManager* PageManager::GetInstance() {
  PageManager* pm = zor::Singleton<PageManager, SystemStorage>::Peek();
  if (pm) return pm;
  pm = zor::Singleton<PageManager, SystemStorage>::GetInstance();
  if (pm) pm->ShareTable();
  return pm;
}

// The shared instance's table is the one owner lookups read.
void PageManager::ShareTable() {
  // The bounds go first and the table pointer last, with release order: a reader that acquires a
  // non-null pointer then sees the bounds that belong to it.
  mem::g_pageTable.base.store(tableBase_, std::memory_order_relaxed);
  mem::g_pageTable.end.store(tableEnd_, std::memory_order_relaxed);
  mem::g_pageTable.table.store(table_, std::memory_order_release);
}

PageManager* PageManager::Peek() { return zor::Singleton<PageManager, SystemStorage>::Peek(); }

PageManager::PageManager() {
  MEM_RegisterMemoryCategory();
  MEM_GetAllocator(Allocator::kTypeSystem);
  PageManagerNative* native = PageManagerNative::GetInstance();
  mem::TreeWide::Init(&available_.byEnd);
  mem::TreeWide::Init(&available_.byCreation);
  mem::TreeWide::Init(&full_.byEnd);
  mem::TreeWide::Init(&full_.byCreation);
  native->GetAddressRange(&tableBase_, &tableEnd_);
  u32 entries = static_cast<u32>((tableEnd_ - tableBase_) >> 12);
  // 8 bytes per entry, rounded up to whole pages: a 1 GB range has 262144 entries, so the table
  // takes 2 MB, or 512 pages.
  tableBytes_ = (entries * 8 + kPage - 1) & ~(kPage - 1);
  table_ = static_cast<mem::PageEntry*>(native->Commit(tableBytes_));
  if (!table_) {
    zor::ReportFatal(MEM_gi_MemoryCategory, kMetapageFile, __LINE__,
                     "Unable to commit the page table (%u bytes)", tableBytes_);
  }
  std::memset(table_, 0, tableBytes_);
  // The table is committed from the range it describes, so its own pages need entries too. They
  // carry no owner.
  MarkRun(reinterpret_cast<u8*>(table_), tableBytes_ / kPage, 0, mem::kPagePageTable, false);
}

PageManager::~PageManager() {
  const mem::PageEntry* shared = table_;
  // Clears the shared view only if it still points to this instance's table; destroying another
  // instance leaves it alone.
  mem::g_pageTable.table.compare_exchange_strong(shared, nullptr, std::memory_order_acq_rel);
  PageManagerNative* native = PageManagerNative::GetInstance();
  for (MetapageSet* set : {&available_, &full_}) {
    while (auto* n = mem::TreeWide::Leftmost(&set->byEnd)) {
      Metapage* m = FromEndNode(n);
      Remove(set, m);
      MarkRun(m->firstPage, m->pages, 0, mem::kPageNeverReserved, false);
      native->Release(m->base);
      MEM_GetAllocator(Allocator::kTypeSystem)->Free(m);
    }
  }
  // The table goes last because MarkRun writes to it for each region released above.
  if (table_) native->Release(table_);
  table_ = nullptr;
}

// Gives all count pages the same entry. With withStart each one also holds the index of the run's
// first page, which lets RunStart work from an address anywhere in the run: with tableBase_
// 0x10000 and first 0x14000 the index is 4. Only first is looked up, so the whole run must lie
// inside the table.
void PageManager::MarkRun(u8* first, u32 count, u32 owner, u8 state, bool withStart) {
  mem::PageEntry* e = Entry(first);
  u32 start = withStart ? static_cast<u32>((reinterpret_cast<uintptr_t>(first) - tableBase_) >> 12) : 0;
  for (u32 i = 0; i < count; ++i) e[i].Set(owner, start, state);
}

void PageManager::Insert(MetapageSet* set, Metapage* m) {
  mem::TreeWide::Insert(&set->byEnd, &m->byEnd, plat::PtrToWord(m->end));
  mem::TreeWide::Insert(&set->byCreation, &m->byCreation, m->creation);
}

void PageManager::Remove(MetapageSet* set, Metapage* m) {
  mem::TreeWide::Remove(&set->byEnd, &m->byEnd);
  mem::TreeWide::Remove(&set->byCreation, &m->byCreation);
}

// m must be in available_ and have a free span of at least count pages, since the result is not
// checked. Taking the last free page moves the region to full_, which keeps it out of the search.
u8* PageManager::TakeFrom(Metapage* m, u32 count) {
  u32 n = count;
  u8* first = m->spans.AllocateSpan(&n);
  m->used += n;
  Raise(m->statAllocations, m->peakAllocations, 1);
  if (m->used == m->pages) {
    Remove(&available_, m);
    Insert(&full_, m);
  }
  return first;
}

u8* PageManager::AllocatePages(Allocator* owner, u32 count) {
  zor::CriticalSectionLock g(lock_);
  // Larger counts would overflow a 32-bit byte size; the limit is 1048575 pages.
  if (count == 0 || count > 0xFFFFFFFFu / kPage) return nullptr;
  u8* first = nullptr;
  for (auto* n = mem::TreeWide::Leftmost(&available_.byCreation); n; n = mem::TreeWide::Next(n)) {
    Metapage* m = FromCreationNode(n);
    if (m->spans.LargestSpan() >= count) {
      first = TakeFrom(m, count);
      break;
    }
  }
  if (!first) {
    // With nothing reserved and initialReservation_ 0, a request for 3 pages wants 12288 bytes,
    // which becomes one region of 65536. Later regions start from reservationStep_ instead.
    u64 want = reserved_ == 0 ? initialReservation_ : reservationStep_;
    if (want < static_cast<u64>(count) * kPage) want = static_cast<u64>(count) * kPage;
    u64 room = static_cast<u64>(maximumReservation_) - reserved_;
    if (want > room) want = room;
    want = (want + kGranule - 1) & ~u64(kGranule - 1);
    // The sums are 64-bit so that rounding cannot wrap: 0xFFFFFFFF rounds up to 0x100000000 and is
    // refused here.
    if (want < static_cast<u64>(count) * kPage || want > 0xFFFFFFFFu) return nullptr;
    u32 size = static_cast<u32>(want);
    PageManagerNative* native = PageManagerNative::GetInstance();
    auto* base = static_cast<u8*>(native->Commit(size));
    if (!base) return nullptr;
    auto* m = static_cast<Metapage*>(MEM_GetAllocator(Allocator::kTypeSystem)->Malloc(sizeof(Metapage)));
    if (!m) {
      native->Release(base);
      return nullptr;
    }
    ::new (m) Metapage();
    m->base = base;
    m->firstPage = reinterpret_cast<u8*>((reinterpret_cast<uintptr_t>(base) + kPage - 1) & ~uintptr_t(kPage - 1));
    m->length = size;
    m->pages = static_cast<u32>((base + size - m->firstPage) / kPage);
    m->end = m->firstPage + static_cast<size_t>(m->pages) * kPage;
    m->creation = nextCreation_++;
    m->spans.Initialise(kPage);
    // A new region starts as one free span over all its pages, from which TakeFrom then cuts the
    // run.
    m->spans.FreeSpan(m->firstPage, m->pages);
    Raise(m->statPages, m->peakPages, m->pages);
    Insert(&available_, m);
    Raise(reservedPages_, peakReservedPages_, m->pages);
    MarkRun(m->firstPage, m->pages, 0, mem::kPageCommittedFree, false);
    reserved_ += size;
    first = TakeFrom(m, count);
  }
  MarkRun(first, count, owner->OwnerWord(), mem::kPageInUse, true);
  Raise(usedPages_, peakUsedPages_, count);
  Raise(allocations_, peakAllocations_, 1);
  return first;
}

// Regions do not overlap, so one candidate is enough. End addresses are exclusive, hence the + 1:
// with regions ending at 0x20000 and 0x30000, page 0x20000 belongs to the second. The whole run
// has to fit in the region, not just its first page.
PageManager::Metapage* PageManager::FindIn(MetapageSet* set, u8* first, u32 count) {
  // The first region that ends after the page.
  auto* n = mem::TreeWide::LowerBound(&set->byEnd, plat::PtrToWord(first) + 1);
  if (!n) return nullptr;
  Metapage* m = FromEndNode(n);
  if (first >= m->firstPage && first < m->end &&
      static_cast<u64>(m->end - first) >= static_cast<u64>(count) * kPage)
    return m;
  return nullptr;
}

void PageManager::FreePages(Allocator*, u8* first, u32 count) {
  zor::CriticalSectionLock g(lock_);
  Metapage* m = nullptr;
  MetapageSet* set = &available_;
  if (Entry(first) && (reinterpret_cast<uintptr_t>(first) & (kPage - 1)) == 0) {
    m = FindIn(&available_, first, count);
    if (!m) {
      m = FindIn(&full_, first, count);
      if (m) {
        // The region is about to have free pages again. Moving it now also makes set correct for
        // ReleaseMetapage, whichever set it was found in.
        Remove(&full_, m);
        Insert(&available_, m);
      }
    }
  }
  if (!m) {
    zor::ReportFatal(
        MEM_gi_MemoryCategory, kMetapageFile, 327,
        "Unable to find the metapage containing page 0x%08X [Length: %u] in the metapage manager!",
        static_cast<u32>(reinterpret_cast<uintptr_t>(first)), count);
  }
  MarkRun(first, count, 0, mem::kPageCommittedFree, false);
  m->spans.FreeSpan(first, count);
  m->used -= count;
  m->statAllocations -= 1;
  usedPages_ -= count;
  allocations_ -= 1;
  // Only the first region ever made can stay committed while empty, and only if an initial
  // reservation is set.
  bool keep = initialReservation_ != 0 && m->creation == 0;
  if (m->used == 0 && !keep) ReleaseMetapage(m, set);
}

// The entries are reset before the memory goes, so the table never shows a released page as
// committed. The record is freed last because its fields are read until then.
void PageManager::ReleaseMetapage(Metapage* m, MetapageSet* from) {
  reservedPages_ -= m->pages;
  MarkRun(m->firstPage, m->pages, 0, mem::kPageNeverReserved, false);
  reserved_ -= m->length;
  Remove(from, m);
  PageManagerNative::GetInstance()->Release(m->base);
  MEM_GetAllocator(Allocator::kTypeSystem)->Free(m);
}

// Walks index steps from the oldest region of the set; false past the last one ends the loop in
// VisitMetapages. The caller holds lock_.
bool PageManager::GetMetapage(bool full, u32 index, MetapageInfo* out) {
  MetapageSet* set = full ? &full_ : &available_;
  auto* n = mem::TreeWide::Leftmost(&set->byCreation);
  for (u32 i = 0; n && i < index; ++i) n = mem::TreeWide::Next(n);
  if (!n) return false;
  Metapage* m = FromCreationNode(n);
  *out = {m->firstPage, m->pages, m->used, m->creation, m->spans.LargestSpan(), full};
  return true;
}
