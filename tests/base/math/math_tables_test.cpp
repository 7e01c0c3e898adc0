/*
 * Checks the math module's lookup tables and the fast functions that read them, then its vector,
 * scalar, cubic, projection and parabola helpers. Table entries are compared exactly, while the
 * fast functions are also held to an error bound across a range of inputs. Setting up the module
 * reseeds the shared rand() sequence and fills the noise tables from it, so a test that depends on
 * random numbers first seeds the generator or runs the setup again. Several helpers have special
 * results for zero, parallel or out-of-range input, and these are pinned down too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "base/math/math.h"
#include "platform/crt.h"

namespace math_tables_test {

namespace {

// Setup runs once for the suite; the noise test calls it again to compare the outcome.
class MathTablesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { MATH_InitModule(); }
};

TEST_F(MathTablesTest, ExactEntries) {
  // The bit pattern is about 162.97, which is 1024 / (2 pi): table steps per radian.
  EXPECT_EQ(MATH_FloatBits(MATH_gf_SinIndexScale), 0x4322F983u);
  // This is 1.5 * 2^52. Adding it to a double of moderate size pushes the fraction out of the
  // mantissa, which rounds to the nearest integer with ties to even.
  EXPECT_EQ(MATH_gd_RoundConstant, 6755399441055744.0);
  EXPECT_EQ(MATH_gaf_SinTable[0], 0.0f);
  EXPECT_EQ(MATH_gaf_SinTable[256], 1.0f);
  // Entry 512 is half a turn. The float nearest to pi is slightly too large, so its sine is a tiny
  // negative number, not 0, and the expected value must start from the same float.
  EXPECT_EQ(MATH_gaf_SinTable[512], static_cast<float>(std::sin(static_cast<double>(3.1415927f))));
  EXPECT_EQ(MATH_gal_RecipMantissa[0], 0x800000u);
  EXPECT_EQ(MATH_gal_InvSqrtMantissa[1024], 0x800000u);
  EXPECT_EQ(MATH_gal_SqrtMantissa[1024], 0u);
  // 0x3F000000 is the bit pattern of 0.5f.
  EXPECT_EQ(MATH_FloatBits(MATH_FastReciprocal(2.0f)), 0x3F000000u);
  EXPECT_EQ(MATH_FastSqrt(4.0f), 2.0f);
  EXPECT_EQ(MATH_FastSqrt(2.0f), static_cast<float>(std::sqrt(2.0)));
  EXPECT_EQ(MATH_FastInvSqrt(4.0f), 0.5f);
  EXPECT_EQ(MATH_FastInvSqrt(1.0f), 1.0f);
  EXPECT_EQ(MATH_FastReciprocal(-4.0f), -0.25f);
}

TEST_F(MathTablesTest, SineIndexRoundsToNearestAndWraps) {
  // -0.001 is -0.16 steps and rounds to 0. -0.01 is -1.63 steps and rounds to -2, which wraps to
  // 1022. Truncation would give -1 and entry 1023.
  EXPECT_EQ(MATH_FastSin(-0.001f), MATH_gaf_SinTable[0]);
  EXPECT_EQ(MATH_FastSin(-0.01f), MATH_gaf_SinTable[1022]);
  EXPECT_EQ(MATH_FastSin(-3.14159265f / 512), MATH_gaf_SinTable[1023]);
  // Cosine reads the sine table a quarter turn, 256 entries, further on.
  EXPECT_EQ(MATH_FastCos(0.0f), MATH_gaf_SinTable[256]);
  EXPECT_EQ(MATH_FastSin(100.0f), MATH_gaf_SinTable[MATH_RoundToInt(100.0 * MATH_gf_SinIndexScale) & 1023]);
  // Ties go to the even index: 0.5 and 1.5 steps.
  EXPECT_EQ(MATH_RoundToInt(0.5), 0);
  EXPECT_EQ(MATH_RoundToInt(1.5), 2);
  EXPECT_EQ(MATH_RoundToInt(-2.5), -2);
}

TEST_F(MathTablesTest, TruncationGivesTheIndefiniteIntegerOutsideTheRange) {
  // A plain C++ cast is undefined for values outside the integer's range, so the result for them
  // is fixed here as INT32_MIN. The cases straddle both limits: 2147483520 is the largest float
  // below 2^31, and -2147483904 is the first float below -2^31.
  const struct {
    float v;
    i32 want;
  } cases[] = {
      {2.9f, 2},
      {-2.9f, -2},
      {-2147483648.0f, INT32_MIN},
      {-2147483904.0f, INT32_MIN},
      {2147483520.0f, 2147483520},
      {2147483648.0f, INT32_MIN},
      {2.6546e32f, INT32_MIN},
      {std::numeric_limits<float>::infinity(), INT32_MIN},
      {-std::numeric_limits<float>::infinity(), INT32_MIN},
      {std::numeric_limits<float>::quiet_NaN(), INT32_MIN},
  };
  for (const auto& c : cases) EXPECT_EQ(MATH_TruncToInt(c.v), c.want) << c.v;
}

TEST_F(MathTablesTest, FastFunctionsKeepTheirPrecision) {
  for (float a = -20.0f; a < 20.0f; a += 0.0137f) {
    // Rounding to the nearest entry is off by at most half a step, pi / 1024 = 0.00307. Sine never
    // changes faster than its argument, so 0.0031 bounds the error.
    EXPECT_NEAR(MATH_FastSin(a), std::sin(a), 0.0031f) << a;
    EXPECT_NEAR(MATH_FastCos(a), std::cos(a), 0.0031f) << a;
  }
  const float values[] = {1e-20f, 0.001f, 0.3f, 0.9999f, 1.0f, 1.5f, 2.0f, 3.7f, 100.0f, 12345.6f, 3e25f};
  for (float v : values) {
    // Dividing by the true root makes this a relative error, so one bound serves from 1e-20 to
    // 3e25.
    EXPECT_NEAR(MATH_FastSqrt(v) / std::sqrt(v), 1.0f, 1.0f / 1024) << v;
    EXPECT_NEAR(MATH_FastInvSqrt(v) * std::sqrt(v), 1.0f, 1.0f / 1024) << v;
    EXPECT_NEAR(MATH_FastReciprocal(v) * v, 1.0f, 1.0f / 1024) << v;
  }
}

TEST_F(MathTablesTest, NoiseTablesAreTheSameOnEveryRun) {
  std::vector<char> first(sizeof(MATH_gst_PerlinNoise));
  std::memcpy(first.data(), &MATH_gst_PerlinNoise, first.size());
  // A different seed is set before the second setup. Equal bytes then show that the tables do not
  // depend on what the caller did to rand().
  plat::SRand(777);
  MATH_InitModule();
  EXPECT_EQ(std::memcmp(first.data(), &MATH_gst_PerlinNoise, first.size()), 0);

  const MATH_tdst_PerlinNoise& n = MATH_gst_PerlinNoise;
  // The first 256 entries must be a permutation of 0 to 255; sorted, each equals its index.
  std::vector<int> perm(n.p, n.p + 256);
  std::sort(perm.begin(), perm.end());
  for (int i = 0; i < 256; ++i) EXPECT_EQ(perm[i], i);
  // The tables repeat after 256 entries and run on to index 513, so a lookup can add a small
  // offset to an index without wrapping it.
  for (int i = 0; i < 258; ++i) {
    EXPECT_EQ(n.p[256 + i], n.p[i]);
    EXPECT_EQ(n.g1[256 + i], n.g1[i]);
    EXPECT_EQ(n.g3[256 + i][2], n.g3[i][2]);
  }
  for (int i = 0; i < 256; ++i) {
    // One-dimensional gradients lie in [-1, 1); the 2D and 3D ones are unit vectors.
    EXPECT_TRUE(n.g1[i] >= -1.0f && n.g1[i] < 1.0f);
    EXPECT_NEAR(std::hypot(n.g2[i][0], n.g2[i][1]), 1.0, 1e-6) << i;
    EXPECT_NEAR(std::sqrt(n.g3[i][0] * n.g3[i][0] + n.g3[i][1] * n.g3[i][1] + n.g3[i][2] * n.g3[i][2]), 1.0, 1e-6);
  }
  // The first gradient is the first draw after the seed of 1: rand() = 41.
  EXPECT_EQ(n.g1[0], (41 - 256) / 256.0f);
  // Later users of rand() continue the same sequence.
  MATH_InitModule();
  int after = plat::Rand();
  MATH_InitModule();
  EXPECT_EQ(plat::Rand(), after);
}

TEST_F(MathTablesTest, Constants) {
  EXPECT_EQ(MATH_gst_BaseVectorK.z, 1.0f);
  EXPECT_EQ(MATH_gst_IdentityVector.y, 1.0f);
  EXPECT_EQ(MATH_gst_IdentityMatrix.lType, 0u);
  EXPECT_EQ(MATH_gst_IdentityMatrix2.K.z, 1.0f);
  EXPECT_EQ(MATH_gst_IdentityMatrix.w, 1.0f);
}

// ---------------------------------------------------------------------------

TEST_F(MathTablesTest, VectorHelpers) {
  MATH_tdst_Vector zero{0, 0, 0}, v{3, 4, 0}, out;
  EXPECT_EQ(MATH_NormVector(&zero), 0.0f);
  EXPECT_EQ(MATH_NormVector(&v), 5.0f);
  // A zero vector gives 0 here, not infinity, so scaling by the result stays finite.
  EXPECT_EQ(MATH_InvNormVector(&zero), 0.0f);
  EXPECT_EQ(MATH_InvNormVector(&v), 0.2f);
  EXPECT_EQ(MATH_SqrNormVector(&v), 25.0f);
  MATH_NormalizeVector(&out, &zero);
  EXPECT_EQ(out.x, 0.0f);
  MATH_tdst_Vector n = zero;
  MATH_NormalizeEqualVector(&n);  // no zero test
  // Normalizing zero in place yields a value that is not finite, so callers must rule out zero
  // vectors first.
  EXPECT_FALSE(std::isfinite(n.x));
  EXPECT_EQ(MATH_SetNormVector(&out, &v, 10.0f), &out);
  // v / 5 = (0.6, 0.8, 0), times 10.
  EXPECT_FLOAT_EQ(out.x, 6.0f);
  EXPECT_FLOAT_EQ(out.y, 8.0f);
  MATH_SetNormVector(&out, &zero, 10.0f);
  EXPECT_EQ(out.y, 0.0f);
  MATH_tdst_Vector s{1, -0.0f, 2};
  MATH_NegVector(&out, &s);
  EXPECT_EQ(out.x, -1.0f);
  // -0.0 compares equal to 0.0, so the sign bit has to be tested directly.
  EXPECT_FALSE(std::signbit(out.y));
  MATH_tdst_Vector a{1, 2, 3}, b{4, 5, 6};
  MATH_CrossProduct(&out, &a, &b);
  EXPECT_EQ(out.x, -3.0f);
  EXPECT_EQ(out.y, 6.0f);
  EXPECT_EQ(out.z, -3.0f);
  MATH_CrossProduct(&a, &a, &b);  // destination may be a source
  // Storing x before computing y would give 3*4 - (-3)*6 = 30 here instead of 6.
  EXPECT_EQ(a.y, 6.0f);
  EXPECT_EQ(MATH_DotProduct(&v, &b), 32.0f);
  EXPECT_EQ(MATH_Distance(&v, &zero), 5.0f);
  MATH_AddScaleVector(&out, &v, &b, 0.5f);
  EXPECT_EQ(out.y, 6.5f);
  MATH_tdst_Vector d{3, 6, 9};
  MATH_DivEqualVector(&d, 3.0f);
  // The expected value multiplies by the rounded reciprocal, which need not match a true division
  // to the last bit.
  EXPECT_EQ(d.x, 3.0f * (1.0f / 3.0f));
  MATH_AddEqualVector(&d, &v);
  MATH_ScaleEqualVector(&d, 2.0f);
  MATH_ScaleVector(&out, &d, 0.5f);
  // (2 + 4) * 2 * 0.5 = 6.
  EXPECT_EQ(out.y, 6.0f);
  EXPECT_TRUE(MATH_VectorNearlyNull(&zero, 0.0f));
  EXPECT_FALSE(MATH_VectorNearlyNull(&v, 3.5f));
}

TEST_F(MathTablesTest, BlendVectorCopiesAtTheEnds) {
  MATH_tdst_Vector a{1, 2, 3}, b{NAN, 6, 7}, out;
  // A factor below 0 copies the first vector. Extrapolating would give z = 3 * 1.5 - 7 * 0.5 = 1.
  MATH_BlendVector(&out, &a, &b, -0.5f);
  EXPECT_EQ(out.z, 3.0f);
  MATH_BlendVector(&out, &b, &a, 1.0f);
  EXPECT_EQ(out.z, 3.0f);
  MATH_tdst_Vector c{5, 6, 7};
  MATH_BlendVector(&out, &a, &c, 0.25f);
  EXPECT_EQ(out.x, 1.0f * 0.75f + 5.0f * 0.25f);
  EXPECT_EQ(out.y, 2.0f * 0.75f + 6.0f * 0.25f);
  EXPECT_EQ(out.z, 3.0f * 0.75f + 7.0f * 0.25f);
}

TEST_F(MathTablesTest, ScalarHelpers) {
  EXPECT_TRUE(std::signbit(MATH_Min2(-0.0f, 0.0f)));  // ties keep the first
  EXPECT_FALSE(std::signbit(MATH_Max2(0.0f, -0.0f)));
  EXPECT_EQ(MATH_Min2(2, 1), 1.0f);
  EXPECT_EQ(MATH_Max2(1, 2), 2.0f);
  EXPECT_EQ(MATH_Min3(3, -1, 2), -1.0f);
  EXPECT_EQ(MATH_Max3(3, -1, 7), 7.0f);
  EXPECT_EQ(MATH_SqrtFloat(9.0f), 3.0f);
  EXPECT_FLOAT_EQ(MATH_TanFloat(0.5f), std::tan(0.5f));
  EXPECT_EQ(MATH_CubeRoot(0.0f), 0.0f);
  // A plain power function returns NaN for a negative base with a fractional exponent, so the sign
  // needs separate care.
  EXPECT_NEAR(MATH_CubeRoot(-27.0f), -3.0f, 1e-5f);
  // Seed 1 makes the next two draws 41 and 18467, so the order of the two calls below matters. A
  // draw of 32767 would map to the upper bound itself.
  plat::SRand(1);
  EXPECT_EQ(MATH_RandFloat(10.0f, 20.0f), 10.0f + 10.0f * (41.0f / 32767.0f));
  EXPECT_EQ(MATH_RandFloat(0.0f, 1.0f), 18467.0f / 32767.0f);
}

TEST_F(MathTablesTest, SolveCubicRootCounts) {
  // a, b and c belong to x^3 + a x^2 + b x + c. The count is of distinct real roots, so a double
  // root counts once.
  struct Case {
    float a, b, c;
    int count;
    std::vector<float> roots;
  } cases[] = {
      {0, -1, 0, 3, {1, -1, 0}},        // x^3 - x
      {-6, 11, -6, 3, {1, 2, 3}},       // (x-1)(x-2)(x-3)
      {0, -3, 2, 2, {-2, 1}},           // (x-1)^2 (x+2)
      {0, 0, 0, 1, {0}},                // triple root
      {-3, 3, -1, 1, {1}},              // (x-1)^3
      {0, 1, 1, 1, {-0.6823278f}},      // one real root
  };
  for (const auto& c : cases) {
    MATH_tdst_Vector r;
    EXPECT_EQ(MATH_SolveCubic(c.a, c.b, c.c, &r), c.count) << c.a << " " << c.b << " " << c.c;
    std::vector<float> got = {r.x, r.y, r.z};
    got.resize(c.count);
    if (c.count == 2) got = {r.x, r.y};
    std::vector<float> want = c.roots;
    // The solver's order of roots is not part of the check, so both lists are sorted.
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 2e-3f) << c.a << " " << c.b << " " << i;
    if (c.count == 1) {
      // A single root is written to all three components.
      EXPECT_EQ(r.x, r.y);
      EXPECT_EQ(r.y, r.z);
    }
  }
}

TEST_F(MathTablesTest, ProjectionsAndClosestPoints) {
  MATH_tdst_Vector p{1, 2, 5}, n{0, 0, 1}, dir{1, 0, 1}, out{9, 9, 9};
  // The plane passes through the origin. From z = 5, five steps back along dir reach z = 0, and x
  // becomes 1 - 5 = -4.
  MATH_ProjectOnPlane(&out, &p, &n, &dir);
  EXPECT_EQ(out.x, -4.0f);
  EXPECT_EQ(out.z, 0.0f);
  MATH_ProjectOnPlane(&out, &p, &n, &n);  // same vector: divisor 1
  EXPECT_EQ(out.z, 0.0f);
  EXPECT_EQ(out.x, 1.0f);
  MATH_tdst_Vector parallel{1, 0, 0}, keep{7, 7, 7};
  // A direction parallel to the plane never meets it. The output stays as it was, so a caller must
  // give it a value beforehand.
  MATH_ProjectOnPlane(&keep, &p, &n, &parallel);
  EXPECT_EQ(keep.x, 7.0f);  // nothing written
  MATH_tdst_Vector q{0, 0, 2};
  MATH_ProjectOnPlaneThrough(&out, &p, &q, &n, &n);
  EXPECT_EQ(out.z, 2.0f);

  MATH_tdst_Vector a{0, 0, 0}, b{10, 0, 0};
  // The points fall before the start, past the end and inside: fractions -0.5, 1.5 and 0.4, the
  // first two clamped to the ends.
  struct Seg {
    MATH_tdst_Vector point;
    float x;
  } segs[] = {{{-5, 3, 0}, 0}, {{15, -3, 0}, 10}, {{4, 8, 1}, 4}};
  for (const auto& s : segs) {
    MATH_ClosestPointOnSegment(&out, &s.point, &a, &b);
    EXPECT_FLOAT_EQ(out.x, s.x);
    EXPECT_EQ(out.y, 0.0f);
  }
  // With no length to divide by, the answer is the shared end point.
  MATH_ClosestPointOnSegment(&out, &p, &a, &a);  // zero-length segment
  EXPECT_EQ(out.x, 0.0f);

  // The result keeps a distance d from both ends: with d = 2 on a length of 10, x is held between
  // 2 and 8. With d = 3 the expected answer is the midpoint 5, not the limit 3.
  struct Away {
    MATH_tdst_Vector point;
    float d, x;
  } aways[] = {{{1, 1, 0}, 2, 2}, {{9.5f, 1, 0}, 2, 8}, {{4, 1, 0}, 2, 4}, {{1, 1, 0}, 3, 5}};
  for (const auto& s : aways) {
    MATH_ClosestPointAwayFromEnds(&out, &s.point, &a, &b, s.d);
    EXPECT_FLOAT_EQ(out.x, s.x) << s.point.x << " " << s.d;
  }
}

TEST_F(MathTablesTest, ParabolaClosestPoints) {
  MATH_tdst_Vector out;
  MATH_tdst_Vector p{3, 0.5f, 0};
  // The curve is y = k x^2 + c, with k and c as the last two arguments. This k is small enough to
  // be treated as the line y = 2, so x is kept exactly.
  MATH_ClosestPointOnParabola(&out, &p, 1e-10f, 2.0f);  // flat
  EXPECT_EQ(out.x, 3.0f);
  EXPECT_EQ(out.y, 2.0f);
  // Nearly flat: finite, and within k x^2 of the flat answer.
  for (float k : {1e-9f, -2e-9f, 1e-8f, 1e-7f, -1e-7f, 1e-6f, 1e-5f}) {
    MATH_ClosestPointOnParabola(&out, &p, k, 2.0f);
    EXPECT_NEAR(out.x, 3.0f, 1e-3f) << k;
    // The largest k, 1e-5, lifts the curve by 9e-5 at x = 3, well inside the tolerance.
    EXPECT_NEAR(out.y, 2.0f, 1e-3f) << k;
    EXPECT_EQ(out.z, 0.0f);
  }
  // y = x^2: the vertex is nearest to a point just below it; a point high
  // on the axis has two symmetric nearest points, the first root wins.
  MATH_tdst_Vector below{0, -1, 0};
  MATH_ClosestPointOnParabola(&out, &below, 1.0f, 0.0f);
  EXPECT_NEAR(out.x, 0.0f, 1e-3f);
  MATH_tdst_Vector high{0, 2, 0};
  MATH_ClosestPointOnParabola(&out, &high, 1.0f, 0.0f);
  // With u = x^2 the squared distance is u + (u - 2)^2, smallest at u = 1.5. Hence |x| = sqrt(1.5)
  // and y = 1.5, on either side of the axis.
  EXPECT_NEAR(std::fabs(out.x), std::sqrt(1.5f), 2e-3f);
  EXPECT_NEAR(out.y, 1.5f, 3e-3f);
  MATH_tdst_Vector side{2, 4, 0};  // on the curve
  MATH_ClosestPointOnParabola(&out, &side, 1.0f, 0.0f);
  EXPECT_NEAR(out.x, 2.0f, 1e-3f);

  // The parabola through origin + a*scale and origin + b*scale.
  MATH_tdst_Vector origin{1, 1, 0}, p1{3, 1, 0}, p2{1, 3, 0}, dir;
  MATH_tdst_Vector on1{2, 1, 0};  // origin + a * 1
  // on1 lies on the curve, one unit from origin towards p1, so it must be its own closest point.
  // The same holds for on2 towards p2.
  MATH_ParabolaClosestPoint(&out, &dir, &on1, &p1, &p2, &origin, 1.0f);
  EXPECT_NEAR(out.x, 2.0f, 1e-3f);
  EXPECT_NEAR(out.y, 1.0f, 1e-3f);
  MATH_tdst_Vector on2{1, 2, 0};
  MATH_ParabolaClosestPoint(&out, &dir, &on2, &p1, &p2, &origin, 1.0f);
  EXPECT_NEAR(out.x, 1.0f, 1e-3f);
  EXPECT_NEAR(out.y, 2.0f, 1e-3f);
  // The three defining points lie in the plane z = 0, and the returned direction must stay in it.
  EXPECT_NEAR(dir.z, 0.0f, 1e-6f);
}

}  // namespace

}  // namespace math_tables_test
