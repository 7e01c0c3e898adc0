// The allocator over the C runtime heap (type 4). It provides the memory of
// the allocator objects and of the page manager's records. Its blocks are not
// in the page table and may lie above 4 GB: they never go into a 4-byte word
// and are freed through this allocator directly, never through FindOwner.
#pragma once
#include "base/memory/allocator.h"
#include "base/system/critical_section.h"

class SystemAllocator : public Allocator {
 public:
  SystemAllocator() = default;
  ~SystemAllocator() override = default;

  void* Malloc(u32 size) override;
  void Free(void* block) override;
  void Reset() override {}
  void* Realloc(void* block, u32 size) override;
  void DumpStatistics(u32, u32*, u32*, zor::StreamWriter*, const char*) override {}
  bool Validate() override;
  bool ValidatePointer(void*) override { return Validate(); }
  u32 GetMaxAllocSize() override { return 0xFFFFFFFFu; }
  i32 GetDebugCategory() override { return MEM_gi_MemoryCategory; }
  void* MallocDbg(u32 size, const char*, const char*, u32) override { return Malloc(size); }
  void* ReallocDbg(void* block, u32 size, const char*, const char*, u32) override {
    return Realloc(block, size);
  }
  void FreeDbg(void* block, const char*, u32) override { Free(block); }
  void* ReallocTo(Allocator*, void*, u32) override { return nullptr; }
  void* ReallocToDbg(Allocator*, void*, u32, const char*, const char*, u32) override {
    return nullptr;
  }

 private:
  zor::CriticalSection lock_;
};

namespace mem {
// Builds the single system allocator in its static storage.
Allocator* ConstructSystemAllocator();
// Builds the pool (0), packed (1) or hybrid (2) allocator.
Allocator* BuildEngineAllocator(i32 type);
}  // namespace mem
