// A re-entrant lock that spins briefly before it sleeps: the read-ahead
// streams' lock is held for short stretches by the caller and the device
// workers in turn, and a sleep on every meeting would cost more than the
// work it guards. Spinning only pays while the holder runs on another
// processor: a process that may run on one processor alone sleeps at once.
#pragma once
#include <immintrin.h>
#include <sched.h>

#include <mutex>

namespace zor {

class AdaptiveLock {
 public:
  void lock() {
    for (int i = 0; i < Spins(); ++i) {
      if (mutex_.try_lock()) return;
      _mm_pause();
    }
    mutex_.lock();
  }
  bool try_lock() { return mutex_.try_lock(); }
  void unlock() { mutex_.unlock(); }

 private:
  static int Spins() {
    static const int spins = [] {
      cpu_set_t set;
      if (sched_getaffinity(0, sizeof set, &set) != 0) return 4000;
      return CPU_COUNT(&set) > 1 ? 4000 : 0;
    }();
    return spins;
  }

  std::recursive_mutex mutex_;
};

}  // namespace zor
