// Replays the hero variables fuzz harness over its seeds and damaged copies
// of them: every input loads, binds or is refused, runs and is freed.
#include <gtest/gtest.h>

#include "base/big_fixture.h"
#include "fuzz/models_seeds.h"
#include "support/damage.h"
#include "support/models_fuzz.h"

namespace models_fuzz_test {

namespace {

TEST(ModelsFuzzReplay, SeedsAndDamagedSeeds) {
  bigtest::PrepareStops();
  const std::vector<std::vector<u8>> seeds = modelseeds::HeroVarsSeeds();
  ASSERT_EQ(seeds.size(), 3u);
  for (size_t i = 0; i < seeds.size(); ++i) {
    SCOPED_TRACE(i);
    // The two byte orders bind and run every frame; the reshaped array is refused.
    EXPECT_EQ(modfuzz::RunHeroVars(seeds[i].data(), seeds[i].size()), i < 2 ? 3 : 0);
    for (const auto& d : test::DamagedCopies(seeds[i], static_cast<u32>(29 + i), 24, 24)) {
      SCOPED_TRACE(d.what);
      modfuzz::RunHeroVars(d.bytes.data(), d.bytes.size());
    }
  }
}

}  // namespace

}  // namespace models_fuzz_test
