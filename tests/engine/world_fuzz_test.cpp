// The whole-engine fuzz harness over the demo tree's bigfile and damaged
// copies of it: each loads a world list, runs frames, frees everything and
// loads the same keys again; refused data ends an input with a stop.
#include <gtest/gtest.h>

#include "base/big_fixture.h"
#include "demo/demo_tree.h"
#include "support/damage.h"
#include "support/engine_fuzz.h"

namespace world_fuzz_test {

namespace {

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
