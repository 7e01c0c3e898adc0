// A monotonic high-resolution counter, the stand-in of the performance counter.
#pragma once
#include "platform/types.h"

namespace plat {

u64 CounterNow();        // ticks since an arbitrary start
u64 CounterFrequency();  // ticks per second
u32 MillisecondsNow();   // wrapping millisecond tick count
void SleepMs(u32 ms);

}  // namespace plat
