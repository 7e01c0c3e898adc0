#include "base/loader/loa_memory.h"

#include "base/memory/allocator.h"

// Blocks come from the default allocator and go back to their owner.
void* LOA_MemAlloc(u32 size) {
  return Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), size ? size : 1);
}

void* LOA_MemRealloc(void* block, u32 size) {
  return Allocator::ReallocOrThrow(MEM_GetDefaultAllocator(), block, size ? size : 1);
}

void LOA_MemFree(void* block) { MEM_Free(block); }

void* LOA_MemTryAlloc(u32 size) { return MEM_GetDefaultAllocator()->Malloc(size ? size : 1); }
