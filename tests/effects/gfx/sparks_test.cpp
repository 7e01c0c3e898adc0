// Spark slivers (type 10): adds and per-spark setters through the manager,
// and the one-pass draw that moves and removes them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "effects/gfx/gfx_sparks.h"
#include "particle_fixture.h"

namespace sparks_test {

using namespace particle_test;

class Sparks : public ParticleTest {
 protected:
  GFX_tdst_Sparks* S(u16 key) { return Data<GFX_tdst_Sparks>(key); }
  // Adds a spark and sets it up.
  void Add(u16 key, MATH_tdst_Vector pos, MATH_tdst_Vector speed, float life, u32 color = 0xFFFFFFFF) {
    SetI(key, 10102, 0);
    SetV(key, 10200, pos.x, pos.y, pos.z);
    SetV(key, 10201, speed.x, speed.y, speed.z);
    SetF(key, 10000, life);
    SetF(key, 10001, 1.0f);
    SetF(key, 10002, 1.0f);
    SetF(key, 10003, 0.1f);
    SetI(key, 10103, static_cast<i32>(color));
  }
};

TEST_F(Sparks, SettersActOnTheLastSparkOnly) {
  const u16 key = Make(10);
  GFX_tdst_Sparks* s = S(key);
  // An empty list ignores them all.
  SetF(key, 10000, 5.0f);
  SetV(key, 10200, 1, 2, 3);
  SetI(key, 10103, 7);
  EXPECT_EQ(s->dst_Sparks, nullptr);
  SetI(key, 10100, 3);
  EXPECT_EQ(GFX_GetIntParam(list_, key, 10100), 3);
  SetI(key, 10101, 8);
  EXPECT_EQ(s->l_Reserved, 8);
  Add(key, {1, 2, 3}, {4, 5, 6}, 2.0f, 0x11223344);
  Add(key, {7, 8, 9}, {0, 0, 1}, 3.0f, 0x55667788);
  ASSERT_EQ(s->l_NbSparks, 2);
  const GFX_tdst_Spark& a = s->dst_Sparks[0];
  const GFX_tdst_Spark& b = s->dst_Sparks[1];
  EXPECT_TRUE(Near(a.st_Pos, {1, 2, 3}));
  EXPECT_TRUE(Near(a.st_Speed, {4, 5, 6}));
  EXPECT_EQ(a.f_Life, 2.0f);
  EXPECT_EQ(a.ul_Color, 0x11223344u);
  EXPECT_TRUE(Near(b.st_Pos, {7, 8, 9}));
  EXPECT_EQ(b.f_Life, 3.0f);
  EXPECT_EQ(b.f_Width, 0.1f);
  EXPECT_EQ(b.ul_Color, 0x55667788u);
  EXPECT_EQ(GFX_GetFloatParam(list_, key, 10000), 0.0f);
  EXPECT_EQ(GFX_GetVectorParam(list_, key, 10200), nullptr);
}

TEST_F(Sparks, AddsStopAtTheCapacityMadeAtTheFirstAdd) {
  const u16 key = Make(10);
  GFX_tdst_Sparks* s = S(key);
  // No maximum: nothing.
  SetI(key, 10102, 0);
  EXPECT_EQ(s->l_NbSparks, 0);
  EXPECT_EQ(s->dst_Sparks, nullptr);
  SetI(key, 10100, 2);
  SetI(key, 10102, 0);
  // The array is zeroed: a first spark holds nothing from before.
  const GFX_tdst_Spark zero{};
  EXPECT_EQ(std::memcmp(&s->dst_Sparks[0], &zero, sizeof zero), 0);
  EXPECT_EQ(std::memcmp(&s->dst_Sparks[1], &zero, sizeof zero), 0);
  SetI(key, 10102, 0);
  EXPECT_EQ(s->l_NbSparks, 2);
  // Full: the add restarts the last spark and keeps its values.
  SetF(key, 10000, 4.0f);
  s->dst_Sparks[1].f_Age = 1.5f;
  SetI(key, 10102, 0);
  EXPECT_EQ(s->l_NbSparks, 2);
  EXPECT_EQ(s->dst_Sparks[1].f_Age, 0.0f);
  EXPECT_EQ(s->dst_Sparks[1].f_Life, 4.0f);
  // A maximum raised later does not let adds run past the array.
  SetI(key, 10100, 50);
  for (int i = 0; i < 5; ++i) SetI(key, 10102, 0);
  EXPECT_EQ(s->l_NbSparks, 2);
  EXPECT_EQ(s->l_NbAllocated, 2);
}

TEST_F(Sparks, SliverAlongTheFlightAndItsMotion) {
  const u16 key = Make(10);
  SetI(key, 10100, 4);
  Add(key, {0, 0, 0}, {2, 0, 0}, 10.0f, 0xFF00FF00);
  owner_->uc_Fade = 0;  // sparks draw all the same
  dd_->ul_CurrentDrawMask = 0x77;
  const auto draws = Frame(0.5f);
  ASSERT_EQ(draws.size(), 1u);
  const Drawn& d = draws[0];
  // Moved first (to x = 1), then D = 1 unit backwards, W = 0.1 of it sideways.
  ASSERT_EQ(d.points.size(), 3u);
  EXPECT_TRUE(Near(d.points[0], {1.5f, 0.1f, 0}));
  EXPECT_TRUE(Near(d.points[1], {0.5f, 0.1f, 0}));
  EXPECT_TRUE(Near(d.points[2], {0.5f, 0.0f, 0}));
  EXPECT_EQ(d.colors, (std::vector<u32>{0xFF00FF00, 0xFF00FF00, 0xFF00FF00}));
  EXPECT_EQ(d.tris, (std::vector<std::array<int, 6>>{{0, 1, 2, 0, 1, 2}}));
  EXPECT_EQ(d.uvs, (std::vector<std::array<float, 2>>{{0, 0}, {1, 0}, {1, 1}}));
  EXPECT_EQ(d.material, 0);
  EXPECT_EQ(d.drawMask, 0x923u);  // only 0x800 added
  EXPECT_EQ(dd_->ul_CurrentDrawMask, 0x77u);
  EXPECT_NEAR(S(key)->dst_Sparks[0].f_Age, 0.5f, 1e-6f);
  // Without a velocity there is no direction: all points at the spark.
  Add(key, {3, 4, 5}, {0, 0, 0}, 10.0f);
  const auto still = Frame(0.1f);
  ASSERT_EQ(still.size(), 1u);
  for (int i = 3; i < 6; ++i) EXPECT_TRUE(Near(still[0].points[i], {3, 4, 5})) << i;
}

TEST_F(Sparks, ColourReachesZeroOnlyFromTheBlendThreshold) {
  struct Case {
    float f;
    bool zero;
  };
  const Case cases[] = {{0.0f, false}, {0.5f, false}, {0.97f, false}, {0.98f, true}, {0.99f, true}};
  for (const Case& c : cases) {
    const u16 key = Make(10);
    SetI(key, 10100, 1);
    Add(key, {0, 0, 0}, {1, 0, 0}, 100.0f);
    S(key)->dst_Sparks[0].f_Age = c.f * 100.0f;
    const auto draws = Frame(0.001f);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].colors[0] == 0, c.zero) << c.f;
    GFX_DestroyList(&list_);
  }
}

TEST_F(Sparks, DyingSparksAreDrawnOnceAndTheLastFillsTheHole) {
  const u16 key = Make(10);
  SetI(key, 10100, 3);
  Add(key, {0, 0, 0}, {1, 0, 0}, 10.0f, 0xFF000001);
  Add(key, {0, 0, 0}, {1, 0, 0}, 0.0f, 0xFF000002);  // life 0: one frame
  Add(key, {5, 0, 0}, {0, 1, 0}, 10.0f, 0xFF000003);
  const auto draws = Frame(0.1f);
  ASSERT_EQ(draws.size(), 1u);
  // Three triangles: the second shows its birth colour in its one frame.
  EXPECT_EQ(draws[0].colors, (std::vector<u32>{0xFF000001, 0xFF000001, 0xFF000001, 0xFF000002, 0xFF000002,
                                               0xFF000002, 0xFF000003, 0xFF000003, 0xFF000003}));
  EXPECT_EQ(draws[0].tris,
            (std::vector<std::array<int, 6>>{{0, 1, 2, 0, 1, 2}, {3, 4, 5, 0, 1, 2}, {6, 7, 8, 0, 1, 2}}));
  GFX_tdst_Sparks* s = S(key);
  ASSERT_EQ(s->l_NbSparks, 2);
  // The last spark took the hole and was moved exactly once.
  EXPECT_EQ(s->dst_Sparks[1].ul_Color, 0xFF000003u);
  EXPECT_TRUE(Near(s->dst_Sparks[1].st_Pos, {5, 0.1f, 0}));
  // An empty list draws nothing and stays.
  s->dst_Sparks[0].f_Life = 0.0f;
  s->dst_Sparks[1].f_Life = 0.0f;
  EXPECT_EQ(Frame(0.1f).size(), 1u);
  EXPECT_EQ(s->l_NbSparks, 0);
  EXPECT_TRUE(Frame(0.1f).empty());
  EXPECT_NE(Effect(key), nullptr);
  // Emptied, the list takes no setting either.
  const GFX_tdst_Spark first = s->dst_Sparks[0];
  SetF(key, 10000, 7.0f);
  SetV(key, 10200, 7, 7, 7);
  SetI(key, 10103, 7);
  EXPECT_EQ(std::memcmp(&first, &s->dst_Sparks[0], sizeof first), 0);
}

}  // namespace sparks_test
