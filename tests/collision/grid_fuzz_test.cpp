// Replays the grid fuzz harness over writer-made inputs and random damage:
// the readers must refuse or repair bad data, never overrun.
#include "support/grid_fuzz.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "base/big_fixture.h"
#include "collision/grid/grid.h"
#include "grid/grid_writer.h"

namespace grid_fuzz_test {

namespace {

// Packs one demo grid in each byte order and runs both packs through the harness, first whole and
// then as 150 copies with one to six random edits. The registry count must be back at zero after
// each run, since a grid left listed would carry over into the next.
std::vector<std::vector<u8>> Seeds() {
  std::vector<std::vector<u8>> seeds;
  for (u8 be = 0; be < 2; ++be) {
    const gridtool::GridFiles g = gridtool::DemoGrid(1, 2, be);
    seeds.push_back(gridfuzz::Pack(be, g.group, g.grid, g.cells));
  }
  return seeds;
}

TEST(GridFuzz, SeedsAndDamagedCopiesLoadUseAndFree) {
  bigtest::PrepareStops();
  std::mt19937 rng(11);
  for (const std::vector<u8>& seed : Seeds()) {
    gridfuzz::RunGrid(seed.data(), seed.size());
    EXPECT_EQ(GRID_guc_AllGrids_Count, 0);
    for (int round = 0; round < 150; ++round) {
      std::vector<u8> in = seed;
      const int edits = 1 + static_cast<int>(rng() % 6);
      for (int e = 0; e < edits; ++e) {
        // Position 0 is never edited, so a copy keeps its seed's first byte; a cut leaves at least
        // two bytes, which keeps the divisor here above zero.
        const size_t at = 1 + rng() % (in.size() - 1);
        switch (rng() % 3) {
          case 0: in[at] = static_cast<u8>(rng()); break;
          case 1: in[at] ^= static_cast<u8>(1u << (rng() % 8)); break;
          default: in.resize(at + 1);
        }
      }
      gridfuzz::RunGrid(in.data(), in.size());
      ASSERT_EQ(GRID_guc_AllGrids_Count, 0) << round;
    }
  }
}

}  // namespace

}  // namespace grid_fuzz_test
