// An allocator that serves nothing: an owner for raw page runs, and the
// exhausted target of failure paths.
#pragma once
#include "base/memory/allocator.h"

// It has no fields of its own, so two instances differ only in identity, which is what page
// ownership tests need.
class NullAllocator : public Allocator {
 public:
  void* Malloc(u32) override { return nullptr; }
  // Gives no pages back: a run taken in this owner's name has to be returned with FreePages.
  void Free(void*) override {}
  void Reset() override {}
  void* Realloc(void*, u32) override { return nullptr; }
  void DumpStatistics(u32, u32*, u32*, zor::StreamWriter*, const char*) override {}
  bool Validate() override { return true; }
  bool ValidatePointer(void*) override { return true; }
  // With a limit of 0, an allocator that routes by size does not choose it for a non-empty
  // request.
  u32 GetMaxAllocSize() override { return 0; }
  i32 GetDebugCategory() override { return MEM_gi_MemoryCategory; }
  void* MallocDbg(u32, const char*, const char*, u32) override { return nullptr; }
  void* ReallocDbg(void*, u32, const char*, const char*, u32) override { return nullptr; }
  void FreeDbg(void*, const char*, u32) override {}
  void* ReallocTo(Allocator*, void*, u32) override { return nullptr; }
  void* ReallocToDbg(Allocator*, void*, u32, const char*, const char*, u32) override { return nullptr; }
};
