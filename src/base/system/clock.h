// The processor clock: the rate of the counter that the engine's stopwatches
// read, measured once by the first GetInstance.
#pragma once
#include "base/system/singleton.h"
#include "platform/clock.h"
#include "platform/types.h"

namespace zor {

class Clock {
 public:
  static constexpr const char kSingletonName[] = "zor::Clock";
  static Clock* GetInstance() { return Singleton<Clock>::GetInstance(); }

  // The counter that the clock's rates describe.
  static u64 ReadCounter() { return plat::CounterNow(); }

  u64 GetTicksPerSecond() const { return ticksPerSecond_; }
  u64 GetTicksPerMillisecond() const { return ticksPerMillisecond_; }
  u64 GetTicksPerMicrosecond() const { return ticksPerMicrosecond_; }

  // A measured rate, rounded to the nearest multiple of 100,000 ticks.
  static u64 RoundTicksPerSecond(u64 measured) { return (measured + 50000) / 100000 * 100000; }

 private:
  friend class Singleton<Clock>;
  Clock();
  ~Clock() = default;

  u64 ticksPerSecond_;
  u64 ticksPerMillisecond_;
  u64 ticksPerMicrosecond_;
};

}  // namespace zor
