/*
 * The count changes only under the mutex; Release signals after unlocking, so a woken waiter need
 * not block on a mutex the releaser still holds.
 */
#include "platform/semaphore.h"

namespace plat {

bool Semaphore::Release() {
  {
    std::lock_guard<std::mutex> g(mutex_);
    if (count_ >= maximum_) return false;
    ++count_;
  }
  cv_.notify_one();
  return true;
}

void Semaphore::Wait() {
  std::unique_lock<std::mutex> g(mutex_);
  cv_.wait(g, [this] { return count_ > 0; });
  --count_;
}

bool Semaphore::TryWait() {
  std::lock_guard<std::mutex> g(mutex_);
  if (!count_) return false;
  --count_;
  return true;
}

}  // namespace plat
