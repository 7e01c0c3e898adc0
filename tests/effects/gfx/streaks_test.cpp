// Streak particles (type 9): the cone of emission, the motion with its fixed
// sub-steps, the stretch modes and widths, single bursts and fading, and the
// camera-facing ribbons.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "effects/gfx/gfx_streaks.h"
#include "gfx/color/color.h"
#include "particle_fixture.h"

namespace streaks_test {

using namespace particle_test;

// The emission timer starts at 0 and emits once it is negative: a first
// frame this short emits and moves nothing visibly.
constexpr float kFirst = 1e-4f;

class Streaks : public ParticleTest {
 protected:
  GFX_tdst_Streaks* S(u16 key) { return Data<GFX_tdst_Streaks>(key); }
  // An emitter of n particles that leave all at once and fly straight.
  u16 Burst(i32 n) {
    const u16 key = Make(9);
    SetI(key, 9100, n);
    SetF(key, 9008, 0.0f);
    SetF(key, 9003, 1.0f);
    SetV(key, 9202, 0, 0, 0);
    SetF(key, 9005, 10.0f);
    SetF(key, 9006, 10.0f);
    return key;
  }
  // n particles emitted in a first frame, then no more emission.
  GFX_tdst_Streaks* Ready(u16 key) {
    Frame(kFirst);
    SetF(key, 9008, 1000.0f);
    GFX_tdst_Streaks* s = S(key);
    s->f_EmitTimer = 1000.0f;
    return s;
  }
  // Particle 0 put by hand at a place with a velocity.
  static GFX_tdst_Streak& Place(GFX_tdst_Streaks* s, MATH_tdst_Vector pos, MATH_tdst_Vector speed) {
    GFX_tdst_Streak& p = s->dst_Particles[0];
    p.st_Pos = pos;
    p.st_Speed = speed;
    return p;
  }
};

TEST_F(Streaks, DefaultsAreReadableFields) {
  const u16 key = Make(9);
  struct Case {
    i32 id;
    float value;
  };
  const Case floats[] = {{9000, 0.0f}, {9001, 2.0f}, {9002, 4.0f}, {9003, 0.9f}, {9004, 2.0f}, {9005, 1.0f},
                         {9006, 2.0f}, {9007, 1.0f}, {9008, 0.1f}, {9009, 0.0f}, {9010, 0.0f}};
  for (const Case& c : floats) EXPECT_EQ(GFX_GetFloatParam(list_, key, c.id), c.value) << c.id;
  EXPECT_EQ(GFX_GetIntParam(list_, key, 9100), 0);
  EXPECT_EQ(static_cast<u32>(GFX_GetIntParam(list_, key, 9101)), 0xFFFFFFFFu);
  EXPECT_EQ(GFX_GetIntParam(list_, key, 9102), 0);
  EXPECT_TRUE(Near(*GFX_GetVectorParam(list_, key, 9201), {0, 0, 1}));
  EXPECT_TRUE(Near(*GFX_GetVectorParam(list_, key, 9202), {0, 0, -2}));
  // No capacity: nothing drawn, never finished.
  EXPECT_TRUE(Frame(0.1f).empty());
  EXPECT_FALSE(Effect(key)->uw_Flags & GFX_C_Flag_Finished);
}

TEST_F(Streaks, ConeAroundTheAxisFromTheDrawOrder) {
  struct Case {
    MATH_tdst_Vector axis, p1, p2;
  };
  // Along z the cone's first side axis comes from the y fallback.
  // The side axes are unit vectors whatever the axis's length.
  const Case cases[] = {
      {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {0, -1, 0}, {0, 0, 1}}, {{0, 0, 2}, {-1, 0, 0}, {0, 1, 0}}};
  for (const Case& c : cases) {
    const u16 key = Burst(1);
    SetV(key, 9201, c.axis.x, c.axis.y, c.axis.z);
    SetF(key, 9000, 0.8f);
    SetF(key, 9005, 1.0f);
    SetF(key, 9006, 3.0f);
    plat::SRand(1);
    const float theta = -0.8f + 2.0f * 0.8f * R01();
    const float phi = 6.2831855f * R01();
    const float s = 2.0f + 2.0f * R01();
    const float life = 1.0f + 2.0f * R01();
    plat::SRand(1);
    Frame(kFirst);
    const GFX_tdst_Streak& p = S(key)->dst_Particles[0];
    const float a = s * MATH_FastSin(theta) * MATH_FastCos(phi);
    const float b = s * MATH_FastSin(theta) * MATH_FastSin(phi);
    const float z = s * MATH_FastCos(theta);
    const MATH_tdst_Vector want{a * c.p1.x + b * c.p2.x + z * c.axis.x, a * c.p1.y + b * c.p2.y + z * c.axis.y,
                                a * c.p1.z + b * c.p2.z + z * c.axis.z};
    EXPECT_TRUE(Near(p.st_Speed, want)) << c.axis.x;
    EXPECT_NEAR(p.f_Life, life - kFirst, 1e-6f);
    EXPECT_EQ(p.ul_Flags, 0u);
    GFX_DestroyList(&list_);
  }
}

TEST_F(Streaks, ConeAngleZeroLeavesAlongTheAxisScaledByItsLength) {
  const u16 key = Burst(4);
  SetV(key, 9201, 0, 2, 0);
  Frame(kFirst);
  GFX_tdst_Streaks* s = S(key);
  ASSERT_EQ(s->l_NbLive, 4);
  for (i32 i = 0; i < 4; ++i) {
    const MATH_tdst_Vector& v = s->dst_Particles[i].st_Speed;
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.z, 0.0f);
    EXPECT_GE(v.y, 4.0f);
    EXPECT_LE(v.y, 8.0f);
  }
}

TEST_F(Streaks, SegmentOfTheFrameWithSubStepsOnlyForLongFrames) {
  struct Case {
    float frame;
    float start;  // x of the segment's start
  };
  // Under 1/30 s the whole frame is the segment; from 1/30 s on, sixtieths
  // are taken first while at least 1/30 s is left (0.07 s: three).
  const Case cases[] = {{0.03f, 0.0f}, {0.05f, 1.0f / 60.0f}, {0.07f, 3.0f / 60.0f}};
  for (const Case& c : cases) {
    const u16 key = Burst(1);
    SetI(key, 9102, 3);  // stretch mode 3: the segment as it is
    Place(Ready(key), {0, 5, 0}, {1, 0, 0});
    const auto draws = Frame(c.frame);
    ASSERT_EQ(draws.size(), 1u);
    // Ribbon points: 0 start + side, 1 end + side, 2 end - side, 3 start - side.
    const Drawn& d = draws[0];
    EXPECT_NEAR((d.points[0].x + d.points[3].x) / 2, c.start, 1e-6f) << c.frame;
    EXPECT_NEAR((d.points[1].x + d.points[2].x) / 2, c.frame, 1e-6f) << c.frame;
    GFX_DestroyList(&list_);
  }
}

TEST_F(Streaks, StretchModesAndWidth) {
  struct Case {
    u32 mode;
    float startY, endY, width;
  };
  // A segment from x = 0 to x = 1 (length 1), stretch 3, widest 4.
  const Case cases[] = {
      {0, 0.0f, 3.0f, std::sqrt(3.0f)}, {1, -1.0f, 2.0f, std::sqrt(3.0f)}, {2, -2.0f, 1.0f, std::sqrt(3.0f)},
      {3, 0.0f, 1.0f, 1.0f}};
  for (const Case& c : cases) {
    const u16 key = Burst(1);
    SetI(key, 9102, static_cast<i32>(c.mode));
    SetF(key, 9007, 3.0f);
    SetF(key, 9004, 4.0f);
    Place(Ready(key), {0, 5, 0}, {40, 0, 0});
    const auto draws = Frame(0.025f);
    ASSERT_EQ(draws.size(), 1u);
    const Drawn& d = draws[0];
    EXPECT_NEAR(d.points[0].x, c.startY, 1e-5f) << c.mode;
    EXPECT_NEAR(d.points[1].x, c.endY, 1e-5f) << c.mode;
    // The ribbon's side is along the view's up (z).
    EXPECT_NEAR(d.points[0].z - d.points[3].z, c.width, 1e-5f) << c.mode;
    GFX_DestroyList(&list_);
  }
}

TEST_F(Streaks, FastParticleWidthIsCappedAtTheMaximum) {
  const u16 key = Burst(1);
  SetI(key, 9102, 3);
  SetF(key, 9004, 0.5f);
  Place(Ready(key), {0, 5, 0}, {1000, 0, 0});
  const auto draws = Frame(0.02f);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_NEAR(draws[0].points[0].z - draws[0].points[3].z, 0.5f, 1e-5f);
}

TEST_F(Streaks, RibbonFacesTheCameraAndEndOnHasNoSide) {
  const u16 key = Burst(2);
  SetI(key, 9102, 3);
  SetI(key, 9101, 0x11223344);
  GFX_tdst_Streaks* s = Ready(key);
  // Across the view at y = 5: the side is along the view's up (z).
  s->dst_Particles[0].st_Pos = {0, 5, 0};
  s->dst_Particles[0].st_Speed = {10, 0, 0};
  // Straight at the camera: seen end-on.
  s->dst_Particles[1].st_Pos = {0, 5, 0};
  s->dst_Particles[1].st_Speed = {0, -10, 0};
  const auto draws = Frame(0.01f);
  ASSERT_EQ(draws.size(), 1u);
  const Drawn& d = draws[0];
  ASSERT_EQ(d.points.size(), 8u);
  EXPECT_TRUE(Near(d.points[0], {0, 5, 0.05f}));
  EXPECT_TRUE(Near(d.points[1], {0.1f, 5, 0.05f}));
  EXPECT_TRUE(Near(d.points[2], {0.1f, 5, -0.05f}));
  EXPECT_TRUE(Near(d.points[3], {0, 5, -0.05f}));
  for (int i = 4; i < 8; ++i) EXPECT_TRUE(Near(d.points[i], {0, 4.9f, 0})) << i;
  for (u32 c : d.colors) EXPECT_EQ(c, 0x11223344u);
  EXPECT_EQ(d.tris, (std::vector<std::array<int, 6>>{
                        {0, 1, 2, 0, 1, 2}, {2, 3, 0, 2, 3, 0}, {4, 5, 6, 0, 1, 2}, {6, 7, 4, 2, 3, 0}}));
  EXPECT_EQ(d.material, 0);
  EXPECT_EQ(d.drawMask, 0x803u);
  // A faded owner: moved, not drawn.
  owner_->uc_Fade = 0;
  EXPECT_TRUE(Frame(0.01f).empty());
  EXPECT_NEAR(s->dst_Particles[0].st_Pos.x, 0.2f, 1e-5f);
  // Shown again, in a frame where the last ones die: nothing to draw, and a
  // continuous emitter goes on.
  owner_->uc_Fade = 1;
  s->dst_Particles[0].f_Life = 0.001f;
  s->dst_Particles[1].f_Life = 0.001f;
  EXPECT_TRUE(Frame(0.01f).empty());
  EXPECT_EQ(s->l_NbLive, 0);
  EXPECT_FALSE(Effect(key)->uw_Flags & GFX_C_Flag_Finished);
}

TEST_F(Streaks, SingleBurstStopsAndFinishesWhenAllHaveDied) {
  const u16 key = Burst(5);
  SetI(key, 9102, 0x8);
  SetF(key, 9005, 0.1f);
  SetF(key, 9006, 0.1f);
  Frame(0.01f);
  GFX_tdst_Streaks* s = S(key);
  EXPECT_EQ(s->l_NbLive, 5);
  EXPECT_EQ(s->ul_Flags, 0xCu);
  // Stopped: no more emission; it finishes once the five have died, and the
  // manager removes it on the next pass.
  Frame(0.05f);
  EXPECT_EQ(s->l_NbLive, 5);
  Frame(0.05f);
  EXPECT_EQ(s->l_NbLive, 0);
  EXPECT_TRUE(Effect(key)->uw_Flags & GFX_C_Flag_Finished);
  Frame(0.01f);
  EXPECT_EQ(Effect(key), nullptr);
}

TEST_F(Streaks, EmissionFollowsItsTimer) {
  struct Case {
    float period, frame;
    i32 live;
  };
  const Case cases[] = {{0.1f, 0.01f, 1}, {0.1f, 0.25f, 3}, {0.0f, 0.01f, 6}, {0.1f, kFirst, 1}};
  for (const Case& c : cases) {
    const u16 key = Burst(6);
    SetF(key, 9008, c.period);
    Frame(c.frame);
    EXPECT_EQ(S(key)->l_NbLive, c.live) << c.period << " " << c.frame;
    GFX_DestroyList(&list_);
  }
}

TEST_F(Streaks, FadeOutAtTheEndOfLife) {
  struct Case {
    float fadeMin, fadeMax;
    bool fading;
  };
  const Case cases[] = {{1.0f, 1.0f, true}, {0.0f, 0.0f, false}, {-2.0f, -1.0f, false}};
  for (const Case& c : cases) {
    const u16 key = Burst(1);
    SetI(key, 9102, 0x10 | 3);
    SetF(key, 9009, c.fadeMin);
    SetF(key, 9010, c.fadeMax);
    SetI(key, 9101, static_cast<i32>(0xFFFFFFFF));
    GFX_tdst_Streak& p = Ready(key)->dst_Particles[0];
    p.f_Life = 0.1f;
    const auto draws = Frame(0.2f);
    if (c.fading) {
      EXPECT_EQ(p.ul_Flags, 1u);
      EXPECT_NEAR(p.f_Life, 0.9f, 1e-6f);
      ASSERT_EQ(draws.size(), 1u);
      EXPECT_EQ(draws[0].colors[0], COLOR_Scale(0xFFFFFFFF, 0.9f));
      // A fading particle at the end of its fade is removed.
      Frame(1.0f);
    }
    EXPECT_EQ(S(key)->l_NbLive, 0) << c.fadeMin;
    GFX_DestroyList(&list_);
  }
}

TEST_F(Streaks, CapacityChangesAtTheNextDraw) {
  const u16 key = Burst(4);
  Frame(kFirst);
  GFX_tdst_Streaks* s = S(key);
  EXPECT_EQ(s->l_NbLive, 4);
  SetF(key, 9008, 1000.0f);
  s->f_EmitTimer = 1000.0f;
  SetI(key, 9100, 2);  // lowered: the particles beyond are dropped
  auto draws = Frame(0.01f);
  EXPECT_EQ(s->l_NbAllocated, 2);
  EXPECT_EQ(s->l_NbLive, 2);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].points.size(), 8u);
  SetI(key, 9100, -1);  // none: freed, nothing drawn
  EXPECT_TRUE(Frame(0.01f).empty());
  EXPECT_EQ(s->dst_Particles, nullptr);
  EXPECT_EQ(s->l_NbLive, 0);
  SetI(key, 9100, 0x7FFFFFFF);
  EXPECT_THROW(Frame(0.01f), zor::MemoryException);
}

}  // namespace streaks_test
