// The input host's clock of the in-process demo worlds. The input layer
// keeps state from one world to the next (a button's hold lasts half a
// second of this clock), so every fixture's clock goes on from where the
// previous test left it and never runs backwards.
#pragma once

namespace e2etest {

inline float& InputHostClock() {
  static float s_seconds = 1.0f;
  return s_seconds;
}

}  // namespace e2etest
