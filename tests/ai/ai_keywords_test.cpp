// Keywords: the numeric rules, assignments, jumps, the count-up wait and the
// object selector.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <vector>

#include "ai/interp/ai.h"
#include "ai/interp/ai_exec.h"
#include "ai/interp/ai_handlers.h"
#include "ai/interp/ai_stack.h"
#include "ai/interp/ai_tables.h"
#include "base/clock/engine_clock.h"
#include "base/memory/allocator.h"
#include "engine/obj/obj.h"

namespace ai_keywords_test {

namespace {

class AiKeywords : public ::testing::Test {
 protected:
  void SetUp() override {
    AI_InitGlobals();
    AI_ResetContext();
    nodes_[0] = {0, 0, 0, 2};
    nodes_[1] = {0, 0, 0, 31};
  }
  void TearDown() override {
    AI_ResetContext();
    AI_CloseGlobals();
  }
  // Runs keyword id on the stack; the node it returns.
  AI_tdst_Node* Run(u16 id, i32 value = 0) {
    nodes_[0].l_Value = value;
    return AI_gast_Keywords[AI_gaw_IdToRow[id]].pfn_Eval(&nodes_[0]);
  }
  static void PushF(float f) { AI_PushFloat(f); }
  static void PushI(i32 i) { AI_PushInt(i); }
  // The top value: its row and word.
  static std::pair<i16, u32> Top() {
    AI_tdst_StackEntry e = AI_PopEntry();
    u32 w;
    std::memcpy(&w, AI_gac_StackValues + AI_gi_StackOffset, 4);
    return {e.w_Row, w};
  }
  static u32 F(float f) { return std::bit_cast<u32>(f); }
  AI_tdst_Node nodes_[8];
};

constexpr i16 kInt = AI_C_TypeRow_Int;
constexpr i16 kFloat = AI_C_TypeRow_Float;

TEST_F(AiKeywords, OperatorsFollowTheNumericRules) {
  const i16 kBool = static_cast<i16>(AI_gaw_IdToRow[AI_C_Type_Bool]);
  struct Case {
    const char* what;
    u16 id;
    bool leftFloat;
    float left;
    bool rightFloat;
    float right;
    i16 row;
    u32 word;
  } cases[] = {
      {"Add int float", 2216, false, 2, true, 0.5f, kFloat, F(2.5f)},
      {"Add ints", 2216, false, 2, false, 3, kInt, 5},
      {"Or float int", 2222, true, 2.6f, false, 1, kFloat, F(3.0f)},
      {"Equal int float", 2209, false, 3, true, 3.4f, kBool, 1},
      {"Equal float int", 2209, true, 3.0f, false, 3, kBool, 1},
      {"Less ints", 2213, false, -2, false, 1, kBool, 1},
      {"ShiftLeft by 33", 2225, false, 1, false, 33, kInt, 2},
      {"ShiftRight keeps the sign", 2226, false, -8, false, 1, kInt, static_cast<u32>(-4)},
      {"Div truncates", 2218, false, -7, false, 2, kInt, static_cast<u32>(-3)},
      {"Div by zero", 2218, false, 7, false, 0, kInt, 0},
      {"Sub floats", 2215, true, 1.5f, true, 0.25f, kFloat, F(1.25f)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.leftFloat) PushF(c.left); else PushI(static_cast<i32>(c.left));
    if (c.rightFloat) PushF(c.right); else PushI(static_cast<i32>(c.right));
    EXPECT_EQ(Run(c.id), &nodes_[1]);
    auto [row, word] = Top();
    EXPECT_EQ(row, c.row);
    EXPECT_EQ(word, c.word);
    EXPECT_EQ(AI_gi_StackLevel, 0);
  }
}

// Float to int: 1.5 x 2^52 added in double, the low word of the sum.
// Vector sums and differences, each component on its own, left minus right.
TEST_F(AiKeywords, VectorSumAndDifference) {
  const MATH_tdst_Vector l{1, 2, 3}, r{0.5f, -4, 8};
  const struct {
    u16 id;
    MATH_tdst_Vector out;
  } cases[] = {{2406, {1.5f, -2, 11}}, {2405, {0.5f, 6, -5}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    AI_PushVector(&l);
    AI_PushVector(&r);
    EXPECT_EQ(Run(c.id), &nodes_[1]);
    const AI_tdst_StackEntry e = AI_PopEntry();
    EXPECT_EQ(e.w_Row, AI_gaw_IdToRow[AI_C_Type_Vector]);
    MATH_tdst_Vector v;
    std::memcpy(&v, AI_gac_StackValues + AI_gi_StackOffset, 12);
    EXPECT_EQ(v.x, c.out.x);
    EXPECT_EQ(v.y, c.out.y);
    EXPECT_EQ(v.z, c.out.z);
    EXPECT_EQ(AI_gi_StackLevel, 0);
  }
}

// The other vector operators, each component on its own: a negation, a
// vector and a number in either order, comparisons, and the stores into a
// vector through a reference.
TEST_F(AiKeywords, VectorOperatorsActOnEachComponent) {
  const MATH_tdst_Vector a{1, -2, 4}, b{1, -2, 5};
  struct Operand {
    bool isVector;
    MATH_tdst_Vector v;
    float f;
  };
  const Operand A{true, a, 0}, B{true, b, 0}, two{false, {}, 2.0f}, half{false, {}, 0.5f};
  struct Case {
    const char* what;
    u16 id;
    std::vector<Operand> pushes;
    bool vectorOut;
    MATH_tdst_Vector out;
    u32 word;  // the int result when not a vector
  } cases[] = {
      {"VecNegate", 2409, {A}, true, {-1, 2, -4}, 0},
      {"VecMul vector first", 2407, {A, two}, true, {2, -4, 8}, 0},
      {"VecMul number first", 2407, {two, A}, true, {2, -4, 8}, 0},
      {"VecDiv", 2408, {A, half}, true, {2, -4, 8}, 0},
      {"VecScale", 2412, {two, A}, true, {2, -4, 8}, 0},
      {"VecEqual same", 2410, {A, A}, false, {}, 1},
      {"VecEqual z differs", 2410, {A, B}, false, {}, 0},
      {"VecNotEqual z differs", 2411, {A, B}, false, {}, 1},
      {"VecNotEqual same", 2411, {B, B}, false, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const Operand& o : c.pushes) {
      if (o.isVector) AI_PushVector(&o.v);
      else PushF(o.f);
    }
    EXPECT_EQ(Run(c.id), &nodes_[1]);
    ASSERT_EQ(AI_gi_StackLevel, 1);
    if (c.vectorOut) {
      const AI_tdst_StackEntry e = AI_PopEntry();
      EXPECT_EQ(e.w_Row, AI_C_TypeRow_Vector);
      MATH_tdst_Vector v;
      std::memcpy(&v, AI_gac_StackValues + AI_gi_StackOffset, 12);
      EXPECT_EQ(v.x, c.out.x);
      EXPECT_EQ(v.y, c.out.y);
      EXPECT_EQ(v.z, c.out.z);
    } else {
      EXPECT_EQ(Top(), std::make_pair(kInt, c.word));
    }
    EXPECT_EQ(AI_gi_StackLevel, 0);
  }
  // Stores: the vector behind the reference is changed in place.
  struct Store {
    const char* what;
    u16 id;
    Operand right;
    MATH_tdst_Vector out;
  } stores[] = {
      {"VecAssign", 2400, B, {1, -2, 5}},         {"VecAddAssign", 2401, B, {2, -4, 9}},
      {"VecSubAssign", 2402, B, {0, 0, -1}},      {"VecMulAssign", 2403, two, {2, -4, 8}},
      {"VecDivAssign", 2404, half, {2, -4, 8}},
  };
  auto* mem = static_cast<MATH_tdst_Vector*>(MEM_AllocZeroed(12));
  for (const auto& c : stores) {
    SCOPED_TRACE(c.what);
    *mem = a;
    AI_PushValueRef({AI_C_TypeRow_Vector, reinterpret_cast<u8*>(mem)});
    if (c.right.isVector) AI_PushVector(&c.right.v);
    else PushF(c.right.f);
    EXPECT_EQ(Run(c.id), &nodes_[1]);
    EXPECT_EQ(mem->x, c.out.x);
    EXPECT_EQ(mem->y, c.out.y);
    EXPECT_EQ(mem->z, c.out.z);
    EXPECT_EQ(AI_gi_StackLevel, 0);
  }
  MEM_Free(mem);
}

// Every row of the five tables is found again from its id: no id is
// entered twice, and none lands on another table's row.
TEST(AiIdMaps, EveryRowIsFoundFromItsId) {
  AI_InitGlobals();
  AI_BuildIdMaps();
  for (i32 t = 0; t < 5; ++t) {
    const AI_tdst_TableView view = AI_GetTable(t);
    ASSERT_GT(view.i_NbRows, 0) << t;
    for (i32 r = 0; r < view.i_NbRows; ++r) {
      const u16 id = view.pst_Rows[r].uw_Id;
      ASSERT_LT(id, AI_C_NbIds) << t << " " << r;
      EXPECT_EQ(AI_gaw_IdToRow[id], r) << "table " << t << " id " << id;
    }
  }
  // The type rows and ids convert both ways.
  for (i32 r = 0; r < AI_C_NbTypes; ++r) EXPECT_EQ(AI_TypeIdRow(AI_TypeRowId(r)), r) << r;
  AI_CloseGlobals();
}

TEST(AiFloatToInt, LowWordOfTheRoundingSum) {
  struct Case {
    const char* what;
    float value;
    i32 want;
  } cases[] = {
      {"ties to even, down", 2.5f, 2},
      {"ties to even, up", 3.5f, 4},
      {"negative tie", -2.5f, -2},
      {"NaN", std::bit_cast<float>(0x7FC00000u), 0},
      {"infinity", std::bit_cast<float>(0x7F800000u), 0},
      {"minus infinity", std::bit_cast<float>(0xFF800000u), 0},
      {"past 32 bits: the low word", 3e9f, -1294967296},
      {"2^31", 2147483648.0f, INT32_MIN},
      {"past 64 bits", 1e19f, 1610612736},
      {"far past", 1e30f, 1073741872},
  };
  for (const auto& c : cases) EXPECT_EQ(AI_FloatToInt(c.value), c.want) << c.what;
}

TEST_F(AiKeywords, NotOfEachKind) {
  PushI(0);
  Run(2207);
  EXPECT_EQ(Top(), std::make_pair(kInt, 255u));
  PushI(255);
  Run(2207);
  EXPECT_EQ(Top(), std::make_pair(kInt, 0u));
  PushF(0.0f);
  Run(2207);
  EXPECT_EQ(Top(), std::make_pair(kFloat, F(1.0f)));
}

TEST_F(AiKeywords, AssignmentsConvertToTheLeftsType) {
  i32 intVar = 0;
  float floatVar = 0.0f;
  auto* mem = static_cast<u8*>(MEM_AllocZeroed(8));
  AI_PushValueRef({kInt, mem});
  PushF(2.5f);
  Run(2200);
  std::memcpy(&intVar, mem, 4);
  EXPECT_EQ(intVar, 2);
  AI_PushValueRef({kFloat, mem + 4});
  PushI(7);
  Run(2200);
  std::memcpy(&floatVar, mem + 4, 4);
  EXPECT_EQ(floatVar, 7.0f);
  // DivAssign by an int 0 gives 0.
  AI_PushValueRef({kInt, mem});
  PushI(0);
  Run(2206);
  std::memcpy(&intVar, mem, 4);
  EXPECT_EQ(intVar, 0);
  EXPECT_EQ(AI_gi_StackLevel, 0);
  MEM_Free(mem);
}

TEST_F(AiKeywords, JumpsCountNodes) {
  PushI(0);
  EXPECT_EQ(Run(2301, 3), &nodes_[3]);
  EXPECT_EQ(AI_gi_StackLevel, 1);
  EXPECT_EQ(Top(), std::make_pair(kInt, 0u));
  PushF(1.0f);
  EXPECT_EQ(Run(2301, 3), &nodes_[1]);
  AI_PopEntry();
  PushI(0);
  EXPECT_EQ(Run(2304, 2), &nodes_[2]);
  EXPECT_EQ(AI_gi_StackLevel, 0);
  EXPECT_EQ(Run(2300, 5), &nodes_[5]);
}

// Every jump: which condition it jumps on, and whether the condition stays
// on the stack (as an int) or is taken; a jump of 3 lands three nodes on.
TEST_F(AiKeywords, EveryJumpTakesOrKeepsItsCondition) {
  const i16 kBool = static_cast<i16>(AI_gaw_IdToRow[AI_C_Type_Bool]);
  struct Case {
    const char* what;
    u16 id;
    bool push;      // a condition is pushed first
    bool isFloat;
    i32 value;      // the condition (a float's value when isFloat)
    bool jumps;
    i16 leftRow;    // the row left on the stack, -1 for none
    u32 leftWord;
  } cases[] = {
      {"Jump", 2300, false, false, 0, true, -1, 0},
      {"JumpIfZeroKeep on 0", 2301, true, false, 0, true, kInt, 0},
      {"JumpIfZeroKeep on 2", 2301, true, false, 2, false, kInt, 2},
      {"JumpIfZeroKeep on a float 1", 2301, true, true, 1, false, kInt, F(1.0f)},
      {"JumpIfNonZeroKeep on 0", 2302, true, false, 0, false, kInt, 0},
      {"JumpIfNonZeroKeep on -1", 2302, true, false, -1, true, kInt, 0xFFFFFFFFu},
      {"JumpIfNonZeroKeep on a float 1", 2302, true, true, 1, true, kInt, F(1.0f)},
      {"JumpIfZero on 0", 2304, true, false, 0, true, -1, 0},
      {"JumpIfZero on 5", 2304, true, false, 5, false, -1, 0},
      {"JumpIfNonZero on 0", 2305, true, false, 0, false, -1, 0},
      {"JumpIfNonZero on 5", 2305, true, false, 5, true, -1, 0},
      {"FalseJump", 2306, false, false, 0, true, kBool, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.push) {
      if (c.isFloat) PushF(static_cast<float>(c.value));
      else PushI(c.value);
    }
    EXPECT_EQ(Run(c.id, 3), c.jumps ? &nodes_[3] : &nodes_[1]);
    EXPECT_EQ(AI_gb_StackFault, 0);
    if (c.leftRow >= 0) {
      ASSERT_EQ(AI_gi_StackLevel, 1);
      EXPECT_EQ(Top(), std::make_pair(c.leftRow, c.leftWord));
    }
    EXPECT_EQ(AI_gi_StackLevel, 0);
  }
  // A keep-jump with nothing to test faults and goes on.
  for (u16 id : {2301, 2302}) {
    AI_gb_StackFault = 0;
    EXPECT_EQ(Run(id, 3), &nodes_[1]) << id;
    EXPECT_NE(AI_gb_StackFault, 0) << id;
    EXPECT_EQ(AI_gi_StackLevel, 0);
  }
  AI_gb_StackFault = 0;
}

// The temp stack keeps values with their types: taken back last first, read
// in place by depth, dropped by count; a take or read past its bottom
// faults and gives a zero int.
TEST_F(AiKeywords, TempStackKeepsValuesWithTheirTypes) {
  const i16 kVector = AI_C_TypeRow_Vector;
  const MATH_tdst_Vector vec{1, 2, 3};
  PushI(7);
  Run(2102);
  PushF(2.5f);
  Run(2108);
  AI_PushVector(&vec);
  Run(2102);
  EXPECT_EQ(AI_gi_StackLevel, 0);
  EXPECT_EQ(AI_gi_TempStackLevel, 3);
  EXPECT_EQ(AI_gi_TempStackOffset, 20);
  // Depth 0 is the last pushed; a read leaves the temp stack as it is.
  PushI(0);
  Run(2104);
  {
    const AI_tdst_StackEntry e = AI_PopEntry();
    EXPECT_EQ(e.w_Row, kVector);
    MATH_tdst_Vector v;
    std::memcpy(&v, AI_gac_StackValues + AI_gi_StackOffset, 12);
    EXPECT_EQ(v.z, 3.0f);
  }
  PushI(2);
  Run(2104);
  EXPECT_EQ(Top(), std::make_pair(kInt, 7u));
  EXPECT_EQ(AI_gi_TempStackLevel, 3);
  PushI(1);
  Run(2105);
  EXPECT_EQ(AI_gi_TempStackLevel, 2);
  EXPECT_EQ(AI_gi_TempStackOffset, 8);
  Run(2103);
  EXPECT_EQ(Top(), std::make_pair(kFloat, F(2.5f)));
  Run(2103);
  EXPECT_EQ(Top(), std::make_pair(kInt, 7u));
  EXPECT_EQ(AI_gi_TempStackLevel, 0);
  EXPECT_EQ(AI_gi_TempStackOffset, 0);
  EXPECT_EQ(AI_gb_StackFault, 0);
  // Dropping more than there is empties it without a fault.
  PushI(1);
  Run(2102);
  PushI(2);
  Run(2102);
  PushI(5);
  Run(2105);
  EXPECT_EQ(AI_gi_TempStackLevel, 0);
  EXPECT_EQ(AI_gb_StackFault, 0);
  // Past the bottom.
  u8 dest[12];
  std::memset(dest, 0xAB, sizeof dest);
  const AI_tdst_StackEntry e = AI_TakeTemp(dest);
  EXPECT_EQ(e.w_Row, kInt);
  for (u8 b : dest) EXPECT_EQ(b, 0);
  EXPECT_NE(AI_gb_StackFault, 0);
  AI_gb_StackFault = 0;
  PushI(0);
  Run(2104);
  EXPECT_NE(AI_gb_StackFault, 0);
  EXPECT_EQ(AI_gi_StackLevel, 0);
  AI_gb_StackFault = 0;
}

// The temp stack holds 256 values, the last one too; the push after it is a
// fault that keeps nothing. Its bytes bound it as well: 78 messages fit, the
// 79th does not.
TEST_F(AiKeywords, TempStackHoldsExactlyItsEntriesAndBytes) {
  struct Case {
    const char* what;
    i32 fit;
    i16 row;
  } cases[] = {
      {"ints", 256, kInt},
      {"messages", 78, static_cast<i16>(AI_gaw_IdToRow[AI_C_Type_Message])},
  };
  u8 value[64] = {};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AI_ResetContext();
    AI_gb_StackFault = 0;
    for (i32 i = 0; i < c.fit; ++i) {
      std::memcpy(value, &i, 4);
      AI_PushTemp(value, c.row);
    }
    EXPECT_EQ(AI_gb_StackFault, 0);
    ASSERT_EQ(AI_gi_TempStackLevel, c.fit);
    AI_PushTemp(value, c.row);
    EXPECT_NE(AI_gb_StackFault, 0);
    EXPECT_EQ(AI_gi_TempStackLevel, c.fit);
    AI_gb_StackFault = 0;
    const AI_tdst_StackEntry e = AI_TakeTemp(value);
    EXPECT_EQ(e.w_Row, c.row);
    i32 last;
    std::memcpy(&last, value, 4);
    EXPECT_EQ(last, c.fit - 1);
  }
}

TEST_F(AiKeywords, CountUpWait) {
  AI_tdst_Instance instance{};
  AI_gpst_CurrentInstance = AI_gpst_ApplyInstance = &instance;
  AI_gi_CurrentTrack = 2;
  ENG_gf_FrameTime = 0.2f;
  PushF(0.5f);
  Run(2056);
  EXPECT_EQ(instance.af_Timers[2], -0.5f);
  std::vector<u32> reports;
  for (int i = 0; i < 3; ++i) {
    Run(2055);
    reports.push_back(Top().second);
  }
  EXPECT_EQ(reports, (std::vector<u32>{1, 1, 0}));
  EXPECT_EQ(instance.af_Timers[2], 0.0f);
}

// Without an instance, or outside the five tracks (event code runs on
// track -1), the wait neither starts nor counts: it reports 1 each time and
// the instance stays as it was.
TEST_F(AiKeywords, CountUpWaitNeedsAnInstanceAndATrack) {
  ENG_gf_FrameTime = 0.2f;
  const struct {
    bool instance;
    i32 track;
  } cases[] = {{false, 2}, {true, -1}, {true, AI_C_NbTracks}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.instance << " " << c.track);
    AI_tdst_Instance instance{};
    AI_tdst_Instance* inst = c.instance ? &instance : nullptr;
    AI_gi_CurrentTrack = c.track;
    AI_gpst_CurrentInstance = AI_gpst_ApplyInstance = inst;
    PushF(0.5f);
    Run(2056);
    AI_gpst_CurrentInstance = AI_gpst_ApplyInstance = inst;
    Run(2055);
    EXPECT_EQ(Top(), std::make_pair(kInt, 1u));
    EXPECT_EQ(AI_gi_StackLevel, 0);
    const AI_tdst_Instance zero{};
    EXPECT_EQ(std::memcmp(&instance, &zero, sizeof(instance)), 0);
  }
  AI_gpst_CurrentInstance = AI_gpst_ApplyInstance = nullptr;
}

TEST_F(AiKeywords, ApplyObjectReachesPastTimeFunctions) {
  OBJ_tdst_GameObject* x = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject);
  OBJ_tdst_GameObject* me = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject);
  AI_gpst_CurrentGameObject = AI_gpst_ApplyGameObject = me;
  const u32 word = plat::PtrToWord(x);
  AI_PushValue(&word, static_cast<i16>(AI_gaw_IdToRow[AI_C_Type_GameObject]));
  Run(2054);
  EXPECT_EQ(AI_gpst_ApplyGameObject, x);
  // A time function leaves the applied pair.
  AI_tdst_Node node{0, static_cast<i16>(AI_gaw_IdToRow[7101]), 0, 3};
  AI_EvalCat_Function(&node);
  Top();
  EXPECT_EQ(AI_gpst_ApplyGameObject, x);
  // An object function acts on it and resets the pair.
  AI_tdst_Node number{0, static_cast<i16>(AI_gaw_IdToRow[8060]), 0, 3};
  AI_EvalCat_Function(&number);
  Top();
  EXPECT_EQ(AI_gpst_ApplyGameObject, me);
  OBJ_GameObject_Remove(x, 0);
  OBJ_GameObject_Remove(me, 0);
}

// A reset forgets the node slot of the track that ran last, so a return run
// outside any track writes into no slot left behind by an earlier one.
TEST_F(AiKeywords, AResetForgetsTheLastTracksNodeSlot) {
  i32 slot = 77;
  AI_gpi_CurrentNodeSlot = &slot;
  AI_ResetContext();
  EXPECT_EQ(AI_gpi_CurrentNodeSlot, nullptr);
  Run(2100);
  EXPECT_EQ(slot, 77);
}

}  // namespace

}  // namespace ai_keywords_test
