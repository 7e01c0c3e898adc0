/*
 * Creates the allocators on first request, one per type number, and keeps the table that turns a
 * page's owner word back into an allocator. A request reads the cache g_allocators without a lock;
 * on a miss GetAllocator builds the object under the instance manager's lock, caches it and
 * registers its destruction at exit. Each constructor claims a slot in s_owners and the destructor
 * clears it. Objects made with new live in memory of the system allocator, which therefore has to
 * be destroyed after them.
 */
#include "base/memory/allocator.h"

#include <cstring>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>

#include "base/memory/page_manager.h"
#include "base/memory/system_allocator.h"
#include "base/system/debugger_stream.h"
#include "base/system/error_manager.h"
#include "base/system/exception.h"
#include "base/system/singleton.h"

i32 MEM_gi_MemoryCategory = -1;
std::atomic<Allocator*> Allocator::s_owners[Allocator::kOwnerSlots];
std::atomic<Allocator*> mem::g_allocators[Allocator::kTypeCount];

namespace {

constexpr const char kAllocatorFile[] = "Extern/Base/common/src/base/memory/allocator.cpp";

std::mutex s_ownersLock;

// Set when a build starts and left set once it succeeds. A request for the same type from inside
// its own build gets NULL instead of recursing, and a type destroyed at exit is not built again.
bool g_creating[Allocator::kTypeCount];

Allocator* Build(i32 type);

void DestroyCached(i32 type) {
  zor::CriticalSection* lock = zor::InstanceManager::GetInstance();
  if (lock) lock->Enter();
  // The cache entry is emptied before the object dies, so MEM_GetAllocator can no longer hand it
  // out meanwhile.
  Allocator* a = mem::g_allocators[type].exchange(nullptr);
  if (a) {
    if (type == Allocator::kTypeSystem)
      a->~Allocator();  // static object, destroyed in place
    else
      delete a;
  }
  if (lock) lock->Leave();
}

template <i32 kType>
void DestroyAtExit() {
  DestroyCached(kType);
}

// std::atexit runs its handlers in reverse order of registration. When nothing exists yet, a
// request for type 2 registers 4, 0, 1 and 2 in that order, so 2 is destroyed first and 4, whose
// memory holds the others, last.
void RegisterDestruction(i32 type) {
  switch (type) {
    case 0: std::atexit(&DestroyAtExit<0>); break;
    case 1: std::atexit(&DestroyAtExit<1>); break;
    case 2: std::atexit(&DestroyAtExit<2>); break;
    case 4: std::atexit(&DestroyAtExit<4>); break;
    default: break;
  }
}

}  // namespace

i32 MEM_RegisterMemoryCategory() {
  zor::CriticalSection* lock = zor::InstanceManager::GetInstance();
  zor::CriticalSectionLock guard(*lock);
  if (MEM_gi_MemoryCategory == -1) {
    zor::ErrorManager* em = zor::ErrorManager::GetInstance();
    i32 id = em->RegisterCategory(zor::ErrorManager::kCategoryBase, "Memory");
    em->AddOption(id, "Validate FreeList");
    em->AddOption(id, "Auto-Validate Allocator");
    em->AddOption(id, "Real-Time Logging");
    MEM_gi_MemoryCategory = id;
  }
  return MEM_gi_MemoryCategory;
}

Allocator::Allocator() {
  zor::DebuggerStream::GetInstance();
  MEM_RegisterMemoryCategory();
  std::lock_guard<std::mutex> g(s_ownersLock);
  // Slot 0 stays empty because owner word 0 stands for no owner, which leaves slots 1 to 1023.
  for (u32 i = 1; i < kOwnerSlots; ++i) {
    if (!s_owners[i].load(std::memory_order_relaxed)) {
      s_owners[i].store(this, std::memory_order_release);
      ownerWord_ = i;
      return;
    }
  }
  // More live allocators than slots: a programming error, never data.
  zor::ReportFatal(MEM_gi_MemoryCategory, kAllocatorFile, __LINE__,
                   "Too many allocators alive at once (%u)", kOwnerSlots);
}

Allocator::~Allocator() {
  std::lock_guard<std::mutex> g(s_ownersLock);
  if (ownerWord_ && s_owners[ownerWord_].load() == this) s_owners[ownerWord_].store(nullptr);
}

void* Allocator::operator new(size_t size) {
  void* p = Allocator::MallocOrThrow(MEM_GetAllocator(kTypeSystem), static_cast<u32>(size));
  return p;
}

void Allocator::operator delete(void* p) {
  if (p) MEM_GetAllocator(kTypeSystem)->Free(p);
}

void* Allocator::MallocOrThrow(Allocator* allocator, u32 size) {
  void* p = allocator->Malloc(size);
  if (!p) throw zor::MemoryException("There is not enough memory!");
  return p;
}

void* Allocator::ReallocOrThrow(Allocator* allocator, void* block, u32 size) {
  void* p = allocator->Realloc(block, size);
  if (!p) throw zor::MemoryException("There is not enough memory!");
  return p;
}

namespace {

Allocator* Build(i32 type) {
  switch (type) {
    case Allocator::kTypeSystem: return mem::ConstructSystemAllocator();
    default: return mem::BuildEngineAllocator(type);
  }
}

}  // namespace

Allocator* GetAllocator(i32 type) {
  if (type < 0 || type >= Allocator::kTypeCount || type == 3) return nullptr;
  zor::CriticalSection* lock = zor::InstanceManager::GetInstance();
  // Building type 2 requests types 0 and 1 from inside this section, so the lock must let its
  // holder enter again.
  zor::CriticalSectionLock guard(*lock);
  if (!mem::g_allocators[type].load(std::memory_order_acquire) && !g_creating[type]) {
    g_creating[type] = true;
    Allocator* a = nullptr;
    try {
      a = Build(type);
    } catch (...) {
      // The object memory was already given back by the failed new.
      g_creating[type] = false;
      throw;
    }
    // The release store pairs with the acquire load in MEM_GetAllocator: a thread that sees the
    // pointer without the lock also sees the finished object.
    mem::g_allocators[type].store(a, std::memory_order_release);
    RegisterDestruction(type);
  }
  return mem::g_allocators[type].load(std::memory_order_acquire);
}

Allocator* MEM_GetAllocator(i32 type) {
  if (type >= 0 && type < Allocator::kTypeCount) {
    Allocator* a = mem::g_allocators[type].load(std::memory_order_acquire);
    if (a) return a;
  }
  return GetAllocator(type);
}

void mem::NoOwnerFound(const void* block) {
  zor::ReportFatal(MEM_gi_MemoryCategory, kAllocatorFile, 179,
                   "Unable to find an allocator owner for allocation at address: 0x%08X",
                   static_cast<u32>(reinterpret_cast<uintptr_t>(block)));
}

void* MEM_AllocZeroed(u32 size) {
  void* p = Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), size);
  std::memset(p, 0, size);
  return p;
}
