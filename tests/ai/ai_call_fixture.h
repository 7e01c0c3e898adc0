// Library functions called by id through the function category on objects
// made in the test, with modifiers hung on them by hand.
#pragma once
#include <cstring>
#include <vector>

#include "ai/interp/ai.h"
#include "ai/interp/ai_exec.h"
#include "ai/interp/ai_handlers.h"
#include "ai/interp/ai_stack.h"
#include "ai/interp/ai_tables.h"
#include "ai_fixture.h"
#include "base/memory/allocator.h"
#include "engine/obj/obj.h"
#include "modifiers/mdf/mdf_data.h"

namespace aitest {

// An argument or a result.
struct Val {
  enum Kind { I, F, V, O, W, R, S, None } kind = None;
  i32 i = 0;
  float f = 0;
  MATH_tdst_Vector v{0, 0, 0};
  OBJ_tdst_GameObject* o = nullptr;
  u8* r = nullptr;  // an array variable passed by reference
  const char* s = nullptr;  // a string (static text or engine memory)
};
inline Val I(i32 i) { Val v; v.kind = Val::I; v.i = i; return v; }
inline Val F(float f) { Val v; v.kind = Val::F; v.f = f; return v; }
inline Val V(float x, float y, float z) { Val v; v.kind = Val::V; v.v = {x, y, z}; return v; }
inline Val O(OBJ_tdst_GameObject* o) { Val v; v.kind = Val::O; v.o = o; return v; }
inline Val W(u32 w) { Val v; v.kind = Val::W; v.i = static_cast<i32>(w); return v; }
inline Val R(void* array) { Val v; v.kind = Val::R; v.r = static_cast<u8*>(array); return v; }
inline Val S(const char* text) { Val v; v.kind = Val::S; v.s = text; return v; }

inline void PushArg(const Val& v) {
  switch (v.kind) {
    case Val::I: AI_PushInt(v.i); break;
    case Val::F: AI_PushFloat(v.f); break;
    case Val::V: AI_PushVector(&v.v); break;
    case Val::O: {
      const u32 w = plat::PtrToWord(v.o);
      AI_PushValue(&w, static_cast<i16>(AI_gaw_IdToRow[AI_C_Type_GameObject]));
      break;
    }
    case Val::W: {
      const u32 w = static_cast<u32>(v.i);
      AI_PushValue(&w, static_cast<i16>(AI_gaw_IdToRow[AI_C_Type_GameObject]));
      break;
    }
    case Val::R: AI_PushValueRef({AI_C_TypeRow_Int, v.r}); break;
    case Val::S: {
      if (v.s) AI_AddStringArea(v.s, static_cast<u32>(std::strlen(v.s) + 1));  // a string the engine handed out
      const u32 w = plat::PtrToWord(v.s);
      AI_PushValue(&w, static_cast<i16>(AI_gaw_IdToRow[AI_C_Type_String]));
      break;
    }
    default: break;
  }
}
inline Val PopResult(Val::Kind kind) {
  Val r;
  r.kind = kind;
  if (kind == Val::None) return r;
  AI_tdst_StackEntry e = AI_PopEntry();
  if (kind == Val::V) std::memcpy(&r.v, e.pv_Value, 12);
  else if (kind == Val::F) std::memcpy(&r.f, e.pv_Value, 4);
  else if (kind == Val::I || kind == Val::W) std::memcpy(&r.i, e.pv_Value, 4);
  else {
    u32 w;
    std::memcpy(&w, e.pv_Value, 4);
    r.o = plat::WordToPtr<OBJ_tdst_GameObject>(w);
  }
  return r;
}

// Pushes the arguments and evaluates library function id on the applied
// object through the function category (node[1] follows); the node it returns.
inline AI_tdst_Node* EvalFunction(AI_tdst_Node node[2], u16 id, OBJ_tdst_GameObject* applied,
                                  const std::vector<Val>& args) {
  AI_gpst_ApplyGameObject = applied;
  for (const Val& a : args) PushArg(a);
  node[0] = {0, static_cast<i16>(AI_gaw_IdToRow[id]), 0, 3};
  node[1] = {0, 0, 0, 31};
  return AI_EvalCat_Function(&node[0]);
}

class AiCall : public AiTest {
 protected:
  void SetUp() override {
    AiTest::SetUp();
    AI_BuildIdMaps();
    AI_ResetContext();
  }
  void TearDown() override {
    for (auto* o : objects_) {
      if (o->pst_Behaviour) o->pst_Behaviour->pst_Modifiers = nullptr;
      OBJ_GameObject_Remove(o, 0);
    }
    for (void* b : blocks_) MEM_Free(b);
    AI_ResetContext();
    AiTest::TearDown();
  }

  OBJ_tdst_GameObject* Object(u32 identity = OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject) {
    OBJ_tdst_GameObject* o = OBJ_GameObject_Create(identity);
    objects_.push_back(o);
    return o;
  }
  // Engine memory freed at the end of the test.
  template <class T>
  T* Block(u32 count = 1) {
    T* p = static_cast<T*>(MEM_AllocZeroed(static_cast<u32>(sizeof(T) * count)));
    blocks_.push_back(p);
    return p;
  }
  // Appends a modifier of the type with its data to the object's list.
  MDF_tdst_Modifier* AddModifier(OBJ_tdst_GameObject* o, u32 type, void* data, u32 flags = 0) {
    static MDF_tdst_Type s_types[64];
    s_types[type].ul_Id = type;
    MDF_tdst_Modifier* m = Block<MDF_tdst_Modifier>();
    m->pst_Type = &s_types[type];
    m->ul_Flags = flags;
    m->p_Data = data;
    P32<MDF_tdst_Modifier>* slot = &OBJ_EnsureBehaviourParts(o)->pst_Modifiers;
    while (*slot) slot = &slot->get()->pst_Next;
    *slot = m;
    return m;
  }
  template <class T>
  T* AddData(OBJ_tdst_GameObject* o, u32 type, u32 flags = 0) {
    T* d = Block<T>();
    AddModifier(o, type, d, flags);
    return d;
  }

  static void Push(const Val& v) { PushArg(v); }
  static Val Top(Val::Kind kind) { return PopResult(kind); }

  // Runs library function id on the applied object; its result.
  Val Call(u16 id, OBJ_tdst_GameObject* applied, const std::vector<Val>& args = {}, Val::Kind result = Val::None) {
    EXPECT_NE(AI_gaw_IdToRow[id], 0) << id;
    EXPECT_EQ(EvalFunction(node_, id, applied, args), &node_[1]) << id;
    Val r = PopResult(result);
    EXPECT_EQ(AI_gi_StackLevel, 0) << id;
    return r;
  }

  std::vector<OBJ_tdst_GameObject*> objects_;
  std::vector<void*> blocks_;
  AI_tdst_Node node_[2];
};

inline void ExpectVec(const MATH_tdst_Vector& a, float x, float y, float z, float tol = 1e-5f) {
  EXPECT_NEAR(a.x, x, tol);
  EXPECT_NEAR(a.y, y, tol);
  EXPECT_NEAR(a.z, z, tol);
}

}  // namespace aitest
