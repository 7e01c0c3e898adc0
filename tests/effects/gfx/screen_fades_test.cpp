// Full-screen fades (types 11 and 25): the envelope of each phase, the
// first frame at t = 0, the end of the envelope, and the script library's
// screen fade made through the manager.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ai/library/ai_gfx.h"
#include "effects/gfx/gfx_overlays.h"
#include "effects/gfx/gfx_sun_rays.h"
#include "engine/world/world.h"
#include "gfx/color/color.h"
#include "overlay_fixture.h"

namespace screen_fades_test {

using namespace overlay_test;

class Fades : public OverlayTest {};

TEST_F(Fades, ColorFadeWithZeroDurationsDrawsColourAOnceThenEnds) {
  const u16 key = Make(11);
  SetI(key, 11100, static_cast<i32>(0xFF102030u));
  SetI(key, 11101, static_cast<i32>(0xFFFFFFFFu));
  EXPECT_EQ(GFX_GetFloatParam(list_, key, 11005), 0.055f);
  auto r = RectFrame(0.1f);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].color, 0xFF102030u);
  EXPECT_EQ(r[0].blend, 0u);
  EXPECT_EQ(r[0].x, 0.0f);
  EXPECT_EQ(r[0].y, 0.0f);
  EXPECT_EQ(r[0].w, 1.0f);
  EXPECT_EQ(r[0].h, 1.0f);
  EXPECT_TRUE(RectFrame(0.1f).empty());
  EXPECT_TRUE(Ended(key));
  Frame(0.1f);
  EXPECT_EQ(Effect(key), nullptr);
}

TEST_F(Fades, ColorFadeBlendsThroughItsFivePhases) {
  const u32 A = 0xFF000000u, Bc = 0xFFC8C8C8u;
  struct Case {
    float t, v;
  };
  // Phases 1, 2, 1, 2, 1 s: 0, ramp up, 1, ramp down, 0.
  const Case cases[] = {{0.0f, 0.0f}, {0.5f, 0.0f}, {1.0f, 0.0f}, {2.0f, 0.5f}, {3.0f, 1.0f}, {3.5f, 1.0f},
                        {4.5f, 0.75f}, {5.5f, 0.25f}, {6.5f, 0.0f}, {7.0f, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    const u16 key = Make(11);
    const float phases[5] = {1, 2, 1, 2, 1};
    for (int i = 0; i < 5; ++i) SetF(key, 11000 + i, phases[i]);
    SetI(key, 11100, static_cast<i32>(A));
    SetI(key, 11101, static_cast<i32>(Bc));
    Data<GFX_tdst_ColorFade>(key)->f_Time = c.t;
    auto r = RectFrame(0.25f);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].color, COLOR_Blend(A, Bc, c.v));
    EXPECT_EQ(Data<GFX_tdst_ColorFade>(key)->f_Time, c.t + 0.25f);
    GFX_Remove(&list_, key);
  }
  // Past the five phases nothing is drawn.
  const u16 key = Make(11);
  for (int i = 0; i < 5; ++i) SetF(key, 11000 + i, 1.0f);
  Data<GFX_tdst_ColorFade>(key)->f_Time = 5.01f;
  EXPECT_TRUE(RectFrame(0.0f).empty());
  EXPECT_TRUE(Ended(key));
}

TEST_F(Fades, AlphaFadeRampsHoldsAndRampsDown) {
  struct Case {
    float in, out;
    std::vector<u32> alphas;  // frames of 0.5 s from t = 0; the envelope then ends
  };
  const Case cases[] = {
      {1.0f, 1.0f, {0, 127, 255, 255, 255, 127}},
      {0.0f, 1.0f, {255, 255, 255, 127}},  // no ramp up: full opacity at once
      // No ramp down: the hold's last instant still shows, then it ends.
      {1.0f, 0.0f, {0, 127, 255, 255, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.in << " " << c.out);
    const u16 key = Make(25);
    SetI(key, 25100, 0x40123456);
    SetF(key, 25000, c.in);
    SetF(key, 25001, 1.0f);
    SetF(key, 25002, c.out);
    for (u32 a : c.alphas) {
      auto r = RectFrame(0.5f);
      ASSERT_EQ(r.size(), 1u);
      EXPECT_EQ(r[0].color, (a << 24) | 0x123456u);
      EXPECT_EQ(r[0].blend, 1u);
      EXPECT_EQ(r[0].w, 1.0f);
      EXPECT_EQ(r[0].h, 1.0f);
      EXPECT_EQ(static_cast<u32>(GFX_GetIntParam(list_, key, 25100)), (a << 24) | 0x123456u);
    }
    EXPECT_TRUE(RectFrame(0.5f).empty());
    EXPECT_TRUE(Ended(key));
    Frame(0.0f);
    EXPECT_EQ(Effect(key), nullptr);
  }
}

// Script values past the int range (and NaN) convert as the processor does
// it, to the lowest int: a fade's alpha byte 0, a grid index that names no
// row, column or size, palette index 0, sun-ray sector 0.
TEST_F(Fades, AnAlphaPastTheIntRangeConvertsToTheLowestInt) {
  const u16 fade = Make(25);
  SetI(fade, 25100, 0x40123456);
  SetF(fade, 25000, 1e-40f);
  SetF(fade, 25001, 1.0f);
  SetF(fade, 25002, 1.0f);
  Data<GFX_tdst_AlphaFade>(fade)->f_Time = -1.0f;  // -1 / 1e-40 x 255: minus infinity
  auto r = RectFrame(0.0f);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].color, 0x00123456u);
}

TEST_F(Fades, GridIndicesPastTheIntRangeNameNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const u16 grid = Make(7);
  GFX_tdst_Grid* g = Data<GFX_tdst_Grid>(grid);
  for (float index : {3e9f, -3e9f, nan}) {
    SetV(grid, 7201, index, 0.5f, 0);
    SetV(grid, 7203, index, 1, 5);
    SetV(grid, 7203, 1, index, 5);
  }
  SetV(grid, 7203, 2, 3, 1);
  SetV(grid, 7203, 2, 3, 1e10f);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(g->af_RowHeight[i], 0.1f) << i;
  u32 sum = 0;
  for (auto& row : g->auc_Cell)
    for (u8 v : row) sum += v;
  EXPECT_EQ(sum, 0u);
}

TEST_F(Fades, SunRayAnglesPastTheIntRangeFallInSectorZero) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const u16 sun = Make(18);
  SetF(sun, 18000, 1e30f);
  SetF(sun, 18005, nan);
  SetI(sun, 18101, 4);
  SetI(sun, 18100, 0);
  const GFX_tdst_SunRays* s = Data<GFX_tdst_SunRays>(sun);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(s->ast_Rays[i].uc_Sector, 0) << i;
    EXPECT_EQ(s->ast_Rays[i].uc_NextSector, 1) << i;
  }
}

TEST_F(Fades, TheScriptScreenFadeIsAnAlphaFadeInTheFixedList) {
  WOR_tdst_World* saved = WOR_gpst_CurrentWorld;
  WOR_tdst_World world{};
  WOR_gpst_CurrentWorld = &world;
  AI_EvalFunc_GFXScreenFade_C(0x00FF0000, 1.0f, 0.0f, 0.0f);
  GFX_tdst_Effect** fixed = &world.pst_GFXFixedList;
  GFX_tdst_Effect* e = GFX_GetEffect(fixed, 1023);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->c_Type, 25);
  g_rects.clear();
  ENG_gf_FrameTime = 0.5f;
  GFX_DrawList(fixed, 0);
  GFX_DrawList(fixed, 0);
  ASSERT_EQ(g_rects.size(), 2u);
  EXPECT_EQ(g_rects[0].color, 0x00FF0000u);
  EXPECT_EQ(g_rects[1].color, 0x7FFF0000u);
  GFX_DestroyList(fixed);
  WOR_gpst_CurrentWorld = saved;
}

}  // namespace screen_fades_test
