/*
 * Checks that exception texts are stored up to a fixed length, that memory exceptions can be
 * caught through their base type, and that the clock's derived tick rates agree with its rounded
 * frequency.
 */
#include "base/system/exception.h"

#include <gtest/gtest.h>

#include <string>

#include "base/system/clock.h"

namespace exception_test {

namespace {

TEST(Exception, KeepsItsTextCutAt4095Characters) {
  // 4095 and 4096 sit on either side of the limit, and both keep 4095 characters.
  struct Case { size_t length; size_t kept; } cases[] = {{0, 0}, {10, 10}, {4095, 4095}, {4096, 4095}, {5000, 4095}};
  for (const Case& c : cases) {
    std::string message(c.length, 'x');
    zor::Exception e(message.c_str());
    EXPECT_EQ(std::string(e.GetText()), std::string(c.kept, 'x')) << c.length;
  }
  EXPECT_STREQ(zor::Exception(nullptr).GetText(), "");
}

TEST(Exception, MemoryExceptionIsCaughtAsAnException) {
  try {
    throw zor::MemoryException("There is not enough memory!");
  } catch (const zor::Exception& e) {
    EXPECT_STREQ(e.GetText(), "There is not enough memory!");
    return;
  }
  FAIL() << "not caught";
}

TEST(Clock, RatesAreRoundedToWholeHundredThousands) {
  // Rounds to the nearest 100000: 23941.6 hundred thousands become 23942, and 23941.49999 become
  // 23941.
  EXPECT_EQ(zor::Clock::RoundTicksPerSecond(2394160000ull), 2394200000ull);
  EXPECT_EQ(zor::Clock::RoundTicksPerSecond(2394149999ull), 2394100000ull);
  EXPECT_EQ(zor::Clock::RoundTicksPerSecond(1000000000ull), 1000000000ull);
  zor::Clock* clock = zor::Clock::GetInstance();
  ASSERT_NE(clock, nullptr);
  EXPECT_EQ(clock->GetTicksPerSecond(), zor::Clock::RoundTicksPerSecond(plat::CounterFrequency()));
  // The smaller units are divided from the rounded rate, not from the raw counter frequency.
  EXPECT_EQ(clock->GetTicksPerMillisecond(), clock->GetTicksPerSecond() / 1000);
  EXPECT_EQ(clock->GetTicksPerMicrosecond(), clock->GetTicksPerSecond() / 1000000);
}

}  // namespace

}  // namespace exception_test
