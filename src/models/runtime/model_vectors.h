// Small vector helpers that the creature models share: sums, scaling,
// lengths, the vector set to a length, the finite guard for values that go
// into positions and speeds, and an object's position and sight.
#pragma once
#include <cmath>

#include "base/math/math.h"

struct OBJ_tdst_GameObject;

namespace modvec {

using V = MATH_tdst_Vector;

inline V Add(const V& a, const V& b) { return V{a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V Sub(const V& a, const V& b) { return V{a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V Neg(const V& a) { return V{-a.x, -a.y, -a.z}; }
inline V Scale(const V& a, float s) { return V{a.x * s, a.y * s, a.z * s}; }
inline float Dot(const V& a, const V& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline float Length(const V& a) { return std::sqrt(Dot(a, a)); }
inline bool IsNull(const V& a) { return a.x == 0.0f && a.y == 0.0f && a.z == 0.0f; }
inline bool IsFinite(const V& a) { return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z); }

// The vector scaled to the length; unchanged when its own length is 0 or
// not a number (no direction to keep).
V WithLength(const V& a, float length);
// The vector shortened to the length when it is longer.
V Shortened(const V& a, float length);
V Normalised(const V& a);
// The vector when finite, else (0, 0, 0) in its place.
V Finite(const V& a);

// The object's position; (0, 0, 0) for no object.
V Position(OBJ_tdst_GameObject* o);
// The object's sight; `otherwise` for no object.
V SightOf(OBJ_tdst_GameObject* o, const V& otherwise);

}  // namespace modvec
