// Process-wide singletons of the base library.
//
// A singleton is created on first use, from any thread, under one global
// re-entrant lock owned by InstanceManager, and destroyed automatically at
// process exit, in the reverse order of the creations. A class becomes a
// singleton through Singleton<T>:
//
//   class FileManager {
//    public:
//     static constexpr const char kSingletonName[] = "FileManager";
//     static FileManager* GetInstance() { return Singleton<FileManager>::GetInstance(); }
//   };
//
// The instance lives in static storage unless a storage policy says where its
// memory comes from: a struct with
//   static void* Allocate(size_t size);   // NULL (or a throw) when none can be had
//   static void Free(void* p);
// The class must befriend Singleton<T, Storage> when its constructor and
// destructor are private.
#pragma once
#include <atomic>
#include <cstdlib>
#include <new>

#include "base/system/critical_section.h"
#include "base/system/exception.h"
#include "platform/types.h"

namespace zor {

// Shows the "FATAL SINGLETON ERROR" box for a singleton asked for after it was
// destroyed.
void SingletonNullError(const char* className);

// The global lock. Its getter takes no lock; it returns the critical section
// that serialises every singleton creation and destruction (NULL, after the
// fatal singleton message, once it has been destroyed at exit).
class InstanceManager {
 public:
  static constexpr const char kSingletonName[] = "InstanceManager";
  static CriticalSection* GetInstance() {
    CriticalSection* cs = s_instance.load(std::memory_order_acquire);
    return cs ? cs : Create();
  }

 private:
  static CriticalSection* Create();
  static void Destroy();
  static std::atomic<CriticalSection*> s_instance;
};

// Singleton instance kept in static storage.
template <class T>
struct StaticSingletonStorage {
  static void* Allocate(size_t) { return storage; }
  static void Free(void*) {}
  alignas(T) static inline unsigned char storage[sizeof(T)];
};

template <class T, class Storage = StaticSingletonStorage<T>>
class Singleton {
 public:
  // The fast path reads the instance pointer without a lock.
  static T* GetInstance() {
    T* p = s_instance.load(std::memory_order_acquire);
    return p ? p : Create();
  }
  // The instance pointer as it is now (NULL before creation and after
  // destruction); never creates.
  static T* Peek() { return s_instance.load(std::memory_order_acquire); }

 private:
  static T* Create();
  static void Destroy();

  static inline std::atomic<T*> s_instance{nullptr};
  static inline bool s_initialised = false;
};

template <class T, class Storage>
T* Singleton<T, Storage>::Create() {
  CriticalSection* lock = InstanceManager::GetInstance();
  if (!lock) {
    // Exit has already destroyed the global lock, and every singleton with it.
    SingletonNullError(T::kSingletonName);
    return nullptr;
  }
  CriticalSectionLock guard(*lock);
  if (!s_initialised) {
    s_initialised = true;
    void* mem = nullptr;
    try {
      mem = Storage::Allocate(sizeof(T));
      if (!mem) throw MemoryException("There is not enough memory!");
      T* p = new (mem) T();
      s_instance.store(p, std::memory_order_release);
    } catch (...) {
      s_initialised = false;
      if (mem) Storage::Free(mem);
      throw;
    }
    std::atexit(&Destroy);
  }
  T* p = s_instance.load(std::memory_order_acquire);
  if (!p) SingletonNullError(T::kSingletonName);
  return p;
}

template <class T, class Storage>
void Singleton<T, Storage>::Destroy() {
  CriticalSection* lock = InstanceManager::GetInstance();
  if (lock) lock->Enter();
  T* p = s_instance.load(std::memory_order_acquire);
  if (p) {
    s_instance.store(nullptr, std::memory_order_release);
    p->~T();
    Storage::Free(p);
  }
  if (lock) lock->Leave();
}

}  // namespace zor
