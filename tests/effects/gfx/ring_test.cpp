// The ring emitter (type 20): emission from its owner's matrix by period,
// the rings' travel and end, and their growing quads.
#include <gtest/gtest.h>

#include <vector>

#include "effects/gfx/gfx_ring.h"
#include "effects/gfx/gfx_types.h"
#include "gfx/color/color.h"
#include "particle_fixture.h"

namespace ring_test {

using namespace particle_test;

// Makes a type 20 effect in the fixture's list, sets its parameters by id, steps it with Frame and
// then checks the emitter's record, the returned draws or the effect's flags. The record keeps its
// address while a capacity change replaces its ring array, so tests hold the pointer from E across
// setter calls but go through dst_Rings again. Tests that loop over cases destroy the list after
// each one, which leaves a single emitter running at a time.
class Rings : public ParticleTest {
 protected:
  void SetUp() override {
    ParticleTest::SetUp();
    // The owner at (1, 2, 3), its Y axis along +x and its Z axis along +z.
    MATH_tdst_Matrix* m = OBJ_pst_GetAbsoluteMatrix(owner_);
    m->I = {0, -1, 0};
    m->J = {1, 0, 0};
    m->K = {0, 0, 1};
    m->T = {1, 2, 3};
  }
  GFX_tdst_RingEmitter* E(u16 key) { return Data<GFX_tdst_RingEmitter>(key); }
  u16 Emitter(i32 capacity, float period) {
    const u16 key = Make(20);
    SetI(key, 20100, capacity);
    SetF(key, 20002, period);
    return key;
  }
};

TEST_F(Rings, CreatedVisibleFromTheOwnerWithDefaults) {
  const u16 key = Make(20);
  GFX_tdst_Effect* e = Effect(key);
  EXPECT_EQ(e->uw_Flags, GFX_C_Flag_Visible | GFX_C_Flag_ModeB | GFX_C_Flag_AutoRemove);
  GFX_tdst_RingEmitter* r = E(key);
  EXPECT_TRUE(Near(*GFX_GetVectorParam(list_, key, 20200), {1, 2, 3}));
  EXPECT_TRUE(Near(*GFX_GetVectorParam(list_, key, 20201), {-1, 0, 0}));
  EXPECT_TRUE(Near(*GFX_GetVectorParam(list_, key, 20202), {0, 0, 1}));
  EXPECT_EQ(GFX_GetFloatParam(list_, key, 20000), 5.0f);
  EXPECT_EQ(GFX_GetFloatParam(list_, key, 20001), 1.0f);
  EXPECT_EQ(GFX_GetFloatParam(list_, key, 20002), 0.2f);
  EXPECT_EQ(GFX_GetFloatParam(list_, key, 20003), 1.0f);
  EXPECT_EQ(static_cast<u32>(GFX_GetIntParam(list_, key, 20101)), 0xFFFFFFFFu);
  EXPECT_EQ(GFX_GetIntParam(list_, key, 20102), 0);
  // Slots come from setting 20100; until then the emitter has no array.
  EXPECT_EQ(r->l_Capacity, 0);
  EXPECT_EQ(r->dst_Rings, nullptr);
  // No slots yet: nothing drawn, not finished.
  EXPECT_TRUE(Frame(1.0f).empty());
  EXPECT_FALSE(Effect(key)->uw_Flags & GFX_C_Flag_Finished);
}

TEST_F(Rings, CapacityByTheSetter) {
  const u16 key = Emitter(3, 0.1f);
  GFX_tdst_RingEmitter* r = E(key);
  // Three periods of 0.1 fit into 0.35, which fills the three slots exactly.
  Frame(0.35f);
  EXPECT_EQ(r->l_NbRings, 3);
  SetI(key, 20100, 5);  // grown keeping the rings
  EXPECT_EQ(r->l_NbRings, 3);
  // The last of the old rings shows that growing carried the contents over, not just the count.
  EXPECT_TRUE(Near(r->dst_Rings[2].st_Dir, {-1, 0, 0}));
  SetI(key, 20100, 2);  // rings beyond the new end dropped
  EXPECT_EQ(r->l_Capacity, 2);
  EXPECT_EQ(r->l_NbRings, 2);
  SetI(key, 20100, 0);
  EXPECT_EQ(r->l_Capacity, 0);
  EXPECT_EQ(r->l_NbRings, 0);
  EXPECT_EQ(r->dst_Rings, nullptr);
  EXPECT_EQ(GFX_GetIntParam(list_, key, 20100), 0);
  // At ten floats a ring this many slots would need about 86 GB, so the setter throws.
  EXPECT_THROW(SetI(key, 20100, 0x7FFFFFFF), zor::MemoryException);
  // The setter ignores other ids and a missing record.
  GFX_RingEmitterSetParam(nullptr, 20100, 4);
  GFX_RingEmitterSetParam(r, 20101, 4);
  // This also shows that the failed request above left the capacity at 0.
  EXPECT_EQ(r->l_Capacity, 0);
}

TEST_F(Rings, LongFrameEmitsSeveralAtOnePlaceUntilFull) {
  struct Case {
    i32 capacity;
    float frame;
    i32 rings;
    float clock;
  };
  // The clock gains the frame, then pays one period per ring while it is above the period and a
  // slot is free. 0.7 pays three times and leaves 0.1; with two slots it stops at 0.3. A clock
  // equal to the period emits nothing.
  const Case cases[] = {{5, 0.7f, 3, 0.1f}, {2, 0.7f, 2, 0.3f}, {5, 0.2f, 0, 0.2f}, {5, 0.25f, 1, 0.05f}};
  for (const Case& c : cases) {
    const u16 key = Emitter(c.capacity, 0.2f);
    Frame(c.frame);
    GFX_tdst_RingEmitter* r = E(key);
    EXPECT_EQ(r->l_NbRings, c.rings) << c.capacity << " " << c.frame;
    EXPECT_NEAR(r->f_Clock, c.clock, 1e-6f) << c.capacity << " " << c.frame;
    for (i32 i = 0; i < r->l_NbRings; ++i) {
      // All left the owner together and travelled one frame along -Y.
      EXPECT_TRUE(Near(r->dst_Rings[i].st_Pos, {1 - c.frame, 2, 3})) << i;
      EXPECT_TRUE(Near(r->dst_Rings[i].st_Dir, {-1, 0, 0})) << i;
      EXPECT_TRUE(Near(r->dst_Rings[i].st_Axis2, {0, 0, 1})) << i;
      EXPECT_NEAR(r->dst_Rings[i].f_Remaining, 5.0f - c.frame, 1e-6f);
    }
    GFX_DestroyList(&list_);
  }
}

TEST_F(Rings, FullSlotsLetTheClockGrowAndAFreedSlotFillsNextFrame) {
  const u16 key = Emitter(1, 0.2f);
  SetF(key, 20000, 0.5f);
  GFX_tdst_RingEmitter* r = E(key);
  Frame(0.3f);
  EXPECT_EQ(r->l_NbRings, 1);
  Frame(0.3f);  // full; then the ring ends
  // Emission comes before ageing. The first frame leaves the clock at 0.1 and the ring with 0.2 s;
  // the second raises the clock to 0.4 while the slot is still taken, and then the ring runs out.
  EXPECT_NEAR(r->f_Clock, 0.4f, 1e-6f);
  EXPECT_EQ(r->l_NbRings, 0);
  EXPECT_FALSE(Effect(key)->uw_Flags & GFX_C_Flag_Finished);
  Frame(0.01f);
  EXPECT_EQ(r->l_NbRings, 1);
  // 0.41 pays one period; the 0.21 left is still above 0.2, but the slot is full again.
  EXPECT_NEAR(r->f_Clock, 0.21f, 1e-6f);
}

TEST_F(Rings, QuadGrowsWithAgeAndBlendsToTheEndColour) {
  // Two slots for the two rings placed by hand below, so none is free for emission.
  const u16 key = Emitter(2, -1.0f);
  SetF(key, 20000, 2.0f);
  SetF(key, 20001, 3.0f);
  SetI(key, 20101, static_cast<i32>(0xFFFFFFFF));
  SetI(key, 20102, 0);
  GFX_tdst_RingEmitter* r = E(key);
  // Ring 0 newborn, ring 1 at half its life, both at the origin facing -x
  // with their second axis up.
  r->l_NbRings = 2;
  r->dst_Rings[0] = {{0, 0, 0}, {-1, 0, 0}, {0, 0, 1}, 2.0f};
  r->dst_Rings[1] = {{0, 0, 0}, {-1, 0, 0}, {0, 0, 1}, 1.0f};
  // A frame of no length draws the rings without ageing them.
  const auto draws = Frame(0.0f);
  ASSERT_EQ(draws.size(), 1u);
  const Drawn& d = draws[0];
  ASSERT_EQ(d.points.size(), 8u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(Near(d.points[i], {0, 0, 0})) << i;  // size 0
    EXPECT_EQ(d.colors[i], 0xFFFFFFFFu);
  }
  // Side 3: Zs = (0, 0, 3), Xs = V x Zs = (0, 3, 0).
  const std::vector<MATH_tdst_Vector> want = {{0, 1.5f, -1.5f}, {0, 1.5f, 1.5f}, {0, -1.5f, 1.5f}, {0, -1.5f, -1.5f}};
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(Near(d.points[4 + i], want[i])) << i;
  // The weight is remaining life over whole life, 1 x 1/2, where 0 gives the end colour and 1 the
  // start colour.
  EXPECT_EQ(d.colors[4], COLOR_Blend(0, 0xFFFFFFFF, MATH_FastReciprocal(2.0f) * 1.0f));
  // The first three numbers index points, the last three UVs: the second ring's points start at 4,
  // but both rings share the same four UVs.
  EXPECT_EQ(d.tris, (std::vector<std::array<int, 6>>{
                        {0, 1, 2, 0, 1, 2}, {2, 3, 0, 2, 3, 0}, {4, 5, 6, 0, 1, 2}, {6, 7, 4, 2, 3, 0}}));
  EXPECT_EQ(d.uvs, (std::vector<std::array<float, 2>>{{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
  EXPECT_EQ(d.drawMask, 0x803u);
  // A faded owner: aged, not drawn.
  owner_->uc_Fade = 0;
  EXPECT_TRUE(Frame(0.5f).empty());
  EXPECT_EQ(r->dst_Rings[0].f_Remaining, 1.5f);
}

TEST_F(Rings, StopFinishesOnceNoRingLivesAndASingleRingNeverFinishes) {
  struct Case {
    bool stop;
    float period;
    i32 emitted;
    bool finished;
  };
  const Case cases[] = {{true, 0.2f, 0, true}, {false, 0.0f, 1, false}, {false, 0.2f, 3, false}};
  for (const Case& c : cases) {
    const u16 key = Emitter(3, c.period);
    SetF(key, 20000, 1.0f);
    // A capacity of -1 stops emission and keeps the slots, unlike 0, which frees them.
    if (c.stop) SetI(key, 20100, -1);
    GFX_tdst_RingEmitter* r = E(key);
    Frame(0.7f);
    EXPECT_EQ(r->l_NbRings, c.emitted) << c.period;
    EXPECT_EQ(r->l_Capacity, 3);
    // Leaves as soon as the flag shows, since an auto-removed effect is gone on a later frame. Up
    // to 2 s pass, well beyond the 1 s life of the single ring.
    for (int i = 0; i < 10 && Effect(key) && !(Effect(key)->uw_Flags & GFX_C_Flag_Finished); ++i) Frame(0.2f);
    if (c.finished) {
      EXPECT_TRUE(Effect(key)->uw_Flags & GFX_C_Flag_Finished) << c.period;
    } else {
      ASSERT_NE(Effect(key), nullptr);
      EXPECT_FALSE(Effect(key)->uw_Flags & GFX_C_Flag_Finished) << c.period;
    }
    GFX_DestroyList(&list_);
  }
}

}  // namespace ring_test
