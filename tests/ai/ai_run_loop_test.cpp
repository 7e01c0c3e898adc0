// The run loop's own cases for the common keywords and variable nodes: the
// same results as the keyword handlers, and the handlers of a keyword table
// put in place of the program's.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <vector>

#include "ai/interp/ai.h"
#include "ai/interp/ai_exec.h"
#include "ai/interp/ai_handlers.h"
#include "ai/interp/ai_stack.h"
#include "ai/interp/ai_tables.h"
#include "base/memory/allocator.h"
#include "engine/obj/obj.h"

namespace ai_run_loop_test {

namespace {

constexpr u8 kConstantRow = 0;
constexpr u8 kKeywordRow = 1;
constexpr u8 kLocalRow = 4;
constexpr u8 kInstanceVarRow = 8;
constexpr u8 kFunctionRow = 2;
constexpr i16 kInt = AI_C_TypeRow_Int;
constexpr i16 kFloat = AI_C_TypeRow_Float;

u32 F(float f) { return std::bit_cast<u32>(f); }

class AiRunLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    AI_InitGlobals();
    AI_ResetContext();
    function_ = static_cast<AI_tdst_Function*>(MEM_AllocZeroed(sizeof(AI_tdst_Function)));
    nodes_ = static_cast<AI_tdst_Node*>(MEM_AllocZeroed(16 * sizeof(AI_tdst_Node)));
    function_->pst_Nodes = nodes_;
    function_->w_RefCount = 1;
  }
  void TearDown() override {
    MEM_Free(nodes_);
    MEM_Free(function_);
    AI_SetTable(2, nullptr, 0);
    AI_BuildIdMaps();
    AI_ResetContext();
    AI_CloseGlobals();
  }
  static AI_tdst_Node Keyword(u16 id, i32 value = 0) {
    return {value, static_cast<i16>(AI_gaw_IdToRow[id]), 0, kKeywordRow};
  }
  static AI_tdst_Node Word(i16 row, u32 word) { return {static_cast<i32>(word), row, 0, kConstantRow}; }
  static AI_tdst_Node Local(i16 row, i32 offset) { return {offset, row, 0, kLocalRow}; }
  static constexpr AI_tdst_Node kEnd = {0, 0, 0, AI_C_Category_End};
  // Runs the nodes (an end node follows) from the first; the index of the
  // node the run ended at.
  // The stack starts level values deep.
  i64 Execute(const std::vector<AI_tdst_Node>& nodes, i32 level = 0) {
    for (size_t i = 0; i < nodes.size(); ++i) nodes_[i] = nodes[i];
    for (size_t i = nodes.size(); i < 16; ++i) nodes_[i] = kEnd;
    function_->ul_NbNodes = 16;
    i32 slot = static_cast<i32>(plat::PtrToWord(nodes_));
    AI_gi_StackLevel = level;
    AI_gi_StackOffset = level * AI_C_SlotSize;
    AI_StartRunBudget();
    const u32 word = AI_ExecuteFunction(function_, &slot, 0, level * AI_C_SlotSize);
    return word < 7 ? -1 : plat::WordToPtr<AI_tdst_Node>(word) - nodes_;
  }
  AI_tdst_Function* function_ = nullptr;
  AI_tdst_Node* nodes_ = nullptr;
};

struct Value {
  i16 row;
  u32 word;
};

// The top of the stack after a run (row and word), and how deep it is.
struct Outcome {
  i32 level;
  Value top;
  u32 local;  // the local at 0
  i64 end;
};

// (A run gives the stack offset back as it found it; the values stay, one
// slot a level.)
Value TopValue() {
  if (AI_gi_StackLevel <= 0) return {-1, 0};
  u32 w;
  std::memcpy(&w, AI_gac_StackValues + (AI_gi_StackLevel - 1) * AI_C_SlotSize, 4);
  return {AI_gast_StackEntries[AI_gi_StackLevel - 1].w_Row, w};
}

// Every keyword the loop runs in line, on int and float operands and on a
// local as the left one, gives what its handler gives: the stack, the local
// and the node the run goes on at.
TEST_F(AiRunLoop, KeywordsRunInLineGiveWhatTheirHandlersGive) {
  const u16 binary[] = {2201, 2202, 2205, 2206, 2219, 2220, 2221, 2227, 2228, 2200,  // assignments
                        2209, 2210, 2211, 2212, 2213, 2214,                          // comparisons
                        2215, 2216, 2217, 2218, 2222, 2223, 2224, 2225, 2226};       // arithmetic
  const Value operands[] = {{kInt, 7}, {kInt, static_cast<u32>(-3)}, {kInt, 0}, {kFloat, F(2.5f)}, {kFloat, F(-0.0f)}};
  for (u16 id : binary) {
    for (const Value& l : operands) {
      for (const Value& r : operands) {
        SCOPED_TRACE(testing::Message() << "keyword " << id << " left " << l.row << ":" << l.word << " right "
                                        << r.row << ":" << r.word);
        // In line: local 0 holds the left value.
        std::memcpy(AI_gac_LocalStack, &l.word, 4);
        const i64 end = Execute({Local(l.row, 0), Word(r.row, r.word), Keyword(id)});
        u32 local;
        std::memcpy(&local, AI_gac_LocalStack, 4);
        const Outcome inLine{AI_gi_StackLevel, TopValue(), local, end};
        // The handler on the same stack.
        std::memcpy(AI_gac_LocalStack, &l.word, 4);
        AI_gi_StackLevel = AI_gi_StackOffset = 0;
        AI_PushValueRef({l.row, AI_gac_LocalStack, AI_C_LocalStackSize});
        AI_PushWord(r.word, r.row);
        AI_tdst_Node node = Keyword(id);
        AI_gast_Keywords[node.w_Param].pfn_Eval(&node);
        std::memcpy(&local, AI_gac_LocalStack, 4);
        const Outcome handler{AI_gi_StackLevel, TopValue(), local, 3};
        EXPECT_EQ(inLine.level, handler.level);
        EXPECT_EQ(inLine.top.row, handler.top.row);
        EXPECT_EQ(inLine.top.word, handler.top.word);
        EXPECT_EQ(inLine.local, handler.local);
        EXPECT_EQ(inLine.end, handler.end);
      }
    }
  }
}

// Steps, jumps and the keep-jumps, in line: the local, the stack and the node
// the run ends at (a jump of 2 from node 2 ends at node 4, else at node 3).
TEST_F(AiRunLoop, StepsAndJumpsRunInLine) {
  struct Case {
    const char* what;
    u16 id;
    Value value;
    i32 level;   // values left
    u32 local;   // the local afterwards
    i64 end;
  } cases[] = {
      {"increment int", 2203, {kInt, 4}, 0, 5, 3},
      {"increment float", 2203, {kFloat, F(1.5f)}, 0, F(2.5f), 3},
      {"decrement int", 2204, {kInt, 0}, 0, 0xFFFFFFFFu, 3},
      {"decrement float", 2204, {kFloat, F(0.5f)}, 0, F(-0.5f), 3},
      {"jump if zero, zero", 2304, {kInt, 0}, 0, 0, 4},
      {"jump if zero, one", 2304, {kInt, 1}, 0, 1, 3},
      {"jump if non-zero, zero", 2305, {kInt, 0}, 0, 0, 3},
      {"jump if non-zero, one", 2305, {kInt, 1}, 0, 1, 4},
      {"keep-jump if zero, zero", 2301, {kInt, 0}, 1, 0, 4},
      {"keep-jump if non-zero, float", 2302, {kFloat, F(1.0f)}, 1, F(1.0f), 4},
      {"keep-jump if non-zero, zero", 2302, {kInt, 0}, 1, 0, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::memcpy(AI_gac_LocalStack, &c.value.word, 4);
    const i64 end = Execute({Local(c.value.row, 0), Keyword(2048), Keyword(c.id, 2)});
    u32 local;
    std::memcpy(&local, AI_gac_LocalStack, 4);
    EXPECT_EQ(AI_gi_StackLevel, c.level);
    EXPECT_EQ(local, c.local);
    EXPECT_EQ(end, c.end);
    if (c.level) {
      EXPECT_EQ(AI_gast_StackEntries[0].w_Row, kInt);  // kept as an integer
    }
  }
  // An unconditional jump takes nothing.
  EXPECT_EQ(Execute({Word(kInt, 1), Keyword(2300, 2), kEnd, Word(kInt, 2)}), 4);
  EXPECT_EQ(AI_gi_StackLevel, 2);
  EXPECT_EQ(TopValue().word, 2u);
}

// The in-line arithmetic and comparisons against known results (the bodies
// are shared with the handlers, so this is what shows a fault in both).
TEST_F(AiRunLoop, InLineArithmeticGivesKnownResults) {
  const i16 kBool = static_cast<i16>(AI_gaw_IdToRow[AI_C_Type_Bool]);
  struct Case {
    const char* what;
    u16 id;
    Value l, r, result;
  } cases[] = {
      {"add ints", 2216, {kInt, 2}, {kInt, 3}, {kInt, 5}},
      {"sub ints", 2215, {kInt, 2}, {kInt, 3}, {kInt, 0xFFFFFFFFu}},
      {"mul ints", 2217, {kInt, 6}, {kInt, 7}, {kInt, 42}},
      {"div ints", 2218, {kInt, 7}, {kInt, 2}, {kInt, 3}},
      {"div int min by -1", 2218, {kInt, 0x80000000u}, {kInt, 0xFFFFFFFFu}, {kInt, 0x80000000u}},
      {"add floats", 2216, {kFloat, F(1.5f)}, {kFloat, F(0.25f)}, {kFloat, F(1.75f)}},
      {"sub floats", 2215, {kFloat, F(1.5f)}, {kFloat, F(0.25f)}, {kFloat, F(1.25f)}},
      {"mul floats", 2217, {kFloat, F(1.5f)}, {kFloat, F(4.0f)}, {kFloat, F(6.0f)}},
      {"div floats", 2218, {kFloat, F(1.5f)}, {kFloat, F(4.0f)}, {kFloat, F(0.375f)}},
      {"div int by float", 2218, {kInt, 3}, {kFloat, F(2.0f)}, {kFloat, F(1.5f)}},
      {"or float int", 2222, {kFloat, F(2.6f)}, {kInt, 1}, {kFloat, F(3.0f)}},
      {"and ints", 2223, {kInt, 6}, {kInt, 3}, {kInt, 2}},
      {"xor ints", 2224, {kInt, 6}, {kInt, 3}, {kInt, 5}},
      {"shift left by 33", 2225, {kInt, 1}, {kInt, 33}, {kInt, 2}},
      {"shift right keeps the sign", 2226, {kInt, 0xFFFFFFF8u}, {kInt, 1}, {kInt, 0xFFFFFFFCu}},
      {"greater", 2212, {kInt, 3}, {kInt, 2}, {kBool, 1}},
      {"greater equal, equal", 2210, {kInt, 2}, {kInt, 2}, {kBool, 1}},
      {"less equal float int", 2211, {kFloat, F(2.5f)}, {kInt, 2}, {kBool, 0}},
      {"less", 2213, {kInt, 0xFFFFFFFFu}, {kInt, 0}, {kBool, 1}},
      {"equal int float", 2209, {kInt, 3}, {kFloat, F(3.4f)}, {kBool, 1}},
      {"not equal", 2214, {kInt, 3}, {kInt, 3}, {kBool, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(Execute({Word(c.l.row, c.l.word), Word(c.r.row, c.r.word), Keyword(c.id)}), 3);
    EXPECT_EQ(AI_gi_StackLevel, 1);
    EXPECT_EQ(TopValue().row, c.result.row);
    EXPECT_EQ(TopValue().word, c.result.word);
  }
}

// A variable node of any kind whose value (or dimension words) would reach
// past the model's variables is refused before the function first runs.
// An instance of its own model whose variables are size zeroed bytes.
AI_tdst_Instance* NewInstance(u32 size) {
  auto* vars = static_cast<AI_tdst_Vars*>(MEM_AllocZeroed(sizeof(AI_tdst_Vars)));
  vars->ul_InitSize = size;
  auto* model = static_cast<AI_tdst_Model*>(MEM_AllocZeroed(sizeof(AI_tdst_Model)));
  model->pst_Vars = vars;
  auto* instance = static_cast<AI_tdst_Instance*>(MEM_AllocZeroed(sizeof(AI_tdst_Instance)));
  instance->pst_Model = model;
  instance->pc_VarsBuffer = static_cast<u8*>(MEM_AllocZeroed(size));
  return instance;
}

void FreeInstance(AI_tdst_Instance* instance) {
  AI_tdst_Model* model = instance->pst_Model.get();
  MEM_Free(model->pst_Vars.get());
  MEM_Free(model);
  MEM_Free(instance->pc_VarsBuffer.get());
  MEM_Free(instance);
}

// A variable node pushes its variable as its row copies it (a plain word, a
// pair, three words, an object code made the actor's), with a reference that
// ends where the variables end: the run's first variable node, which looks
// the buffer up, and the one after it, which finds it known.
TEST_F(AiRunLoop, VariableNodesPushWhatTheirRowCopies) {
  constexpr u32 kSize = 64;
  AI_tdst_Instance* instance = NewInstance(kSize);
  u8* buffer = instance->pc_VarsBuffer.get();
  OBJ_gpst_MainActor = nullptr;
  const struct Case {
    u16 type;
    u32 offset;
    u32 first;   // the variable's first word
    u32 bytes;   // what the push copies from it
    u32 pushed;  // the first word it pushes
  } cases[] = {
      {AI_C_Type_Int, 60, 0x11223344u, 4, 0x11223344u},
      {AI_C_Type_Float, 0, F(1.5f), 4, F(1.5f)},
      {AI_C_Type_TextRef, 16, 0x01020304u, 8, 0x01020304u},
      {AI_C_Type_Vector, 4, 0x0A0B0C0Du, 12, 0x0A0B0C0Du},
      {AI_C_Type_GameObject, 32, 1, 4, 0},  // code 1: the main actor, none here
  };
  for (const Case& c : cases) {
    const i16 row = static_cast<i16>(AI_gaw_IdToRow[c.type]);
    SCOPED_TRACE(testing::Message() << "type " << c.type << " at " << c.offset);
    for (u32 i = 0; i < kSize; ++i) buffer[i] = static_cast<u8>(0x80 + i);
    std::memcpy(buffer + c.offset, &c.first, 4);
    std::memset(AI_gac_StackValues, 0, 2 * AI_C_SlotSize);
    AI_gpst_CurrentInstance = AI_gpst_ApplyInstance = instance;
    const AI_tdst_Node var = {static_cast<i32>(c.offset), row, 0, kInstanceVarRow};
    ASSERT_EQ(Execute({var, var}), 2);
    ASSERT_EQ(AI_gi_StackLevel, 2);
    for (i32 level = 0; level < 2; ++level) {
      SCOPED_TRACE(level);
      const AI_tdst_StackEntry& e = AI_gast_StackEntries[level];
      EXPECT_EQ(e.w_Row, row);
      EXPECT_EQ(e.pv_Value, buffer + c.offset);
      EXPECT_EQ(e.ul_Room, kSize - c.offset);
      const u8* slot = AI_gac_StackValues + level * AI_C_SlotSize;
      u32 pushed;
      std::memcpy(&pushed, slot, 4);
      EXPECT_EQ(pushed, c.pushed);
      for (u32 i = 4; i < AI_C_SlotSize; ++i) EXPECT_EQ(slot[i], i < c.bytes ? buffer[c.offset + i] : 0) << i;
    }
  }
  FreeInstance(instance);
}

// A handler may leave another instance current: the variable nodes after it
// read that instance's variables, not the ones those before it read.
AI_tdst_Instance* g_next = nullptr;
AI_tdst_Node* MakeNextCurrent(AI_tdst_Node* node) {
  AI_gpst_CurrentInstance = AI_gpst_ApplyInstance = g_next;
  return node + 1;
}

TEST_F(AiRunLoop, VariableNodesAfterAHandlerReadTheInstanceItLeaves) {
  AI_tdst_Instance* first = NewInstance(8);
  AI_tdst_Instance* second = NewInstance(8);
  const u32 firstValue = 11, secondValue = 22;
  std::memcpy(first->pc_VarsBuffer.get() + 4, &firstValue, 4);
  std::memcpy(second->pc_VarsBuffer.get() + 4, &secondValue, 4);
  const AI_tdst_TableRow functions[] = {{4096, 0, MakeNextCurrent, nullptr}};
  AI_SetTable(3, functions, 1);
  g_next = second;
  AI_gpst_CurrentInstance = AI_gpst_ApplyInstance = first;
  const AI_tdst_Node var = {4, kInt, 0, kInstanceVarRow};
  const AI_tdst_Node call = {0, 0, 0, kFunctionRow};
  ASSERT_EQ(Execute({var, var, call, var, var}), 5);
  ASSERT_EQ(AI_gi_StackLevel, 4);
  const struct {
    u32 word;
    const u8* from;
  } pushed[] = {{firstValue, first->pc_VarsBuffer.get() + 4},
                {firstValue, first->pc_VarsBuffer.get() + 4},
                {secondValue, second->pc_VarsBuffer.get() + 4},
                {secondValue, second->pc_VarsBuffer.get() + 4}};
  for (i32 level = 0; level < 4; ++level) {
    SCOPED_TRACE(level);
    u32 w;
    std::memcpy(&w, AI_gac_StackValues + level * AI_C_SlotSize, 4);
    EXPECT_EQ(w, pushed[level].word);
    EXPECT_EQ(AI_gast_StackEntries[level].pv_Value, pushed[level].from);
  }
  AI_SetTable(3, nullptr, 0);
  FreeInstance(second);
  FreeInstance(first);
}

TEST_F(AiRunLoop, VariableNodesPastTheVariablesAreRefused) {
  auto* vars = static_cast<AI_tdst_Vars*>(MEM_AllocZeroed(sizeof(AI_tdst_Vars)));
  vars->ul_InitSize = 16;
  auto* model = static_cast<AI_tdst_Model*>(MEM_AllocZeroed(sizeof(AI_tdst_Model)));
  model->pst_Vars = vars;
  struct Case {
    u8 category;
    i32 offset;
    bool accepted;
  } cases[] = {
      // A single int: 4 bytes; an array of n dimensions: n + 1 words at least.
      {20, 12, true}, {20, 16, false}, {21, 8, true}, {21, 12, false},
      {22, 4, true},  {22, 8, false},  {23, 0, true}, {23, 4, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "category " << int(c.category) << " at " << c.offset);
    nodes_[0] = {c.offset, AI_C_Type_Int, 0, c.category};
    nodes_[1] = kEnd;
    function_->ul_NbNodes = 2;
    EXPECT_EQ(AI_CheckFunctionNodes(function_, model), c.accepted);
  }
  MEM_Free(model);
  MEM_Free(vars);
}

// A keyword table put in place of the program's is followed by the run loop:
// its handlers run, whatever keyword the loop would run in line at the same
// row, and the program's table works in line again once it is back.
int g_calls = 0;
AI_tdst_Node* CountingHandler(AI_tdst_Node* node) {
  ++g_calls;
  AI_PushInt(42);
  return node + 1;
}

TEST_F(AiRunLoop, AKeywordTablePutInPlaceIsFollowed) {
  const i16 addRow = static_cast<i16>(AI_gaw_IdToRow[2216]);
  const AI_tdst_Node add = {0, addRow, 0, kKeywordRow};
  const std::vector<AI_tdst_Node> script = {Word(kInt, 2), Word(kInt, 3), add};
  ASSERT_EQ(Execute(script), 3);
  EXPECT_EQ(TopValue().word, 5u);

  // The same rows with a counting handler at Add's row.
  std::vector<AI_tdst_TableRow> rows(AI_gast_Keywords, AI_gast_Keywords + AI_gi_NbKeywords);
  rows[addRow].pfn_Eval = CountingHandler;
  AI_SetTable(2, rows.data(), static_cast<i32>(rows.size()));
  g_calls = 0;
  ASSERT_EQ(Execute(script), 3);
  EXPECT_EQ(g_calls, 1);
  EXPECT_EQ(AI_gi_StackLevel, 3);
  EXPECT_EQ(TopValue().word, 42u);

  // A shorter table: Add's row lies outside it and the node does nothing.
  AI_SetTable(2, rows.data(), addRow);
  g_calls = 0;
  ASSERT_EQ(Execute(script), 3);
  EXPECT_EQ(g_calls, 0);
  EXPECT_EQ(AI_gi_StackLevel, 2);

  // A table longer than the loop keeps ops for: the rows past them run
  // their handlers all the same, an in-line keyword's as its case does.
  std::vector<AI_tdst_TableRow> longer(1100, AI_tdst_TableRow{0, 0, nullptr, nullptr});
  longer[1050].pfn_Eval = CountingHandler;
  longer[1060].pfn_Eval = AI_gast_Keywords[addRow].pfn_Eval;
  AI_SetTable(2, longer.data(), static_cast<i32>(longer.size()));
  g_calls = 0;
  ASSERT_EQ(Execute({Word(kInt, 2), Word(kInt, 3), {0, 1050, 0, kKeywordRow}}), 3);
  EXPECT_EQ(g_calls, 1);
  EXPECT_EQ(AI_gi_StackLevel, 3);
  EXPECT_EQ(TopValue().word, 42u);
  ASSERT_EQ(Execute({Word(kInt, 2), Word(kInt, 3), {0, 1060, 0, kKeywordRow}}), 3);
  EXPECT_EQ(AI_gi_StackLevel, 1);
  EXPECT_EQ(TopValue().word, 5u);
  // A row past the table does nothing.
  ASSERT_EQ(Execute({Word(kInt, 2), Word(kInt, 3), {0, 1100, 0, kKeywordRow}}), 3);
  EXPECT_EQ(AI_gi_StackLevel, 2);

  // The program's table again.
  AI_SetTable(2, nullptr, 0);
  ASSERT_EQ(Execute(script), 3);
  EXPECT_EQ(AI_gi_StackLevel, 1);
  EXPECT_EQ(TopValue().word, 5u);
}

// A handler the loop calls finds the run's budget as the nodes before it
// left it (a nested run it starts takes its nodes from there), whether the
// loop calls it for a keyword or for a library function.
i32 g_seenNodesLeft = -1, g_seenDepth = -1;
AI_tdst_Node* NoteNodesLeft(AI_tdst_Node* node) {
  g_seenNodesLeft = AI_gi_NodesLeft;
  g_seenDepth = AI_gi_RunDepth;
  return node + 1;
}

TEST_F(AiRunLoop, HandlersSeeTheNodesTheRunHasLeft) {
  const i32 budget = AI_gi_NodeBudget;
  AI_gi_NodeBudget = 100;
  // A keyword row of a table put in place, its handler not one the loop
  // runs in line.
  std::vector<AI_tdst_TableRow> rows(AI_gast_Keywords, AI_gast_Keywords + AI_gi_NbKeywords);
  const i16 row = static_cast<i16>(AI_gaw_IdToRow[2216]);
  rows[row].pfn_Eval = NoteNodesLeft;
  AI_SetTable(2, rows.data(), static_cast<i32>(rows.size()));
  g_seenNodesLeft = -1;
  ASSERT_EQ(Execute({Word(kInt, 2), Word(kInt, 3), Word(kInt, 4), {0, row, 0, kKeywordRow}}), 4);
  EXPECT_EQ(g_seenNodesLeft, 97);
  AI_SetTable(2, nullptr, 0);
  const AI_tdst_TableRow functions[] = {{4096, 0, NoteNodesLeft, nullptr}};
  AI_SetTable(3, functions, 1);
  g_seenNodesLeft = -1;
  ASSERT_EQ(Execute({Word(kInt, 2), {0, 0, 0, kFunctionRow}}), 2);
  EXPECT_EQ(g_seenNodesLeft, 99);
  // The handler ran inside the run; the run's depth is given back.
  EXPECT_EQ(g_seenDepth, 1);
  EXPECT_EQ(AI_gi_RunDepth, 0);
  AI_SetTable(3, nullptr, 0);
  AI_gi_NodeBudget = budget;
}

// A run left by an exception (a stop a hook turned into one, a memory
// exception) gives its depth back; a reset of the context starts from none.
struct Thrown {};
AI_tdst_Node* Throw(AI_tdst_Node*) { throw Thrown{}; }

TEST_F(AiRunLoop, ARunLeftByAnExceptionGivesItsDepthBack) {
  const AI_tdst_TableRow functions[] = {{4096, 0, Throw, nullptr}};
  AI_SetTable(3, functions, 1);
  EXPECT_THROW(Execute({Word(kInt, 2), {0, 0, 0, kFunctionRow}}), Thrown);
  EXPECT_EQ(AI_gi_RunDepth, 0);
  AI_SetTable(3, nullptr, 0);
  AI_gi_RunDepth = 3;
  AI_ResetContext();
  EXPECT_EQ(AI_gi_RunDepth, 0);
}

// The sequences the loop runs at once when they begin with instance
// variables (a variable stepped; two variables and an assignment, or a
// comparison with or without the conditional jump after it) give what the
// same nodes give one by one on locals, which the loop never runs at once:
// the variables, the stack, the node the run ends at, the fault. Also with
// the stack too full for the two values, and with the run's node budget
// spent in the middle of a sequence.
TEST_F(AiRunLoop, VariableSequencesGiveWhatTheirNodesGive) {
  // Variables: left at 0, right at 4, and at 8 a zero that each run pushes
  // first (the loop then knows the buffer when the sequence begins).
  AI_tdst_Instance* instance = NewInstance(12);
  u8* vars = instance->pc_VarsBuffer.get();
  const AI_tdst_Node first = {8, kInt, 0, kInstanceVarRow};
  const i16 kBool = static_cast<i16>(AI_gaw_IdToRow[AI_C_Type_Bool]);
  const Value operands[] = {{kInt, 7}, {kInt, static_cast<u32>(-3)}, {kFloat, F(2.5f)}, {kFloat, F(7.0f)}};
  const std::vector<std::vector<u16>> tails = {
      {2203}, {2204},                                  // stepped
      {0, 2201}, {0, 2202}, {0, 2205}, {0, 2200},      // compound assignments, assignment
      {0, 2209, 2305}, {0, 2210, 2304}, {0, 2211, 2305}, {0, 2212, 2304},
      {0, 2213, 2305}, {0, 2214, 2304}, {0, 2212},     // comparisons, the last one's value kept
      {0, 2213, 2048}, {0, 2216}, {0, 0},              // not a sequence, or not one the loop joins
  };
  struct Outcome {
    i32 level;
    Value top;
    u32 left, right;
    i64 end;
    i32 fault;
    bool operator==(const Outcome& o) const {
      return level == o.level && top.row == o.top.row && top.word == o.top.word && left == o.left &&
             right == o.right && end == o.end && fault == o.fault;
    }
  };
  const i32 budget = AI_gi_NodeBudget;
  u32 runs = 0;
  for (const std::vector<u16>& tail : tails) {
    for (const Value& l : operands) {
      for (const Value& r : operands) {
        // Full run; a stack with room for one value only once the first is
        // pushed; budgets that end before, inside and right at the end of
        // the sequence.
        for (const auto& limits : {std::pair{0, 100}, std::pair{AI_C_StackSlots - 2, 100},
                                   std::pair{0, 1}, std::pair{0, 2}, std::pair{0, 3}, std::pair{0, 4}}) {
          // Plain names: a lambda may not capture a structured binding here.
          const int level = limits.first, nodes = limits.second;
          SCOPED_TRACE(testing::Message() << "tail " << tail.back() << " left " << l.row << ":" << l.word
                                          << " right " << r.row << ":" << r.word << " level " << level
                                          << " budget " << nodes);
          auto run = [&](u8 category, u8* place) {
            std::vector<AI_tdst_Node> script = {first, {0, l.row, 0, category}};
            for (u16 id : tail) {
              if (id == 0) script.push_back({4, r.row, 0, category});
              else script.push_back(Keyword(id, 3));
            }
            std::memcpy(place, &l.word, 4);
            std::memcpy(place + 4, &r.word, 4);
            AI_gpst_CurrentInstance = AI_gpst_ApplyInstance = instance;
            AI_gi_NodeBudget = nodes;
            AI_gb_StackFault = 0;
            const i64 end = Execute(script, level);
            AI_gi_NodeBudget = budget;
            Outcome o{AI_gi_StackLevel, TopValue(), 0, 0, end, AI_gb_StackFault};
            std::memcpy(&o.left, place, 4);
            std::memcpy(&o.right, place + 4, 4);
            AI_gb_StackFault = 0;
            return o;
          };
          const Outcome joined = run(kInstanceVarRow, vars);
          const Outcome single = run(kLocalRow, AI_gac_LocalStack);
          EXPECT_TRUE(joined == single) << "level " << joined.level << "/" << single.level << " top "
                                        << joined.top.word << "/" << single.top.word << " left " << joined.left
                                        << "/" << single.left << " end " << joined.end << "/" << single.end
                                        << " fault " << joined.fault << "/" << single.fault;
          ++runs;
        }
      }
    }
  }
  EXPECT_EQ(runs, tails.size() * 16 * 6);
  // Known results: 7 > -3 jumps, and a sum and a step land in the variables.
  std::memcpy(vars, &operands[0].word, 4);
  std::memcpy(vars + 4, &operands[1].word, 4);
  AI_gpst_CurrentInstance = AI_gpst_ApplyInstance = instance;
  const AI_tdst_Node left = {0, kInt, 0, kInstanceVarRow}, right = {4, kInt, 0, kInstanceVarRow};
  EXPECT_EQ(Execute({first, left, right, Keyword(2212), Keyword(2305, 3)}), 7);
  EXPECT_EQ(AI_gi_StackLevel, 1);
  EXPECT_EQ(Execute({first, left, right, Keyword(2212)}), 4);
  EXPECT_EQ(TopValue().row, kBool);
  EXPECT_EQ(TopValue().word, 1u);
  EXPECT_EQ(Execute({first, left, right, Keyword(2201), right, Keyword(2203)}), 6);
  u32 sum, step;
  std::memcpy(&sum, vars, 4);
  std::memcpy(&step, vars + 4, 4);
  EXPECT_EQ(sum, 4u);
  EXPECT_EQ(step, static_cast<u32>(-2));
  // A second variable whose row's copy is not a plain word is pushed as its
  // row copies it: object code 1 is the main actor, none here, so 0.
  OBJ_gpst_MainActor = nullptr;
  const u32 zero = 0, code = 1;
  std::memcpy(vars, &zero, 4);
  std::memcpy(vars + 4, &code, 4);
  const AI_tdst_Node object = {4, static_cast<i16>(AI_gaw_IdToRow[AI_C_Type_GameObject]), 0, kInstanceVarRow};
  ASSERT_EQ(Execute({first, left, object, Keyword(2209)}), 4);
  EXPECT_EQ(TopValue().row, kBool);
  EXPECT_EQ(TopValue().word, 1u);
  FreeInstance(instance);
}

}  // namespace

}  // namespace ai_run_loop_test
