#include "base/memory/page_manager.h"

#include <cstring>

#include "base/memory/memory_report.h"
#include "base/memory/system_allocator.h"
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
constexpr u32 kGranule = 0x10000;

}  // namespace

namespace mem {

Allocator* PageOwner(const void* p) {
  PageManager* pm = PageManager::Peek();
  if (!pm) return nullptr;
  const PageEntry* e = pm->Entry(p);
  if (!e || e->State() != kPageInUse) return nullptr;
  return Allocator::FromOwnerWord(e->owner);
}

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
    plat::VmRelease(p);
    return nullptr;
  }
  return p;
}

void PageManagerNative::Release(void* base) { plat::VmRelease(base); }

// ---------------------------------------------------------------------------
// PageManager

struct PageManager::Impl {};

PageManager* PageManager::GetInstance() {
  return zor::Singleton<PageManager, SystemStorage>::GetInstance();
}

PageManager* PageManager::Peek() { return zor::Singleton<PageManager, SystemStorage>::Peek(); }

PageManager::PageManager() {
  MEM_RegisterMemoryCategory();
  MEM_GetAllocator(Allocator::kTypeSystem);
  PageManagerNative* native = PageManagerNative::GetInstance();
  native->GetAddressRange(&tableBase_, &tableEnd_);
  u32 entries = static_cast<u32>((tableEnd_ - tableBase_) >> 12);
  tableBytes_ = (entries * 8 + kPage - 1) & ~(kPage - 1);
  table_ = static_cast<mem::PageEntry*>(native->Commit(tableBytes_));
  if (!table_) {
    mem::ReportFatal(MEM_gi_MemoryCategory, __FILE__, __LINE__,
                     "Unable to commit the page table (%u bytes)", tableBytes_);
    mem::EndProcess();
  }
  std::memset(table_, 0, tableBytes_);
  MarkRun(reinterpret_cast<u8*>(table_), tableBytes_ / kPage, 0, mem::kPagePageTable, false);
}

PageManager::~PageManager() {
  PageManagerNative::GetInstance()->Release(table_);
  table_ = nullptr;
}

void PageManager::MarkRun(u8* first, u32 count, u32 owner, u8 state, bool withStart) {
  mem::PageEntry* e = Entry(first);
  u32 start = withStart ? static_cast<u32>((reinterpret_cast<uintptr_t>(first) - tableBase_) >> 12) : 0;
  for (u32 i = 0; i < count; ++i) e[i].Set(owner, start, state);
}

u8* PageManager::AllocatePages(Allocator* owner, u32 count) {
  zor::CriticalSectionLock g(lock_);
  if (count == 0 || count > 0xFFFFFFFFu / kPage) return nullptr;
  u32 size = (count * kPage + kGranule - 1) & ~(kGranule - 1);
  auto* p = static_cast<u8*>(PageManagerNative::GetInstance()->Commit(size));
  if (!p) return nullptr;
  reserved_ += size;
  MarkRun(p, count, owner->OwnerWord(), mem::kPageInUse, true);
  usedPages_ += count;
  allocations_ += 1;
  return p;
}

void PageManager::FreePages(Allocator*, u8* first, u32 count) {
  zor::CriticalSectionLock g(lock_);
  MarkRun(first, count, 0, mem::kPageNeverReserved, false);
  u32 size = (count * kPage + kGranule - 1) & ~(kGranule - 1);
  reserved_ -= size;
  usedPages_ -= count;
  allocations_ -= 1;
  PageManagerNative::GetInstance()->Release(first);
}
