// The page manager: runs of 4 KB pages for the pool and packed allocators,
// and the page table that tells which allocator owns each page.
//
// Memory is committed from the engine's low region in regions of at least
// 64 KB ("metapages"); page runs are handed out from them and a region is
// released as soon as none of its pages is used. The page table has one
// 8-byte entry for every 4 KB page of the engine region.
#pragma once
#include "base/memory/allocator.h"
#include "base/memory/free_span.h"
#include "base/memory/page_entry.h"
#include "base/system/critical_section.h"
#include "platform/types.h"


// The operating system's address-space and commit calls (over the engine's
// low region).
class PageManagerNative {
 public:
  static constexpr const char kSingletonName[] = "PageManagerNative";
  static PageManagerNative* GetInstance();

  // Lowest address rounded down and highest address rounded up to 4 KB.
  void GetAddressRange(uintptr_t* base, uintptr_t* end) const;
  // Reserves and commits size bytes; NULL when refused.
  void* Commit(u32 size);
  void Release(void* base);
};

class PageManager {
 public:
  static constexpr const char kSingletonName[] = "PageManager";
  static PageManager* GetInstance();
  // The instance when it exists (never creates it).
  static PageManager* Peek();

  PageManager();
  ~PageManager();

  // count pages owned by owner, or NULL when none can be had.
  u8* AllocatePages(Allocator* owner, u32 count);
  void FreePages(Allocator* owner, u8* first, u32 count);

  // Page-table entry of address a (read without the lock); NULL outside the
  // table.
  mem::PageEntry* Entry(const void* a) const {
    auto p = reinterpret_cast<uintptr_t>(a) & ~uintptr_t(0xFFF);
    if (p < tableBase_ || p >= tableEnd_) return nullptr;
    return &table_[(p - tableBase_) >> 12];
  }
  // Address of the first page of the run that covers a (a must be in use).
  u8* RunStart(const void* a) const {
    return reinterpret_cast<u8*>(tableBase_ + (static_cast<uintptr_t>(Entry(a)->Start()) << 12));
  }
  uintptr_t TableBase() const { return tableBase_; }
  uintptr_t TableEnd() const { return tableEnd_; }
  const mem::PageEntry* Table() const { return table_; }

  // What a region holds, for dumps and tests.
  struct MetapageInfo {
    u8* firstPage;
    u32 pages;
    u32 used;
    u32 creation;
    u32 largestFree;  // pages
    bool full;
  };
  // Calls visit for every region, available ones first, oldest first;
  // returns the number of regions.
  template <class F>
  u32 VisitMetapages(F&& visit);

  // Statistics.
  u32 ReservedBytes() const { return reserved_; }
  u32 ReservedPages() const { return reservedPages_; }
  u32 UsedPages() const { return usedPages_; }
  u32 Allocations() const { return allocations_; }
  u32 PeakReservedPages() const { return peakReservedPages_; }
  u32 PeakUsedPages() const { return peakUsedPages_; }
  u32 PeakAllocations() const { return peakAllocations_; }

 private:
  // A committed region. The record comes from the system allocator.
  struct Metapage {
    mem::TreeNodeWide byEnd;       // key: end address
    mem::TreeNodeWide byCreation;  // key: creation number
    u8* base;
    u8* firstPage;
    u8* end;
    mem::FreeSpanManager spans;  // unit 4096
    u32 length;
    u32 pages;
    u32 used;
    u32 creation;
    u32 statPages, statAllocations, peakPages, peakAllocations;
  };
  struct MetapageSet {
    mem::TreeHeader<mem::TreeNodeWide> byEnd;
    mem::TreeHeader<mem::TreeNodeWide> byCreation;
  };
  static Metapage* FromEndNode(mem::TreeNodeWide* n) { return reinterpret_cast<Metapage*>(n); }
  static Metapage* FromCreationNode(mem::TreeNodeWide* n) {
    return reinterpret_cast<Metapage*>(reinterpret_cast<u8*>(n) - sizeof(mem::TreeNodeWide));
  }

  void MarkRun(u8* first, u32 count, u32 owner, u8 state, bool withStart);
  void ShareTable();

  u32 initialReservation_ = 0;
  u32 maximumReservation_ = 0xFFFFFFFFu;
  u32 reservationStep_ = 0x10000;
  u32 reserved_ = 0;
  mem::PageEntry* table_ = nullptr;
  uintptr_t tableBase_ = 0;
  uintptr_t tableEnd_ = 0;
  u32 tableBytes_ = 0;
  MetapageSet available_;
  MetapageSet full_;
  u32 nextCreation_ = 0;
  bool GetMetapage(bool full, u32 index, MetapageInfo* out);
  u8* TakeFrom(Metapage* m, u32 count);
  static void Insert(MetapageSet* set, Metapage* m);
  static void Remove(MetapageSet* set, Metapage* m);
  void ReleaseMetapage(Metapage* m, MetapageSet* from);
  static Metapage* FindIn(MetapageSet* set, u8* first, u32 count);
  u32 reservedPages_ = 0, usedPages_ = 0, allocations_ = 0;
  u32 peakReservedPages_ = 0, peakUsedPages_ = 0, peakAllocations_ = 0;
  zor::CriticalSection lock_;
};

template <class F>
u32 PageManager::VisitMetapages(F&& visit) {
  zor::CriticalSectionLock g(lock_);
  u32 n = 0;
  for (bool full : {false, true}) {
    MetapageInfo info;
    for (u32 i = 0; GetMetapage(full, i, &info); ++i, ++n) visit(info);
  }
  return n;
}
