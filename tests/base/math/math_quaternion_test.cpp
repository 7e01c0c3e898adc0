/*
 * Checks rotations as matrices and as quaternions against each other, then the interpolation built
 * on them. A turn made from an axis and an angle serves as the reference: it is converted to a
 * quaternion and back, blended, or compared row by row. Interpolating matrix rotations keeps an
 * arc between calls, so the order of calls in that test matters. Vector interpolation and a few
 * script math helpers are checked against values worked out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ai/library/ai_math.h"
#include "base/math/math.h"

namespace math_quaternion_test {

namespace {

// The math module is set up once, before the first test of the suite, and the tests then share its
// state.
class QuaternionTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { MATH_InitModule(); }
};

// The axis comes in by value, so normalizing it in place leaves the caller's vector alone. It must
// not be zero, because the in-place normalize has no zero test.
MATH_tdst_Matrix Rotation(MATH_tdst_Vector axis, float angle) {
  MATH_tdst_Matrix m = MATH_gst_IdentityMatrix;
  MATH_NormalizeEqualVector(&axis);
  MATH_MakeRotationAxisAngle(&m, &axis, angle, nullptr, 1);
  return m;
}

// Compares the three rotation rows and nothing else. Translation and type flags may differ, which
// lets a matrix with its own T be compared with a plain Rotation().
void ExpectRowsNear(const MATH_tdst_Matrix& a, const MATH_tdst_Matrix& b, float tol, const std::string& what) {
  for (int r = 0; r < 3; ++r) {
    const MATH_tdst_Vector* x = MATH_pst_Row(&a, r);
    const MATH_tdst_Vector* y = MATH_pst_Row(&b, r);
    EXPECT_NEAR(x->x, y->x, tol) << what << " row " << r;
    EXPECT_NEAR(x->y, y->y, tol) << what << " row " << r;
    EXPECT_NEAR(x->z, y->z, tol) << what << " row " << r;
  }
}

// Round trips through every branch of the conversion: positive trace and
// each of the three largest diagonal elements (turns near a half turn).
TEST_F(QuaternionTest, MatrixQuaternionRoundTrips) {
  struct Case {
    MATH_tdst_Vector axis;
    float angle;
  } cases[] = {
      {{1, 2, 3}, 0.4f},   {{0, 0, 1}, -1.2f},  {{1, 0.1f, 0.1f}, 3.0f}, {{0.1f, 1, 0.1f}, 3.0f},
      {{0.1f, 0.1f, 1}, 3.0f}, {{1, 0, 0}, 3.14159265f}, {{-1, 1, 0.5f}, 2.5f},
  };
  for (const auto& c : cases) {
    const std::string what = std::to_string(c.axis.x) + "," + std::to_string(c.axis.y) + " " + std::to_string(c.angle);
    MATH_tdst_Vector axis = c.axis;
    MATH_NormalizeEqualVector(&axis);
    MATH_tdst_Matrix m = MATH_gst_IdentityMatrix;
    MATH_tdst_Quaternion q, back;
    // q, filled in along with the matrix, is the reference for the quaternion recovered from that
    // matrix.
    MATH_MakeRotationAxisAngle(&m, &axis, c.angle, &q, 1);
    MATH_MatrixToQuaternion(&back, &m);
    // q and -q describe the same rotation, so the conversion may return either. A negative dot
    // product means the opposite one came back, and the sign is flipped before comparing.
    float sign = (back.x * q.x + back.y * q.y + back.z * q.z + back.w * q.w) < 0 ? -1.0f : 1.0f;
    EXPECT_NEAR(back.x * sign, q.x, 2e-6f) << what;
    EXPECT_NEAR(back.y * sign, q.y, 2e-6f) << what;
    EXPECT_NEAR(back.z * sign, q.z, 2e-6f) << what;
    EXPECT_NEAR(back.w * sign, q.w, 2e-6f) << what;
    EXPECT_NEAR(MATH_QuaternionInvNorm(&back), 1.0f, 1e-6f);
    MATH_tdst_Matrix again = MATH_gst_IdentityMatrix;
    // A stale scale value and flag are planted here. The conversion must clear both and set the
    // rotation flag, yet keep the translation flag.
    again.Sx = 5;
    again.lType = MATH_Ci_Scale | MATH_Ci_Translation;
    MATH_QuaternionToMatrix(&again, &back);
    EXPECT_EQ(again.lType, MATH_Ci_Rotation | MATH_Ci_Translation);
    EXPECT_EQ(again.Sx, 0.0f);
    ExpectRowsNear(again, m, 4e-6f, what);
  }
  // The length is sqrt(9 + 16) = 5, so the inverse is 0.2.
  MATH_tdst_Quaternion q{0, 0, 3, 4};
  EXPECT_FLOAT_EQ(MATH_QuaternionInvNorm(&q), 0.2f);
}

TEST_F(QuaternionTest, Slerp) {
  // A quaternion holds half the angle: these are turns of 0.5 and 1.5 about z. Halfway is a turn
  // of 1.0, hence sin(0.5) and cos(0.5) below.
  MATH_tdst_Quaternion q1{0, 0, std::sin(0.25f), std::cos(0.25f)};
  MATH_tdst_Quaternion q2{0, 0, std::sin(0.75f), std::cos(0.75f)};
  MATH_tdst_Quaternion out;
  MATH_QuaternionSlerp(&out, &q1, &q2, 0.5f, 1);
  EXPECT_NEAR(out.z, std::sin(0.5f), 1e-6f);
  EXPECT_NEAR(out.w, std::cos(0.5f), 1e-6f);
  // The opposite quaternion is the same rotation: shortest arc copies q1.
  MATH_tdst_Quaternion neg{-q1.x, -q1.y, -q1.z, -q1.w};
  MATH_QuaternionSlerp(&out, &q1, &neg, 0.3f, 1);
  EXPECT_EQ(out.z, q1.z);
  EXPECT_EQ(out.w, q1.w);
  // Negative cosine goes the short way round.
  MATH_tdst_Quaternion far{-q2.x, -q2.y, -q2.z, -q2.w};
  MATH_QuaternionSlerp(&out, &q1, &far, 0.5f, 1);
  EXPECT_NEAR(out.z, std::sin(0.5f), 1e-6f);
  // Without the shortest-arc flag: fixed angle 1.57 and factor 1.
  MATH_QuaternionSlerp(&out, &q1, &q2, 0.0f, 0);
  // At t = 0 the second weight vanishes and q1 is left times sin(1.57), a little under 1.
  EXPECT_FLOAT_EQ(out.w, q1.w * static_cast<float>(std::sin(1.57)));
  MATH_QuaternionSlerpRaw(&out, 0.5f, &q1, &q2, 0.0f, 5.0f);
  EXPECT_EQ(out.w, q1.w);
}

TEST_F(QuaternionTest, InterpolateRotationReusesTheStoredArc) {
  MATH_tdst_Matrix a = Rotation({0, 0, 1}, 0.2f), b = Rotation({0, 0, 1}, 1.0f), dst = MATH_gst_IdentityMatrix;
  dst.T = {1, 2, 3};
  dst.lType = MATH_Ci_Translation;
  MATH_InterpolateRotation(&dst, &a, &b, 0.5f, 1);
  // The arc runs from 0.2 to 1.0, so its middle is 0.2 + 0.5 * 0.8 = 0.6.
  ExpectRowsNear(dst, Rotation({0, 0, 1}, 0.6f), 1e-6f, "half");
  EXPECT_EQ(dst.lType, MATH_Ci_Rotation | MATH_Ci_Translation);
  EXPECT_EQ(dst.T.y, 2.0f);
  // Without recompute the arc of the previous call is used, whatever a and b are.
  MATH_tdst_Matrix other = Rotation({1, 0, 0}, 2.0f);
  MATH_InterpolateRotation(&dst, &other, &other, 0.25f, 0);
  // A quarter of the stored arc gives 0.2 + 0.25 * 0.8 = 0.4 about z. The matrices passed in turn
  // about x, so any use of them would show.
  ExpectRowsNear(dst, Rotation({0, 0, 1}, 0.4f), 1e-6f, "stored");
  // Nearly equal rotations copy the first.
  MATH_tdst_Matrix c = Rotation({0, 0, 1}, 0.2000001f);
  MATH_InterpolateRotation(&dst, &a, &c, 0.5f, 1);
  ExpectRowsNear(dst, a, 1e-6f, "equal");
}

TEST_F(QuaternionTest, InterpolateVectorTurnsAndScales) {
  // Direction and length are interpolated separately. In the first case the direction stops at 45
  // degrees and the length is (2 + 4) / 2 = 3. A vector as short as 1e-8 counts as having no
  // direction, so the other one's is used.
  struct Case {
    const char* name;
    MATH_tdst_Vector from, to;
    float t;
    MATH_tdst_Vector expect;
  } cases[] = {
      {"quarter turn halfway", {2, 0, 0}, {0, 4, 0}, 0.5f, {3 * 0.70710678f, 3 * 0.70710678f, 0}},
      {"t clamped high", {1, 0, 0}, {0, 0, 2}, 7.0f, {0, 0, 2}},
      {"t clamped low", {1, 0, 0}, {0, 0, 2}, -1.0f, {1, 0, 0}},
      {"zero from takes to's direction", {0, 0, 0}, {0, 2, 0}, 0.25f, {0, 0.5f, 0}},
      {"zero to keeps from's direction", {0, 0, 4}, {1e-8f, 0, 0}, 0.5f, {0, 0, 2}},
      {"same direction", {1, 0, 0}, {3, 0, 0}, 0.5f, {2, 0, 0}},
      {"both zero", {0, 0, 0}, {0, 0, 0}, 0.5f, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    // The 9s make a call that writes nothing fail, even where the expected result is zero.
    MATH_tdst_Vector out{9, 9, 9};
    MATH_InterpolateVector(&c.from, &c.to, c.t, &out);
    EXPECT_NEAR(out.x, c.expect.x, 1e-5f) << c.name;
    EXPECT_NEAR(out.y, c.expect.y, 1e-5f) << c.name;
    EXPECT_NEAR(out.z, c.expect.z, 1e-5f) << c.name;
  }
  // Opposite directions turn about an axis perpendicular to from.
  MATH_tdst_Vector from{0, 0, 2}, to{0, 0, -2}, out;
  MATH_InterpolateVector(&from, &to, 0.5f, &out);
  // The axis of the half turn is not fixed by the inputs, so the checks cover the length and the
  // component along from, which must be gone halfway.
  EXPECT_NEAR(MATH_NormVector(&out), 2.0f, 1e-5f);
  EXPECT_NEAR(out.z, 0.0f, 1e-5f);
  MATH_tdst_Vector fx{3, 0, 0}, tx{-3, 0, 0};
  MATH_InterpolateVector(&fx, &tx, 0.5f, &out);
  EXPECT_NEAR(out.x, 0.0f, 1e-5f);
  EXPECT_NEAR(MATH_NormVector(&out), 3.0f, 1e-5f);
}

TEST_F(QuaternionTest, ScriptHelpersUsedByTheLibrary) {
  MATH_tdst_Vector a{1, 0, 0}, b{0, 1, 0}, up{0, 0, 1}, down{0, 0, -1};
  // a x b points along +z, so the angle is positive seen from up and negative from down.
  EXPECT_FLOAT_EQ(AI_EvalFunc_MATHVecAngleSigned_C(&a, &b, &up), 1.5707964f);
  EXPECT_FLOAT_EQ(AI_EvalFunc_MATHVecAngleSigned_C(&a, &b, &down), -1.5707964f);
  MATH_tdst_Vector na{-2, 0, 0};
  // Opposite vectors have a zero cross product and thus no side; the result is +pi.
  EXPECT_FLOAT_EQ(AI_EvalFunc_MATHVecAngleSigned_C(&a, &na, &up), 3.1415927f);
  EXPECT_EQ(AI_EvalFunc_MATHVecAngleSigned_C(&a, &a, &up), 0.0f);
  // The factor is clamped to 1: unclamped, 2 + 2 * 2 would give 6.
  EXPECT_EQ(AI_EvalFunc_MATHLerp_C(2, 4, 2.0f), 4.0f);
  EXPECT_EQ(AI_EvalFunc_MATHLerp_C(2, 4, 0.5f), 3.0f);
  MATH_tdst_Vector c{1.00005f, 0, 0};
  EXPECT_TRUE(AI_EvalFunc_MATHVectorsNearlyEqual_C(&a, &c, 1e-4f));
  EXPECT_FALSE(AI_EvalFunc_MATHVectorsNearlyEqual_C(&a, &c, 1e-5f));
  MATH_tdst_Vector p{0.5f, 3, 0}, s0{0, 0, 0}, s1{2, 0, 0}, out;
  AI_ProjectOnLine(&out, &p, &s0, &s1);
  // The result is a point in the line's own units: x stays 0.5, not the fraction 0.25 of the
  // segment.
  EXPECT_EQ(out.x, 0.5f);
  EXPECT_EQ(out.y, 0.0f);
}

}  // namespace

}  // namespace math_quaternion_test
