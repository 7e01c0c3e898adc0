// The texture fuzz harness on writer-made inputs and on inputs whose texture
// file is a damaged copy: every input is uploaded, released and uploaded
// again without a fault, and gives back every block it took.
#include <gtest/gtest.h>

#include "fuzz/res_seeds.h"
#include "support/damage.h"
#include "support/live_blocks.h"
#include "support/res_fuzz.h"

namespace tex_fuzz_test {

namespace {

// Runs an input twice: the second run leaves as many blocks as the first
// (a first run may start tables that live on, as an error line's log does).
void RunTwice(const bigtool::Bytes& in) {
  resfuzz::RunTextures(in.data(), in.size());
  const u32 blocks = test::LiveEngineBlocks();
  resfuzz::RunTextures(in.data(), in.size());
  EXPECT_EQ(test::LiveEngineBlocks(), blocks);
}

TEST(TexFuzzReplay, TexturesAndDamagedCopies) {
  u32 seed = 0x7E5u;
  int index = 0;
  for (const resseeds::Seed& s : resseeds::TextureSeeds()) {
    SCOPED_TRACE(testing::Message() << "seed " << index++);
    RunTwice(resseeds::Join(s));
    // Every fourth copy: each run writes and opens a bigfile of its own.
    const std::vector<test::Damaged> copies = test::DamagedCopies(s.files[0], seed++, 16, 12);
    for (size_t i = 0; i < copies.size(); i += 4) {
      const test::Damaged& d = copies[i];
      SCOPED_TRACE(d.what);
      resseeds::Seed copy = s;
      copy.files[0] = d.bytes;
      RunTwice(resseeds::Join(copy));
    }
  }
}

}  // namespace

}  // namespace tex_fuzz_test
