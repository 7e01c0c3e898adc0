// The dangling child (type 19): stored form, the first step, the clamp box,
// rewinding and frames of no time.
#include <memory>

#include "swing_fixture.h"

namespace mdf_dangle_test {

using namespace swing;

// Adds nothing to SwingTest; it gives these tests a suite name of their own.
class Dangle : public SwingTest {};

TEST_F(Dangle, StoredRecordsByVersionAndForm) {
  mdftool::Dangle s;
  s.stiffness = 3;
  s.damping = 0.5f;
  // The nine numbers all differ, so a component read from a neighbour's place in the record fails
  // its check.
  const float min[3] = {-1, -1.5f, -0.25f}, max[3] = {3.5f, 2.5f, 4}, gravity[3] = {0.5f, -0.75f, -2};
  for (int i = 0; i < 3; ++i) {
    s.min[i] = min[i];
    s.max[i] = max[i];
    s.gravity[i] = gravity[i];
  }
  s.windFactor = 9;
  struct Case {
    u32 version;
    bool stream;
    // The return expected from Read. Leaving out the wind factor takes 56 to 52 bytes, and version
    // 0 also lacks stiffness, damping and the three vectors, 11 floats or 44 bytes, which leaves
    // 8. The stream form is 4 bytes shorter.
    i64 bytes;
    // What the loaded block must hold: the stored 3 and 9, or 10 and 5 where the version doesn't
    // store the field.
    float stiffness, wind;
  } cases[] = {
      {2, false, 56, 3, 9}, {2, true, 52, 3, 9}, {1, false, 52, 3, 5}, {0, false, 8, 10, 5}, {0, true, 4, 10, 5},
  };
  for (const Case& c : cases) {
    s.version = c.version;
    // The reader's mode has to match the form that DangleData writes for the same case.
    Stream(c.stream);
    MDF_tdst_Modifier* m = nullptr;
    EXPECT_EQ(Read(Object(), MDF_C_Type_DanglingChild, mdftool::DangleData(s, {c.stream, false}), &m), c.bytes)
        << c.version << " " << c.stream;
    auto* d = Data<MDF_tdst_Dangle>(m);
    EXPECT_EQ(d->f_Stiffness, c.stiffness);
    EXPECT_EQ(d->f_WindFactor, c.wind) << c.version;
    EXPECT_EQ(m->ul_Flags, MDF_C_Flag_DisplayTime);
    if (c.version > 0) {
      // Each field from its own place in the record.
      EXPECT_EQ(d->f_Damping, 0.5f) << c.version;
      ExpectVec(d->st_Min, min[0], min[1], min[2], 0);
      ExpectVec(d->st_Max, max[0], max[1], max[2], 0);
      ExpectVec(d->st_Gravity, gravity[0], gravity[1], gravity[2], 0);
    }
  }
  // The last case left stream mode on and version 0. Both are set again, as a version 0 record is
  // shorter than 20 bytes and resize would lengthen it instead of cutting it.
  Stream(false);
  s.version = 2;
  Bytes cut = mdftool::DangleData(s);
  cut.resize(20);
  EXPECT_EQ(Read(Object(), MDF_C_Type_DanglingChild, cut), -1);
}

TEST_F(Dangle, AtRestWithAStillFatherOneStepIsGravityTimesDtSquared) {
  OBJ_tdst_GameObject* father = Object(5, 5, 5);
  OBJ_tdst_GameObject* child = Child(father, 0, 1, 1);
  MDF_tdst_Modifier* m = Add(child, MDF_C_Type_DanglingChild);
  ExpectVec(Data<MDF_tdst_Dangle>(m)->st_RestLocal, 0, 1, 1, 0);
  Apply(m);
  // Must equal the fixture's frame time. Gravity then moves the child by 10 / 900, about 0.0111,
  // in this one step.
  const float dt = 1.0f / 30.0f;
  ExpectVec(Pos(child), 5, 6, 6 - 10 * dt * dt, 1e-6f);
  ExpectVec(OBJ_GetLocalMatrix(child)->T, 0, 1, 1 - 10 * dt * dt, 1e-6f);
  // Later steps hang it g / k = 1 below its rest point, on the box's floor.
  for (int i = 0; i < 200; ++i) {
    // ASSERT ends the test at the first step that leaves the box or drifts sideways.
    Apply(m);
    const V& l = OBJ_GetLocalMatrix(child)->T;
    ASSERT_GE(l.z, 0.0f);
    ASSERT_LE(l.z, 2.0f);
    ASSERT_NEAR(l.y, 1.0f, 1e-4f);
  }
  EXPECT_NEAR(Pos(child).z, 5.0f, 0.05f);
}

TEST_F(Dangle, TheBoxClampsEachComponentMaximumFirst) {
  struct Case {
    const char* name;
    // In the last case the rest point 0 is above the maximum -1 and becomes -1. Testing the
    // minimum first, or testing it again afterwards, would give 1.
    float min, max, rest, expected;
  } cases[] = {
      {"inside", -1, 1, 0.5f, 0.5f},
      {"equal to the maximum", -1, 1, 1, 1},
      {"above the maximum", -1, 1, 1.5f, 1},
      {"below the minimum", -1, 1, -1.5f, -1},
      {"above a maximum below the minimum", 1, -1, 0, -1},
  };
  for (const Case& c : cases) {
    OBJ_tdst_GameObject* father = Object();
    OBJ_tdst_GameObject* child = Child(father, c.rest, 1, 1);
    MDF_tdst_Modifier* m = Add(child, MDF_C_Type_DanglingChild);
    auto* d = Data<MDF_tdst_Dangle>(m);
    // With no gravity a child at its rest point has no force on it, so the clamp alone can move
    // it.
    d->st_Gravity = V{0, 0, 0};
    d->st_Min.x = c.min;
    d->st_Max.x = c.max;
    Apply(m);
    EXPECT_EQ(OBJ_GetLocalMatrix(child)->T.x, c.expected) << c.name;
    EXPECT_EQ(Pos(child).x, c.expected) << c.name;
  }
  // Each axis is held by its own bounds.
  {
    OBJ_tdst_GameObject* father = Object();
    OBJ_tdst_GameObject* child = Child(father, 1.5f, -2.5f, 3.5f);
    MDF_tdst_Modifier* m = Add(child, MDF_C_Type_DanglingChild);
    auto* d = Data<MDF_tdst_Dangle>(m);
    d->st_Gravity = V{0, 0, 0};
    d->st_Min = V{-1, -2, -3};
    d->st_Max = V{1, 2, 3};
    Apply(m);
    ExpectVec(OBJ_GetLocalMatrix(child)->T, 1, -2, 3, 0);
  }
  // The default box keeps the child above its father's z = 0 plane.
  OBJ_tdst_GameObject* father = Object();
  // It rests on the floor itself, so gravity pulls it against the bound from the first step.
  OBJ_tdst_GameObject* child = Child(father, 0, 1, 0);
  MDF_tdst_Modifier* m = Add(child, MDF_C_Type_DanglingChild);
  for (int i = 0; i < 10; ++i) Apply(m);
  EXPECT_EQ(Pos(child).z, 0.0f);
}

TEST_F(Dangle, AFatherMoveIsFeltAndRewindingReversesIt) {
  for (bool rewind : {false, true}) {
    OBJ_tdst_GameObject* father = Object();
    OBJ_tdst_GameObject* child = Child(father, 0, 1, 1);
    MDF_tdst_Modifier* m = Add(child, MDF_C_Type_DanglingChild);
    auto* d = Data<MDF_tdst_Dangle>(m);
    d->st_Gravity = V{0, 0, 0};
    Apply(m);  // fills the history at rest
    Pos(father).x = 0.5f;
    {
      // The object lives for this one Apply; a null pointer gives the ordinary run of the same
      // step.
      std::unique_ptr<Rewinding> r(rewind ? new Rewinding : nullptr);
      Apply(m);
    }
    // The child lags: e = (-0.5, 0, 0), v = -m / dt (or +m / dt rewinding).
    const float dt = 1.0f / 30.0f;
    const float v = rewind ? 0.5f / dt : -0.5f / dt;
    // Forward, v is -15 and a is -(1.5 + 5) = -6.5, so x becomes 6.5 / 900, about 0.0072.
    // Rewinding turns the damping term round: a is -3.5 and x about 0.0039.
    const float a = -(0.1f * (v * -1.0f) + 10.0f * 0.5f);  // along n = (-1, 0, 0)
    EXPECT_NEAR(Pos(child).x, 0.0f - a * dt * dt, 1e-5f) << rewind;
  }
}

TEST_F(Dangle, AFrameOfNoTimeAndAnOrphanDoNothing) {
  OBJ_tdst_GameObject* father = Object();
  OBJ_tdst_GameObject* child = Child(father, 0, 1, 1);
  MDF_tdst_Modifier* m = Add(child, MDF_C_Type_DanglingChild);
  Apply(m);
  const V before = Pos(child);
  ENG_gf_FrameTime = 0.0f;
  // The father moves during the frame of no time, so a step that ran anyway would show in the
  // child or in its history.
  Pos(father).x = 3;
  Apply(m);
  ExpectVec(Pos(child), before.x, before.y, before.z, 0);
  ExpectVec(Data<MDF_tdst_Dangle>(m)->st_Pos, before.x, before.y, before.z, 0);
  ENG_gf_FrameTime = 1.0f / 30.0f;
  // Without a father: nothing, and the rest point stays zero.
  OBJ_tdst_GameObject* lone = Object(1, 2, 3);
  MDF_tdst_Modifier* o = Add(lone, MDF_C_Type_DanglingChild);
  Reinit(o);
  Apply(o);
  ExpectVec(Pos(lone), 1, 2, 3, 0);
  ExpectVec(Data<MDF_tdst_Dangle>(o)->st_RestLocal, 0, 0, 0, 0);
  // Reinit restarts the history: no jump after a reset.
  Pos(father).x = 0;
  // A history far from the child: if Reinit kept it, the next step would throw the child away from
  // its place.
  Data<MDF_tdst_Dangle>(m)->st_Pos = V{100, 100, 100};
  Reinit(m);
  EXPECT_EQ(Data<MDF_tdst_Dangle>(m)->b_Started, 0u);
  Apply(m);
  EXPECT_LT(MATH_Distance(&Pos(child), &before), 0.5f);
}

}  // namespace mdf_dangle_test
