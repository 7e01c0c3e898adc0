#include "base/system/clock.h"

namespace zor {

// The platform knows its counter's rate exactly, so no measuring window is
// needed; the rate is still rounded as a measured one would be.
Clock::Clock()
    : ticksPerSecond_(RoundTicksPerSecond(plat::CounterFrequency())),
      ticksPerMillisecond_(ticksPerSecond_ / 1000),
      ticksPerMicrosecond_(ticksPerSecond_ / 1000000) {}

}  // namespace zor
