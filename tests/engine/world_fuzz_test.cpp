// The whole-engine fuzz harness over the demo tree's bigfile and damaged
// copies of it: each loads a world list, runs frames, frees everything and
// loads the same keys again; refused data ends an input with a stop.
#include <gtest/gtest.h>

#include "base/big_fixture.h"
#include "base/memory/allocator.h"
#include "base/memory/hybrid_allocator.h"
#include "base/memory/packed_allocator.h"
#include "base/memory/pool_allocator.h"
#include "demo/demo_tree.h"
#include "support/damage.h"
#include "support/engine_fuzz.h"

namespace world_fuzz_test {

namespace {

// Blocks and bytes alive in the default allocator (its pool and its packed
// allocator).
struct Live {
  u32 blocks = 0, bytes = 0;
  bool operator==(const Live&) const = default;
};
Live LiveEngineMemory() {
  auto* hybrid = dynamic_cast<HybridAllocator*>(MEM_GetDefaultAllocator());
  Live live;
  for (int i = 0; hybrid && i < 2; ++i) {
    Allocator* a = hybrid->GetEntry(i).allocator;
    if (auto* pool = dynamic_cast<PoolAllocator*>(a)) {
      live.blocks += pool->Totals().curAllocations;
      live.bytes += pool->Totals().curUsed;
    }
    if (auto* packed = dynamic_cast<PackedAllocator*>(a)) {
      live.blocks += packed->Stats().curAllocations;
      live.bytes += packed->Stats().curUsed;
    }
  }
  return live;
}

TEST(WorldFuzz, TheDemoWorldLoadsRunsAndLoadsAgain) {
  bigtest::PrepareStops();
  const std::vector<u8> demo = tools::DemoBigfile(true);
  const size_t frames = enginefuzz::FramesRun();
  const size_t stops = enginefuzz::StopCount();
  enginefuzz::RunWorld(demo.data(), demo.size());
  EXPECT_EQ(enginefuzz::FramesRun(), frames + 2);  // both rounds ran their frames
  EXPECT_EQ(enginefuzz::StopCount(), stops);
  // Again in the same process: nothing of the last input is left over.
  enginefuzz::RunWorld(demo.data(), demo.size());
  EXPECT_EQ(enginefuzz::FramesRun(), frames + 4);
}

// Loaded, used for some frames, freed and loaded again: once the first
// input has made what lives for the whole process, every later input gives
// back every block it took (device buffers released by a world's geometries,
// script models kept by the loader until its tables start again). A kept
// block's size may differ by a few bytes from load to load (after other
// cases in the same process, seen under the sanitizer's shards); anything
// growing with each input is still caught.
TEST(WorldFuzz, AnInputLeavesNoEngineMemoryBehind) {
  bigtest::PrepareStops();
  // Without the movies: the loading movie's thread would take and give back
  // memory at its own times while the world loads.
  const std::vector<u8> demo = tools::DemoBigfile(true, false);
  enginefuzz::RunWorld(demo.data(), demo.size());
  const Live before = LiveEngineMemory();
  for (int input = 0; input < 5; ++input) {
    SCOPED_TRACE(input);
    enginefuzz::RunWorld(demo.data(), demo.size());
    const Live now = LiveEngineMemory();
    EXPECT_EQ(now.blocks, before.blocks);
    EXPECT_LE(now.bytes, before.bytes + 64);
  }
}

TEST(WorldFuzz, DamagedCopiesOfTheDemoBigfileEndCleanly) {
  bigtest::PrepareStops();
  const std::vector<u8> demo = tools::DemoBigfile(true);
  // A sample of the copies (each runs a whole load): the fuzz target
  // covers the rest.
  const std::vector<test::Damaged> copies = test::DamagedCopies(demo, 45, 4, 8);
  for (size_t i = 0; i < copies.size(); i += 9) {
    SCOPED_TRACE(copies[i].what);
    enginefuzz::RunWorld(copies[i].bytes.data(), copies[i].bytes.size());
  }
  // The valid file still loads after them.
  const size_t frames = enginefuzz::FramesRun();
  enginefuzz::RunWorld(demo.data(), demo.size());
  EXPECT_EQ(enginefuzz::FramesRun(), frames + 2);
}

}  // namespace

}  // namespace world_fuzz_test
