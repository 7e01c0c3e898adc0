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

// Whether a collision object (other than the hero's, up to three looked at)
// lies within the radius of the point.
inline bool CobNear(OBJ_tdst_GameObject* hero, const V& point, float radius) {
  u32 found[1 + 3] = {3, 0, 0, 0};
  return AI_EvalFunc_COLGetCobObjectsNearPoint_C(hero, reinterpret_cast<u8*>(found), &point, radius, -1, 0, 0, 2,
                                                 3) > 0;
}

}  // namespace tarvek
