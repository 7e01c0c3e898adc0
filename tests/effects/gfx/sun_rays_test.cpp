// Sun rays (type 18) seen from the origin looking along +y: the ray table
// and its regeneration, the occlusion ring with a driver that answers the
// depth request or (as on the PC) does not, the sector intensities and
// their speed, the burst hidden behind the camera, and the ray triangles.
#include <cmath>

#include "effects/gfx/gfx_sun_rays.h"
#include "gfx/color/color.h"
#include "light_fixture.h"

namespace sun_rays_test {

using namespace light_test;

namespace {

class SunRays : public LightTest {
 protected:
  u16 MakeSun(MATH_tdst_Vector pos) {
    const u16 k = Make(18);
    SetV(k, 18200, pos.x, pos.y, pos.z);
    SetI(k, 18102, static_cast<i32>(0xFFFFFFFFu));
    return k;
  }
  GFX_tdst_SunRays* S(u16 k) { return Data<GFX_tdst_SunRays>(k); }
};

TEST_F(SunRays, CreatedWithItsDefaultsAndNoColour) {
  const u16 k = Make(18);
  EXPECT_EQ(Effect(k)->uw_Flags, 1);
  EXPECT_EQ(GFX_GetIntParam(list_, k, 18101), 32);
  EXPECT_EQ(GFX_GetIntParam(list_, k, 18103), 12);
  EXPECT_EQ(GFX_GetIntParam(list_, k, 18102), 0);
  EXPECT_EQ(S(k)->ul_History, 0u);
  // Jitter, lengths and widths of both rays of a pair, ray scale, ring
  // radius, fade time, distance.
  const float defaults[14] = {0.2f, 10, 15, 1, 2, 0.2f, 2, 4, 2, 3, 3, 1, 0.1f, 10};
  for (int i = 0; i < 14; ++i) EXPECT_EQ(GFX_GetFloatParam(list_, k, 18000 + i), defaults[i]) << i;
  for (float i : S(k)->af_Intensity) EXPECT_EQ(i, 0.0f);
  // Without the occlusion test every sector starts lit, but with no colour
  // nothing is drawn until a script sets one.
  SetI(k, 18103, 4);
  SetV(k, 18200, 0, 100, 0);
  for (float& i : S(k)->af_Intensity) i = 1.0f;
  EXPECT_TRUE(Frame(0.05f).empty());
  SetI(k, 18102, static_cast<i32>(0xFFFFFFFFu));
  EXPECT_EQ(Frame(0.05f).size(), 1u);
}

TEST_F(SunRays, RegenerationEvensAndCapsTheCountOrKeepsTheOldTable) {
  const u16 k = Make(18);
  const struct {
    i32 set, kept;
    bool regenerated;
  } cases[] = {{200, 128, true}, {7, 6, true}, {2, 2, true}, {1, 0, false}, {0, 0, false}, {-3, -4, false}};
  for (const auto& c : cases) {
    SetI(k, 18101, 32);
    SetI(k, 18100, 0);
    const GFX_tdst_Ray first = S(k)->ast_Rays[0];
    SetF(k, 18001, 50.0f);
    SetF(k, 18002, 50.0f);
    SetI(k, 18101, c.set);
    SetI(k, 18100, 12345);  // the value is ignored
    EXPECT_EQ(GFX_GetIntParam(list_, k, 18101), c.kept) << c.set;
    EXPECT_EQ(S(k)->ast_Rays[0].f_Length == 50.0f, c.regenerated) << c.set;
    if (!c.regenerated) {
      EXPECT_EQ(S(k)->ast_Rays[0].f_Length, first.f_Length) << c.set;
    }
    SetF(k, 18001, 10.0f);
    SetF(k, 18002, 15.0f);
  }
  EXPECT_EQ(GFX_GetIntParam(list_, k, 18100), 0);
}

TEST_F(SunRays, PairsShareTheirBaseAngle) {
  const u16 k = Make(18);
  SetF(k, 18000, 0.0f);
  SetF(k, 18005, 0.0f);
  SetI(k, 18101, 8);
  SetI(k, 18100, 0);
  for (int p = 0; p < 4; ++p) {
    const GFX_tdst_Ray& a = S(k)->ast_Rays[2 * p];
    const GFX_tdst_Ray& b = S(k)->ast_Rays[2 * p + 1];
    EXPECT_EQ(a.f_Cos, b.f_Cos) << p;
    EXPECT_EQ(a.f_Sin, b.f_Sin) << p;
    // Four pairs a quarter turn apart: sectors 0, 2, 4, 6.
    EXPECT_EQ(a.uc_Sector, 2 * p) << p;
    EXPECT_EQ(a.uc_NextSector, (2 * p + 1) & 7) << p;
    EXPECT_NEAR(a.f_Frac, 0.0f, 1e-5f) << p;
    // The families keep their own ranges.
    EXPECT_GE(a.f_Length, 10.0f);
    EXPECT_LE(b.f_Length, 4.0f);
  }
  EXPECT_NEAR(S(k)->ast_Rays[2].f_Cos, 0.0f, 1e-6f);
  EXPECT_NEAR(S(k)->ast_Rays[2].f_Sin, 1.0f, 1e-6f);
  // With jitter, the draws go angle, length, width per ray: a negative
  // angle wraps to the last sector.
  SetF(k, 18000, 0.5f);
  plat::SRand(1);
  const float r = particle_test::R01();
  plat::SRand(1);
  SetI(k, 18100, 0);
  const float angle = -0.5f + 1.0f * r;
  const GFX_tdst_Ray& a = S(k)->ast_Rays[0];
  EXPECT_EQ(a.uc_Sector, angle < 0 ? 7 : 0);
}

TEST_F(SunRays, WithoutADepthAnswerEverySampleIsOccluded) {
  const u16 k = MakeSun({0, 100, 0});
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Frame(0.05f).empty());
  EXPECT_EQ(S(k)->ul_History & 0x1FFu, 0x1FFu);
  EXPECT_EQ(DepthRequests(), 3 * 9);
  for (float i : S(k)->af_Intensity) EXPECT_EQ(i, 0.0f);
}

TEST_F(SunRays, AnsweredDepthLightsEverySector) {
  AnswerDepth(1000.0f);
  const u16 k = MakeSun({0, 100, 0});
  // Still centre: K = fade time / frame time = 0.1 / 0.05.
  auto d = Frame(0.05f);
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(S(k)->ul_History & 0x1FFu, 0u);
  for (float i : S(k)->af_Intensity) EXPECT_FLOAT_EQ(i, 0.5f);
  d = Frame(0.05f);
  for (float i : S(k)->af_Intensity) EXPECT_FLOAT_EQ(i, 0.75f);
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].tris.size(), 32u);
  EXPECT_EQ(d[0].points.size(), 96u);
  EXPECT_EQ(d[0].drawMask, (0x123u & ~0x01000120u) | 0x800u);
  EXPECT_EQ(g_sortLists[0], &GDI_gast_DisplayLists[1]);
  // The history keeps last frame's bits in its upper half.
  S(k)->ul_History = 0x1FF;
  Frame(0.05f);
  EXPECT_EQ(S(k)->ul_History, 0x01FF0000u);
}

float LeftOfCentre(const MATH_tdst_Vector& s) { return s.x < 321.0f ? 1000.0f : 0.0f; }

TEST_F(SunRays, PartlyOccludedCentreFadesByItsMotion) {
  // Ring samples 0, 1 and 7 lie right of the centre, occluded: targets
  // 0, 0.25, 0.75, 1, 1, 1, 0.75, 0.25 (the centre is visible).
  const float targets[8] = {0, 0.25f, 0.75f, 1, 1, 1, 0.75f, 0.25f};
  const struct {
    float move;  // per frame along the line of sight (the samples stay)
    float K;
  } cases[] = {{0.0f, 2.0f}, {0.5f, 2.0f}, {0.25f, 4.0f}, {0.1f, 10.0f}};
  for (const auto& c : cases) {
    AnswerDepth(0.0f);
    g_depthAt = LeftOfCentre;
    const u16 k = MakeSun({0, 100, 0});
    S(k)->st_LastPos = {0, 100 - c.move, 0};
    Frame(0.05f);
    EXPECT_EQ(S(k)->ul_History & 0x1FFu, 0x83u) << c.move;
    for (int s = 0; s < 8; ++s) EXPECT_NEAR(S(k)->af_Intensity[s], targets[s] / c.K, 1e-4f) << c.move << " " << s;
    GFX_Remove(&list_, k);
  }
  // An occluded centre halves the targets.
  AnswerDepth(0.0f);
  g_depthAt = [](const MATH_tdst_Vector& s) { return s.x < 319.0f ? 1000.0f : 0.0f; };
  const u16 k = MakeSun({0, 100, 0});
  S(k)->st_LastPos = S(k)->st_Pos;
  Frame(0.05f);
  EXPECT_EQ(S(k)->ul_History & 0x1FFu, 0x1C7u);
  EXPECT_FLOAT_EQ(S(k)->af_Intensity[4], 0.5f * 1.0f / 2.0f);
}

TEST_F(SunRays, CentreBehindTheCameraHidesTheBurstAndKeepsTheIntensities) {
  AnswerDepth(1000.0f);
  const u16 k = MakeSun({0, 100, 0});
  Frame(0.05f);
  Frame(0.05f);
  float kept[8];
  for (int s = 0; s < 8; ++s) kept[s] = S(k)->af_Intensity[s];
  SetV(k, 18200, 0, -100, 0);
  EXPECT_TRUE(Frame(0.05f).empty());
  EXPECT_TRUE(S(k)->ul_Flags & GFX_Cul_Sun_Behind);
  for (int s = 0; s < 8; ++s) EXPECT_EQ(S(k)->af_Intensity[s], kept[s]);
  // In front again: on from where they were; every ring sample is visible,
  // so the fade time sets the pace, not the move.
  SetV(k, 18200, 0, 100, 0);
  EXPECT_EQ(Frame(0.05f).size(), 1u);
  EXPECT_FLOAT_EQ(S(k)->af_Intensity[0], kept[0] + (1.0f - kept[0]) / 2.0f);
}

TEST_F(SunRays, HiddenTreatsEverySampleAsOccluded) {
  AnswerDepth(1000.0f);
  const u16 k = MakeSun({0, 100, 0});
  Frame(0.05f);
  SetI(k, 18104, 1);
  g_requests.clear();
  Frame(0.05f);
  EXPECT_EQ(DepthRequests(), 0);
  EXPECT_EQ(S(k)->ul_History & 0x1FFu, 0x1FFu);
  // All set: the fade time decides, towards 0.
  for (float i : S(k)->af_Intensity) EXPECT_FLOAT_EQ(i, 0.25f);
}

TEST_F(SunRays, ZeroFadeTimeTakesTheTargetsAtOnce) {
  AnswerDepth(1000.0f);
  const u16 k = MakeSun({0, 100, 0});
  SetF(k, 18012, 0.0f);
  for (float dt : {0.05f, 0.0f}) {
    Frame(dt);
    for (float i : S(k)->af_Intensity) EXPECT_EQ(i, 1.0f) << dt;
  }
}

TEST_F(SunRays, RaysAreTrianglesInTheCameraPlane) {
  AnswerDepth(1000.0f);
  const u16 k = MakeSun({0, 100, 0});
  SetF(k, 18000, 0.0f);
  SetF(k, 18005, 0.0f);
  SetF(k, 18001, 2.0f);
  SetF(k, 18002, 2.0f);
  SetF(k, 18003, 0.5f);
  SetF(k, 18004, 0.5f);
  SetI(k, 18101, 2);
  SetI(k, 18100, 0);
  SetF(k, 18012, 0.0f);
  const auto d = Frame(0.05f);
  ASSERT_EQ(d.size(), 1u);
  ASSERT_EQ(d[0].tris.size(), 2u);
  // Ray 0 at angle 0: D = 2 X, W = -0.5 Y with X = (1,0,0), Y = (0,0,1).
  EXPECT_TRUE(Near(d[0].points[0], {-2, 100, 0}));
  EXPECT_TRUE(Near(d[0].points[1], {6, 100, 0.5f}));
  EXPECT_TRUE(Near(d[0].points[2], {6, 100, -0.5f}));
  EXPECT_EQ(d[0].tris[0], (std::array<int, 6>{0, 1, 2, 0, 1, 2}));
  ASSERT_EQ(d[0].uvs.size(), 3u);
  const float uv[3][2] = {{0.5f, 0}, {0, 1}, {1, 1}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(d[0].uvs[i][0], uv[i][0]) << i;
    EXPECT_EQ(d[0].uvs[i][1], uv[i][1]) << i;
  }
  // A sky centre: the distance along the direction from the camera.
  SetI(k, 18103, 0x8);
  const auto sky = Frame(0.05f);
  ASSERT_EQ(sky.size(), 1u);
  EXPECT_TRUE(Near(sky[0].points[0], {-2, 10, 0}));
}

TEST_F(SunRays, DarkSectorsDropTheirRays) {
  AnswerDepth(0.0f);
  // Only the samples left of the centre are lit; the right-hand rays get
  // colour 0 and are left out.
  g_depthAt = [](const MATH_tdst_Vector& s) { return s.x < 318.0f ? 1000.0f : 0.0f; };
  const u16 k = MakeSun({0, 100, 0});
  SetF(k, 18012, 0.0f);
  SetF(k, 18000, 0.0f);
  SetF(k, 18005, 0.0f);
  SetI(k, 18101, 16);
  SetI(k, 18100, 0);
  const auto d = Frame(0.05f);
  ASSERT_EQ(d.size(), 1u);
  u32 lit = 0;
  for (const GFX_tdst_Ray& r : S(k)->ast_Rays) {
    if (&r - S(k)->ast_Rays >= 16) break;
    lit += COLOR_Blend(COLOR_Blend(0, 0xFFFFFFFFu, S(k)->af_Intensity[r.uc_Sector]),
                       COLOR_Blend(0, 0xFFFFFFFFu, S(k)->af_Intensity[r.uc_NextSector]), r.f_Frac) != 0;
  }
  EXPECT_LT(lit, 16u);
  EXPECT_GT(lit, 0u);
  EXPECT_EQ(d[0].tris.size(), lit);
}

}  // namespace

}  // namespace sun_rays_test
