// Per-vertex lighting of each light kind: which points a light reaches and
// the colour it leaves, against hand-computed words. Factors are chosen in
// the middle of the five-bit steps of the colour scale.
#include <gtest/gtest.h>

#include <vector>

#include "base/math/math.h"
#include "gfx/color/color.h"
#include "gfx/light/light.h"

namespace vertex_lighting_test {

namespace {

LIGHT_tdst_Light g_light;  // static: a record of the engine

class VertexLighting : public ::testing::Test {
 protected:
  void SetUp() override {
    MATH_InitModule();
    COLOR_BuildScaleTable();
    g_light = LIGHT_tdst_Light{};
    LIGHT_gpst_CurrentLight = &g_light;
    MATH_SetIdentityMatrix(&LIGHT_gst_LightMatrix);
    MATH_SetIdentityMatrix(&LIGHT_gst_InverseObjectMatrix);
  }
  // Lights the points (all colours starting at start) and returns the colours.
  std::vector<u32> Light(void (*apply)(u32*, const MATH_tdst_Vector*), const std::vector<MATH_tdst_Vector>& points,
                         const std::vector<MATH_tdst_Vector>& normals, u32 start) {
    std::vector<u32> colors(points.size(), start);
    LIGHT_gpst_CurrentPoints = points.data();
    LIGHT_gl_CurrentPointCount = static_cast<i32>(points.size());
    apply(colors.data(), normals.empty() ? nullptr : normals.data());
    return colors;
  }
};

TEST_F(VertexLighting, DirectionalScalesByTheAxisAndNormal) {
  g_light.ul_Flags = LIGHT_Cul_Directional;
  LIGHT_gul_CurrentColor = 0x00FFFFFFu;
  LIGHT_gst_LightMatrix.J = {0.0f, 0.0f, 1.0f};
  std::vector<MATH_tdst_Vector> points(3, MATH_tdst_Vector{0, 0, 0});
  std::vector<MATH_tdst_Vector> normals = {{0, 0, 1}, {0, 0.6f, 0.8f}, {0, 0, -1}};
  std::vector<u32> c = Light(LIGHT_ApplyDirectional, points, normals, 0x01030507u);
  // k = 1: full colour; RGB saturate and red's carry sets bit 0 of alpha.
  EXPECT_EQ(c[0], 0x01FFFFFFu);
  // k = 0.8: F = 205, terms 0x80 0x40 0x08 = 7F + 3F + 07 = C5; the sum
  // 0x01030507 + 0x00C5C5C5 drops both low bits.
  EXPECT_EQ(c[1], 0x00C6C8CAu);
  // k below 0 becomes 0: still added, which clears each channel's low bit.
  EXPECT_EQ(c[2], 0x00020406u);
}

TEST_F(VertexLighting, DirectionalWithoutNormalsAndNegative) {
  LIGHT_gul_CurrentColor = 0x00808080u;
  std::vector<MATH_tdst_Vector> points(2, MATH_tdst_Vector{0, 0, 0});
  std::vector<MATH_tdst_Vector> normals = {{0, 0, -1}, {0, 0, -1}};
  g_light.ul_Flags = LIGHT_Cul_Directional | LIGHT_Cul_NoNormals;
  EXPECT_EQ(Light(LIGHT_ApplyDirectional, points, normals, 0x00000000u)[1], 0x00808080u);
  g_light.ul_Flags = LIGHT_Cul_Directional | LIGHT_Cul_NoNormals | LIGHT_Cul_Negative;
  EXPECT_EQ(Light(LIGHT_ApplyDirectional, points, normals, 0xFFFFFFFFu)[0], 0xFF7F7F7Fu);
  g_light.ul_Flags = LIGHT_Cul_Directional | LIGHT_Cul_Negative;
  LIGHT_gst_LightMatrix.J = {0.0f, 0.0f, -1.0f};
  EXPECT_EQ(Light(LIGHT_ApplyDirectional, points, normals, 0xFFFFFFFFu)[0], 0xFF7F7F7Fu);
}

TEST_F(VertexLighting, PointWithoutNormalsFadesFromNearToFar) {
  // Identity inverse matrix: scale (1 + 1 + 1) x 0.333 = 0.999, so near and
  // far are 1.998 and 5.994.
  g_light.ul_Flags = LIGHT_Cul_Point | LIGHT_Cul_NoNormals;
  const float kNear = (1.0f + 1.0f + 1.0f) * 0.333f * 2.0f;
  g_light.f_Near = 2.0f;
  g_light.f_Far = 6.0f;
  LIGHT_gul_CurrentColor = 0x00FF8040u;
  std::vector<MATH_tdst_Vector> points = {{1, 0, 0}, {0, 0, 5.0f}, {5.9f, 0, 0}, {7, 0, 0}, {0, -kNear, 0}};
  std::vector<u32> c = Light(LIGHT_ApplyPoint, points, {}, 0x01010101u);
  EXPECT_EQ(c[0], 0x00FE8040u);  // within near: full colour (0x01010101 + 0x00FF8040, low bits lost)
  // (5.994 - 5) / 3.996 = 0.249: F = 64, (C >> 2) & 3F = 0x003F2010.
  EXPECT_EQ(c[1], 0x003E2010u);
  // Near far: a factor below the scale's steps, still summed (low bits cleared).
  EXPECT_EQ(c[2], 0x00000000u);
  EXPECT_EQ(c[3], 0x01010101u);  // beyond far: untouched
  EXPECT_EQ(c[4], 0x00FE8040u);  // exactly within the scaled near: full factor
}

TEST_F(VertexLighting, PointWithNormals) {
  g_light.ul_Flags = LIGHT_Cul_Point;
  g_light.f_Near = 2.0f;
  g_light.f_Far = 7.0f;  // scaled: 1.998 and 6.993
  LIGHT_gul_CurrentColor = 0x00FFFFFFu;
  std::vector<MATH_tdst_Vector> points = {{0, 0, -1}, {0, 0, -1}, {0, 0, -4}, {0, 0, -8}};
  std::vector<MATH_tdst_Vector> normals = {{0, 0, 1}, {0, 0, -1}, {0, 0, 1}, {0, 0, 1}};
  std::vector<u32> c = Light(LIGHT_ApplyPoint, points, normals, 0u);
  EXPECT_EQ(c[0], 0x00FEFEFEu);  // facing, within near: full colour
  EXPECT_EQ(c[1], 0x00000000u);  // facing away: untouched
  // k = 4 x (48.902 - 16) / 44.910 x (1 / 4) = 0.733: F = 188, 7F + 1F + 0F + 07 = B4.
  EXPECT_EQ(c[2], 0x00B4B4B4u);
  EXPECT_EQ(c[3], 0x00000000u);  // beyond far
}

TEST_F(VertexLighting, PointOnceAtTheObjectOrigin) {
  g_light.ul_Flags = LIGHT_Cul_Point | LIGHT_Cul_OncePerObject;
  g_light.f_Near = 2.0f;
  g_light.f_Far = 7.0f;
  LIGHT_gul_CurrentColor = 0x00FFFFFFu;
  LIGHT_gst_LightMatrix.T = {0.0f, 0.0f, 3.0f};
  // The same factor for every point, whatever its position.
  std::vector<MATH_tdst_Vector> points = {{0, 0, 0}, {50, 0, 0}, {0, 0, 0}, {0, 0, 0}};
  std::vector<MATH_tdst_Vector> normals = {{0, 0, 1}, {0, 0, 1}, {0, 0.6f, 0.8f}, {1, 0, 0}};
  std::vector<u32> c = Light(LIGHT_ApplyPoint, points, normals, 0x00010101u);
  // k0 = (48.902 - 9) / 44.910 = 0.888: F = 227, 7F + 3F + 1F = DD.
  EXPECT_EQ(c[0], 0x00DCDCDCu);
  EXPECT_EQ(c[1], 0x00DCDCDCu);
  // x 0.8 = 0.711: F = 182, 7F + 1F + 0F = AD.
  EXPECT_EQ(c[2], 0x00ACACACu);
  EXPECT_EQ(c[3], 0x00010101u);  // not facing: untouched
  // A light farther than far lights nothing.
  LIGHT_gst_LightMatrix.T = {0.0f, 0.0f, 8.0f};
  EXPECT_EQ(Light(LIGHT_ApplyPoint, points, normals, 0x00010101u)[0], 0x00010101u);
}

TEST_F(VertexLighting, NegativePointSubtracts) {
  g_light.ul_Flags = LIGHT_Cul_Point | LIGHT_Cul_Negative;
  g_light.f_Near = 2.0f;
  g_light.f_Far = 7.0f;
  LIGHT_gul_CurrentColor = 0x00808080u;
  std::vector<MATH_tdst_Vector> points = {{0, 0, -1}, {0, 0, -1}, {0, 0, -9}};
  std::vector<MATH_tdst_Vector> normals = {{0, 0, 1}, {0, 0, -1}, {0, 0, 1}};
  std::vector<u32> c = Light(LIGHT_ApplyPoint, points, normals, 0xFFFFFFFFu);
  EXPECT_EQ(c[0], 0xFF7F7F7Fu);
  EXPECT_EQ(c[1], 0xFFFFFFFFu);
  EXPECT_EQ(c[2], 0xFFFFFFFFu);
  g_light.ul_Flags = LIGHT_Cul_Point | LIGHT_Cul_Negative | LIGHT_Cul_NoNormals;
  EXPECT_EQ(Light(LIGHT_ApplyPoint, points, {}, 0xFFFFFFFFu)[1], 0xFF7F7F7Fu);
}

TEST_F(VertexLighting, SpotReachesTheConeInFront) {
  g_light.ul_Flags = LIGHT_Cul_Spot | LIGHT_Cul_NoNormals;
  g_light.f_Near = 0.0f;
  g_light.f_Far = 8.0f;
  g_light.f_Inner = 0.1f;
  g_light.f_Outer = 0.4f;
  LIGHT_gul_CurrentColor = 0x00FFFFFFu;
  LIGHT_gst_LightMatrix.J = {0.0f, 0.0f, 1.0f};  // shines toward -z
  std::vector<MATH_tdst_Vector> points = {
      {0, 0, -4},      // on the axis: 1 - 16 / 64 = 0.75
      {0, 0, 4},       // behind the light
      {0, 0, -9},      // beyond far
      {1, 0, -1},      // outside the outer cone
      {0, 0, -8},      // at far: factor 0, still summed
      {0.18f, 0, -1.0f},  // between the cones
  };
  std::vector<u32> c = Light(LIGHT_ApplySpot, points, {}, 0x00010101u);
  EXPECT_EQ(c[0], 0x00BEBEBEu);  // 7F + 3F
  EXPECT_EQ(c[1], 0x00010101u);
  EXPECT_EQ(c[2], 0x00010101u);
  EXPECT_EQ(c[3], 0x00010101u);
  EXPECT_EQ(c[4], 0x00000000u);
  // sin = 0.177, sI = table[16] = 0.0980, sO = table[65] = 0.3883:
  // (0.3883 - 0.177) / 0.2903 x (1 - 1.03 / 64) = 0.716: F = 183, 7F + 1F + 0F = AD.
  EXPECT_EQ(c[5], 0x00ACACACu);
}

TEST_F(VertexLighting, SpotWithNormalsAndEqualAngles) {
  g_light.ul_Flags = LIGHT_Cul_Spot;
  g_light.f_Near = 0.0f;
  g_light.f_Far = 8.0f;
  g_light.f_Inner = 0.2f;
  g_light.f_Outer = 0.2f;  // rc = 0
  LIGHT_gul_CurrentColor = 0x00FFFFFFu;
  LIGHT_gst_LightMatrix.J = {0.0f, 0.0f, 1.0f};
  std::vector<MATH_tdst_Vector> points = {{0, 0, -4}, {0, 0, -4}, {0.5f, 0, -2}};
  std::vector<MATH_tdst_Vector> normals = {{0, 0, 1}, {0, 0, -1}, {0, 0, 1}};
  std::vector<u32> c = Light(LIGHT_ApplySpot, points, normals, 0u);
  EXPECT_EQ(c[0], 0x00BEBEBEu);  // nd / |d| = 1, x 0.75
  EXPECT_EQ(c[1], 0x00000000u);  // facing away
  EXPECT_EQ(c[2], 0x00000000u);  // sine 0.24 beyond the equal angles: nothing
  g_light.ul_Flags = LIGHT_Cul_Spot | LIGHT_Cul_Negative;
  EXPECT_EQ(Light(LIGHT_ApplySpot, points, normals, 0xFFFFFFFFu)[0], 0xFF414141u);
}

}  // namespace

}  // namespace vertex_lighting_test
