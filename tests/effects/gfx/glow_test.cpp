// Glows (type 4) and nine-part halos (type 5) seen by a camera 10 units in
// front of the origin: defaults and parameter ids, the quads and their
// colours, the occlusion test by screen samples with a driver that answers
// the depth request or (as on the PC) does not, the fade, the end-of-frame
// pass and the fade before removal.
#include <string>

#include "effects/gfx/gfx_glow.h"
#include "engine/world/world.h"
#include "platform/debug_output.h"
#include "gfx/color/color.h"
#include "light_fixture.h"

namespace glow_test {

using namespace light_test;

namespace {

class Glow : public LightTest {
 protected:
  void SetUp() override {
    LightTest::SetUp();
    Place({0, -10, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0});
  }
  u16 MakeGlow(i32 type, u32 lowFlags) {
    const u16 k = Make(type);
    SetI(k, 4100, static_cast<i32>(lowFlags));
    return k;
  }
  GFX_tdst_Glow* G(u16 k) { return Data<GFX_tdst_Glow>(k); }
};

TEST_F(Glow, DefaultsStartZeroedWhereNoValueIsGiven) {
  const u16 glow = Make(4);
  const u16 halo = Make(5);
  EXPECT_EQ(G(glow)->ul_Flags, 0x0100000Eu);
  EXPECT_EQ(G(halo)->ul_Flags, 0x0300000Eu);
  for (u16 k : {glow, halo}) {
    EXPECT_EQ(GFX_GetFloatParam(list_, k, 4000), 0.5f);
    EXPECT_EQ(GFX_GetFloatParam(list_, k, 4001), 3.0f);
    EXPECT_EQ(GFX_GetFloatParam(list_, k, 4002), 0.0f);  // the sample spacing
    EXPECT_EQ(GFX_GetIntParam(list_, k, 4101), 0);        // the sub-material
    EXPECT_EQ(G(k)->f_Visibility, 0.0f);
    EXPECT_TRUE(Near(G(k)->st_LastPos, {0, 0, 0}));
    EXPECT_EQ(G(k)->f_Fade, 0.0f);
  }
  EXPECT_EQ(GFX_GetIntParam(list_, glow, 4102), -1);
  EXPECT_EQ(GFX_GetIntParam(list_, glow, 4103), 0);
  // Type 5: the element tables under type 4's numbers.
  const struct {
    i32 id;
    i32 value;
  } ints[] = {{4102, 3}, {4106, 0}, {4110, 4}, {4111, static_cast<i32>(0xFF009999u)}, {4119, static_cast<i32>(0xFF003333u)}};
  for (const auto& c : ints) EXPECT_EQ(GFX_GetIntParam(list_, halo, c.id), c.value) << c.id;
  const float pos[9] = {-0.15f, 0, 0.25f, 0.4f, 0.5f, 0.625f, 0.7f, 0.8f, 1.0f};
  const float size[9] = {0.06f, 0.15f, 0.3f, 0.07f, 0.06f, 0.11f, 0.03f, 0.06f, 0.04f};
  const i32 sub[9] = {3, 2, 1, 3, 0, 4, 4, 4, 4};
  const u32 color[9] = {0xFF009999u, 0xFF006666u, 0xFF005050u, 0xFF005050u, 0xFF005050u,
                        0xFF008080u, 0xFF009999u, 0xFF006666u, 0xFF003333u};
  for (i32 i = 0; i < 9; ++i) {
    EXPECT_EQ(GFX_GetFloatParam(list_, halo, 4003 + i), pos[i]) << i;
    EXPECT_EQ(GFX_GetFloatParam(list_, halo, 4012 + i), size[i]) << i;
    EXPECT_EQ(GFX_GetIntParam(list_, halo, 4102 + i), sub[i]) << i;
    EXPECT_EQ(static_cast<u32>(GFX_GetIntParam(list_, halo, 4111 + i)), color[i]) << i;
  }
  // Type 4 has no element ids.
  EXPECT_EQ(GFX_GetFloatParam(list_, glow, 4012), 0.0f);
  // Type 3 yields no effect.
  EXPECT_EQ(GFX_Create(&list_, 3, owner_), -1);
}

TEST_F(Glow, FlagsIdWritesTheLowSixteenBitsOnly) {
  const u16 k = Make(5);
  G(k)->ul_Flags |= GFX_Cul_Glow_Dying | GFX_Cul_Glow_Occluded;
  SetI(k, 4100, static_cast<i32>(0xFFFF8001u));
  EXPECT_EQ(G(k)->ul_Flags, 0x0F008001u);
  EXPECT_EQ(GFX_GetIntParam(list_, k, 4100), -32767);
}

TEST_F(Glow, NewGlowSnapsToFullIntensityWhenFirstVisible) {
  AnswerDepth(100.0f);
  const u16 k = Make(4);
  SetI(k, 4103, static_cast<i32>(0xFF000000u));
  const auto d = Frame(0.02f);
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(G(k)->f_Fade, 1.0f);
  EXPECT_FALSE(G(k)->ul_Flags & GFX_Cul_Glow_Fading);
  EXPECT_EQ(G(k)->f_Visibility, 1.0f);
  EXPECT_EQ(DepthRequests(), 1);
  // One unit in front of the camera, half size 0.2 x 0.5 / 10.
  const float s = 0.01f;
  EXPECT_TRUE(Near(d[0].points[0], {-s, -9, -s})) << d[0].points[0].x << " " << d[0].points[0].y << " " << d[0].points[0].z;
  EXPECT_TRUE(Near(d[0].points[2], {s, -9, s}));
  for (u32 c : d[0].colors) EXPECT_EQ(c, 0xFFFFFFFFu);
  EXPECT_EQ(d[0].drawMask, (0x123u & ~0x01000120u) | 0x800u);
  EXPECT_EQ(g_sortLists[0], &GDI_gast_DisplayLists[1]);
}

TEST_F(Glow, FastMoveHidesAtOnceUnlessTheCheckIsOff) {
  const struct {
    float move;
    u32 flags;
    bool drawn;
  } cases[] = {{0.5f, 0xE, false}, {0.4f, 0xE, true}, {0.5f, 0x1E, true}};
  for (const auto& c : cases) {
    AnswerDepth(100.0f);
    const u16 k = MakeGlow(4, c.flags);
    ASSERT_EQ(Frame(0.02f).size(), 1u);
    SetV(k, 4200, c.move, 0, 0);
    const auto d = Frame(0.02f);
    EXPECT_EQ(d.size(), c.drawn ? 1u : 0u) << c.move << " " << c.flags;
    if (c.drawn) {
      EXPECT_EQ(G(k)->f_Fade, 1.0f);
    } else {
      EXPECT_LE(G(k)->f_Fade, 0.0f);
    }
    // Still again: visible at full intensity at once.
    EXPECT_EQ(Frame(0.02f).size(), 1u);
    GFX_Remove(&list_, k);
  }
}

TEST_F(Glow, OccludedGlowFadesOverItsFadeTime) {
  AnswerDepth(100.0f);
  const u16 k = MakeGlow(4, 0xE);
  SetI(k, 4102, static_cast<i32>(0xFFFFFFFFu));
  SetI(k, 4103, static_cast<i32>(0xFF000000u));
  SetF(k, 4001, 1.0f);
  ASSERT_EQ(Frame(0.25f).size(), 1u);
  g_depth = 5.0f;  // in front of the glow now
  // First occluded frame: the fade starts from 1; then 1/4 per 0.25 s.
  const float fades[] = {1.0f, 0.75f, 0.5f, 0.25f};
  for (float f : fades) {
    const auto d = Frame(0.25f);
    ASSERT_EQ(d.size(), 1u) << f;
    EXPECT_FLOAT_EQ(G(k)->f_Fade, f);
    EXPECT_EQ(d[0].colors[0], f == 1.0f ? 0xFFFFFFFFu : COLOR_Blend(0xFF000000u, 0xFFFFFFFFu, f));
  }
  EXPECT_TRUE(Frame(0.25f).empty());
  EXPECT_TRUE(Frame(0.25f).empty());
  // Visible again: full at once.
  g_depth = 100.0f;
  EXPECT_EQ(Frame(0.25f).size(), 1u);
  EXPECT_EQ(G(k)->f_Fade, 1.0f);
}

TEST_F(Glow, SizeFollowsTheIntensityWithItsFlag) {
  AnswerDepth(100.0f);
  const u16 k = MakeGlow(4, 0xF);
  SetF(k, 4001, 1.0f);
  auto d = Frame(0.5f);
  ASSERT_EQ(d.size(), 1u);
  EXPECT_NEAR(d[0].points[2].x, 0.01f, 1e-7f);
  g_depth = 1.0f;
  Frame(0.5f);      // occluded: 1
  d = Frame(0.5f);  // 0.5
  ASSERT_EQ(d.size(), 1u);
  EXPECT_NEAR(d[0].points[2].x, 0.005f, 1e-7f);
}

TEST_F(Glow, ZeroFadeTimeHidesOnTheFirstOccludedFrame) {
  AnswerDepth(100.0f);
  const u16 k = MakeGlow(4, 0xE);
  SetF(k, 4001, 0.0f);
  ASSERT_EQ(Frame(0.02f).size(), 1u);
  g_depth = 1.0f;
  for (float dt : {0.02f, 0.0f, 0.02f}) {
    EXPECT_TRUE(Frame(dt).empty()) << dt;
    EXPECT_EQ(G(k)->f_Fade, 0.0f) << dt;
  }
}

TEST_F(Glow, WithoutADepthAnswerEveryOcclusionTestedGlowStaysHidden) {
  // The PC driver leaves the depth request unanswered: the scene depth stays
  // 0 and every sample in front of the camera is occluded.
  const u16 k = MakeGlow(4, 0xE);
  const u16 off = MakeGlow(4, 0x6);
  for (int i = 0; i < 5; ++i) {
    const auto d = Frame(0.1f);
    // Only the glow without the test shows.
    ASSERT_EQ(d.size(), 1u) << i;
    EXPECT_LE(G(k)->f_Fade, 0.0f);
  }
  EXPECT_EQ(G(off)->f_Fade, 1.0f);
  EXPECT_EQ(DepthRequests(), 5);
  EXPECT_EQ(GFX_gf_SceneDepth, 0.0f);
}

float LeftHalf(const MATH_tdst_Vector& s) { return s.x < 320.0f ? 100.0f : 0.0f; }
float AboveMiddle(const MATH_tdst_Vector& s) { return s.y < 240.0f ? 100.0f : 0.0f; }

TEST_F(Glow, SamplePatternsAddTheirShareOfVisibility) {
  const struct {
    u32 flags;
    float (*depthAt)(const MATH_tdst_Vector&);
    float depth;
    float visibility;
    i32 requests;
  } cases[] = {
      {0x10E, nullptr, 100.0f, 1.0f, 4},        // four samples, all visible
      {0x10E, LeftHalf, 0.0f, 0.5f, 4},         // two of four
      {0x10E, AboveMiddle, 0.0f, 0.5f, 4},
      {0x30E, LeftHalf, 0.0f, 3 * 0.1111f, 9},  // nine: the left column
      {0x20E, nullptr, 100.0f, 9 * 0.1111f, 9},
      {0x10E, nullptr, 0.0f, 0.0f, 4},          // none: occluded
  };
  for (const auto& c : cases) {
    AnswerDepth(c.depth);
    g_depthAt = c.depthAt;
    g_requests.clear();
    const u16 k = MakeGlow(4, c.flags);
    SetF(k, 4002, 0.5f);
    const auto d = Frame(0.02f);
    EXPECT_FLOAT_EQ(G(k)->f_Visibility, c.visibility) << c.flags;
    EXPECT_EQ(d.size(), c.visibility > 0 ? 1u : 0u) << c.flags;
    EXPECT_EQ(DepthRequests(), c.requests) << c.flags;
    GFX_Remove(&list_, k);
  }
}

TEST_F(Glow, SamplesOffTheViewportOrBehindTheCameraAreOccluded) {
  AnswerDepth(100.0f);
  // Far to the right of the view: off the screen, no depth read.
  const u16 k = MakeGlow(4, 0x1E);
  SetV(k, 4200, 50, 0, 0);
  EXPECT_TRUE(Frame(0.02f).empty());
  EXPECT_EQ(DepthRequests(), 0);
  // Behind the camera: hidden at once.
  SetV(k, 4200, 0, -20, 0);
  G(k)->f_Fade = 1.0f;
  G(k)->ul_Flags &= ~GFX_Cul_Glow_Fading;
  EXPECT_TRUE(Frame(0.02f).empty());
  EXPECT_LE(G(k)->f_Fade, 0.0f);
  EXPECT_TRUE(G(k)->ul_Flags & GFX_Cul_Glow_Fading);
}

TEST_F(Glow, OwnerRelativePositionAndFadedOwner) {
  AnswerDepth(100.0f);
  OBJ_pst_GetAbsoluteMatrix(owner_)->T = {0, 0, 1};
  const u16 k = MakeGlow(4, 0x1E);
  Effect(k)->uw_Flags |= GFX_Cuw_Glow_OwnerRelative;
  auto d = Frame(0.02f);
  ASSERT_EQ(d.size(), 1u);
  EXPECT_NEAR((d[0].points[0].z + d[0].points[2].z) / 2, 0.1f, 1e-6f);
  owner_->uc_Fade = 0;
  EXPECT_TRUE(Frame(0.02f).empty());
  EXPECT_EQ(G(k)->f_Fade, 0.0f);
  EXPECT_TRUE(G(k)->ul_Flags & GFX_Cul_Glow_Fading);
}

TEST_F(Glow, HaloDrawsNineElementsWithTheirOwnSizeMaterialAndColour) {
  AnswerDepth(100.0f);
  GDI_gpst_CurrentDisplayList = &GDI_gast_DisplayLists[5];
  const u16 k = Make(5);
  SetF(k, 4012 + 2, 2.0f);
  auto d = Frame(0.02f);
  ASSERT_EQ(d.size(), 9u);
  const i32 sub[9] = {3, 2, 1, 3, 0, 4, 4, 4, 4};
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(d[i].material, sub[i]) << i;
    EXPECT_EQ(d[i].colors[0], G(k)->aul_ElemColor[i]) << i;
    EXPECT_EQ(g_sortLists[i], &GDI_gast_DisplayLists[5]) << i;
  }
  EXPECT_NEAR(d[2].points[2].x, 0.01f * 2.0f, 1e-7f);
  EXPECT_NEAR(d[0].points[2].x, 0.01f * 0.06f, 1e-7f);
  // Fading: each colour blended from black.
  g_depth = 1.0f;
  Frame(0.02f);
  d = Frame(0.3f);
  ASSERT_EQ(d.size(), 9u);
  EXPECT_FLOAT_EQ(G(k)->f_Fade, 0.9f);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(d[i].colors[0], COLOR_Blend(0, G(k)->aul_ElemColor[i], 0.9f)) << i;
}

TEST_F(Glow, EndOfFramePassDecidesWhenTheDisplayAsksForIt) {
  dd_->ul_DisplayFlags |= 0x20000000u;
  AnswerDepth(100.0f);
  const u16 k = MakeGlow(4, 0xE);
  // The draw reads the pass's result and sends no request itself.
  EXPECT_EQ(Frame(0.02f).size(), 1u);
  EXPECT_EQ(DepthRequests(), 0);
  g_depth = 1.0f;
  GFX_EndFramePass(list_);
  EXPECT_EQ(DepthRequests(), 1);
  EXPECT_TRUE(G(k)->ul_Flags & GFX_Cul_Glow_Occluded);
  SetF(k, 4001, 0.0f);
  EXPECT_TRUE(Frame(0.02f).empty());
  g_depth = 100.0f;
  GFX_EndFramePass(list_);
  EXPECT_FALSE(G(k)->ul_Flags & GFX_Cul_Glow_Occluded);
  EXPECT_EQ(Frame(0.02f).size(), 1u);
  // Without the occlusion flag, or with a faded owner, the pass tests nothing.
  g_requests.clear();
  owner_->uc_Fade = 0;
  GFX_EndFramePass(list_);
  owner_->uc_Fade = 255;
  SetI(k, 4100, 0x6);
  GFX_EndFramePass(list_);
  EXPECT_EQ(DepthRequests(), 0);
}

TEST_F(Glow, DestroyedGlowFadesOutBeforeItGoes) {
  AnswerDepth(100.0f);
  const u16 k = MakeGlow(4, 0x2E);
  SetF(k, 4001, 0.1f);
  ASSERT_EQ(Frame(0.05f).size(), 1u);
  EXPECT_EQ(GFX_Destroy(&list_, Effect(k)), 1);
  ASSERT_NE(Effect(k), nullptr);
  EXPECT_TRUE(G(k)->ul_Flags & GFX_Cul_Glow_Dying);
  // Visible: it stays.
  EXPECT_EQ(Frame(0.05f).size(), 1u);
  g_depth = 1.0f;
  EXPECT_EQ(Frame(0.05f).size(), 1u);  // fade 1
  EXPECT_EQ(Frame(0.05f).size(), 1u);  // fade 0.5
  EXPECT_TRUE(Frame(0.05f).empty());   // fade 0: removed
  EXPECT_EQ(Effect(k), nullptr);
  EXPECT_EQ(list_, nullptr);
  // A halo, or a glow without the flag, goes at once.
  for (i32 type : {5, 4}) {
    const u16 h = MakeGlow(type, 0xE);
    EXPECT_EQ(GFX_Destroy(&list_, Effect(h)), 0) << type;
    EXPECT_EQ(Effect(h), nullptr) << type;
  }
}

TEST_F(Glow, ExpiredGlowWithFadeFlagFadesInsteadOfGoing) {
  AnswerDepth(1.0f);
  const u16 k = MakeGlow(4, 0x2E);
  SetF(k, 4001, 0.5f);
  Effect(k)->f_LifeTime = 0.01f;
  G(k)->ul_Flags &= ~GFX_Cul_Glow_Fading;
  G(k)->f_Fade = 1.0f;
  EXPECT_EQ(Frame(0.1f).size(), 1u);
  EXPECT_TRUE(G(k)->ul_Flags & GFX_Cul_Glow_Dying);
  // 0.8, 0.6, 0.4, 0.2, then about 0: gone within seven frames.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Frame(0.1f).size(), 1u) << i;
  for (int i = 0; i < 3 && Effect(k); ++i) Frame(0.1f);
  EXPECT_EQ(Effect(k), nullptr);
}

}  // namespace

}  // namespace glow_test

namespace glow_test {

namespace {

// The seams with the graphics core: the PC driver's own request entry (it
// leaves the depth unanswered), and the end of a displayed frame that runs
// the glows' pass over the world's dynamic list.
class GlowSeams : public Glow {};

TEST_F(GlowSeams, PCDriverLeavesTheDepthUnansweredSoGlowsStayHidden) {
  GDI_tdst_DisplayData* pc = GDI_CreateDisplayData();
  ASSERT_EQ(GDI_InstallPCDriver(pc), 1);
  dd_->st_Driver.Request = pc->st_Driver.Request;
  GDI_DestroyDisplayData(pc);
  GDI_gpst_CurrentDisplayData = dd_;
  std::string seen;
  plat::SetDebugSink([&](const char* t) { seen += t; });
  GFX_gf_SceneDepth = 0.0f;
  const u16 k = MakeGlow(4, 0xE);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Frame(0.1f).empty()) << i;
  plat::SetDebugSink({});
  EXPECT_LE(G(k)->f_Fade, 0.0f);
  EXPECT_EQ(GFX_gf_SceneDepth, 0.0f);
  EXPECT_NE(seen.find("Unsupported request id (0x0000001b)"), std::string::npos);
}

TEST_F(GlowSeams, EndOfFrameRunsThePassOnTheWorldsDynamicList) {
  WOR_tdst_World world{};
  dd_->pst_World = &world;
  dd_->st_Driver.Flip = [] {};
  dd_->ul_DisplayFlags |= 0x20000000u;
  const u16 k = MakeGlow(4, 0xE);
  world.pst_GFXList = list_;
  AnswerDepth(1.0f);
  GDI_EndFrame(dd_);
  EXPECT_EQ(DepthRequests(), 1);
  EXPECT_TRUE(G(k)->ul_Flags & GFX_Cul_Glow_Occluded);
  g_depth = 100.0f;
  GDI_EndFrame(dd_);
  EXPECT_FALSE(G(k)->ul_Flags & GFX_Cul_Glow_Occluded);
  // The next draw shows it without a test of its own.
  g_requests.clear();
  EXPECT_EQ(Frame(0.02f).size(), 1u);
  EXPECT_EQ(DepthRequests(), 0);
  world.pst_GFXList = nullptr;
  dd_->pst_World = nullptr;
}

}  // namespace

}  // namespace glow_test
