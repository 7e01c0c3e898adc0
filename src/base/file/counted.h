// Objects shared through counted references (file devices, virtual roots).
#pragma once
#include <atomic>
#include <utility>

#include "platform/types.h"

namespace zor {

// Keeps the count inside the object, starting at 0: the first Ref raises it to 1, and the Release
// that finds it at 1 deletes the object. Such objects must therefore come from new, and a bare
// pointer keeps nothing alive.
class CountedObject {
 public:
  void AddRef() const { refs_.fetch_add(1, std::memory_order_relaxed); }
  // acq_rel makes the other holders' earlier writes visible to the thread that deletes.
  void Release() const {
    if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }
  u32 RefCount() const { return refs_.load(); }

 protected:
  CountedObject() = default;
  CountedObject(const CountedObject&) = delete;
  CountedObject& operator=(const CountedObject&) = delete;
  virtual ~CountedObject() = default;

 private:
  mutable std::atomic<u32> refs_{0};
};

// A counted reference: raises the count while it holds the object.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(T* p) : p_(p) { if (p_) p_->AddRef(); }  // NOLINT
  Ref(const Ref& o) : p_(o.p_) { if (p_) p_->AddRef(); }
  Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  template <class U>
  Ref(const Ref<U>& o) : p_(o.get()) { if (p_) p_->AddRef(); }  // NOLINT
  ~Ref() { if (p_) p_->Release(); }
  // The parameter already holds its reference before the swap and drops the old one on return, so
  // self-assignment cannot free the object.
  Ref& operator=(Ref o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  void reset() { Ref().swap(*this); }
  void swap(Ref& o) noexcept { std::swap(p_, o.p_); }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

}  // namespace zor
