// Root motion of a blend of several animations: each entry's root tracks
// are played on their own, and the resulting rotations and translations are
// mixed by weight, or by measured progress when the blend keeps each
// entry's root pose. The animations are written to a bigfile and loaded
// through the real reader.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/ani/ani.h"
#include "eve_fixture.h"

namespace ani_root_test {

namespace {

using evetest::V;
using namespace evetool;

constexpr float kPi = 3.14159265f;

Track RootTrack(std::vector<Event> events) {
  Track t;
  t.format = kShortHeader;
  t.number = -1;
  t.events = std::move(events);
  return t;
}

MATH_tdst_Quaternion AboutZ(float degrees) {
  const float h = degrees * kPi / 360.0f;
  return MATH_tdst_Quaternion{0.0f, 0.0f, std::sin(h), std::cos(h)};
}

// The angle of a matrix's first row about Z, in degrees.
float Heading(const MATH_tdst_Matrix& m) { return std::atan2(m.I.y, m.I.x) * 180.0f / kPi; }

class BlendRoot : public evetest::EveTest {
 protected:
  void SetUp() override {
    // Entry 0's animation: 30 frames moving by (3, 1, 0) while turning a
    // quarter turn about Z. Entry 1's: 60 frames moving by (0, 12, -6),
    // no root rotation.
    lists_ = LoadAll({
        List{0, 0,
             {RootTrack({PointsKey(30, 0, {V(0, 0, 0)}), PointsKey(0, 0, {V(3, 1, 0)})}),
              RootTrack({QuaternionKey(30, 0, AboutZ(0)), QuaternionKey(0, 0, AboutZ(90))})}},
        List{0, 0, {RootTrack({PointsKey(60, 0, {V(0, 0, 0)}), PointsKey(0, 0, {V(0, 12, -6)})})}},
    });
    ASSERT_TRUE(lists_[0] && lists_[1]);
    owner_ = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Anims |
                                   OBJ_C_IdentityFlag_LayerExtension | OBJ_C_IdentityFlag_AnimRoot);
    Place();
    layer_ = ANI_CreateLayer(owner_);
    blend_ = &layer_->st_Blend;
    blend_->f_Frequency = 60.0f;
    ANI_BlendSetEntryAnim(E(0), lists_[0]);
    ANI_BlendSetEntryAnim(E(1), lists_[1]);
  }
  void TearDown() override {
    ANI_FreeLayer(layer_, 0);
    OBJ_GameObject_Remove(owner_, 0);
    for (EVE_tdst_ListTracks* l : lists_) EVE_ReleaseListTracks(l);
    EveTest::TearDown();
  }
  // The object stands at (100, 200, 300), turned a quarter turn about Z:
  // its root motion is taken in that frame.
  void Place() {
    MATH_tdst_Matrix* m = OBJ_pst_GetAbsoluteMatrix(owner_);
    MATH_SetIdentityMatrix(m);
    const MATH_tdst_Quaternion q = AboutZ(90);
    MATH_QuaternionToMatrix(m, &q);
    m->T = V(100, 200, 300);
    m->lType |= MATH_Ci_Translation;
  }
  ANI_tdst_BlendEntry* E(u32 i) { return blend_->dst_Entries.get() + i; }
  const MATH_tdst_Matrix& Object() { return *OBJ_pst_GetAbsoluteMatrix(owner_); }
  float Time(u32 entry) {
    float t = -1.0f;
    EVE_GetTrackTime(E(entry), 0, &t, nullptr);
    return t;
  }
  i32 Extract(float seconds, MATH_tdst_Matrix* reference = nullptr) {
    ctx_ = ANI_tdst_PlayContext{owner_, OBJ_pst_GetAnim(owner_), layer_, seconds, 0};
    return ANI_BlendExtractRoot(blend_, &ctx_, reference);
  }

  std::vector<EVE_tdst_ListTracks*> lists_;
  OBJ_tdst_GameObject* owner_ = nullptr;
  ANI_tdst_Layer* layer_ = nullptr;
  ANI_tdst_Blend* blend_ = nullptr;
  ANI_tdst_PlayContext ctx_{};
};

// Weights 0.75 / 0.25 give frequencies 48 and 96: a quarter second takes
// both entries 40 % through their lengths, entry 0 to (1.2, 0.4, 0) turned
// 36 degrees, entry 1 to (0, 4.8, -2.4). The mix moves a quarter of the way
// from entry 0 to entry 1, and the result is placed in the object's frame.
TEST_F(BlendRoot, WeightsMixTheEntriesRootMotion) {
  ANI_BlendSetEntryWeight(blend_, 1, 0.25f);
  ASSERT_FLOAT_EQ(E(0)->f_Weight, 0.75f);
  ASSERT_FLOAT_EQ(E(0)->f_Frequency, 48.0f);
  ASSERT_FLOAT_EQ(E(1)->f_Frequency, 96.0f);

  EXPECT_EQ(Extract(0.25f), 0);
  EXPECT_FLOAT_EQ(ctx_.f_Time, 0.0f);
  EXPECT_NEAR(Time(0), 0.2f, 1e-5f);
  EXPECT_NEAR(Time(1), 0.4f, 1e-5f);
  // Mixed local motion (0.9, 1.5, -0.6) and 27 degrees, turned into the
  // object's frame (x, y, z) -> (-y, x, z) and moved to its place.
  const MATH_tdst_Matrix& m = Object();
  EXPECT_NEAR(m.T.x, 98.5f, 1e-3f);
  EXPECT_NEAR(m.T.y, 200.9f, 1e-3f);
  EXPECT_NEAR(m.T.z, 299.4f, 1e-3f);
  EXPECT_NEAR(Heading(m), 117.0f, 0.05f);
  EXPECT_NEAR(m.K.z, 1.0f, 1e-4f);
  // Every played entry is marked for re-alignment.
  EXPECT_TRUE(E(0)->uw_Flags & ANI_C_Entry_NeedsAlign);
  EXPECT_TRUE(E(1)->uw_Flags & ANI_C_Entry_NeedsAlign);
  EXPECT_FALSE(E(0)->uw_Flags & ANI_C_Entry_AtEnd);
}

// With per-entry root poses the mix follows the progress each entry has
// made: entry 1 starts 6 frames ahead, entry 0's 12 frames are shared out by
// weight (4.5 and 1.5), and the mix goes 7.5 / 12 of the way to entry 1.
// Each entry's own root pose is kept in its slot of the reference buffer.
TEST_F(BlendRoot, MeasuredProgressMixesTheEntriesAndKeepsTheirPoses) {
  ANI_BlendSetEntryWeight(blend_, 1, 0.25f);
  E(0)->uw_Flags |= ANI_C_Entry_RootPoses;
  E(1)->f_Progress = 6.0f;
  MATH_tdst_Matrix reference[ANI_C_BlendEntries];
  for (MATH_tdst_Matrix& r : reference) MATH_SetIdentityMatrix(&r);

  EXPECT_EQ(Extract(0.25f, reference), 0);
  EXPECT_NEAR(E(0)->f_Progress, 4.5f, 1e-4f);
  EXPECT_NEAR(E(1)->f_Progress, 7.5f, 1e-4f);
  // Local (0.45, 3.15, -1.5) and 36 x 0.375 = 13.5 degrees.
  const MATH_tdst_Matrix& m = Object();
  EXPECT_NEAR(m.T.x, 96.85f, 1e-3f);
  EXPECT_NEAR(m.T.y, 200.45f, 1e-3f);
  EXPECT_NEAR(m.T.z, 298.5f, 1e-3f);
  EXPECT_NEAR(Heading(m), 103.5f, 0.05f);
  // The poses: entry 0 at (1.2, 0.4, 0) turned 36 degrees, entry 1 at
  // (0, 4.8, -2.4) unturned, both in the object's frame.
  EXPECT_NEAR(reference[0].T.x, 99.6f, 1e-3f);
  EXPECT_NEAR(reference[0].T.y, 201.2f, 1e-3f);
  EXPECT_NEAR(reference[0].T.z, 300.0f, 1e-3f);
  EXPECT_NEAR(Heading(reference[0]), 126.0f, 0.05f);
  EXPECT_NEAR(reference[1].T.x, 95.2f, 1e-3f);
  EXPECT_NEAR(reference[1].T.y, 200.0f, 1e-3f);
  EXPECT_NEAR(reference[1].T.z, 297.6f, 1e-3f);
  EXPECT_NEAR(Heading(reference[1]), 90.0f, 0.05f);
  // Unused slots are left alone.
  EXPECT_FLOAT_EQ(reference[2].T.x, 0.0f);
}

// Without a reference an entry of weight 0 is not played, whatever its
// progress; with one, its progress alone brings it into the mix.
TEST_F(BlendRoot, ProgressAloneCountsOnlyWhenMeasured) {
  // Entry 0 alone has weight: frequencies 60 and 120.
  ANI_BlendReset(blend_);
  ANI_NormalizeBlendFrequencies(blend_);
  ASSERT_FLOAT_EQ(E(0)->f_Frequency, 60.0f);
  ASSERT_FLOAT_EQ(E(1)->f_Frequency, 120.0f);
  // Entry 0 alone: 15 of 30 frames, (1.5, 0.5, 0) and 45 degrees. With
  // entry 1 measured it plays too, to (0, 6, -3); progress 9 against 6
  // takes the mix 6/15 of the way there: (0.9, 2.7, -1.2), 27 degrees.
  struct Case {
    bool measured;
    float entry1Time;
    MATH_tdst_Vector at;
    float heading;
  } cases[] = {
      {false, 0.0f, V(99.5f, 201.5f, 300.0f), 135.0f},
      {true, 0.5f, V(97.3f, 200.9f, 298.8f), 117.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.measured);
    Place();
    EVE_SetAllTracksTime(E(0), 0.0f);
    EVE_SetAllTracksTime(E(1), 0.0f);
    E(0)->f_Progress = 0.0f;
    E(1)->f_Progress = 6.0f;
    MATH_tdst_Matrix reference[ANI_C_BlendEntries];
    for (MATH_tdst_Matrix& r : reference) MATH_SetIdentityMatrix(&r);
    Extract(0.25f, c.measured ? reference : nullptr);
    EXPECT_NEAR(Time(1), c.entry1Time, 1e-5f);
    EXPECT_NEAR(Object().T.x, c.at.x, 1e-3f);
    EXPECT_NEAR(Object().T.y, c.at.y, 1e-3f);
    EXPECT_NEAR(Object().T.z, c.at.z, 1e-3f);
    EXPECT_NEAR(Heading(Object()), c.heading, 0.05f);
    EXPECT_EQ(reference[1].T.x != 0.0f, c.measured);
  }
}

// When the first entry mixed is not entry 0, it leads: entry 0 is put at
// the same fraction of its length; when it ends, its remainder is given at
// entry 0's speed and the blend is marked as ended.
TEST_F(BlendRoot, ALeadingEntryAlignsEntryZeroAndGivesTheRemainder) {
  ANI_BlendSetEntryWeight(blend_, 1, 1.0f);
  ASSERT_FLOAT_EQ(E(0)->f_Weight, 0.0f);
  ASSERT_FLOAT_EQ(E(0)->f_Frequency, 30.0f);
  ASSERT_FLOAT_EQ(E(1)->f_Frequency, 60.0f);

  EXPECT_EQ(Extract(0.25f), 0);
  EXPECT_NEAR(Time(1), 0.25f, 1e-5f);
  EXPECT_NEAR(Time(0), 0.125f, 1e-5f);  // a quarter of 30 frames
  EXPECT_FALSE(E(0)->uw_Flags & ANI_C_Entry_NeedsAlign);
  EXPECT_FALSE(E(1)->uw_Flags & ANI_C_Entry_NeedsAlign);
  EXPECT_NEAR(Object().T.x, 100.0f - 3.0f, 1e-3f);  // (0, 3, -1.5) turned
  EXPECT_NEAR(Object().T.z, 298.5f, 1e-3f);

  // 0.85 s more takes entry 1 6 frames past its end: 0.1 s left at its
  // speed, 0.05 s at entry 0's.
  EXPECT_EQ(Extract(0.85f), 1);
  EXPECT_NEAR(ctx_.f_Time, 0.05f, 1e-4f);
  EXPECT_TRUE(E(0)->uw_Flags & ANI_C_Entry_AtEnd);
  EXPECT_NEAR(Object().T.y, 200.0f, 1e-3f);  // at the end: (0, 12, -6)
  EXPECT_NEAR(Object().T.x, 88.0f, 1e-3f);

  // The next positive frame starts over: progress is reset and the mark
  // cleared.
  E(1)->f_Progress = 3.0f;
  Extract(kPi / 1000.0f);
  EXPECT_FLOAT_EQ(E(1)->f_Progress, 0.0f);
  EXPECT_FALSE(E(0)->uw_Flags & ANI_C_Entry_AtEnd);
}

// An entry waiting for alignment that is given weight takes entry 0's place
// in its own length, or its own end when entry 0 is at its end.
TEST_F(BlendRoot, AWeightedEntryIsAlignedOnEntryZero) {
  struct Case {
    bool atEnd;
    float time1;
  } cases[] = {
      {false, 0.5f},  // entry 0 half way: half of entry 1's 60 frames
      {true, 1.0f},   // entry 0 at its end: entry 1's end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.atEnd);
    ANI_BlendReset(blend_);
    EVE_SetAllTracksTime(E(0), 0.25f);
    EVE_SetAllTracksTime(E(1), 0.0f);
    E(0)->uw_Flags = static_cast<u16>(c.atEnd ? (E(0)->uw_Flags | ANI_C_Entry_AtEnd)
                                              : (E(0)->uw_Flags & ~ANI_C_Entry_AtEnd));
    E(1)->uw_Flags |= ANI_C_Entry_NeedsAlign;
    ANI_BlendSetEntryWeight(blend_, 1, 0.25f);
    EXPECT_NEAR(Time(1), c.time1, 1e-5f);
    EXPECT_FALSE(E(1)->uw_Flags & ANI_C_Entry_NeedsAlign);
  }
}

// The root matrix is the object's matrix taken back through the pose that
// the first layer's blend gives at its tracks' time; the object's own
// matrix is left where it was.
TEST_F(BlendRoot, RootMatrixFollowsTheFirstLayersPose) {
  ANI_tdst_Anim* a = OBJ_pst_GetAnim(owner_);
  MATH_tdst_Matrix* root = OBJ_pst_GetAnimRootMatrix(owner_);
  ASSERT_NE(root, nullptr);
  ANI_BlendReset(blend_);  // entry 0 alone
  ANI_NormalizeBlendFrequencies(blend_);
  a->apst_Layers[0].pst_Layer = layer_;
  struct Case {
    float time;
    MATH_tdst_Vector at;
    float heading;
  } cases[] = {
      // At the start the pose is the identity: the object's own matrix.
      {0.0f, V(100, 200, 300), 90.0f},
      // Half way the pose is (1.5, 0.5, 0) turned 45 degrees; taken back
      // through it, the object's matrix is turned 45 degrees and placed at
      // (-1.4142, 0.7071, 0) turned into the object's frame and moved.
      {0.25f, V(99.29289f, 198.58579f, 300), 45.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    EVE_SetAllTracksTime(E(0), c.time);
    MATH_SetIdentityMatrix(root);
    root->T = V(-7, -8, -9);
    const MATH_tdst_Matrix before = Object();
    ANI_UpdateRootMatrices(owner_, 1);
    EXPECT_NEAR(root->T.x, c.at.x, 1e-3f);
    EXPECT_NEAR(root->T.y, c.at.y, 1e-3f);
    EXPECT_NEAR(root->T.z, c.at.z, 1e-3f);
    EXPECT_NEAR(Heading(*root), c.heading, 0.05f);
    EXPECT_EQ(std::memcmp(&Object(), &before, sizeof before), 0);
  }
  // Weights 0.75 / 0.25, entry 0 half way, entry 1 half way to (0, 6, -3)
  // and, having no rotation track, turned as the object (90 degrees): the
  // pose goes a quarter of the way from one to the other, to
  // (1.125, 1.875, -0.75) turned 56.25 degrees.
  ANI_BlendSetEntryWeight(blend_, 1, 0.25f);
  EVE_SetAllTracksTime(E(0), 0.25f);
  EVE_SetAllTracksTime(E(1), 0.5f);
  ANI_UpdateRootMatrices(owner_, 1);
  EXPECT_NEAR(root->T.x, 100.10629f, 1e-3f);
  EXPECT_NEAR(root->T.y, 197.81598f, 1e-3f);
  EXPECT_NEAR(root->T.z, 300.75f, 1e-3f);
  EXPECT_NEAR(Heading(*root), 33.75f, 0.05f);
  a->apst_Layers[0].pst_Layer = nullptr;
}

}  // namespace

}  // namespace ani_root_test
