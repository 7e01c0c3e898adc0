// The renderer's matrix helpers.
#include "gfx/pcrender/pc_matrix.h"

#include <gtest/gtest.h>

namespace pc_matrix_test {

namespace {

// Compares by absolute difference and prints the row and column of a miss. The full-column
// inverses below pass a looser tolerance, 1e-4.
void ExpectNear(const PCMatrix& a, const PCMatrix& b, float eps = 1e-5f) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(a.m[i][j], b.m[i][j], eps) << i << "," << j;
}

TEST(PCMatrix, InverseTimesMatrixIsIdentityAndSingularHasNone) {
  const PCMatrix a = {{{2, 0.5f, 1, 0}, {0, 3, -1, 0}, {1, 0, 4, 0}, {5, -2, 7, 1}}};
  PCMatrix inv;
  float det = 0;
  ASSERT_TRUE(PCMatrix_Inverse(&inv, &det, a));
  // With (0, 0, 0, 1) as last column the 4x4 determinant equals that of the upper 3x3, expanded
  // along row 0: 24 - 0.5 - 3 = 20.5.
  EXPECT_NEAR(det, 2 * (12 - 0) - 0.5f * (0 + 1) + 1 * (0 - 3), 1e-4f);
  ExpectNear(PCMatrix_Multiply(a, inv), PCMatrix_Identity());
  ExpectNear(PCMatrix_Multiply(inv, a), PCMatrix_Identity());
  PCMatrix singular = a;
  // Row 2 becomes twice row 0, (4, 1, 2, 0), so the determinant is zero.
  for (int j = 0; j < 4; ++j) singular.m[2][j] = singular.m[0][j] * 2;
  // Starts as the identity so that a write by the failing inverse would show: on failure the
  // output keeps what it held.
  PCMatrix untouched = PCMatrix_Identity();
  EXPECT_FALSE(PCMatrix_Inverse(&untouched, &det, singular));
  ExpectNear(untouched, PCMatrix_Identity());
}

// Matrices whose last column is not (0, 0, 0, 1) use every cofactor: a
// projection and a matrix with no zero entry.
TEST(PCMatrix, InverseOfMatricesWithAFullLastColumn) {
  const PCMatrix cases[] = {
      {{{1.5f, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 1.01f, 1}, {0, 0, -0.101f, 0}}},
      {{{2, 1, 0.5f, 0.75f}, {-1, 3, 1, 0.5f}, {0.5f, -2, 4, 1}, {3, 1, -1, 2}}},
  };
  for (const PCMatrix& a : cases) {
    PCMatrix inv;
    float det = 0;
    ASSERT_TRUE(PCMatrix_Inverse(&inv, &det, a));
    ExpectNear(PCMatrix_Multiply(a, inv), PCMatrix_Identity(), 1e-4f);
    ExpectNear(PCMatrix_Multiply(inv, a), PCMatrix_Identity(), 1e-4f);
  }
}

TEST(PCMatrix, MultiplyTransposeAndRowVectorTransform) {
  const PCMatrix a = {{{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}}};
  const PCMatrix t = PCMatrix_Transpose(a);
  EXPECT_EQ(t.m[0][3], 13);
  EXPECT_EQ(t.m[3][0], 4);
  const PCMatrix p = PCMatrix_Multiply(a, t);
  // Column 1 of the transpose is row 1 of a, so this is row 0 dot row 1, 70.
  EXPECT_EQ(p.m[0][1], 1 * 5 + 2 * 6 + 3 * 7 + 4 * 8);
  // As a row vector this adds rows 0 and 3: x = 1 + 13, w = 4 + 16. Taken as a column it would
  // give x = 1 + 4 = 5.
  const PCVector4 v = PCVector4_Transform({1, 0, 0, 1}, a);
  EXPECT_EQ(v.x, 14);
  EXPECT_EQ(v.w, 20);
  const PCVector4 n = PCVector4_Normalize({3, 0, 4, 0});
  EXPECT_FLOAT_EQ(n.x, 0.6f);
  EXPECT_FLOAT_EQ(n.z, 0.8f);
  // A zero length must give zeros, not the NaN of 0 / 0.
  const PCVector4 zero = PCVector4_Normalize({0, 0, 0, 0});
  EXPECT_EQ(zero.x, 0.0f);
}

TEST(PCMatrix, LookAtPutsTheTargetDownMinusZAndOrthoMapsDepthToZeroOne) {
  // Camera 10 below the target looking up +z, y up: the target sits at
  // view-space (0, 0, -10).
  const PCMatrix view = PCMatrix_LookAtRH({1, 2, -7}, {1, 2, 3}, {0, 1, 0});
  const PCVector4 t = PCVector4_Transform({1, 2, 3, 1}, view);
  EXPECT_NEAR(t.x, 0, 1e-5f);
  EXPECT_NEAR(t.y, 0, 1e-5f);
  EXPECT_NEAR(t.z, -10, 1e-5f);
  const PCVector4 side = PCVector4_Transform({0, 2, -7, 1}, view);  // 1 to the left in world x
  EXPECT_NEAR(side.x, 1, 1e-5f);                                    // right-handed, looking +z: world -x is view +x
  // Width 4 and height 2 put the right and top edges at x = 2 and y = 1; depths 1 and 11 lie at z
  // = -1 and -11.
  const PCMatrix proj = PCMatrix_OrthoRH(4, 2, 1, 11);
  EXPECT_NEAR(PCVector4_Transform({2, 1, -1, 1}, proj).x, 1, 1e-6f);
  EXPECT_NEAR(PCVector4_Transform({2, 1, -1, 1}, proj).y, 1, 1e-6f);
  EXPECT_NEAR(PCVector4_Transform({0, 0, -1, 1}, proj).z, 0, 1e-6f);
  EXPECT_NEAR(PCVector4_Transform({0, 0, -11, 1}, proj).z, 1, 1e-6f);
}

}  // namespace

}  // namespace pc_matrix_test
