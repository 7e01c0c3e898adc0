/*
 * Tests the platform layer's random numbers, clock seed, case-blind comparison and bounded text
 * writing. The generator keeps its state per thread, so the sequence test seeds it before drawing.
 * The seed test works through an environment variable and clears it at the end, so that later
 * tests in the process get the clock again.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>

#include "platform/crt.h"

namespace crt_test {

namespace {

TEST(Rand, FollowsTheOriginalRuntimeSequence) {
  plat::SRand(1);
  const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
  for (int e : expected) EXPECT_EQ(plat::Rand(), e);
  plat::SRand(0);
  EXPECT_EQ(plat::Rand(), 38);
}

TEST(Rand, EachThreadStartsWithSeedOne) {
  plat::SRand(12345);
  plat::Rand();
  int first = 0;
  // This thread has already reseeded and drawn, so a state shared between threads would not give
  // the new one 41, the first number after seed 1.
  std::thread t([&] { first = plat::Rand(); });
  t.join();
  EXPECT_EQ(first, 41);
}

// The wall clock's seed, or the test runs' fixed one; a value that is not
// a whole number leaves the clock in charge.
TEST(Rand, ClockSeedTakesTheTestSeedWhenOneIsGiven) {
  struct Case {
    const char* value;
    bool fixed;
    u32 seed;
  };
  const Case cases[] = {{"1", true, 1}, {"0", true, 0}, {"4000000000", true, 4000000000u}, {"", false, 0},
                        {"12x", false, 0}, {"seed", false, 0}};
  for (const Case& c : cases) {
    setenv("TARVEK_TEST_RANDOM_SEED", c.value, 1);
    // Clock readings on both sides bracket the seed, so a second that ticks over in between does
    // not fail the test.
    const u32 before = static_cast<u32>(std::time(nullptr));
    const u32 seed = plat::ClockSeed();
    const u32 after = static_cast<u32>(std::time(nullptr));
    if (c.fixed) {
      EXPECT_EQ(seed, c.seed) << c.value;
    } else {
      EXPECT_GE(seed, before) << c.value;
      EXPECT_LE(seed, after) << c.value;
    }
  }
  unsetenv("TARVEK_TEST_RANDOM_SEED");
  const u32 before = static_cast<u32>(std::time(nullptr));
  EXPECT_GE(plat::ClockSeed(), before);
}

TEST(Strings, CaseInsensitiveCompareUsesLatin1) {
  EXPECT_EQ(plat::StrICmp("Sound.BIG", "sound.big"), 0);
  EXPECT_LT(plat::StrICmp("abc", "ABD"), 0);
  EXPECT_GT(plat::StrICmp("abcd", "ABC"), 0);
  EXPECT_EQ(plat::StrICmp("\xC9T\xC9", "\xE9t\xE9"), 0);  // É = é
  // These two differ by 0x20 just as the letter pairs do, so folding by a plain offset would match
  // them.
  EXPECT_NE(plat::StrICmp("\xD7", "\xF7"), 0);            // × and ÷ are not a pair
  EXPECT_EQ(plat::StrNICmp("VideoX", "videoY", 5), 0);
}

TEST(Format, CutsLongTextsAndAlwaysTerminates) {
  char buf[8];
  std::memset(buf, 'z', sizeof buf);
  // Eight bytes hold seven characters and the terminator; the result counts what was stored, not
  // the full length that snprintf would return.
  EXPECT_EQ(plat::Format(buf, sizeof buf, "%s", "abcdefghijk"), 7u);
  EXPECT_STREQ(buf, "abcdefg");
  EXPECT_EQ(plat::Format(buf, sizeof buf, "%d", 42), 2u);
  EXPECT_STREQ(buf, "42");
  EXPECT_EQ(plat::Format(buf, 1, "abc"), 0u);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(plat::CopyString(buf, sizeof buf, "0123456789"), 7u);
  EXPECT_STREQ(buf, "0123456");
}

}  // namespace

}  // namespace crt_test
