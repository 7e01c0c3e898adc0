// The hybrid allocator (type 2), the default allocator: it owns no memory and
// routes each request by size to the first of its two allocators that serves
// it (the pool up to 256 bytes, the packed allocator above), moving blocks
// between them when a reallocation crosses the boundary.
#pragma once
#include "base/memory/allocator.h"

class PoolAllocator;

class HybridAllocator : public Allocator {
 public:
  struct Entry {
    Allocator* allocator;
    u32 maxSize;
    u8 owned;
  };

  HybridAllocator(Allocator* small, bool smallOwned, Allocator* big, bool bigOwned);
  ~HybridAllocator() override;

  void* Malloc(u32 size) override;
  void Free(void* block) override;
  void Reset() override;
  void* Realloc(void* block, u32 size) override;
  void DumpStatistics(u32 flags, u32* first = nullptr, u32* last = nullptr,
                      zor::StreamWriter* stream = nullptr, const char* title = nullptr) override;
  bool Validate() override;
  bool ValidatePointer(void* block) override;
  u32 GetMaxAllocSize() override;
  i32 GetDebugCategory() override { return MEM_gi_MemoryCategory; }
  void* MallocDbg(u32 size, const char* tag, const char* file, u32 line) override;
  void* ReallocDbg(void* block, u32 size, const char* tag, const char* file, u32 line) override;
  void FreeDbg(void* block, const char* file, u32 line) override;
  void* ReallocTo(Allocator*, void*, u32) override { return nullptr; }
  void* ReallocToDbg(Allocator*, void*, u32, const char*, const char*, u32) override { return nullptr; }
  void PushTag(const char* tag) override;
  void PopTag() override;
  void Lock() override;
  void Unlock() override;

  const Entry& GetEntry(int i) const { return entries_[i]; }

 private:
  // Index of the first entry that serves size bytes, -1 when none.
  int Route(u32 size) const {
    u32 r = (size + 15) & ~15u;  // wraps to 0 above 0xFFFFFFF0
    if (size > 0xFFFFFFF0u) return -1;
    for (int i = 0; i < 2; ++i) {
      if (entries_[i].maxSize >= r) return i;
    }
    return -1;
  }
  void* ReallocCommon(void* block, u32 size, u32 line);

  Entry entries_[2];
  // The small entry when it is a pool allocator: requests routed to it are
  // served by a direct call rather than through the virtual table.
  PoolAllocator* pool_ = nullptr;
};
