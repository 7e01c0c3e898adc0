// The value noise and the jittered wave the wind sources make gusts with.
#include <gtest/gtest.h>

#include <cmath>

#include "sound/sndi/value_noise.h"

namespace value_noise_test {

TEST(ValueNoise, HashOfZeroAndRanges) {
  EXPECT_EQ(MATH_Noise01(0), 1376312589.0f / 2147483648.0f);
  for (i32 i = -300; i <= 300; ++i) {
    const float n = MATH_Noise01(i);
    EXPECT_GE(n, 0.0f);
    EXPECT_LT(n, 1.0f);
    const float s = MATH_SmoothNoise1D(i);
    EXPECT_GT(s, -1.0f);
    EXPECT_LE(s, 1.0f);
  }
  // Wrapping integer arithmetic at the ends of the range.
  EXPECT_GE(MATH_SmoothNoise1D(2147483647), -1.0f);
  EXPECT_GE(MATH_SmoothNoise1D(-2147483647 - 1), -1.0f);
}

// The signed noise of k is 1 - 2 x MATH_Noise01(k); the smooth noise weighs
// a value half and its two neighbours a quarter each.
TEST(ValueNoise, SmoothNoiseWeighsANeighbourhood) {
  auto signedNoise = [](i32 k) { return 1.0f - 2.0f * MATH_Noise01(k); };
  for (i32 i : {-5, 0, 1, 77}) {
    const float expected = signedNoise(i) / 2 + signedNoise(i - 1) / 4 + signedNoise(i + 1) / 4;
    EXPECT_NEAR(MATH_SmoothNoise1D(i), expected, 1e-6f) << i;
  }
}

TEST(ValueNoise, IntegersGiveTheSmoothNoiseAndCellsBlendLinearly) {
  for (float x : {-7.0f, -2.0f, 0.0f, 1.0f, 5.0f}) EXPECT_FLOAT_EQ(MATH_ValueNoise1D(x), MATH_SmoothNoise1D(static_cast<i32>(x))) << x;
  EXPECT_EQ(MATH_ValueNoise1D(-2.0f), MATH_SmoothNoise1D(-2));
  // A negative non-integer lies in the cell below its truncation.
  const float a = MATH_SmoothNoise1D(-3), b = MATH_SmoothNoise1D(-2);
  EXPECT_FLOAT_EQ(MATH_ValueNoise1D(-2.25f), 0.25f * a + 0.75f * b);
  const float c = MATH_SmoothNoise1D(4), d = MATH_SmoothNoise1D(5);
  EXPECT_FLOAT_EQ(MATH_ValueNoise1D(4.5f), 0.5f * c + 0.5f * d);
  // A value from data that fits no integer is no undefined conversion.
  EXPECT_TRUE(std::isfinite(MATH_ValueNoise1D(1e30f)));
  EXPECT_TRUE(std::isfinite(MATH_JitteredWave(-1e30f, 0, 0.5f, 0.5f)));
}

TEST(JitteredWave, PlainTriangleIsASmoothStep) {
  struct Case {
    float x, expected;
  } cases[] = {{0, 0}, {1, 1}, {2, 0}, {3, 1}, {-1, 1}, {-2, 0}, {0.5f, 0.5f}, {1.5f, 0.5f}, {-0.5f, 0.5f},
               {0.25f, 0.15625f}, {1.25f, 0.84375f}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(MATH_JitteredWave(c.x, 0, 0, 0), c.expected) << c.x;
}

TEST(JitteredWave, BiasBendsTheRampsAndKeepsTheEnds) {
  for (float bias : {-0.5f, 0.5f}) {
    EXPECT_EQ(MATH_JitteredWave(0, bias, 0, 0), 0.0f);
    EXPECT_EQ(MATH_JitteredWave(1, bias, 0, 0), 1.0f);
  }
  // v = 0.25: bias 0.5 gives 0.25 / 0.625 = 0.4; bias -0.5 gives 0.125 / 0.875.
  auto step = [](float v) { return v * v * (3 - 2 * v); };
  EXPECT_FLOAT_EQ(MATH_JitteredWave(0.25f, 0.5f, 0, 0), step(0.4f));
  EXPECT_FLOAT_EQ(MATH_JitteredWave(0.25f, -0.5f, 0, 0), step(0.125f / 0.875f));
}

// With jitter the cell boundaries move, but the wave stays continuous and
// within [0, 1]; with an amplitude the ends sit between A and 1 - B.
TEST(JitteredWave, JitterAndAmplitudeKeepTheWaveContinuousAndBounded) {
  struct Case {
    float bias, jitter, amplitude;
  } cases[] = {{0, 0.8f, 0}, {0.3f, 0.5f, 0.7f}, {-0.4f, 0.9f, 1.0f}, {0, 0, 1.0f}};
  for (const Case& c : cases) {
    float prev = MATH_JitteredWave(-6.0f, c.bias, c.jitter, c.amplitude);
    for (int k = 1; k <= 12000; ++k) {
      const float x = -6.0f + static_cast<float>(k) * 0.001f;
      const float w = MATH_JitteredWave(x, c.bias, c.jitter, c.amplitude);
      ASSERT_GE(w, 0.0f) << x;
      ASSERT_LE(w, 1.0f) << x;
      ASSERT_LT(std::fabs(w - prev), 0.05f) << "jump at " << x << " jitter " << c.jitter;
      prev = w;
    }
  }
  // Peak heights: at an even boundary without jitter the wave is A, at an
  // odd one 1 - B.
  const float A = 0.6f * MATH_Noise01(97 * 2) * 0.5f;
  const float B = 0.6f * MATH_Noise01(97 * 3) * 0.5f;
  EXPECT_FLOAT_EQ(MATH_JitteredWave(2.0f, 0, 0, 0.6f), A);
  EXPECT_FLOAT_EQ(MATH_JitteredWave(2.999f, 0, 0, 0.6f), A + MATH_JitteredWave(2.999f, 0, 0, 0) * (1 - A - B));
}

}  // namespace value_noise_test
