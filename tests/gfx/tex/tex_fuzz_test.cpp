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
// Then both again with the settings the game starts with, whatever the
// input's own options chose.
void RunTwice(const bigtool::Bytes& in) {
  bigtool::Bytes withGameSettings = in;
  if (!withGameSettings.empty()) withGameSettings[0] = resfuzz::kGameTextureOptions;
  for (const bigtool::Bytes* run : {&in, static_cast<const bigtool::Bytes*>(&withGameSettings)}) {
    SCOPED_TRACE(run == &in ? "the input's options" : "the game's settings");
    resfuzz::RunTextures(run->data(), run->size());
    const u32 blocks = test::LiveEngineBlocks();
    resfuzz::RunTextures(run->data(), run->size());
    EXPECT_EQ(test::LiveEngineBlocks(), blocks);
  }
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

// Each seed's trailer naming 65535 x 32767 texels (its size word set to
// 0x7FFFFFFF), far more than its pixels: uploaded with the input's options
// and with the game's settings (the red/blue swap among them).
TEST(TexFuzzReplay, ATrailerOfTheLargestSize) {
  int index = 0;
  for (const resseeds::Seed& s : resseeds::TextureSeeds()) {
    SCOPED_TRACE(testing::Message() << "seed " << index++);
    resseeds::Seed copy = s;
    bigtool::Bytes& file = copy.files[0];
    if (file.size() < 32) continue;
    const size_t at = file.size() - 32 + 8;  // the trailer's width and height
    file[at] = 0xFF;
    file[at + 1] = 0xFF;
    file[at + 2] = 0xFF;
    file[at + 3] = 0x7F;
    RunTwice(resseeds::Join(copy));
  }
}

}  // namespace

}  // namespace tex_fuzz_test
