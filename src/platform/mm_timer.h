// One-shot millisecond timers, the stand-in of the multimedia timer: every
// timer's procedure runs on one shared timer thread, one after another.
// Tests may switch to manual firing, where due timers run only when asked.
#pragma once
#include "platform/types.h"

namespace plat {

using MmTimerProc = void (*)(u32 id, void* user);

// Arms a one-shot timer that calls proc(id, user) after delayMs; the id
// (never 0), or 0 when the timer thread cannot be started.
u32 TimeSetEvent(u32 delayMs, MmTimerProc proc, void* user);
// Disarms a timer that has not fired yet; false when it is unknown.
bool TimeKillEvent(u32 id);

// Manual firing (tests): armed timers wait for TimerFireAll, which runs
// every timer armed before the call, in arming order, on the caller's
// thread, and answers how many ran.
void TimerSetManual(bool manual);
u32 TimerFireAll();
// Timers armed and not yet fired.
u32 TimerPendingCount();

}  // namespace plat
