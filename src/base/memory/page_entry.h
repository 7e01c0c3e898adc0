// The page table's entries, and the view of the table that owner lookups
// read without a lock.
#pragma once
#include <atomic>

#include "platform/types.h"

namespace mem {

enum PageState : u8 {
  kPageNeverReserved = 0,
  kPageCommittedFree = 1,
  kPagePageTable = 2,
  kPageInUse = 3,
};

// One page-table entry: the owner's word (Allocator::OwnerWord, 0 for none),
// the index of the first page of the run that covers this page (bits 0-23)
// and the page state (bits 24-31).
struct PageEntry {
  u32 owner;
  u32 startAndState;

  u32 Start() const { return startAndState & 0xFFFFFFu; }
  u8 State() const { return static_cast<u8>(startAndState >> 24); }
  void Set(u32 ownerWord, u32 start, u8 state) {
    owner = ownerWord;
    startAndState = (start & 0xFFFFFFu) | (static_cast<u32>(state) << 24);
  }
};
static_assert(sizeof(PageEntry) == 8);

// The shared page manager's table and the addresses it covers, set while
// that page manager lives (table NULL otherwise).
struct PageTableView {
  std::atomic<const PageEntry*> table{nullptr};
  std::atomic<uintptr_t> base{0};
  std::atomic<uintptr_t> end{0};
};
extern PageTableView g_pageTable;

// The entry of the page that holds p in the shared page manager's table;
// NULL when there is no such manager or p lies outside its table.
inline const PageEntry* SharedPageEntry(const void* p) {
  const PageEntry* table = g_pageTable.table.load(std::memory_order_acquire);
  auto a = reinterpret_cast<uintptr_t>(p);
  uintptr_t base = g_pageTable.base.load(std::memory_order_relaxed);
  if (!table || a < base || a >= g_pageTable.end.load(std::memory_order_relaxed)) return nullptr;
  return &table[(a - base) >> 12];
}

}  // namespace mem
