/*
 * Routes file-layer memory to the default allocator, rejecting sizes beyond 32 bits and raising
 * zero to one byte.
 */
#include "base/file/file_memory.h"

#include "base/memory/allocator.h"
#include "base/system/exception.h"

namespace zor {

void* FileMemAlloc(size_t size) {
  if (size > 0xFFFFFFFFu) throw MemoryException("There is not enough memory!");
  return Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), static_cast<u32>(size ? size : 1));
}

void FileMemFree(void* p) { MEM_Free(p); }

}  // namespace zor
