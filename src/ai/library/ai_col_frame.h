// Helpers shared by the collision handlers: array variables written within
// their own dimension, the criterion arguments, the current world.
#pragma once
#include <algorithm>
#include <cstring>

#include "ai/library/ai_frame.h"
#include "base/math/math.h"
#include "engine/world/world.h"

namespace ailib::col {

// The dimension word of an array variable (0 for none or a bad word).
inline i32 Dim(const u8* array) {
  if (!array) return 0;
  i32 d;
  std::memcpy(&d, array, 4);
  return d > 0 ? d : 0;
}

// Entries that may be written: at most count and the array's own entries.
inline i32 Room(const u8* array, i32 count) { return std::max(0, std::min(count, Dim(array))); }

inline void SetObject(u8* array, i32 i, OBJ_tdst_GameObject* o) {
  const u32 w = plat::PtrToWord(o);
  std::memcpy(array + 4 + 4 * i, &w, 4);
}
inline void SetInt(u8* array, i32 i, i32 v) { std::memcpy(array + 4 + 4 * i, &v, 4); }
inline void SetVector(u8* array, i32 i, const MATH_tdst_Vector& v) { std::memcpy(array + 4 + 12 * i, &v, 12); }

inline void WriteInt(u8* where, i32 v) {
  if (where) std::memcpy(where, &v, 4);
}

// The object criterion as scripts pass it: include mask, exclude mask,
// criterion number (taken off the stack last first).
struct Criterion {
  u32 include, exclude;
  i32 number;
};
inline Criterion TakeCriterion() {
  Criterion c;
  c.number = AI_TakeInt();
  c.exclude = static_cast<u32>(AI_TakeInt());
  c.include = static_cast<u32>(AI_TakeInt());
  return c;
}

inline WOR_tdst_World* World() { return WOR_gpst_CurrentWorld; }

constexpr MATH_tdst_Vector kNull{0.0f, 0.0f, 0.0f};

inline bool IsNull(const MATH_tdst_Vector& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

}  // namespace ailib::col

#define H(name) AI_tdst_Node* AI_EvalFunc_##name(AI_tdst_Node* node)
