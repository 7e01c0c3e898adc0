// The graphic-effects fuzz harness over its seeds (one per effect type and
// one of every type at once) and damaged copies of the last.
#include <gtest/gtest.h>

#include "fuzz/gfx_seeds.h"
#include "support/damage.h"
#include "support/gfx_fuzz.h"

namespace gfx_fuzz_test {

TEST(GfxFuzzReplay, SeedsAndDamagedCopies) {
  const std::vector<std::vector<u8>> seeds = gfxseeds::EffectSeeds();
  ASSERT_EQ(seeds.size(), 29u);
  for (const std::vector<u8>& seed : seeds) gfxfuzz::RunEffects(seed.data(), seed.size());
  for (const test::Damaged& d : test::DamagedCopies(seeds.back(), 0x6F3Au, 8, 24)) {
    SCOPED_TRACE(d.what);
    gfxfuzz::RunEffects(d.bytes.data(), d.bytes.size());
  }
  gfxfuzz::Close();
}

}  // namespace gfx_fuzz_test
