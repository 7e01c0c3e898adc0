// A reference kept in a 4-byte word.
//
// Data formats, script variables and engine records keep addresses in 32-bit
// fields. Engine memory, code and globals all lie below 4 GB, so an address
// fits; anything else (the stack, the C++ heap's high mappings) is refused by
// the one checked conversion below, which stops the process with a message.
#pragma once
#include <type_traits>

#include "platform/types.h"

namespace plat {

[[noreturn]] void PointerWordOverflow(const void* p);

inline u32 PtrToWord(const void* p) {
  auto a = reinterpret_cast<uintptr_t>(p);
  if (a > 0xFFFFFFFFu) PointerWordOverflow(p);
  return static_cast<u32>(a);
}

template <class T>
inline T* WordToPtr(u32 w) {
  return reinterpret_cast<T*>(static_cast<uintptr_t>(w));
}

}  // namespace plat

template <class T>
class P32 {
 public:
  P32() = default;
  P32(std::nullptr_t) {}
  P32(T* p) : word_(plat::PtrToWord(p)) {}  // NOLINT: converts like a pointer
  P32& operator=(T* p) { word_ = plat::PtrToWord(p); return *this; }

  T* get() const { return plat::WordToPtr<T>(word_); }
  operator T*() const { return get(); }  // NOLINT
  T* operator->() const { return get(); }
  template <class U = T>
    requires(!std::is_void_v<U>)
  U& operator*() const { return *get(); }
  explicit operator bool() const { return word_ != 0; }

  u32 word() const { return word_; }
  static P32 FromWord(u32 w) { P32 p; p.word_ = w; return p; }

 private:
  u32 word_ = 0;
};

static_assert(sizeof(P32<int>) == 4);
static_assert(std::is_trivially_copyable_v<P32<int>>);
