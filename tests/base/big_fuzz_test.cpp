// Replays the fuzz harnesses over inputs made by the writer and mutated at
// random: the reader must refuse bad data with a stop, never overrun.
#include "support/big_fuzz.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "big_fixture.h"

namespace big_fuzz_test {

namespace {

using bigtool::BigFileBuilder;
using bigtool::BlockMode;
using bigtool::Bytes;

// Builds three valid bigfiles that differ in table size, record size and block mode. Six entries,
// the free one included, at 3, 4 or 5 per table give every seed a chain of more than one table.
std::vector<Bytes> BigfileSeeds() {
  std::vector<Bytes> seeds;
  for (int variant = 0; variant < 3; ++variant) {
    BigFileBuilder b;
    b.SetEntriesPerFat(3 + variant);
    b.AddFile(0x10, bigtest::Text("ten"));
    b.AddFile(0x11, Bytes());
    b.AddFreeEntry();
    b.AddLink(0x12, {0x10, 0x11, 0, 0, 0x10});
    b.AddKeyValue(0x10, 0x20);
    std::vector<bigtool::StreamRecord> records = {
        {0x3A000001u, bigtest::Pattern(3000 + 5000 * variant, 1)},
        {0x3A000002u, bigtest::Noise(200, 2)}};
    BlockMode mode = variant == 0 ? BlockMode::kSingle
                                  : (variant == 1 ? BlockMode::kDouble : BlockMode::kStored);
    // Variant 1 files its stream under the key with the flag bit, 0xFF1A0001, the others under
    // 0xFF0A0001. Blocks of 1500 bytes spread even the smallest records, 3000 and 200 bytes, over
    // several blocks.
    b.AddFile(bigtool::StreamKeyFor(0x3A000001u, variant == 1),
              bigtool::CompressedStreamFile(bigtool::StreamRecords(records), mode, 1500));
    b.AddFile(0xFE000001u, bigtool::CompressedStreamFile(bigtest::Pattern(100, 3), mode));
    seeds.push_back(b.Build());
  }
  return seeds;
}

// Byte flips, cut ends and words overwritten with sizes that matter.
Bytes Mutate(const Bytes& seed, std::mt19937& rng) {
  Bytes b = seed;
  // Among these are the lengths of a descriptor (24) and of the file header (44), and the largest
  // decoded block size with its successor.
  const u32 words[] = {0,       1,       0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu,
                       0x20000, 0x20001, 24,         44,          0x100000};
  int edits = 1 + static_cast<int>(rng() % 4);
  // A cut at offset 0 empties the input; the loop must then end, since the modulo below would
  // divide by zero.
  for (int e = 0; e < edits && !b.empty(); ++e) {
    size_t at = rng() % b.size();
    switch (rng() % 4) {
      case 0:
        b[at] ^= static_cast<u8>(1u << (rng() % 8));
        break;
      case 1:
        b.resize(at);
        break;
      case 2:
        // A word that would cross the end is dropped, though it still counts as an edit.
        if (at + 4 <= b.size()) {
          u32 w = words[rng() % std::size(words)];
          for (int i = 0; i < 4; ++i) b[at + i] = static_cast<u8>(w >> (8 * i));
        }
        break;
      default:
        b[at] = static_cast<u8>(rng());
        break;
    }
  }
  return b;
}

TEST(BigFuzzReplay, BigfilesWithDamage) {
  // The fixed seed makes each run replay the same inputs. The generator runs on across the seeds,
  // so changing one seed's length alters the later mutations too.
  std::mt19937 rng(12345);
  for (const Bytes& seed : BigfileSeeds()) {
    bigfuzz::RunBigfile(seed.data(), seed.size());
    for (int i = 0; i < 2000; ++i) {
      Bytes m = Mutate(seed, rng);
      bigfuzz::RunBigfile(m.data(), m.size());
    }
  }
}

TEST(BigFuzzReplay, BlocksWithDamage) {
  std::mt19937 rng(777);
  // One byte precedes the blocks, so block data start at offset 1; Mutate may change that byte as
  // well.
  Bytes seed = {0};
  Bytes blocks = bigtool::EncodeBlocks(bigtest::Pattern(0x28000, 5), BlockMode::kDouble, 0x8000);
  seed.insert(seed.end(), blocks.begin(), blocks.end());
  bigfuzz::RunBlocks(seed.data(), seed.size());
  for (int i = 0; i < 1500; ++i) {
    Bytes m = Mutate(seed, rng);
    bigfuzz::RunBlocks(m.data(), m.size());
  }
}

}  // namespace

}  // namespace big_fuzz_test
