// The rope (type 20): its stored form, the step (owner, constraints, bare
// and unresolved points, sounds, rewinds, collisions, orientation) and the
// controls (grab, swing, turn, let go, queries, the recorder's state).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "base/clock/engine_clock.h"
#include "base/loader/loa_read.h"
#include "base/loader/loader.h"
#include "base/math/math.h"
#include "base/memory/allocator.h"
#include "collision/col/col.h"
#include "collision/col/col_pass.h"
#include "collision/col/col_res.h"
#include "engine/ani/ani.h"
#include "engine/obj/gao_load.h"
#include "engine/obj/obj.h"
#include "engine/vcr/vcr.h"
#include "cob_builder.h"
#include "mdf/mdf_writer.h"
#include "mdf_test_objects.h"
#include "modifiers/mdf/mdf.h"
#include "modifiers/mdf/mdf_rope.h"
#include "modifiers/mdf/mdf_types.h"

namespace mdf_rope_test {

using mdftool::Bytes;
using V = MATH_tdst_Vector;
constexpr float kPi = 3.1415927f;

std::vector<std::pair<OBJ_tdst_GameObject*, u32>> gPlayed;
std::vector<i32> gStopped;
i32 Play(OBJ_tdst_GameObject* o, u32 sound) {
  gPlayed.emplace_back(o, sound);
  return static_cast<i32>(gPlayed.size());
}
void Stop(i32 id, float) { gStopped.push_back(id); }

void ExpectVec(const V& v, float x, float y, float z, float eps = 1e-5f) {
  EXPECT_NEAR(v.x, x, eps);
  EXPECT_NEAR(v.y, y, eps);
  EXPECT_NEAR(v.z, z, eps);
}

class Rope : public ::testing::Test {
 protected:
  void SetUp() override {
    MATH_InitModule();
    MDF_InitTypes();
    LOA_gb_BigEndianData = 0;
    frameTime_ = ENG_gf_FrameTime;
    ENG_gf_FrameTime = 1.0f / 30.0f;
    gPlayed.clear();
    gStopped.clear();
    savedSound_ = MDF_gpfn_RopeSound;
    savedStop_ = MDF_gpfn_RopeStopSound;
    MDF_gpfn_RopeSound = Play;
    MDF_gpfn_RopeStopSound = Stop;
  }
  void TearDown() override {
    for (OBJ_tdst_GameObject* o : objects_) OBJ_GameObject_Remove(o, 0);
    ENG_gf_FrameTime = frameTime_;
    MDF_gpfn_RopeSound = savedSound_;
    MDF_gpfn_RopeStopSound = savedStop_;
    if (VCR_gpst_Recorder) {
      VCR_Destroy(VCR_gpst_Recorder);
      VCR_gpst_Recorder = nullptr;
    }
  }

  OBJ_tdst_GameObject* Object(float x = 0, float y = 0, float z = 0, u32 extra = 0) {
    objects_.push_back(mdftest::NewObject(x, y, z, extra));
    return objects_.back();
  }
  static i64 Read(OBJ_tdst_GameObject* o, const Bytes& data, bool big = false) {
    return mdftest::LoadChain(o, mdftool::WriteClosedChain({{20, 0, data}}, big));
  }
  static MDF_tdst_Modifier* Mod(OBJ_tdst_GameObject* o) { return o->pst_Behaviour->pst_Modifiers.get(); }
  static MDF_tdst_Rope* Data(OBJ_tdst_GameObject* o) { return static_cast<MDF_tdst_Rope*>(Mod(o)->p_Data.get()); }

  // A rope of segment 1 and no gravity on an owner at the origin whose
  // points are group objects at the given places (group indices 0, 1 ...)
  // with the given kinds, reinit done.
  MDF_tdst_Rope* Make(const std::vector<V>& at, std::vector<u32> kinds = {}, mdftool::Rope stored = Still()) {
    owner_ = Object(0, 0, ownerZ_);
    GRP_tdst_Group* group = GRP_Create();
    for (size_t i = 0; i < at.size(); ++i) {
      OBJ_tdst_GameObject* o = Object(at[i].x, at[i].y, at[i].z, pointFlags_);
      GRP_AddObject(group, o);
      points_.push_back(o);
      stored.points.push_back({i < kinds.size() ? kinds[i] : 0u, static_cast<u32>(i)});
    }
    owner_->pst_Behaviour->pst_Group = group;
    EXPECT_GT(Read(owner_, mdftool::RopeData(stored)), 0);
    MDF_Rope_Reinit(Mod(owner_));
    return Data(owner_);
  }
  static mdftool::Rope Still() {
    mdftool::Rope r;
    r.segmentLength = 1;
    r.gravity[2] = 0;
    return r;
  }
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) MDF_Rope_Apply(Mod(owner_), nullptr);
  }
  V& Pos(u32 i) { return *OBJ_pst_GetPosition(points_[i]); }

  OBJ_tdst_GameObject* owner_ = nullptr;
  u32 pointFlags_ = 0;
  float ownerZ_ = 0;
  std::vector<OBJ_tdst_GameObject*> points_;
  std::vector<OBJ_tdst_GameObject*> objects_;
  float frameTime_ = 0;
  i32 (*savedSound_)(OBJ_tdst_GameObject*, u32) = nullptr;
  void (*savedStop_)(i32, float) = nullptr;
};

// ---------------------------------------------------------------------------
// The stored form.

TEST_F(Rope, StoredVersionsPutTheirNewerFieldsFirst) {
  struct Case {
    u32 version;
    i64 bytes;
    float period;
    float damping;
  };
  // version word + (v>=4) 8 + (v>=3) 8 + (v>=2) 8 + (v>=1) 40 + points.
  const Case cases[] = {{0, 4, 0.75f, 0.05f},  {1, 44 + 12, 0.75f, 0.05f}, {2, 52 + 12, 0.75f, 0.05f},
                        {3, 60 + 12, 0.75f, 0.3f}, {4, 68 + 12, 0.75f, 0.3f}, {5, 68 + 12, 2.0f, 0.3f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    OBJ_tdst_GameObject* o = Object();
    mdftool::Rope r;
    r.version = c.version;
    r.period = 2.0f;  // version 4 always gives 0.75
    r.damping = 0.3f;
    r.points = {{0, 0}, {8, 0}, {4, 7}};  // 8, 4 and 8 bytes
    // The chain record adds its 8-byte header.
    EXPECT_EQ(Read(o, mdftool::RopeData(r)), c.bytes + 8);
    MDF_tdst_Rope* d = Data(o);
    EXPECT_FLOAT_EQ(d->st_Swing.m_fPhaseTime, c.period);
    EXPECT_FLOAT_EQ(d->f_Damping, c.damping);
    EXPECT_EQ(d->ul_NbPoints, c.version ? 3u : 0u);
    EXPECT_EQ(d->pst_Owner.get(), o);
    EXPECT_EQ(d->l_SoundId, -1);
  }
  // The newest version, every field its own value.
  mdftool::Rope r;
  r.amplitude = 0.5f;
  r.period = 2.0f;
  r.damping = 0.3f;
  r.stiffness = 12;
  r.valueA = 13;
  r.valueB = 0.25f;
  r.segmentLength = 0.75f;
  r.gravity[0] = 1;
  r.gravity[1] = -2;
  r.gravity[2] = -9;
  r.valueC = 3;
  r.valueD = 4;
  r.flags = MDF_C_Rope_AxisX;
  r.points = {{0, 5}, {8, 0}, {4, 7}};
  OBJ_tdst_GameObject* o = Object();
  ASSERT_GT(Read(o, mdftool::RopeData(r)), 0);
  const MDF_tdst_Rope* d = Data(o);
  EXPECT_FLOAT_EQ(d->st_Swing.m_fAmplitude, 0.5f);
  EXPECT_FLOAT_EQ(d->st_Swing.m_fPhaseTime, 2.0f);
  EXPECT_FLOAT_EQ(d->f_Damping, 0.3f);
  EXPECT_FLOAT_EQ(d->f_HangStiffness, 12.0f);
  EXPECT_FLOAT_EQ(d->f_RopeValueA, 13.0f);
  EXPECT_FLOAT_EQ(d->f_RopeValueB, 0.25f);
  EXPECT_FLOAT_EQ(d->f_SegmentLength, 0.75f);
  EXPECT_FLOAT_EQ(d->st_Gravity.x, 1.0f);
  EXPECT_FLOAT_EQ(d->st_Gravity.y, -2.0f);
  EXPECT_FLOAT_EQ(d->st_Gravity.z, -9.0f);
  EXPECT_FLOAT_EQ(d->f_RopeValueC, 3.0f);
  EXPECT_FLOAT_EQ(d->f_RopeValueD, 4.0f);
  EXPECT_EQ(d->ul_Flags, MDF_C_Rope_AxisX);
  ASSERT_EQ(d->ul_NbPoints, 3u);
  EXPECT_EQ(d->dst_Point.get()[0].l_Kind, 0);
  EXPECT_EQ(d->dst_Point.get()[0].ul_Index, 5u);
  EXPECT_EQ(d->dst_Point.get()[1].l_Kind, 8);
  EXPECT_EQ(d->dst_Point.get()[2].l_Kind, 4);
  EXPECT_EQ(d->dst_Point.get()[2].ul_Index, 7u);
}

TEST_F(Rope, BadRecordsAreRefused) {
  mdftool::Rope huge;
  huge.pointCount = 0x40000000;  // far more than the bytes left
  mdftool::Rope cut;
  cut.points = {{0, 1}, {0, 2}};
  Bytes cutBytes = mdftool::RopeData(cut);
  cutBytes.resize(cutBytes.size() - 2);
  for (const Bytes& b : {mdftool::RopeData(huge), cutBytes}) {
    OBJ_tdst_GameObject* o = Object();
    EXPECT_EQ(Read(o, b), -1);
  }
  // Big-endian words are swapped.
  LOA_gb_BigEndianData = 1;
  mdftool::Rope big;
  big.segmentLength = 2.5f;
  big.points = {{1, 3}};
  OBJ_tdst_GameObject* o = Object();
  EXPECT_GT(Read(o, mdftool::RopeData(big, mdftool::Form{false, true}), true), 0);
  LOA_gb_BigEndianData = 0;
  EXPECT_FLOAT_EQ(Data(o)->f_SegmentLength, 2.5f);
  EXPECT_EQ(Data(o)->dst_Point.get()[0].ul_Index, 3u);
}

// ---------------------------------------------------------------------------
// The step.

TEST_F(Rope, AnEmptyRopeStepsWithoutEffect) {
  MDF_tdst_Rope* d = Make({});
  Step(5);
  ExpectVec(*OBJ_pst_GetPosition(owner_), 0, 0, 0);
  EXPECT_EQ(d->ul_NbPoints, 0u);
}

TEST_F(Rope, TheFirstPointTakesTheWholeErrorAndTheOwnerNeverMoves) {
  Make({{0, 0, -3}});
  Step();
  ExpectVec(Pos(0), 0, 0, -1);
  ExpectVec(*OBJ_pst_GetPosition(owner_), 0, 0, 0);
}

TEST_F(Rope, ConstraintsSplitBetweenFreePointsAndGiveAllToTheFreeOneBesideAFixedOne) {
  // A fixed point after a free one: the free one takes all of it, so after
  // the three passes it ends one segment above the fixed point.
  Make({{0, 0, -1}, {0, 0, -3}}, {0, 1});
  Step();
  ExpectVec(Pos(0), 0, 0, -2);
  ExpectVec(Pos(1), 0, 0, -3);
  // Two free points after an attached one share each correction half and
  // half: -2.5/-3.5, then -2.25/-3.25, then -2.125/-3.125.
  Make({{0, 0, -1}, {0, 0, -2}, {0, 0, -4}}, {1, 0, 0});
  Step();
  ExpectVec(Pos(2), 0, 0, -1);
  ExpectVec(Pos(3), 0, 0, -2.125f);
  ExpectVec(Pos(4), 0, 0, -3.125f);
}

TEST_F(Rope, GravitySwingsAFreePointDownOnItsSegment) {
  mdftool::Rope r = Still();
  r.gravity[2] = -9;
  MDF_tdst_Rope* d = Make({{1, 0, 0}}, {}, r);
  // A frame longer than a thirtieth integrates a thirtieth; the segment
  // then brings the point back to its length.
  ENG_gf_FrameTime = 0.1f;
  Step();
  const float h = 0.033333335f;
  const float drop = 9 * h * h;
  const float len = std::sqrt(1 + drop * drop);
  ExpectVec(Pos(0), 1 / len, 0, -drop / len);
  EXPECT_EQ(d->ul_Flags & MDF_C_Rope_FromRest, 0u);
  Step();
  EXPECT_LT(Pos(0).z, -drop / len * 2);
}

TEST_F(Rope, TheRopeIsCarriedWithItsOwner) {
  Make({{0, 0, -1}});
  *OBJ_pst_GetPosition(owner_) = V{2, 0, 0};
  Step();
  ExpectVec(Pos(0), 2, 0, -1);
  ExpectVec(Data(owner_)->st_LastOwnerPos, 2, 0, 0);
}

TEST_F(Rope, BarePointsStartBelowTheOwnerAndUnresolvedPointsStayOut) {
  owner_ = Object(0, 0, 10);
  GRP_tdst_Group* group = GRP_Create();
  OBJ_tdst_GameObject* first = Object(0, 0, 9.5f);
  GRP_AddObject(group, first);
  owner_->pst_Behaviour->pst_Group = group;
  mdftool::Rope r = Still();
  r.segmentLength = 0.5f;
  // An object point, a bare point stored as 4, one the group lacks, a bare 8.
  r.points = {{0, 0}, {4, 0}, {0, 9}, {8, 0}};
  ASSERT_GT(Read(owner_, mdftool::RopeData(r)), 0);
  MDF_tdst_Rope* d = Data(owner_);
  MDF_Rope_Reinit(Mod(owner_));
  MDF_tdst_RopePoint* p = d->dst_Point.get();
  EXPECT_EQ(p[1].l_Kind, MDF_C_RopePoint_Bare);
  ExpectVec(p[1].st_BarePos, 0, 0, 9);
  ExpectVec(p[3].st_BarePos, 0, 0, 8);
  EXPECT_EQ(p[2].pst_Object.get(), nullptr);
  EXPECT_EQ(MDF_Rope_PointPos(&p[2]), nullptr);
  Step();
  // The unresolved point is skipped: the bare point after it is pulled
  // toward the bare point before it, a metre away at the start.
  const V gap{p[3].st_BarePos.x - p[1].st_BarePos.x, p[3].st_BarePos.y - p[1].st_BarePos.y,
              p[3].st_BarePos.z - p[1].st_BarePos.z};
  EXPECT_LT(MATH_NormVector(&gap), 0.8f);
  EXPECT_GT(p[1].st_BarePos.z, p[3].st_BarePos.z);
  EXPECT_TRUE(MATH_IsFiniteVector(&p[3].st_BarePos));
}

TEST_F(Rope, ReinitDetachesThePointObjectsAtTheFirstStep) {
  pointFlags_ = OBJ_C_IdentityFlag_Hierarchy;
  MDF_tdst_Rope* d = Make({{0, 0, -1}});
  OBJ_tdst_GameObject* o = points_[0];
  ASSERT_NE(OBJ_pst_GetHierarchy(o), nullptr);
  OBJ_pst_GetHierarchy(o)->pst_Father = owner_;
  EXPECT_NE(d->ul_Flags & MDF_C_Rope_Detach, 0u);
  Step();
  EXPECT_EQ(OBJ_pst_GetHierarchy(o)->pst_Father.get(), nullptr);
  EXPECT_EQ(d->ul_Flags & MDF_C_Rope_Detach, 0u);
}

TEST_F(Rope, ARewindFreezesTheRopeAndTheNextStepStepsBack) {
  mdftool::Rope r = Still();
  r.gravity[2] = -9;
  MDF_tdst_Rope* d = Make({{1, 0, 0}}, {}, r);
  Step(2);
  const float z = Pos(0).z;
  VCR_gpst_Recorder = VCR_Create();
  VCR_gpst_Recorder->l_State = VCR_C_Rewinding;
  Step(3);
  EXPECT_EQ(Pos(0).z, z);
  EXPECT_EQ(d->dst_Point.get()[0].st_PrevPos.z, z);
  EXPECT_EQ(d->b_AfterRewind, 1);
  VCR_gpst_Recorder->l_State = VCR_C_Off;
  // The next step moves (from rest after the freeze), then trades places
  // with its previous position: the point is back where it was.
  Step();
  EXPECT_EQ(d->b_AfterRewind, 0);
  EXPECT_NEAR(Pos(0).z, z, 1e-6f);
  EXPECT_LT(d->dst_Point.get()[0].st_PrevPos.z, z);
  // With a frame time of 0 there is no step back to take.
  VCR_gpst_Recorder->l_State = VCR_C_Rewinding;
  Step();
  VCR_gpst_Recorder->l_State = VCR_C_Off;
  ENG_gf_FrameTime = 0.0f;
  Step();
  EXPECT_EQ(d->b_AfterRewind, 0);
  EXPECT_TRUE(std::isfinite(Pos(0).z));
  EXPECT_TRUE(std::isfinite(d->dst_Point.get()[0].st_PrevPos.z));
}

TEST_F(Rope, APointEnteringASphereStopsAtItsSurface) {
  mdftool::Rope r = Still();
  r.flags = MDF_C_Rope_Collide;
  // A long rope: the point moves nearly straight sideways.
  r.segmentLength = 1001;
  ownerZ_ = 1000;
  MDF_tdst_Rope* d = Make({{0, 0, -1}}, {}, r);
  OBJ_tdst_GameObject* ball = Object(3, 0, -1, OBJ_C_IdentityFlag_Cobs);
  COL_tdst_CobSet* set = COL_CreateCobSet(ball);
  auto* sphere = static_cast<COL_tdst_SphereShape*>(MEM_AllocZeroed(sizeof(COL_tdst_SphereShape)));
  sphere->f_Radius = 1;
  auto* holder = static_cast<COL_tdst_CobShape*>(MEM_AllocZeroed(sizeof(COL_tdst_CobShape)));
  holder->p_Geometry = sphere;
  auto* cob = static_cast<COL_tdst_Cob*>(MEM_AllocZeroed(sizeof(COL_tdst_Cob)));
  cob->uc_Type = 2;
  cob->p_Shape = holder;
  auto* table = static_cast<P32<COL_tdst_Cob>*>(MEM_AllocZeroed(sizeof(P32<COL_tdst_Cob>)));
  table[0] = cob;
  set->dpst_Cobs = table;
  set->uc_NbCobs = 1;
  set->uc_ActivityMask = 0xFF;
  COL_CreateDetectionList(points_[0]);
  COL_tdst_OverlapList* list = COL_GetOverlapList(points_[0]);
  list->dpst_Objects.get()[0] = ball;
  list->dpst_Objects.get()[1] = owner_;  // the owner is never collided
  list->ul_Count = 2;
  // Moving at 4 per step toward the ball: it stops where it enters.
  Step();
  d->dst_Point.get()[0].st_PrevPos = V{-4, 0, -1};
  Pos(0) = V{0, 0, -1};
  Step();
  ExpectVec(Pos(0), 2, 0, -1, 1e-2f);
  // From inside it goes out along the line from the centre.
  d->dst_Point.get()[0].st_PrevPos = V{3, 0.5f, -1};
  Pos(0) = V{3, 0.5f, -1};
  Step();
  ExpectVec(Pos(0), 3, 1, -1, 1e-2f);
  // Without the flag nothing is collided.
  d->ul_Flags &= ~MDF_C_Rope_Collide;
  Pos(0) = d->dst_Point.get()[0].st_PrevPos = V{3, 0.5f, -1};
  Step();
  ExpectVec(Pos(0), 3, 0.5f, -1, 1e-2f);
}

// A point that went through a mesh face comes back onto it along the
// face's normal; the normals run over the triangles of every element.
TEST_F(Rope, APointThroughAMeshFaceComesBackOntoIt) {
  mdftool::Rope r = Still();
  r.flags = MDF_C_Rope_Collide;
  r.segmentLength = 1000.3f;
  ownerZ_ = 1000;
  MDF_tdst_Rope* d = Make({{0.2f, 0.2f, -0.3f}}, {}, r);
  OBJ_tdst_GameObject* ground = Object(0, 0, 0, OBJ_C_IdentityFlag_Cobs);
  cobtest::GiveCob(ground, 5, cobtest::WallAndFloorMesh());
  COL_CreateDetectionList(points_[0]);
  COL_tdst_OverlapList* list = COL_GetOverlapList(points_[0]);
  list->dpst_Objects.get()[0] = ground;
  list->ul_Count = 1;
  // Moving down 0.8 a step: from 0.5 above the floor to 0.3 below it.
  d->ul_Flags &= ~MDF_C_Rope_FromRest;
  Pos(0) = V{0.2f, 0.2f, 0.5f};
  d->dst_Point.get()[0].st_PrevPos = V{0.2f, 0.2f, 1.3f};
  Step();
  EXPECT_NEAR(Pos(0).z, 0.0f, 1e-3f);
  ExpectVec(d->dst_Point.get()[0].st_PrevPos, Pos(0).x, Pos(0).y, Pos(0).z);
}

TEST_F(Rope, PointObjectsHangDownTheRope) {
  Make({{1, 0, -1}, {1, 0, -3}});
  Step();
  const MATH_tdst_Matrix* m = OBJ_pst_GetAbsoluteMatrix(points_[1]);
  // Z runs from the point above, X stays near the owner's X.
  MATH_tdst_Vector z = m->K;
  const V along{Pos(1).x - Pos(0).x, Pos(1).y - Pos(0).y, Pos(1).z - Pos(0).z};
  EXPECT_NEAR(MATH_DotProduct(&z, &along) / MATH_NormVector(&along), 1.0f, 1e-5f);
  EXPECT_NEAR(MATH_DotProduct(&m->I, &m->K), 0.0f, 1e-5f);
  EXPECT_NEAR(MATH_DotProduct(&m->J, &m->K), 0.0f, 1e-5f);
  EXPECT_GT(m->I.x, 0.0f);
}

// ---------------------------------------------------------------------------
// Holding and swinging.

class HeldRope : public Rope {
 protected:
  // Five points hanging straight down, the hero grabbing the fourth.
  MDF_tdst_Rope* Hang() {
    MDF_tdst_Rope* d = Make({{0, 0, -1}, {0, 0, -2}, {0, 0, -3}, {0, 0, -4}, {0, 0, -5}});
    const V toward{1, 0, 0};
    MDF_Rope_Grab(d, points_[3], &toward);
    return d;
  }
};

TEST_F(HeldRope, GrabbingMakesTheGripAndItsNeighboursAbove) {
  MDF_tdst_Rope* d = Hang();
  MDF_tdst_RopePoint* p = d->dst_Point.get();
  EXPECT_EQ(p[3].l_Kind, MDF_C_RopePoint_Grip);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(p[i].l_Kind, MDF_C_RopePoint_GripNeighbour);
  EXPECT_EQ(p[4].l_Kind, MDF_C_RopePoint_Simulated);
  // The axis follows the direction: along X, positive.
  EXPECT_EQ(d->ul_Flags & (MDF_C_Rope_AxisX | MDF_C_Rope_AxisY | MDF_C_Rope_SignNeg), MDF_C_Rope_AxisX);
  // A grab lower down moves the grip and clears the old one's neighbour.
  const V back{0, -1, 0};
  MDF_Rope_Grab(d, points_[4], &back);
  EXPECT_EQ(p[3].l_Kind, MDF_C_RopePoint_GripNeighbour);
  EXPECT_EQ(p[4].l_Kind, MDF_C_RopePoint_Grip);
  EXPECT_EQ(d->ul_Flags & (MDF_C_Rope_AxisX | MDF_C_Rope_AxisY | MDF_C_Rope_SignNeg),
            MDF_C_Rope_AxisY | MDF_C_Rope_SignNeg);
  // An object that is no point grabs nothing.
  MDF_Rope_Grab(d, owner_, &back);
  EXPECT_EQ(p[4].l_Kind, MDF_C_RopePoint_Simulated);
  // An attached point is never taken.
  MDF_Rope_Drop(d);
  p[2].l_Kind = MDF_C_RopePoint_Attached;
  MDF_Rope_Grab(d, points_[2], &back);
  EXPECT_EQ(p[2].l_Kind, MDF_C_RopePoint_Attached);
  EXPECT_EQ(p[1].l_Kind, MDF_C_RopePoint_Simulated);
  p[2].l_Kind = MDF_C_RopePoint_Simulated;
  // The first point can be the grip; nothing is above it.
  MDF_Rope_Drop(d);
  MDF_Rope_Grab(d, points_[0], &back);
  EXPECT_EQ(p[0].l_Kind, MDF_C_RopePoint_Grip);
  EXPECT_EQ(p[1].l_Kind, MDF_C_RopePoint_Simulated);
  MDF_Rope_Drop(d);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(p[i].l_Kind, MDF_C_RopePoint_Simulated);
}

TEST_F(HeldRope, TheDriverSwingsTheGripAboutItsPivot) {
  MDF_tdst_Rope* d = Hang();
  MDF_Rope_StartSwing(d, 1.0f);
  EXPECT_EQ(d->st_Swing.m_bStarted, 1);
  EXPECT_EQ(d->st_Swing.m_fRamp, 0.0f);
  EXPECT_EQ(d->st_Swing.m_fAccelarationTime, 5.5f);
  for (int i = 0; i < 40; ++i) {
    Step();
    // The grip stays at its distance from the owner, at the driver's angle
    // about the owner's Y axis.
    const V g = Pos(3);
    EXPECT_NEAR(std::sqrt(g.x * g.x + g.z * g.z), 4.0f, 1e-3f);
    EXPECT_NEAR(std::atan2(std::fabs(g.x), -g.z), std::fabs(d->st_Swing.m_fValue), 1e-3f);
    EXPECT_NEAR(g.y, 0.0f, 1e-5f);
  }
  EXPECT_GT(std::fabs(d->st_Swing.m_fValue), 0.0f);
  // The neighbours' targets lie on the grip's line, one segment further up
  // each; the neighbours move halfway toward them.
  const MDF_tdst_RopePoint* p = d->dst_Point.get();
  const float angle = d->st_Swing.m_fValue;
  for (int k = 0; k < 3; ++k) {
    const float r = static_cast<float>(k + 1);
    ExpectVec(p[k].st_Target, -r * std::sin(angle), 0, -r * std::cos(angle), 1e-3f);
  }
  const V n = Pos(2);
  EXPECT_NEAR(std::sqrt(n.x * n.x + n.z * n.z), 3.0f, 0.05f);
}

TEST_F(HeldRope, TheSwingSoundStartsNearTheCentreAndLettingGoPlaysItsOwn) {
  MDF_tdst_Rope* d = Hang();
  Rope2D& s = d->st_Swing;
  struct Case {
    float value, prev;
    bool plays;
  };
  const Case cases[] = {{0.1f, 0.2f, false}, {0.05f, 0.05f, false}, {0.07f, 0.2f, true}, {-0.07f, -0.2f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    gPlayed.clear();
    d->l_SoundId = -1;
    d->ul_Flags |= MDF_C_Rope_Reversing;  // keeps the driver still
    s.m_fValue = c.value;
    s.m_fPrevValue = c.prev;
    Step();
    EXPECT_TRUE(gPlayed.empty());  // never while reversing
    d->ul_Flags &= ~MDF_C_Rope_Reversing;
    // The step checks before the driver moves: freeze it by a huge period.
    s.m_fPhaseTime = 1e30f;
    s.m_fValue = c.value;
    s.m_fPrevValue = c.prev;
    Step();
    EXPECT_EQ(gPlayed.size(), c.plays ? 1u : 0u);
    if (c.plays) EXPECT_EQ(gPlayed[0].second, MDF_C_Rope_SwingSound);
  }
  // A turn back forgets the playing sound.
  s.m_bCrossed = 1;
  Step();
  EXPECT_EQ(d->l_SoundId, -1);
  // Letting go plays its sound and keeps it; it stops once the grip is back.
  MDF_Rope_LetGo(d);
  ASSERT_FALSE(gPlayed.empty());
  EXPECT_EQ(gPlayed.back().second, MDF_C_Rope_LetGoSound);
  EXPECT_EQ(d->l_SoundId, static_cast<i32>(gPlayed.size()));
  EXPECT_EQ(d->st_Swing.m_bStarted, 0);
  Step();
  ASSERT_EQ(gStopped.size(), 1u);
  EXPECT_EQ(d->l_SoundId, -1);
}

TEST_F(HeldRope, SettingTheSwingSyncsALetGoRopeAndPlays) {
  MDF_tdst_Rope* d = Hang();
  MDF_Rope_LetGo(d);
  // The grip swung out to 30 degrees about the owner's Y axis.
  Pos(3) = V{4 * std::sin(kPi / 6), 0, -4 * std::cos(kPi / 6)};
  d->dst_Point.get()[3].st_PrevPos = V{4 * std::sin(kPi / 5), 0, -4 * std::cos(kPi / 5)};
  MDF_Rope_SetSwing(d, -1, 2.0f, 0.5f, 0.6f);
  EXPECT_EQ(d->ul_Flags & MDF_C_Rope_LetGo, 0u);
  EXPECT_NEAR(std::fabs(d->st_Swing.m_fValue), kPi / 6, 1e-4f);
  EXPECT_NEAR(std::fabs(d->st_Swing.m_fPrevValue), kPi / 5, 1e-4f);
  EXPECT_EQ(d->st_Swing.m_fAccelarationTime, 2.0f);
  EXPECT_EQ(d->st_Swing.m_fPhaseTime, 0.6f);
  EXPECT_EQ(d->st_Swing.m_fRamp, 0.5f);
  // X axis alone flips the sign: -1 becomes +1, phase 0.
  EXPECT_EQ(d->st_Swing.m_fPhase, 0.0f);
  EXPECT_EQ(gPlayed.back().second, MDF_C_Rope_SetSwingSound);
}

// A grip that hangs from nothing gives the driver no angle.
TEST_F(HeldRope, AGripWithoutAPivotLeavesTheDriver) {
  MDF_tdst_Rope* d = Hang();
  d->dst_Point.get()[3].pst_Pivot = nullptr;
  MDF_Rope_LetGo(d);
  d->st_Swing.m_fValue = 0.25f;
  d->st_Swing.m_fPrevValue = 0.5f;
  MDF_Rope_SetSwing(d, 1, 0.0f, 0.25f, 0.75f);
  EXPECT_EQ(d->st_Swing.m_fValue, 0.25f);
  EXPECT_EQ(d->st_Swing.m_fPrevValue, 0.5f);
  EXPECT_EQ(d->ul_Flags & MDF_C_Rope_LetGo, 0u);
  // No acceleration time: full swing at once, the given ramp unused.
  EXPECT_EQ(d->st_Swing.m_fAccelarationTime, 0.0f);
  EXPECT_EQ(d->st_Swing.m_fRamp, 1.0f);
  EXPECT_EQ(d->st_Swing.m_fPhaseTime, 0.75f);
  // And a modifier without a record has no state to give.
  MDF_tdst_Modifier bare{};
  u32 words[8] = {}, segments[4] = {};
  EXPECT_EQ(MDF_RopeGetState(&bare, words, segments, 4), 0u);
}

TEST_F(HeldRope, ATurnCoversExactlyAQuarterAndStops) {
  MDF_tdst_Rope* d = Hang();
  // Across the X axis: a turn of 2 s accelerating over 0.5 s.
  const V across{0, 1, 0};
  MDF_Rope_SetTurnDirection(d, &across, 2.0f, 0.5f);
  EXPECT_NE(d->ul_Flags & MDF_C_Rope_Turning, 0u);
  const float A = (kPi / 2) / (0.5f * 1.5f);
  EXPECT_NEAR(d->f_TurnAccel, A, 1e-5f);
  EXPECT_NEAR(d->f_TurnRamp, 0.5f * A * 0.25f, 1e-5f);
  d->ul_Flags |= MDF_C_Rope_Reversing;  // keep the driver out of it
  int steps = 0;
  while ((d->ul_Flags & MDF_C_Rope_Turning) && steps < 1000) {
    Step();
    ++steps;
  }
  ASSERT_LT(steps, 1000);
  EXPECT_FLOAT_EQ(d->f_TurnAngle, kPi / 2);
  // The owner turned a quarter about Z and the points with it.
  const MATH_tdst_Matrix* m = OBJ_pst_GetAbsoluteMatrix(owner_);
  ExpectVec(m->I, 0, 1, 0, 1e-4f);
  // Along the axis (the owner's X, turned) only the side changes.
  const V along{-m->I.x, -m->I.y, -m->I.z};
  MDF_Rope_SetTurnDirection(d, &along, 2.0f, 0.5f);
  EXPECT_EQ(d->ul_Flags & MDF_C_Rope_Turning, 0u);
  EXPECT_NE(d->ul_Flags & MDF_C_Rope_SignNeg, 0u);
  // Times that leave no acceleration span start no turn.
  const V across2 = m->J;
  MDF_Rope_SetTurnDirection(d, &across2, 1.0f, 1.0f);
  EXPECT_EQ(d->ul_Flags & MDF_C_Rope_Turning, 0u);
  EXPECT_TRUE(std::isfinite(d->f_TurnAccel));
}

TEST_F(HeldRope, ANegativeTurnRunsTheOtherWay) {
  MDF_tdst_Rope* d = Hang();
  const V across{0, -1, 0};
  MDF_Rope_SetTurnDirection(d, &across, 2.0f, 0.5f);
  EXPECT_LT(d->f_TurnAccel, 0.0f);
  d->ul_Flags |= MDF_C_Rope_Reversing;
  for (int i = 0; i < 200 && (d->ul_Flags & MDF_C_Rope_Turning); ++i) Step();
  EXPECT_FLOAT_EQ(d->f_TurnAngle, -kPi / 2);
  ExpectVec(OBJ_pst_GetAbsoluteMatrix(owner_)->I, 0, -1, 0, 1e-4f);
}

// Below a held grip a point is pushed down while it is less than 85 % of
// its hanging length below the grip, fully at the grip's height and less
// as it hangs lower; above the grip points are drawn toward their pivot.
TEST_F(HeldRope, ForcesBelowAndAboveTheGrip) {
  MDF_tdst_Rope* d = Hang();
  d->st_Gravity = V{0, 0, -10};
  const float dt = 0.1f;
  const float w = 1 * dt;  // one point after the grip
  MDF_tdst_RopePoint* p = d->dst_Point.get();
  struct Case {
    float z;  // of point 4, the grip (point 3) at -4
    float push;
  };
  const float v = 0.85f;
  const Case cases[] = {{-4.0f, 960 * w}, {-3.5f, 960 * w}, {-4 - v / 2, 960 * w * 0.5f}, {-4 - v, 0.0f}, {-6.0f, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.z);
    Pos(4) = V{0, 0, c.z};
    for (int i = 0; i < 5; ++i) p[i].st_Accel = V{0, 0, 0};
    MDF_Rope_Forces(d, dt);
    ExpectVec(p[4].st_Accel, 0, 0, -10 - c.push, 1e-3f);
    // The grip gets nothing; a point above it is drawn toward its pivot
    // (the owner) by the gravity's size.
    ExpectVec(p[3].st_Accel, 0, 0, 0);
  }
  Pos(3) = V{3, 0, -4};
  MDF_Rope_Forces(d, dt);
  // (owner - grip) / |owner - grip| = (-0.6, 0, 0.8), times gravity's z.
  ExpectVec(p[1].st_Accel, 6, 0, -10 - 8, 1e-4f);
  // Let go: every free point is pulled toward below its pivot, and its
  // previous position comes a share of the way to it.
  d->ul_Flags |= MDF_C_Rope_LetGo;
  Pos(4) = V{3, 0, -4};
  p[4].st_PrevPos = V{3, 0, -3};
  p[4].st_Accel = V{0, 0, 0};
  MDF_Rope_Forces(d, dt);
  ExpectVec(p[4].st_Accel, -3 * d->f_HangStiffness, 0, (-5 + 4) * d->f_HangStiffness - 10, 1e-3f);
  ExpectVec(p[4].st_PrevPos, 3, 0, -3 - d->f_Damping, 1e-5f);
}

// The turn carries the rope's point objects and their previous positions
// round the pivot.
TEST_F(HeldRope, TheTurnCarriesThePointsRoundThePivot) {
  MDF_tdst_Rope* d = Hang();
  Pos(4) = d->dst_Point.get()[4].st_PrevPos = V{1, 0, -1};
  OBJ_pst_GetAbsoluteMatrix(owner_)->lType |= MATH_Ci_Translation;
  const u32 ownerType = OBJ_pst_GetAbsoluteMatrix(owner_)->lType & (MATH_Ci_Translation | MATH_Ci_Rotation);
  d->ul_Flags |= MDF_C_Rope_Turning;
  d->f_TurnSpeed = 1;
  d->f_TurnFactor = 1;
  MDF_Rope_TurnStep(d, 0.5f);
  EXPECT_FLOAT_EQ(d->f_TurnAngle, 0.5f);
  ExpectVec(Pos(4), std::cos(0.5f), std::sin(0.5f), -1);
  ExpectVec(d->dst_Point.get()[4].st_PrevPos, std::cos(0.5f), std::sin(0.5f), -1);
  ExpectVec(OBJ_pst_GetAbsoluteMatrix(points_[4])->I, std::cos(0.5f), std::sin(0.5f), 0);
  ExpectVec(OBJ_pst_GetAbsoluteMatrix(owner_)->I, std::cos(0.5f), std::sin(0.5f), 0);
  EXPECT_EQ(OBJ_pst_GetAbsoluteMatrix(owner_)->lType & (MATH_Ci_Translation | MATH_Ci_Rotation),
            ownerType | MATH_Ci_Rotation);
  // A factor of 0 holds the turn.
  d->f_TurnFactor = 0;
  MDF_Rope_TurnStep(d, 0.5f);
  EXPECT_FLOAT_EQ(d->f_TurnAngle, 0.5f);
}

TEST_F(HeldRope, QueriesFindThePointsOfObjects) {
  MDF_tdst_Rope* d = Hang();
  MDF_tdst_RopePoint* p = d->dst_Point.get();
  EXPECT_EQ(MDF_Rope_GetPivot(d, points_[2]), owner_);
  EXPECT_EQ(MDF_Rope_GetPivot(d, owner_), nullptr);
  EXPECT_FLOAT_EQ(MDF_Rope_GetPivotDistance(d, 1), 2.0f);
  EXPECT_EQ(MDF_Rope_GetPivotDistance(d, -1), 0.0f);
  EXPECT_EQ(MDF_Rope_GetPivotDistance(d, 5), 0.0f);
  EXPECT_EQ(MDF_Rope_IsAttachedBelow(d, points_[1]), 1);
  p[4].l_Kind = MDF_C_RopePoint_Attached;
  p[4].pst_Pivot = nullptr;  // as reinit leaves an attached point
  EXPECT_EQ(MDF_Rope_GetPivotDistance(d, 4), 0.0f);
  EXPECT_EQ(MDF_Rope_IsAttachedBelow(d, points_[1]), 3);
  EXPECT_EQ(MDF_Rope_IsAttachedBelow(d, points_[4]), 3);
  // An attached point higher up is not below the points under it.
  p[4].l_Kind = MDF_C_RopePoint_Simulated;
  p[2].l_Kind = MDF_C_RopePoint_Attached;
  EXPECT_EQ(MDF_Rope_IsAttachedBelow(d, points_[1]), 3);
  EXPECT_EQ(MDF_Rope_IsAttachedBelow(d, points_[3]), 1);
  p[2].l_Kind = MDF_C_RopePoint_Simulated;
  const V push{1, 2, 3};
  MDF_Rope_AddAccel(d, points_[4], &push);
  ExpectVec(p[4].st_Accel, 1, 2, 3);
  // Not let go: the grip is never back.
  EXPECT_EQ(MDF_Rope_IsGripBack(d, 100.0f), 0);
  // Let go: back once it lies nearer its previous place than the distance.
  MDF_Rope_LetGo(d);
  Pos(3) = V{0.5f, 0, -4};
  p[3].st_PrevPos = V{0, 0, -4};
  EXPECT_EQ(MDF_Rope_IsGripBack(d, 0.6f), 1);
  EXPECT_EQ(MDF_Rope_IsGripBack(d, 0.4f), 0);
}

TEST_F(HeldRope, TheRecorderKeepsTheSwingAndThePointKinds) {
  MDF_tdst_Rope* d = Hang();
  MDF_Rope_StartSwing(d, 1.0f);
  Step(10);
  u32 words[8] = {}, segments[20] = {};
  EXPECT_EQ(MDF_RopeGetState(Mod(owner_), words, segments, 20), 5u);
  const Rope2D swing = d->st_Swing;
  const u32 flags = d->ul_Flags;
  Step(10);
  MDF_Rope_Drop(d);
  MDF_RopeSetState(Mod(owner_), words, segments, 5);
  EXPECT_EQ(d->ul_Flags, flags);
  EXPECT_EQ(d->st_Swing.m_fValue, swing.m_fValue);
  EXPECT_EQ(d->st_Swing.m_fPhase, swing.m_fPhase);
  EXPECT_EQ(d->st_Swing.m_fRamp, swing.m_fRamp);
  EXPECT_EQ(d->st_Swing.m_fPrevValue, swing.m_fPrevValue);
  EXPECT_EQ(d->dst_Point.get()[3].l_Kind, MDF_C_RopePoint_Grip);
  EXPECT_EQ(d->dst_Point.get()[0].l_Kind, MDF_C_RopePoint_GripNeighbour);
  // A short segment room keeps what fits.
  EXPECT_EQ(MDF_RopeGetState(Mod(owner_), words, segments, 2), 2u);
}

TEST_F(HeldRope, ACopyOwnsItsPoints) {
  MDF_tdst_Rope* d = Hang();
  OBJ_tdst_GameObject* other = Object();
  MDF_tdst_Modifier m{};
  m.pst_Owner = other;
  MDF_Rope_Create(other, &m, d);
  auto* copy = static_cast<MDF_tdst_Rope*>(m.p_Data.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy->dst_Point.get(), d->dst_Point.get());
  EXPECT_EQ(copy->ul_NbPoints, 5u);
  EXPECT_EQ(copy->dst_Point.get()[3].l_Kind, MDF_C_RopePoint_Grip);
  EXPECT_EQ(copy->pst_Owner.get(), other);
  EXPECT_EQ(copy->f_SegmentLength, d->f_SegmentLength);
  EXPECT_EQ(copy->ul_Flags & ~MDF_C_Rope_FromRest, d->ul_Flags & ~MDF_C_Rope_FromRest);
  EXPECT_EQ(copy->st_Swing.m_fAmplitude, d->st_Swing.m_fAmplitude);
  EXPECT_NE(m.ul_Flags & MDF_C_Flag_WorldPass, 0u);
  MDF_Rope_Destroy(&m);
  EXPECT_EQ(m.p_Data.get(), nullptr);
}

}  // namespace mdf_rope_test
