// The hero's edge scans and room tests against real segments found by the
// world's detection lists: the hero stands at the origin looking along -y.
#include <cmath>

#include "ai/library/ai_col.h"
#include "ai/library/ai_math.h"
#include "models/hero/tarvek_edge_world.h"

namespace tarvek_edges_test {

namespace {

using edgetest::V;
using leaftest::ExpectVec;

constexpr V kMarker{100000, 100000, 100000};
constexpr V kZero{0, 0, 0};
constexpr V kAhead{0, -1, 0};
constexpr V kAtEnd{0, -1, 1};

class TarvekEdges : public edgetest::EdgeWorld {
 protected:
  V Scan(V direction = kAhead, float halfWidth = 3, float distance = 6, float maxAngle = 0.52359f,
         i32 mask = 0x270) {
    V out{9, 9, 9};
    Tarvek_fn_vScanForNearbyAutoOrientObject(hero_, &direction, halfWidth, distance, maxAngle, mask, &out);
    return out;
  }
  V InFront(float nearest, float farthest, float low, float high) {
    V out{9, 9, 9};
    Tarvek_FindEdgeInFront(hero_, nearest, farthest, low, high, &out);
    return out;
  }
  i32 Below() {
    i32 out = -7;
    Tarvek_FindEdgeBelow(hero_, &out);
    return out;
  }
};

// ---------------------------------------------------------------------------
// Auto-orientation scan

TEST_F(TarvekEdges, ScanWithoutAMatchingSegmentGivesZero) {
  ExpectVec(Scan(), kZero);
  Edge(-3, 0, 0x1);  // a plain edge is not in the mask
  ExpectVec(Scan(), kZero);
  Edge(-3, 0, 0x40);
  ExpectVec(Scan(), kAhead);
}

TEST_F(TarvekEdges, ScanTakesAColumnOnlyWhenItsTopIsTwoMetresAboveItsNearestPoint) {
  // Columns given top first: the scan orients them upward itself.
  struct Case {
    float top;
    bool taken;
  } cases[] = {{1.9f, false}, {2.0f, true}, {4.0f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.top);
    Clear();
    Segment(V{1, -3, c.top}, V{1, -3, -1}, V{0, 1, 0}, 16);
    V want{1, -3, 0};
    AI_EvalFunc_MATHVecNormalize_C(&want, &want);
    ExpectVec(Scan(V{0, -1, 0}, 3, 6, 1.0f), c.taken ? want : kZero, 1e-6f);
  }
}

TEST_F(TarvekEdges, ScanIgnoresAnEntryAtTheDistanceOrTheMaximumAngle) {
  Edge(-6, 0, 0x40);  // nearest point exactly 6 away
  ExpectVec(Scan(), kZero);
  Clear();
  Edge(-5.5f, 0, 0x40, 1, 4);  // nearest point (1, -5.5, 0)
  const V r{1, -5.5f, 0};
  const float a = AI_EvalFunc_MATHVecAngle_C(&r, &kAhead);
  ExpectVec(Scan(kAhead, 3, 6, a), kZero);
  V want;
  AI_EvalFunc_MATHVecNormalize_C(&r, &want);
  ExpectVec(Scan(kAhead, 3, 6, std::nextafter(a, 10.0f)), want);
}

TEST_F(TarvekEdges, ScanKeepsTheSmallestAngleAndUsesAnUnnormalisedDirection) {
  Edge(-4, 0, 0x40, 2, 4);   // nearest (2, -4, 0)
  Edge(-3, 0, 0x20, -2, -0.5f);  // nearest (-0.5, -3, 0): closer to straight ahead
  V want{-0.5f, -3, 0};
  AI_EvalFunc_MATHVecNormalize_C(&want, &want);
  ExpectVec(Scan(), want);
  ExpectVec(Scan(V{0, -1.001f, 0}), want);  // reported, then used as it is
  ExpectVec(Scan(V{1, 0, 0}), kZero);       // both beyond the angle of a sideways look
}

// ---------------------------------------------------------------------------
// Edge in front

TEST_F(TarvekEdges, EdgeInFrontIsTakenAtEveryLimitOfItsBox) {
  struct Case {
    float y, z;
  } cases[] = {{-1, 1.5f}, {-3, 1.5f}, {-2, 0.5f}, {-2, 2.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.y << " " << c.z);
    Clear();
    Edge(c.y, c.z);
    const V want{0, c.y, c.z};
    ExpectVec(InFront(1, 3, 0.5f, 2.5f), want);
    ExpectVec(Vars()->v_EdgeGrabPoint, want);
    ExpectVec(Vars()->v_EdgeDirection, V{0, 1, 0});
  }
  Clear();
  Edge(-2, 2.6f);
  ExpectVec(InFront(1, 3, 0.5f, 2.5f), kMarker);
  ExpectVec(Vars()->v_EdgeGrabPoint, kMarker);
}

TEST_F(TarvekEdges, EdgeKindFollowsTheFlags) {
  struct Case {
    u32 flags;
    i32 kind;
  } cases[] = {{0x4, 2}, {0x400, 4}, {0x1, 1}, {0x80000, 8}, {0x1000, 16}, {0x20000 | 0x400, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    Clear();
    Edge(-2, 1.5f, c.flags);
    ExpectVec(InFront(0, 3, 0, 3), V{0, -2, 1.5f});
    EXPECT_EQ(Vars()->i_EdgeKind, c.kind);
  }
}

TEST_F(TarvekEdges, EdgeInFrontFacesTheHeroAndKeepsHalfAMetreFromTheEnds) {
  // A two-sided edge pointing away is turned round; a one-sided one facing
  // away is behind a wall and skipped.
  Segment(V{-2, -2, 1}, V{2, -2, 1}, V{0, -1, 0}, 0x400);
  ExpectVec(InFront(0, 3, 0, 3), V{0, -2, 1});
  ExpectVec(Vars()->v_EdgeDirection, V{0, 1, 0});
  Clear();
  Segment(V{-2, -2, 1}, V{2, -2, 1}, V{0, -1, 0}, 0x1);
  ExpectVec(InFront(0, 3, 0, 3), kMarker);
  Clear();
  Edge(-2, 1, 0x1, -0.2f, 3);  // the point in line with the hero is too near end 0
  ExpectVec(InFront(0, 3, 0, 3), V{0.3f, -2, 1});
  // A sloping edge: the point lies on the edge line above the hero's line.
  Clear();
  Segment(V{-2, -2, 0}, V{2, -2, 2}, V{0, 1, 0}, 0x1);
  ExpectVec(InFront(0, 3, 0, 3), V{0, -2, 1}, 1e-6f);
}

TEST_F(TarvekEdges, EdgeInFrontAtASideAngleNeedsTheAnyAngleFlags) {
  // The hero stands beside an edge running toward it: its direction is the
  // hero's side, 90 degrees from the sight.
  Segment(V{0.25f, -3, 1}, V{0.25f, 1, 1}, V{-1, 0, 0}, 0x1);
  ExpectVec(InFront(-3, 3, 0, 3), kMarker);
  Clear();
  Segment(V{0.25f, -3, 1}, V{0.25f, 1, 1}, V{-1, 0, 0}, 0x1000);
  ExpectVec(InFront(-3, 3, 0, 3), V{0.25f, 0, 1});
  EXPECT_EQ(Vars()->i_EdgeKind, 16);
}

TEST_F(TarvekEdges, EdgeInFrontPrefersTheEdgeStraightAhead) {
  Edge(-2, 1, 0x1, 0.2f, 4);      // point (0.7, -2, 1)
  Edge(-2.5f, 1, 0x4, -4, -0.2f);  // point (-0.7, -2.5, 1): a smaller angle
  Edge(-2.6f, 1, 0x8, 0.25f, 4);   // point (0.75, -2.6, 1): a larger one
  ExpectVec(InFront(0, 3, 0, 3), V{-0.7f, -2.5f, 1});
  EXPECT_EQ(Vars()->i_EdgeKind, 2);
}

TEST_F(TarvekEdges, LowEdgeOfTheMarkedModelIsTakenOnlyCloseToTheHero) {
  struct Case {
    float y, z;
    bool marked, taken;
  } cases[] = {
      {-0.8f, 2.75f, true, false}, {-0.8f, 2.75f, false, true}, {-0.8f, 2.76f, true, true},
      {-0.7f, 2.75f, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.y << " " << c.z << " " << c.marked);
    Clear();
    Segment(V{-2, c.y, c.z}, V{2, c.y, c.z}, V{0, 1, 0}, 0x1, c.marked);
    ExpectVec(InFront(0, 3, 0, 3), c.taken ? V{0, c.y, c.z} : kMarker);
  }
}

TEST_F(TarvekEdges, EdgeInFrontWithoutBoundVariablesDoesNothing) {
  Edge(-2, 1);
  OBJ_tdst_GameObject* other = Loose();
  V out{9, 9, 9};
  Tarvek_FindEdgeInFront(other, 0, 3, 0, 3, &out);
  ExpectVec(out, kMarker);
  ExpectVec(Vars()->v_EdgeGrabPoint, kZero);
}

// ---------------------------------------------------------------------------
// Edge below

TEST_F(TarvekEdges, EdgeBelowKeepsTheHighestCrossingWithinTheGroundDepth) {
  Floor(-4);  // depth 4.1
  Edge(0, -2, 0x8);
  OBJ_tdst_GameObject* deep = Edge(0, -4.5f, 0x10);
  EXPECT_EQ(Below(), 0x8);
  ExpectVec(Vars()->v_EdgeGrabPoint, V{0, 0, -2});
  Edge(0.2f, -1, 0x2);
  EXPECT_EQ(Below(), 0x2);
  ExpectVec(Vars()->v_EdgeGrabPoint, V{0, 0.2f, -1});
  (void)deep;
}

TEST_F(TarvekEdges, EdgeBelowKeepsTheHighestWhateverTheOrder) {
  Edge(0, -1, 0x8);
  Edge(0, -2, 0x2);  // lower, found later
  EXPECT_EQ(Below(), 0x8);
  ExpectVec(Vars()->v_EdgeGrabPoint, V{0, 0, -1});
}

TEST_F(TarvekEdges, EdgeBelowMeasuresTheGroundATenthBehindTheHero) {
  // The floor ends 0.15 m behind the hero: the ground ray 0.1 m behind meets
  // it and the edge 4.5 m down lies deeper than the ground.
  Box(V{0, 0, -5}, V{-5, -5, -1}, V{5, 0.15f, 1});
  Edge(0, -4.5f, 0x10);
  EXPECT_EQ(Below(), 0);
  ExpectVec(Vars()->v_EdgeGrabPoint, kMarker);
}

TEST_F(TarvekEdges, EdgeBelowWithoutGroundReachesNineMetres) {
  Edge(0, -4.5f, 0x10);
  EXPECT_EQ(Below(), 0x10);
  ExpectVec(Vars()->v_EdgeGrabPoint, V{0, 0, -4.5f});
}

TEST_F(TarvekEdges, EdgeBelowWindowAndFacing) {
  struct Case {
    float y;
    u32 flags;
    V direction;
    bool taken;
  } cases[] = {
      {-0.5f, 0x4, {0, 1, 0}, false},   // too far ahead for a narrow edge
      {-0.5f, 0x1, {0, 1, 0}, true},    // wide front window
      {-0.5f, 0x2000, {0, 1, 0}, true},
      {0.3f, 0x4, {0, 1, 0}, true},
      {0, 0x4, {0, -1, 0}, false},      // faces away
      {0, 0x400, {0, -1, 0}, true},     // two-sided
      {0, 0x4, {1, 0, 0}, false},       // square to the hero
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.y << " " << c.flags);
    Clear();
    Segment(V{-2, c.y, -1}, V{2, c.y, -1}, c.direction, c.flags);
    EXPECT_EQ(Below(), c.taken ? static_cast<i32>(c.flags) : 0);
    ExpectVec(Vars()->v_EdgeGrabPoint, c.taken ? V{0, c.y, -1} : kMarker);
  }
}

TEST_F(TarvekEdges, EdgeBelowSkipsAnEdgeAlongTheSightAndAboveTheKnees) {
  Segment(V{0, -0.5f, -1}, V{0, 0.5f, -1}, V{0, 1, 0}, 0x1);  // never crosses the plane
  Edge(0, 0.5f, 0x1);                                        // not below hero z + 0.5
  EXPECT_EQ(Below(), 0);
  ExpectVec(Vars()->v_EdgeGrabPoint, kMarker);
}

// ---------------------------------------------------------------------------
// Next edge at an end

TEST_F(TarvekEdges, NextEdgeAtEndTurnsTowardTheHeroSideFirst) {
  OBJ_tdst_GameObject* b = Segment(V{-2, -1, 1}, V{0, -1, 1}, V{0, 1, 0}, 0x1);
  auto next = [&]() {
    AI_EvalFunc_COLDetectSphere_C(hero_, 0, &kAtEnd, 3);
    i32 out = -7;
    Tarvek_FindNextEdgeAtEnd(hero_, 0, EntryOf(b), &out);
    return out < 0 ? nullptr : AI_EvalFunc_COLDetectGetObject_C(0, out);
  };
  EXPECT_EQ(next(), nullptr);  // only the given edge
  // Both given end 1 first: they are chained after b.
  OBJ_tdst_GameObject* away = Segment(V{0, -3, 1}, V{0, -1, 1}, V{1, 0, 0}, 0x1);
  EXPECT_EQ(next(), away);
  OBJ_tdst_GameObject* toward = Segment(V{0, 1, 1}, V{0, -1, 1}, V{1, 0, 0}, 0x1);
  EXPECT_EQ(next(), toward);
  // A segment that is no edge, or one not at the end, is never taken.
  Clear();
  b = Segment(V{-2, -1, 1}, V{0, -1, 1}, V{0, 1, 0}, 0x1);
  Segment(V{0, -1, 1}, V{0, 1, 1}, V{1, 0, 0}, 0x10);
  Segment(V{0.5f, -1, 1}, V{0.5f, 1, 1}, V{1, 0, 0}, 0x1);
  EXPECT_EQ(next(), nullptr);
}

TEST_F(TarvekEdges, MarkerObjectsGoToTheCandidatePoints) {
  OBJ_tdst_GameObject* markers[3] = {Loose(), Loose(), Loose()};
  Bind(edgetest::kMarkerNear, markers[0]);
  Bind(edgetest::kMarkerEnd0, markers[1]);
  Bind(edgetest::kMarkerEnd1, markers[2]);
  Edge(-2, 1.5f);
  InFront(0, 3, 0, 3);
  ExpectVec(OBJ_pst_GetAbsoluteMatrix(markers[0])->T, V{0, -2, 1.5f});
  Clear();
  OBJ_tdst_GameObject* b = Segment(V{-2, -1, 1}, V{0, -1, 1}, V{0, 1, 0}, 0x1);
  Segment(V{0, -3, 1}, V{0, -1, 1}, V{1, 0, 0}, 0x1);
  AI_EvalFunc_COLDetectSphere_C(hero_, 0, &kAtEnd, 3);
  i32 out = -7;
  Tarvek_FindNextEdgeAtEnd(hero_, 0, EntryOf(b), &out);
  ExpectVec(OBJ_pst_GetAbsoluteMatrix(markers[1])->T, V{0, -1, 1});  // chained: end 0 at b's end
  ExpectVec(OBJ_pst_GetAbsoluteMatrix(markers[2])->T, V{0, -3, 1});
}

TEST_F(TarvekEdges, NextEdgeAtEndOfABadEntryOrListIsNone) {
  Edge(-1, 1);
  AI_EvalFunc_COLDetectSphere_C(hero_, 0, &kAtEnd, 3);
  for (auto [list, entry] : {std::pair{0, 5}, std::pair{0, -1}, std::pair{2, 0}, std::pair{-1, 0}}) {
    i32 out = 7;
    Tarvek_FindNextEdgeAtEnd(hero_, list, entry, &out);
    EXPECT_EQ(out, -1);
  }
}

// ---------------------------------------------------------------------------
// Hang target below an edge

TEST_F(TarvekEdges, EdgeBelowPointHangsTwoMetresUnderAFacingEdge) {
  struct Case {
    u32 flags;
    V direction;
    V want;
  } cases[] = {
      {0x8, {0, 1, 0}, {0, -0.7f, -3}},
      {0x1, {0, 1, 0}, kZero},          // edges that give no hang target
      {0x4, {0, 1, 0}, kZero},
      {0x20, {0, 1, 0}, kZero},         // not a hang edge
      {0x8, {0, -1, 0}, kZero},         // faces away
      {0x8, {1, 0, 0}, kZero},          // square to the sight
      {0x400, {0, -1, 0}, {0, -0.7f, -3}},  // two-sided: turned round
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    Clear();
    Segment(V{-2, -1, -1}, V{2, -1, -1}, c.direction, c.flags);
    V out{9, 9, 9};
    Tarvek_GetEdgeBelowPoint(hero_, 2, &out);
    ExpectVec(out, c.want, 1e-6f);
  }
  V out{9, 9, 9};
  Tarvek_GetEdgeBelowPoint(hero_, 0.5f, &out);  // the edge lies past the volume
  ExpectVec(out, kZero);
}

// ---------------------------------------------------------------------------
// Room ahead

TEST_F(TarvekEdges, RoomAheadMakesThreeTestsDownTheBody) {
  const V p{0, 0, 1};
  auto room = [&](V d, float height) {
    i32 out = 7;
    Tarvek_CheckRoomAhead(hero_, &p, &d, height, &out);
    return out;
  };
  EXPECT_EQ(room(kAhead, 0.76f), 1);
  // A small box at the third height of a 1.76 m body: 0.49 from the other two.
  Box(V{0, -0.68f, 0.22f}, V{-0.01f, -0.01f, -0.01f}, V{0.01f, 0.01f, 0.01f});
  EXPECT_EQ(room(kAhead, 1.76f), 0);
  EXPECT_EQ(room(kAhead, 0.76f), 1);  // all three at 0.72
  Clear();
  Box(V{0, -0.68f, 0.72f}, V{-0.01f, -0.01f, -0.01f}, V{0.01f, 0.01f, 0.01f});
  EXPECT_EQ(room(kAhead, 0.76f), 0);
  EXPECT_EQ(room(V{0, 1, 0}, 0.76f), 1);
  // A rising direction lifts the first test.
  EXPECT_EQ(room(V{0, -0.6f, 0.8f}, 3.0f), 1);
  Clear();
  Box(V{0, -0.408f, 1.264f}, V{-0.01f, -0.01f, -0.01f}, V{0.01f, 0.01f, 0.01f});
  EXPECT_EQ(room(V{0, -0.6f, 0.8f}, 3.0f), 0);
}

// ---------------------------------------------------------------------------
// Corner point

TEST_F(TarvekEdges, CornerPointMovesAlongTheFirstLineByTheOffset) {
  const V a{0, 0, 0}, b{4, 0, 0}, p{1, 1, 0};
  struct Case {
    V c, d, direction;
    float offset;
    V want;
  } cases[] = {
      {{2, -2, 0}, {2, 2, 0}, {0, 1, 0}, 0.5f, {1.5f, 0, 0}},   // backward toward A
      {{2, -2, 0}, {2, 2, 0}, {0, -1, 0}, 0.5f, {2.5f, 0, 0}},  // forward
      {{2, -2, 5}, {2, 2, -3}, {0, -1, 0}, 0, {2, 0, 0}},       // heights ignored
      {{0, 1, 0}, {4, 1, 0}, {0, 1, 0}, 0.5f, b},                // parallel
      {{0, 1, 0}, {4, 1.05f, 0}, {0, 1, 0}, 0.5f, b},            // within a degree
      {{0, 1, 0}, {4, 1.1f, 0}, {0, 1, 0}, 0.5f, {-0.5f, 0, 0}},  // 1.4 degrees: met at x 0
      {{4, 1, 0}, {0, 1, 0}, {0, 1, 0}, 0.5f, b},                // antiparallel
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.want.x);
    V out{9, 9, 9};
    Tarvek_GetCornerPoint(hero_, &a, &b, &c.c, &c.d, &p, &c.direction, c.offset, &out);
    ExpectVec(out, c.want, 1e-6f);
  }
}

}  // namespace

}  // namespace tarvek_edges_test
