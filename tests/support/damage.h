// Damaged copies of a valid file for the loaders' robustness tests: cut at
// every length up to a limit, single bytes and single words overwritten at
// every position (or at a seeded sample of positions when the file is long;
// words at any alignment, as fields after names and bytes are unaligned),
// and words set to huge counts.
#pragma once
#include <string>
#include <vector>

#include "platform/types.h"

namespace test {

struct Damaged {
  std::string what;  // how the copy differs, for failure messages
  std::vector<u8> bytes;
};

// maxCut: truncations at every length below min(size, maxCut), plus the
// length minus 1. samples: positions for byte and word changes; every
// position when the file has no more than that many bytes, else a sample
// drawn with plat::Rand seeded with seed.
std::vector<Damaged> DamagedCopies(const std::vector<u8>& valid, u32 seed, size_t maxCut = 64,
                                   size_t samples = 96);

}  // namespace test

#include <functional>

namespace test {

// Runs f with assertion stops turned into an exception that ends f: returns
// the stop's text, or "" when f ran through. For damaged files whose loader
// stops by design (a missing key that must exist, a file too short for its
// counts); the engine state f leaves behind after a stop is not reset.
std::string RunCatchingStops(const std::function<void()>& f);

}  // namespace test
