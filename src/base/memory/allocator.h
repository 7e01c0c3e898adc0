// The allocator interface of the base library.
//
// All engine memory comes from a small family of allocators that share this
// interface. Each concrete allocator is addressed by a small type number:
//   0 PoolAllocator (blocks of at most 256 bytes)
//   1 PackedAllocator "BigAlloc" (blocks of any size)
//   2 HybridAllocator over 0 and 1: the default allocator
//   4 SystemAllocator over the C runtime heap
// Every block except those of the system allocator lies in the engine's low
// memory region, so its address fits a 4-byte pointer word, and is freed by
// FindOwner(block)->Free(block), whichever allocator it was taken from.
#pragma once
#include <atomic>

#include "base/memory/page_entry.h"
#include "base/system/exception.h"
#include "platform/types.h"

namespace zor {
class StreamWriter;
}

class Allocator {
 public:
  static constexpr i32 kTypePool = 0;
  static constexpr i32 kTypePacked = 1;
  static constexpr i32 kTypeHybrid = 2;
  static constexpr i32 kTypeSystem = 4;
  static constexpr i32 kTypeCount = 5;

  // Flags of DumpStatistics.
  static constexpr u32 kDumpUsage = 0x1;
  static constexpr u32 kDumpAllocations = 0x2;
  static constexpr u32 kDumpTags = 0x4;
  static constexpr u32 kDumpFreeLists = 0x8;

  Allocator();
  Allocator(const Allocator&) = delete;
  Allocator& operator=(const Allocator&) = delete;

  // The virtual operations, in table order.
  virtual ~Allocator();
  virtual void* Malloc(u32 size) = 0;
  virtual void Free(void* block) = 0;
  virtual void Reset() = 0;
  virtual void* Realloc(void* block, u32 size) = 0;
  virtual void DumpStatistics(u32 flags, u32* first = nullptr, u32* last = nullptr,
                              zor::StreamWriter* stream = nullptr, const char* title = nullptr) = 0;
  virtual void Unused1(void*) {}
  virtual bool Validate() = 0;
  virtual bool ValidatePointer(void* block) = 0;
  virtual u32 GetMaxAllocSize() = 0;
  virtual i32 GetDebugCategory() = 0;
  virtual void* MallocDbg(u32 size, const char* tag, const char* file, u32 line) = 0;
  virtual void* ReallocDbg(void* block, u32 size, const char* tag, const char* file, u32 line) = 0;
  virtual void FreeDbg(void* block, const char* file, u32 line) = 0;
  virtual void* ReallocTo(Allocator* target, void* block, u32 size) = 0;
  virtual void* ReallocToDbg(Allocator* target, void* block, u32 size, const char* tag,
                             const char* file, u32 line) = 0;
  virtual void PushTag(const char*) {}
  virtual void PopTag() {}
  virtual void Lock() {}
  virtual void Unlock() {}
  virtual void Unused2(void*, void*) {}

  // Malloc/Realloc that never return NULL: they throw zor::MemoryException
  // "There is not enough memory!" instead.
  static void* MallocOrThrow(Allocator* allocator, u32 size);
  static void* ReallocOrThrow(Allocator* allocator, void* block, u32 size);

  // The 32-bit word that stands for this allocator in the page table (never
  // 0), and the allocator a word stands for (NULL for 0 or a stale word).
  u32 OwnerWord() const { return ownerWord_; }
  static Allocator* FromOwnerWord(u32 word) {
    if (word == 0 || word >= kOwnerSlots) return nullptr;
    return s_owners[word].load(std::memory_order_acquire);
  }

  // The allocator objects' own memory comes from the system allocator.
  static void* operator new(size_t size);
  static void operator delete(void* p);

 private:
  // The page table keeps a 32-bit owner word per page. Allocator objects
  // live in the C runtime heap, which may lie above 4 GB, so the word is a
  // slot of this table rather than the object's address.
  static constexpr u32 kOwnerSlots = 1024;
  static std::atomic<Allocator*> s_owners[kOwnerSlots];

  u32 ownerWord_ = 0;
};

// The allocator of a type (0, 1, 2 or 4), created on first request; NULL for
// any other type.
Allocator* GetAllocator(i32 type);
Allocator* MEM_GetAllocator(i32 type);

namespace mem {
// The allocators created so far, by type (NULL before their first request).
extern std::atomic<Allocator*> g_allocators[Allocator::kTypeCount];
}  // namespace mem

// The default allocator (type 2); the cached entry is read inline.
inline Allocator* MEM_GetDefaultAllocator() {
  Allocator* a = mem::g_allocators[Allocator::kTypeHybrid].load(std::memory_order_acquire);
  return a ? a : GetAllocator(Allocator::kTypeHybrid);
}

namespace mem {

// The owner of the page that holds p, NULL when p lies outside the table or
// on a page no allocator holds. Reads the table without a lock.
inline Allocator* PageOwner(const void* p) {
  const PageEntry* e = SharedPageEntry(p);
  if (!e || e->State() != kPageInUse) return nullptr;
  return Allocator::FromOwnerWord(e->owner);
}

[[noreturn]] void NoOwnerFound(const void* block);

}  // namespace mem

// The allocator that owns the page holding block. An address with no owner
// (outside the engine region, or on a page no allocator holds) is a fatal
// error that ends the process.
inline Allocator* FindOwner(const void* block) {
  Allocator* owner = mem::PageOwner(block);
  if (!owner) mem::NoOwnerFound(block);
  return owner;
}

// The error-manager category "Memory" shared by all allocators (-1 before the
// first allocator registers it).
extern i32 MEM_gi_MemoryCategory;
// Registers the "Memory" category once, and returns its id.
i32 MEM_RegisterMemoryCategory();

// Gives a block back to the allocator that owns it; NULL is ignored.
// A zero-filled block of the default allocator; throws when there is no memory.
void* MEM_AllocZeroed(u32 size);

inline void MEM_Free(void* block) {
  if (block) FindOwner(block)->Free(block);
}

namespace zor {

// Standard-container allocator over the default allocator: container nodes
// and string buffers live in engine memory.
template <class T>
class EngineAllocator {
 public:
  using value_type = T;

  EngineAllocator() = default;
  template <class U>
  EngineAllocator(const EngineAllocator<U>&) {}  // NOLINT: rebinding converts implicitly

  T* allocate(size_t n) {
    if (n > 0xFFFFFFFFu / sizeof(T)) throw MemoryException("There is not enough memory!");
    return static_cast<T*>(Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), static_cast<u32>(n * sizeof(T))));
  }
  void deallocate(T* p, size_t) { MEM_Free(p); }

  template <class U>
  bool operator==(const EngineAllocator<U>&) const { return true; }
};

}  // namespace zor
