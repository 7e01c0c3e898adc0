// Poisoning of the engine's own heaps under the address sanitizer.
//
// The pool and packed allocators and the page manager hand out memory from
// pages of their own, which the sanitizer knows nothing about. In sanitizer
// builds every free block and every unused part of a page is poisoned, so a
// read or a write through a stale pointer is reported like one into freed
// malloc memory; a block is unpoisoned when it is handed out. The allocators'
// own records that live inside free memory (the pool's free-run records and
// free marks, a packed block's header once freed) are read and written
// through a window that opens the few bytes for the access only; the record
// at the start of each free span stays open, since the span trees walk it.
//
// Every poisoned boundary is a multiple of 8 bytes (the sanitizer's
// granule), so a granule is either wholly open or wholly closed.
//
// The poisoning itself is on in sanitizer builds; TARVEK_HEAP_POISON=0 in the
// environment (or SetHeapPoisoning) turns it off, to tell a fault of the
// engine's heaps from one the sanitizer sees elsewhere. Opening memory and
// the record windows work either way.
//
// Other builds compile all of this to nothing.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "platform/types.h"

#if defined(__SANITIZE_ADDRESS__)
#define TARVEK_HEAP_POISON 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARVEK_HEAP_POISON 1
#endif
#endif
#ifndef TARVEK_HEAP_POISON
#define TARVEK_HEAP_POISON 0
#endif

#if TARVEK_HEAP_POISON
#include <sanitizer/asan_interface.h>
#endif

namespace mem {

inline constexpr bool kHeapPoisoning = TARVEK_HEAP_POISON != 0;

inline std::atomic<bool>& HeapPoisoningSwitch() {
  static std::atomic<bool> on{[] {
    const char* v = std::getenv("TARVEK_HEAP_POISON");
    return !(v && v[0] == '0');
  }()};
  return on;
}
// Whether freed memory is poisoned now (never outside sanitizer builds).
inline bool HeapPoisoningOn() { return kHeapPoisoning && HeapPoisoningSwitch().load(std::memory_order_relaxed); }
// Switches the poisoning of memory freed from now on.
inline void SetHeapPoisoning(bool on) { HeapPoisoningSwitch().store(on, std::memory_order_relaxed); }

inline void PoisonBytes([[maybe_unused]] const void* p, [[maybe_unused]] size_t n) {
#if TARVEK_HEAP_POISON
  if (n && HeapPoisoningOn()) ASAN_POISON_MEMORY_REGION(p, n);
#endif
}

inline void UnpoisonBytes([[maybe_unused]] const void* p, [[maybe_unused]] size_t n) {
#if TARVEK_HEAP_POISON
  if (n) ASAN_UNPOISON_MEMORY_REGION(p, n);
#endif
}

// True when the byte at p is poisoned (always false in other builds).
inline bool IsPoisoned([[maybe_unused]] const void* p) {
#if TARVEK_HEAP_POISON
  return __asan_address_is_poisoned(p) != 0;
#else
  return false;
#endif
}

// Opens the granules that cover [at, at + n) (at most 64 of them) for the
// life of the window, and closes again those that were closed.
class RecordWindow {
 public:
  RecordWindow([[maybe_unused]] const void* at, [[maybe_unused]] size_t n) {
#if TARVEK_HEAP_POISON
    begin_ = reinterpret_cast<uintptr_t>(at) & ~uintptr_t(7);
    uintptr_t end = (reinterpret_cast<uintptr_t>(at) + n + 7) & ~uintptr_t(7);
    count_ = static_cast<u32>((end - begin_) / 8);
    if (count_ > 64) count_ = 64;
    for (u32 i = 0; i < count_; ++i) {
      auto* g = reinterpret_cast<void*>(begin_ + 8 * i);
      if (__asan_region_is_poisoned(g, 8)) closed_ |= u64(1) << i;
    }
    if (closed_) ASAN_UNPOISON_MEMORY_REGION(reinterpret_cast<void*>(begin_), 8 * count_);
#endif
  }
  ~RecordWindow() {
#if TARVEK_HEAP_POISON
    for (u32 i = 0; i < count_; ++i) {
      if (closed_ & (u64(1) << i)) ASAN_POISON_MEMORY_REGION(reinterpret_cast<void*>(begin_ + 8 * i), 8);
    }
#endif
  }
  RecordWindow(const RecordWindow&) = delete;
  RecordWindow& operator=(const RecordWindow&) = delete;

 private:
#if TARVEK_HEAP_POISON
  uintptr_t begin_ = 0;
  u32 count_ = 0;
  u64 closed_ = 0;
#endif
};

// A copy of an allocator record that may lie in poisoned memory.
template <class T>
T PeekRecord(const T* at) {
  RecordWindow w(at, sizeof(T));
  T v;
  std::memcpy(static_cast<void*>(&v), at, sizeof(T));
  return v;
}

// Writes an allocator record that may lie in poisoned memory, leaving it as
// open or closed as it was.
template <class T>
void PokeRecord(T* at, const T& v) {
  RecordWindow w(at, sizeof(T));
  std::memcpy(static_cast<void*>(at), &v, sizeof(T));
}

}  // namespace mem
