// The math family (scalars, bits, random numbers, vectors, geometry and
// frames) and the colour, light and shared handlers.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "ai/interp/ai.h"
#include "ai/interp/ai_exec.h"
#include "ai/interp/ai_handlers.h"
#include "ai/interp/ai_stack.h"
#include "ai/interp/ai_tables.h"
#include "ai/library/ai_color.h"
#include "ai/library/ai_math.h"
#include "base/memory/allocator.h"
#include "engine/obj/obj.h"
#include "gfx/color/color.h"
#include "gfx/gdi/gdi.h"
#include "gfx/gro/gro.h"
#include "gfx/light/light.h"
#include "platform/crt.h"

namespace ai_math_test {

namespace {

// Tagged value used both for a script argument and for a result. The kind says which field counts;
// the others keep their defaults and are ignored.
struct Val {
  enum Kind { I, F, V, O, Ref, None } kind = None;
  i32 i = 0;
  float f = 0;
  MATH_tdst_Vector v{0, 0, 0};
  OBJ_tdst_GameObject* o = nullptr;
  // Not owned. It points at a variable of the test, which has to outlive the Run call that hands
  // it to a handler.
  u8* ref = nullptr;
  // Type row pushed together with ref; it has a meaning only for kind Ref.
  i16 refRow = 0;
};
Val I(i32 i) { Val v; v.kind = Val::I; v.i = i; return v; }
Val F(float f) { Val v; v.kind = Val::F; v.f = f; return v; }
Val V(float x, float y, float z) { Val v; v.kind = Val::V; v.v = {x, y, z}; return v; }
// Passes the variable itself rather than its value, so what the handler writes is read back from p
// after Run.
Val VecRef(MATH_tdst_Vector* p) { Val v; v.kind = Val::Ref; v.ref = reinterpret_cast<u8*>(p); v.refRow = AI_C_TypeRow_Vector; return v; }
Val FloatRef(float* p) { Val v; v.kind = Val::Ref; v.ref = reinterpret_cast<u8*>(p); v.refRow = AI_C_TypeRow_Float; return v; }

constexpr float kPi = 3.1415927f;

// Sets up a fresh interpreter per test, keeps track of the objects the test creates, and offers
// Run, which sends a call through the same path a script call takes.
class AiMath : public ::testing::Test {
 protected:
  // Epsilon is global and decides the results of the zero tests, so each test starts from the same
  // value, just under 0.0001.
  void SetUp() override {
    AI_InitGlobals();
    AI_ResetContext();
    MATH_gf_Epsilon = 9.9999997e-05f;
  }
  // Objects are removed while the interpreter globals are still up, and the context is reset
  // before those globals close. Epsilon and the random seed go back to fixed values because both
  // outlive the fixture. Lights are not freed here; the test that allocates them does that.
  void TearDown() override {
    for (auto* o : objects_) OBJ_GameObject_Remove(o, 0);
    MATH_gf_Epsilon = 9.9999997e-05f;
    plat::SRand(1);
    AI_ResetContext();
    AI_CloseGlobals();
  }
  // Puts one argument on the interpreter stack according to its kind. A value of kind None pushes
  // nothing.
  static void Push(const Val& v) {
    switch (v.kind) {
      case Val::I: AI_PushInt(v.i); break;
      case Val::F: AI_PushFloat(v.f); break;
      case Val::V: AI_PushVector(&v.v); break;
      case Val::O: {
        // Stack values for objects are 32-bit words, so the pointer is converted first, and the
        // row comes from the game object type id.
        const u32 w = plat::PtrToWord(v.o);
        AI_PushValue(&w, static_cast<i16>(AI_gaw_IdToRow[AI_C_Type_GameObject]));
        break;
      }
      case Val::Ref: AI_PushValueRef({v.refRow, v.ref}); break;
      case Val::None: break;
    }
  }
  // Runs function id through the interpreter's function category with the
  // arguments; the result of the given kind, the stack checked empty after.
  Val Run(u16 id, const std::vector<Val>& args, Val::Kind result) {
    // Pushed in script order, so the last argument ends up on top of the stack.
    for (const Val& a : args) Push(a);
    // The node holds a table row, not the script id, so the id is translated through
    // AI_gaw_IdToRow first.
    node_[0] = {0, static_cast<i16>(AI_gaw_IdToRow[id]), 0, 3};
    // Evaluating a call returns the node to go on with. A function takes up one node, hence the
    // address of the second entry.
    EXPECT_EQ(AI_EvalCat_Function(&node_[0]), &node_[1]) << id;
    Val r;
    r.kind = result;
    if (result != Val::None) {
      AI_tdst_StackEntry e = AI_PopEntry();
      // 12 bytes are the three floats of a vector; the int and float results take 4.
      if (result == Val::V) std::memcpy(&r.v, e.pv_Value, 12);
      else std::memcpy(result == Val::F ? static_cast<void*>(&r.f) : static_cast<void*>(&r.i), e.pv_Value, 4);
      // The row shows that the handler pushed the right type; the copied bytes alone could not
      // tell an int from a float.
      EXPECT_EQ(e.w_Row, result == Val::I ? AI_C_TypeRow_Int : result == Val::F ? AI_C_TypeRow_Float : AI_C_TypeRow_Vector)
          << id;
    }
    // Catches a handler that pops too few or too many arguments. Leftovers would also shift the
    // arguments of the next Run in the same test.
    EXPECT_EQ(AI_gi_StackLevel, 0) << id;
    return r;
  }
  // Creates an object and records it for removal in TearDown, so callers must not remove it
  // themselves. The light test passes a wider identity to get an object that can carry a light.
  OBJ_tdst_GameObject* Object(u32 identity = OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject) {
    OBJ_tdst_GameObject* o = OBJ_GameObject_Create(identity);
    objects_.push_back(o);
    return o;
  }
  std::vector<OBJ_tdst_GameObject*> objects_;
  // Light blocks allocated by the light test, kept so that it can free them at its end.
  std::vector<LIGHT_tdst_Light*> lights_;
  // The first entry is the call itself; the second is there so that its address can be compared
  // with the node the evaluator returns.
  AI_tdst_Node node_[2] = {};
};

// Compares per component. A tolerance of 0 demands equal values, though -0.0 still matches 0.0,
// and a NaN component fails with whatever tolerance.
void ExpectVec(const MATH_tdst_Vector& a, float x, float y, float z, float tol = 1e-5f) {
  EXPECT_NEAR(a.x, x, tol);
  EXPECT_NEAR(a.y, y, tol);
  EXPECT_NEAR(a.z, z, tol);
}

// ---------------------------------------------------------------------------
// Scalars: one table, each case through the handler and, where there is
// one, through its C routine.

struct ScalarCase {
  const char* what;
  u16 id;
  std::vector<Val> args;
  Val::Kind kind;
  // A double holds each 32-bit int exactly, INT32_MIN included, so one field serves both kinds and
  // is narrowed when compared.
  double expected;  // int or float result
  // Left null where only the handler is checked.
  std::function<double()> viaC;
};

// Runs each row through the handler and then, if viaC is set, through the C routine, expecting the
// same number from both.
TEST_F(AiMath, ScalarFunctions) {
  // Bit numbers wrap at 32: 33 acts as bit 1 and gives 2, and 35 tests bit 3 of 8. Modulo takes
  // the sign of the dividend, so -7 by 3 gives -1. Clamp (5, 10, 0) ends at 0, so the upper bound
  // wins when the bounds are crossed. Epsilon lies between the two small IsZero inputs, 0.00005
  // and 0.00015. Some rows pass an int where a float is used, such as Cos and Max, and so cover
  // the conversion as well.
  const ScalarCase cases[] = {
      {"BitSet (0, 33) sets bit 1", 6040, {I(0), I(33)}, Val::I, 2, nullptr},
      {"BitClear", 6041, {I(7), I(1)}, Val::I, 5, nullptr},
      {"BitTest set", 6042, {I(8), I(35)}, Val::I, 1, nullptr},
      {"BitTest clear", 6042, {I(8), I(2)}, Val::I, 0, nullptr},
      {"BitToggle", 6145, {I(5), I(0)}, Val::I, 4, nullptr},
      {"BitSet bit 31", 6040, {I(0), I(31)}, Val::I, static_cast<double>(INT32_MIN), nullptr},
      {"Sin", 6043, {F(kPi / 2)}, Val::F, 1.0, [] { return AI_EvalFunc_MATHSin_C(kPi / 2); }},
      {"Cos", 6044, {I(0)}, Val::F, 1.0, [] { return AI_EvalFunc_MATHCos_C(0); }},
      {"Acos", 6162, {F(-1)}, Val::F, kPi, [] { return AI_EvalFunc_MATHAcos_C(-1); }},
      {"Sqrt", 6138, {F(16)}, Val::F, 4, nullptr},
      {"Ln", 6139, {F(1)}, Val::F, 0, nullptr},
      {"Log10", 6140, {F(1000)}, Val::F, 3, [] { return AI_EvalFunc_MATHLog10_C(1000); }},
      {"Pow", 6163, {F(2), F(10)}, Val::F, 1024, [] { return AI_EvalFunc_MATHPow_C(2, 10); }},
      {"Abs", 6107, {F(-2.5f)}, Val::F, 2.5, nullptr},
      {"AbsInt", 6108, {I(-7)}, Val::I, 7, nullptr},
      {"AbsInt of the most negative int", 6108, {I(INT32_MIN)}, Val::I, static_cast<double>(INT32_MIN), nullptr},
      {"Sign (-0.0) is 1", 6136, {F(-0.0f)}, Val::F, 1.0, [] { return AI_EvalFunc_MATHSign_C(-0.0f); }},
      {"Sign (-3)", 6136, {F(-3)}, Val::F, -1.0, [] { return AI_EvalFunc_MATHSign_C(-3); }},
      {"SignInt (0) is 0", 6137, {I(0)}, Val::I, 0, [] { return AI_EvalFunc_MATHSignInt_C(0); }},
      {"SignInt (-9)", 6137, {I(-9)}, Val::I, -1, [] { return AI_EvalFunc_MATHSignInt_C(-9); }},
      {"Modulo (-7, 3)", 6141, {I(-7), I(3)}, Val::I, -1, [] { return AI_EvalFunc_MATHModulo_C(-7, 3); }},
      {"Modulo by 0 gives 0", 6141, {I(7), I(0)}, Val::I, 0, [] { return AI_EvalFunc_MATHModulo_C(7, 0); }},
      {"Modulo of the most negative int by -1", 6141, {I(INT32_MIN), I(-1)}, Val::I, 0, nullptr},
      {"FModulo (-7.5, 2.0)", 6148, {F(-7.5f), F(2)}, Val::F, -1.5, [] { return AI_EvalFunc_MATHFModulo_C(-7.5f, 2); }},
      {"Clamp (5, 10, 0): min above max", 6117, {F(5), F(10), F(0)}, Val::F, 0, [] { return AI_EvalFunc_MATHClamp_C(5, 10, 0); }},
      {"Clamp inside", 6117, {F(5), F(0), F(10)}, Val::F, 5, nullptr},
      {"Min", 6118, {F(3), F(-1)}, Val::F, -1, nullptr},
      {"Max", 6119, {I(3), F(-1)}, Val::F, 3, nullptr},
      {"Lerp clamps t", 6133, {F(2), F(4), F(1.5f)}, Val::F, 4, [] { return AI_EvalFunc_MATHLerp_C(2, 4, 1.5f); }},
      {"Lerp", 6133, {F(2), F(4), F(0.25f)}, Val::F, 2.5, [] { return AI_EvalFunc_MATHLerp_C(2, 4, 0.25f); }},
      {"Snap (2.5, 1.0) ties to even", 6126, {F(2.5f), F(1)}, Val::F, 2, [] { return AI_EvalFunc_MATHSnap_C(2.5f, 1); }},
      {"Snap (3.5, 1.0)", 6126, {F(3.5f), F(1)}, Val::F, 4, [] { return AI_EvalFunc_MATHSnap_C(3.5f, 1); }},
      {"Snap with step 0 gives 0", 6126, {F(3.5f), F(0)}, Val::F, 0, [] { return AI_EvalFunc_MATHSnap_C(3.5f, 0); }},
      {"IsZero", 6120, {F(0.00005f)}, Val::I, 1, [] { return AI_EvalFunc_MATHIsZero_C(0.00005f); }},
      {"IsZero of 0.4", 6120, {F(0.4f)}, Val::I, 0, nullptr},
      {"IsZeroTol", 6135, {F(0.4f), F(0.5f)}, Val::I, 1, nullptr},
      {"IsZeroTol above the tolerance", 6135, {F(0.6f), F(0.5f)}, Val::I, 0, nullptr},
      {"IsZeroTol of a negative value", 6135, {F(-0.4f), F(0.5f)}, Val::I, 1, nullptr},
      {"IsZero just above epsilon", 6120, {F(0.00015f)}, Val::I, 0, nullptr},
      {"EqualTol", 6153, {F(1), F(1.2f), F(0.25f)}, Val::I, 1, [] { return AI_EvalFunc_MATHEqualTol_C(1, 1.2f, 0.25f); }},
      {"EqualTol outside", 6153, {F(1), F(1.5f), F(0.25f)}, Val::I, 0, nullptr},
      {"EqualTol just outside, below", 6153, {F(1), F(0.7f), F(0.25f)}, Val::I, 0, nullptr},
      {"Clamp below the range", 6117, {F(-3), F(-2), F(10)}, Val::F, -2, nullptr},
      {"Clamp above the range", 6117, {F(12), F(-2), F(10)}, Val::F, 10, nullptr},
      {"Min of ints and floats", 6118, {F(-1), I(3)}, Val::F, -1, nullptr},
      {"Max, larger second", 6119, {F(-1), I(3)}, Val::F, 3, nullptr},
      {"GetEpsilon", 6122, {}, Val::F, 9.9999997e-05f, nullptr},
      {"RandFloat (2, 2)", 6045, {F(2), F(2)}, Val::F, 2, [] { return AI_EvalFunc_MATHRandFloat_C(2, 2); }},
      {"RandInt (5, 5)", 6046, {I(5), I(5)}, Val::I, 5, [] { return AI_EvalFunc_MATHRandInt_C(5, 5); }},
      {"RandBinomial with max equal to min", 6143, {F(5), F(1), F(3), F(3)}, Val::F, 3,
       [] { return AI_MATHRandBinomial(5, 1, 3, 3); }},
      {"RandBinomial with step 0", 6143, {F(5), F(0), F(10), F(0)}, Val::F, 0, [] { return AI_MATHRandBinomial(5, 0, 10, 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Reseeding per row keeps the random rows independent of their place in the table.
    plat::SRand(1);
    Val r = Run(c.id, c.args, c.kind);
    if (c.kind == Val::I) {
      // Ints must match exactly, while floats may differ by a few units in the last place.
      EXPECT_EQ(r.i, static_cast<i32>(c.expected));
    } else {
      EXPECT_FLOAT_EQ(r.f, static_cast<float>(c.expected));
    }
    if (c.viaC) {
      // Both sides are compared as floats, also for int results; the int values used with viaC are
      // small enough to survive that exactly.
      EXPECT_FLOAT_EQ(static_cast<float>(c.viaC()), static_cast<float>(c.expected));
    }
  }
  // Neither the draws of equal bounds nor step 0 advanced the sequence.
  plat::SRand(1);
  Run(6045, {F(2), F(2)}, Val::F);
  Run(6046, {I(5), I(5)}, Val::I);
  // 41 is the first number after seed 1. Had either call above drawn a number, this would be the
  // second one instead.
  EXPECT_EQ(plat::Rand(), 41);
}

// Replays one seed three ways, as raw draws, through the C routine and through the handler, to
// show that they share a single generator and that RandInt uses one draw per call.
TEST_F(AiMath, TheSharedRandomSequence) {
  plat::SRand(1);
  EXPECT_EQ(plat::Rand(), 41);
  // RandInt (0, 10): r x 10 / 32767, and 10 becomes 9.
  plat::SRand(1);
  std::vector<i32> expected;
  for (int i = 0; i < 200; ++i) {
    i32 r = plat::Rand();
    // The first draw, 41, gives 410 / 32767 = 0. A draw of 32766 still gives 9; only 32767 reaches
    // 10, which is why that value is folded back.
    i32 v = (r * 10) / 32767;
    expected.push_back(v == 10 ? 9 : v);
  }
  plat::SRand(1);
  for (int i = 0; i < 200; ++i) {
    // Handler and C routine take turns on the same sequence. An extra draw in either would shift
    // the results that follow away from the expected list.
    const i32 v = i % 2 ? AI_EvalFunc_MATHRandInt_C(0, 10) : Run(6046, {I(0), I(10)}, Val::I).i;
    EXPECT_EQ(v, expected[i]);
    EXPECT_GE(v, 0);
    EXPECT_LE(v, 9);
  }
  // Binomial draws: whole numbers 0..10.
  plat::SRand(1);
  for (int i = 0; i < 50; ++i) {
    // Only the shape of the result is checked here: with step 1 from minimum 0, each draw has to
    // be a whole number within the bounds.
    const float b = i % 2 ? AI_MATHRandBinomial(5, 1, 10, 0) : Run(6143, {F(5), F(1), F(10), F(0)}, Val::F).f;
    EXPECT_EQ(b, std::trunc(b));
    EXPECT_GE(b, 0.0f);
    EXPECT_LE(b, 10.0f);
  }
}

TEST_F(AiMath, SetEpsilonChangesTheZeroTests) {
  // The setter leaves nothing on the stack, hence kind None. The new value stays in the global
  // until TearDown puts the default back.
  Run(6121, {F(0.5f)}, Val::None);
  EXPECT_EQ(MATH_gf_Epsilon, 0.5f);
  EXPECT_EQ(Run(6120, {F(0.4f)}, Val::I).i, 1);
  // 0.45 lies under the new epsilon of 0.5, so the vector null test follows the same global as the
  // scalar one.
  EXPECT_EQ(Run(6110, {V(0.45f, 0, 0)}, Val::I).i, 1);
  // The engine's tolerance setter writes the same epsilon.
  AI_SetTolerance(0.0001f);
  EXPECT_EQ(MATH_gf_Epsilon, 0.0001f);
  EXPECT_EQ(Run(6120, {F(0.4f)}, Val::I).i, 0);
}

// ---------------------------------------------------------------------------
// Vectors

TEST_F(AiMath, VectorFunctions) {
  // A row uses expectedV or expectedF depending on kind; the other is just a placeholder.
  struct Case {
    const char* what;
    u16 id;
    std::vector<Val> args;
    Val::Kind kind;
    MATH_tdst_Vector expectedV;
    float expectedF;
    std::function<MATH_tdst_Vector()> viaC;
  } cases[] = {
      {"Normalize of zero is zero", 6101, {V(0, 0, 0)}, Val::V, {0, 0, 0}, 0,
       [] { MATH_tdst_Vector v{0, 0, 0}, r; AI_EvalFunc_MATHVecNormalize_C(&v, &r); return r; }},
      {"Normalize", 6101, {V(0, 3, 4)}, Val::V, {0, 0.6f, 0.8f}, 0, nullptr},
      {"Cross", 6104, {V(1, 0, 0), V(0, 1, 0)}, Val::V, {0, 0, 1}, 0,
       [] { MATH_tdst_Vector a{1, 0, 0}, b{0, 1, 0}, r; AI_EvalFunc_MATHVecCross_C(&a, &b, &r); return r; }},
      {"Project", 6159, {V(3, 4, 5), V(0, 1, 0)}, Val::V, {0, 4, 0}, 0, nullptr},
      {"Lerp clamps", 6123, {V(0, 0, 0), V(2, 4, 6), F(2)}, Val::V, {2, 4, 6}, 0, nullptr},
      {"Lerp", 6123, {V(1, -2, 3), V(5, 2, -1), F(0.25f)}, Val::V, {2, -1, 2}, 0,
       [] { MATH_tdst_Vector a{1, -2, 3}, b{5, 2, -1}, r; AI_EvalFunc_MATHVecLerp_C(&a, &b, 0.25f, &r); return r; }},
      {"Lerp clamps below", 6123, {V(1, -2, 3), V(5, 2, -1), F(-1)}, Val::V, {1, -2, 3}, 0, nullptr},
      {"Slerp halfway", 6128, {V(1, 0, 0), V(0, 2, 0), F(0.5f)}, Val::V, {1.0606602f, 1.0606602f, 0}, 0, nullptr},
      // A quarter of the turn, the length a quarter of the way from 1 to 2.
      {"Slerp a quarter", 6128, {V(1, 0, 0), V(0, 2, 0), F(0.25f)}, Val::V, {1.1548494f, 0.4783543f, 0}, 0, nullptr},
      {"Rotate (1, 0, 0) about (0, 0, 2) by pi/2", 6142, {V(1, 0, 0), V(0, 0, 2), F(kPi / 2)}, Val::V, {0, 1, 0}, 0,
       [] { MATH_tdst_Vector v{1, 0, 0}, axis{0, 0, 2}, r; AI_EvalFunc_MATHVecRotate_C(&v, &axis, kPi / 2, &r); return r; }},
      {"Rotate about a zero axis returns v", 6142, {V(1, 2, 3), V(0, 0, 0), F(1)}, Val::V, {1, 2, 3}, 0, nullptr},
      {"Norm", 6100, {V(3, 4, 0)}, Val::F, {}, 5, nullptr},
      {"SqrNorm", 6164, {V(1, 2, 3)}, Val::F, {}, 14, nullptr},
      {"Distance", 6102, {V(1, 1, 1), V(4, 5, 1)}, Val::F, {}, 5, nullptr},
      {"Dot", 6103, {V(1, 2, 3), V(4, 5, 6)}, Val::F, {}, 32, nullptr},
      {"Angle of x and y", 6129, {V(1, 0, 0), V(0, 1, 0)}, Val::F, {}, kPi / 2, nullptr},
      {"Angle of a vector with itself", 6129, {V(0, 3, 4), V(0, 3, 4)}, Val::F, {}, 0, nullptr},
      {"Angle of opposite vectors", 6129, {V(0, 3, 4), V(0, -3, -4)}, Val::F, {}, 3.1415927f, nullptr},
      {"Signed angle about (0, 0, -1)", 6130, {V(1, 0, 0), V(0, 1, 0), V(0, 0, -1)}, Val::F, {}, -kPi / 2, nullptr},
      {"Cosine with a zero vector", 6131, {V(0, 0, 0), V(0, 1, 0)}, Val::F, {}, 0, nullptr},
      {"Sine signed", 6132, {V(1, 0, 0), V(0, 1, 0), V(0, 0, -1)}, Val::F, {}, -1, nullptr},
  };
  // Slerp turns the direction and blends the length separately. Halfway from (1, 0, 0) to (0, 2,
  // 0) is 45 degrees at length 1.5, so both components are 1.5 x 0.7071068 = 1.0606602. At a
  // quarter it is 22.5 degrees at length 1.25, giving 1.25 x 0.9238795 = 1.1548494 and 1.25 x
  // 0.3826834 = 0.4783543.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Val r = Run(c.id, c.args, c.kind);
    // Vector results get the default tolerance of 1e-5, scalar ones a tighter 1e-6.
    if (c.kind == Val::V) ExpectVec(r.v, c.expectedV.x, c.expectedV.y, c.expectedV.z);
    else EXPECT_NEAR(r.f, c.expectedF, 1e-6f);
    if (c.viaC) {
      MATH_tdst_Vector v = c.viaC();
      ExpectVec(v, c.expectedV.x, c.expectedV.y, c.expectedV.z);
    }
  }
  // Exactly 0 and exactly pi.
  MATH_tdst_Vector a{0, 3, 4}, b{0, -3, -4};
  // Compared without tolerance: a cosine rounded just past 1 or -1 would turn the arc cosine into
  // NaN and fail here.
  EXPECT_EQ(AI_EvalFunc_MATHVecAngle_C(&a, &a), 0.0f);
  EXPECT_EQ(AI_EvalFunc_MATHVecAngle_C(&a, &b), 3.1415927f);
  MATH_tdst_Vector x{1, 0, 0}, y{0, 1, 0}, down{0, 0, -1};
  // The cross product of x and y points up. The reference axis points down, so the quarter turn
  // counts as negative.
  EXPECT_FLOAT_EQ(AI_EvalFunc_MATHVecAngleSigned_C(&x, &y, &down), -kPi / 2);
  // The rotation axis variable becomes a unit vector.
  MATH_tdst_Vector axis{0, 0, 2}, out;
  // The routine normalises the caller's axis in place, (0, 0, 2) to (0, 0, 1), so a caller that
  // still needs the old length has to keep a copy.
  AI_EvalFunc_MATHVecRotate_C(&x, &axis, kPi / 2, &out);
  ExpectVec(axis, 0, 0, 1, 0);
}

// These handlers take a reference and return nothing, so the result is read from the test's own
// variable after Run.
TEST_F(AiMath, InPlaceVectorFunctions) {
  MATH_tdst_Vector v{3, 4, 0};
  // Sets the length and keeps the direction: (3, 4, 0) has length 5, so it is scaled by 10 / 5 =
  // 2.
  Run(6124, {VecRef(&v), F(10)}, Val::None);
  ExpectVec(v, 6, 8, 0);
  MATH_tdst_Vector zero{0, 0, 0};
  // A zero vector has no direction to scale, so it has to stay exactly zero instead of turning
  // into NaN from a division by its length.
  Run(6124, {VecRef(&zero), F(10)}, Val::None);
  ExpectVec(zero, 0, 0, 0, 0);
  // The in-place normalisations leave a zero vector zero.
  Run(6146, {VecRef(&zero)}, Val::None);
  ExpectVec(zero, 0, 0, 0, 0);
  MATH_tdst_Vector up{0, 0, 5};
  // 6147 works on X and Y alone and clears Z. A purely vertical vector has no length in that plane
  // and so becomes zero.
  Run(6147, {VecRef(&up)}, Val::None);
  ExpectVec(up, 0, 0, 0, 0);
  MATH_tdst_Vector w{3, 0, 4};
  Run(6146, {VecRef(&w)}, Val::None);
  ExpectVec(w, 0.6f, 0, 0.8f);
  MATH_tdst_Vector flat{3, 4, 9};
  // The length is taken from X and Y only, 5 here, and the 9 in Z is dropped.
  AI_EvalFunc_MATHVecNormalizeXY_C(&flat);
  ExpectVec(flat, 0.6f, 0.8f, 0);
  MATH_tdst_Vector s{2.5f, 3.5f, -1.2f};
  // Each component is snapped on its own, ties going to the even multiple: 2.5 to 2, 3.5 to 4, and
  // -1.2 to -1.
  Run(6127, {VecRef(&s), F(1)}, Val::None);
  ExpectVec(s, 2, 4, -1, 0);
  Run(6125, {VecRef(&s)}, Val::None);
  ExpectVec(s, 0, 0, 0, 0);
  MATH_tdst_Vector d;
  MATH_tdst_Vector src{2, 4, 6};
  // The destination comes first, before the source and the divisor.
  AI_EvalFunc_MATHVecDivide_C(&d, &src, 2);
  ExpectVec(d, 1, 2, 3);
}

TEST_F(AiMath, NullAndEqualityTestsCompareBitPatterns) {
  // The two inputs lie on either side of the default epsilon.
  EXPECT_EQ(Run(6110, {V(0.00005f, 0, 0)}, Val::I).i, 1);
  EXPECT_EQ(Run(6110, {V(0.0002f, 0, 0)}, Val::I).i, 0);
  // 6109 uses no tolerance: -0.0 passes although its sign bit is set, while even 1e-30 counts as
  // non-zero.
  EXPECT_EQ(Run(6109, {V(-0.0f, 0, 0)}, Val::I).i, 1);
  EXPECT_EQ(Run(6109, {V(1e-30f, 0, 0)}, Val::I).i, 0);
  // The tolerance is inclusive and ignores the sign, so -0.2 passes at 0.2 and -0.21 does not.
  EXPECT_EQ(Run(6134, {V(0.1f, -0.2f, 0), F(0.2f)}, Val::I).i, 1);
  EXPECT_EQ(Run(6134, {V(0.1f, -0.21f, 0), F(0.2f)}, Val::I).i, 0);
  MATH_tdst_Vector v{0.1f, -0.2f, 0};
  // The C routine takes the tolerance as the bit pattern of a float. Passing 0.2f directly would
  // convert it to the integer 0, hence the bit_cast. For non-negative floats the order of the bit
  // patterns is the order of the values.
  EXPECT_EQ(AI_EvalFunc_MATHVecIsNullTol_C(&v, std::bit_cast<u32>(0.2f)), 1);
  EXPECT_EQ(MATH_VecBitsWithin(&v, std::bit_cast<u32>(0.19f)), 0);
  // The differences here are at most about 0.1, under 0.2; in the next call X differs by 0.3, and
  // one component is enough to fail.
  EXPECT_EQ(Run(6152, {V(1, 1, 1), V(1.1f, 0.95f, 1), F(0.2f)}, Val::I).i, 1);
  EXPECT_EQ(Run(6152, {V(1, 1, 1), V(1.3f, 1, 1), F(0.2f)}, Val::I).i, 0);
  MATH_tdst_Vector nan{std::nanf(""), 0, 0}, zero{0, 0, 0};
  // NaN must not count as near anything. A test written as "not greater than the tolerance" would
  // let it through, because comparisons with NaN are false.
  EXPECT_EQ(AI_EvalFunc_MATHVectorsNearlyEqual_C(&nan, &zero, 1.0f), 0);
}

// The closest point on the parabola through the two points about the
// origin: the arguments reach the geometry in script order, and the point
// (not the dropped direction) comes back.
TEST_F(AiMath, ParabolaClosestPointTakesItsArgumentsInOrder) {
  const MATH_tdst_Vector point{0.5f, 2.25f, 0.125f}, p1{-2, 1, 0}, p2{3, 1.5f, 0}, origin{0, -1, 0};
  const float scale = 1.75f;
  MATH_tdst_Vector want, direction, swapped;
  MATH_ParabolaClosestPoint(&want, &direction, &point, &p1, &p2, &origin, scale);
  // Copied now because the call for the swapped order writes into direction again.
  const MATH_tdst_Vector wantDirection = direction;
  // p1 and p2 play the same part (the parabola is symmetric); p2 and the
  // origin do not.
  MATH_ParabolaClosestPoint(&swapped, &direction, &point, &p1, &origin, &p2, scale);
  const Val r = Run(6114, {V(point.x, point.y, point.z), V(p1.x, p1.y, p1.z), V(p2.x, p2.y, p2.z),
                           V(origin.x, origin.y, origin.z), F(scale)},
                    Val::V);
  // Tolerance 0 is possible because the handler is expected to pass the very same inputs to the
  // same geometry routine.
  ExpectVec(r.v, want.x, want.y, want.z, 0.0f);
  EXPECT_GT(std::fabs(swapped.x - want.x) + std::fabs(swapped.y - want.y), 1e-3f);  // the order shows
  // Point and direction have to differ clearly, or a handler that returned the wrong one of the
  // two would go unnoticed.
  EXPECT_GT(std::fabs(want.x - wantDirection.x) + std::fabs(want.y - wantDirection.y), 1e-3f);
}

TEST_F(AiMath, ClampToCone) {
  // Outside the cone: on its edge, the length kept.
  Val r = Run(6144, {V(1, 1, 0), V(1, 0, 0), F(0.5f), I(0)}, Val::V);
  // The input lies pi / 4, about 0.785, off the axis, which is outside the half angle of 0.5. Only
  // its direction may change, so the length stays the square root of 2.
  EXPECT_NEAR(MATH_NormVector(&r.v), std::sqrt(2.0f), 1e-5f);
  MATH_tdst_Vector axis{1, 0, 0};
  EXPECT_NEAR(AI_EvalFunc_MATHVecAngle_C(&r.v, &axis), 0.5f, 1e-5f);
  // The angle alone would also fit the opposite edge of the cone; a positive y shows that the
  // vector stayed on its own side.
  EXPECT_GT(r.v.y, 0.0f);
  // Inside: unchanged, or made a unit vector with flag 4.
  ExpectVec(Run(6144, {V(2, 0.1f, 0), V(3, 0, 0), F(0.5f), I(0)}, Val::V).v, 2, 0.1f, 0);
  MATH_tdst_Vector in{2, 0, 0}, out;
  // Flag 4 normalises even a vector that needs no clamping: (2, 0, 0) becomes (1, 0, 0).
  AI_VecClampToCone(&in, &axis, 0.5f, 4, &out);
  ExpectVec(out, 1, 0, 0);
  // Exactly against the axis: v's length on the edge, in the plane of the
  // axis and world Z (world X for a vertical axis).
  MATH_tdst_Vector back{-2, 0, 0};
  AI_VecClampToCone(&back, &axis, 0.5f, 0, &out);
  // Opposite vectors have a zero cross product and so define no plane to turn in. Normalising that
  // product without a fallback would give NaN.
  EXPECT_FALSE(std::isnan(out.x) || std::isnan(out.y) || std::isnan(out.z));
  EXPECT_NEAR(MATH_NormVector(&out), 2.0f, 1e-5f);
  EXPECT_NEAR(out.y, 0.0f, 1e-6f);
  EXPECT_NEAR(AI_EvalFunc_MATHVecAngle_C(&out, &axis), 0.5f, 1e-5f);
  MATH_tdst_Vector vertical{0, 0, 1}, below{0, 0, -3};
  AI_VecClampToCone(&below, &vertical, 0.5f, 0, &out);
  EXPECT_NEAR(MATH_NormVector(&out), 3.0f, 1e-5f);
  // With the axis along Z the fallback is world X, so the turn again happens in the XZ plane and y
  // stays 0.
  EXPECT_NEAR(out.y, 0.0f, 1e-6f);
  EXPECT_NEAR(AI_EvalFunc_MATHVecAngle_C(&out, &vertical), 0.5f, 1e-5f);
}

// ---------------------------------------------------------------------------
// Geometry and frames

TEST_F(AiMath, ObjectFrames) {
  // Checks directions, points and their inverses against one object with a known rotation and
  // position, first through the applied object and then through the C routines that take the
  // object directly.
  OBJ_tdst_GameObject* o = Object();
  MATH_RotateGlobalZ(OBJ_pst_GetAbsoluteMatrix(o), kPi / 2);
  OBJ_pst_GetAbsoluteMatrix(o)->T = {5, 6, 7};
  // T is written directly above, so the matrix type has to be told by hand that there is a
  // translation.
  OBJ_pst_GetAbsoluteMatrix(o)->lType |= MATH_Ci_Translation;
  // Taken from the matrix rather than written out, so the expectations do not depend on which way
  // RotateGlobalZ turns.
  const MATH_tdst_Vector yAxis = OBJ_pst_GetAbsoluteMatrix(o)->J;
  AI_gpst_ApplyGameObject = o;
  Val r = Run(6106, {V(0, 1, 0)}, Val::V);
  ExpectVec(r.v, yAxis.x, yAxis.y, yAxis.z);
  EXPECT_EQ(AI_gpst_ApplyGameObject, AI_gpst_CurrentGameObject);  // reset
  // The frame handlers reset the applied object after use, so it has to be set again before each
  // of these calls.
  AI_gpst_ApplyGameObject = o;
  // A point takes the translation along, so the local origin lands on T. The same zero vector sent
  // through 6106 as a direction stays zero.
  ExpectVec(Run(6166, {V(0, 0, 0)}, Val::V).v, 5, 6, 7);
  AI_gpst_ApplyGameObject = o;
  ExpectVec(Run(6106, {V(0, 0, 0)}, Val::V).v, 0, 0, 0);
  AI_gpst_ApplyGameObject = o;
  // The inverse of the first call: the object's Y axis in global space is (0, 1, 0) in its own
  // frame.
  ExpectVec(Run(6105, {V(yAxis.x, yAxis.y, yAxis.z)}, Val::V).v, 0, 1, 0);
  MATH_tdst_Vector in{0, 1, 0}, out;
  AI_EvalFunc_MATHLocalToGlobal_C(o, &in, &out);
  ExpectVec(out, yAxis.x, yAxis.y, yAxis.z);
  AI_EvalFunc_MATHGlobalToLocal_C(o, &yAxis, &out);
  ExpectVec(out, 0, 1, 0);
  in = {1, 0, 0};
  AI_EvalFunc_MATHPointLocalToGlobal_C(o, &in, &out);
  // The result is T plus the object's X axis. Z stays 7 because a turn about Z leaves that axis
  // horizontal.
  ExpectVec(out, 5 + OBJ_pst_GetAbsoluteMatrix(o)->I.x, 6 + OBJ_pst_GetAbsoluteMatrix(o)->I.y, 7);
  // Without an object the frame handlers give the zero vector.
  for (u16 id : {6105, 6106, 6166}) {
    SCOPED_TRACE(id);
    // Set inside the loop because each of these handlers resets the applied object on its way out.
    AI_gpst_ApplyGameObject = nullptr;
    ExpectVec(Run(id, {V(1, 2, 3)}, Val::V).v, 0, 0, 0, 0);
  }
  // The other math handlers leave the applied pair.
  OBJ_tdst_GameObject* other = Object();
  AI_gpst_ApplyGameObject = other;
  Run(6100, {V(1, 0, 0)}, Val::F);
  EXPECT_EQ(AI_gpst_ApplyGameObject, other);
}

TEST_F(AiMath, FramesOfFrontAndUp) {
  const MATH_tdst_Vector front{0.6f, 0.8f, 0}, up{0, 0, 1};
  // The local front is -Y, so (0, -1, 0) must map onto the given front vector.
  Val r = Run(6116, {V(0, -1, 0), V(front.x, front.y, front.z), V(0, 0, 1)}, Val::V);
  ExpectVec(r.v, front.x, front.y, front.z);
  MATH_tdst_Vector local{1, 0, 0}, out;
  AI_VecFromFrame(&local, &front, &up, &out);
  // (0, 0, 1) x (0.6, 0.8, 0) = (-0.8, 0.6, 0).
  ExpectVec(out, -0.8f, 0.6f, 0);  // x goes along up x front
  // Interpolated frames: the ends, and halfway between two fronts.
  MATH_tdst_Vector f{9, 9, 9}, u{9, 9, 9};
  // The arguments are the two outputs, then front and up of the first frame, front and up of the
  // second, and the fraction. The outputs start at 9, so one left unwritten would show.
  Run(6115, {VecRef(&f), VecRef(&u), V(1, 0, 0), V(0, 0, 1), V(0, 1, 0), V(0, 0, 1), F(0)}, Val::None);
  ExpectVec(f, 1, 0, 0);
  ExpectVec(u, 0, 0, 1);
  Run(6115, {VecRef(&f), VecRef(&u), V(1, 0, 0), V(0, 0, 1), V(0, 1, 0), V(0, 0, 1), F(0.5f)}, Val::None);
  ExpectVec(f, 0.70710677f, 0.70710677f, 0);
  ExpectVec(u, 0, 0, 1);
  // A quarter of the way stays nearer the first front.
  Run(6115, {VecRef(&f), VecRef(&u), V(1, 0, 0), V(0, 0, 1), V(0, 1, 0), V(0, 0, 1), F(0.25f)}, Val::None);
  // A quarter of the 90 degrees between the fronts is 22.5 degrees, with cosine 0.9238795 and sine
  // 0.3826834.
  ExpectVec(f, 0.9238795f, 0.3826834f, 0);
  // Two ups: half way from up to a tilted up.
  Run(6115, {VecRef(&f), VecRef(&u), V(1, 0, 0), V(0, 0, 1), V(1, 0, 0), V(0, -1, 0), F(0.5f)}, Val::None);
  ExpectVec(f, 1, 0, 0);
  // The front is the same at both ends, so only the up turns: 45 degrees from (0, 0, 1) towards
  // (0, -1, 0).
  ExpectVec(u, 0, -0.70710677f, 0.70710677f);
  // Both ends are the same frame, so even a fraction of 7 has to give that frame back.
  AI_InterpolateFrame(&f, &u, &front, &up, &front, &up, 7.0f);
  ExpectVec(f, front.x, front.y, front.z);
}

// Each row gives the arguments in script order and the point expected back. Cases without a
// solution have a fixed answer too: the zero vector, the input point or the target's position,
// depending on the handler.
TEST_F(AiMath, LinesSegmentsAndPlanes) {
  struct Case {
    const char* what;
    u16 id;
    std::vector<Val> args;
    MATH_tdst_Vector expected;
  } cases[] = {
      {"project on a line", 6112, {V(3, 4, 0), V(0, 0, 0), V(10, 0, 0)}, {3, 0, 0}},
      {"closest point on a segment, beyond b", 6113, {V(13, 4, 0), V(0, 0, 0), V(10, 0, 0)}, {10, 0, 0}},
      {"margin 3 on a segment of 10: the midpoint", 6161, {V(-5, 1, 0), V(0, 0, 0), V(10, 0, 0), F(3)}, {5, 0, 0}},
      {"margin 2, point beyond a", 6161, {V(-5, 1, 0), V(0, 0, 0), V(10, 0, 0), F(2)}, {2, 0, 0}},
      {"margin 2, point in the middle", 6161, {V(4, 1, 0), V(0, 0, 0), V(10, 0, 0), F(2)}, {4, 0, 0}},
      {"segment across a plane", 6154, {V(0, 0, 5), V(0, 0, 1), V(1, 1, 0), V(1, 1, 10)}, {1, 1, 5}},
      {"segment ending before the plane", 6154, {V(0, 0, 5), V(0, 0, 1), V(1, 1, 0), V(1, 1, 4)}, {0, 0, 0}},
      {"segment in a parallel plane", 6154, {V(0, 0, 5), V(0, 0, 1), V(0, 0, 1), V(3, 0, 1)}, {0, 0, 0}},
      {"line across a plane", 6155, {V(0, 0, 5), V(0, 0, 1), V(1, 1, 0), V(1, 1, 4)}, {1, 1, 5}},
      {"line parallel to a plane", 6155, {V(0, 0, 5), V(0, 0, 1), V(0, 0, 1), V(3, 0, 1)}, {0, 0, 0}},
      {"along a direction onto a plane", 6156, {V(1, 2, 9), V(0, 0, 5), V(0, 0, 1), V(1, 0, 1)}, {-3, 2, 5}},
      {"along a direction parallel to the plane: the point", 6156, {V(1, 2, 9), V(0, 0, 5), V(0, 0, 1), V(1, 0, 0)}, {1, 2, 9}},
      {"onto a plane through the origin", 6157, {V(1, 2, 9), V(0, 0, 1), V(0, 0, 1)}, {1, 2, 0}},
      {"parallel, through the origin: the point", 6157, {V(1, 2, 9), V(0, 0, 1), V(0, 1, 0)}, {1, 2, 9}},
      {"Bezier2 at 0.5", 6165, {F(0.5f), V(0, 0, 0), V(1, 2, 0), V(2, 0, 0)}, {1, 1, 0}},
      // 0.5625 P0 + 0.375 P1 + 0.0625 P2: each point weighs its own share.
      {"Bezier2 at 0.25", 6165, {F(0.25f), V(0, 0, 4), V(1, 2, 0), V(2, 0, 0)}, {0.5f, 0.75f, 2.25f}},
      {"Bezier2 is not clamped", 6165, {F(2), V(0, 0, 0), V(1, 0, 0), V(2, 0, 0)}, {4, 0, 0}},
      {"intercept a standing target", 6160, {V(0, 0, 0), V(10, 0, 0), F(5), V(0, 0, 0)}, {10, 0, 0}},
      {"intercept a target that cannot be caught: its position", 6160, {V(0, 0, 0), V(10, 0, 0), F(1), V(0, 5, 0)}, {10, 0, 0}},
      {"intercept at the target's speed: its position", 6160, {V(0, 0, 0), V(10, 0, 0), F(5), V(5, 0, 0)}, {10, 0, 0}},
      {"intercept a crossing target", 6160, {V(0, 0, 0), V(10, -5, 0), F(10), V(0, 5, 0)}, {10, 0, 0}},
      // Faster than the hunter and running away: both times are negative,
      // and the later one places the point behind the target.
      {"a target running away faster", 6160, {V(0, 0, 0), V(10, 0, 0), F(3), V(5, 0, 0)}, {3.75f, 0, 0}},
  };
  // Margin 2 on the 10 long segment leaves 2 to 8, so a point at -5 lands on 2. Along (1, 0, 1)
  // from height 9 to height 5 takes -4 steps, giving (-3, 2, 5). Bezier2 at 2 weighs its points 1,
  // -4 and 4, so x = -4 + 8 = 4. The crossing target is met after 1 second at (10, 0, 0). For the
  // one running away, 10 + 5t = -3t gives t = -1.25 and x = 10 - 6.25 = 3.75.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The tolerance is wider than the default, 1e-4 instead of 1e-5.
    ExpectVec(Run(c.id, c.args, Val::V).v, c.expected.x, c.expected.y, c.expected.z, 1e-4f);
  }
  MATH_tdst_Vector p{-5, 1, 0}, a{0, 0, 0}, b{10, 0, 0}, out;
  AI_EvalFunc_MATHSegmentClosestPointMargin_C(&p, &a, &b, 2, &out);
  ExpectVec(out, 2, 0, 0);
  // The same point without a margin goes all the way to the end a.
  AI_EvalFunc_MATHSegmentClosestPoint_C(&p, &a, &b, &out);
  ExpectVec(out, 0, 0, 0);
  // The C routine leaves its out vector for a parallel direction.
  MATH_tdst_Vector q{0, 0, 5}, n{0, 0, 1}, d{1, 0, 0};
  out = {7, 7, 7};
  // The direction lies in the plane, so there is no crossing. The script handler returns the input
  // point in that case, as the table shows, whereas a caller of the C routine has to preset the
  // output itself.
  AI_EvalFunc_MATHProjectOnPlaneAlong_C(&p, &q, &n, &d, &out);
  ExpectVec(out, 7, 7, 7, 0);
  EXPECT_NEAR(Run(6111, {V(3, 4, 0), V(0, 0, 0), V(10, 0, 0)}, Val::F).f, 4.0f, 1e-6f);
  // The first two arguments are opposite corners in no fixed order, as Y runs from 5 down to 2
  // here; the last is the point. Its Z of 4 lies on a face and still counts as inside. In the next
  // call Y = 6 is out of range.
  EXPECT_EQ(Run(6158, {V(1, 5, 0), V(3, 2, 4), V(2, 3, 4)}, Val::I).i, 1);
  EXPECT_EQ(Run(6158, {V(1, 5, 0), V(3, 2, 4), V(2, 6, 4)}, Val::I).i, 0);
}

// The sphere has radius 2 about the origin. The handler returns whether the segment hits and
// writes distance and hit point through references.
TEST_F(AiMath, SegmentAgainstASphere) {
  struct Case {
    const char* what;
    MATH_tdst_Vector a, b;
    i32 result;
    float distance;
    MATH_tdst_Vector hit;
  } cases[] = {
      {"from inside: 1, distance -1, hit untouched", {0, 0, 0}, {10, 0, 0}, 1, -1.0f, {9, 9, 9}},
      {"through", {-10, 0, 0}, {10, 0, 0}, 1, 8.0f, {-2, 0, 0}},
      {"ending short", {-10, 0, 0}, {-9, 0, 0}, 0, 8.0f, {9, 9, 9}},
      {"sphere behind", {-10, 0, 0}, {-20, 0, 0}, 0, 99.0f, {9, 9, 9}},
      {"passing beside", {-10, 5, 0}, {10, 5, 0}, 0, 99.0f, {9, 9, 9}},
  };
  // From x = -10 the sphere is entered at x = -2, after 8 units. The segment ending at -9 is too
  // short, yet the distance of 8 is still written, so a caller must go by the return value and not
  // by the distance. A start inside reports a hit with distance -1 and no hit point.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MATH_tdst_Vector hit{9, 9, 9};
    // 99 and the 9s in hit are markers: where they survive, the handler wrote nothing.
    float distance = 99.0f;
    const i32 r = Run(6151, {VecRef(&hit), FloatRef(&distance), V(c.a.x, c.a.y, c.a.z), V(c.b.x, c.b.y, c.b.z),
                             V(0, 0, 0), F(2)},
                      Val::I)
                      .i;
    EXPECT_EQ(r, c.result);
    EXPECT_FLOAT_EQ(distance, c.distance);
    ExpectVec(hit, c.hit.x, c.hit.y, c.hit.z);
    MATH_tdst_Vector hit2{9, 9, 9}, centre{0, 0, 0};
    float distance2 = 99.0f;
    EXPECT_EQ(AI_SegmentHitsSphere(&hit2, &distance2, &c.a, &c.b, &centre, 2), c.result);
    EXPECT_FLOAT_EQ(distance2, c.distance);
  }
}

// ---------------------------------------------------------------------------
// Colours, lights and the shared handlers

TEST_F(AiMath, Colours) {
  // The first argument goes into the lowest byte and the fourth into the highest, so 0x12, 0x34,
  // 0x56, 0x78 pack to 0x78563412.
  EXPECT_EQ(static_cast<u32>(Run(15100, {I(0x12), I(0x34), I(0x56), I(0x78)}, Val::I).i), 0x78563412u);
  EXPECT_EQ(AI_EvalFunc_COLORMake_C(0x12, 0x34, 0x56, 0x78), 0x78563412u);
  // Each channel is cut to 8 bits; without that, 0x1FF would spill into the second channel.
  EXPECT_EQ(Run(15100, {I(0x1FF), I(0), I(0), I(0)}, Val::I).i, 0xFF);
  EXPECT_EQ(Run(15101, {I(0x78563412)}, Val::I).i, 0x12);
  EXPECT_EQ(Run(15102, {I(0x78563412)}, Val::I).i, 0x34);
  EXPECT_EQ(Run(15103, {I(0x78563412)}, Val::I).i, 0x56);
  // The answer is 0, not the top byte 0x78; this id is also in the list of zero-returning ids in
  // the last test.
  EXPECT_EQ(Run(15104, {I(0x78563412)}, Val::I).i, 0);
  EXPECT_EQ(static_cast<u32>(Run(15107, {}, Val::I).i), 0xFF000000u);
  const i32 a = 0x10203040, b = static_cast<i32>(0xF0E0D0C0u);
  // The fraction is clamped to 0..1, so 1.5 returns the second colour and -1 the first, both bit
  // for bit.
  EXPECT_EQ(Run(15105, {I(a), I(b), F(1.5f)}, Val::I).i, b);
  EXPECT_EQ(Run(15105, {I(a), I(b), F(-1)}, Val::I).i, a);
  // A quarter of the way: the packed blend of the two in script order, each
  // channel a quarter of the way (less its truncated shares).
  const u32 quarter = static_cast<u32>(Run(15105, {I(a), I(b), F(0.25f)}, Val::I).i);
  EXPECT_EQ(quarter, COLOR_Blend(static_cast<u32>(a), static_cast<u32>(b), 0.25f));
  for (u32 shift = 0; shift < 32; shift += 8) {
    // b is negative as an i32, so it is shifted as unsigned to bring plain zero bits in from the
    // top.
    const i32 from = (a >> shift) & 0xFF, to = static_cast<i32>((static_cast<u32>(b) >> shift) & 0xFF);
    const i32 got = static_cast<i32>((quarter >> shift) & 0xFF);
    // For the lowest byte, 64 towards 192 gives 64 + 128 / 4 = 96. The 2 allows for both shares
    // being rounded down.
    EXPECT_NEAR(got, from + (to - from) / 4, 2) << shift;
  }
}

TEST_F(AiMath, LightsOfObjects) {
  // Makes an object with a light of the given kind, near 2 and far 5. The object is removed by
  // TearDown, but the light block belongs to this test.
  auto lightObject = [&](u32 kind) {
    OBJ_tdst_GameObject* o =
        Object(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject | OBJ_C_IdentityFlag_Lights);
    auto* l = static_cast<LIGHT_tdst_Light*>(MEM_AllocZeroed(sizeof(LIGHT_tdst_Light)));
    l->ul_Flags = kind;
    l->f_Near = 2.0f;
    l->f_Far = 5.0f;
    lights_.push_back(l);
    // The light slot is declared as a graphic object pointer, hence the cast.
    o->pst_Behaviour->pst_Light = reinterpret_cast<GRO_tdst_Object*>(l);
    return std::make_pair(o, l);
  };
  auto [point, pl] = lightObject(0);
  auto [directional, dl] = lightObject(1);
  AI_gpst_ApplyGameObject = point;
  // A negative distance means "leave as it is": near stays 2 while far becomes 7.
  Run(8502, {F(-1.0f), F(7.0f)}, Val::None);
  EXPECT_EQ(pl->f_Near, 2.0f);
  EXPECT_EQ(pl->f_Far, 7.0f);
  // The light handlers reset the applied object as well, which is why it is set again before each
  // call below.
  EXPECT_EQ(AI_gpst_ApplyGameObject, AI_gpst_CurrentGameObject);
  // A directional light ignores the distances, so both fields keep their starting values.
  AI_EvalFunc_LIGHTSetDistances_C(directional, 1.0f, 7.0f);
  EXPECT_EQ(dl->f_Near, 2.0f);
  EXPECT_EQ(dl->f_Far, 5.0f);
  AI_gpst_ApplyGameObject = directional;
  // The field still holds 5, but for a directional light the getter answers 0.
  EXPECT_EQ(Run(8504, {}, Val::F).f, 0.0f);
  AI_gpst_ApplyGameObject = point;
  EXPECT_EQ(Run(8503, {}, Val::F).f, 2.0f);
  AI_gpst_ApplyGameObject = point;
  EXPECT_EQ(Run(8504, {}, Val::F).f, 7.0f);
  AI_gpst_ApplyGameObject = point;
  Run(8501, {I(0x11223344)}, Val::None);
  AI_gpst_ApplyGameObject = point;
  EXPECT_EQ(Run(8500, {}, Val::I).i, 0x11223344);
  AI_gpst_ApplyGameObject = point;
  // The flag number wraps at 32: 37 acts as bit 5, which gives 0x20 and is then found again by
  // asking for flag 5.
  Run(8507, {I(37), I(1)}, Val::None);
  EXPECT_EQ(pl->ul_Flags, 0x20u);
  AI_gpst_ApplyGameObject = point;
  EXPECT_EQ(Run(8508, {I(5)}, Val::I).i, 1);
  AI_EvalFunc_LIGHTSetFlag_C(point, 5, 0);
  EXPECT_EQ(pl->ul_Flags, 0u);
  // Without a light: nothing, and 0.
  OBJ_tdst_GameObject* bare = Object();
  AI_gpst_ApplyGameObject = bare;
  EXPECT_EQ(Run(8500, {}, Val::I).i, 0);
  // TearDown still removes both objects, so the pointers are cleared before the blocks are freed;
  // otherwise the objects would be left holding freed lights.
  point->pst_Behaviour->pst_Light = nullptr;
  directional->pst_Behaviour->pst_Light = nullptr;
  for (auto* l : lights_) MEM_Free(l);
}

TEST_F(AiMath, TheDrawFlagOfTheDisplayContext) {
  // The display context is a global that other code uses, so it is kept here and put back before
  // the temporary one is freed.
  GDI_tdst_DisplayData* saved = GDI_gpst_CurrentDisplayData;
  GDI_gpst_CurrentDisplayData = nullptr;
  // Without a display context there is no flag to read, and the answer is 0.
  EXPECT_EQ(Run(8514, {I(1)}, Val::I).i, 0);
  auto* dd = static_cast<GDI_tdst_DisplayData*>(MEM_AllocZeroed(sizeof(GDI_tdst_DisplayData)));
  GDI_gpst_CurrentDisplayData = dd;
  // The return value is the state before the call, so the first switch on answers 0 and the next
  // one 1.
  EXPECT_EQ(Run(8514, {I(1)}, Val::I).i, 0);
  EXPECT_EQ(Run(8514, {I(1)}, Val::I).i, 1);
  // A value of 2 also answers the old state, and the bit is still set afterwards.
  EXPECT_EQ(Run(8514, {I(2)}, Val::I).i, 1);
  EXPECT_NE(dd->ul_DefaultDrawMask & 0x4000u, 0u);
  // Switching off reports the old state, 1, and clears the bit.
  EXPECT_EQ(Run(8514, {I(0)}, Val::I).i, 1);
  EXPECT_EQ(dd->ul_DefaultDrawMask & 0x4000u, 0u);
  // Restored before the free, so the global does not point at released memory in between.
  GDI_gpst_CurrentDisplayData = saved;
  MEM_Free(dd);
}

TEST_F(AiMath, SharedHandlersTakeExactlyTheirArguments) {
  // Each id gets three values of different types and must consume all of them without a result;
  // the check is the stack level at the end of Run.
  for (u16 id : {4112, 4113, 6510, 12005, 12019, 12026, 12055, 12056, 12057, 12070, 15051, 15421}) {
    SCOPED_TRACE(id);
    Run(id, {V(1, 2, 3), F(1), I(2)}, Val::None);  // the stack is empty after
  }
  // These ids take one argument and still push an int, 0, so a script that reads the result finds
  // a value on the stack.
  for (u16 id : {7022, 12522, 15104, 16233}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(Run(id, {V(1, 2, 3)}, Val::I).i, 0);
  }
}

}  // namespace

}  // namespace ai_math_test
