// The null-vector test by bit pattern: both zeros count, nothing else does.
#include <gtest/gtest.h>

#include <limits>

#include "base/math/math.h"

namespace math_null_vector_test {

TEST(IsNullVector, OnlySignedZerosInEveryComponent) {
  const float tiny = std::numeric_limits<float>::denorm_min();
  struct Case {
    MATH_tdst_Vector v;
    i32 expected;
  } cases[] = {
      {{0, 0, 0}, 1},         {{-0.0f, 0, -0.0f}, 1}, {{-0.0f, -0.0f, -0.0f}, 1},
      {{tiny, 0, 0}, 0},      {{0, -tiny, 0}, 0},     {{0, 0, 1}, 0},
      {{0, 0, -2.0f}, 0},     {{1e-30f, 0, 0}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(MATH_IsNullVector(&c.v), c.expected) << c.v.x << " " << c.v.y << " " << c.v.z;
}

}  // namespace math_null_vector_test
