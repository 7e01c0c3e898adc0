// Usage counters shared by the pool and packed allocators.
#pragma once
#include "platform/types.h"

namespace mem {

struct AllocStats {
  u32 peakFullPages, peakPages, peakAllocations, peakRequested, peakUsed;
  u32 curFullPages, curPages, curAllocations, curRequested, curUsed;

  static void Up(u32& value, u32& peak, u32 by) {
    value += by;
    if (value > peak) peak = value;
  }
  void AddFull(u32 n) { Up(curFullPages, peakFullPages, n); }
  void AddPages(u32 n) { Up(curPages, peakPages, n); }
  void AddBlock(u32 requested, u32 used) {
    Up(curAllocations, peakAllocations, 1);
    Up(curRequested, peakRequested, requested);
    Up(curUsed, peakUsed, used);
  }
  void RemoveBlock(u32 requested, u32 used) {
    curAllocations -= 1;
    curRequested -= requested;
    curUsed -= used;
  }
  // Requested bytes of a block that stays in place change by delta.
  void ChangeRequested(u32 delta) { Up(curRequested, peakRequested, delta); }
  void ZeroCurrent() { curFullPages = curPages = curAllocations = curRequested = curUsed = 0; }
};
static_assert(sizeof(AllocStats) == 40);

}  // namespace mem
