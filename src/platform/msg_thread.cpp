/*
 * Runs a procedure on a pthread that owns a queue of u32 messages, and hands out process-wide
 * message ids. Start launches the thread, PostMessage appends under the mutex and wakes it, and
 * GetMessage blocks until something can be taken, in posting order. Join collects the procedure's
 * return value.
 */
#include "platform/msg_thread.h"

#include <SDL.h>

#include <pthread.h>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>

namespace plat {

u32 RegisterWindowMessage(const char* name) {
  static std::mutex mutex;
  // Never freed, so ids can still be looked up while static destructors run.
  static auto* ids = new std::map<std::string, u32>;
  std::lock_guard lock(mutex);
  auto it = ids->find(name ? name : "");
  if (it != ids->end()) return it->second;
  // Names are never removed, so the map's size gives a fresh id: the first name gets 0xC000, the
  // second 0xC001. A null name shares the id of the empty one.
  u32 id = 0xC000u + static_cast<u32>(ids->size());
  ids->emplace(name ? name : "", id);
  return id;
}

struct MsgThread::State {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<u32> queue;
  pthread_t thread{};
  bool started = false;
  bool running = false;
  bool joined = false;
  u32 result = 0;
  MsgThreadProc proc = nullptr;
  void* arg = nullptr;
  MsgThread* owner = nullptr;
};

MsgThread::MsgThread() : state_(new State) {}

MsgThread::~MsgThread() {
  // This blocks until the procedure returns, so a thread that loops on its messages must be told
  // to end beforehand.
  if (state_->started && !state_->joined) Join();
  delete state_;
}

bool MsgThread::Start(u32 stackBytes, MsgThreadProc proc, void* arg) {
  if (state_->started || !proc) return false;
  state_->proc = proc;
  state_->arg = arg;
  state_->owner = this;
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  size_t stack = stackBytes;
  if (stack < static_cast<size_t>(PTHREAD_STACK_MIN)) stack = static_cast<size_t>(PTHREAD_STACK_MIN);
  // Rounds up to whole 4096-byte pages: 20000 becomes 20480.
  stack = (stack + 4095) / 4096 * 4096;
  pthread_attr_setstacksize(&attr, stack);
  // Set before the thread exists; set afterwards, it could overwrite the false written by a
  // procedure that ends at once.
  state_->running = true;
  auto entry = [](void* p) -> void* {
    auto* s = static_cast<State*>(p);
    u32 r = s->proc(s->owner, s->arg);
    // What SDL kept for this thread (a thread that drew holds SDL's current
    // context in its thread-local data) goes with it.
    SDL_TLSCleanup();
    std::lock_guard lock(s->mutex);
    s->result = r;
    s->running = false;
    return nullptr;
  };
  int rc = pthread_create(&state_->thread, &attr, entry, state_);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    state_->running = false;
    return false;
  }
  state_->started = true;
  return true;
}

bool MsgThread::PostMessage(u32 message) {
  std::lock_guard lock(state_->mutex);
  if (!state_->started || !state_->running) return false;
  state_->queue.push_back(message);
  state_->wake.notify_all();
  return true;
}

bool MsgThread::GetMessage(u32* message) {
  std::unique_lock lock(state_->mutex);
  // Only a posted message ends this wait. One queued before the call is taken without sleeping.
  state_->wake.wait(lock, [this] { return !state_->queue.empty(); });
  *message = state_->queue.front();
  state_->queue.pop_front();
  return true;
}

u32 MsgThread::Join() {
  // A repeated Join returns the stored result, and a thread never started gives 0.
  if (!state_->started || state_->joined) return state_->result;
  pthread_join(state_->thread, nullptr);
  state_->joined = true;
  return state_->result;
}

bool MsgThread::Running() const {
  std::lock_guard lock(state_->mutex);
  return state_->running;
}

void MsgThread::RaisePriority() {
  // Ordinary users may not raise a thread above the normal level on
  // Linux; the mixing work runs on the timer thread anyway.
}

}  // namespace plat
