/*
 * Measures time as the difference between two readings of a tick counter, taken from an installed
 * source or else the processor clock. The source pointer is process-wide, so installing one
 * changes the readings of every stopwatch at once.
 */
#include "base/clock/stopwatch.h"

#include <atomic>

#include "base/system/clock.h"

namespace {
std::atomic<Stopwatch::TickSource> g_tickSource{nullptr};
}

void Stopwatch::SetTickSource(TickSource source) { g_tickSource.store(source); }

u64 Stopwatch::Now() {
  TickSource source = g_tickSource.load(std::memory_order_relaxed);
  return source ? source() : zor::Clock::ReadCounter();
}

void Stopwatch::Start() {
  ull_Start = Now();
  b_Running = 1;
}

void Stopwatch::Restart() {
  ull_Accumulated = 0;
  b_Running = 0;
  Start();
}

u64 Stopwatch::GetTicks() {
  zor::Clock::GetInstance();  // the rate is measured before any tick is used
  // Unsigned subtraction stays right even if the counter wraps between the two readings.
  if (b_Running) return ull_Accumulated + (Now() - ull_Start);
  return ull_Accumulated;
}
