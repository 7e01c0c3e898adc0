/*
 * Two tools for loader robustness tests. One derives many damaged variants from a valid file, the
 * other runs a loader and reports the stop it ended with, if there was one. A test typically
 * passes each variant to the loader inside the second.
 */
#include "support/damage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/crt.h"
#include "platform/message_box.h"

#if defined(TARVEK_ASAN)
#include <sanitizer/lsan_interface.h>
#endif

namespace test {

namespace {

// Returns ascending, distinct offsets, all below size. A sampled result holds at most samples + 32
// of them, fewer where draws collide.
std::vector<size_t> Positions(size_t size, u32 seed, size_t samples) {
  std::vector<size_t> out;
  if (size <= samples) {
    for (size_t i = 0; i < size; ++i) out.push_back(i);
    return out;
  }
  plat::SRand(seed);
  for (size_t i = 0; i < samples; ++i) {
    size_t r = (static_cast<size_t>(plat::Rand()) << 15) | static_cast<size_t>(plat::Rand());
    out.push_back(r % size);
  }
  // The first words (headers, counts) always.
  for (size_t i = 0; i < std::min<size_t>(size, 32); ++i) out.push_back(i);
  // std::unique drops only adjacent duplicates, so the sort has to come first.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

}  // namespace

// With the defaults, a 100-byte file is cut to 0..63 and to 99 bytes, and changed at up to 96
// drawn offsets plus the first 32. A 10-byte file is cut to 0..9 and changed at every offset.
std::vector<Damaged> DamagedCopies(const std::vector<u8>& valid, u32 seed, size_t maxCut, size_t samples) {
  std::vector<Damaged> out;
  size_t size = valid.size();
  // DAMAGE_ALL=1 in the environment: every cut and every position, for a
  // longer search by hand.
  if (std::getenv("DAMAGE_ALL")) maxCut = samples = size + 1;
  for (size_t n = 0; n < std::min(size, maxCut); ++n) {
    out.push_back({"cut to " + std::to_string(n), std::vector<u8>(valid.begin(), valid.begin() + n)});
  }
  // When size is within maxCut, the loop above has already made this cut.
  if (size > maxCut && size > 0) {
    out.push_back({"cut to " + std::to_string(size - 1), std::vector<u8>(valid.begin(), valid.end() - 1)});
  }
  static const u8 kBytes[] = {0xFF, 0x80, 0x00, 0x7F};
  static const u32 kWords[] = {0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 0x00010000u, 0x0000FFFFu};
  for (size_t p : Positions(size, seed, samples)) {
    for (u8 b : kBytes) {
      // Writing the same value would give an undamaged copy.
      if (valid[p] == b) continue;
      Damaged d{"byte " + std::to_string(p) + " = " + std::to_string(b), valid};
      d.bytes[p] = b;
      out.push_back(std::move(d));
    }
    // The whole word must fit: in a 10-byte file the last offset for one is 6.
    if (p + 4 <= size) {
      for (u32 w : kWords) {
        Damaged d{"word " + std::to_string(p) + " = " + std::to_string(w), valid};
        std::memcpy(d.bytes.data() + p, &w, 4);
        out.push_back(std::move(d));
      }
    }
  }
  return out;
}

}  // namespace test

namespace test {

namespace {
struct Stop {
  std::string text;
};
}  // namespace

// The hook throws instead of returning, so the code that raised the stop does not carry on, and f
// unwinds to the catch below.
std::string RunCatchingStops(const std::function<void()>& f) {
  plat::MessageBoxHook previous = plat::SetMessageBoxHook([](const char* text, const char*, u32) -> i32 {
#if defined(TARVEK_ASAN)
    // The stop's text buffer is never freed once the stop unwinds.
    __lsan_ignore_object(text);
#endif
    throw Stop{text ? text : ""};
  });
  std::string stopped;
  try {
    f();
  } catch (const Stop& s) {
    stopped = s.text.empty() ? "stop" : s.text;
  }
  plat::SetMessageBoxHook(previous);
  return stopped;
}

}  // namespace test
