// Beam ribbons (type 1) drawn by the world pass with the camera at the
// origin looking along +y: the side vector that faces the camera, the
// fallback when the camera is on the line, the plain quad and the capped
// ribbon with its fading outer edges and repeating texture.
#include <cmath>

#include "effects/gfx/gfx_beam.h"
#include "light_fixture.h"

namespace beam_test {

using namespace light_test;

namespace {

class Beam : public LightTest {
 protected:
  u16 MakeBeam(MATH_tdst_Vector a, MATH_tdst_Vector b, float width, float cap) {
    const u16 k = Make(1);
    SetV(k, 1200, a.x, a.y, a.z);
    SetV(k, 1201, b.x, b.y, b.z);
    SetF(k, 1000, width);
    SetF(k, 1001, cap);
    return k;
  }
};

float U(const Drawn& d, int i) { return d.uvs[i][0]; }

TEST_F(Beam, CoincidingEndsDrawNothing) {
  for (float cap : {0.0f, 2.0f}) {
    const u16 k = MakeBeam({1, 5, 0}, {1, 5, 0}, 0.5f, cap);
    EXPECT_TRUE(Frame(0.02f).empty()) << cap;
    // -0 and +0 alike.
    SetV(k, 1201, 1, 5, -0.0f);
    SetV(k, 1200, 1, 5, 0.0f);
    EXPECT_TRUE(Frame(0.02f).empty()) << cap;
    GFX_Remove(&list_, k);
  }
}

TEST_F(Beam, EndsTooCloseForTheirDistanceSquaredStayFinite) {
  MakeBeam({1e-30f, 5, 0}, {0, 5, 0}, 0.5f, 0.0f);
  const auto d = Frame(0.02f);
  ASSERT_EQ(d.size(), 1u);
  for (const MATH_tdst_Vector& p : d[0].points) EXPECT_TRUE(MATH_IsFiniteVector(&p));
}

TEST_F(Beam, PlainRibbonFacesTheCamera) {
  MakeBeam({-4, 10, 1}, {4, 10, 1}, 0.5f, 0.0f);
  SetI(GFX_gpst_LastFound->uw_Key, 1100, static_cast<i32>(0x80FF2010u));
  const auto d = Frame(0.02f);
  ASSERT_EQ(d.size(), 1u);
  const Drawn& r = d[0];
  ASSERT_EQ(r.points.size(), 4u);
  // The closest point is (0, 10, 1); D x R = (8,0,0) x (0,10,1) = (0,-8,80).
  const float n = std::sqrt(64.0f + 6400.0f);
  const MATH_tdst_Vector S{0, -8 / n * 0.5f, 80 / n * 0.5f};
  EXPECT_TRUE(Near(r.points[0], {-4 + S.x, 10 + S.y, 1 + S.z}));
  EXPECT_TRUE(Near(r.points[1], {-4 - S.x, 10 - S.y, 1 - S.z}));
  EXPECT_TRUE(Near(r.points[2], {4 - S.x, 10 - S.y, 1 - S.z}));
  EXPECT_TRUE(Near(r.points[3], {4 + S.x, 10 + S.y, 1 + S.z}));
  for (u32 c : r.colors) EXPECT_EQ(c, 0x80FF2010u);
  const float uv[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(r.uvs[i][0], uv[i][0]);
    EXPECT_EQ(r.uvs[i][1], uv[i][1]);
  }
  ASSERT_EQ(r.tris.size(), 2u);
  EXPECT_EQ(r.tris[0], (std::array<int, 6>{0, 1, 2, 0, 1, 2}));
  EXPECT_EQ(r.tris[1], (std::array<int, 6>{2, 3, 0, 2, 3, 0}));
  EXPECT_EQ(r.material, 0);
  EXPECT_EQ(r.drawMask, (0x123u & ~0x120u) | 0x800u);
  // The shared colours are lent to the visual for the draw only.
  EXPECT_EQ(g_vertexColors[0], GFX_gpul_SharedColors);
  EXPECT_EQ(OBJ_pst_GetVisual(GFX_gpst_SharedObject)->pul_VertexColors.get(), nullptr);
}

TEST_F(Beam, CameraOnTheLineUsesTheSideVectorUnnormalised) {
  // Both ends straight ahead: D x R is zero whichever end is closest.
  for (float cap : {0.0f, 1.0f}) {
    const u16 k = MakeBeam({0, 5, 0}, {0, 10, 0}, 0.5f, cap);
    SetV(k, 1202, 0, 0, 2);
    const auto d = Frame(0.02f);
    ASSERT_EQ(d.size(), 1u);
    const Drawn& r = d[0];
    const u32 a = cap > 0 ? 4 : 0;  // the point at st_A + S
    EXPECT_TRUE(Near(r.points[a], {0, 5, 1})) << cap;
    EXPECT_TRUE(Near(r.points[a + 1], {0, 5, -1})) << cap;
    GFX_Remove(&list_, k);
  }
}

TEST_F(Beam, CappedRibbonFadesItsEndsAndRepeatsTheTexture) {
  // L = 20, c = 3: the middle part is 14 long.
  MakeBeam({-10, 10, 0}, {10, 10, 0}, 0.5f, 3.0f);
  SetI(GFX_gpst_LastFound->uw_Key, 1100, static_cast<i32>(0xC0123456u));
  const auto d = Frame(0.02f);
  ASSERT_EQ(d.size(), 1u);
  const Drawn& r = d[0];
  ASSERT_EQ(r.points.size(), 8u);
  ASSERT_EQ(r.uvs.size(), 8u);
  ASSERT_EQ(r.tris.size(), 6u);
  EXPECT_NEAR(r.points[0].x, -7.0f, 1e-5f);
  EXPECT_NEAR(r.points[3].x, 7.0f, 1e-5f);
  EXPECT_NEAR(r.points[4].x, -10.0f, 1e-5f);
  EXPECT_NEAR(r.points[7].x, 10.0f, 1e-5f);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(r.colors[i], 0xC0123456u);
  for (int i = 4; i < 8; ++i) EXPECT_EQ(r.colors[i], 0x00123456u);
  // u runs from -c/10 at A to (L - c)/10 at B.
  EXPECT_FLOAT_EQ(U(r, 4), -0.3f);
  EXPECT_FLOAT_EQ(U(r, 0), 0.0f);
  EXPECT_FLOAT_EQ(U(r, 3), 1.4f);
  EXPECT_FLOAT_EQ(U(r, 7), 1.7f);
  const int tris[6][3] = {{0, 1, 2}, {2, 3, 0}, {4, 5, 1}, {1, 0, 4}, {3, 2, 6}, {6, 7, 3}};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(r.tris[i], (std::array<int, 6>{tris[i][0], tris[i][1], tris[i][2], tris[i][0], tris[i][1], tris[i][2]}));
}

TEST_F(Beam, ShortSegmentCapsMeetAtTheCentre) {
  MakeBeam({-1, 10, 0}, {1, 10, 0}, 0.5f, 5.0f);
  const auto d = Frame(0.02f);
  ASSERT_EQ(d.size(), 1u);
  const Drawn& r = d[0];
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(r.points[i].x, 0.0f, 1e-6f) << i;
  EXPECT_FLOAT_EQ(U(r, 2), 0.0f);
  EXPECT_FLOAT_EQ(U(r, 4), -0.1f);
  EXPECT_FLOAT_EQ(U(r, 7), 0.1f);
}

}  // namespace

}  // namespace beam_test
