// A counting semaphore with a maximum count, private to the process: the
// stand-in of an unnamed kernel semaphore. A release that would pass the
// maximum changes nothing and reports false.
#pragma once
#include <condition_variable>
#include <mutex>

#include "platform/types.h"

namespace plat {

class Semaphore {
 public:
  Semaphore(u32 initial, u32 maximum) : count_(initial), maximum_(maximum) {}
  Semaphore(const Semaphore&) = delete;
  Semaphore& operator=(const Semaphore&) = delete;

  // Adds one to the count and wakes one waiter; false at the maximum.
  bool Release();
  // Waits until the count is above 0, then takes one.
  void Wait();
  // Takes one when the count is above 0; never waits.
  bool TryWait();

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  u32 count_;
  u32 maximum_;
};

}  // namespace plat
