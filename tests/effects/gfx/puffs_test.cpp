// Puff particles (type 6): capacity and release through the manager, the
// fixed 1/60 s steps with their time rest, and the camera squares.
#include <gtest/gtest.h>

#include <vector>

#include "effects/gfx/gfx_puffs.h"
#include "gfx/color/color.h"
#include "particle_fixture.h"

namespace puffs_test {

using namespace particle_test;

class Puffs : public ParticleTest {
 protected:
  GFX_tdst_Puffs* P(u16 key) { return Data<GFX_tdst_Puffs>(key); }
  u16 WithRoom(i32 capacity) {
    const u16 key = Make(6);
    SetI(key, 6100, capacity);
    return key;
  }
};

TEST_F(Puffs, DefaultsAndPlainFields) {
  const u16 key = Make(6);
  GFX_tdst_Puffs* p = P(key);
  EXPECT_EQ(p->f_Life, 2.0f);
  EXPECT_EQ(p->f_SpeedKeep, 0.9f);
  EXPECT_EQ(p->f_SizeStart, 0.5f);
  EXPECT_EQ(p->f_SizeEnd, 2.0f);
  EXPECT_EQ(p->ul_Color0, 0xFFFFFFFFu);
  EXPECT_EQ(p->ul_Color1, 0u);
  EXPECT_EQ(p->l_NbParticles, 0);
  SetF(key, 6003, 4.0f);
  SetI(key, 6102, 0x12345678);
  SetV(key, 6201, 1, 2, 3);
  EXPECT_EQ(GFX_GetFloatParam(list_, key, 6003), 4.0f);
  EXPECT_EQ(GFX_GetIntParam(list_, key, 6102), 0x12345678);
  EXPECT_EQ(GFX_GetVectorParam(list_, key, 6201), &p->st_Speed);
  // The capacity and the release are the setter's: nothing to read.
  SetI(key, 6100, 3);
  EXPECT_EQ(GFX_GetIntParam(list_, key, 6100), 0);
}

TEST_F(Puffs, CapacityReleasesAndDroppedPuffs) {
  const u16 key = WithRoom(2);
  GFX_tdst_Puffs* p = P(key);
  SetV(key, 6200, 1, 1, 1);
  for (int i = 0; i < 3; ++i) SetI(key, 6103, 0);  // the third is ignored
  EXPECT_EQ(p->l_NbLive, 2);
  // Growing keeps the live puffs; shrinking below them drops the last.
  SetI(key, 6100, 5);
  EXPECT_EQ(p->l_NbLive, 2);
  EXPECT_TRUE(Near(p->dst_Particles[1].st_Pos, {1, 1, 1}));
  SetI(key, 6100, 1);
  EXPECT_EQ(p->l_NbParticles, 1);
  EXPECT_EQ(p->l_NbLive, 1);
  const u32 blocks = LiveBlocks();
  SetI(key, 6100, -4);
  EXPECT_EQ(LiveBlocks(), blocks - 1);  // the array is given back
  EXPECT_EQ(p->l_NbParticles, 0);
  EXPECT_EQ(p->l_NbLive, 0);
  EXPECT_EQ(p->dst_Particles, nullptr);
  SetI(key, 6103, 0);
  EXPECT_EQ(p->l_NbLive, 0);
  EXPECT_THROW(SetI(key, 6100, 0x7FFFFFFF), zor::MemoryException);
}

TEST_F(Puffs, FixedStepsKeepTheRest) {
  struct Case {
    float rest, frame;
    int steps;
    float kept;
  };
  // 0.05 s after a rest of 0.01 s: 3 steps and 0.01 s kept. A negative frame
  // takes no step (its whole negative steps leave the rest at 0).
  const Case cases[] = {
      {0.01f, 0.05f, 3, 0.01f}, {0.0f, 0.01f, 0, 0.01f}, {0.0f, 1.0f / 60.0f, 1, 0.0f}, {0.0f, -0.1f, 0, 0.0f}};
  for (const Case& c : cases) {
    const u16 key = WithRoom(1);
    GFX_tdst_Puffs* p = P(key);
    SetF(key, 6001, 1.0f);
    SetF(key, 6000, 100.0f);
    SetV(key, 6201, 60, 0, 0);  // one unit per step
    SetI(key, 6103, 0);
    p->f_StepRest = c.rest;
    Frame(c.frame);
    EXPECT_NEAR(p->dst_Particles[0].st_Pos.x, static_cast<float>(c.steps), 1e-4f) << c.frame;
    EXPECT_NEAR(p->f_StepRest, c.kept, 1e-6f) << c.frame;
    EXPECT_NEAR(p->dst_Particles[0].f_Age, c.steps / 60.0f, 1e-6f) << c.frame;
    GFX_DestroyList(&list_);
  }
}

TEST_F(Puffs, VelocityIsDampedEveryStep) {
  const u16 key = WithRoom(1);
  SetF(key, 6001, 0.5f);
  SetV(key, 6201, 60, 0, 0);
  SetI(key, 6103, 0);
  Frame(2.0f / 60.0f + 0.001f);
  EXPECT_NEAR(P(key)->dst_Particles[0].st_Pos.x, 1.5f, 1e-5f);
  EXPECT_NEAR(P(key)->dst_Particles[0].st_Speed.x, 15.0f, 1e-4f);
}

TEST_F(Puffs, LifeZeroShowsTheStartThenDiesAtTheFirstStep) {
  const u16 key = WithRoom(2);
  SetF(key, 6000, 0.0f);
  SetI(key, 6101, static_cast<i32>(0xFF112233));
  SetV(key, 6200, 0, 0, 0);
  SetI(key, 6103, 0);
  const auto before = Frame(0.001f);  // no whole step yet
  ASSERT_EQ(before.size(), 1u);
  EXPECT_EQ(before[0].colors[0], 0xFF112233u);
  EXPECT_TRUE(Near(before[0].points[0], {-0.25f, 0, 0.25f}));  // side 0.5
  EXPECT_TRUE(Frame(0.02f).empty());
  EXPECT_EQ(P(key)->l_NbLive, 0);
  EXPECT_NE(Effect(key), nullptr);  // never finishes
}

TEST_F(Puffs, TwoReleasesAtOnePlaceAreTwoEqualSquares) {
  const u16 key = WithRoom(4);
  SetV(key, 6200, 1, 2, 3);
  SetV(key, 6201, 0, 0, 1);
  SetI(key, 6103, 0);
  SetI(key, 6103, 0);
  const auto draws = Frame(0.5f);
  ASSERT_EQ(draws.size(), 1u);
  const Drawn& d = draws[0];
  ASSERT_EQ(d.points.size(), 8u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(Near(d.points[i], d.points[4 + i])) << i;
    EXPECT_EQ(d.colors[i], d.colors[4 + i]);
  }
  EXPECT_EQ(d.tris, (std::vector<std::array<int, 6>>{
                        {0, 1, 2, 0, 1, 2}, {2, 3, 0, 2, 3, 0}, {4, 5, 6, 0, 1, 2}, {6, 7, 4, 2, 3, 0}}));
  EXPECT_EQ(d.drawMask, 0x803u);
}

TEST_F(Puffs, SquareGrowsAndBlendsOverItsLife) {
  const u16 key = WithRoom(1);
  SetF(key, 6000, 2.0f);
  SetF(key, 6002, 1.0f);
  SetF(key, 6003, 3.0f);
  SetI(key, 6101, static_cast<i32>(0xFFFFFFFF));
  SetI(key, 6102, 0);
  SetF(key, 6001, 1.0f);
  SetI(key, 6103, 0);
  P(key)->dst_Particles[0].f_Age = 1.0f - 0.5f;
  const auto draws = Frame(0.5f);  // 30 steps: age 1.0, half of its life
  ASSERT_EQ(draws.size(), 1u);
  // Side 2 around the origin: left-top, right-top, right-bottom, left-bottom.
  const std::vector<MATH_tdst_Vector> want = {{-1, 0, 1}, {1, 0, 1}, {1, 0, -1}, {-1, 0, -1}};
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(Near(draws[0].points[i], want[i], 1e-4f)) << i;
  EXPECT_EQ(draws[0].colors[0], COLOR_Blend(0xFFFFFFFF, 0, 0.5f));
  // A faded owner keeps them moving but hidden.
  owner_->uc_Fade = 0;
  EXPECT_TRUE(Frame(0.1f).empty());
  EXPECT_NEAR(P(key)->dst_Particles[0].f_Age, 1.1f, 1e-5f);
}

}  // namespace puffs_test
