// The soft body (type 18): its stored form, step time, wind, planes,
// constraints, the mean stretch, and its collisions with other objects'
// shapes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/clock/engine_clock.h"
#include "base/loader/loa_read.h"
#include "base/loader/loader.h"
#include "base/math/math.h"
#include "base/memory/allocator.h"
#include "collision/col/col.h"
#include "collision/col/col_res.h"
#include "collision/dyn/dyn.h"
#include "engine/ani/ani.h"
#include "engine/obj/gao_load.h"
#include "engine/obj/obj.h"
#include "gfx/geo/geo.h"
#include "gfx/geo/geo_pc.h"
#include "gfx/gro/gro.h"
#include "cob_builder.h"
#include "mdf/mdf_writer.h"
#include "mdf_test_objects.h"
#include "modifiers/mdf/mdf.h"
#include "modifiers/mdf/mdf_softbody.h"
#include "modifiers/mdf/mdf_types.h"

namespace mdf_softbody_test {

using mdftool::Bytes;
using V = MATH_tdst_Vector;

// Shared base for the tests. objects_ lists each object made through Object so that TearDown can
// remove it, and owner_ points at the owner of the latest Make call, so a test that calls Make
// twice can reach the first body only through the pointer it kept.
class SoftBody : public ::testing::Test {
 protected:
  // The frame time is a global that many tests overwrite, so its old value is kept here and put
  // back in TearDown. The endian switch is cleared because the loader is a global reader too and
  // must agree with the bytes the tests hand it.
  void SetUp() override {
    MATH_InitModule();
    MDF_InitTypes();
    LOA_gb_BigEndianData = 0;
    frameTime_ = ENG_gf_FrameTime;
    ENG_gf_FrameTime = 1.0f / 30.0f;
  }
  // Removal runs in creation order, so an owner made by Make goes before the objects that serve as
  // its points.
  void TearDown() override {
    for (OBJ_tdst_GameObject* o : objects_) OBJ_GameObject_Remove(o, 0);
    ENG_gf_FrameTime = frameTime_;
  }

  OBJ_tdst_GameObject* Object(float x = 0, float y = 0, float z = 0, u32 extra = 0) {
    objects_.push_back(mdftest::NewObject(x, y, z, extra));
    return objects_.back();
  }
  // Wraps the data as a chain holding one record of type 18 and passes on the loader's result: the
  // data size plus 8 on success, -1 when the record is refused.
  static i64 Read(OBJ_tdst_GameObject* o, const Bytes& data) {
    return mdftest::LoadChain(o, mdftool::WriteClosedChain({{18, 0, data}}));
  }
  static MDF_tdst_Modifier* Mod(OBJ_tdst_GameObject* o) { return o->pst_Behaviour->pst_Modifiers.get(); }
  static MDF_tdst_SoftBody* Body(OBJ_tdst_GameObject* o) {
    return static_cast<MDF_tdst_SoftBody*>(Mod(o)->p_Data.get());
  }

  // A body on an owner at the origin whose points are objects of its group
  // at the given positions (group indices 0, 1 ...), reinit done.
  MDF_tdst_SoftBody* Make(const std::vector<MATH_tdst_Vector>& at, mdftool::SoftBody stored, u32 extra = 0) {
    // The owner is created before its points and sits at the origin, so positions given in world
    // space are also positions relative to it.
    owner_ = Object(0, 0, 0, extra);
    GRP_tdst_Group* group = GRP_Create();
    for (const MATH_tdst_Vector& v : at) GRP_AddObject(group, Object(v.x, v.y, v.z));
    // The group has to be attached before the read and the reinit, because the stored point
    // indices are looked up in it.
    owner_->pst_Behaviour->pst_Group = group;
    // An EXPECT rather than an ASSERT, since the fatal form returns without a value and cannot be
    // used in a function that returns one.
    EXPECT_GT(Read(owner_, mdftool::SoftBodyData(stored)), 0);
    MDF_SoftBody_Reinit(Mod(owner_));
    return Body(owner_);
  }
  // Gives the position the point refers to, not a copy, so assigning through it moves the point.
  // It must not be used on an unresolved point, whose position pointer is null.
  static MATH_tdst_Vector& P(MDF_tdst_SoftBody* b, u32 i) { return *b->dst_Point.get()[i].pst_Position.get(); }

  OBJ_tdst_GameObject* owner_ = nullptr;
  std::vector<OBJ_tdst_GameObject*> objects_;
  float frameTime_ = 0;
};

void ExpectVec(const MATH_tdst_Vector& v, float x, float y, float z) {
  EXPECT_NEAR(v.x, x, 1e-5f);
  EXPECT_NEAR(v.y, y, 1e-5f);
  EXPECT_NEAR(v.z, z, 1e-5f);
}

// A stored body without downward gravity, so that a test sees just the movement it sets up itself.
mdftool::SoftBody Still() {
  mdftool::SoftBody s;
  s.gravity[2] = 0;
  return s;
}

// ---------------------------------------------------------------------------
// Stored form.

TEST_F(SoftBody, ReadsEveryVersionOverTheDefaults) {
  mdftool::SoftBody s;
  // Flag 4 is picked because it tells version 3 apart: the two earlier versions must come back
  // with the bit clear even though it is set here.
  s.flags = 4;
  s.rounds = 3;
  s.passes = 5;
  // Every stored value its own.
  s.gravity[0] = 1;
  s.gravity[1] = -2;
  s.gravity[2] = -3;
  s.timeSmoothing = 0.25f;
  s.windMin[0] = 4;
  s.windMin[1] = 5;
  s.windMin[2] = 6;
  s.windMax[0] = 7;
  s.windMax[1] = 8;
  s.windMax[2] = 9;
  s.noiseScale[0] = 0.6f;
  s.noiseScale[1] = 0.7f;
  s.noiseSpeed[0] = 1.3f;
  s.noiseSpeed[1] = 1.4f;
  // These two shares are taken from the record from version 2 on. Version 1 has to end up with 0.5
  // and 0.95, so the values here differ from those defaults.
  s.slowKeep = 0.1f;
  s.fastKeep = 0.2f;
  s.points = {{1, 7, 0.5f, 0.25f}};
  s.planes = {{{0.6f, 0.8f, 0}, 2}};
  for (u32 version : {1u, 2u, 3u}) {
    SCOPED_TRACE(version);
    s.version = version;
    OBJ_tdst_GameObject* o = Object();
    const Bytes data = mdftool::SoftBodyData(s);
    // The loader counts eight bytes beyond the record's own data, so a wrong size for any version
    // shows up here before the fields are compared.
    EXPECT_EQ(Read(o, data), static_cast<i64>(data.size()) + 8);
    MDF_tdst_SoftBody* b = Body(o);
    EXPECT_EQ(b->ul_Flags & 4u, version == 3 ? 4u : 0u);
    EXPECT_EQ(b->ul_NbRelaxRounds, 3u);
    EXPECT_EQ(b->ul_NbConstraintPasses, 5u);
    EXPECT_EQ(b->f_SlowContactKeep, version >= 2 ? 0.1f : 0.5f);
    EXPECT_EQ(b->f_FastContactKeep, version >= 2 ? 0.2f : 0.95f);
    ASSERT_EQ(b->ul_NbPoints, 1u);
    ExpectVec(b->st_Gravity, 1, -2, -3);
    EXPECT_EQ(b->f_TimeSmoothing, 0.25f);
    ExpectVec(b->st_WindMin, 4, 5, 6);
    ExpectVec(b->st_WindMax, 7, 8, 9);
    EXPECT_EQ(b->f_NoiseScaleU, 0.6f);
    EXPECT_EQ(b->f_NoiseScaleV, 0.7f);
    EXPECT_EQ(b->f_NoiseSpeedU, 1.3f);
    EXPECT_EQ(b->f_NoiseSpeedV, 1.4f);
    EXPECT_EQ(b->dst_Point.get()[0].ul_Flags, 1u);
    EXPECT_EQ(b->dst_Point.get()[0].ul_Index, 7u);
    EXPECT_EQ(b->dst_Point.get()[0].f_U, 0.5f);
    EXPECT_EQ(b->dst_Point.get()[0].f_V, 0.25f);
    ExpectVec(b->dst_Plane.get()[0].st_Normal, 0.6f, 0.8f, 0);
    EXPECT_EQ(b->dst_Plane.get()[0].f_D, 2.0f);
    // Loading also links the body to the object that received it and raises the display time flag
    // on the modifier.
    EXPECT_EQ(b->pst_Owner.get(), o);
    EXPECT_NE(Mod(o)->ul_Flags & MDF_C_Flag_DisplayTime, 0u);
  }
}

// Written by hand: the editor word, version 0 and nothing more.
TEST_F(SoftBody, VersionZeroIsTwoWords) {
  OBJ_tdst_GameObject* o = Object();
  // Eight bytes of data plus the eight around them make 16. With nothing else stored, the defaults
  // have to survive: 2 relax rounds and a gravity of -5 along z.
  EXPECT_EQ(Read(o, Bytes{9, 9, 9, 9, 0, 0, 0, 0}), 16);
  EXPECT_EQ(Body(o)->ul_NbRelaxRounds, 2u);
  ExpectVec(Body(o)->st_Gravity, 0, 0, -5);
}

TEST_F(SoftBody, BadCountsAndConstraintEndsRefuseTheRecord) {
  struct Case {
    const char* what;
    // A count of -1 means the case does not forge that count. In the fourth case one constraint
    // and two planes are claimed while one of each is stored, so each claim fits the remaining
    // bytes alone but their sum runs past the end.
    i64 points, constraints, planes;
    // Second end of the single constraint. With two points the valid indices are 0 and 1, so an
    // end of 2 is the first one out of range.
    u32 end;
    // Defaults for the cases that are not about the loop counts. The last two cases override them,
    // with 65 rounds and with a huge number of passes.
    u32 rounds = 2, passes = 2;
  } cases[] = {
      {"points past the data", 0x10000000, -1, -1, 1},
      {"constraints past the data", -1, 0x40000000, -1, 1},
      {"planes past the data", -1, -1, 0xFFFFFFFF, 1},
      {"counts that fit one by one but not together", -1, 1, 2, 1},
      {"a constraint end at the point count", -1, -1, -1, 2},
      {"relax rounds that would stall every step", -1, -1, -1, 1, 65, 2},
      {"constraint passes that would stall every step", -1, -1, -1, 1, 2, 0x7FFFFFFF},
  };
  // Each record has one thing wrong with it, so a result of -1 can be put down to the case being
  // tried.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    mdftool::SoftBody s;
    s.points = {{}, {}};
    s.constraints = {{0, c.end, 1}};
    s.planes = {mdftool::SoftPlane()};
    s.pointCount = c.points;
    s.constraintCount = c.constraints;
    s.planeCount = c.planes;
    s.rounds = c.rounds;
    s.passes = c.passes;
    EXPECT_EQ(Read(Object(), mdftool::SoftBodyData(s)), -1);
  }
}

// ---------------------------------------------------------------------------
// The step.

TEST_F(SoftBody, StepTimeIsClampedThenSmoothed) {
  // The frame time is held between 0.005 and 1/30 and then blended with the previous step time,
  // which starts at 1/30. With smoothing 1 the new time counts in full; with 0.5 a frame of 0.005
  // gives 0.5 * 0.0333 + 0.5 * 0.005, about 0.0192.
  struct Case {
    float frame, smoothing, expected;
  } cases[] = {
      {0.0f, 1.0f, 0.005f},
      {0.1f, 1.0f, 0.0333333f},
      {0.005f, 0.5f, 0.5f * 0.033333335f + 0.5f * 0.005f},
  };
  for (const Case& c : cases) {
    // A fresh body for each case, because the smoothing remembers the last step time and would
    // carry one case into the next.
    MDF_tdst_SoftBody* b = Make({}, Still());
    b->f_TimeSmoothing = c.smoothing;
    ENG_gf_FrameTime = c.frame;
    EXPECT_FLOAT_EQ(MDF_SoftBody_StepTime(b), c.expected) << c.frame;
  }
}

TEST_F(SoftBody, WindWithoutASourceNeedsDifferentLimits) {
  mdftool::SoftBody s = Still();
  s.points = {{0, 0, 0.3f, 0.7f}};
  MDF_tdst_SoftBody* b = Make({{0, 0, 0}}, s);
  // Equal limits mean no wind at all, not a steady wind of (1, 2, 3): the force stays zero and the
  // noise offset does not advance.
  b->st_WindMin = b->st_WindMax = MATH_tdst_Vector{1, 2, 3};
  MDF_SoftBody_Wind(b, 0.02f);
  ExpectVec(b->dst_Point.get()[0].st_Force, 0, 0, 0);
  EXPECT_EQ(b->f_NoiseOffsetU, 0.0f);
  // One differing component is enough to switch the wind on. x has equal limits and must come out
  // as exactly 1, while z may fall anywhere from 3 to 5 depending on the noise.
  b->st_WindMax = MATH_tdst_Vector{1, 2, 5};
  MDF_SoftBody_Wind(b, 0.02f);
  const MATH_tdst_Vector& f = b->dst_Point.get()[0].st_Force;
  EXPECT_EQ(f.x, 1.0f);
  EXPECT_GE(f.z, 3.0f);
  EXPECT_LE(f.z, 5.0f);
  // The offset moves by step time times noise speed, here 0.02 * 1.2 = 0.024.
  EXPECT_FLOAT_EQ(b->f_NoiseOffsetU, 0.02f * 1.2f);
}

TEST_F(SoftBody, PlanePushesOnlyPointsBehindIt) {
  mdftool::SoftBody s = Still();
  s.points = {{0, 0}, {0, 1}, {1, 2}};
  s.planes = {{{0, 0, 1}, 1}};
  // The plane is z = 1. The first point lies on it, the second is 0.5 behind it, and the third is
  // 4 behind it but carries flag 1, which pins it.
  MDF_tdst_SoftBody* b = Make({{0, 0, 1}, {0, 0, 0.5f}, {0, 0, -3}}, s);
  MDF_SoftBody_PlanePass(b);
  ExpectVec(P(b, 0), 0, 0, 1);
  ExpectVec(P(b, 1), 0, 0, 1);   // pushed onto the plane
  ExpectVec(P(b, 2), 0, 0, -3);  // pinned
  // Without sliding the point keeps the slow share of its velocity: its
  // previous position moves toward it by half.
  ExpectVec(b->dst_Point.get()[1].st_PrevPos, 0, 0, 0.75f);
}

TEST_F(SoftBody, ConstraintsMoveTheFreeEnds) {
  struct Case {
    const char* what;
    u32 flagsA, flagsB;
    // The ends start 3 apart with a rest length of 1, so 2 has to be taken up. Two free ends move
    // 1 each, a single free end moves the full 2, and with both pinned B still moves. In each case
    // the ends finish exactly 1 apart.
    float ax, bx;  // after one pass, rest length 1, from 0 and 3
  } cases[] = {
      {"free with free: half and half", 0, 0, 1, 2},
      {"pinned A: B takes all", 1, 0, 0, 1},
      {"pinned B: A takes all", 0, 1, 2, 3},
      {"both pinned: B is dragged", 1, 1, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    mdftool::SoftBody s = Still();
    s.passes = 1;
    s.points = {{c.flagsA, 0}, {c.flagsB, 1}};
    s.constraints = {{0, 1, 1}};
    MDF_tdst_SoftBody* b = Make({{0, 0, 0}, {3, 0, 0}}, s);
    MDF_SoftBody_ConstraintPass(b);
    EXPECT_FLOAT_EQ(P(b, 0).x, c.ax);
    EXPECT_FLOAT_EQ(P(b, 1).x, c.bx);
  }
}

// Ends at the same place give no direction to push along, and dividing by their zero distance
// would yield NaN. They stay put although the rest length of 1 is not met.
TEST_F(SoftBody, CoincidentEndsAreSkipped) {
  mdftool::SoftBody s = Still();
  s.points = {{0, 0}, {0, 1}};
  s.constraints = {{0, 1, 1}};
  MDF_tdst_SoftBody* b = Make({{2, 2, 2}, {2, 2, 2}}, s);
  MDF_SoftBody_ConstraintPass(b);
  ExpectVec(P(b, 0), 2, 2, 2);
  ExpectVec(P(b, 1), 2, 2, 2);
}

TEST_F(SoftBody, FallsUnderGravityFromRest) {
  mdftool::SoftBody s;
  s.points = {{0, 0}};
  s.timeSmoothing = 1;
  MDF_tdst_SoftBody* b = Make({{0, 0, 10}}, s);
  // With smoothing 1 the previous step time has no say, and a frame of 0.02 lies inside the clamp,
  // so the step is exactly 0.02.
  b->f_TimeSmoothing = 1;
  ENG_gf_FrameTime = 0.02f;
  MDF_SoftBody_Apply(Mod(owner_), nullptr);
  // From rest the whole displacement is gravity times the step time squared: 5 * 0.0004 = 0.002,
  // which leaves z at 9.998.
  EXPECT_FLOAT_EQ(P(b, 0).z, 10.0f - 5.0f * 0.02f * 0.02f);
  // A deactivated body does not step.
  Mod(owner_)->ul_Flags |= MDF_C_Flag_ObjectDeactivated;
  // The point has a velocity by now, so a second step would move it further even without gravity.
  // An unchanged z shows that nothing ran.
  MDF_SoftBody_Apply(Mod(owner_), nullptr);
  EXPECT_FLOAT_EQ(P(b, 0).z, 10.0f - 5.0f * 0.02f * 0.02f);
}

// A point whose group entry is missing has no position: every pass leaves
// it out, with the constraints naming it.
TEST_F(SoftBody, UnresolvedPointsTakeNoPart) {
  mdftool::SoftBody s;
  // The group holds a single object, so index 5 finds nothing and the second point stays without a
  // position.
  s.points = {{0, 0}, {0, 5}};
  // The unresolved point is named once as the second end and once as the first, so both ends have
  // to be checked for a missing position.
  s.constraints = {{0, 1, 1}, {1, 0, 1}};
  s.planes = {{{0, 0, 1}, 100}};
  MDF_tdst_SoftBody* b = Make({{0, 0, 0}}, s);
  EXPECT_EQ(b->dst_Point.get()[1].pst_Position.get(), nullptr);
  MDF_SoftBody_Apply(Mod(owner_), nullptr);
  // The plane at z = 100 lifts the resolved point onto it, which shows that the step ran for this
  // point and did not give up on the whole body.
  EXPECT_FLOAT_EQ(P(b, 0).z, 100.0f);
  // Mainly checks that the unresolved point is not read. The comparison also fails if the mean
  // comes out as NaN.
  EXPECT_EQ(MDF_SoftBody_GetMeanStretch(owner_) >= 0.0f, true);
}

TEST_F(SoftBody, MeanStretch) {
  mdftool::SoftBody s = Still();
  s.points = {{0, 0}, {0, 1}, {1, 2}};
  MDF_tdst_SoftBody* b = Make({{0, 0, 0}, {1, 0, 0}, {5, 0, 0}}, s);
  ENG_gf_FrameTime = 0.5f;
  EXPECT_EQ(MDF_SoftBody_GetMeanStretch(owner_), 0.0f);  // at rest
  P(b, 0).x += 1.0f;
  P(b, 2).x += 7.0f;  // pinned points do not count
  // The two free points moved 1 and 0, a mean of 0.5, which is divided by the frame time squared,
  // 0.25, to give 2. The raw frame time is used: with the step's clamp to 1/30 the result would be
  // 450.
  EXPECT_FLOAT_EQ(MDF_SoftBody_GetMeanStretch(owner_), 0.5f / 0.25f);
  // A frame time of zero has to give 0 instead of dividing by it.
  ENG_gf_FrameTime = 0.0f;
  EXPECT_EQ(MDF_SoftBody_GetMeanStretch(owner_), 0.0f);
  ENG_gf_FrameTime = 0.5f;
  // With both remaining points pinned there is none left to average over, and the result is 0
  // again. The object on the last line carries no soft body and also gives 0.
  b->dst_Point.get()[0].ul_Flags = b->dst_Point.get()[1].ul_Flags = 1;
  EXPECT_EQ(MDF_SoftBody_GetMeanStretch(owner_), 0.0f);
  EXPECT_EQ(MDF_SoftBody_GetMeanStretch(Object()), 0.0f);
}

// ---------------------------------------------------------------------------
// Collisions with other objects.

TEST_F(SoftBody, BoxPushesToTheNearestFace) {
  struct Case {
    const char* what;
    // A point exactly on a face counts as outside. At the centre all six faces are 1 away and the
    // tie goes to the x min face. The last two points are 0.1 and 0.2 from their nearest face and
    // move along that axis alone.
    MATH_tdst_Vector at, expected;
  } cases[] = {
      {"on a face: outside", {1, 0, 0}, {1, 0, 0}},
      {"at the centre of a cube: the x min face", {0, 0, 0}, {-1, 0, 0}},
      {"near the y max face", {0.2f, 0.9f, 0}, {0.2f, 1, 0}},
      {"near the z min face", {0.1f, 0.2f, -0.8f}, {0.1f, 0.2f, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    mdftool::SoftBody s = Still();
    s.points = {{0, 0}};
    MDF_tdst_SoftBody* b = Make({c.at}, s);
    MATH_tdst_Matrix M;
    MATH_SetIdentityMatrix(&M);
    const MATH_tdst_Vector mn{-1, -1, -1}, mx{1, 1, 1};
    // The maximum corner is passed before the minimum one.
    MDF_SoftBody_CollideBox(b, &M, &mx, &mn);
    ExpectVec(P(b, 0), c.expected.x, c.expected.y, c.expected.z);
  }
}

TEST_F(SoftBody, SphereAndCylinder) {
  mdftool::SoftBody s = Still();
  s.points = {{0, 0}, {0, 1}, {0, 2}};
  MDF_tdst_SoftBody* b = Make({{0, 0, 0}, {0.5f, 0, 0}, {3, 0, 0}}, s);
  const MATH_tdst_Vector c{0, 0, 0};
  EXPECT_EQ(MDF_SoftBody_CollideSphere(b, &c, 1), 1);
  // The centre has no direction to be pushed in, so the point is left inside the sphere.
  ExpectVec(P(b, 0), 0, 0, 0);  // the centre itself stays
  ExpectVec(P(b, 1), 1, 0, 0);
  // Previous and current position are equal, so no velocity is left. The plane and the box differ
  // here: they keep the slow share.
  ExpectVec(b->dst_Point.get()[1].st_PrevPos, 1, 0, 0);  // stopped
  ExpectVec(P(b, 2), 3, 0, 0);

  // The axis runs along z and each point leaves by the nearest surface. The first is 0.05 below
  // the top and 0.5 from the side, the second 0.2 from the side and 1 from either cap, the third
  // 0.1 above the bottom and 0.9 from the side.
  MDF_tdst_SoftBody* k = Make({{0.5f, 0, 0.95f}, {0.8f, 0, 0}, {0, 0.1f, -0.9f}}, s);
  EXPECT_EQ(MDF_SoftBody_CollideCylinder(k, &c, 1, 1), 1);
  ExpectVec(P(k, 0), 0.5f, 0, 1);    // out of the top
  ExpectVec(P(k, 1), 1, 0, 0);       // out of the side
  ExpectVec(P(k, 2), 0, 0.1f, -1);   // out of the bottom
}

TEST_F(SoftBody, MeshFacesPushOnlyShallowPoints) {
  mdftool::SoftBody s = Still();
  s.points = {{0, 0}, {0, 1}, {0, 2}};
  // All three points lie over the triangle, since 0.2 + 0.2 is less than 1, so they differ just in
  // their distance from its plane z = 0: 0.1 behind, 0.3 behind and 0.1 in front.
  MDF_tdst_SoftBody* b = Make({{0.2f, 0.2f, -0.1f}, {0.2f, 0.2f, -0.3f}, {0.2f, 0.2f, 0.1f}}, s);
  const MATH_tdst_Vector v[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  const MATH_tdst_Vector n[1] = {{0, 0, 1}};
  const u8 tri[12] = {0, 0, 1, 0, 2, 0};
  MATH_tdst_Matrix M;
  MATH_SetIdentityMatrix(&M);
  EXPECT_EQ(MDF_SoftBody_CollideTriangles(b, &M, 1, nullptr, tri, v, 3, n), 1);
  ExpectVec(P(b, 0), 0.2f, 0.2f, 0);
  ExpectVec(P(b, 1), 0.2f, 0.2f, -0.3f);  // deeper than 0.2
  ExpectVec(P(b, 2), 0.2f, 0.2f, 0.1f);   // in front
}

// Adds objects with a collision set to the base fixture, for the tests that go through
// MDF_SoftBody_CollideObject instead of calling a shape routine directly.
class SoftBodyObjects : public SoftBody {
 protected:
  // An object at x with one collision object of the type and shape.
  OBJ_tdst_GameObject* WithCob(float x, u8 type, void* shape, u32 extra = 0) {
    OBJ_tdst_GameObject* o = Object(x, 0, 0, OBJ_C_IdentityFlag_Cobs | extra);
    COL_tdst_CobSet* set = COL_CreateCobSet(o);
    auto* cob = static_cast<COL_tdst_Cob*>(MEM_AllocZeroed(sizeof(COL_tdst_Cob)));
    auto* holder = static_cast<COL_tdst_CobShape*>(MEM_AllocZeroed(sizeof(COL_tdst_CobShape)));
    holder->p_Geometry = shape;
    cob->uc_Type = type;
    cob->p_Shape = holder;
    // The set reaches its cobs through a table of pointers, so even a single cob needs a table,
    // and the count set below has to match its one entry.
    auto* table = static_cast<P32<COL_tdst_Cob>*>(MEM_AllocZeroed(sizeof(P32<COL_tdst_Cob>)));
    table[0] = cob;
    set->dpst_Cobs = table;
    set->uc_NbCobs = 1;
    set->uc_ActivityMask = 0xFF;
    // This flag lets soft bodies collide with the object; without it MDF_SoftBody_CollideObject
    // returns 0 and moves nothing.
    o->pst_Behaviour->uw_BehaviourFlags |= 0x8000;
    return o;
  }
};

// A mesh's face normals run over the triangles of all its elements: the
// floor of the second element pushes with its own normal.
TEST_F(SoftBodyObjects, MeshNormalsRunAcrossElements) {
  mdftool::SoftBody s = Still();
  s.points = {{0, 0}};
  MDF_tdst_SoftBody* b = Make({{0.2f, 0.2f, -0.1f}}, s);
  OBJ_tdst_GameObject* ground = Object(0, 0, 0, OBJ_C_IdentityFlag_Cobs);
  cobtest::GiveCob(ground, 5, cobtest::WallAndFloorMesh());
  ground->pst_Behaviour->uw_BehaviourFlags |= 0x8000;
  // Filled in by hand, as the test calls the collision directly with no step before it.
  MATH_InvertMatrix(&b->st_InvOwnerMatrix, OBJ_pst_GetAbsoluteMatrix(owner_));
  EXPECT_EQ(MDF_SoftBody_CollideObject(b, ground), 1);
  // Raised by 0.1 onto the floor with x and y unchanged. Had the floor used the wall's normal, the
  // push would have gone in another direction.
  ExpectVec(P(b, 0), 0.2f, 0.2f, 0);
}

TEST_F(SoftBodyObjects, OnlyObjectsThatAllowSoftBodiesCollide) {
  mdftool::SoftBody s = Still();
  s.points = {{0, 0}};
  MDF_tdst_SoftBody* b = Make({{0.5f, 0, 0}}, s);
  auto* sphere = static_cast<COL_tdst_SphereShape*>(MEM_AllocZeroed(sizeof(COL_tdst_SphereShape)));
  sphere->f_Radius = 1;
  OBJ_tdst_GameObject* o = WithCob(0, 2, sphere);
  // WithCob sets the flag, so it is cleared first to see the object refused and then set again to
  // see the same shape push.
  o->pst_Behaviour->uw_BehaviourFlags &= ~0x8000;
  EXPECT_EQ(MDF_SoftBody_CollideObject(b, o), 0);
  ExpectVec(P(b, 0), 0.5f, 0, 0);
  o->pst_Behaviour->uw_BehaviourFlags |= 0x8000;
  EXPECT_EQ(MDF_SoftBody_CollideObject(b, o), 1);
  ExpectVec(P(b, 0), 1, 0, 0);
}

TEST_F(SoftBodyObjects, AMovingCylinderIsSweptBackOneFrame) {
  mdftool::SoftBody s = Still();
  s.points = {{0, 0}};
  // The cylinder moves along +x at 10 per second; a frame of 0.1 puts its
  // centre back to x = 4 and its radius grows to 2.
  MDF_tdst_SoftBody* b = Make({{3.5f, 0, 0}}, s);
  auto* cyl = static_cast<COL_tdst_CylinderShape*>(MEM_AllocZeroed(sizeof(COL_tdst_CylinderShape)));
  cyl->f_Radius = 1;
  cyl->f_HalfHeight = 1;
  OBJ_tdst_GameObject* o = WithCob(5, 3, cyl, OBJ_C_IdentityFlag_Dyna);
  ASSERT_NE(o->pst_Body->pst_Dyna.get(), nullptr);
  const MATH_tdst_Vector v{10, 0, 0};
  DYN_SetSpeedVector(o->pst_Body->pst_Dyna.get(), &v);
  // The owner's bounding sphere reaches it.
  ASSERT_NE(owner_->pst_BV.get(), nullptr);
  owner_->pst_BV->st_Max.x = 10;
  // Must be set before the collision, because the way back is speed times frame time: 10 * 0.1 =
  // 1.
  ENG_gf_FrameTime = 0.1f;
  EXPECT_EQ(MDF_SoftBody_CollideObject(b, o), 1);
  // The point at 3.5 is outside the cylinder's present reach of 4 to 6 but inside the swept one of
  // 2 to 6. The nearest side is at 4 - 2 = 2.
  ExpectVec(P(b, 0), 2, 0, 0);
}

}  // namespace mdf_softbody_test

namespace mdf_softbody_test {

// Skin points: extra matrices of the owner; one past them stays unresolved
// (the step leaves it out).
TEST_F(SoftBody, SkinPointsAreTheOwnersExtraMatrices) {
  OBJ_tdst_GameObject* o = Object(0, 0, 0, OBJ_C_IdentityFlag_ExtraMatrices);
  // Two matrices make indices 0 and 1 valid, so the stored index 2 below is the first one past the
  // end.
  OBJ_SetExtraMatrixCount(o, 2, false);
  auto* m = static_cast<MATH_tdst_Matrix*>(o->pst_Body->pst_ExtraMatrices->p_Array.get());
  ASSERT_NE(m, nullptr);
  mdftool::SoftBody s = Still();
  s.points = {{0, 1}, {0, 2}};
  ASSERT_GT(Read(o, mdftool::SoftBodyData(s)), 0);
  MDF_SoftBody_Reinit(Mod(o));
  MDF_tdst_SoftBody* b = Body(o);
  // The point refers to the translation inside the matrix itself, so moving the point moves the
  // matrix.
  EXPECT_EQ(b->dst_Point.get()[0].pst_Position.get(), &m[1].T);
  EXPECT_EQ(b->dst_Point.get()[1].pst_Position.get(), nullptr);
  MDF_SoftBody_Apply(Mod(o), nullptr);
}

// Reinit puts a skinned owner's bone matrices back at the bones' reference
// places, then negates every bone matrix's translation; matrix references
// are left alone.
TEST_F(SoftBody, ReinitPutsTheBoneMatricesAtTheirReferencesNegated) {
  // The fixture's SetUp does not prepare the graphic object types, and this test creates a
  // geometry.
  GRO_InitTypeTable();
  for (const bool refs : {false, true}) {
    SCOPED_TRACE(refs);
    OBJ_tdst_GameObject* o = Object(0, 0, 0, OBJ_C_IdentityFlag_ExtraMatrices | OBJ_C_IdentityFlag_Visu);
    // Three matrices against two bones, so that the last matrix has no bone at all.
    OBJ_SetExtraMatrixCount(o, 3, false);
    auto* m = static_cast<MATH_tdst_Matrix*>(o->pst_Body->pst_ExtraMatrices->p_Array.get());
    for (int i = 0; i < 3; ++i) {
      MATH_SetIdentityMatrix(&m[i]);
      m[i].T = V{1.0f + static_cast<float>(i), 0, 0};
    }
    // Two bones: the first with a reference at (0, 5, 6), the second missing.
    GRO_tdst_Geometry* g = GRO_GeometryCreate(1, 0, 0, 0);
    auto* table = static_cast<GRO_tdst_BoneTable*>(MEM_AllocZeroed(sizeof(GRO_tdst_BoneTable)));
    auto* bones = static_cast<P32<GRO_tdst_Bone>*>(MEM_AllocZeroed(2 * sizeof(P32<GRO_tdst_Bone>)));
    auto* bone = static_cast<GRO_tdst_Bone*>(MEM_AllocZeroed(sizeof(GRO_tdst_Bone)));
    bone->st_Offset.T = V{0, 5, 6};
    // The second entry stays null from the zeroed allocation and serves as the missing bone.
    bones[0] = bone;
    table->uw_NbBones = 2;
    table->dpst_Bones = bones;
    g->p_Skin = table;
    OBJ_pst_GetVisual(o)->pst_GraphicObject = &g->st_Header;
    if (refs) o->ul_IdentityFlags |= OBJ_C_IdentityFlag_MatrixRefs;
    mdftool::SoftBody s = Still();
    s.points = {{0, 0}};
    ASSERT_GT(Read(o, mdftool::SoftBodyData(s)), 0);
    MDF_SoftBody_Reinit(Mod(o));
    if (refs) {
      ExpectVec(m[0].T, 1, 0, 0);
      ExpectVec(m[2].T, 3, 0, 0);
    } else {
      // The reference (0, 5, 6) replaces the old translation (1, 0, 0) and is then negated.
      ExpectVec(m[0].T, 0, -5, -6);
      EXPECT_NE(m[0].lType & MATH_Ci_Translation, 0u);
      // Without a reference to go back to, the missing bone and the matrix beyond the bone table
      // keep their own translations, 2 and 3, and are just negated.
      ExpectVec(m[1].T, -2, 0, 0);
      ExpectVec(m[2].T, -3, 0, 0);
    }
    // Detached before the geometry is freed, so that removing the object in TearDown does not
    // reach freed memory.
    OBJ_pst_GetVisual(o)->pst_GraphicObject = nullptr;
    GRO_GeometryFree(g);
  }
}

// A copy owns its arrays and resolves against its own group.
TEST_F(SoftBody, ACopyHasItsOwnArraysAndPoints) {
  mdftool::SoftBody s = Still();
  s.points = {{0, 0}};
  // Both ends name point 0, which is within range. The constraint is there to give the copy a
  // second array to duplicate.
  s.constraints = {{0, 0, 1}};
  MDF_tdst_SoftBody* b = Make({{1, 0, 0}}, s);
  OBJ_tdst_GameObject* other = Object();
  GRP_tdst_Group* group = GRP_Create();
  OBJ_tdst_GameObject* point = Object(7, 0, 0);
  GRP_AddObject(group, point);
  // The group has to be in place before the duplication, since the copy looks up its points in it.
  other->pst_Behaviour->pst_Group = group;
  MDF_DuplicateModifiers(other, Mod(owner_));
  MDF_tdst_SoftBody* c = Body(other);
  ASSERT_NE(c, b);
  EXPECT_NE(c->dst_Point.get(), b->dst_Point.get());
  EXPECT_NE(c->dst_Constraint.get(), b->dst_Constraint.get());
  // Index 0 now means the object at x = 7 in the new owner's group, not the one at x = 1 that the
  // original uses.
  EXPECT_EQ(c->dst_Point.get()[0].pst_Position.get(), OBJ_pst_GetPosition(point));
  EXPECT_EQ(c->pst_Owner.get(), other);
}

}  // namespace mdf_softbody_test

namespace mdf_softbody_test {

// Values from a file that would carry a point to infinity leave it where it
// is.
TEST_F(SoftBody, HugeStoredValuesNeverPutAPointAtInfinity) {
  mdftool::SoftBody s;
  // Close to the largest float. Times a step time of 1/30 squared it is still finite, about
  // 3.3e35, but multiplied by the plane's normal of 3e38 such a position overflows.
  s.gravity[2] = -3e38f;
  s.points = {{0, 0}, {0, 1}};
  s.constraints = {{0, 1, 3e38f}};
  s.planes = {{{0, 0, 3e38f}, 3e38f}};
  MDF_tdst_SoftBody* b = Make({{0, 0, 0}, {1, 0, 0}}, s);
  // Several steps, because each one starts from the positions and velocities the last one left.
  // The checks ask for finite positions and not for particular ones.
  for (int i = 0; i < 3; ++i) MDF_SoftBody_Apply(Mod(owner_), nullptr);
  EXPECT_TRUE(MATH_IsFiniteVector(&P(b, 0)));
  EXPECT_TRUE(MATH_IsFiniteVector(&P(b, 1)));
}

}  // namespace mdf_softbody_test

namespace mdf_softbody_test {

// A push keeps the slow share of a velocity straight into the face, and
// the x position is integrated like the others.
TEST_F(SoftBody, BoxContactUsesTheFaceNormal) {
  mdftool::SoftBody s = Still();
  s.points = {{0, 0}};
  MDF_tdst_SoftBody* b = Make({{0.9f, 0, 0}}, s);
  b->dst_Point.get()[0].st_PrevPos = V{0.8f, 0, 0};
  MATH_tdst_Matrix M;
  MATH_SetIdentityMatrix(&M);
  const V mn{-1, -1, -1}, mx{1, 1, 1};
  EXPECT_EQ(MDF_SoftBody_CollideBox(b, &M, &mx, &mn), 1);
  ExpectVec(P(b, 0), 1, 0, 0);
  // The velocity of 0.1 plus the push of 0.1 makes 0.2 from the old previous position to the face.
  // Half of it is kept, so the previous position becomes 1 - 0.1 = 0.9.
  ExpectVec(b->dst_Point.get()[0].st_PrevPos, 0.9f, 0, 0);
}

TEST_F(SoftBody, AFreePointKeepsItsVelocity) {
  mdftool::SoftBody s = Still();
  s.points = {{0, 0}};
  MDF_tdst_SoftBody* b = Make({{3, 1, 2}}, s);
  MDF_SoftBody_Integrate(b, 0.02f);  // from rest: stays
  ExpectVec(P(b, 0), 3, 1, 2);
  b->dst_Point.get()[0].st_PrevPos = V{2.5f, 1.25f, 2};
  MDF_SoftBody_Integrate(b, 0.02f);
  // Each component moves on by its last displacement without damping: x by 3 - 2.5 = 0.5 and y by
  // 1 - 1.25 = -0.25.
  ExpectVec(P(b, 0), 3.5f, 0.75f, 2);
}

// Pinned points follow the owner's initial father; the owner's current
// father link is cut so that the hierarchy no longer carries it.
TEST_F(SoftBody, PinnedPointsFollowTheInitialFather) {
  OBJ_tdst_GameObject* father = Object(0, 0, 5);
  mdftool::SoftBody s = Still();
  s.points = {{1, 0}, {0, 1}};
  MDF_tdst_SoftBody* b = Make({{1, 0, 0}, {2, 0, 0}}, s, OBJ_C_IdentityFlag_Hierarchy);
  OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(owner_);
  ASSERT_NE(h, nullptr);
  h->pst_Father = father;
  h->pst_InitialFather = father;
  // With an identity local matrix the owner adds no offset of its own, so the father's z of 5 is
  // the whole shift.
  MATH_SetIdentityMatrix(&h->st_LocalMatrix);
  MDF_SoftBody_Integrate(b, 0.02f);
  ExpectVec(P(b, 0), 1, 0, 5);
  ExpectVec(b->dst_Point.get()[0].st_PrevPos, 1, 0, 0);  // the rest position stays
  // The current link is cut while the initial father stays, so later steps can still find whom to
  // follow.
  EXPECT_EQ(h->pst_Father.get(), nullptr);
  EXPECT_EQ(h->pst_InitialFather.get(), father);
  // Without father-follow the pinned point stays.
  b->ul_Flags |= MDF_C_SoftBody_NoFather;
  // The earlier step left the point at z = 5, so it is put back by hand. The initial father is
  // still set, which leaves the flag as the one reason for the point to stay.
  P(b, 0) = V{1, 0, 0};
  MDF_SoftBody_Integrate(b, 0.02f);
  ExpectVec(P(b, 0), 1, 0, 0);
}

}  // namespace mdf_softbody_test
