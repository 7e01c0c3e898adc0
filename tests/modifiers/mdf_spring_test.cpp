// Spring bones: the stored spring, the axis choice, the limit-plane regions
// and the solver's step (type 22 on small hierarchies).
#include <cmath>
#include <memory>

#include "engine/obj/wind_receiver.h"
#include "swing_fixture.h"

namespace mdf_spring_test {

using namespace swing;

class Spring : public SwingTest {
 protected:
  // A spring set up from a bone at `local` from a father at the origin
  // (identity axes), with the given gravity.
  MDF_tdst_Spring Make(V local, V gravity = {0, 0, -10}) {
    MDF_tdst_Spring s;
    MDF_Spring_Init(&s);
    s.st_Gravity = gravity;
    const MATH_tdst_Matrix L = At(local.x, local.y, local.z);
    MDF_Spring_Reinit(&s, &L, &L, &father_);
    bone_ = L;
    return s;
  }
  void Step(MDF_tdst_Spring* s, const MATH_tdst_Vector* extra = nullptr) {
    MDF_Spring_Solve(s, &bone_, &rest_, &father_, nullptr, extra, 0);
  }
  MATH_tdst_Matrix father_ = At(0, 0, 0);
  MATH_tdst_Matrix rest_ = At(0, 0, 0);
  MATH_tdst_Matrix bone_ = At(0, 0, 0);
};

// ---------------------------------------------------------------------------
// Stored form.

TEST_F(Spring, StoredSpringsByVersionAndForm) {
  // Every component of every normal of every plane different: plane i's
  // normal n (A, B, C, D) component j is 100 i + 10 n + j.
  auto plane = [](int i) {
    mdftool::SpringPlane p;
    float* normals[] = {p.a, p.b, p.c, p.d};
    for (int n = 0; n < 4; ++n)
      for (int j = 0; j < 3; ++j) normals[n][j] = static_cast<float>(100 * i + 10 * n + j);
    return p;
  };
  struct Case {
    const char* name;
    u32 version;
    bool stream;
    u32 planes;
    i64 bytes;
    float wind;
  } cases[] = {
      {"version 0, no planes", 0, false, 0, 32, 2.0f},
      {"version 1, no planes", 1, false, 0, 36, 7.0f},
      {"version 1, two planes", 1, false, 2, 36 + 2 * 68, 7.0f},
      {"version 1, two planes in a stream", 1, true, 2, 36 + 2 * 48, 7.0f},
      {"version 0, one plane", 0, false, 1, 32 + 68, 2.0f},
  };
  for (const Case& c : cases) {
    mdftool::Spring s;
    s.version = c.version;
    s.flags = 0x104;
    s.inertia = 0.5f;
    s.speed = 3;
    s.gravity[0] = 1.5f;
    s.gravity[1] = -2.5f;
    s.gravity[2] = -4;
    s.windFactor = 7;
    for (u32 i = 0; i < c.planes; ++i) s.planes.push_back(plane(static_cast<int>(i)));
    Stream(c.stream);
    MDF_tdst_Modifier* m = nullptr;
    OBJ_tdst_GameObject* o = Object();
    EXPECT_EQ(Read(o, MDF_C_Type_SpringBone, mdftool::SpringData(s, {c.stream, false}), &m), c.bytes) << c.name;
    ASSERT_NE(m, nullptr);
    const auto* d = Data<MDF_tdst_Spring>(m);
    EXPECT_EQ(d->ul_Flags, 0x104u) << c.name;
    EXPECT_EQ(d->f_Inertia, 0.5f);
    EXPECT_EQ(d->f_Speed, 3.0f);
    ExpectVec(d->st_Gravity, 1.5f, -2.5f, -4, 0);
    EXPECT_EQ(d->f_WindFactor, c.wind) << c.name;
    ASSERT_EQ(d->ul_NbPlanes, c.planes);
    // Stored A, B, D, C.
    for (u32 i = 0; i < c.planes; ++i) {
      const MDF_tdst_SpringPlane& got = d->pst_Planes.get()[i];
      const V* normals[] = {&got.st_NormalA, &got.st_NormalB, &got.st_NormalC, &got.st_NormalD};
      for (int n = 0; n < 4; ++n) {
        const float base = static_cast<float>(100 * i + 10 * n);
        SCOPED_TRACE(testing::Message() << c.name << " plane " << i << " normal " << n);
        ExpectVec(*normals[n], base, base + 1, base + 2, 0);
      }
    }
  }
}

TEST_F(Spring, ABoneSpringMadeWithoutARecordTakesTheDefaults) {
  MDF_tdst_Modifier* m = MDF_CreateModifier(Object(), MDF_C_Type_SpringBone, nullptr);
  ASSERT_NE(m, nullptr);
  const auto* d = Data<MDF_tdst_Spring>(m);
  EXPECT_EQ(d->ul_Flags, MDF_C_Spring_AxisZ);
  EXPECT_EQ(d->f_Inertia, 1.0f);
  EXPECT_EQ(d->f_Speed, 1.0f);
  EXPECT_EQ(d->f_WindFactor, 2.0f);
  EXPECT_EQ(d->st_Gravity.x, 0.0f);
  EXPECT_EQ(d->st_Gravity.z, -10.0f);
  EXPECT_EQ(d->ul_NbPlanes, 0u);
  MDF_Modifier_Delete(m);
}

TEST_F(Spring, PlaneCountsPastTheDataAreRefused) {
  mdftool::Spring s;
  s.planes.resize(2);
  for (i64 count : {3LL, 0x40000000LL, 0xFFFFFFFFLL}) {
    s.planeCount = count;
    EXPECT_EQ(Read(Object(), MDF_C_Type_SpringBone, mdftool::SpringData(s)), -1) << count;
  }
  // A stream's planes are 48 bytes: data holding two plain planes (136
  // bytes) holds two stream planes and more, but the count is checked
  // against what a plane takes in this form.
  s.planeCount = 3;
  Stream(true);
  EXPECT_EQ(Read(Object(), MDF_C_Type_SpringBone, mdftool::SpringData(s)), -1);  // 136 + 4 bytes < 3 x 48 + 4
  // Byte-swapped data.
  Stream(false);
  LOA_gb_BigEndianData = 1;
  s.planeCount = -1;
  s.inertia = 0.25f;
  MDF_tdst_Modifier* m = nullptr;
  EXPECT_EQ(Read(Object(), MDF_C_Type_SpringBone, mdftool::SpringData(s, {false, true}), &m), 36 + 2 * 68);
  EXPECT_EQ(Data<MDF_tdst_Spring>(m)->f_Inertia, 0.25f);
}

// ---------------------------------------------------------------------------
// Axis and regions.

TEST_F(Spring, TheAxisMostAlongTheFatherWinsWithTiesToYThenZ) {
  struct Case {
    V bone;  // bone position; the father sits at the origin
    u32 flags;
  } cases[] = {
      {{-1, -1, 0}, MDF_C_Spring_AxisY},                        // x ties y: y
      {{-1, -1, -1}, MDF_C_Spring_AxisZ},                       // z ties the winner: z
      {{-2, -1, 0}, MDF_C_Spring_AxisX},
      {{0, 3, -1}, MDF_C_Spring_AxisY | MDF_C_Spring_Away},    // father toward -y
      {{0, 0, 2}, MDF_C_Spring_AxisZ | MDF_C_Spring_Away},
      {{5, 0, 0}, MDF_C_Spring_AxisX | MDF_C_Spring_Away},
      {{0, 0, 0}, MDF_C_Spring_AxisZ},                          // on the father: all tie
  };
  for (const Case& c : cases) {
    MDF_tdst_Spring s = Make(c.bone);
    EXPECT_EQ(s.ul_Flags & MDF_C_Spring_AxisBits, c.flags) << c.bone.x << " " << c.bone.y << " " << c.bone.z;
  }
  // Reinit clears the old axis bits, keeps the others.
  MDF_tdst_Spring s;
  MDF_Spring_Init(&s);
  s.ul_Flags = 0x100 | MDF_C_Spring_AxisX | MDF_C_Spring_Away;
  const MATH_tdst_Matrix L = At(0, 0, -1);
  MDF_Spring_Reinit(&s, &L, &L, &father_);
  EXPECT_EQ(s.ul_Flags, 0x100u | MDF_C_Spring_AxisZ);
  EXPECT_EQ(s.f_RestLength, 1.0f);
}

TEST_F(Spring, RegionsOfTheTipDirection) {
  MDF_tdst_SpringPlane p{{1, 0, 0}, {0, 1, 0}, {0.6f, 0.8f, 0}, {0.8f, 0.6f, 0}};
  struct Case {
    V f;
    i32 region;
    float k;
  } cases[] = {
      {{-1, -1, 0}, 5, 0},
      {{1, -1, 0}, 2, 0},
      {{-1, 1, 0}, 1, 0},
      {{0, 0, 1}, 0, 0},                        // every dot product 0
      {{0, 0, 0}, 0, 0},                        // a zero direction
  };
  for (const Case& c : cases) {
    float k = 0;
    EXPECT_EQ(MDF_SpringPlane_Classify(&p, &c.f, &k), c.region) << c.f.x << " " << c.f.y;
    EXPECT_EQ(k, c.k);
  }
  // C and D pick the slide: C.f < 0 gives 4 with k = -C.f / |B.C|, else
  // D.f < 0 gives 3 with k = -D.f / |A.D|.
  MDF_tdst_SpringPlane q{{1, 0, 0}, {0, 1, 0}, {-0.6f, 0.8f, 0}, {0.8f, -0.6f, 0}};
  float k = 0;
  const V f1{0.8f, 0.1f, 0};
  EXPECT_EQ(MDF_SpringPlane_Classify(&q, &f1, &k), 4);
  EXPECT_FLOAT_EQ(k, (0.48f - 0.08f) / 0.8f);
  const V f2{0.1f, 0.8f, 0};
  EXPECT_EQ(MDF_SpringPlane_Classify(&q, &f2, &k), 3);
  EXPECT_FLOAT_EQ(k, (0.48f - 0.08f) / 0.8f);
}

// With f_Speed 0 the tip stays at its length, so the step leaves the plane
// projections alone in the tip's speed.
TEST_F(Spring, RegionFiveProjectsBThenA) {
  MDF_tdst_Spring s = Make({-1, -0.1f, 0}, {0, 0, 0});
  auto* plane = static_cast<MDF_tdst_SpringPlane*>(MEM_AllocZeroed(sizeof(MDF_tdst_SpringPlane)));
  *plane = MDF_tdst_SpringPlane{{1, 0, 0}, {0.70710677f, 0.70710677f, 0}, {0, 0, 1}, {0, 0, 1}};
  s.ul_NbPlanes = 1;
  s.pst_Planes = plane;
  s.f_Speed = 0;
  s.st_TipSpeed = V{-3, -1, 0};
  Step(&s);
  // B first: (-1, 1, 0); then A: (0, 1, 0). (A first would give (0.5, -0.5, 0).)
  ExpectVec(s.st_TipSpeed, 0, 1, 0);
  MDF_Spring_FreePlanes(&s);
}

// Each region's slide of the tip's speed (f_Speed 0 keeps the tip at its
// length, so the speed shows the planes' work alone).
TEST_F(Spring, EachRegionSlidesTheSpeedItsOwnWay) {
  struct Case {
    const char* name;
    V tip, speed, expected;
  } cases[] = {
      {"1, moving out of A", {-1, 1, 0}, {-2, 1, 0}, {0, 1, 0}},
      {"1, moving along A a little", {-1, 1, 0}, {0.05f, 1, 0}, {0.05f, 1, 0}},
      {"2, moving out of B", {1, -1, 0}, {1, -2, 3}, {1, 0, 3}},
      {"2, moving back in", {1, -1, 0}, {1, 0.05f, 0}, {1, 0.05f, 0}},
      // C = (-0.6, 0.8, 0), D = (0.8, -0.6, 0); k = 0.6 / 0.8 in both.
      {"4, toward C: slides along B", {1, 0, 0}, {1, -1, 0}, {1, -0.75f, 0}},
      {"3, toward D: slides along A", {0, 1, 0}, {-1, 1, 0}, {-0.75f, 1, 0}},
      {"3, away from D", {0, 1, 0}, {1, -1, 0}, {1, -1, 0}},
  };
  for (const Case& c : cases) {
    MDF_tdst_Spring s = Make(c.tip, {0, 0, 0});
    auto* plane = static_cast<MDF_tdst_SpringPlane*>(MEM_AllocZeroed(sizeof(MDF_tdst_SpringPlane)));
    *plane = MDF_tdst_SpringPlane{{1, 0, 0}, {0, 1, 0}, {-0.6f, 0.8f, 0}, {0.8f, -0.6f, 0}};
    s.ul_NbPlanes = 1;
    s.pst_Planes = plane;
    s.f_Speed = 0;
    s.st_TipSpeed = c.speed;
    Step(&s);
    SCOPED_TRACE(c.name);
    ExpectVec(s.st_TipSpeed, c.expected.x, c.expected.y, c.expected.z);
    MDF_Spring_FreePlanes(&s);
  }
}

// ---------------------------------------------------------------------------
// The step.

// The bone's chosen axis is turned onto the line between the father and
// the tip: away from the father when the axis pointed away at reset, else
// toward it.
TEST_F(Spring, TheChosenAxisTurnsOntoTheBone) {
  struct Case {
    V tip;
    int row;
    float sign;  // +1 away from the father, -1 toward it
  } cases[] = {{{0.6f, 0.8f, 0}, 1, 1}, {{0, 0.6f, 0.8f}, 2, 1}, {{0.8f, 0, -0.6f}, 0, 1}, {{-0.8f, 0.6f, 0}, 0, -1}};
  for (const Case& c : cases) {
    MDF_tdst_Spring s = Make(c.tip, {0, 0, 0});
    s.f_Speed = 0;
    Step(&s);
    const V& axis = *MATH_pst_Row(&bone_, c.row);
    SCOPED_TRACE(c.row);
    ExpectVec(axis, c.sign * c.tip.x, c.sign * c.tip.y, c.sign * c.tip.z, 1e-5f);
    ExpectVec(bone_.T, c.tip.x, c.tip.y, c.tip.z);
  }
}

// Gravity is turned into the father's axes before it joins the speed.
TEST_F(Spring, GravityActsInTheFathersAxes) {
  father_.J = V{0, 0, 1};
  father_.K = V{0, -1, 0};
  father_.lType |= MATH_Ci_Rotation;
  MDF_tdst_Spring s = Make({1, 0, 0});
  s.f_Speed = 0;
  ENG_gf_FrameTime = 0.5f;
  Step(&s);
  ExpectVec(s.st_TipSpeed, 0, -5, 0);
}

TEST_F(Spring, AHorizontalBoneSagsAtItsRestLengthAndPointsAtItsTip) {
  MDF_tdst_Spring s = Make({1, 0, 0});
  EXPECT_EQ(s.ul_Flags & MDF_C_Spring_AxisBits, MDF_C_Spring_AxisX | MDF_C_Spring_Away);
  float lowest = 0;
  for (int frame = 0; frame < 90; ++frame) {
    Step(&s);
    EXPECT_NEAR(MATH_NormVector(&s.st_Tip), 1.0f, 1e-5f) << frame;
    ExpectVec(bone_.T, s.st_Tip.x, s.st_Tip.y, s.st_Tip.z);
    // The bone's x axis (pointing away from the father) follows the tip
    // while it is within 90 degrees of the rest axis.
    if (s.st_Tip.x > 0.05f) ExpectVec(bone_.I, s.st_Tip.x, s.st_Tip.y, s.st_Tip.z, 1e-4f);
    if (s.st_Tip.z < lowest) lowest = s.st_Tip.z;
  }
  EXPECT_LT(lowest, -0.99f);  // it swings through the bottom
  EXPECT_NEAR(s.st_Tip.y, 0.0f, 1e-6f);
}

TEST_F(Spring, AFatherJumpPushesTheTipAgainstItLessAlongTheBone) {
  struct Case {
    const char* name;
    bool rewind;
    float sign;
  } cases[] = {{"forward", false, 1}, {"rewinding", true, -1}};
  for (const Case& c : cases) {
    father_ = At(0, 0, 0);
    MDF_tdst_Spring s = Make({1, 0, 0}, {0, 0, 0});
    s.f_Inertia = 2;
    s.f_Speed = 0;
    ENG_gf_FrameTime = 0.1f;
    father_.T = V{0.2f, 0.5f, 0.3f};
    {
      std::unique_ptr<Rewinding> r(c.rewind ? new Rewinding : nullptr);
      Step(&s);
    }
    // m = -(0.2, 0.5, 0.3) less its x part, times 2 / 0.1.
    ExpectVec(s.st_TipSpeed, 0, -10 * c.sign, -6 * c.sign, 1e-4f);
    ExpectVec(s.st_LastFatherPos, 0.2f, 0.5f, 0.3f);
  }
}

TEST_F(Spring, AnExtraAccelerationAndGravityAddUp) {
  MDF_tdst_Spring s = Make({1, 0, 0}, {0, 0, -10});
  s.f_Speed = 0;
  ENG_gf_FrameTime = 0.5f;
  const V push{0, 4, 0};
  Step(&s, &push);
  ExpectVec(s.st_TipSpeed, 0, 2, -5);
}

// The wind that the wind object's receiver holds, times the wind factor,
// joins gravity; rewinding reverses it (and bNoWind leaves it out).
TEST_F(Spring, WindPushesTheTipAndRewindingReversesIt) {
  OBJ_tdst_GameObject* windObject = Object();
  auto* receiver = new OBJ_WindReceiverDouble;
  windObject->pst_Behaviour->pst_WindReceiver = receiver;
  auto* source = static_cast<MDF_tdst_WindSource*>(MEM_AllocZeroed(sizeof(MDF_tdst_WindSource)));
  source->l_RefCount = 1;
  source->st_Wind = V{0, 1, 0};
  receiver->AddSource(source);
  struct Case {
    bool rewind, noWind;
    float y;
  } cases[] = {{false, false, 3}, {true, false, -3}, {false, true, 0}};
  for (const Case& c : cases) {
    MDF_tdst_Spring s = Make({1, 0, 0}, {0, 0, 0});
    s.f_Speed = 0;
    s.f_WindFactor = 3;
    ENG_gf_FrameTime = 1.0f;
    std::unique_ptr<Rewinding> r(c.rewind ? new Rewinding : nullptr);
    MDF_Spring_Solve(&s, &bone_, &rest_, &father_, windObject, nullptr, c.noWind);
    ExpectVec(s.st_TipSpeed, 0, c.y, 0);
  }
  windObject->pst_Behaviour->pst_WindReceiver = nullptr;
  delete receiver;  // lets the source go
  MDF_WindSource_Release(source);
}

TEST_F(Spring, AFrameOfNoTimeLeavesBoneAndStateAlone) {
  MDF_tdst_Spring s = Make({1, 0, 0});
  const MDF_tdst_Spring before = s;
  bone_.T = V{7, 7, 7};
  father_.T = V{3, 0, 0};
  ENG_gf_FrameTime = 0.0f;
  Step(&s);
  ExpectVec(bone_.T, 7, 7, 7, 0);
  ExpectVec(s.st_Tip, before.st_Tip.x, before.st_Tip.y, before.st_Tip.z, 0);
  ExpectVec(s.st_TipSpeed, 0, 0, 0, 0);
  ExpectVec(s.st_LastFatherPos, 0, 0, 0, 0);
}

TEST_F(Spring, NonNumbersFromDataNeverReachTheBone) {
  MDF_tdst_Spring s = Make({1, 0, 0}, {0, 0, INFINITY});
  bone_.T = V{1, 0, 0};
  Step(&s);
  ExpectVec(bone_.T, 1, 0, 0, 0);
}

// ---------------------------------------------------------------------------
// Type 22.

TEST_F(Spring, TypeTwentyTwoWithoutAnInitialFatherSwitchesItselfOff) {
  OBJ_tdst_GameObject* lone = Object(1, 2, 3);
  MDF_tdst_Modifier* m = Add(lone, MDF_C_Type_SpringBone);
  EXPECT_EQ(m->ul_Flags, MDF_C_Flag_DisplayTime);
  Reinit(m);
  EXPECT_EQ(m->ul_Flags, MDF_C_Flag_DisplayTime | MDF_C_Flag_Inactive);
  Apply(m);  // nothing to swing from
  ExpectVec(Pos(lone), 1, 2, 3, 0);
}

TEST_F(Spring, TypeTwentyTwoSwingsItsOwnerAndItsLocalMatrixFollows) {
  OBJ_tdst_GameObject* father = Object(0, 0, 5);
  OBJ_tdst_GameObject* bone = Child(father, 2, 0, 0);
  MDF_tdst_Modifier* m = Add(bone, MDF_C_Type_SpringBone);
  Reinit(m);
  auto* s = Data<MDF_tdst_Spring>(m);
  EXPECT_EQ(s->f_RestLength, 2.0f);
  EXPECT_EQ(m->ul_Flags, MDF_C_Flag_DisplayTime);
  for (int i = 0; i < 5; ++i) Apply(m);
  EXPECT_LT(Pos(bone).z, 5.0f);
  EXPECT_NEAR(MATH_Distance(&Pos(bone), &Pos(father)), 2.0f, 1e-5f);
  ExpectVec(OBJ_GetLocalMatrix(bone)->T, s->st_Tip.x, s->st_Tip.y, s->st_Tip.z);
  // Deactivated with its object: no step.
  const V before = Pos(bone);
  m->ul_Flags |= MDF_C_Flag_ObjectDeactivated;
  Apply(m);
  ExpectVec(Pos(bone), before.x, before.y, before.z, 0);
  // A copy has planes of its own.
  s->ul_NbPlanes = 1;
  s->pst_Planes = static_cast<MDF_tdst_SpringPlane*>(MEM_AllocZeroed(sizeof(MDF_tdst_SpringPlane)));
  MDF_tdst_Modifier* copy = MDF_CreateModifier(bone, MDF_C_Type_SpringBone, s);
  EXPECT_NE(Data<MDF_tdst_Spring>(copy)->pst_Planes.get(), s->pst_Planes.get());
  MDF_Modifier_Delete(copy);
  EXPECT_EQ(s->ul_NbPlanes, 1u);
}

}  // namespace mdf_spring_test
