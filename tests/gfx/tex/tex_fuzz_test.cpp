// The texture fuzz harness on writer-made inputs and on inputs whose texture
// file is a damaged copy: every input is uploaded, released and uploaded
// again without a fault.
#include <gtest/gtest.h>

#include "fuzz/res_seeds.h"
#include "support/damage.h"
#include "support/res_fuzz.h"

namespace tex_fuzz_test {

namespace {

TEST(TexFuzzReplay, TexturesAndDamagedCopies) {
  u32 seed = 0x7E5u;
  for (const resseeds::Seed& s : resseeds::TextureSeeds()) {
    const bigtool::Bytes whole = resseeds::Join(s);
    resfuzz::RunTextures(whole.data(), whole.size());
    // Every fourth copy: each run writes and opens a bigfile of its own.
    const std::vector<test::Damaged> copies = test::DamagedCopies(s.files[0], seed++, 16, 12);
    for (size_t i = 0; i < copies.size(); i += 4) {
      const test::Damaged& d = copies[i];
      SCOPED_TRACE(d.what);
      resseeds::Seed copy = s;
      copy.files[0] = d.bytes;
      const bigtool::Bytes in = resseeds::Join(copy);
      resfuzz::RunTextures(in.data(), in.size());
    }
  }
}

}  // namespace

}  // namespace tex_fuzz_test
