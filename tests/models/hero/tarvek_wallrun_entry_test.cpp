// The wall-run entry, the hang-point search and the corner classes, against
// real boxes and segments: the running hero at the origin looking along +y,
// a wall 1.5 ahead.
#include <cmath>

#include "ai/library/ai_col.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_obj.h"
#include "models/hero/grab_world.h"

namespace tarvek_wallrun_entry_test {

namespace {

using grabtest::ExpectNear;
using grabtest::kNoPoint;
using grabtest::V;

constexpr float kPi = 3.14159265f;

class WallRunEntry : public grabtest::GrabWorld {
 protected:
  void SetUp() override {
    GrabWorld::SetUp();
    Vars()->i_Behaviour = 3;
    Vars()->f_StickRatio = 1.0f;
  }
  // A wall across y from 1.5 to 2.5, up to `top`, that every ray meets.
  OBJ_tdst_GameObject* Wall(float top) {
    OBJ_tdst_GameObject* w = Box({-3, 1.5f, -1}, {3, 2.5f, top});
    Probe({w});
    return w;
  }
  i32 Enter() {
    i32 out = -1;
    Tarvek_fn_GotoWallingEntry(hero_, &out);
    return out;
  }
};

TEST_F(WallRunEntry, TheStickMustBeFullyPushed) {
  for (float stick : {0.89f, 0.9f}) {
    SCOPED_TRACE(stick);
    Wall(5);
    Vars()->f_StickRatio = stick;
    EXPECT_EQ(Enter(), stick >= 0.9f ? 1 : 0);
    EXPECT_EQ(Vars()->i_Behaviour, stick >= 0.9f ? 5 : 3);
    Again();
  }
  // No wall: nothing.
  Probe({});
  EXPECT_EQ(Enter(), 0);
}

TEST_F(WallRunEntry, AWallFacedStraightIsRunUpInOneOrTwoSteps) {
  for (float speed : {0.0f, 1.9f, 2.0f}) {
    SCOPED_TRACE(speed);
    Wall(5);
    Speed({0, speed, 0});
    Tarvek_tdst_Vars* v = Vars();
    // Left from an earlier jump: the entry writes its own.
    v->v_JumpStartPos = V{9, 8, 7};
    v->f_FallStartZ = 6.0f;
    ASSERT_EQ(Enter(), 1);
    EXPECT_EQ(v->b_WallRunUp, 1);
    EXPECT_EQ(v->i_Behaviour, 5);
    EXPECT_EQ(v->i_SubState, 1051);
    EXPECT_EQ(v->b_Descending, 1);
    ExpectNear(v->v_JumpStartPos, V{0, 0, 0});
    EXPECT_EQ(v->f_FallStartZ, 0.0f);
    ExpectNear(v->v_WallRunMarkPoint, kNoPoint);
    ExpectNear(v->v_WallRunSight, V{0, 1, 0});
    // The run-in to 0.49 off the wall, half a metre below the hit, at 7 m/s.
    const V target{0, 1.5f - 0.49f, 0.5f};
    const OrientStep run = StepOf(speed < 2.0f ? 1 : 0);
    ExpectNear(run.position, target);
    ExpectNear(run.sight, V{0, 1, 0});
    EXPECT_NEAR(run.time, 1.01f / 7.0f, 1e-6f);
    EXPECT_EQ(run.action, 76);
    EXPECT_EQ(run.fit, 1);
    EXPECT_EQ(run.function, Function(grabtest::kWallRunFn));
    EXPECT_EQ(run.endAction, -2);
    EXPECT_EQ(v->i_NbTransitions, speed < 2.0f ? 2 : 1);
    if (speed < 2.0f) {
      const OrientStep first = StepOf(0);
      EXPECT_EQ(first.action, 47);
      EXPECT_EQ(first.time, 0.1f);
      ExpectNear(first.position, kNoPoint);
      ExpectNear(first.sight, kNoPoint);
    }
    ExpectNear(Marker(grabtest::kTarget), target);
    V extra;
    AI_EvalFunc_DYNGetExtraVector_C(hero_, &extra);
    ExpectNear(extra, V{0, 1, 0});
    EXPECT_NE(AI_EvalFunc_DYNGetFlags_C(hero_) & 0x40000000, 0);
    Again();
  }
}

TEST_F(WallRunEntry, AWallFacedAtAnAngleIsRunAlongToTheSideItLies) {
  struct Case {
    float degrees;
    i32 action;
    V along;
  } cases[] = {{40, 92, {1, 0, 0}}, {-40, 91, {-1, 0, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.degrees);
    Wall(1.2f);  // too low for the upward rays, which a run along never casts
    const float a = c.degrees * kPi / 180.0f;
    Place({0, 0, 0}, {std::sin(a), std::cos(a), 0});
    Tarvek_tdst_Vars* v = Vars();
    v->b_WallRunUp = 1;
    ASSERT_EQ(Enter(), 1);
    EXPECT_EQ(v->b_WallRunUp, 0);
    EXPECT_EQ(v->f_SideWallRunTime, 100.0f);
    const OrientStep run = StepOf(1);
    EXPECT_EQ(run.action, c.action);
    ExpectNear(run.sight, c.along, 1e-5f);
    // Straight out from the hero's waist to the wall plane, 0.49 off it,
    // one metre on along the wall.
    ExpectNear(run.position, V{c.along.x, 1.5f - 0.49f, 0.5f}, 1e-5f);
    Again();
  }
}

TEST_F(WallRunEntry, ThirtyDegreesOffTheWallIsARunAlongIt) {
  // Sights whose component toward the wall is exactly 0.866025 and the next
  // float above it.
  const float edge = 0.866025f;
  for (float c : {edge, std::nextafter(edge, 1.0f)}) {
    SCOPED_TRACE(c);
    bool found = false;
    for (float s = 0.49f; s < 0.51f && !found; s = std::nextafter(s, 1.0f)) {
      Place({0, 0, 0}, {s, c, 0});
      found = Sight().y == c;
    }
    ASSERT_TRUE(found);
    Wall(5);
    ASSERT_EQ(Enter(), 1);
    EXPECT_EQ(Vars()->b_WallRunUp, c > edge ? 1 : 0);
    Again();
  }
}

TEST_F(WallRunEntry, AWallThatMayNotBeRunRefusesButKeepsTheFallReference) {
  struct Case {
    const char* name;
    float top;
    float edgeUp;  // a graspable edge on the wall this high (0: none)
    float degrees;
    bool father;
    i32 started;
  } cases[] = {
      {"a wall going on 2.5 m up", 5, 0, 0, true, 1},
      {"a wall ending at 2.3 m", 2.3f, 0, 0, true, 0},
      {"a low wall with an edge 2.5 m up", 1.2f, 2.5f, 0, true, 1},
      {"a low wall with an edge 2.4 m up", 1.2f, 2.4f, 0, true, 0},
      {"an edge 2.4 m up, run along", 1.2f, 2.4f, 40, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Wall(c.top);
    if (c.edgeUp > 0) Edges({{{-3, 1.5f, c.edgeUp}, {3, 1.5f, c.edgeUp}, {0, -1, 0}, 1}});
    const float a = c.degrees * kPi / 180.0f;
    Place({0, 0, 0}, {std::sin(a), std::cos(a), 0});
    OBJ_tdst_GameObject* father = Loose();
    AI_EvalFunc_OBJSetFather_C(hero_, father);
    Tarvek_tdst_Vars* v = Vars();
    EXPECT_EQ(Enter(), c.started);
    EXPECT_EQ(v->i_Behaviour, c.started ? 5 : 3);
    // Written before the hang point and the wall above were looked at.
    EXPECT_EQ(v->b_Descending, 1);
    ExpectNear(v->v_WallRunMarkPoint, kNoPoint);
    EXPECT_EQ(AI_EvalFunc_OBJGetFather_C(hero_), nullptr);
    Again();
  }
}

// A slab 1.5 ahead leaning back (negative angles: its face turned up like a
// ramp) or over the hero (positive: an overhang).
TEST_F(WallRunEntry, ARampRefusesAndAnOverhangIsRun) {
  struct Case {
    float degrees;
    i32 started;
  } cases[] = {{-25, 0}, {-21, 0}, {-19, 1}, {0, 1}, {15, 1}};  // the limit: 70 degrees from up
  for (const Case& c : cases) {
    SCOPED_TRACE(c.degrees);
    OBJ_tdst_GameObject* slab = Box({-3, -0.2f, -3}, {3, 0.2f, 3});
    MATH_tdst_Matrix* m = OBJ_pst_GetAbsoluteMatrix(slab);
    MATH_MakeRotationX(m, c.degrees * kPi / 180.0f, 1);
    m->T = V{0, 1.7f, 1};
    m->lType |= MATH_Ci_Translation;
    Probe({slab});
    EXPECT_EQ(Enter(), c.started);
    Again();
  }
}

TEST_F(WallRunEntry, TheFatherIsKeptOnRequest) {
  Wall(5);
  OBJ_tdst_GameObject* father = Loose();
  AI_EvalFunc_OBJSetFather_C(hero_, father);
  Vars()->b_KeepFather = 1;
  ASSERT_EQ(Enter(), 1);
  EXPECT_EQ(AI_EvalFunc_OBJGetFather_C(hero_), father);
}

// ---------------------------------------------------------------------------
// The hang-point search

TEST_F(WallRunEntry, TheHangPointSearchTakesTheFirstTypedEdgeAbove) {
  struct Case {
    const char* name;
    u32 flags;
    V direction;
    V found;
    i32 kind;  // the hang set left loaded (i_EdgeKind), 0: none
  } cases[] = {
      {"a wall edge", 1, {0, -1, 0}, {0, 1.5f, 2}, 1},
      {"a ledge", 4, {0, -1, 0}, {0, 1.5f, 2}, 2},
      {"exact 0x40000", 0x40000, {0, -1, 0}, {0, 1.5f, 2}, 32},
      {"exact 0x400", 0x400, {0, 1, 0}, {0, 1.5f, 2}, 4},
      {"an edge facing away", 1, {0, 1, 0}, kNoPoint, 0},
      {"an edge of no hang kind", 0x10000, {0, -1, 0}, kNoPoint, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Edges({{{-3, 1.5f, 2}, {3, 1.5f, 2}, c.direction, c.flags}});
    Tarvek_tdst_Vars* v = Vars();
    v->i_EdgeKind = 0;
    v->i_HangIdleAction = 7;
    const V p{0, 1, 1};
    V d{0, 2, 0}, out{9, 9, 9};
    Tarvek_FindHangPoint(hero_, &p, &d, 5, &out);
    ExpectNear(out, c.found);
    ExpectNear(d, V{0, 1, 0});  // made unit in place
    EXPECT_EQ(v->i_EdgeKind, c.kind);
    if (c.flags == 0x10000) EXPECT_EQ(v->i_HangIdleAction, -2);  // considered, no hang kind
    if (c.kind) ExpectNear(Marker(grabtest::kTarget), c.found);
    Again();
  }
}

// ---------------------------------------------------------------------------
// Corner classes

class Corner : public grabtest::GrabWorld {
 protected:
  // The edge b along +x to (1, 0.3, 0), and the next edge c from its end to
  // `c1`; the class of the joint.
  i32 Classify(V c1, bool noNext = false) {
    const V b0{0, 0.3f, 0}, b1{1, 0.3f, 0};
    Edges({{b0, b1, {0, -1, 0}, 4}, {b1, c1, {0, -1, 0}, 4}});
    AI_EvalFunc_COLDetectSphere_C(hero_, 0, &b1, 2.0f);
    i32 b = -1, c = -1;
    for (i32 e = 0; e < AI_EvalFunc_COLDetectGetCount_C(0); ++e) {
      V a0, a1;
      AI_EvalFunc_COLDetectGetSegmentEnd_C(0, e, 0, &a0);
      AI_EvalFunc_COLDetectGetSegmentEnd_C(0, e, 1, &a1);
      if ((a0.x == 0 && a0.y == 0.3f) || (a1.x == 0 && a1.y == 0.3f)) b = e;
      else c = e;
    }
    EXPECT_GE(b, 0);
    EXPECT_GE(c, 0);
    const V along{1, 0, 0};
    AI_EvalFunc_COLDetectOrientSegment_C(0, b, &along);
    const V out = {c1.x - b1.x, c1.y - b1.y, c1.z - b1.z};
    AI_EvalFunc_COLDetectOrientSegment_C(0, c, &out);
    i32 klass = -7;
    Tarvek_ClassifyEdgeCorner(hero_, 0, b, noNext ? -1 : c, &klass);
    return klass;
  }
  static V Turned(float angle, float rise = 0) { return V{1 + std::cos(angle), 0.3f + std::sin(angle), rise}; }
};

TEST_F(Corner, TheNextEdgeIsClassedByItsTurnAndSlope) {
  const float thirtyOne = std::tan(31 * kPi / 180), twentyNine = std::tan(29 * kPi / 180);
  struct Case {
    const char* name;
    V c1;
    i32 klass;
  } cases[] = {
      {"straight on", Turned(0), 3},
      {"a turn of 0.78", Turned(0.78f), 3},
      {"a turn of 0.79", Turned(0.79f), 2},
      {"a right angle", Turned(kPi / 2), 2},
      {"a turn of 1.59", Turned(1.59f), 1},
      {"a turn of -1.59", Turned(-1.59f), 1},
      {"a turn back of 3", Turned(3.0f), 1},
      {"climbing at 31 degrees", Turned(0, thirtyOne), 1},
      {"climbing at 29 degrees", Turned(0, twentyNine), 3},
      {"a next edge of zero length", {1, 0.3f, 0}, 0},
      {"a fully vertical next edge", {1, 0.3f, 1}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Classify(c.c1), c.klass);
    Again();
  }
  EXPECT_EQ(Classify(Turned(kPi / 2), true), 0);
}

TEST_F(Corner, TheEndsOfTheCurrentEdgeAreMarked) {
  Classify(Turned(1.0f));
  ExpectNear(Marker(grabtest::kFacing), V{0, 0.3f, 0});
  ExpectNear(Marker(grabtest::kBack), V{1, 0.3f, 0});
}

}  // namespace

}  // namespace tarvek_wallrun_entry_test
