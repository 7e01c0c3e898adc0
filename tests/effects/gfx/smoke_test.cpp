// Smoke and fire particles (type 13) through the effect manager, and the
// explosion made of four of them.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/memory/allocator.h"
#include "effects/gfx/gfx_smoke.h"
#include "effects/gfx/gfx_types.h"
#include "engine/world/world.h"
#include "particle_fixture.h"

namespace smoke_test {

using namespace particle_test;

// Drives smoke clouds through numbered parameters and timed frames, then checks both the cloud's
// data and the quads it drew. A test makes a cloud, sets it by key, runs Frame and reads the slots
// through S; emission takes dead slots, and the same pass moves, ages, colours and draws the live
// ones. Tests of exact motion use a budget of 0 and write slot 0 by hand. The explosion tests work
// on the effect list of a temporary world instead, and check the values given to its four clouds,
// the refused inputs and the burning out.
class Smoke : public ParticleTest {
 protected:
  // A cloud with n slots and a budget, emitting every due frame.
  u16 Cloud(i32 slots, i32 budget, float period = 0.0f) {
    const u16 key = Make(13);
    // The slot count goes first because setting it also resets the ground height; a test that
    // wants a ground sets 13011 after calling Cloud.
    SetI(key, 13100, slots);
    SetI(key, 13106, budget);
    SetF(key, 13008, period);
    // The two life phases add up to 20 s, far longer than the frames run here, so particles stay
    // live unless a test shortens the phases.
    SetF(key, 13003, 10.0f);
    SetF(key, 13004, 10.0f);
    SetV(key, 13203, 0, 0, 0);  // velocities kept whole
    return key;
  }
  GFX_tdst_Smoke* S(u16 key) { return Data<GFX_tdst_Smoke>(key); }
  static i32 Live(const GFX_tdst_Smoke* s) {
    i32 n = 0;
    // With no slots the loop body never runs, so the null array of an empty cloud is not touched.
    for (i32 i = 0; i < s->l_NbParticles; ++i) n += s->dst_Particles[i].uw_Dead ? 0 : 1;
    return n;
  }
  // Slot 0 made live by hand at a place with a velocity.
  static GFX_tdst_SmokeParticle& Place(GFX_tdst_Smoke* s, MATH_tdst_Vector pos, MATH_tdst_Vector speed) {
    // Needs at least one slot. Fields not written here, such as age, fall and size, keep what the
    // slot already held.
    GFX_tdst_SmokeParticle& p = s->dst_Particles[0];
    p.uw_Dead = 0;
    p.ul_Color = s->ul_Color0;
    p.st_Pos = pos;
    p.st_Speed = speed;
    return p;
  }
};

TEST_F(Smoke, FinishesOnlyWithNothingLiveAndNothingToEmit) {
  struct Case {
    i32 slots, budget;
    bool finished;
  };
  // A budget of 0 finishes even with five free slots, while a budget left over keeps the cloud
  // going even with no slot to use it. A negative budget never counts as used up.
  const Case cases[] = {{0, 0, true}, {5, 0, true}, {0, 3, false}, {0, -1, false}, {5, -1, false}};
  for (const Case& c : cases) {
    const u16 key = Cloud(c.slots, c.budget);
    Frame(0.01f);
    GFX_tdst_Effect* e = Effect(key);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ((e->uw_Flags & GFX_C_Flag_Finished) != 0, c.finished) << c.slots << " " << c.budget;
    // Created with "remove once finished": the next pass ends it.
    Frame(0.01f);
    EXPECT_EQ(Effect(key) == nullptr, c.finished);
    // Each case starts from an empty list, so the effects that did not finish cannot add draws to
    // the next case.
    GFX_DestroyList(&list_);
  }
}

TEST_F(Smoke, PeriodZeroFillsFreeSlotsUpToTheBudgetInOneFrame) {
  struct Case {
    i32 slots, budget, live, left;
  };
  // Emission stops at the smaller of slots and budget: 5 slots with 10 to emit gives 5 live and 5
  // left. A negative budget is still counted down, so -1 after five particles is -6; it moves away
  // from 0 and so never ends the cloud.
  const Case cases[] = {{5, 3, 3, 0}, {5, 10, 5, 5}, {5, -1, 5, -6}, {0, 4, 0, 4}};
  for (const Case& c : cases) {
    const u16 key = Cloud(c.slots, c.budget);
    const auto draws = Frame(0.01f);
    EXPECT_EQ(Live(S(key)), c.live) << c.slots << " " << c.budget;
    EXPECT_EQ(S(key)->l_ToEmit, c.left);
    EXPECT_EQ(S(key)->l_NbDrawn, c.live);
    ASSERT_EQ(draws.size(), c.live ? 1u : 0u);
    if (c.live) EXPECT_EQ(draws[0].points.size(), 4u * c.live);
    GFX_DestroyList(&list_);
  }
}

TEST_F(Smoke, DueParticlesWaitForFreeSlots) {
  // Period 0.1: two are due by 0.25 s, but one slot is free; the second
  // leaves as soon as the first dies, even two at once.
  const u16 key = Cloud(1, 3, 0.1f);
  // A whole life is now 0.005 + 0.005 = 0.01 s, so a particle emitted in the 0.25 s frame is dead
  // by its end and its slot is free for the next frame.
  SetF(key, 13003, 0.005f);
  SetF(key, 13004, 0.005f);
  Frame(0.25f);
  EXPECT_EQ(S(key)->l_ToEmit, 2);  // emitted at t=0.25; it dies within the frame
  EXPECT_EQ(Live(S(key)), 0);
  Frame(0.001f);
  EXPECT_EQ(S(key)->l_ToEmit, 1);
  // Each emission moves the due time on by one period, not to the current time: 0, then 0.1, then
  // 0.2 after two particles. At 0.251 s the third is already due, but the second still holds the
  // only slot.
  EXPECT_FLOAT_EQ(S(key)->f_NextEmit, 0.2f);
}

TEST_F(Smoke, SettersStoreKeepFactorsAsOneMinusAndReset) {
  const u16 key = Make(13);
  GFX_tdst_Smoke* s = S(key);
  SetF(key, 13011, 2.5f);
  EXPECT_EQ(s->f_Ground, 2.5f);
  // Allocating the slots wipes the ground height set just before, so the order of these two
  // settings matters.
  SetI(key, 13100, 4);
  EXPECT_EQ(s->f_Ground, -1.0e11f);  // no ground any more
  ASSERT_EQ(s->l_NbParticles, 4);
  for (i32 i = 0; i < 4; ++i) {
    EXPECT_EQ(s->dst_Particles[i].uw_Dead, 1);
    EXPECT_EQ(s->dst_Particles[i].ul_Color, 0u);
  }
  // Losses are stored as one minus the value: 1 - 0.25 = 0.75. Phase lengths are also kept as
  // reciprocals, 1 / 0.5 = 2 and 1 / 4 = 0.25. Nothing is clamped: a speed loss of 2 gives a
  // factor of -1, and a loss of -1 gives 2.
  SetF(key, 13002, 0.25f);
  SetF(key, 13003, 0.5f);
  SetF(key, 13004, 4.0f);
  SetV(key, 13203, 0.5f, 0.25f, 1.0f);
  SetV(key, 13206, 0.0f, 2.0f, -1.0f);
  EXPECT_EQ(s->f_GrowKeep, 0.75f);
  EXPECT_EQ(s->f_InvPhase1, 2.0f);
  EXPECT_EQ(s->f_InvPhase2, 0.25f);
  EXPECT_TRUE(Near(s->st_ParticleKeep, {0.5f, 0.75f, 0.0f}));
  EXPECT_TRUE(Near(s->st_SpeedKeep, {1.0f, -1.0f, 2.0f}));
  // All go through setters: the manager reads nothing back; ids without a
  // field change nothing.
  EXPECT_EQ(GFX_GetFloatParam(list_, key, 13011), 0.0f);
  EXPECT_EQ(GFX_GetIntParam(list_, key, 13100), 0);
  EXPECT_EQ(GFX_GetVectorParam(list_, key, 13200), nullptr);
  const GFX_tdst_Smoke before = *s;
  SetF(key, 13013, 9.0f);
  SetF(key, 13019, 9.0f);
  SetI(key, 13107, 9);
  SetI(key, 13119, 9);
  SetV(key, 13207, 9, 9, 9);
  EXPECT_EQ(std::memcmp(&before, s, sizeof before), 0);
  // A count of 0 or less leaves no slots.
  SetI(key, 13100, -3);
  EXPECT_EQ(s->l_NbParticles, 0);
  EXPECT_EQ(s->dst_Particles, nullptr);
}

TEST_F(Smoke, HugeCountsAreSizedInSixtyFourBits) {
  const u16 key = Make(13);
  // The count times the particle size does not fit in 32 bits. A wrapped product could ask for a
  // small block that succeeds and leave the cloud with far fewer slots than its count.
  EXPECT_THROW(SetI(key, 13100, 0x7FFFFFFF), zor::MemoryException);
  // After the throw the count and the pointer must still agree, or a later pass or the destruction
  // would walk slots that do not exist.
  EXPECT_EQ(S(key)->l_NbParticles, 0);
  EXPECT_EQ(S(key)->dst_Particles, nullptr);
}

TEST_F(Smoke, ParticleAtTheGroundBouncesAndStaysThere) {
  const u16 key = Cloud(1, 0);
  SetF(key, 13011, 0.0f);
  // The reference points into the slot array, so it is taken after Cloud has set the count and is
  // good only while the count is left alone.
  GFX_tdst_SmokeParticle& p = Place(S(key), {0, 0, 0.01f}, {2, 0, -4});
  p.f_Fall = -1.0f;
  Frame(0.01f);
  // Fall speed is added to the velocity: 0.01 + 0.01 * (-4 - 1) = -0.04, which is below the ground
  // and is put back to 0. The x move uses the full speed of 2, so the halving comes after the
  // move. The fall speed is multiplied by -0.1, while the velocity is halved but keeps its
  // downward sign.
  EXPECT_EQ(p.st_Pos.z, 0.0f);
  EXPECT_FLOAT_EQ(p.st_Pos.x, 0.02f);
  EXPECT_FLOAT_EQ(p.f_Fall, 0.1f);
  EXPECT_TRUE(Near(p.st_Speed, {1, 0, -2}));
  // Above the ground nothing of that happens.
  p.st_Pos.z = 5.0f;
  Frame(0.01f);
  EXPECT_FLOAT_EQ(p.st_Pos.z, 5.0f + 0.01f * (-2.0f + 0.1f));
  EXPECT_FLOAT_EQ(p.f_Fall, 0.1f);
}

TEST_F(Smoke, FrameIsSteppedInPiecesOfAtMostTwoHundredths) {
  const u16 key = Cloud(1, 0);
  SetV(key, 13203, 0.5f, 0.5f, 0.5f);  // speed halves every step
  SetF(key, 13000, 0.0f);
  GFX_tdst_SmokeParticle& p = Place(S(key), {0, 0, 1}, {0, 0, 8});
  Frame(0.05f);
  // Steps of 0.02, 0.02 and 0.01: 8, 4 and 2 units per second.
  EXPECT_NEAR(p.st_Pos.z, 1.0f + 0.16f + 0.08f + 0.02f, 1e-5f);
  // Three steps halve the speed three times, 8 to 4 to 2 to 1. The short last step halves it as
  // much as a full one, so the loss depends on the number of steps and not on their length.
  EXPECT_FLOAT_EQ(p.st_Speed.z, 1.0f);
  EXPECT_NEAR(p.f_Age, 0.05f, 1e-6f);
  // Outside the main loop nothing moves.
  ENG_gb_LoopRunning = 0;
  Frame(0.05f);
  EXPECT_NEAR(p.st_Pos.z, 1.26f, 1e-5f);
  EXPECT_FLOAT_EQ(p.st_Speed.z, 1.0f);
}

TEST_F(Smoke, ColourRampAndAgeing) {
  const u16 key = Cloud(2, 0);
  SetI(key, 13103, static_cast<i32>(0xFF000000));
  SetI(key, 13104, static_cast<i32>(0xFFFFFFFF));
  SetI(key, 13105, 0x00000000);
  SetF(key, 13003, 1.0f);
  SetF(key, 13004, 1.0f);
  // With a jitter of 1 a particle ages at 1 plus its table entry, between one and two times real
  // time.
  SetF(key, 13012, 1.0f);
  GFX_tdst_Smoke* s = S(key);
  GFX_tdst_SmokeParticle& p = Place(s, {0, 0, 0}, {0, 0, 0});
  struct Case {
    float age;
    u32 color;
    bool dead;
  };
  // Colour and death are judged on the age before this frame's ageing: at 2.0 the particle
  // survives although it leaves the frame older than 2. The dying case has to stay last, because
  // with a budget of 0 it leaves the cloud finished, and the next pass would remove the cloud and
  // the slots that s and p point to.
  const Case cases[] = {{0.0f, 0xFF000000, false}, {1.0f, 0xFFFFFFFF, false}, {2.0f, 0x00000000, false},
                        {2.01f, 0x00000000, true}};
  for (const Case& c : cases) {
    p.uw_Dead = 0;
    p.f_Age = c.age;
    Frame(0.001f);
    EXPECT_EQ(p.ul_Color, c.color) << c.age;
    EXPECT_EQ(p.uw_Dead, c.dead ? 1 : 0) << c.age;
    // Ageing is scaled by the particle's jitter number.
    EXPECT_FLOAT_EQ(p.f_Age, c.age + 0.001f * (1.0f + GFX_gaf_SmokeJitter[0]));
  }
}

TEST_F(Smoke, EmittedRelativeToTheOwnerWithFlag0x100AndNotFollowingIt) {
  struct Case {
    bool relative;
    MATH_tdst_Vector first, second;
  };
  // The owner's position is added once, at emission: 10 + 1 = 11 for the first particle and 20 + 1
  // = 21 for the second. The first stays at 11 after the owner has moved.
  const Case cases[] = {{true, {11, 2, 3}, {21, 2, 3}}, {false, {1, 2, 3}, {1, 2, 3}}};
  for (const Case& c : cases) {
    OBJ_pst_GetPosition(owner_)->x = 10.0f;
    const u16 key = Cloud(2, 2, 1.0f);
    SetV(key, 13200, 1, 2, 3);
    // Bit number 8 is the flag 0x100.
    if (c.relative) GFX_SetFlag(list_, key, 8, 1);
    Frame(0.0f);
    OBJ_pst_GetPosition(owner_)->x = 20.0f;
    Frame(1.0f);
    GFX_tdst_Smoke* s = S(key);
    EXPECT_TRUE(Near(s->dst_Particles[0].st_Pos, c.first));
    EXPECT_TRUE(Near(s->dst_Particles[1].st_Pos, c.second));
    GFX_DestroyList(&list_);
  }
}

TEST_F(Smoke, FadedOwnerSimulatesButDrawsNothing) {
  const u16 key = Cloud(1, 0);
  GFX_tdst_SmokeParticle& p = Place(S(key), {0, 0, 0}, {1, 0, 0});
  owner_->uc_Fade = 0;
  EXPECT_TRUE(Frame(0.01f).empty());
  EXPECT_FLOAT_EQ(p.st_Pos.x, 0.01f);
  owner_->uc_Fade = 1;
  EXPECT_EQ(Frame(0.01f).size(), 1u);
}

TEST_F(Smoke, NewParticleFromTheDrawOrderAndItsCameraQuad) {
  const u16 key = Cloud(1, 1);
  SetF(key, 13000, 1.0f);
  SetF(key, 13001, 2.0f);
  SetV(key, 13201, -1, 0, 1);
  SetV(key, 13202, 1, 1, 3);
  SetV(key, 13205, 0, 0, 1);
  SetF(key, 13009, 3.0f);
  SetF(key, 13010, 5.0f);
  SetF(key, 13005, 0.5f);
  SetF(key, 13006, 1.5f);
  SetV(key, 13200, 4, 5, 6);
  SetI(key, 13101, 3);
  SetI(key, 13103, 0x11223344);
  ENG_gb_LoopRunning = 0;  // the particle as emitted
  dd_->ul_CurrentDrawMask = 0x55;
  // Seeding comes after Cloud, since creating the cloud draws random numbers for the jitter table.
  // The same seed is set again before Frame, so the emission sees the sequence replayed here; a
  // draw added, dropped or reordered on either side breaks the exact comparisons.
  plat::SRand(1);
  const float grow = 1.0f + 1.0f * R01();
  // A braced list is evaluated from left to right, so x, y and z take their random numbers in that
  // order; function arguments would give no such guarantee.
  MATH_tdst_Vector d{-1.0f + 2.0f * R01(), 0.0f + 1.0f * R01(), 1.0f + 2.0f * R01()};
  d.z += 1.0f;
  MATH_ScaleEqualVector(&d, MATH_InvNormVector(&d));
  const float speed = 3.0f + 2.0f * R01();
  const auto angle = static_cast<u16>(R01() * 255.0f);
  const float size = 0.5f + 1.0f * R01();
  plat::SRand(1);
  const auto draws = Frame(0.01f);
  const GFX_tdst_SmokeParticle& p = S(key)->dst_Particles[0];
  EXPECT_EQ(p.f_Grow, grow);
  EXPECT_EQ(p.st_Speed.x, d.x * speed);
  EXPECT_EQ(p.st_Speed.y, d.y * speed);
  EXPECT_EQ(p.st_Speed.z, d.z * speed);
  EXPECT_EQ(p.uw_Angle, angle);
  EXPECT_EQ(p.f_Size, size);
  EXPECT_EQ(p.f_Age, 0.0f);
  EXPECT_EQ(p.f_Fall, 0.0f);
  EXPECT_EQ(p.ul_Color, 0x11223344u);
  EXPECT_TRUE(Near(p.st_Pos, {4, 5, 6}));
  EXPECT_EQ(S(key)->f_NextEmit, 0.0f);

  // The quad at orientation k = angle >> 5: A(k) and B(k) = A(k + 2) in the
  // camera's right (x) and up (z) plane.
  ASSERT_EQ(draws.size(), 1u);
  const Drawn& q = draws[0];
  const float r = 0.70710677f;
  const MATH_tdst_Vector axes[8] = {{1, 0, 0}, {r, 0, r}, {0, 0, 1}, {-r, 0, r},
                                    {-1, 0, 0}, {-r, 0, -r}, {0, 0, -1}, {r, 0, -r}};
  // The angle, 0 to 255, falls into eight steps of 32: an angle of 100 gives k = 3, so A is
  // axes[3] and B is axes[5], a quarter turn further. The mask wraps the index, so k = 7 takes B
  // from axes[1].
  const u32 k = angle >> 5;
  const MATH_tdst_Vector A = axes[k], B = axes[(k + 2) & 7];
  // The corners are A + B, A - B, -A - B and -A + B, each times the size, so the size is half an
  // edge of the quad.
  const float signs[4][2] = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
  ASSERT_EQ(q.points.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    const MATH_tdst_Vector want{4 + size * (signs[i][0] * A.x + signs[i][1] * B.x), 5,
                                6 + size * (signs[i][0] * A.z + signs[i][1] * B.z)};
    EXPECT_TRUE(Near(q.points[i], want)) << i;
    EXPECT_EQ(q.colors[i], 0x11223344u);
  }
  EXPECT_EQ(q.tris, (std::vector<std::array<int, 6>>{{0, 1, 2, 0, 1, 2}, {0, 2, 3, 0, 2, 3}}));
  EXPECT_EQ(q.uvs, (std::vector<std::array<float, 2>>{{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
  EXPECT_EQ(q.material, 3);
  EXPECT_EQ(q.drawMask, 0x803u);
  EXPECT_EQ(dd_->ul_CurrentDrawMask, 0x55u);  // restored after the pass
}

TEST_F(Smoke, EveryOrientationStepTurnsTheQuadAnEighth) {
  // Right and up of a camera turned about z, then of one also tilted down:
  // every component of up differs from 0 and from right's.
  const MATH_tdst_Vector cameras[2][2] = {{{0.6f, 0.8f, 0}, {0, 0, 1}}, {{0.6f, 0.8f, 0}, {-0.64f, 0.48f, 0.6f}}};
  for (const auto& cam : cameras) {
    const MATH_tdst_Vector &R = cam[0], &U = cam[1];
    SCOPED_TRACE(U.x);
    MATH_tdst_Vector axes[8];
    GFX_SmokeCameraAxes(R, U, axes);
    for (u32 k = 0; k < 8; ++k) {
      // Each step is 45 degrees (pi / 4) from right towards up: k = 0 gives R, k = 2 gives U and k
      // = 4 gives -R.
      const float c = std::cos(static_cast<float>(k) * 0.7853982f), s = std::sin(static_cast<float>(k) * 0.7853982f);
      EXPECT_TRUE(Near(axes[k], {c * R.x + s * U.x, c * R.y + s * U.y, c * R.z + s * U.z})) << k;
    }
  }
}

TEST_F(Smoke, CreationRefillsTheSharedJitterFromTheLastEntry) {
  plat::SRand(7);
  std::vector<float> want(256);
  // Filling from index 255 down makes the first random number the last entry; an upward fill would
  // give the same numbers reversed. The table is global, so creating a cloud also changes how
  // clouds already alive age.
  for (int i = 255; i >= 0; --i) want[i] = MATH_RandFloat(0.0f, 1.0f);
  plat::SRand(7);
  Make(13);
  EXPECT_EQ(std::vector<float>(GFX_gaf_SmokeJitter, GFX_gaf_SmokeJitter + 256), want);
}

// ---------------------------------------------------------------------------
// The explosion.

class Explosion : public ParticleTest {
 protected:
  void SetUp() override {
    ParticleTest::SetUp();
    // GFX_CreateExplosion adds its clouds to the current world's list, so the test puts its own
    // world there. Zeroed memory gives that list a null head, which is an empty list.
    world_ = static_cast<WOR_tdst_World*>(MEM_AllocZeroed(sizeof(WOR_tdst_World)));
    saved_ = WOR_gpst_CurrentWorld;
    WOR_gpst_CurrentWorld = world_;
  }
  void TearDown() override {
    // The effects go before the world, because the list head lies inside the memory freed next.
    GFX_DestroyList(&world_->pst_GFXList);
    MEM_Free(world_);
    WOR_gpst_CurrentWorld = saved_;
    ParticleTest::TearDown();
  }
  WOR_tdst_World* world_ = nullptr;
  WOR_tdst_World* saved_ = nullptr;
  static GRO_tdst_Object material_;
};
GRO_tdst_Object Explosion::material_;

TEST_F(Explosion, FourCloudsWithTheTableValues) {
  const float A = 2.0f, B = 4.0f;
  const MATH_tdst_Vector pos{1, 2, 3};
  GFX_CreateExplosion(A, B, &pos, owner_, &material_);
  std::vector<GFX_tdst_Effect*> clouds;
  // Inserting at the front reverses the walk, as the list holds the clouds in the opposite order
  // to the rows of the table below.
  for (GFX_tdst_Effect* e = world_->pst_GFXList; e; e = e->pst_Next) clouds.insert(clouds.begin(), e);
  ASSERT_EQ(clouds.size(), 4u);
  // Every value each cloud is given, from the size A and the duration B.
  const float AB = A / B, B2 = B * B, none = -1.0e11f, z = 3.0f;
  struct Want {
    i32 count, sub;
    u32 c0, c1, c2;
    float growMin, growMax, growKeep, phase1, phase2, sizeMin, sizeMax, gravity, period, speedMin, speedMax, ground,
        jitter;
    MATH_tdst_Vector dirMin, dirMax, keep;
  };
  // Some rows have a direction minimum above the maximum. A draw is min + (max - min) * r, so 1 to
  // -1 covers the same range as -1 to 1.
  const Want want[4] = {
      {10, 1, 0, 0x00FFFFFF, 0, 0.8f * AB, 0.9f * AB, 1 - 0.1f / B, 0.03f * B, 0.03f * B, 0.04f * A, 0.04f * A,
       0.15f / B2, 0.00005f * B, 0.5f * AB, 0.6f * AB, z, 0.0f, {1, 1, 1}, {-1, -1, 0},
       {1 - 0.1f / B, 1 - 0.1f / B, 1 - 0.5f / B}},
      {80, 2, 0xFFFFFFFF, 0xFFFFFFFF, 0, 0.0f, 0.0f, 1 - 0.1f / B, 2.0f * B, 2.0f * B, 0.002f * A, 0.005f * A,
       -2.5f / B2, 0.001f * B, 0.2f * AB, 0.5f * AB, z - 0.4f, 0.0f, {-1, -1, 0}, {1, 1, 2},
       {1 - 0.01f / B, 1 - 0.01f / B, 1 - 0.0001f / B}},
      {30, 1, 0, 0xFF000000, 0, 0.1f * AB, 0.13f * AB, 1 - 0.02f / B, 0.3f * B, 1.4f * B, 0.05f * A, 0.06f * A,
       0.005f / B2, 0.005f * B, 0.3f * AB, 0.6f * AB, none, 0.0f, {1, 1, 0}, {-1, -1, 0},
       {1 - 0.05f / B, 1 - 0.05f / B, 1.0f}},
      {50, 0, 0x00FFFFFF, 0xFF080808, 0, 0.15f * AB, 0.2f * AB, 1 - 0.03f / B, 1.2f * B, 2.2f * B, 0.02f * A,
       0.022f * A, 0.02f / B2, 0.004f * B, 0.2f * AB, 0.5f * AB, none, 2.0f / B, {1, 1, 1.2f}, {-1, -1, 0},
       {1 - 0.05f / B, 1 - 0.05f / B, 1 - 0.03f / B}},
  };
  for (int i = 0; i < 4; ++i) {
    GFX_tdst_Effect* e = clouds[i];
    const auto* s = static_cast<GFX_tdst_Smoke*>(e->p_Data);
    const Want& w = want[i];
    EXPECT_EQ(e->c_Type, 13);
    EXPECT_EQ(e->uw_Flags, GFX_C_Flag_Visible | GFX_C_Flag_ModeB | GFX_C_Flag_AutoRemove) << i;
    EXPECT_EQ(e->pst_Material, &material_);
    EXPECT_EQ(e->pst_Owner, owner_);
    EXPECT_EQ(s->l_NbParticles, w.count) << i;
    EXPECT_EQ(s->l_ToEmit, w.count) << i;
    EXPECT_EQ(s->l_SubMaterial, w.sub) << i;
    EXPECT_EQ(s->ul_Color0, w.c0) << i;
    EXPECT_EQ(s->ul_Color1, w.c1) << i;
    EXPECT_EQ(s->ul_Color2, w.c2) << i;
    // This array and the next must list the values in the same order; a failure names only the
    // index k.
    const float got[] = {s->f_GrowMin, s->f_GrowMax, s->f_GrowKeep, s->f_Phase1,   s->f_Phase2,   s->f_SizeMin,
                         s->f_SizeMax, s->f_Gravity, s->f_EmitPeriod, s->f_SpeedMin, s->f_SpeedMax, s->f_Ground,
                         s->f_AgeJitter};
    const float wanted[] = {w.growMin, w.growMax, w.growKeep, w.phase1,   w.phase2,   w.sizeMin, w.sizeMax,
                            w.gravity, w.period,  w.speedMin, w.speedMax, w.ground,   w.jitter};
    for (size_t k = 0; k < std::size(got); ++k) EXPECT_FLOAT_EQ(got[k], wanted[k]) << "cloud " << i << " value " << k;
    // Clouds emit 0.1 above the given point, while the ground heights in the table are measured
    // from the point itself.
    EXPECT_TRUE(Near(s->st_Pos, {1, 2, 3.1f})) << i;
    EXPECT_TRUE(Near(s->st_DirMin, w.dirMin)) << i;
    EXPECT_TRUE(Near(s->st_DirMax, w.dirMax)) << i;
    EXPECT_TRUE(Near(s->st_ParticleKeep, w.keep)) << i;
  }
}

TEST_F(Explosion, NothingWithoutAMaterialOrAWorld) {
  const MATH_tdst_Vector pos{1, 2, 3};
  GFX_CreateExplosion(1.0f, 1.0f, &pos, owner_, nullptr);
  EXPECT_EQ(world_->pst_GFXList, nullptr);
  WOR_gpst_CurrentWorld = nullptr;
  GFX_CreateExplosion(1.0f, 1.0f, &pos, owner_, &material_);
  WOR_gpst_CurrentWorld = world_;
  EXPECT_EQ(world_->pst_GFXList, nullptr);
}

TEST_F(Explosion, NothingForADurationThatGivesNoFiniteValues) {
  const MATH_tdst_Vector pos{1, 2, 3};
  // Zero of either sign makes A / B infinite. For 1e-30 that quotient is still finite, but B * B
  // underflows to 0 in a float and the gravity becomes infinite. An infinite duration gives
  // infinite phase lengths, and NaN spreads to every value derived from it.
  const float durations[] = {0.0f, -0.0f, 1e-30f, std::nanf(""), INFINITY};
  for (float b : durations) {
    GFX_CreateExplosion(1.0f, b, &pos, owner_, &material_);
    EXPECT_EQ(world_->pst_GFXList, nullptr) << b;
  }
  GFX_CreateExplosion(INFINITY, 1.0f, &pos, owner_, &material_);
  EXPECT_EQ(world_->pst_GFXList, nullptr);
  // A short one still explodes.
  GFX_CreateExplosion(1.0f, 0.01f, &pos, owner_, &material_);
  EXPECT_NE(world_->pst_GFXList, nullptr);
}

TEST_F(Explosion, BurnsOutAndIsRemoved) {
  const MATH_tdst_Vector pos{0, 0, 0};
  GFX_CreateExplosion(1.0f, 0.5f, &pos, owner_, &material_);
  i32 frames = 0;
  // The cloud of 80 lasts longest: two phases of 2 * 0.5 = 1 s each without jitter, so a little
  // over 60 frames at 1/30 s. The limit of 1000 only keeps the loop from running forever if the
  // list never empties.
  while (world_->pst_GFXList && frames < 1000) {
    // The clouds are in the world's list, so the test sets the frame time and runs the pass on
    // that list itself.
    ENG_gf_FrameTime = 1.0f / 30.0f;
    GFX_DrawList(&world_->pst_GFXList, 0);
    ++frames;
  }
  EXPECT_EQ(world_->pst_GFXList, nullptr);
  EXPECT_GT(frames, 10);
}

}  // namespace smoke_test
