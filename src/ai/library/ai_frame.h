// Small helpers of the library handlers: the applied object, arguments
// taken whole, results pushed with their type rows.
#pragma once
#include <cstring>

#include "ai/interp/ai.h"
#include "ai/interp/ai_exec.h"
#include "ai/interp/ai_records.h"
#include "ai/interp/ai_stack.h"
#include "ai/interp/ai_tables.h"
#include "base/math/math.h"
#include "platform/p32.h"

struct OBJ_tdst_GameObject;

namespace ailib {

inline AI_tdst_Node* Next(AI_tdst_Node* node) { return node + 1; }

// The applied object; the applied pair goes back to the current pair.
inline OBJ_tdst_GameObject* TakeApplied() {
  OBJ_tdst_GameObject* o = AI_gpst_ApplyGameObject;
  AI_ResetApplied();
  return o;
}

// The first word of the top value, taken whole.
inline u32 TakeWord() {
  u8 v[64] = {};
  AI_TakeValue(v);
  u32 w;
  std::memcpy(&w, v, 4);
  return w;
}

// An object argument: null unless the word names a live game object.
inline OBJ_tdst_GameObject* TakeObject() { return AI_ObjectFromWord(TakeWord()); }

inline MATH_tdst_Vector TakeVector() {
  MATH_tdst_Vector v;
  AI_TakeVector(&v);
  return v;
}

// An array variable passed by reference: where its dimension word lives (the
// slot's copy when it is not a reference); an empty array when the storage
// cannot hold the elements its dimension claims.
inline u8* TakeRef(u32 elementSize = 4) { return AI_TakeArrayRef(elementSize); }
// A single value passed by reference that size bytes are written into.
inline u8* TakeRefOf(u32 size) { return AI_TakeValueRef(size); }

inline void PushObject(OBJ_tdst_GameObject* o) {
  const u32 w = plat::PtrToWord(o);
  AI_PushValue(&w, static_cast<i16>(AI_gaw_IdToRow[AI_C_Type_GameObject]));
}

inline void PushVector(const MATH_tdst_Vector& v) { AI_PushVector(&v); }

}  // namespace ailib
