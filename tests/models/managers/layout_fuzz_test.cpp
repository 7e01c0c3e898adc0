// Replays the combat layout variables fuzz harness over its seeds and
// damaged copies of them: every input loads, binds or is refused, runs and
// is freed.
#include <gtest/gtest.h>

#include "base/big_fixture.h"
#include "fuzz/models_seeds.h"
#include "support/damage.h"
#include "support/layout_fuzz.h"

namespace layout_fuzz_test {

namespace {

TEST(LayoutFuzzReplay, SeedsAndDamagedSeeds) {
  bigtest::PrepareStops();
  const std::vector<std::vector<u8>> seeds = modelseeds::LayoutVarsSeeds();
  ASSERT_EQ(seeds.size(), 2u);
  for (size_t i = 0; i < seeds.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(layoutfuzz::RunLayoutVars(seeds[i].data(), seeds[i].size()), 3);
    for (const auto& d : test::DamagedCopies(seeds[i], static_cast<u32>(41 + i), 24, 24)) {
      SCOPED_TRACE(d.what);
      layoutfuzz::RunLayoutVars(d.bytes.data(), d.bytes.size());
    }
  }
}

}  // namespace

}  // namespace layout_fuzz_test
