// A recording fake of the entry points that later work builds (the sound
// interface, the interface manager, the front end): every call of their
// least forms is kept as text, and chosen calls answer a given result.
#pragma once
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/pending_trace.h"

namespace aitest {

class PendingCalls {
 public:
  PendingCalls() {
    Current() = this;
    PLAT_gpfn_PendingListener = &Listen;
  }
  ~PendingCalls() {
    PLAT_gpfn_PendingListener = nullptr;
    Current() = nullptr;
  }
  PendingCalls(const PendingCalls&) = delete;
  PendingCalls& operator=(const PendingCalls&) = delete;

  // The calls whose text begins with name (the name and a space, or all of
  // it).
  std::vector<std::string> Named(const std::string& name) const {
    std::vector<std::string> out;
    for (const auto& c : calls) {
      if (c == name || c.rfind(name + " ", 0) == 0) out.push_back(c);
    }
    return out;
  }
  // Calls whose text begins with name answer result.
  void Answer(const std::string& name, double result) { answers[name] = result; }
  void Clear() { calls.clear(); }

  std::vector<std::string> calls;
  std::map<std::string, double> answers;
  // Runs inside every call (to act as the callee would).
  std::function<void(const std::string&)> onCall;

 private:
  static PendingCalls*& Current() {
    static PendingCalls* current = nullptr;
    return current;
  }
  static bool Listen(const char* call, double* result) {
    PendingCalls* self = Current();
    if (!self) return false;
    self->calls.emplace_back(call);
    const std::string text(call);
    if (self->onCall) self->onCall(text);
    for (const auto& [name, value] : self->answers) {
      if (text == name || text.rfind(name + " ", 0) == 0) {
        *result = value;
        return true;
      }
    }
    return false;
  }
};

// The text of a pointer as the least forms print it.
inline std::string Ptr(const void* p) {
  char b[32];
  std::snprintf(b, sizeof b, "%p", p);
  return b;
}

}  // namespace aitest
