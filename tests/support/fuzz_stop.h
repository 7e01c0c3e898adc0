// What the fuzz harnesses share: an assertion stop ends only the current
// input. While a StopCatcher lives, the stop's message box throws Stopped,
// which the harness catches around each input.
#pragma once
#include "platform/message_box.h"

namespace fuzzstop {

struct Stopped {};

class StopCatcher {
 public:
  StopCatcher();
  ~StopCatcher();
  StopCatcher(const StopCatcher&) = delete;
  StopCatcher& operator=(const StopCatcher&) = delete;

 private:
  plat::MessageBoxHook old_;
};

}  // namespace fuzzstop
