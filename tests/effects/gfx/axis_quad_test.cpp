// Axis light quads (type 21): created from the owner's matrix, turned about
// the axis towards the camera, stretched by the view factor; hidden with a
// faded-out owner without ending.
#include <cmath>

#include "effects/gfx/gfx_axis_quad.h"
#include "light_fixture.h"

namespace axis_quad_test {

using namespace light_test;

namespace {

class AxisQuad : public LightTest {
 protected:
  u16 MakeQuad(MATH_tdst_Vector pos, MATH_tdst_Vector axis) {
    const u16 k = Make(21);
    SetV(k, 21200, pos.x, pos.y, pos.z);
    SetV(k, 21201, axis.x, axis.y, axis.z);
    return k;
  }
};

float Dot(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
MATH_tdst_Vector Minus(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

TEST_F(AxisQuad, CreatedFromTheOwnersMatrixWithTheDefaults) {
  MATH_tdst_Matrix* m = OBJ_pst_GetAbsoluteMatrix(owner_);
  m->T = {1, 2, 3};
  m->J = {0, 0, 1};
  const u16 k = Make(21);
  EXPECT_TRUE(Near(*GFX_GetVectorParam(list_, k, 21200), {1, 2, 3}));
  EXPECT_TRUE(Near(*GFX_GetVectorParam(list_, k, 21201), {0, 0, -1}));
  EXPECT_EQ(GFX_GetFloatParam(list_, k, 21000), 1.0f);
  EXPECT_EQ(GFX_GetFloatParam(list_, k, 21001), 0.8f);
  EXPECT_EQ(GFX_GetFloatParam(list_, k, 21002), 0.0f);
  EXPECT_EQ(GFX_GetIntParam(list_, k, 21101), -1);
  SetI(k, 21100, 7);
  SetI(k, 21102, 9);
  EXPECT_EQ(GFX_GetIntParam(list_, k, 21100), 7);
  EXPECT_EQ(GFX_GetIntParam(list_, k, 21102), 9);
  // Effect flags 13: visible from the start.
  EXPECT_EQ(Effect(k)->uw_Flags, 13);
}

TEST_F(AxisQuad, LookingAgainstTheAxisCollapsesOntoTheBasePoint) {
  // The camera at the origin looks along +y at a quad whose axis points back
  // at it: no stretch (G = 0), and no side either, so every corner is the
  // base point.
  const u16 k = MakeQuad({0, 10, 0}, {0, -1, 0});
  auto d = Frame(0.02f);
  ASSERT_EQ(d.size(), 1u);
  for (const MATH_tdst_Vector& p : d[0].points) EXPECT_TRUE(Near(p, {0, 10, 0}));
  // Nearly against it: a flat square of the width around the base point,
  // nothing along the axis.
  for (const MATH_tdst_Vector& p : d[0].points) EXPECT_TRUE(MATH_IsFiniteVector(&p));
  GFX_Remove(&list_, k);
  const float e = 1e-3f;
  const float n = std::sqrt(1 + e * e);
  const MATH_tdst_Vector A{e / n, -1 / n, 0};
  MakeQuad({0, 10, 0}, A);
  d = Frame(0.02f);
  ASSERT_EQ(d.size(), 1u);
  for (const MATH_tdst_Vector& p : d[0].points) {
    const MATH_tdst_Vector r = Minus(p, {0, 10, 0});
    EXPECT_NEAR(Dot(r, A), 0.0f, 1e-3f);
    EXPECT_NEAR(std::sqrt(Dot(r, r)), 1.0f, 1e-3f);
  }
}

TEST_F(AxisQuad, ForwardCornerLiesAtTheStretchLimitAlongTheAxis) {
  // Views with u . A from -0.2 to 1: G reaches the 0.8 limit; with f_Length 0
  // the quad does not move along the axis, and the corner on the far side of
  // the camera lies 0.8 f_Width along the axis from the side plane.
  const MATH_tdst_Vector A{0, 0, -1};
  const MATH_tdst_Vector P{0, 10, 0};
  for (float zc : {0.0f, 1.0f, 2.0f, 6.0f, 50.0f, -2.0f}) {
    Place({0, 0, zc}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0});
    const MATH_tdst_Vector u0 = Minus(P, {0, 0, zc});
    const float ua = Dot(u0, A) / std::sqrt(Dot(u0, u0));
    ASSERT_GE(ua, -0.2f) << zc;
    const u16 k = MakeQuad(P, A);
    SetF(k, 21000, 2.0f);
    const auto d = Frame(0.02f);
    ASSERT_EQ(d.size(), 1u) << zc;
    const auto& p = d[0].points;
    // Side corners in the plane through the base point.
    EXPECT_NEAR(Dot(Minus(p[0], P), A), 0.0f, 1e-4f) << zc;
    EXPECT_NEAR(Dot(Minus(p[2], P), A), 0.0f, 1e-4f) << zc;
    // One of the other two has no stretch, the one away from the camera 1.6.
    const float a1 = Dot(Minus(p[1], P), A);
    const float a3 = Dot(Minus(p[3], P), A);
    const MATH_tdst_Vector far = a1 > a3 ? p[1] : p[3];
    EXPECT_NEAR(std::fmin(a1, a3), 0.0f, 1e-4f) << zc;
    EXPECT_NEAR(std::fmax(a1, a3), 1.6f, 1e-4f) << zc;
    EXPECT_GT(Dot(Minus(far, P), u0), -1e-4f) << zc;
    GFX_Remove(&list_, k);
  }
}

TEST_F(AxisQuad, LengthShiftsTheQuadAlongTheAxis) {
  // Seen from the side (u . A = 0, G = 1 capped at 0.8): M = P + 0.8 x 3 A.
  const u16 k = MakeQuad({0, 10, 0}, {0, 0, -1});
  SetF(k, 21002, 3.0f);
  const auto d = Frame(0.02f);
  ASSERT_EQ(d.size(), 1u);
  EXPECT_NEAR(d[0].points[0].z, -2.4f, 1e-5f);
  EXPECT_NEAR(d[0].points[2].z, -2.4f, 1e-5f);
}

TEST_F(AxisQuad, FadedOwnerHidesItWithoutEndingIt) {
  const u16 k = MakeQuad({0, 10, 0}, {0, 0, -1});
  owner_->uc_Fade = 0;
  EXPECT_TRUE(Frame(0.02f).empty());
  ASSERT_NE(Effect(k), nullptr);
  EXPECT_FALSE(Effect(k)->uw_Flags & GFX_C_Flag_Finished);
  owner_->uc_Fade = 10;
  EXPECT_EQ(Frame(0.02f).size(), 1u);
}

}  // namespace

}  // namespace axis_quad_test
