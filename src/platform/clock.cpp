/*
 * Derives ticks and milliseconds from one monotonic nanosecond clock, and sleeps the calling
 * thread.
 */
#include "platform/clock.h"

#include <time.h>

namespace plat {

u64 CounterNow() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<u64>(ts.tv_sec) * 1000000000u + static_cast<u64>(ts.tv_nsec);
}

u64 CounterFrequency() { return 1000000000u; }

u32 MillisecondsNow() { return static_cast<u32>(CounterNow() / 1000000u); }

void SleepMs(u32 ms) {
  timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  // An interrupted nanosleep leaves the unslept time in ts, so the loop resumes with the
  // remainder.
  while (nanosleep(&ts, &ts) != 0) {
  }
}

}  // namespace plat
