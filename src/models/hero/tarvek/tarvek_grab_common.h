// What the hero's grabs, catches and edge-target scans share: small vector
// helpers, the entries of a detection list and the timed-queue entry of a
// catch.
#pragma once
#include <cmath>

#include "ai/library/ai_col.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_obj.h"
#include "base/math/math.h"
#include "models/runtime/models.h"
#include "models/hero/tarvek/tarvek_math.h"

namespace tarvek_grab {

using V = MATH_tdst_Vector;
using tarvek::Add;
using tarvek::Dot;
using tarvek::Scale;
using tarvek::Sub;

constexpr V kNoPoint{100000.0f, 100000.0f, 100000.0f};
constexpr V kUp{0.0f, 0.0f, 1.0f};
constexpr V kZero{0.0f, 0.0f, 0.0f};
constexpr i32 kSegment = 1;
constexpr i32 kNoEndAction = -2;
constexpr i32 kSweptCollision = static_cast<i32>(0x40000000u);

inline V Neg(const V& a) { return V{-a.x, -a.y, -a.z}; }
inline V Flat(const V& a) { return V{a.x, a.y, 0.0f}; }
inline float Length(const V& a) { return std::sqrt(Dot(a, a)); }
// a made unit; a itself when it has no length.
inline V Unit(const V& a) {
  const float l = Length(a);
  return l > 0.0f ? Scale(a, 1.0f / l) : a;
}
inline bool Finite(const V& a) { return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z); }
inline bool IsNoPoint(const V& a) { return a.x == 100000.0f && a.y == 100000.0f && a.z == 100000.0f; }

inline V PositionOf(OBJ_tdst_GameObject* o) {
  V p;
  AI_EvalFunc_OBJGetPosition_C(o, &p);
  return p;
}
inline V SightOf(OBJ_tdst_GameObject* o) {
  V s;
  AI_EvalFunc_OBJGetSight_C(o, &s);
  return s;
}
// Markers only show points; a point that is not a number is not shown.
inline void MoveMarker(u32 marker, const V& at) {
  if (!Finite(at)) return;
  if (OBJ_tdst_GameObject* o = MOD_Object(marker)) AI_EvalFunc_OBJSetPosition_C(o, &at);
}

// One entry of a detection list.
struct Entry {
  i32 list, e;
  u32 Flags() const { return static_cast<u32>(AI_EvalFunc_COLDetectGetFlags_C(list, e)); }
  bool IsSegment() const { return AI_EvalFunc_COLDetectGetType_C(list, e) == kSegment; }
  OBJ_tdst_GameObject* Object() const { return AI_EvalFunc_COLDetectGetObject_C(list, e); }
  V End(i32 k) const {
    V p;
    AI_EvalFunc_COLDetectGetSegmentEnd_C(list, e, k, &p);
    return p;
  }
  V Direction() const {
    V d;
    AI_EvalFunc_COLDetectGetDirection_C(list, e, &d);
    return d;
  }
  // Segment ends and direction come from data: a segment with a part that
  // is not a number is never taken.
  bool Finite() const { return tarvek_grab::Finite(End(0)) && tarvek_grab::Finite(End(1)) && tarvek_grab::Finite(Direction()); }
  V NearestTo(const V& point) const {
    V n;
    AI_EvalFunc_COLDetectGetNearestPointTo_C(list, e, &point, &n);
    return n;
  }
};

}  // namespace tarvek_grab
