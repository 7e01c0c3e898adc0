/*
 * Waits for a lock another thread holds: it spins 64 rounds, then yields between tries, until it
 * can swap owner_ from 0 to its own word.
 */
#include "base/memory/allocator_lock.h"

#include <thread>

namespace mem {

void AllocatorLock::EnterContended(uintptr_t self) {
  for (u32 spins = 0;; ++spins) {
    uintptr_t expected = 0;
    // The plain load comes first so that waiting threads do not keep claiming the cache line for
    // writing.
    if (owner_.load(std::memory_order_relaxed) == 0 &&
        owner_.compare_exchange_weak(expected, self, std::memory_order_acquire, std::memory_order_relaxed)) {
      depth_ = 1;
      return;
    }
    if (spins >= 64) {
      std::this_thread::yield();
    } else {
#if defined(__x86_64__) || defined(__i386__)
      __builtin_ia32_pause();
#endif
    }
  }
}

}  // namespace mem
