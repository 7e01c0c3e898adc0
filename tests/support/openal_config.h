// OpenAL Soft reads its configuration once per process, when the first test
// that opens a device does, whichever test of the program that is (shuffled
// or not). A program that includes this header sets it before any of its
// tests runs: the null output, dithering and volume adjustment off, so that
// 16-bit data comes out of a loopback device unchanged.
#pragma once
#include <gtest/gtest.h>

namespace test {

class OpenAlLoopbackConfiguration : public ::testing::Environment {
 public:
  void SetUp() override;
};

// Registered once per program, however many files include this header.
inline ::testing::Environment* const g_openAlLoopbackConfiguration =
    ::testing::AddGlobalTestEnvironment(new OpenAlLoopbackConfiguration);

}  // namespace test
