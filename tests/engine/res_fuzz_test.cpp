// The event-track and game-object fuzz harnesses on writer-made inputs and
// on inputs whose loaded file is a damaged copy: every input is loaded,
// used, freed and loaded again without a fault.
#include <gtest/gtest.h>

#include "fuzz/res_seeds.h"
#include "support/damage.h"
#include "support/res_fuzz.h"

namespace res_fuzz_test {

namespace {

void Replay(const std::vector<resseeds::Seed>& seeds, void (*run)(const u8*, size_t), u32 seed, size_t samples) {
  for (const resseeds::Seed& s : seeds) {
    const bigtool::Bytes whole = resseeds::Join(s);
    run(whole.data(), whole.size());
    for (const test::Damaged& d : test::DamagedCopies(s.files[0], seed++, 48, samples)) {
      SCOPED_TRACE(d.what);
      resseeds::Seed copy = s;
      copy.files[0] = d.bytes;
      const bigtool::Bytes in = resseeds::Join(copy);
      run(in.data(), in.size());
    }
  }
}

TEST(ResFuzzReplay, EventTrackLists) { Replay(resseeds::EventTrackSeeds(), resfuzz::RunEventTracks, 0xE5Eu, 48); }

TEST(ResFuzzReplay, GameObjects) { Replay(resseeds::ObjectSeeds(), resfuzz::RunObjects, 0x6A05u, 48); }

TEST(ResFuzzReplay, MaterialsThroughTheLoader) {
  Replay(resseeds::MaterialSeeds(), resfuzz::RunMaterials, 0x3A7u, 24);
}

}  // namespace

}  // namespace res_fuzz_test
