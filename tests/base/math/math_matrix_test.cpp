/*
 * Checks the matrix routines against plain reference arithmetic and against each other. A matrix
 * holds three axis rows, a scale, a translation and a type word saying which of these are in use;
 * the routines take shortcuts on that word, so a stale one gives wrong results. Kinds builds one
 * matrix for each useful mix of flags, and the broad tests run operations over them and recompute
 * the word from the numbers. The remaining tests pin tolerances, reset flags and degenerate input
 * with small worked values. Vectors multiply from the left, so in a product the first matrix acts
 * first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/math/math.h"

namespace math_matrix_test {

namespace {

class MathTest : public ::testing::Test {
 protected:
  // gtest runs this once, before the first test of the suite.
  static void SetUpTestSuite() { MATH_InitModule(); }
};

// The type word is cleared first because MATH_SetIdentityMatrix keeps the bits it does not own,
// and an uninitialised word would leave stray ones.
MATH_tdst_Matrix Identity() {
  MATH_tdst_Matrix m;
  m.lType = 0;
  MATH_SetIdentityMatrix(&m);
  return m;
}

// The flag is set whatever the numbers are, so the offset must not be zero or the word would
// disagree with the matrix.
MATH_tdst_Matrix Translation(float x, float y, float z) {
  MATH_tdst_Matrix m = Identity();
  m.T = {x, y, z};
  m.lType = MATH_Ci_Translation;
  return m;
}

// The axis comes by value and is normalised here, so callers may pass any non-zero length. The
// angle is in radians.
MATH_tdst_Matrix Rotation(MATH_tdst_Vector axis, float angle) {
  MATH_tdst_Matrix m = Identity();
  MATH_NormalizeEqualVector(&axis);
  MATH_MakeRotationAxisAngle(&m, &axis, angle, nullptr, 1);
  return m;
}

MATH_tdst_Matrix WithScale(MATH_tdst_Matrix m, MATH_tdst_Vector s) {
  MATH_SetScale(&m, &s);
  return m;
}

// The flag is added to those already there, so a rotation or scale in m stays in force. As with
// Translation, t must not be zero.
MATH_tdst_Matrix WithTranslation(MATH_tdst_Matrix m, MATH_tdst_Vector t) {
  m.T = t;
  m.lType |= MATH_Ci_Translation;
  return m;
}

struct NamedMatrix {
  std::string name;
  MATH_tdst_Matrix m;
};

// Matrices of every kind the type word distinguishes.
std::vector<NamedMatrix> Kinds() {
  MATH_InitModule();
  return {
      {"identity", Identity()},
      {"translation", Translation(1.5f, -2.0f, 3.25f)},
      {"rotation", Rotation({1, 2, 3}, 0.7f)},
      {"rotation+translation", WithTranslation(Rotation({0, 0, 1}, 2.1f), {4, 5, -6})},
      {"uniform scale", WithScale(Identity(), {2, 2, 2})},
      {"scale+translation", WithTranslation(WithScale(Identity(), {0.5f, 2, 3}), {1, 1, 1})},
      {"full", WithTranslation(WithScale(Rotation({-1, 0.5f, 0.25f}, 1.3f), {1.5f, 1.5f, 1.5f}), {-3, 2, 7})},
      {"rotation+nonuniform scale", WithScale(Rotation({0, 1, 0}, -0.4f), {1, 2, 0.5f})},
  };
}

// A uniform scale commutes with any rotation, a non-uniform one in general does not. Without the
// scale flag the three scale slots mean nothing and are not compared.
bool UniformOrNone(const MATH_tdst_Matrix& m) {
  return !(m.lType & MATH_Ci_Scale) || (m.Sx == m.Sy && m.Sy == m.Sz);
}

// Reference transform of a point, in double.
MATH_tdst_Vector RefVertex(const MATH_tdst_Matrix& m, MATH_tdst_Vector p) {
  double s[3] = {1, 1, 1};
  // An unscaled matrix stores 0 in its scale slots, so they are read only when the flag is set;
  // otherwise the point would collapse onto the translation.
  if (m.lType & MATH_Ci_Scale) s[0] = m.Sx, s[1] = m.Sy, s[2] = m.Sz;
  const MATH_tdst_Vector* r[3] = {&m.I, &m.J, &m.K};
  double in[3] = {p.x, p.y, p.z}, out[3] = {m.T.x, m.T.y, m.T.z};
  // The result is the translation plus each coordinate times its scale times its row. With
  // identity rows, scale 2 and translation {1, 1, 1}, the point {1, 0, 0} goes to {3, 1, 1}.
  for (int i = 0; i < 3; ++i) {
    out[0] += in[i] * s[i] * r[i]->x;
    out[1] += in[i] * s[i] * r[i]->y;
    out[2] += in[i] * s[i] * r[i]->z;
  }
  return {static_cast<float>(out[0]), static_cast<float>(out[1]), static_cast<float>(out[2])};
}

void ExpectNear(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b, float tol, const std::string& what = "") {
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
  EXPECT_NEAR(a.z, b.z, tol) << what;
}

// The comparison is exact and takes in the scale slots and w, but not the type word.
void ExpectSameFloats(const MATH_tdst_Matrix& a, const MATH_tdst_Matrix& b, const std::string& what) {
  const float* fa = MATH_pf_Floats(&a);
  const float* fb = MATH_pf_Floats(&b);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(fa[i], fb[i]) << what << " float " << i;
}

// The type word an operation leaves must be the one computed from the numbers.
void ExpectTypeUpToDate(const MATH_tdst_Matrix& m, const std::string& what) {
  // Works on a copy because MATH_ComputeMatrixType also snaps near-identity rows in the matrix it
  // is given.
  MATH_tdst_Matrix copy = m;
  EXPECT_EQ(MATH_ComputeMatrixType(&copy), m.lType) << what;
}

TEST_F(MathTest, MatrixRecordIsTheStoredLayout) {
  MATH_tdst_Matrix m = Translation(1, 2, 3);
  // Sx is written without its flag, since only its place matters here: each row is three floats
  // followed by its scale, which puts Sx at float 3 and the translation at 12.
  m.Sx = 7;
  const float* f = MATH_pf_Floats(&m);
  EXPECT_EQ(f[3], 7.0f);
  EXPECT_EQ(f[12], 1.0f);
  EXPECT_EQ(f[14], 3.0f);
  EXPECT_EQ(f[15], 1.0f);
  u32 type;
  // The sixteen floats take 64 bytes, so the type word starts at byte 64.
  std::memcpy(&type, reinterpret_cast<const char*>(&m) + 64, 4);
  EXPECT_EQ(type, MATH_Ci_Translation);
}

TEST_F(MathTest, EveryKindKeepsItsTypeWordThroughTheOperations) {
  const auto kinds = Kinds();
  const MATH_tdst_Vector p{0.3f, -1.7f, 2.2f};
  // The inputs are checked first, so that a later failure points at an operation and not at how
  // its operands were built.
  for (const auto& k : kinds) ExpectTypeUpToDate(k.m, k.name + " as built");
  for (const auto& a : kinds) {
    for (const auto& b : kinds) {
      const std::string what = a.name + " x " + b.name;
      MATH_tdst_Matrix ab;
      MATH_MulMatrixMatrix(&ab, &a.m, &b.m);
      ExpectTypeUpToDate(ab, what);
      EXPECT_EQ(ab.w, 1.0f) << what;
      // a applied first: p through ab equals p through a then through b.
      MATH_tdst_Vector ref = RefVertex(b.m, RefVertex(a.m, p)), got;
      MATH_TransformVertex(&got, &ab, &p);
      // The record holds a scale applied before the rotation: the product
      // fits it when b's scale commutes with a's rotation.
      bool exact = UniformOrNone(b.m) || !(a.m.lType & MATH_Ci_Rotation);
      if (exact) ExpectNear(got, ref, 2e-4f, what);
    }
    const std::string what = a.name;
    MATH_tdst_Matrix inv;
    MATH_InvertMatrix(&inv, &a.m);
    EXPECT_EQ(inv.lType, a.m.lType) << what;
    // The round trip goes through a itself, forward and then by MATH_InvTransformVertex; inv is
    // checked only for its type word. A non-uniform scale together with a rotation is left out of
    // this check.
    if (UniformOrNone(a.m) || !(a.m.lType & MATH_Ci_Rotation)) {
      MATH_tdst_Vector q, back;
      MATH_TransformVertex(&q, &a.m, &p);
      MATH_InvTransformVertex(&back, &a.m, &q);
      ExpectNear(back, p, 1e-4f, what + " inverse");
    }
    MATH_tdst_Matrix folded;
    // Folding multiplies the scale into the rows and zeroes the slots, so a pure scale of 2 leaves
    // rows of length 2 with neither flag set. The rotation flag added below keeps the transform
    // from treating such rows as identity.
    MATH_FoldScale(&folded, &a.m);
    EXPECT_FALSE(folded.lType & MATH_Ci_Scale) << what;
    EXPECT_EQ(folded.Sx, 0.0f) << what;
    // The folded floats are a plain 4x4 for the renderer; read them through
    // the full product.
    folded.lType |= MATH_Ci_Rotation;
    MATH_tdst_Vector f1, f2;
    MATH_TransformVertex(&f1, &folded, &p);
    MATH_TransformVertex(&f2, &a.m, &p);
    ExpectNear(f1, f2, 1e-5f, what + " folded");
    ExpectNear(f2, RefVertex(a.m, p), 1e-5f, what + " vertex");
  }
}

// Every operation that builds or changes a matrix leaves the type word that
// the numbers give.
TEST_F(MathTest, UnaryOperationsKeepTheTypeWordUpToDate) {
  using Op = void (*)(MATH_tdst_Matrix*);
  // Each entry changes the matrix in place. The lambdas capture nothing, which lets them convert
  // to the plain function pointer Op.
  struct Named {
    const char* name;
    Op op;
  } ops[] = {
      {"RotateGlobalX", [](MATH_tdst_Matrix* m) { MATH_RotateGlobalX(m, 0.4f); }},
      {"RotateGlobalZ", [](MATH_tdst_Matrix* m) { MATH_RotateGlobalZ(m, -1.1f); }},
      {"RotateLocalY", [](MATH_tdst_Matrix* m) { MATH_RotateLocalY(m, 0.9f); }},
      {"MakeRotationZ keep", [](MATH_tdst_Matrix* m) { MATH_MakeRotationZ(m, 0.3f, 0); }},
      {"MakeRotationX reset", [](MATH_tdst_Matrix* m) { MATH_MakeRotationX(m, 0.3f, 1); }},
      {"SetScale", [](MATH_tdst_Matrix* m) {
         MATH_tdst_Vector s{2, 3, 4};
         MATH_SetScale(m, &s);
       }},
      {"SetScale none", [](MATH_tdst_Matrix* m) { MATH_SetScale(m, &MATH_gst_IdentityVector); }},
      {"SetUniformScale", [](MATH_tdst_Matrix* m) { MATH_SetUniformScale(m, 0.25f); }},
      {"QuaternionToMatrix", [](MATH_tdst_Matrix* m) {
         // Four halves make a unit quaternion, as 4 * 0.25 is 1; it is a turn of 120 degrees about
         // the {1, 1, 1} diagonal.
         MATH_tdst_Quaternion q{0.5f, 0.5f, 0.5f, 0.5f};
         MATH_QuaternionToMatrix(m, &q);
       }},
      {"SightMatrixKeep", [](MATH_tdst_Matrix* m) {
         MATH_tdst_Vector sight{1, -2, 0.3f}, up{0, 0, 1};
         MATH_MakeSightMatrixKeep(m, &sight, &up);
       }},
      {"UpMatrix reset", [](MATH_tdst_Matrix* m) {
         MATH_tdst_Vector up{0.2f, 0, 1};
         MATH_MakeUpMatrix(m, nullptr, &up, 1);
       }},
      {"OrthonormalizeKeepZ", [](MATH_tdst_Matrix* m) {
         // The new K is neither of unit length nor square to the other rows, so the call has to
         // rebuild the rows and also correct the type word.
         m->K = {0.1f, 0.2f, 1};
         MATH_OrthonormalizeKeepZ(m, 0);
       }},
      {"InterpolateRotation", [](MATH_tdst_Matrix* m) {
         // The second pose is taken before the call, because m is both the first pose and the
         // output.
         MATH_tdst_Matrix b = *m;
         MATH_RotateGlobalY(&b, 1.0f);
         MATH_InterpolateRotation(m, m, &b, 0.5f, 1);
       }},
      {"Invert", [](MATH_tdst_Matrix* m) {
         MATH_tdst_Matrix src = *m;
         MATH_InvertMatrix(m, &src);
       }},
      {"UpdateMatrixType", [](MATH_tdst_Matrix* m) {
         // A direct write leaves the word stale: the identity now has T.x = 1 and no translation
         // flag until the update. No kind starts with T.x at -1, so the sum is never zero.
         m->T.x += 1;
         MATH_UpdateMatrixType(m);
       }},
  };
  for (const auto& k : Kinds()) {
    for (const auto& o : ops) {
      // Each operation starts from a fresh copy, so the order of the table has no effect.
      MATH_tdst_Matrix m = k.m;
      o.op(&m);
      ExpectTypeUpToDate(m, k.name + " " + o.name);
    }
  }
}

// The shortcuts taken on the type word give exactly what the full product
// gives for the same numbers.
TEST_F(MathTest, TypeWordShortcutsMatchTheGeneralPath) {
  const auto kinds = Kinds();
  const MATH_tdst_Vector p{0.3f, -1.7f, 2.2f};
  for (const auto& a : kinds) {
    // A rotation flag on identity rows is untrue but harmless: it only forces the full arithmetic,
    // which must then agree with the shortcut to the last bit.
    MATH_tdst_Matrix general = a.m;
    general.lType |= MATH_Ci_Rotation;  // same numbers, full path
    MATH_tdst_Vector v1, v2;
    MATH_TransformVector(&v1, &a.m, &p);
    MATH_TransformVector(&v2, &general, &p);
    ExpectNear(v1, v2, 0.0f, a.name + " vector");
    MATH_TransformVertexNoScale(&v1, &a.m, &p);
    MATH_TransformVertexNoScale(&v2, &general, &p);
    ExpectNear(v1, v2, 0.0f, a.name + " vertex no scale");
    for (const auto& b : kinds) {
      const std::string what = a.name + " x " + b.name;
      MATH_tdst_Matrix bg = b.m;
      bg.lType |= MATH_Ci_Rotation;
      MATH_tdst_Matrix fast, slow;
      MATH_MulMatrixMatrix(&fast, &a.m, &b.m);
      MATH_MulMatrixMatrix(&slow, &general, &bg);
      ExpectSameFloats(fast, slow, what);
      MATH_Mul33(&fast, &a.m, &b.m, 1);
      MATH_Mul33(&slow, &general, &bg, 1);
      for (int i = 0; i < 3; ++i) ExpectNear(*MATH_pst_Row(&fast, i), *MATH_pst_Row(&slow, i), 0.0f, what + " 33");
    }
  }
}

TEST_F(MathTest, ProductOfTranslationsAndOfCancellingRotations) {
  MATH_tdst_Matrix a = Translation(1, 2, 3), b = Translation(-4, 0.5f, 1), ab;
  MATH_MulMatrixMatrix(&ab, &a, &b);
  EXPECT_EQ(ab.lType, MATH_Ci_Translation);
  // The offsets add up to {1 - 4, 2 + 0.5, 3 + 1}. All of these are exact in a float, hence the
  // zero tolerance.
  ExpectNear(ab.T, {-3, 2.5f, 4}, 0);
  ExpectNear(ab.I, {1, 0, 0}, 0);
  ExpectNear(ab.J, {0, 1, 0}, 0);
  ExpectNear(ab.K, {0, 0, 1}, 0);

  // A quarter turn about Z whose translation the second matrix cancels.
  MATH_tdst_Matrix q = Identity(), r = Identity();
  q.T = {1, 2, 0};
  q.lType = MATH_Ci_Translation;
  r.I = {0, 1, 0};
  r.J = {-1, 0, 0};
  // Through r's rows {1, 2, 0} becomes 1 * {0, 1, 0} + 2 * {-1, 0, 0} = {-2, 1, 0}, which this
  // translation cancels. The product must therefore drop the translation flag that both inputs
  // carry.
  r.T = {2, -1, 0};
  r.lType = MATH_Ci_Rotation | MATH_Ci_Translation;
  MATH_MulMatrixMatrix(&ab, &q, &r);
  EXPECT_EQ(ab.lType, MATH_Ci_Rotation);
  ExpectNear(ab.T, {0, 0, 0}, 0);
}

TEST_F(MathTest, IdentityTransformIsACopy) {
  MATH_tdst_Matrix id = Identity();
  // Full arithmetic would spread the NaN, since NaN * 0 is NaN, into y and z. The bytes are
  // compared because a NaN is not equal to itself.
  const MATH_tdst_Vector cases[] = {{1e30f, 1e-30f, 3}, {NAN, 1, 2}, {-7, 8, 9}};
  for (const auto& v : cases) {
    MATH_tdst_Vector out;
    MATH_TransformVertex(&out, &id, &v);
    EXPECT_EQ(std::memcmp(&out, &v, 12), 0);
  }
}

TEST_F(MathTest, ScaleSnapsToNoScaleWithinTolerance) {
  // A scale counts as none when all three factors lie within about 1e-4 of 1, or all within that
  // of 0, the value stored for no scale. One factor outside is enough to keep it: 0.9999f is just
  // over 1e-4 away from 1.
  struct Case {
    MATH_tdst_Vector s;
    bool kept;
  } cases[] = {
      {{1.00005f, 1, 1}, false}, {{1.0002f, 1, 1}, true}, {{0.00005f, 0, 0}, false},
      {{0.0002f, 0, 0}, true},   {{1, 1, 0.9999f}, true},  {{2, 2, 2}, true},
  };
  for (const auto& c : cases) {
    MATH_tdst_Matrix m = Identity();
    // A leftover value shows that dropping a scale also zeroes the slot and does not merely clear
    // the flag.
    m.Sx = 9;
    MATH_SetScale(&m, &c.s);
    EXPECT_EQ(!!(m.lType & MATH_Ci_Scale), c.kept) << c.s.x << " " << c.s.z;
    if (!c.kept) {
      EXPECT_EQ(m.Sx, 0.0f);
      MATH_tdst_Vector g;
      // No scale is stored as 0 but reads back as 1 on each axis.
      MATH_GetScale(&g, &m);
      ExpectNear(g, {1, 1, 1}, 0);
    } else {
      EXPECT_EQ(m.Sx, c.s.x);
    }
  }
  MATH_tdst_Matrix m = Identity();
  MATH_SetUniformScale(&m, 1.00009f);
  EXPECT_FALSE(m.lType & MATH_Ci_Scale);
  MATH_SetUniformScale(&m, 3.0f);
  EXPECT_TRUE(m.lType & MATH_Ci_Scale);
  EXPECT_EQ(MATH_GetMaxScale(&m), 3.0f);
  EXPECT_EQ(MATH_GetMaxScale(&MATH_gst_IdentityMatrix), 1.0f);
}

TEST_F(MathTest, ComputeTypeSnapsNearIdentityRows) {
  MATH_tdst_Matrix m = Identity();
  m.I.y = 5e-5f;
  m.J.x = -5e-5f;
  m.K.z = 1.00005f;
  m.T = {1e-10f, 0, 0};
  // The stale word shows the split of work: MATH_ComputeMatrixType returns the right word and
  // snaps the rows but does not store it, while MATH_UpdateMatrixType, used below, does.
  m.lType = 0xFF;
  EXPECT_EQ(MATH_ComputeMatrixType(&m), 0u);
  EXPECT_EQ(m.lType, 0xFFu);  // stored word untouched
  ExpectNear(m.I, {1, 0, 0}, 0);
  ExpectNear(m.K, {0, 0, 1}, 0);

  MATH_tdst_Matrix r = Identity();
  // 2e-4 is past the snapping tolerance, so it counts as a rotation and the rows are made
  // orthonormal. Translation has a much finer limit: 2e-9 counts, while 1e-10 above did not.
  r.I.y = 2e-4f;
  r.T = {0, 2e-9f, 0};
  r.Sx = r.Sy = r.Sz = 2;
  MATH_UpdateMatrixType(&r);
  EXPECT_EQ(r.lType, MATH_Ci_Rotation | MATH_Ci_Translation | MATH_Ci_Scale);
  EXPECT_NEAR(MATH_NormVector(&r.I), 1.0f, 1e-6f);  // orthonormalised
  EXPECT_TRUE(MATH_CheckMatrixType(&r));

  MATH_tdst_Matrix s = Identity();
  s.Sx = 1.00002f;
  s.Sy = s.Sz = 1;
  MATH_UpdateMatrixType(&s);
  EXPECT_EQ(s.lType, 0u);
  EXPECT_EQ(s.Sx, 0.0f);
}

TEST_F(MathTest, SetIdentityKeepsOtherTypeBits) {
  MATH_tdst_Matrix m;
  // The fill pattern is neither 0 nor 1, so a float that the call skipped would show.
  std::memset(&m, 0x7F, sizeof(m));
  m.lType = 0xFF;
  EXPECT_EQ(MATH_SetIdentityMatrix(&m), &m);
  // The bits 0x3C are cleared and the others survive: 0xFF becomes 0xC3.
  EXPECT_EQ(m.lType, 0xC3u);
  const float* f = MATH_pf_Floats(&m);
  // Indices 0, 5, 10 and 15 are I.x, J.y, K.z and w; the scale slots 3, 7 and 11 must be 0.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(f[i], (i % 5 == 0) ? 1.0f : 0.0f) << i;
}

TEST_F(MathTest, ScaledProductTakesBackRoundedRowLengths) {
  // The scales 2 and 0.5 cancel, but the rotated rows come out only nearly of length 1, so the
  // lengths must be rounded before they can pass for no scale.
  MATH_tdst_Matrix a = WithScale(Identity(), {2, 2, 2}), b = WithScale(Rotation({0, 0, 1}, 0.3f), {0.5f, 0.5f, 0.5f});
  MATH_tdst_Matrix ab;
  MATH_MulMatrixMatrix(&ab, &a, &b);
  EXPECT_EQ(ab.lType, MATH_Ci_Rotation);  // 2 * 0.5 is no scale
  EXPECT_EQ(ab.Sx, 0.0f);
  MATH_tdst_Matrix c = WithScale(Identity(), {3, 1, 1}), d = WithScale(Identity(), {0.5f, 1, 1});
  MATH_MulMatrixMatrix(&ab, &c, &d);
  EXPECT_EQ(ab.lType, MATH_Ci_Scale);
  EXPECT_EQ(ab.Sx, 1.5f);
  ExpectNear(ab.I, {1, 0, 0}, 0);
  // A zero scale on one axis leaves a zero row, never NaN.
  MATH_tdst_Matrix z = Identity();
  z.Sx = 0;
  z.Sy = z.Sz = 2;
  z.lType = MATH_Ci_Scale;
  MATH_MulMatrixMatrix(&ab, &z, &MATH_gst_IdentityMatrix);
  ExpectNear(ab.I, {0, 0, 0}, 0);
  EXPECT_EQ(ab.Sy, 2.0f);

  // Rounding to four decimals gives 1.2346, zero and 3.
  MATH_tdst_Vector v{1.23456f, -0.00004f, 2.99996f};
  MATH_RoundVector4(&v);
  ExpectNear(v, {1.2346f, -0.0f, 3.0f}, 1e-7f);
}

TEST_F(MathTest, AxisRotationsAgreeWithTheQuaternionBuilder) {
  const MATH_tdst_Vector axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  void (*make[3])(MATH_tdst_Matrix*, float, u8) = {MATH_MakeRotationX, MATH_MakeRotationY, MATH_MakeRotationZ};
  void (*global[3])(MATH_tdst_Matrix*, float) = {MATH_RotateGlobalX, MATH_RotateGlobalY, MATH_RotateGlobalZ};
  void (*local[3])(MATH_tdst_Matrix*, float) = {MATH_RotateLocalX, MATH_RotateLocalY, MATH_RotateLocalZ};
  const MATH_tdst_Matrix base = Rotation({1, 1, 0}, 0.9f);
  for (int k = 0; k < 3; ++k) {
    MATH_tdst_Matrix a = Identity(), q = Rotation(axes[k], 0.6f);
    // The old translation and scale are there to be wiped: with a last argument of 1 only the
    // rotation may remain.
    a.T = {1, 2, 3};
    a.Sx = a.Sy = a.Sz = 2;
    a.lType = MATH_Ci_Translation | MATH_Ci_Scale;
    make[k](&a, 0.6f, 1);
    EXPECT_EQ(a.lType, MATH_Ci_Rotation);
    ExpectNear(a.T, {0, 0, 0}, 0);
    for (int r = 0; r < 3; ++r) ExpectNear(*MATH_pst_Row(&a, r), *MATH_pst_Row(&q, r), 1e-6f);
    // Global: base then the world rotation; local: the rotation then base.
    MATH_tdst_Matrix g = base, expect;
    global[k](&g, 0.6f);
    MATH_MulMatrixMatrix(&expect, &base, &q);
    for (int r = 0; r < 3; ++r) ExpectNear(*MATH_pst_Row(&g, r), *MATH_pst_Row(&expect, r), 1e-6f, "global");
    MATH_tdst_Matrix l = base;
    local[k](&l, 0.6f);
    MATH_MulMatrixMatrix(&expect, &q, &base);
    for (int r = 0; r < 3; ++r) ExpectNear(*MATH_pst_Row(&l, r), *MATH_pst_Row(&expect, r), 1e-6f, "local");
    EXPECT_TRUE(l.lType & MATH_Ci_Rotation);
  }
}

TEST_F(MathTest, RotationAboutAPointKeepsThePoint) {
  MATH_tdst_Matrix m = Identity();
  MATH_tdst_Vector point{1, 2, 3}, axis{0, 0, 1}, out;
  MATH_tdst_Quaternion q;
  // Turning alone would move the point, so the matrix also needs the translation that brings it
  // back. The quaternion holds half the angle, hence the cosine and sine of 0.5 for a turn of 1
  // radian.
  MATH_MakeRotationAboutPoint(&m, &point, &axis, 1.0f, &q, 1);
  EXPECT_EQ(m.lType, MATH_Ci_Rotation | MATH_Ci_Translation);
  MATH_TransformVertex(&out, &m, &point);
  ExpectNear(out, point, 1e-6f);
  EXPECT_NEAR(q.w, std::cos(0.5), 1e-7);
  EXPECT_NEAR(q.z, std::sin(0.5), 1e-7);
}

void ExpectOrthonormalRightHanded(const MATH_tdst_Matrix& m, const std::string& what) {
  EXPECT_NEAR(MATH_NormVector(&m.I), 1, 1e-6f) << what;
  EXPECT_NEAR(MATH_NormVector(&m.J), 1, 1e-6f) << what;
  EXPECT_NEAR(MATH_NormVector(&m.K), 1, 1e-6f) << what;
  EXPECT_NEAR(MATH_DotProduct(&m.I, &m.J), 0, 1e-6f) << what;
  MATH_tdst_Vector c;
  MATH_CrossProduct(&c, &m.I, &m.J);
  ExpectNear(c, m.K, 1e-6f, what);
}

TEST_F(MathTest, SightAndUpMatrices) {
  MATH_tdst_Vector sight{1, 2, 0.5f}, up{0, 0, 1}, ns;
  MATH_NormalizeVector(&ns, &sight);
  MATH_tdst_Matrix m = Translation(1, 1, 1);
  // The last argument 0 keeps the translation, while the 1 used for the vertical sight drops it.
  // The sight direction ends up along minus J.
  MATH_MakeSightMatrix(&m, &sight, &up, 0);
  ExpectOrthonormalRightHanded(m, "sight");
  ExpectNear(m.J, {-ns.x, -ns.y, -ns.z}, 1e-6f);
  EXPECT_GT(m.K.z, 0.0f);
  EXPECT_EQ(m.lType, MATH_Ci_Rotation | MATH_Ci_Translation);
  // Without an up vector the current Z axis keeps its side.
  MATH_tdst_Matrix again = m;
  MATH_MakeSightMatrixKeep(&again, &sight, nullptr);
  for (int r = 0; r < 3; ++r) ExpectNear(*MATH_pst_Row(&again, r), *MATH_pst_Row(&m, r), 1e-6f, "no up");
  // Sight along the up vector.
  MATH_tdst_Vector vertical{0, 0, -3};
  // Sight and up are opposite, so their cross product is zero and gives no side axis. The test
  // asks only for a valid frame, not for a particular one.
  MATH_MakeSightMatrix(&m, &vertical, &up, 1);
  ExpectOrthonormalRightHanded(m, "vertical sight");
  EXPECT_EQ(m.lType, MATH_Ci_Rotation);

  MATH_tdst_Matrix u = Identity();
  MATH_tdst_Vector up2{0, 0.2f, 1};
  MATH_MakeUpMatrix(&u, &sight, &up2, 1);
  ExpectOrthonormalRightHanded(u, "up");
  MATH_tdst_Vector nu;
  MATH_NormalizeVector(&nu, &up2);
  // Here the up vector is met exactly and the sight only as far as it allows: J need only point
  // away from it.
  ExpectNear(u.K, nu, 1e-6f);
  EXPECT_LT(MATH_DotProduct(&u.J, &sight), 0.0f);
  MATH_MakeUpMatrixKeep(&u, &up2, &up2);  // sight parallel to up
  ExpectOrthonormalRightHanded(u, "up parallel");
}

TEST_F(MathTest, OrthonormalizeKeepsTheChosenRow) {
  void (*keep[3])(MATH_tdst_Matrix*, u8) = {MATH_OrthonormalizeKeepX, MATH_OrthonormalizeKeepY,
                                            MATH_OrthonormalizeKeepZ};
  for (int k = 0; k < 3; ++k) {
    MATH_tdst_Matrix m = Identity();
    // The rows are skewed and of unequal length, so each variant has to change the rows it does
    // not keep.
    m.I = {2, 0.1f, 0};
    m.J = {0.3f, 3, 0.2f};
    m.K = {0, -0.1f, 0.5f};
    MATH_tdst_Vector kept = *MATH_pst_Row(&m, k);
    MATH_NormalizeEqualVector(&kept);
    keep[k](&m, 0);
    ExpectOrthonormalRightHanded(m, "keep " + std::to_string(k));
    ExpectNear(*MATH_pst_Row(&m, k), kept, 1e-6f);
    // A zero row becomes its axis.
    MATH_tdst_Matrix z = Identity();
    z.J = {0.2f, 1, 0.3f};
    *MATH_pst_Row(&z, k) = {-0.0f, 0.0f, -0.0f};
    // The row is zero with mixed signs, so a test for zero must accept -0 as well. For k = 1 the
    // tilted J set above is itself overwritten.
    keep[k](&z, 1);
    const MATH_tdst_Vector axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    ExpectNear(*MATH_pst_Row(&z, k), axes[k], 0);
  }
  MATH_tdst_Matrix m = Identity();
  m.I = {2, 0, 0};
  m.J = {0.5f, 1, 0};
  // An arbitrary word that must come back unchanged: MATH_Orthonormalize works on the rows alone.
  m.lType = 0x22;
  MATH_Orthonormalize(&m);
  ExpectOrthonormalRightHanded(m, "orthonormalize");
  EXPECT_EQ(m.lType, 0x22u);
}

TEST_F(MathTest, InverseOf33AndTranspose) {
  MATH_tdst_Matrix m = Identity(), inv = Identity(), prod;
  // The determinant is 25, so an inverse exists; the rows are not orthonormal, so a plain
  // transpose would not pass for it.
  m.I = {2, 1, 0};
  m.J = {0, 3, 1};
  m.K = {1, 0, 4};
  m.lType = MATH_Ci_Rotation;
  MATH_Invert33(&inv, &m);
  // The flag is set by hand because MATH_Mul33 chooses its path by the type word and would
  // otherwise take these rows for identity.
  inv.lType = MATH_Ci_Rotation;
  MATH_Mul33(&prod, &m, &inv, 0);
  ExpectNear(prod.I, {1, 0, 0}, 1e-6f);
  ExpectNear(prod.J, {0, 1, 0}, 1e-6f);
  ExpectNear(prod.K, {0, 0, 1}, 1e-6f);
  MATH_tdst_Matrix t = m;
  MATH_Transpose33InPlace(&t);
  // Source and destination are the same matrix, so each pair must be swapped without losing a
  // value. Two transpositions give back the original.
  MATH_Transpose33(&t, &t);
  for (int r = 0; r < 3; ++r) ExpectNear(*MATH_pst_Row(&t, r), *MATH_pst_Row(&m, r), 0);
}

TEST_F(MathTest, MakeMatrixFillsEveryFloat) {
  MATH_tdst_Vector x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1}, t{5, 6, 7}, s{2, 3, 4};
  MATH_tdst_Matrix m;
  // Bytes of 0xFF make each float a NaN, which fails any comparison if it is left unwritten.
  std::memset(&m, 0xFF, sizeof(m));
  // The 123 does not end up in w, which is 1 whatever is passed, and the type word is stored as
  // given.
  MATH_MakeMatrix(&m, &x, &y, &z, &t, &s, 123.0f, 6);
  EXPECT_EQ(m.Sx, 2.0f);
  EXPECT_EQ(m.Sz, 4.0f);
  EXPECT_EQ(m.T.y, 6.0f);
  EXPECT_EQ(m.w, 1.0f);
  EXPECT_EQ(m.lType, 6u);
  MATH_tdst_Vector lengths;
  m.I = {3, 4, 0};
  // The lengths come from the rows alone, {3, 4, 0} giving 5, and take no account of the stored
  // scale of 2, 3 and 4.
  MATH_GetRowLengths(&lengths, &m);
  ExpectNear(lengths, {5, 1, 1}, 0);
  MATH_ScaleRows(&m, &m, &s);
  ExpectNear(m.J, {0, 3, 0}, 0);
  // K was already multiplied by 4 in the row scaling, so halving it gives 2.
  MATH_Scale33(&m, &m, 0.5f);
  ExpectNear(m.K, {0, 0, 2}, 0);
}

}  // namespace

}  // namespace math_matrix_test
