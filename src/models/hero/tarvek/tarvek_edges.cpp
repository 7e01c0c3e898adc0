// The hero's look at the segments around it: the direction of the best
// grabbable segment ahead, the edge to jump to in front, the edge under the
// feet, the edge that continues a shimmy, a hang target below a facing edge,
// room for the body a step ahead and the corner point of two edge lines.
// None of them changes the hero's behaviour.
#include <algorithm>
#include <cmath>

#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_obj.h"
#include "models/runtime/call_log.h"
#include "models/runtime/models.h"
#include "models/hero/tarvek/tarvek.h"
#include "models/hero/tarvek/tarvek_math.h"
#include "models/hero/tarvek/tarvek_vars.h"

namespace {

using V = MATH_tdst_Vector;

// Fills a detection list around the hero, walks its segments through the small helpers and keeps
// the best one by angle, height or turn. Results leave through the out parameter, which holds a
// "nothing" value (the far marker, zero, 0 or -1) until a candidate passes. The searches in front
// and below also store their point in v_EdgeGrabPoint, so the later call wins. Four searches
// refill list 0, which makes entry numbers from an earlier query stale, while the shimmy search
// works on the list its caller names. The room and corner helpers need no list of their own here.
constexpr V kMarker{100000.0f, 100000.0f, 100000.0f};  // no point found
constexpr V kZero{0.0f, 0.0f, 0.0f};
constexpr V kUp{0.0f, 0.0f, 1.0f};
constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.28319f;
constexpr i32 kSegment = 1;

constexpr u32 kGraspable = 0x4ff40fu;
constexpr u32 kTwoSided = 0x4c1400u;
constexpr u32 kAnyAngle = 0x81000u;
constexpr u32 kWideFront = 0x3003u;
constexpr u32 kHangTarget = 0x9040fu;
constexpr u32 kNoHangTarget = 5u;
constexpr u32 kColumn = 16u;

constexpr u32 kMarkerNear = 0xbb0000ddu;
constexpr u32 kMarkerEnd0 = 0xbb0000d9u;
constexpr u32 kMarkerEnd1 = 0xbb0000dau;
constexpr u32 kLowEdgeModelA = 0x080015abu;
constexpr u32 kLowEdgeModelB = 0x32002572u;

using tarvek::Add;
using tarvek::CobNear;
using tarvek::Dot;
using tarvek::Scale;
using tarvek::Sub;
V Flat(const V& a) { return V{a.x, a.y, 0.0f}; }
bool IsZero(const V& a) { return a.x == 0.0f && a.y == 0.0f && a.z == 0.0f; }

// The objects this file names by key, resolved once per world load.
struct Refs {
  u32 nearMarker = 0, end0Marker = 0, end1Marker = 0;
  AI_tdst_Model* lowEdgeA = nullptr;
  AI_tdst_Model* lowEdgeB = nullptr;
};
// The stamp and the handles are static, so the functions here share one set and the lookup runs
// again only when the stamp asks for it.
const Refs& Resolve() {
  static MOD_tdst_ProcStamp stamp;
  static Refs refs;
  if (stamp.MustResolve()) {
    refs.nearMarker = MOD_ResolveObject(kMarkerNear);
    refs.end0Marker = MOD_ResolveObject(kMarkerEnd0);
    refs.end1Marker = MOD_ResolveObject(kMarkerEnd1);
    refs.lowEdgeA = MOD_ResolveModel(kLowEdgeModelA);
    refs.lowEdgeB = MOD_ResolveModel(kLowEdgeModelB);
  }
  return refs;
}

void MoveMarker(u32 marker, const V& at) {
  if (OBJ_tdst_GameObject* o = MOD_Object(marker)) AI_EvalFunc_OBJSetPosition_C(o, &at);
}

V Position(OBJ_tdst_GameObject* hero) {
  V p;
  AI_EvalFunc_OBJGetPosition_C(hero, &p);
  return p;
}
V Sight(OBJ_tdst_GameObject* hero) {
  V s;
  AI_EvalFunc_OBJGetSight_C(hero, &s);
  return s;
}

V End(i32 list, i32 e, i32 k) {
  V p;
  AI_EvalFunc_COLDetectGetSegmentEnd_C(list, e, k, &p);
  return p;
}
V Direction(i32 list, i32 e) {
  V d;
  AI_EvalFunc_COLDetectGetDirection_C(list, e, &d);
  return d;
}
V NearestTo(i32 list, i32 e, const V& point) {
  V n;
  AI_EvalFunc_COLDetectGetNearestPointTo_C(list, e, &point, &n);
  return n;
}
// Needs the segment type and at least one bit in common with the mask, not all of them.
bool IsSegmentOf(i32 list, i32 e, u32 mask) {
  return AI_EvalFunc_COLDetectGetType_C(list, e) == kSegment &&
         (static_cast<u32>(AI_EvalFunc_COLDetectGetFlags_C(list, e)) & mask) != 0;
}

// The edge's direction, a two-sided edge turned to face the hero.
V FacingDirection(i32 list, i32 e, const V& sight) {
  // Only two-sided edges are turned: with sight and direction both (0, 1, 0) the result is (0, -1,
  // 0). A one-sided edge keeps pointing away, so callers still have to test the angle themselves.
  V dir = Direction(list, e);
  if ((static_cast<u32>(AI_EvalFunc_COLDetectGetFlags_C(list, e)) & kTwoSided) && Dot(dir, sight) > 0.0f)
    dir = Scale(dir, -1.0f);
  return dir;
}

// p moved along d onto the plane through q with normal n; p when d runs
// parallel to the plane.
V AlongOntoPlane(const V& p, const V& d, const V& q, const V& n) {
  // The length of d cancels out. From p (0, 0, 0) with d (2, 0, 0) onto the plane through (3, 5,
  // 0) with normal (1, 0, 0), m is 2, the factor is 1.5 and the result is (3, 0, 0).
  const float m = Dot(d, n);
  if (m == 0.0f) return p;
  return Add(p, Scale(d, Dot(Sub(q, p), n) / m));
}

// The hero's kind of an edge of these flags.
i32 EdgeKind(u32 flags) {
  // The first match wins when several groups are set, so the order of the tests matters: flags
  // 0x1400 give 4, not 16.
  if (flags & 0x3c00cu) return 2;
  if (flags & 0x400u) return 4;
  if (flags & 0x80000u) return 8;
  if (flags & 0x1000u) return 16;
  return 1;
}

}  // namespace

// Picks the segment whose nearest point makes the smallest angle with the scan direction, and
// answers the level unit direction to it, or zero if none qualifies. The direction should be a
// unit vector; otherwise this is reported and the scan goes on.
void Tarvek_fn_vScanForNearbyAutoOrientObject(OBJ_tdst_GameObject* hero, const V* scanDirection, float halfWidth,
                                              float distance, float maxAngle, i32 mask, V* out) {
  MOD_LogCall("Tarvek_fn_vScanForNearbyAutoOrientObject %u %.9g %.9g %.9g %.9g %.9g %.9g %d", plat::PtrToWord(hero),
              scanDirection->x, scanDirection->y, scanDirection->z, halfWidth, distance, maxAngle, mask);
  const Refs& refs = Resolve();
  MOD_ProcFrame frame(hero);
  const V scan = *scanDirection;
  if (std::fabs(MATH_NormVector(&scan) - 1.0f) >= 0.0001f)
    MOD_Report("Tarvek->fn_vScanForNearbyAutoOrientObject : v_ScanDirection is not normalized.");
  V best = kZero;
  float bestAngle = kPi;
  // Ahead of the hero is negative y in his local frame, so the box runs from distance in front
  // back to the hero himself, 5 m down and 2 m up.
  const V from{-halfWidth, -distance, -5.0f}, to{halfWidth, 0.0f, 2.0f};
  AI_EvalFunc_COLDetectBox_C(hero, 0, &from, &to);
  const V hero0 = Position(hero);
  const i32 count = AI_EvalFunc_COLDetectGetCount_C(0);
  for (i32 e = 0; e < count; ++e) {
    if (!IsSegmentOf(0, e, static_cast<u32>(mask))) continue;
    const V n = NearestTo(0, e, hero0);
    MoveMarker(refs.nearMarker, n);
    if (static_cast<u32>(AI_EvalFunc_COLDetectGetFlags_C(0, e)) == kColumn) {
      // Orienting the segment upwards makes end 1 its top, which the next test depends on. With
      // the nearest point at z 1.0 a top at 2.5 is too low, while one at 3.0 is accepted.
      AI_EvalFunc_COLDetectOrientSegment_C(0, e, &kUp);
      if (!(End(0, e, 1).z - n.z >= 2.0f)) continue;
    }
    V r = Sub(n, hero0);
    if (!(MATH_NormVector(&r) < distance)) continue;
    const float a = AI_EvalFunc_MATHVecAngle_C(&r, &scan);
    // The angle still includes the height difference; the height is dropped only for the stored
    // direction. The strict comparison keeps the earlier of two equal candidates.
    if (a < bestAngle && a < maxAngle) {
      r.z = 0.0f;
      AI_EvalFunc_MATHVecNormalize_C(&r, &best);
      bestAngle = a;
    }
  }
  *out = best;
}

// Projects the hero onto each graspable edge ahead and takes the point closest to his line of
// sight that lies within the distance and height limits. With no match the answer is the far
// marker.
void Tarvek_FindEdgeInFront(OBJ_tdst_GameObject* hero, float nearest, float farthest, float low, float high,
                            V* out) {
  const Refs& refs = Resolve();
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  *out = kMarker;
  if (!v) return;
  const V from{-0.3f, -farthest, low}, to{0.3f, -nearest, high};
  AI_EvalFunc_COLDetectBox_C(hero, 0, &from, &to);
  const V pos = Position(hero), sight = Sight(hero);
  V best = kMarker;
  float bestAngle = kTwoPi;
  const i32 count = AI_EvalFunc_COLDetectGetCount_C(0);
  for (i32 e = 0; e < count; ++e) {
    if (!IsSegmentOf(0, e, kGraspable)) continue;
    const u32 flags = static_cast<u32>(AI_EvalFunc_COLDetectGetFlags_C(0, e));
    const V dir = FacingDirection(0, e, sight);
    const V back = Scale(dir, -1.0f);
    const float t = AI_EvalFunc_MATHVecAngle_C(&sight, &back);
    // The edge must face the hero within 60 degrees, unless one of its kAnyAngle bits lifts that
    // rule.
    if (!(flags & kAnyAngle) && !(t < 1.047198f)) continue;
    const V e0 = End(0, e, 0), e1 = End(0, e, 1);
    // First moves straight to the edge's wall, then vertically onto the edge. From (0, 0, 0), an
    // edge from (-2, 1, 2) to (2, 1, 2) with direction (0, -1, 0) gives (0, 1, 0) and then (0, 1,
    // 2).
    const V onWall = AlongOntoPlane(pos, dir, e0, dir);
    const V run = Sub(e1, e0);
    V across;
    MATH_CrossProduct(&across, &run, &dir);
    const V onEdge = AlongOntoPlane(onWall, kUp, e0, across);
    V c;
    AI_EvalFunc_MATHSegmentClosestPointMargin_C(&onEdge, &e0, &e1, 0.5f, &c);
    MoveMarker(refs.nearMarker, c);
    // The height is tested on the chosen point itself, since a segment can reach into the box
    // while this point lies above or below it.
    if (!(c.z >= pos.z + low && c.z <= pos.z + high)) continue;
    const V r = Flat(Sub(c, pos));
    float d = MATH_NormVector(&r);
    // A point straight above or below has no heading, so it ranks as if it were 1 radian off; a
    // candidate closer to the sight than that beats it.
    float a = 1.0f;
    if (!IsZero(r)) {
      a = AI_EvalFunc_MATHVecAngle_C(&sight, &r);
      // Points behind the hero get a negative distance, so they pass the range test only if
      // nearest is negative too.
      if (a > kPi / 2.0f) d = -d;
    }
    const bool inRange = nearest <= d && d <= farthest;
    OBJ_tdst_GameObject* owner = AI_EvalFunc_COLDetectGetObject_C(0, e);
    const bool lowEdgeModel = owner && ((refs.lowEdgeA && AI_EvalFunc_AIHasModel_C(owner, refs.lowEdgeA)) ||
                                        (refs.lowEdgeB && AI_EvalFunc_AIHasModel_C(owner, refs.lowEdgeB)));
    // Edges of the two listed models no more than 2.75 m above the hero count only from 0.5 m
    // behind him to 0.7 m ahead.
    if (lowEdgeModel && c.z <= pos.z + 2.75f && (d < -0.5f || d > 0.7f)) continue;
    if (inRange && a < bestAngle) {
      best = c;
      bestAngle = a;
      // Direction and kind are written only for a new best edge and keep their old values when
      // nothing is found. Check the grab point against the marker before using them.
      v->v_EdgeDirection = dir;
      v->i_EdgeKind = EdgeKind(flags);
    }
  }
  v->v_EdgeGrabPoint = best;
  *out = best;
}

// Answers the flags of the highest edge under the hero that passes the tests, or 0. Its point goes
// to v_EdgeGrabPoint, which becomes the far marker when there is none.
void Tarvek_FindEdgeBelow(OBJ_tdst_GameObject* hero, i32* out) {
  const Refs& refs = Resolve();
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  *out = 0;
  if (!v) return;
  const V pos = Position(hero), sight = Sight(hero);
  V side;
  AI_EvalFunc_OBJGetHorizontal_C(hero, &side);
  const V rayFrom = Sub(pos, Scale(sight, 0.1f)), ray{0.0f, 0.0f, -9.0f};
  float depth = 9.0f;
  if (AI_EvalFunc_COLRayCast_C(hero, &rayFrom, &ray, -1, 0, 0, 1)) {
    V hit;
    AI_EvalFunc_COLGetRayHitPoint_C(hero, &hit);
    // Ground hides what lies below it: with pos.z at 10 and a hit at 7 the depth is 3.1, so edges
    // lower than 6.9 are left out. Without a hit the limit stays at 9.
    depth = pos.z - hit.z + 0.1f;
  }
  const V from{-0.1f, -0.7f, -9.5f}, to{0.1f, 0.5f, 0.5f};
  AI_EvalFunc_COLDetectBox_C(hero, 0, &from, &to);
  // This is the reverse of the sight. A usable edge direction points back towards the hero, so a
  // two-sided edge is simply given this value and passes the test below.
  const V ahead = Scale(sight, -1.0f);
  V best = kMarker;
  bool found = false;
  u32 bestFlags = 0;
  const i32 count = AI_EvalFunc_COLDetectGetCount_C(0);
  for (i32 e = 0; e < count; ++e) {
    if (AI_EvalFunc_COLDetectGetType_C(0, e) != kSegment) continue;
    const u32 flags = static_cast<u32>(AI_EvalFunc_COLDetectGetFlags_C(0, e));
    const V e0 = End(0, e, 0), run = Sub(End(0, e, 1), e0);
    const float m = Dot(run, side);
    // A segment parallel to the hero's side plane has no single crossing point and would lead to a
    // division by zero.
    if (m == 0.0f) continue;
    const V x = Add(e0, Scale(run, Dot(Sub(pos, e0), side) / m));
    if (!(x.z < pos.z + 0.5f) || pos.z - x.z > depth || (found && !(x.z > best.z))) continue;
    const V dir = (flags & kTwoSided) ? ahead : Direction(0, e);
    if (!(Dot(dir, ahead) > 0.0f)) continue;
    const V rel = Sub(x, pos);
    V o;
    AI_EvalFunc_MATHGlobalToLocal_C(hero, &rel, &o);
    // Negative y is ahead, so the kWideFront edges may lie up to 0.7 m in front and others up to
    // 0.3 m; behind him the limit is 0.3 m for both.
    const float back = (flags & kWideFront) ? -0.7f : -0.3f;
    if (o.y >= back && o.y <= 0.3f) {
      best = x;
      found = true;
      bestFlags = flags;
    }
  }
  if (found) MoveMarker(refs.nearMarker, best);
  v->v_EdgeGrabPoint = best;
  *out = static_cast<i32>(bestFlags);
}

// Looks for segments that meet end 1 of the given entry and answers the list index of the one
// reached by the smallest turn on the hero's side, or -1.
void Tarvek_FindNextEdgeAtEnd(OBJ_tdst_GameObject* hero, i32 list, i32 entry, i32* out) {
  const Refs& refs = Resolve();
  MOD_ProcFrame frame(hero);
  *out = -1;
  V b0, b1;
  if (!AI_EvalFunc_COLDetectGetSegmentEnd_C(list, entry, 0, &b0) ||
      !AI_EvalFunc_COLDetectGetSegmentEnd_C(list, entry, 1, &b1))
    return;
  constexpr i32 kMost = 10;
  MOD_tdst_Array1<i32, kMost> crossed{kMost, {}};
  MOD_tdst_Array1<MOD_tdst_Vector, kMost> points{kMost, {}};
  // The count is capped at the array size because the loop below uses it as an index limit.
  const i32 crossings =
      std::min(AI_EvalFunc_COLDetectSphereHits_C(list, &b1, 0.2f, kSegment, static_cast<i32>(kGraspable),
                                                 reinterpret_cast<u8*>(&crossed), reinterpret_cast<u8*>(&points),
                                                 kMost),
               kMost);
  // A segment crossing the sphere twice is listed once.
  i32 listed[kMost];
  i32 n = 0;
  for (i32 i = 0; i < crossings; ++i)
    if (std::find(listed, listed + n, crossed[i]) == listed + n) listed[n++] = crossed[i];
  // Another edge is needed besides the current one, so a single listed segment means there is
  // nothing to go on to.
  if (n < 2) return;
  const V r = Flat(Sub(b0, b1));
  const V away = Scale(Sight(hero), -1.0f);
  const float beta = AI_EvalFunc_MATHVecAngleSigned_C(&r, &away, &kUp);
  float bestTurn = kTwoPi;
  for (i32 i = 0; i < n; ++i) {
    const i32 l = listed[i];
    if (l == entry) continue;
    // Has to come before the ends are read, because the turn is measured along the segment from
    // end 0 to end 1.
    AI_EvalFunc_COLDetectOrientAlong_C(list, l, entry);
    V l0, l1;
    AI_EvalFunc_COLDetectGetSegmentEnd_C(list, l, 0, &l0);
    AI_EvalFunc_COLDetectGetSegmentEnd_C(list, l, 1, &l1);
    MoveMarker(refs.end0Marker, l0);
    MoveMarker(refs.end1Marker, l1);
    const V run = Flat(Sub(l1, l0));
    const float alpha = AI_EvalFunc_MATHVecAngleSigned_C(&r, &run, &kUp);
    // Measures the turn from the current edge towards the side where the hero's back is, going the
    // long way round if the signs differ. With beta 1.57, an alpha of 2.0 counts as 2.0 and one of
    // -2.5 as about 3.78, so the first wins.
    const float turn = (alpha >= 0.0f) == (beta >= 0.0f) ? std::fabs(alpha) : kTwoPi - std::fabs(alpha);
    if (turn < bestTurn) {
      bestTurn = turn;
      *out = l;
    }
  }
}

void Tarvek_GetEdgeBelowPoint(OBJ_tdst_GameObject* hero, float length, V* out) {
  MOD_ProcFrame frame(hero);
  *out = kZero;
  const V pos = Position(hero), sight = Sight(hero);
  // The box starts 5 m below the hero and is 9 m high, so it covers up to 4 m above him.
  const V corner = Sub(pos, V{0.0f, 0.0f, 5.0f});
  V axis = sight;
  AI_EvalFunc_MATHVecNormalizeXY_C(&axis);
  axis = Scale(Flat(axis), length);
  const V height{0.0f, 0.0f, 9.0f};
  if (!AI_EvalFunc_COLDetectAxesBox_C(hero, 0, &corner, &axis, &height)) return;
  const i32 e = AI_EvalFunc_COLDetectFindNearest_C(0, &pos, kSegment, static_cast<i32>(kHangTarget));
  // Only the nearest hang target is considered: if it carries a kNoHangTarget bit or faces the
  // wrong way, the answer stays zero and no farther edge is tried.
  if (e < 0 || (static_cast<u32>(AI_EvalFunc_COLDetectGetFlags_C(0, e)) & kNoHangTarget)) return;
  const V dir = FacingDirection(0, e, sight);
  if (!(Dot(sight, dir) < 0.0f)) return;
  *out = Add(Add(NearestTo(0, e, pos), Scale(dir, 0.3f)), V{0.0f, 0.0f, -2.0f});
}

void Tarvek_CheckRoomAhead(OBJ_tdst_GameObject* hero, const V* position, const V* direction, float height,
                           i32* out) {
  MOD_ProcFrame frame(hero);
  const V p = *position, d = *direction;
  V point = Add(p, Scale(d, 0.68f));
  // Three heights are probed at 0.68 times the direction from the position. With p.z 0, a level
  // direction and height 1.5 they are -0.28, -1.02 and, halfway between, -0.65. The first obstacle
  // found makes the answer 0.
  const float z1 = p.z + 0.68f * d.z - 0.28f;
  const float z2 = p.z - (height - 0.48f);
  const float z3 = z2 + std::fabs(z1 - z2) / 2.0f;
  *out = 1;
  for (float z : {z1, z2, z3}) {
    point.z = z;
    if (CobNear(hero, point, 0.48f)) {
      *out = 0;
      return;
    }
  }
}

// Finds where line AB meets line CD as seen from above, steps back or on along AB by offset, and
// answers that point on AB.
void Tarvek_GetCornerPoint(OBJ_tdst_GameObject* hero, const V* a, const V* b, const V* c, const V* d, const V* p,
                           const V* direction, float offset, V* out) {
  MOD_ProcFrame frame(hero);
  const V s = Flat(Sub(*b, *a)), t = Flat(Sub(*d, *c));
  const V n{-t.y, t.x, 0.0f};
  // Antiparallel lines never meet either: they give B as parallel ones do.
  if (AI_EvalFunc_MATHVecAngle_C(&s, &t) <= 0.017453f || Dot(s, n) == 0.0f) {
    *out = *b;
    return;
  }
  V x = AlongOntoPlane(*p, s, *c, n);
  V unit;
  AI_EvalFunc_MATHVecNormalize_C(&s, &unit);
  // The side of the step depends on whether CD runs with the given direction. With A (0, 0, 0), B
  // (4, 0, 0), C (3, -1, 0), D (3, 1, 0) and P (1, 0, 0) the corner is (3, 0, 0); for direction
  // (0, 1, 0) and offset 0.5 it becomes (2.5, 0, 0).
  x = Add(x, Scale(unit, Dot(t, *direction) > 0.0f ? -offset : offset));
  // The moves above were level, so this projection puts the point back onto AB when that line
  // slopes.
  AI_EvalFunc_MATHProjectOnLine_C(&x, a, b, out);
}
