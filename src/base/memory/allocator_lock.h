// The re-entrant lock of the pool allocator.
//
// Taking it when it is free costs one atomic exchange and giving it back a
// plain store: a mutex of the C runtime also pays an atomic operation on
// release, and on this hot path that operation waits for every store before
// it (the page-header writes of the block just freed) to reach the cache.
// The sections it guards are short, so a thread that finds it taken spins a
// little and then yields until it is free; none sleeps, so a release has no
// waiter to wake.
#pragma once
#include <atomic>

#include "platform/types.h"

namespace mem {

class AllocatorLock {
 public:
  AllocatorLock() = default;
  AllocatorLock(const AllocatorLock&) = delete;
  AllocatorLock& operator=(const AllocatorLock&) = delete;

  void Enter() {
    uintptr_t self = Self();
    uintptr_t expected = 0;
    if (owner_.compare_exchange_strong(expected, self, std::memory_order_acquire, std::memory_order_relaxed)) {
      depth_ = 1;
      return;
    }
    if (expected == self) {  // already ours: the holder entered again
      ++depth_;
      return;
    }
    EnterContended(self);
  }
  // Only the holder may leave, once for every Enter.
  void Leave() {
    if (--depth_ == 0) owner_.store(0, std::memory_order_release);
  }

 private:
  // A word that tells the live threads apart (never 0).
  static uintptr_t Self() {
    static thread_local char marker;
    return reinterpret_cast<uintptr_t>(&marker);
  }
  void EnterContended(uintptr_t self);

  std::atomic<uintptr_t> owner_{0};
  u32 depth_ = 0;  // entries of the holder; touched only by the holder
};

// Holds an allocator lock for the lifetime of the guard.
class AllocatorLockGuard {
 public:
  explicit AllocatorLockGuard(AllocatorLock& lock) : lock_(lock) { lock_.Enter(); }
  ~AllocatorLockGuard() { lock_.Leave(); }
  AllocatorLockGuard(const AllocatorLockGuard&) = delete;
  AllocatorLockGuard& operator=(const AllocatorLockGuard&) = delete;

 private:
  AllocatorLock& lock_;
};

}  // namespace mem
