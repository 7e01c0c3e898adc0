// Replays the AI loaders' fuzz harness over the seeds and damaged copies of
// them: every input loads, lives and is freed without a crash.
#include <gtest/gtest.h>

#include "ai/ai_writer.h"
#include "base/big_fixture.h"
#include "platform/message_box.h"
#include "support/ai_fuzz.h"
#include "support/damage.h"

namespace ai_fuzz_test {

namespace {

TEST(AiFuzzReplay, SeedsAndDamagedSeeds) {
  bigtest::PrepareStops();
  const std::vector<aitool::Bytes> seeds = aitool::FuzzSeeds();
  for (size_t i = 0; i < seeds.size(); ++i) {
    SCOPED_TRACE(i);
    aifuzz::RunAiFiles(seeds[i].data(), seeds[i].size());
    for (const auto& d : test::DamagedCopies(seeds[i], static_cast<u32>(11 + i), 24, 24)) {
      SCOPED_TRACE(d.what);
      aifuzz::RunAiFiles(d.bytes.data(), d.bytes.size());
    }
  }
}

}  // namespace

}  // namespace ai_fuzz_test
