// Blocks alive in the default allocator (its pool and its packed allocator):
// a count that returns to its value once everything made is given back.
#pragma once
#include <gtest/gtest.h>

#include "base/memory/allocator.h"
#include "base/memory/hybrid_allocator.h"
#include "base/memory/packed_allocator.h"
#include "base/memory/pool_allocator.h"

namespace test {

inline u32 LiveEngineBlocks() {
  auto* hybrid = dynamic_cast<HybridAllocator*>(MEM_GetDefaultAllocator());
  EXPECT_NE(hybrid, nullptr);
  u32 n = 0;
  for (int i = 0; hybrid && i < 2; ++i) {
    Allocator* a = hybrid->GetEntry(i).allocator;
    if (auto* pool = dynamic_cast<PoolAllocator*>(a)) n += pool->Totals().curAllocations;
    if (auto* packed = dynamic_cast<PackedAllocator*>(a)) n += packed->Stats().curAllocations;
  }
  return n;
}

}  // namespace test
