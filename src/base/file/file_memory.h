// Memory of the file layer's records and buffers: the default allocator.
#pragma once
#include <cstddef>

namespace zor {

// Throws zor::MemoryException ("There is not enough memory!") on failure.
void* FileMemAlloc(size_t size);
void FileMemFree(void* p);

// Singleton storage in the default allocator.
struct DefaultAllocatorStorage {
  static void* Allocate(size_t size) { return FileMemAlloc(size); }
  static void Free(void* p) { FileMemFree(p); }
};

}  // namespace zor
