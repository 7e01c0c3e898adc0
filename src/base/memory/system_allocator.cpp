/*
 * Passes each request to the C runtime heap under lock_, and builds the allocator object in static
 * storage, so that creating it takes no heap memory.
 */
#include "base/memory/system_allocator.h"

#include <cstdlib>
#include <new>

void* SystemAllocator::Malloc(u32 size) {
  zor::CriticalSectionLock g(lock_);
  return std::malloc(size);
}

void SystemAllocator::Free(void* block) {
  zor::CriticalSectionLock g(lock_);
  std::free(block);
}

void* SystemAllocator::Realloc(void* block, u32 size) {
  zor::CriticalSectionLock g(lock_);
  return std::realloc(block, size);
}

bool SystemAllocator::Validate() {
  zor::CriticalSectionLock g(lock_);
  return true;
}

namespace mem {

Allocator* ConstructSystemAllocator() {
  // Call this once: each call constructs a new object over the same storage.
  alignas(SystemAllocator) static unsigned char storage[sizeof(SystemAllocator)];
  return ::new (storage) SystemAllocator();
}

}  // namespace mem
