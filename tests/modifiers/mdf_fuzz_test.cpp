// The modifier-chain fuzz harness over its seeds and damaged copies of them.
#include <gtest/gtest.h>

#include "fuzz/mdf_seeds.h"
#include "support/damage.h"
#include "support/mdf_fuzz.h"

namespace mdf_fuzz_test {

TEST(MdfFuzzReplay, ChainsAndDamagedCopies) {
  for (const std::vector<u8>& seed : mdfseeds::ChainSeeds()) {
    mdffuzz::RunChain(seed.data(), seed.size());
    for (const test::Damaged& d : test::DamagedCopies(seed, 0x3DF7u, 64, 48)) {
      SCOPED_TRACE(d.what);
      mdffuzz::RunChain(d.bytes.data(), d.bytes.size());
    }
  }
}

}  // namespace mdf_fuzz_test
