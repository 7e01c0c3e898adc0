// Small shared pieces of the soldier's grid, path and movement procedures:
// float vector arithmetic, grid cells by position, the actor list's
// variables the soldier reads by byte position, and the path's elements.
#pragma once
#include <cmath>

#include "ai/library/ai_grid.h"
#include "ai/library/ai_obj.h"
#include "models/enemies/sand_man/sand_man_refs.h"
#include "models/enemies/sand_man/sand_man_vars.h"

namespace sandman {

using Vec = MATH_tdst_Vector;

constexpr Vec kNull{0.0f, 0.0f, 0.0f};
constexpr i32 kBlockedBit = 0x20;
constexpr i32 kWallBits = 0x18;
constexpr i32 kMarkValue = 32;
constexpr i32 kPathCapacity = 100;

inline Vec Add(const Vec &a, const Vec &b) {
  return Vec{a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vec Sub(const Vec &a, const Vec &b) {
  return Vec{a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec Scale(const Vec &a, float k) {
  return Vec{a.x * k, a.y * k, a.z * k};
}
inline float Dot(const Vec &a, const Vec &b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline float Length(const Vec &a) { return std::sqrt(Dot(a, a)); }
inline bool IsNull(const Vec &a) {
  return a.x == 0.0f && a.y == 0.0f && a.z == 0.0f;
}
inline bool Same(const Vec &a, const Vec &b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}
// a x (0, 0, 1): the right-hand side of a direction.
inline Vec CrossUp(const Vec &a) { return Vec{a.y, -a.x, 0.0f}; }
// Every component within the tolerance.
inline bool Near(const Vec &a, const Vec &b, float tolerance) {
  return std::fabs(a.x - b.x) <= tolerance &&
         std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance;
}

inline i32 CellAt(OBJ_tdst_GameObject *o, const Vec &at) {
  return AI_EvalFunc_GRIDGetCellValue_C(o, &at);
}
inline Vec CellCentreAt(OBJ_tdst_GameObject *o, const Vec &at) {
  Vec c = at;
  AI_EvalFunc_GRIDGetCellCenter_C(o, &at, &c);
  return c;
}
inline Vec PositionOf(OBJ_tdst_GameObject *o) {
  Vec p = kNull;
  if (o)
    AI_EvalFunc_OBJGetPosition_C(o, &p);
  return p;
}

// Element i of the soldier's path (the caller keeps i inside the path).
inline u32 PathAt(i32 i) {
  return SandManVar::a_PathPoints + 4 + 12 * static_cast<u32>(i);
}
inline bool InPath(i32 i) { return i >= 0 && i < kPathCapacity; }

// The actor list's variables by byte position (0 when absent).
i32 ListInt(u32 at);
float ListFloat(u32 at);
Vec ListVector(u32 at);
// This frame's path-search turn is free; taking it.
bool PathTurnFree();
void TakePathTurn();

// Reports the object to the model error report.
void ReportObject(OBJ_tdst_GameObject *o);

} // namespace sandman
