/*
 * Builds the global creation lock on first request, destroys it at exit and reports requests that
 * come too late. The static in Create runs its initialiser once, so after Destroy the pointer
 * stays null and Create shows the error and returns null.
 */
#include "base/system/singleton.h"

#include <new>

#include "base/system/message_box.h"
#include "platform/crt.h"

namespace zor {

void SingletonNullError(const char* className) {
  char text[512];
  plat::Format(text, sizeof(text),
               "The program is trying to get the singleton instance for class %s but the instance "
               "is NULL. Probably that you are trying to access it after it has been "
               "deinitialized!!!\nThe program will crash shortly!",
               className);
  MessageBox(kMessageBoxOk, "FATAL SINGLETON ERROR", text);
}

namespace {
alignas(CriticalSection) unsigned char g_lockStorage[sizeof(CriticalSection)];
}  // namespace

std::atomic<CriticalSection*> InstanceManager::s_instance{nullptr};

CriticalSection* InstanceManager::Create() {
  // Built once, even when two threads ask at the same moment; after its
  // destruction at exit the instance stays NULL.
  static const bool initialised = [] {
    CriticalSection* cs = new (g_lockStorage) CriticalSection();
    s_instance.store(cs, std::memory_order_release);
    // A singleton fetches this lock before registering its own exit handler. Handlers run in
    // reverse order, so the lock outlives the singletons it guards.
    std::atexit(&Destroy);
    return true;
  }();
  (void)initialised;
  CriticalSection* cs = s_instance.load(std::memory_order_acquire);
  if (!cs) SingletonNullError(kSingletonName);
  return cs;
}

void InstanceManager::Destroy() {
  // The pointer is cleared before the destructor runs, so later callers see null instead of a dead
  // lock.
  CriticalSection* cs = s_instance.exchange(nullptr, std::memory_order_acq_rel);
  if (cs) cs->~CriticalSection();
}

}  // namespace zor
