// Queries over a world's collision reports, on hand-filled report arrays.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/memory/allocator.h"
#include "collision/col/col_pass.h"
#include "collision/col/col_report.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"

namespace col_report_test {

namespace {

using V = MATH_tdst_Vector;

// The fixture builds a zeroed world whose reports come only from Add, so no collision pass runs
// and each test knows exactly which report sits at which index. The zeroed allocation also makes
// l_NbReports start at 0. Two objects sharing a report can be its A or its B, and the tests use
// both orders because some queries depend on the side.
class ColReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world_ = static_cast<WOR_tdst_World*>(MEM_AllocZeroed(sizeof(WOR_tdst_World)));
    world_->dst_Reports = static_cast<COL_tdst_Report*>(MEM_AllocZeroed(WOR_C_ReportCount * sizeof(COL_tdst_Report)));
    surfaces_ = static_cast<COL_tdst_Surface*>(MEM_AllocZeroed(4 * sizeof(COL_tdst_Surface)));
    // Each surface gets its own flag bit and sound material, so an answer shows which surface it
    // came from: surface 3 has flag 0x8 and material 13.
    for (u32 i = 0; i < 4; ++i) surfaces_[i] = COL_tdst_Surface{1u << i, 0, 0, static_cast<u8>(10 + i), 20, 30};
    // None of the other initialisers is 33, so a search for this id can only end at surface 3.
    surfaces_[3].uw_Id = 33;
    for (auto*& o : objects_) {
      o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject |
                                OBJ_C_IdentityFlag_Cobs | OBJ_C_IdentityFlag_ZDM);
    }
  }
  void TearDown() override {
    for (auto* o : objects_) OBJ_GameObject_Remove(o, 0);
    MEM_Free(surfaces_);
    // The report array is reached through world_, so it has to go before the world does.
    MEM_Free(world_->dst_Reports);
    MEM_Free(world_);
  }
  // Appends a report, so the order of the calls in a test fixes the indices its queries use.
  // Nothing here checks the count, so a test must stay within WOR_C_ReportCount.
  COL_tdst_Report& Add(OBJ_tdst_GameObject* a, OBJ_tdst_GameObject* b, u32 flags, V normal,
                       COL_tdst_Surface* surface = nullptr, V point = {1, 2, 3}) {
    COL_tdst_Report& r = world_->dst_Reports[world_->l_NbReports++];
    // Slots are reused once COL_RemoveObjectReports lowers the count, so the old contents are
    // cleared first.
    r = COL_tdst_Report{};
    r.pst_A = a;
    r.pst_B = b;
    r.ul_Flags = flags;
    r.st_Normal = normal;
    r.st_Point = point;
    r.pst_Surface = surface;
    return r;
  }

  WOR_tdst_World* world_ = nullptr;
  COL_tdst_Surface* surfaces_ = nullptr;
  OBJ_tdst_GameObject* objects_[3] = {};
  // These are aliases into objects_, so they follow what SetUp stores there.
  OBJ_tdst_GameObject*& a_ = objects_[0];
  OBJ_tdst_GameObject*& b_ = objects_[1];
  OBJ_tdst_GameObject*& c_ = objects_[2];
};

TEST_F(ColReportTest, WithoutReportsEveryQueryGivesItsDefault) {
  for (WOR_tdst_World* w : {world_, static_cast<WOR_tdst_World*>(nullptr)}) {
    // Starting from 9 proves that the query writes zeros, rather than leaving the output
    // untouched.
    V out{9, 9, 9};
    EXPECT_EQ(COL_HasReport(a_, w, 0), 0);
    COL_GetReportNormal(a_, w, &out, 0);
    EXPECT_EQ(out.x, 0.0f);
    EXPECT_EQ(out.z, 0.0f);
    EXPECT_EQ(COL_GetReportPointPtr(a_, w, 0), nullptr);
    EXPECT_EQ(COL_GetReportOther(a_, w, 0), nullptr);
    EXPECT_EQ(COL_GetReportSurfaceFlags(a_, w, 0), 0u);
    EXPECT_EQ(COL_GetReportSurfaceValue1(a_, w, 0), 0.0f);
    EXPECT_EQ(COL_GetContactSoundMaterial(a_, w, 0), 0);
    EXPECT_EQ(COL_GetReportSurfaceType(a_, w, 0), 0);
    EXPECT_EQ(COL_GetReportSurfaceId(a_, w, 0), -1);
    EXPECT_EQ(COL_GetReportSurfaceId(a_, w, 0x80000000u), -1);  // report 0 does not exist
    EXPECT_EQ(COL_FindReportBySurfaceFlags(a_, w, 0, ~0u), -1);
    i32 index = 5;
    V p = COL_FindReportPointBySurface(a_, w, ~0u, &index);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(p.y, 0.0f);
    EXPECT_EQ(COL_FindWallReportAgainst(a_, w, &MATH_gst_BaseVectorI, 0, nullptr), nullptr);
    EXPECT_EQ(COL_FindContactObject(a_, w, 0, 0), nullptr);
    EXPECT_EQ(COL_CountReportNormals(a_, w, 0), 0);
    EXPECT_EQ(COL_GetReportsMeanPoint(a_, w, 0, &out), 0);
  }
}

// Each case runs through both rules. With flags 0x41 and mask 0x81, bit 0x80 is missing, so the
// all-bits rule fails, while the shared bit 0x01 satisfies the any-bit rule. A zero mask accepts a
// plain report under both.
TEST_F(ColReportTest, MaskRule) {
  struct Case {
    u32 flags, mask;
    bool all, any;
  } cases[] = {
      {0x40, 0x40, true, true},
      {0x1040, 0x40, false, false},   // superseded needs asking for
      {0x1040, 0x1040, true, true},
      {0x40, 0, true, true},
      {0x41, 0x81, false, true},      // any-bit rule: one of them suffices
      {0x80040000u, 0x40, false, false},
      {0x40, 0x40000040, true, true},  // 0x40000000 is never required
  };
  for (const Case& c : cases) {
    EXPECT_EQ(COL_ReportMatches(c.flags, c.mask) != 0, c.all) << std::hex << c.flags << " " << c.mask;
    EXPECT_EQ(COL_ReportMatchesAny(c.flags, c.mask) != 0, c.any) << std::hex << c.flags << " " << c.mask;
  }
}

TEST_F(ColReportTest, SupersededGroundAndTheSecondObjectsNormal) {
  Add(a_, c_, 0x1040, {0, 0, 1});
  Add(b_, a_, 0x80, {1, 0, 0});
  EXPECT_EQ(COL_HasReport(a_, world_, 0x40), 0);
  EXPECT_EQ(COL_HasReport(a_, world_, 0x1040), 1);
  EXPECT_EQ(COL_HasReport(a_, world_, 0x80), 1);
  V n;
  COL_GetReportNormal(a_, world_, &n, 0x80);
  EXPECT_EQ(n.x, -1.0f);  // a_ is the wall report's second object
  COL_GetReportNormal(a_, world_, &n, 0x80000001u);
  EXPECT_EQ(n.x, 1.0f);  // by index: as stored
  EXPECT_EQ(COL_GetReportOther(a_, world_, 0x80), b_);
  // An index with the top bit set skips the mask rule, so it reaches the superseded report 0 that
  // mask 0x40 refuses.
  EXPECT_EQ(COL_GetReportOther(a_, world_, 0x80000000u), c_);
  EXPECT_EQ(COL_FindReportNormal(a_, world_, 0, &MATH_gst_BaseVectorI, 0.5f, &n), 1);
  EXPECT_EQ(n.x, -1.0f);
}

// The first two normals differ by only 0.0005 and count as one direction, which leaves two for a_.
// The fourth report does not involve a_, so it must not affect a_'s results.
TEST_F(ColReportTest, DistinctNormalsAndAggregates) {
  Add(a_, b_, 0x40, {0, 0, 1}, nullptr, {0, 0, 0});
  Add(a_, b_, 0x40, {0, 0, 1.0005f}, nullptr, {2, 0, 0});
  Add(a_, c_, 0x40, {1, 0, 0}, nullptr, {4, 0, 0});
  Add(b_, c_, 0x40, {0, 1, 0});
  EXPECT_EQ(COL_CountReportNormals(a_, world_, 0x40), 2);
  V out[1];
  EXPECT_EQ(COL_GetReportNormals(a_, world_, out, 0x40, 1), 1);  // the capacity holds
  V mean;
  EXPECT_EQ(COL_GetReportsMeanPoint(a_, world_, 0x40, &mean), 1);
  // All three of a_'s points enter the mean: (0 + 2 + 4) / 3 = 2.
  EXPECT_FLOAT_EQ(mean.x, 2.0f);
  EXPECT_EQ(COL_GetReportsMeanNormal(a_, world_, 0x40, &mean), 1);
  // The mean normal sums every report, near-duplicates included: (1, 0, 2.0005), then scaled to
  // unit length.
  EXPECT_NEAR(mean.x, 1.0f / std::sqrt(1.0f + 2.0005f * 2.0005f), 1e-5f);
  OBJ_tdst_GameObject* others[4];
  // b_ appears in two reports but is listed once, so c_ comes second.
  EXPECT_EQ(COL_GetReportOthers(world_, a_, 0x40, others, 4), 2);
  EXPECT_EQ(others[1], c_);
  OBJ_tdst_GameObject* touching[4];
  EXPECT_EQ(COL_GetObjectsTouching(c_, world_, touching, nullptr, 0x40, 4), 2);
  EXPECT_EQ(COL_GetObjectsTouching(c_, world_, touching, &MATH_gst_BaseVectorJ, 0x40, 4), 1);
  EXPECT_EQ(touching[0], b_);
  EXPECT_EQ(COL_GetObjectsTouching(c_, world_, touching, nullptr, 0x40, 1), 1);
}

TEST_F(ColReportTest, SurfaceQueriesByFindIndexAndTheRayHit) {
  for (u32 i = 0; i < 4; ++i) Add(a_, b_, 0x40, {0, 0, 1}, &surfaces_[i]);
  const i32 found = COL_FindReportBySurfaceFlags(a_, world_, 0, 0x8);
  // A find returns the index with the top bit set, here 3 | 0x80000000, so the result can be
  // passed straight back as the mask of another query.
  EXPECT_EQ(static_cast<u32>(found), 0x80000003u);
  EXPECT_EQ(COL_GetReportSurfaceId(a_, world_, static_cast<u32>(found)), 33);
  EXPECT_EQ(COL_GetContactSoundMaterial(a_, world_, static_cast<u32>(found)), 13);
  EXPECT_EQ(COL_GetReportSurfaceFlags(a_, world_, 0), 1u);
  EXPECT_EQ(static_cast<u32>(COL_FindReportBySurfaceId(a_, world_, 0, 33)), 0x80000003u);
  world_->st_RayResult.pst_Surface = &surfaces_[2];
  // c_ has no reports at all; mask 0xFFFF reads the surface of the world's ray result instead,
  // whose flag is 1 << 2 = 4.
  EXPECT_EQ(COL_GetReportSurfaceFlags(c_, world_, 0xFFFF), 4u);
}

TEST_F(ColReportTest, WallAgainstAndContactObject) {
  Add(a_, b_, 0x80, {-1, 0, 0});
  Add(a_, c_, 0x80, {-0.6f, 0.8f, 0});
  Add(a_, c_, 0x1080, {-1, 0, 0});  // superseded: skipped
  i32 index = -5;
  EXPECT_EQ(COL_FindWallReportAgainst(a_, world_, &MATH_gst_BaseVectorI, 0.5f, &index), b_);
  EXPECT_EQ(index, 0);
  // Against J the dot products are 0 and 0.8; a perpendicular wall does not count as opposing,
  // even with a limit of 0.
  EXPECT_EQ(COL_FindWallReportAgainst(a_, world_, &MATH_gst_BaseVectorJ, 0, &index), nullptr);
  EXPECT_EQ(COL_FindContactObject(a_, world_, 0x80, 0), b_);
  // No report carries 0x40, so the fallback mask 0x80 decides. The wanted mask in the call before
  // stops at its first match, b_, instead.
  EXPECT_EQ(COL_FindContactObject(a_, world_, 0x40, 0x80), c_);  // the last fallback wins
}

TEST_F(ColReportTest, RemovingAnObjectAndTheMovedBackBit) {
  Add(b_, c_, 0x40, {0, 0, 1});
  Add(a_, b_, 0x40, {0, 0, 1});
  Add(c_, a_, 0x80, {1, 0, 0});
  // a_ is A in one report and B in another; both must go, and the remaining report stays at index
  // 0.
  COL_RemoveObjectReports(a_, world_);
  ASSERT_EQ(world_->l_NbReports, 1);
  EXPECT_EQ(world_->dst_Reports[0].pst_A.get(), b_);
  Add(a_, b_, 0x40, {0, 0, 1});
  Add(c_, b_, 0x40, {0, 0, 1});
  // All three reports now name b_, on either side, so removal must also handle neighbouring
  // matches without skipping one.
  COL_RemoveObjectReports(b_, world_);
  EXPECT_EQ(world_->l_NbReports, 0);

  // The report list is empty from here on, so a nonzero answer for 0x10000 can come only from the
  // flags of a_'s zone set.
  EXPECT_EQ(COL_HasReport(a_, world_, 0x10000), 0);  // no zone set
  COL_CreateCobSet(a_);
  auto* set = static_cast<COL_tdst_ZoneSet*>(MEM_AllocZeroed(sizeof(COL_tdst_ZoneSet)));
  a_->pst_Behaviour->pst_Collision->pst_Zones = set;
  set->uw_CollisionFlags = COL_C_ZDE_MovedBack;
  EXPECT_NE(COL_HasReport(a_, world_, 0x10000), 0);
  set->uw_CollisionFlags = 0;
  EXPECT_EQ(COL_HasReport(a_, world_, 0x10040), 0);
}

// A zero vector has no length to divide by, so it must come back unchanged instead of as NaN. The
// second vector has length 5, giving 3/5 and 4/5.
TEST(MathNormalizeNonNull, LeavesZeroVectorsAlone) {
  V v{0.0f, -0.0f, 0.0f};
  MATH_NormalizeNonNullVector(&v);
  EXPECT_EQ(v.x, 0.0f);
  V w{3, 0, 4};
  MATH_NormalizeNonNullVector(&w);
  EXPECT_FLOAT_EQ(w.x, 0.6f);
  EXPECT_FLOAT_EQ(w.z, 0.8f);
}

}  // namespace

}  // namespace col_report_test
