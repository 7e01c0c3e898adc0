// Whole-matrix and rotation-only copies, vector copies and set-ups, and
// in-place vector subtraction.
#include <gtest/gtest.h>

#include <cstring>

#include "base/math/math.h"

namespace math_copy_test {

namespace {

// The floats count from 1 to 16, so each slot has its own value and a misplaced copy shows: float
// 5 is J.y and holds 6, float 10 is K.z and holds 11.
MATH_tdst_Matrix Sample() {
  MATH_tdst_Matrix m;
  float* f = MATH_pf_Floats(&m);
  for (int i = 0; i < 16; ++i) f[i] = static_cast<float>(i + 1);
  m.lType = MATH_Ci_Translation | MATH_Ci_Rotation | MATH_Ci_Scale;
  return m;
}

TEST(MathCopy, CopyMatrixCopiesAllSixtyEightBytes) {
  const MATH_tdst_Matrix src = Sample();
  MATH_tdst_Matrix dst;
  // A zeroed target differs from the sample in each float, so a float left uncopied fails the byte
  // comparison. The 68 bytes are sixteen floats and the four-byte type word.
  std::memset(static_cast<void*>(&dst), 0, sizeof(dst));
  MATH_CopyMatrix(&dst, &src);
  EXPECT_EQ(std::memcmp(&dst, &src, sizeof(MATH_tdst_Matrix)), 0);
  MATH_CopyMatrix(&dst, &dst);  // same record: unchanged
  EXPECT_EQ(std::memcmp(&dst, &src, sizeof(MATH_tdst_Matrix)), 0);
}

TEST(MathCopy, CopyRotationNoScaleKeepsTheThreeByThreeOnly) {
  const MATH_tdst_Matrix src = Sample();
  MATH_tdst_Matrix dst = Sample();
  // The target starts with the wrong flags and one unrelated bit. The copy must drop translation
  // and scale, set rotation and leave 0x40 alone.
  dst.lType = MATH_Ci_Translation | MATH_Ci_Scale | 0x40;
  MATH_CopyRotationNoScale(&dst, &src);
  EXPECT_EQ(dst.I.x, 1.0f);
  EXPECT_EQ(dst.J.y, 6.0f);
  EXPECT_EQ(dst.K.z, 11.0f);
  EXPECT_EQ(dst.Sx, 0.0f);
  EXPECT_EQ(dst.Sy, 0.0f);
  EXPECT_EQ(dst.Sz, 0.0f);
  EXPECT_EQ(dst.T.x, 0.0f);
  EXPECT_EQ(dst.T.y, 0.0f);
  EXPECT_EQ(dst.T.z, 0.0f);
  EXPECT_EQ(dst.lType, MATH_Ci_Rotation | 0x40u);
}

TEST(MathCopy, CopyVectorAndInitVectorWriteEachComponent) {
  const MATH_tdst_Vector src = {1.5f, -2.25f, 3.0f};
  MATH_tdst_Vector dst = {9.0f, 9.0f, 9.0f};
  MATH_CopyVector(&dst, &src);
  EXPECT_EQ(dst.x, 1.5f);
  EXPECT_EQ(dst.y, -2.25f);
  EXPECT_EQ(dst.z, 3.0f);
  MATH_InitVector(&dst, -4.0f, 5.5f, -6.75f);
  EXPECT_EQ(dst.x, -4.0f);
  EXPECT_EQ(dst.y, 5.5f);
  EXPECT_EQ(dst.z, -6.75f);
}

TEST(MathCopy, SubEqualVector) {
  // Small whole numbers are exact in a float, so the differences can be compared without a
  // tolerance.
  MATH_tdst_Vector a{5, 7, 9};
  const MATH_tdst_Vector b{1, 2, 3};
  MATH_SubEqualVector(&a, &b);
  EXPECT_EQ(a.x, 4.0f);
  EXPECT_EQ(a.y, 5.0f);
  EXPECT_EQ(a.z, 6.0f);
}

}  // namespace

}  // namespace math_copy_test
