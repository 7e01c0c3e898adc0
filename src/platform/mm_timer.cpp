/*
 * Keeps one-shot timers in one mutex-guarded list and fires them from a detached thread that the
 * first successful TimeSetEvent starts. That thread picks the earliest due entry, takes it off the
 * list and calls it with the mutex released, so a procedure may itself arm or kill timers. In
 * manual mode the thread only waits, and TimerFireAll runs the list on the caller's thread.
 */
#include "platform/mm_timer.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace plat {
namespace {

using Clock = std::chrono::steady_clock;

struct Armed {
  u32 id;
  Clock::time_point due;
  MmTimerProc proc;
  void* user;
};

struct TimerService {
  std::mutex mutex;
  std::condition_variable wake;
  std::vector<Armed> armed;  // in arming order
  u32 nextId = 1;
  bool manual = false;
  bool started = false;

  // The timer thread lives as long as the process; it sleeps while
  // nothing is armed.
  bool Start() {
    if (started) return true;
    try {
      std::thread([this] { Run(); }).detach();
    } catch (...) {
      return false;
    }
    started = true;
    return true;
  }

  void Run() {
    std::unique_lock lock(mutex);
    for (;;) {
      if (manual || armed.empty()) {
        wake.wait(lock);
        continue;
      }
      size_t first = 0;
      // The strict comparison lets the timer armed first win when two are due at the same moment.
      for (size_t i = 1; i < armed.size(); ++i)
        if (armed[i].due < armed[first].due) first = i;
      if (Clock::now() < armed[first].due) {
        wake.wait_until(lock, armed[first].due);
        continue;
      }
      // Copied and erased before the unlock, since other threads may change the vector meanwhile.
      // From here TimeKillEvent answers false for this id, even while its procedure is still
      // running.
      Armed a = armed[first];
      armed.erase(armed.begin() + static_cast<std::ptrdiff_t>(first));
      lock.unlock();
      a.proc(a.id, a.user);
      lock.lock();
    }
  }
};

TimerService& Service() {
  static auto* service = new TimerService;  // outlives every static destructor
  return *service;
}

}  // namespace

u32 TimeSetEvent(u32 delayMs, MmTimerProc proc, void* user) {
  if (!proc) return 0;
  TimerService& s = Service();
  std::lock_guard lock(s.mutex);
  if (!s.Start()) return 0;
  u32 id = s.nextId++;
  // After id 0xFFFFFFFF the counter wraps to 0, which is skipped because 0 means failure.
  if (s.nextId == 0) s.nextId = 1;
  s.armed.push_back({id, Clock::now() + std::chrono::milliseconds(delayMs), proc, user});
  s.wake.notify_all();
  return id;
}

bool TimeKillEvent(u32 id) {
  TimerService& s = Service();
  std::lock_guard lock(s.mutex);
  for (auto it = s.armed.begin(); it != s.armed.end(); ++it)
    if (it->id == id) {
      s.armed.erase(it);
      return true;
    }
  return false;
}

void TimerSetManual(bool manual) {
  TimerService& s = Service();
  std::lock_guard lock(s.mutex);
  s.manual = manual;
  s.wake.notify_all();
}

u32 TimerFireAll() {
  TimerService& s = Service();
  std::vector<Armed> due;
  {
    std::lock_guard lock(s.mutex);
    // Timers armed by the procedures below land in the emptied list and wait for the next call.
    due.swap(s.armed);
  }
  for (const Armed& a : due) a.proc(a.id, a.user);
  return static_cast<u32>(due.size());
}

u32 TimerPendingCount() {
  TimerService& s = Service();
  std::lock_guard lock(s.mutex);
  return static_cast<u32>(s.armed.size());
}

}  // namespace plat
