// Fountain particles (type 22) through the effect manager.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "effects/gfx/gfx_fountain.h"
#include "particle_fixture.h"

namespace fountain_test {

using namespace particle_test;

// Drives fountain effects through their numbered setters and whole frames, then checks both the
// particle array and the recorded draws. Jet builds a fountain with a given number of slots, F
// reaches its data, and Live counts the slots in use. Random values are predicted by reseeding the
// generator, and motion is checked against single steps worked out by hand.
class Fountain : public ParticleTest {
 protected:
  u16 Jet(i32 slots, float period = 0.0f) {
    const u16 key = Make(22);
    // The slot count goes first because setting it also resets the ground height. A test that
    // wants a ground sets 22004 after calling this.
    SetI(key, 22100, slots);
    SetF(key, 22003, period);
    SetF(key, 22005, 100.0f);
    return key;
  }
  GFX_tdst_Fountain* F(u16 key) { return Data<GFX_tdst_Fountain>(key); }
  static i32 Live(const GFX_tdst_Fountain* f) {
    i32 n = 0;
    // A nonzero uw_Dead marks a free slot; freshly allocated slots start that way.
    for (i32 i = 0; i < f->l_NbParticles; ++i) n += f->dst_Particles[i].uw_Dead ? 0 : 1;
    return n;
  }
};

TEST_F(Fountain, SettersAndTheGroundReset) {
  const u16 key = Make(22);
  GFX_tdst_Fountain* f = F(key);
  struct Case {
    i32 id;
    float value;
    const float* field;
  };
  const Case floats[] = {{22000, 0.5f, &f->f_SizeMin}, {22001, 0.7f, &f->f_SizeMax}, {22002, -9.0f, &f->f_Gravity},
                         {22003, 0.1f, &f->f_EmitPeriod}, {22004, 1.5f, &f->f_Ground}, {22005, 3.0f, &f->f_MaxAge}};
  for (const Case& c : floats) {
    SetF(key, c.id, c.value);
    EXPECT_EQ(*c.field, c.value) << c.id;
    // These ids can be set but not read back: the getter yields 0 even right after a nonzero value
    // was stored.
    EXPECT_EQ(GFX_GetFloatParam(list_, key, c.id), 0.0f) << c.id;
  }
  SetI(key, 22101, 4);
  SetI(key, 22102, 9);
  SetV(key, 22200, 1, 2, 3);
  SetV(key, 22201, -1, -1, 0);
  SetV(key, 22202, 1, 1, 5);
  EXPECT_EQ(f->l_SubMaterial, 4);
  EXPECT_EQ(f->l_Reserved, 9);
  EXPECT_TRUE(Near(f->st_Pos, {1, 2, 3}));
  EXPECT_TRUE(Near(f->st_SpeedMax, {1, 1, 5}));
  EXPECT_EQ(GFX_GetVectorParam(list_, key, 22200), nullptr);
  // 22100 after 22004 removes the ground.
  SetI(key, 22100, 3);
  EXPECT_EQ(f->f_Ground, -1.0e11f);
  ASSERT_EQ(f->l_NbParticles, 3);
  for (i32 i = 0; i < 3; ++i) EXPECT_EQ(f->dst_Particles[i].uw_Dead, 1);
  SetI(key, 22100, 0);
  EXPECT_EQ(f->dst_Particles, nullptr);
  EXPECT_EQ(f->l_NbParticles, 0);
  EXPECT_THROW(SetI(key, 22100, 0x7FFFFFFF), zor::MemoryException);
}

TEST_F(Fountain, NewParticleFromTheDrawOrderAsAnOpaqueWhiteSquare) {
  const u16 key = Jet(1);
  SetV(key, 22200, 4, 5, 6);
  SetV(key, 22201, -1, 0, 2);
  SetV(key, 22202, 1, 2, 4);
  SetF(key, 22000, 0.5f);
  SetF(key, 22001, 1.5f);
  SetI(key, 22101, 2);
  // With the loop stopped, a particle is still emitted but not moved, so the corners below follow
  // from the emitter position 4, 5, 6 alone.
  ENG_gb_LoopRunning = 0;
  plat::SRand(1);
  // Braced initialisers run left to right, which fixes the draw order as x, y, z and then size.
  // Each value is min + (max - min) * random, so z runs from 2 to 4.
  const MATH_tdst_Vector speed{-1.0f + 2.0f * R01(), 0.0f + 2.0f * R01(), 2.0f + 2.0f * R01()};
  const float size = 0.5f + 1.0f * R01();
  plat::SRand(1);
  const auto draws = Frame(0.01f);
  const GFX_tdst_FountainParticle& p = F(key)->dst_Particles[0];
  EXPECT_EQ(p.st_Speed.x, speed.x);
  EXPECT_EQ(p.st_Speed.y, speed.y);
  EXPECT_EQ(p.st_Speed.z, speed.z);
  EXPECT_EQ(p.f_Size, size);
  ASSERT_EQ(draws.size(), 1u);
  // Upright: P +- s right (x) +- s up (z).
  const std::vector<MATH_tdst_Vector> want = {
      {4 + size, 5, 6 + size}, {4 + size, 5, 6 - size}, {4 - size, 5, 6 - size}, {4 - size, 5, 6 + size}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(Near(draws[0].points[i], want[i])) << i;
    EXPECT_EQ(draws[0].colors[i], 0xFFFFFFFFu);
  }
  EXPECT_EQ(draws[0].tris, (std::vector<std::array<int, 6>>{{0, 1, 2, 0, 1, 2}, {0, 2, 3, 0, 2, 3}}));
  EXPECT_EQ(draws[0].material, 2);
  EXPECT_EQ(draws[0].drawMask, 0x803u);
}

TEST_F(Fountain, EmissionByPeriodIntoFreeSlots) {
  struct Case {
    float period, frame;
    i32 slots, live;
  };
  // Period 0 fills every free slot; otherwise one per period due.
  const Case cases[] = {{0.0f, 0.01f, 6, 6}, {0.1f, 0.01f, 6, 1}, {0.1f, 0.25f, 6, 3}, {0.01f, 1.0f, 4, 4}};
  // The first particle is due at once: period 0.1 over 0.25 s gives 3, at 0, 0.1 and 0.2. Period
  // 0.01 over 1 s would give far more, but the 4 slots cap it.
  for (const Case& c : cases) {
    const u16 key = Jet(c.slots, c.period);
    ENG_gb_LoopRunning = 0;
    const auto draws = Frame(c.frame);
    EXPECT_EQ(Live(F(key)), c.live) << c.period << " " << c.frame;
    EXPECT_EQ(F(key)->l_NbDrawn, c.live);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].points.size(), 4u * c.live);
    // Without this the earlier fountains would draw too, and the next case would see more than one
    // draw.
    GFX_DestroyList(&list_);
  }
}

TEST_F(Fountain, FallBounceAndDeathPastTheMaximumAge) {
  // The long period keeps a second particle from being emitted, so the slot stays empty once its
  // particle dies.
  const u16 key = Jet(1, 1000.0f);
  SetF(key, 22002, -10.0f);
  SetF(key, 22005, 0.025f);
  SetF(key, 22004, 0.0f);
  GFX_tdst_FountainParticle& p = F(key)->dst_Particles[0];
  Frame(0.0f);  // emits the particle at the origin with no speed
  p.st_Pos = {0, 0, 0.1f};
  p.st_Speed = {1, 0, 0};
  Frame(0.02f);
  // The fall speed is read before gravity adds to it.
  EXPECT_FLOAT_EQ(p.st_Pos.z, 0.1f);
  EXPECT_FLOAT_EQ(p.f_Fall, -0.2f);
  EXPECT_FLOAT_EQ(p.st_Pos.x, 0.02f);
  p.st_Pos.z = 0.001f;
  // Height 0.001 - 0.2 * 0.01 = -0.001 is below the ground. The fall speed first reaches -0.2 - 10
  // * 0.01 = -0.3, then bounces to 0.03.
  Frame(0.01f);
  // Below the ground: put back on it, fall x -0.1, speed halved.
  EXPECT_EQ(p.st_Pos.z, 0.0f);
  EXPECT_FLOAT_EQ(p.f_Fall, 0.03f);
  EXPECT_FLOAT_EQ(p.st_Speed.x, 0.5f);
  EXPECT_NEAR(p.f_Age, 0.03f, 1e-6f);
  // Age 0.03 > 0.025: the next step kills it without moving it.
  const MATH_tdst_Vector before = p.st_Pos;
  Frame(0.01f);
  EXPECT_EQ(p.uw_Dead, 1);
  EXPECT_EQ(std::memcmp(&before, &p.st_Pos, sizeof before), 0);
  // Nothing left to draw, yet the fountain never finishes.
  EXPECT_TRUE(Frame(0.01f).empty());
  ASSERT_NE(Effect(key), nullptr);
  EXPECT_FALSE(Effect(key)->uw_Flags & GFX_C_Flag_Finished);
}

TEST_F(Fountain, OwnerRelativeEmitterAndAFadedOwner) {
  OBJ_pst_GetPosition(owner_)->z = 10.0f;
  const u16 key = Jet(2, 1.0f);
  SetV(key, 22201, 1, 0, 0);
  SetV(key, 22202, 1, 0, 0);
  GFX_SetFlag(list_, key, 8, 1);
  owner_->uc_Fade = 0;
  EXPECT_TRUE(Frame(0.0f).empty());
  OBJ_pst_GetPosition(owner_)->z = 20.0f;
  // A particle emitted in this frame also moves for the whole frame, so both end at x = 1. Heights
  // stay at the owner's because the fall speed is still 0 when it is read.
  Frame(1.0f);
  const GFX_tdst_Fountain* f = F(key);
  // Both moved on for a second while hidden; the first left the owner where
  // it was, the second where it is now.
  EXPECT_TRUE(Near(f->dst_Particles[0].st_Pos, {1, 0, 10}));
  EXPECT_TRUE(Near(f->dst_Particles[1].st_Pos, {1, 0, 20}));
}

}  // namespace fountain_test
