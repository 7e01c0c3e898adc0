// The null-vector test by bit pattern: both zeros count, nothing else does.
// The finite-vector test by exponent bits: a NaN or an infinity in any
// component fails it, every finite value (whole powers of two among them)
// passes.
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

TEST(IsFiniteVector, ANaNOrAnInfinityInAnyComponentFails) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  const float tiny = std::numeric_limits<float>::denorm_min(), big = std::numeric_limits<float>::max();
  struct Case {
    MATH_tdst_Vector v;
    bool finite;
  } cases[] = {
      {{0, 0, 0}, true},      {{1.0f, 2.0f, -4.0f}, true}, {{big, -big, tiny}, true}, {{0.5f, -0.0f, 3.0f}, true},
      {{nan, 0, 0}, false},   {{0, nan, 0}, false},        {{0, 0, nan}, false},      {{-nan, 1.0f, 1.0f}, false},
      {{inf, 0, 0}, false},   {{0, -inf, 0}, false},       {{0, 0, inf}, false},      {{1.0f, 1.0f, -inf}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MATH_IsFiniteVector(&c.v), c.finite) << c.v.x << " " << c.v.y << " " << c.v.z;
}

}  // namespace math_null_vector_test
