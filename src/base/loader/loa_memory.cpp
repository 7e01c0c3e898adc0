#include "base/loader/loa_memory.h"

#include <cstdlib>
#include <new>

// Until the engine allocators are linked in, the runtime heap serves these
// blocks; nothing here is ever kept in a 4-byte word.
void* LOA_MemAlloc(u32 size) {
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  return p;
}

void* LOA_MemRealloc(void* block, u32 size) {
  void* p = std::realloc(block, size ? size : 1);
  if (!p) throw std::bad_alloc();
  return p;
}

void LOA_MemFree(void* block) { std::free(block); }

void* LOA_MemTryAlloc(u32 size) { return std::malloc(size ? size : 1); }
