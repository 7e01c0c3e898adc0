// Small vector arithmetic and the collision-object proximity test shared by
// the hero's geometry and edge procedures.
#pragma once
#include "ai/library/ai_col.h"
#include "base/math/math.h"

namespace tarvek {

using V = MATH_tdst_Vector;

inline V Sub(const V& a, const V& b) { return V{a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V Add(const V& a, const V& b) { return V{a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V Scale(const V& a, float s) { return V{a.x * s, a.y * s, a.z * s}; }
inline float Dot(const V& a, const V& b) { return MATH_DotProduct(&a, &b); }

// Whether a collision object (other than the hero's, up to `most` looked
// at, at most five) lies within the radius of the point.
inline bool CobNear(OBJ_tdst_GameObject* hero, const V& point, float radius, i32 most = 3) {
  u32 found[1 + 5] = {static_cast<u32>(most), 0, 0, 0, 0, 0};
  return AI_EvalFunc_COLGetCobObjectsNearPoint_C(hero, reinterpret_cast<u8*>(found), &point, radius, -1, 0, 0, 2,
                                                 most) > 0;
}

// A ray of the probe object filtered by the hero's zone flags, never hitting
// the hero: whether it meets anything.
bool ExtendedRayHits(OBJ_tdst_GameObject* hero, const V& origin, const V& ray);

}  // namespace tarvek
