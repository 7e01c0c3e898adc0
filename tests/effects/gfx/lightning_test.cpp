// Lightning bolts (type 2) drawn by the world pass with the camera at the
// origin looking along +y: the rounding of the point count and the array's
// resizes, the growth and the vanishing along the line, the skipped update
// of a bolt out of view, the two texture mappings and the transparent ends.
#include <cmath>

#include "effects/gfx/gfx_lightning.h"
#include "light_fixture.h"

namespace lightning_test {

using namespace light_test;

namespace {

class Lightning : public LightTest {
 protected:
  // A straight bolt across the view, 20 ahead.
  u16 MakeBolt(i32 points, float amplitude) {
    const u16 k = Make(2);
    SetV(k, 2200, -5, 20, 0);
    SetV(k, 2201, 5, 20, 0);
    SetI(k, 2100, points);
    SetF(k, 2001, amplitude);
    return k;
  }
  GFX_tdst_Lightning* Bolt(u16 k) { return Data<GFX_tdst_Lightning>(k); }
};

MATH_tdst_Vector Mid(const Drawn& d, int centre) {
  const MATH_tdst_Vector& a = d.points[2 * centre];
  const MATH_tdst_Vector& b = d.points[2 * centre + 1];
  return {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
}

TEST_F(Lightning, DefaultsThroughTheManager) {
  const u16 k = Make(2);
  EXPECT_TRUE(Near(*GFX_GetVectorParam(list_, k, 2200), {-10, -10, 3}));
  EXPECT_TRUE(Near(*GFX_GetVectorParam(list_, k, 2201), {10, 10, 3}));
  EXPECT_TRUE(Near(*GFX_GetVectorParam(list_, k, 2202), {0, 0, 1}));
  EXPECT_EQ(GFX_GetFloatParam(list_, k, 2000), 0.1f);
  EXPECT_EQ(GFX_GetFloatParam(list_, k, 2001), 2.0f);
  EXPECT_EQ(GFX_GetFloatParam(list_, k, 2004), 3.4028220e38f);
  EXPECT_EQ(GFX_GetFloatParam(list_, k, 2005), 3.4028220e38f);
  EXPECT_EQ(GFX_GetIntParam(list_, k, 2100), 15);
  EXPECT_EQ(GFX_GetIntParam(list_, k, 2101), 0);
  EXPECT_EQ(GFX_GetIntParam(list_, k, 2102), -1);
  EXPECT_EQ(Bolt(k)->dst_Points, nullptr);
}

TEST_F(Lightning, CountsRoundToTheNearerPowerOfTwoLessOne) {
  const struct {
    i32 wanted, kept;
  } cases[] = {{10, 7}, {12, 15}, {1, 1}, {11, 15}, {2, 3}, {7, 7}, {100, 127}, {0, 0}, {-5, 0}};
  for (const auto& c : cases) {
    const u16 k = MakeBolt(c.wanted, 0.0f);
    const auto d = Frame(0.01f);
    EXPECT_EQ(GFX_GetIntParam(list_, k, 2100), c.kept) << c.wanted;
    EXPECT_EQ(Bolt(k)->l_NbAllocated, c.kept) << c.wanted;
    // Nothing drawn without points; else 2N + 4 vertices, 2N + 2 triangles.
    if (c.kept == 0) {
      EXPECT_TRUE(d.empty()) << c.wanted;
    } else {
      ASSERT_EQ(d.size(), 1u) << c.wanted;
      EXPECT_EQ(d[0].points.size(), 2u * c.kept + 4) << c.wanted;
      EXPECT_EQ(d[0].tris.size(), 2u * c.kept + 2) << c.wanted;
    }
    GFX_Remove(&list_, k);
  }
}

TEST_F(Lightning, ShrinkKeepsEveryStepthPointAndGrowthStartsStraight) {
  const u16 k = MakeBolt(7, 3.0f);
  auto d = Frame(0.01f);
  ASSERT_EQ(d.size(), 1u);
  const Drawn seven = d[0];
  // Without updates the kept points stay where they were: 3 of 7 keeps 1, 3, 5.
  ENG_gb_LoopRunning = 0;
  SetI(k, 2100, 3);
  d = Frame(0.01f);
  ASSERT_EQ(d.size(), 1u);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Near(Mid(d[0], i + 1), Mid(seven, 2 * i + 2), 1e-4f)) << i;
  // Grown again: a straight line at (j + 1) / 8.
  SetI(k, 2100, 7);
  d = Frame(0.01f);
  ASSERT_EQ(d.size(), 1u);
  for (int j = 0; j < 7; ++j)
    EXPECT_TRUE(Near(Mid(d[0], j + 1), {-5 + 10 * (j + 1) / 8.0f, 20, 0}, 1e-4f)) << j;
}

TEST_F(Lightning, DisplacementFollowsTheSeededGenerator) {
  // One point: its angle and radius take their new value at once.
  const u16 k = MakeBolt(1, 2.0f);
  plat::SRand(5);
  const float r1 = particle_test::R01();
  const float r2 = particle_test::R01();
  plat::SRand(5);
  Frame(0.01f);
  const GFX_tdst_BoltPoint& p = Bolt(k)->dst_Points[0];
  const float pi = 6.2831855f / 2;
  EXPECT_FLOAT_EQ(p.f_Angle, -2 * pi + 4 * pi * r1);
  EXPECT_FLOAT_EQ(p.f_Radius, 2.0f * r2);
  EXPECT_FLOAT_EQ(p.f_T, 0.5f);
  // The first level of three moves a quarter of the way per frame.
  const u16 k3 = MakeBolt(7, 2.0f);
  Frame(0.01f);
  const GFX_tdst_BoltPoint before = Bolt(k3)->dst_Points[3];
  plat::SRand(9);
  const float s1 = particle_test::R01();
  const float s2 = particle_test::R01();
  plat::SRand(9);
  particle_test::g_drawn.clear();
  ENG_gf_FrameTime = 0.01f;
  GFX_DrawList(&list_, 0);  // the newer bolt (k3) draws first
  const GFX_tdst_BoltPoint& after = Bolt(k3)->dst_Points[3];
  EXPECT_FLOAT_EQ(after.f_Angle, 0.75f * before.f_Angle + 0.25f * (-2 * pi + 4 * pi * s1));
  EXPECT_FLOAT_EQ(after.f_Radius, 0.75f * before.f_Radius + 0.25f * (2.0f * s2));
}

TEST_F(Lightning, HalfTheBoltShowsHalfwayThroughTheGrowTime) {
  const u16 k = MakeBolt(15, 0.0f);
  SetF(k, 2003, 1.0f);
  const auto d = Frame(0.5f);
  ASSERT_EQ(d.size(), 1u);
  // Quads 0 to 7: up to point 7, in the middle of the line.
  ASSERT_EQ(d[0].tris.size(), 16u);
  float reach = -100;
  for (const auto& t : d[0].tris)
    for (int i = 0; i < 3; ++i) reach = std::fmax(reach, d[0].points[t[i]].x);
  EXPECT_NEAR(reach, 0.0f, 1e-4f);
  // Between two points the next centre is blended towards the growing tip.
  const u16 k2 = MakeBolt(1, 0.0f);
  SetF(k2, 2003, 1.0f);
  GFX_Remove(&list_, k);
  const auto d2 = Frame(0.25f);
  ASSERT_EQ(d2.size(), 1u);
  ASSERT_EQ(d2[0].tris.size(), 2u);
  EXPECT_NEAR(Mid(d2[0], 1).x, -2.5f, 1e-4f);
}

TEST_F(Lightning, VanishesFromTheStartThenEnds) {
  const u16 k = MakeBolt(15, 0.0f);
  SetF(k, 2004, 1.0f);
  SetF(k, 2005, 2.0f);
  auto d = Frame(1.5f);
  ASSERT_EQ(d.size(), 1u);
  // Half gone: quads 7 to 15 remain, starting at the middle.
  ASSERT_EQ(d[0].tris.size(), 18u);
  EXPECT_EQ(d[0].tris[0][0], 14);
  EXPECT_NEAR(Mid(d[0], 7).x, 0.0f, 1e-4f);
  d = Frame(0.6f);
  EXPECT_TRUE(d.empty());
  EXPECT_TRUE(Effect(k)->uw_Flags & GFX_C_Flag_Finished);
  // Type 2 is not removed by itself: kept, undrawn.
  EXPECT_TRUE(Frame(0.1f).empty());
  EXPECT_NE(Effect(k), nullptr);
}

TEST_F(Lightning, OutOfViewSkipsTheUpdateAndTheDraw) {
  dd_->st_Camera.ast_Planes[2] = {1, 0, 0};  // left side plane, inward normal
  const struct {
    MATH_tdst_Vector a, b;
    bool drawn;
  } cases[] = {
      {{-5, -20, 0}, {5, -20, 0}, false},    // behind
      {{-5, 0.005f, 0}, {5, 0.005f, 0}, false},  // closer than 0.01
      {{-9, 20, 0}, {-1, 20, 0}, false},     // both left of the left plane
      {{-9, 20, 0}, {1, 20, 0}, true},       // one end inside
      {{-9, 20, 0}, {0.05f, 30, 0}, true},   // one end just inside
      {{-5, -20, 0}, {5, 20, 0}, true},      // one end in front
  };
  for (const auto& c : cases) {
    const u16 k = Make(2);
    SetV(k, 2200, c.a.x, c.a.y, c.a.z);
    SetV(k, 2201, c.b.x, c.b.y, c.b.z);
    plat::SRand(3);
    const auto d = Frame(0.01f);
    const i32 next = plat::Rand();
    plat::SRand(3);
    const i32 first = plat::Rand();
    EXPECT_EQ(d.size(), c.drawn ? 1u : 0u) << c.a.x << " " << c.a.y;
    // An update draws two numbers per point.
    EXPECT_EQ(next == first, !c.drawn) << c.a.x << " " << c.a.y;
    GFX_Remove(&list_, k);
  }
}

TEST_F(Lightning, TextureMapsOnceAlongOrPerSegment) {
  const u16 k = MakeBolt(3, 0.0f);
  auto d = Frame(0.01f);
  ASSERT_EQ(d.size(), 1u);
  ASSERT_EQ(d[0].uvs.size(), 4u);
  const float corners[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(d[0].uvs[i][0], corners[i][0]) << i;
    EXPECT_EQ(d[0].uvs[i][1], corners[i][1]) << i;
  }
  for (size_t i = 0; i < d[0].tris.size(); i += 2) {
    EXPECT_EQ(d[0].tris[i][3], 2);
    EXPECT_EQ(d[0].tris[i][4], 0);
    EXPECT_EQ(d[0].tris[i][5], 1);
    EXPECT_EQ(d[0].tris[i + 1][3], 1);
    EXPECT_EQ(d[0].tris[i + 1][4], 3);
    EXPECT_EQ(d[0].tris[i + 1][5], 2);
  }
  SetI(k, 2101, 0x2);
  d = Frame(0.01f);
  ASSERT_EQ(d.size(), 1u);
  ASSERT_EQ(d[0].uvs.size(), 10u);
  const float u[5] = {0, 0.25f, 0.5f, 0.75f, 1};
  for (int c = 0; c < 5; ++c) {
    EXPECT_FLOAT_EQ(d[0].uvs[2 * c][0], u[c]) << c;
    EXPECT_EQ(d[0].uvs[2 * c][1], 0.0f);
    EXPECT_FLOAT_EQ(d[0].uvs[2 * c + 1][0], u[c]) << c;
    EXPECT_EQ(d[0].uvs[2 * c + 1][1], 1.0f);
  }
  for (const auto& t : d[0].tris)
    for (int i = 0; i < 3; ++i) EXPECT_EQ(t[i], t[3 + i]);
}

TEST_F(Lightning, EndsAreTransparentAndTheRibbonFacesTheCamera) {
  // A longer bolt first, so that the shared colours hold its colour where
  // the shorter one's ends go.
  const u16 k = MakeBolt(7, 0.0f);
  SetI(k, 2102, static_cast<i32>(0xFF336699u));
  SetF(k, 2000, 0.5f);
  Frame(0.01f);
  SetI(k, 2100, 3);
  const auto d = Frame(0.01f);
  ASSERT_EQ(d.size(), 1u);
  const auto& c = d[0].colors;
  ASSERT_EQ(c.size(), 10u);
  EXPECT_EQ(c[0], 0u);
  EXPECT_EQ(c[1], 0u);
  for (int i = 2; i < 8; ++i) EXPECT_EQ(c[i], 0xFF336699u) << i;
  EXPECT_EQ(c[8], 0u);
  EXPECT_EQ(c[9], 0u);
  // Across the line of sight: the half width lies along z.
  EXPECT_TRUE(Near(d[0].points[0], {-5, 20, 0.5f}) || Near(d[0].points[0], {-5, 20, -0.5f}));
  EXPECT_EQ(d[0].drawMask, (0x123u & ~0x120u) | 0x800u);
}

TEST_F(Lightning, CameraOnTheLineFallsBackToTheBendAxis) {
  const u16 k = Make(2);
  SetV(k, 2200, 0, 10, 0);
  SetV(k, 2201, 0, 30, 0);
  SetV(k, 2202, 0, 0, 2);
  SetI(k, 2100, 1);
  SetF(k, 2001, 0.0f);
  const auto d = Frame(0.01f);
  ASSERT_EQ(d.size(), 1u);
  EXPECT_TRUE(Near(d[0].points[0], {0, 10, 0.2f}));
  EXPECT_TRUE(Near(d[0].points[1], {0, 10, -0.2f}));
}

}  // namespace

}  // namespace lightning_test
