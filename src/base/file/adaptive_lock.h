// A re-entrant lock that spins briefly before it sleeps: the read-ahead
// streams' lock is held for short stretches by the caller and the device
// workers in turn, and a sleep on every meeting would cost more than the
// work it guards.
#pragma once
#include <immintrin.h>

#include <mutex>

namespace zor {

class AdaptiveLock {
 public:
  void lock() {
    for (int i = 0; i < 4000; ++i) {
      if (mutex_.try_lock()) return;
      _mm_pause();
    }
    mutex_.lock();
  }
  bool try_lock() { return mutex_.try_lock(); }
  void unlock() { mutex_.unlock(); }

 private:
  std::recursive_mutex mutex_;
};

}  // namespace zor
