// What the hero's track functions share: small vector helpers and the input
// tests gated by the pad index.
#pragma once
#include <cmath>

#include "base/math/math.h"
#include "models/runtime/models.h"
#include "models/hero/tarvek/tarvek.h"
#include "models/hero/tarvek/tarvek_vars.h"

struct OBJ_tdst_GameObject;

namespace tarvek {

inline MATH_tdst_Vector V(float x, float y, float z) { return MATH_tdst_Vector{x, y, z}; }
inline bool IsNull(const MATH_tdst_Vector& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }
// Whether the vector gives a direction: finite and not zero (two opposite
// sights blended halfway give none).
inline bool IsDirection(const MATH_tdst_Vector& v) {
  const float n2 = v.x * v.x + v.y * v.y + v.z * v.z;
  return std::isfinite(n2) && n2 > 1e-12f;
}
inline MATH_tdst_Vector Add(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b) {
  return V(a.x + b.x, a.y + b.y, a.z + b.z);
}
inline MATH_tdst_Vector Sub(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b) {
  return V(a.x - b.x, a.y - b.y, a.z - b.z);
}
inline MATH_tdst_Vector Scale(const MATH_tdst_Vector& a, float f) { return V(a.x * f, a.y * f, a.z * f); }

// An object variable's object, and an object's position and sight.
inline OBJ_tdst_GameObject* Obj(u32 word) { return MOD_Object(word); }
MATH_tdst_Vector Position(OBJ_tdst_GameObject* o);
MATH_tdst_Vector Sight(OBJ_tdst_GameObject* o);

// Pad tests on the hero's pad.
bool Pressed(OBJ_tdst_GameObject* hero, const Tarvek_tdst_Vars* v, i32 button);
bool Released(OBJ_tdst_GameObject* hero, const Tarvek_tdst_Vars* v, i32 button);
bool Down(OBJ_tdst_GameObject* hero, const Tarvek_tdst_Vars* v, i32 button);
bool PressedWithin(OBJ_tdst_GameObject* hero, const Tarvek_tdst_Vars* v, i32 button, float seconds);

// The game-state object's int variable at a byte position (0 when it has none).
i32 GameStateInt(u32 at);

// Stance from the ground and the sword: 2 on surface 53, 1 with the sword, else 0.
i32 Stance(const Tarvek_tdst_Vars* v);

}  // namespace tarvek

// Direction class of a stick angle: 1 ahead, 2 behind, 3 and 4 to the sides;
// 0 on a boundary between classes (the previous class is kept).
i32 Tarvek_DirectionClass(float angle);
