// The hero's geometry helpers: plane intersections and projections, the
// perpendicular of a chord, directions snapped to an object's axes, guarded
// arithmetic, the proximity coefficient, room probes against collision
// objects in the world, and the platform and height helpers.
#include <cmath>

#include "ai/library/ai_dyn.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_obj.h"
#include "models/hero/tarvek_leaf_world.h"

namespace tarvek_geometry_test {

namespace {

using leaftest::ExpectVec;
using leaftest::V;

constexpr V kMarker{100000, 100000, 100000};
constexpr V kUp{0, 0, 1};

class TarvekGeometry : public leaftest::LeafWorld {
 protected:
  void SetUp() override {
    LeafWorld::SetUp();
    LoadLeaf();
  }
  // The ray probe, with the given collision objects in its detection list.
  // The ray probe, far below, with collision objects added to its detection
  // list (the procedures resolve it once per load: one probe per test).
  void Probe(std::initializer_list<OBJ_tdst_GameObject*> near) {
    if (!probe_) {
      probe_ = BoxCob(V{0, 0, -50}, V{0, 0, 0}, V{0, 0, 0});
      Bind(leaftest::kProbeObject, probe_);
      probe_->ul_StatusFlags |= OBJ_C_StatusFlag_Detection;
      COL_CreateDetectionList(probe_);
    }
    for (OBJ_tdst_GameObject* o : near) {
      COL_CreateDetectionList(o);
      COL_BroadPhaseAddPair(probe_, o);
    }
  }
  OBJ_tdst_GameObject* probe_ = nullptr;
  // A wall across the y axis at y, 4 wide and 2 high from the ground.
  OBJ_tdst_GameObject* Wall(float y) { return BoxCob(V{0, y, 1}, V{-2, -0.1f, -1}, V{2, 0.1f, 1}); }
  V FreeDirection(V direction, V* after = nullptr) {
    const V position{0, 0, 0};
    V out{9, 9, 9};
    Tarvek_fn_vFindFreeDirection(hero_, &position, &direction, &kUp, &out);
    if (after) *after = direction;
    return out;
  }
  // A direction whose computed angle to the sight (0, -1, 0) about (0, 0, 1)
  // is exactly the angle asked for: searched float by float.
  static bool DirectionAtAngle(float angle, V* out) {
    const V sight{0, -1, 0};
    float a = angle;
    for (int i = 0; i < 4000; ++i) {
      for (float t : {a, 2 * angle - a}) {
        V axis = kUp, d;
        AI_EvalFunc_MATHVecRotate_C(&sight, &axis, -t, &d);
        V flat = d;
        AI_EvalFunc_MATHVecNormalizeXY_C(&flat);
        if (AI_EvalFunc_MATHVecAngleSigned_C(&flat, &sight, &kUp) == angle) {
          *out = d;
          return true;
        }
      }
      a = std::nextafter(a, 10.0f);
    }
    return false;
  }
};

TEST_F(TarvekGeometry, SegmentsAndLinesMeetAPlaneOrGiveTheMarker) {
  const V p{0, 0, 1}, n{0, 0, 1};
  struct Case {
    V a, b, segment, line;
  } cases[] = {
      {{2, 3, 1}, {2, 3, 5}, {2, 3, 1}, {2, 3, 1}},               // touches at a (t = 0)
      {{0, 0, 0}, {4, 0, 2}, {2, 0, 1}, {2, 0, 1}},               // crosses halfway
      {{0, 0, 2}, {0, 0, 3}, kMarker, {0, 0, 1}},                 // the line meets it before a
      {{0, 0, 5}, {1, 0, 5}, kMarker, kMarker},                   // parallel
      {{0, 0, 0}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}},               // touches at b (t = 1)
  };
  for (const Case& c : cases) {
    V segment, line;
    Tarvek_fn_vIntersectSegmentWithPlane(hero_, &p, &n, &c.a, &c.b, &segment);
    Tarvek_fn_vIntersectLineWithPlane(hero_, &p, &n, &c.a, &c.b, &line);
    ExpectVec(segment, c.segment);
    ExpectVec(line, c.line);
  }
}

TEST_F(TarvekGeometry, APointIsProjectedOntoThePlaneThroughTheOriginAlongADirection) {
  const V p{1, 2, 3};
  struct Case {
    V n, d, expected;
  } cases[] = {
      {{0, 0, 1}, {0, 0, 1}, {1, 2, 0}},     // along the normal
      {{0, 0, 1}, {-0.0f, 0, 1}, {1, 2, 0}}, // -0 counts as the normal
      {{0, 0, 2}, {1, 0, 1}, {-2, 2, 0}},    // m = 2: t = -6 / 2
      {{0, 0, 1}, {1, 0, 0}, {1, 2, 3}},     // parallel to the plane: unchanged
  };
  for (const Case& c : cases) {
    V out;
    Tarvek_fn_vProjectOnPlaneAlong(hero_, &p, &c.n, &c.d, &out);
    ExpectVec(out, c.expected);
  }
}

TEST_F(TarvekGeometry, TheChordPerpendicularIsFlatUnitAndFlattensTheEnds) {
  V a{0, 0, 5}, b{2, 0, 7}, out;
  Tarvek_fn_vGetHorizontalPerpendicular(hero_, &a, &b, &out);
  EXPECT_EQ(a.z, 0.0f);
  EXPECT_EQ(b.z, 0.0f);
  ExpectVec(out, V{0, -1, 0}, 1e-6f);
}

TEST_F(TarvekGeometry, DirectionsSnapToTheNearestAxisWithFortyFiveDegreesGivingMinusTheSight) {
  OBJ_tdst_GameObject* o = Loose();  // sight (0, -1, 0), X (1, 0, 0)
  struct Case {
    float angle;
    V expected;
  } cases[] = {{0.0f, {0, -1, 0}},        {0.785398f, {0, 1, 0}},   {0.785399f, {-1, 0, 0}},
               {-1.5f, {1, 0, 0}},        {2.356194f, {0, 1, 0}},   {-0.785397f, {0, -1, 0}},
               {-0.785398f, {0, 1, 0}},   {3.0f, {0, 1, 0}}};
  for (const Case& c : cases) {
    V d;
    ASSERT_TRUE(DirectionAtAngle(c.angle, &d)) << c.angle;
    V out;
    Tarvek_fn_vSnapDirToObjectAxes(hero_, o, &d, &out);
    ExpectVec(out, c.expected, 1e-6f);
  }
  // The caller's direction is flattened and made a unit in place.
  V d{3, 0.5f, 2}, out;
  Tarvek_fn_vSnapDirToObjectAxes(hero_, o, &d, &out);
  EXPECT_EQ(d.z, 0.0f);
  EXPECT_NEAR(std::sqrt(d.x * d.x + d.y * d.y), 1.0f, 1e-6f);
  ExpectVec(out, V{1, 0, 0}, 1e-6f);
}

TEST_F(TarvekGeometry, TheBoxTestIncludesItsFaces) {
  // Each axis has its own half-size: 0.5 across x, 0.25 across y, 1 up z.
  const V a{1, 2, 3}, h{0.5f, 0.25f, 1.0f};
  struct Case {
    V b;
    i32 expected;
  } cases[] = {{{1, 2, 3}, 1},         {{1.5f, 1.75f, 4}, 1},  {{0.5f, 2.25f, 2}, 1},  // on the faces
               {{1.51f, 2, 3}, 0},     {{0.49f, 2, 3}, 0},                             // past x
               {{1, 2.3f, 3}, 0},      {{1, 1.7f, 3}, 0},                              // past y, within 0.5
               {{1, 2, 3.9f}, 1},      {{1, 2, 2.1f}, 1},                              // within z, past 0.5
               {{1, 2, 4.01f}, 0}};
  for (const Case& c : cases) {
    i32 out = -1;
    Tarvek_fn_bIsWithinBox(hero_, &a, &c.b, &h, &out);
    EXPECT_EQ(out, c.expected) << c.b.x << " " << c.b.y << " " << c.b.z;
  }
}

TEST_F(TarvekGeometry, GuardedArithmeticAnswersZeroOnBadInput) {
  struct Coef {
    float coef, min, max, expected;
  } coefs[] = {{0.5f, 20, 75, 47.5f}, {0, 20, 75, 20}, {1, 20, 75, 75}, {1.2f, 20, 75, 0},
               {-0.1f, 20, 75, 0},    {0.5f, 75, 20, 0}, {std::nanf(""), 20, 75, 0}};
  for (const Coef& c : coefs) {
    float out = -1;
    Tarvek_fn_fGetCoefNormWithBoundary(hero_, c.coef, c.min, c.max, &out);
    EXPECT_EQ(out, c.expected) << c.coef << " " << c.min << " " << c.max;
  }
  struct Travel {
    float distance, speed, expected;
  } travels[] = {{10, 4, 2.5f}, {0, 1, 0}, {-1, 4, 0}, {10, 0.0009f, 0}, {10, 0.001f, 10000}, {10, -5, 0}};
  for (const Travel& t : travels) {
    float out = -1;
    Tarvek_fn_fGetTimeToTravelAtSpeed(hero_, t.distance, t.speed, &out);
    EXPECT_EQ(out, t.expected) << t.distance << " " << t.speed;
  }
}

TEST_F(TarvekGeometry, TheProximityOfASmallObjectIsPointThreeNearOrFar) {
  for (float x : {20.0f, 1.0f, 3.0f}) {
    OBJ_tdst_GameObject* o = Loose();
    OBJ_pst_GetAbsoluteMatrix(o)->T = V{x, 0, 0};
    float out = -1;
    Tarvek_fn_fGetProximityCoef(hero_, o, &out);
    EXPECT_FLOAT_EQ(out, 0.3f) << x;
  }
}

TEST_F(TarvekGeometry, AFreeDirectionIsForwardThenBackwardThenNone) {
  OBJ_tdst_GameObject* ahead = Wall(-1.0f);
  OBJ_tdst_GameObject* behind = Wall(1.0f);
  // Nothing in the probe's list: forward, made a unit, the caller's too.
  Probe({});
  V after;
  ExpectVec(FreeDirection(V{0, -2, 0}, &after), V{0, -1, 0});
  ExpectVec(after, V{0, -1, 0});
  // A wall ahead: backward.
  Probe({ahead});
  ExpectVec(FreeDirection(V{0, -1, 0}, &after), V{0, 1, 0});
  ExpectVec(after, V{0, 1, 0});
  // Walls both ways: the zero vector.
  Probe({behind});
  ExpectVec(FreeDirection(V{0, -1, 0}), V{0, 0, 0});
}

TEST_F(TarvekGeometry, ARayFromTheHighOriginsAloneFindsTheWall) {
  // A wall high up, above the low origins' rays.
  OBJ_tdst_GameObject* high = BoxCob(V{0, -1, 1.8f}, V{-2, -0.1f, -0.1f}, V{2, 0.1f, 0.1f});
  Probe({high});
  ExpectVec(FreeDirection(V{0, -1, 0}), V{0, 1, 0});
}

TEST_F(TarvekGeometry, RoomProbesSeeCollisionObjectsNearTheirPoints) {
  const V position{0, 0, 0}, forward{0, -1, 0}, back{0, 1, 0};
  BoxCob(V{0, -0.8f, 0.5f}, V{-1, -0.05f, -0.5f}, V{1, 0.05f, 0.5f});
  i32 ahead = -1, behind = -1, standing = -1;
  Tarvek_fn_bHasRoomAhead(hero_, &position, &forward, &ahead);
  Tarvek_fn_bHasRoomAhead(hero_, &position, &back, &behind);
  Tarvek_fn_bHasStandingRoom(hero_, &position, &standing);
  EXPECT_EQ(ahead, 0);
  EXPECT_EQ(behind, 1);
  EXPECT_EQ(standing, 1);
  // A ceiling within the 1.2 of the ray up from the point.
  BoxCob(V{0, 0, 1.6f}, V{-1, -1, -0.1f}, V{1, 1, 0.1f});
  Tarvek_fn_bHasStandingRoom(hero_, &position, &standing);
  EXPECT_EQ(standing, 0);
}

TEST_F(TarvekGeometry, ShoulderRoomLooksBackFromBothShoulders) {
  const V position{0, 0, 0}, forward{0, -1, 0};
  auto room = [&] {
    i32 out = -1;
    Tarvek_fn_bHasShoulderRoom(hero_, &position, &forward, &out);
    return out;
  };
  EXPECT_EQ(room(), 1);
  // The rays run from (+-0.48, -0.2, 0.8) along (0, 0.6, 0).
  OBJ_tdst_GameObject* right = BoxCob(V{0.48f, 0.2f, 0.8f}, V{-0.05f, -0.05f, -0.05f}, V{0.05f, 0.05f, 0.05f});
  EXPECT_EQ(room(), 0);
  OBJ_pst_GetAbsoluteMatrix(right)->T = V{0.48f, 0.5f, 0.8f};  // past the ray's end
  EXPECT_EQ(room(), 1);
  BoxCob(V{-0.48f, 0.2f, 0.8f}, V{-0.05f, -0.05f, -0.05f}, V{0.05f, 0.05f, 0.05f});
  EXPECT_EQ(room(), 0);
}

TEST_F(TarvekGeometry, AnObjectThatCarriesBecomesTheFatherAndAnyOtherDetaches) {
  OBJ_tdst_GameObject* platform = Loose();
  struct Case {
    u16 flags;
    bool attached;
  } cases[] = {{1, true}, {1 | 16, false}, {1 | 2, true}, {2, false}};
  for (const Case& c : cases) {
    platform->pst_Behaviour->uw_BehaviourFlags = c.flags;
    Tarvek_fn_AttachToPlatform(hero_, platform);
    EXPECT_EQ(AI_EvalFunc_OBJGetFather_C(hero_), c.attached ? platform : nullptr) << c.flags;
  }
  platform->pst_Behaviour->uw_BehaviourFlags = 1;
  Tarvek_fn_AttachToPlatform(hero_, platform);
  Tarvek_fn_AttachToPlatform(hero_, nullptr);
  EXPECT_EQ(AI_EvalFunc_OBJGetFather_C(hero_), nullptr);
}

TEST_F(TarvekGeometry, TheHeightSnapsToHalvesInTheInteractionObjectsFrame) {
  OBJ_tdst_GameObject* o = Loose();
  OBJ_pst_GetAbsoluteMatrix(o)->T = V{1, 1, 1};
  Vars()->o_InteractionObject.Set(o);
  const V at{2, 1, 2.3f};
  AI_EvalFunc_OBJSetPosition_C(hero_, &at);
  Tarvek_fn_SnapHeightToInteractionObject(hero_);
  V now;
  AI_EvalFunc_OBJGetPosition_C(hero_, &now);
  ExpectVec(now, V{2, 1, 2.5f}, 1e-6f);
}

TEST_F(TarvekGeometry, TheRandomSpeedHasTheAskedHorizontalLengthAndVerticalPart) {
  Tarvek_fn_SetRandomHorizontalSpeed(hero_, 2.0f, 3.0f);
  V speed;
  AI_EvalFunc_DYNGetSpeed_C(hero_, &speed);
  EXPECT_FLOAT_EQ(speed.z, 2.0f);
  EXPECT_NEAR(std::sqrt(speed.x * speed.x + speed.y * speed.y), 3.0f, 1e-5f);
}

TEST_F(TarvekGeometry, TheSlideMovesTowardTheFirstStepPosition) {
  Tarvek_tdst_Vars* v = Vars();
  v->av_StepPosition[0] = V{10, 20, 30};
  ENG_gf_FrameTime = 0.02f;
  v->i_CurrentAction = 1;
  Tarvek_fn_SlideToTarget(hero_, 10.0f);  // k = 0.2: x and y only
  V now;
  AI_EvalFunc_OBJGetPosition_C(hero_, &now);
  ExpectVec(now, V{2, 4, 0}, 1e-5f);
  v->i_CurrentAction = 405;
  Tarvek_fn_SlideToTarget(hero_, 1000.0f);  // k clamped to 1, all three
  AI_EvalFunc_OBJGetPosition_C(hero_, &now);
  ExpectVec(now, V{10, 20, 30}, 1e-5f);
  // A target or rate that is not a number leaves the hero where it is.
  v->av_StepPosition[0] = V{std::nanf(""), 0, 0};
  Tarvek_fn_SlideToTarget(hero_, 10.0f);
  v->av_StepPosition[0] = V{0, 0, 0};
  Tarvek_fn_SlideToTarget(hero_, std::nanf(""));
  AI_EvalFunc_OBJGetPosition_C(hero_, &now);
  ExpectVec(now, V{10, 20, 30}, 1e-5f);
}

}  // namespace

}  // namespace tarvek_geometry_test
