// A stopwatch counting processor clock ticks (see zor::Clock for their rate).
#pragma once
#include "platform/types.h"

struct Stopwatch {
  u64 ull_Start = 0;        // counter value at the last start
  u64 ull_Accumulated = 0;  // ticks gathered before the last start
  u8 b_Running = 0;

  // Runs from now on; the accumulated ticks are kept.
  void Start();
  // Forgets the accumulated ticks and runs from now on.
  void Restart();
  // Ticks counted so far.
  u64 GetTicks();

  // Where stopwatches read the counter: the processor clock's counter unless
  // a source is installed (tests script time with one). NULL restores it.
  using TickSource = u64 (*)();
  static void SetTickSource(TickSource source);
  static u64 Now();
};
