// AI_ExecuteFunction, AI_InterpretNodes, the node categories and the
// checks made on a function's nodes before they are first relocated.
#include "ai/interp/ai_exec.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "ai/interp/ai.h"
#include "ai/interp/ai_handlers.h"
#include "ai/interp/ai_keyword_ops.h"
#include "ai/interp/ai_load.h"
#include "ai/interp/ai_stack.h"
#include "ai/interp/ai_tables.h"
#include "base/loader/loader.h"
#include "base/log/log.h"
#include "engine/eve/eve.h"
#include "engine/obj/obj.h"

AI_tdst_Instance* AI_gpst_CurrentInstance = nullptr;
AI_tdst_Instance* AI_gpst_ApplyInstance = nullptr;
OBJ_tdst_GameObject* AI_gpst_CurrentGameObject = nullptr;
OBJ_tdst_GameObject* AI_gpst_ApplyGameObject = nullptr;
AI_tdst_Function* AI_gpst_CurrentFunction = nullptr;
i32* AI_gpi_CurrentNodeSlot = nullptr;
i32 AI_gi_CurrentTrack = 0;
u8 AI_gac_LocalStack[AI_C_LocalStackSize];
u32 AI_gul_SizeLocalStack = 0;
i32 AI_gi_LocalHighWater = 0;
i32 AI_gi_RunDepth = 0;
i32 AI_gi_FunctionStackLevel = 0;
i32 AI_gi_FrameStackLevel = 0;
AI_tdst_VarsCache AI_gst_VarsCache = {nullptr, nullptr, 0};

void AI_EmptyHook(...) {}

namespace {

u8 g_scratch[64];

// A zeroed value that absorbs writes: the answer to an access outside its
// buffer.
u8* Scratch() {
  std::memset(g_scratch, 0, sizeof(g_scratch));
  return g_scratch;
}

AI_tdst_Node* Next(AI_tdst_Node* node) { return node + 1; }

u16 CategoryRow(i32 id) { return AI_gaw_IdToRow[id]; }

void NoteLocal(u32 offset, u32 size) {
  if (static_cast<i32>(offset + size) > AI_gi_LocalHighWater)
    AI_gi_LocalHighWater = static_cast<i32>(offset + size);
}

// The local at the current base plus offset, or scratch outside the stack.
u8* LocalAt(i32 offset, u32 size) {
  const u64 at = static_cast<u64>(AI_gul_SizeLocalStack) + static_cast<u32>(offset);
  if (offset < 0 || at + size > AI_C_LocalStackSize) {
    LOG_Printf("[Error] AI_EvalCat_LocalVar() - local at %d outside the local stack\n", offset);
    return Scratch();
  }
  NoteLocal(static_cast<u32>(offset), size);
  return AI_gac_LocalStack + at;
}

// The element of an array variable whose dimension words begin at array
// (the buffer ends at end), indices taken from the stack; scratch with an
// error line when an index is outside its dimension.
u8* Element(u8* array, const u8* end, i32 dims, i32 row) {
  i32 idx[3] = {0, 0, 0};
  for (i32 d = 0; d < dims; ++d) {
    AI_tdst_StackEntry e = AI_PopEntry();
    std::memcpy(&idx[d], e.pv_Value, 4);
  }
  if (!array || array + 4 * dims > end) return Scratch();
  u32 w[3];
  std::memcpy(w, array, 4 * dims);
  const u32 size = AI_TypeRowSize(row);
  // idx[0] was pushed last.
  i64 linear = 0;
  for (i32 d = 0; d < dims; ++d) {
    if (idx[d] < 0 || static_cast<u32>(idx[d]) >= w[dims - 1 - d]) {
      LOG_Printf("[Error] AI_EvalCat_Array() - index %d outside the array\n", idx[d]);
      return Scratch();
    }
  }
  if (dims == 1) linear = idx[0];
  else if (dims == 2) linear = idx[0] + static_cast<i64>(idx[1]) * w[1];
  else linear = idx[0] + (idx[1] + static_cast<i64>(idx[2]) * w[1]) * w[2];
  u8* at = array + 4 * dims + linear * size;
  if (at + size > end) {
    LOG_Printf("[Error] AI_EvalCat_Array() - element outside the variables\n");
    return Scratch();
  }
  return at;
}

// A reference to at, whose storage ends at end.
[[gnu::always_inline]] inline void PushRef(AI_tdst_StackCursor& s, i32 row, u8* at, const u8* end) {
  s.PushRef({static_cast<i16>(row), at, static_cast<u32>(end - at)});
}
void PushRef(i32 row, u8* at, const u8* end) {
  AI_tdst_StackCursor s = AI_tdst_StackCursor::Load();
  PushRef(s, row, at, end);
  s.Store();
}

// The end of the storage at lies in: the scratch value or the local stack.
const u8* LocalEnd(const u8* at) {
  return at >= g_scratch && at < g_scratch + sizeof(g_scratch) ? g_scratch + sizeof(g_scratch)
                                                               : AI_gac_LocalStack + AI_C_LocalStackSize;
}

// The variable buffer of an instance and its size (null and 0 when it has
// none), kept for the next variable node of the same instance.
[[gnu::noinline]] u8* LookUpVars(AI_tdst_Instance* inst, u32* size) {
  *size = 0;
  if (!inst || !inst->pc_VarsBuffer || !inst->pst_Model || !inst->pst_Model->pst_Vars) return nullptr;
  *size = inst->pst_Model->pst_Vars->ul_InitSize;
  AI_gst_VarsCache = {inst, inst->pc_VarsBuffer.get(), *size};
  return inst->pc_VarsBuffer.get();
}

// The applied instance's variable buffer and its size.
[[gnu::always_inline]] inline u8* InstanceVars(u32* size) {
  AI_tdst_Instance* inst = AI_gpst_ApplyInstance;
  AI_ResetApplied();
  if (inst && inst == AI_gst_VarsCache.pst_Instance) [[likely]] {
    *size = AI_gst_VarsCache.ul_Size;
    return AI_gst_VarsCache.pc_Vars;
  }
  return LookUpVars(inst, size);
}

AI_tdst_Node* LocalArray(AI_tdst_Node* node, i32 dims) {
  u8* array = LocalAt(node->l_Value, 4u * dims);
  const u8* end = array == g_scratch ? g_scratch + sizeof(g_scratch) : AI_gac_LocalStack + AI_C_LocalStackSize;
  if (array == g_scratch) array = nullptr;
  u8* at = Element(array, end, dims, node->w_Param);
  // The element counts in the locals a nested call must leave alone.
  if (array && at != g_scratch)
    NoteLocal(static_cast<u32>(at - (AI_gac_LocalStack + AI_gul_SizeLocalStack)), AI_TypeRowSize(node->w_Param));
  PushRef(node->w_Param, at, LocalEnd(at));
  return Next(node);
}

AI_tdst_Node* InstanceArray(AI_tdst_Node* node, i32 dims) {
  u32 size;
  u8* vars = InstanceVars(&size);
  u8* array = vars && static_cast<u32>(node->l_Value) < size ? vars + node->l_Value : nullptr;
  u8* at = Element(array, vars ? vars + size : nullptr, dims, node->w_Param);
  PushRef(node->w_Param, at, at == g_scratch ? g_scratch + sizeof(g_scratch) : vars + size);
  return Next(node);
}

}  // namespace

// ---------------------------------------------------------------------------
// Categories

namespace {

// The nodes the run loop runs in line, on its cursor.
[[gnu::always_inline]] inline AI_tdst_Node* Constant(AI_tdst_StackCursor& s, AI_tdst_Node* node) {
  s.PushValue(&node->l_Value, node->w_Param);
  return Next(node);
}

[[gnu::always_inline]] inline AI_tdst_Node* LocalVar(AI_tdst_StackCursor& s, AI_tdst_Node* node) {
  u8* at = LocalAt(node->l_Value, AI_TypeRowSize(node->w_Param));
  PushRef(s, node->w_Param, at, LocalEnd(at));
  return Next(node);
}

// A category handler over the global counters.
template <AI_tdst_Node* (*body)(AI_tdst_StackCursor&, AI_tdst_Node*)>
AI_tdst_Node* OnGlobalStack(AI_tdst_Node* node) {
  AI_tdst_StackCursor s = AI_tdst_StackCursor::Load();
  AI_tdst_Node* next = body(s, node);
  s.Store();
  return next;
}

}  // namespace

AI_tdst_Node* AI_EvalCat_Constant(AI_tdst_Node* node) { return OnGlobalStack<Constant>(node); }

AI_tdst_Node* AI_EvalCat_Keyword(AI_tdst_Node* node) {
  const AI_tdst_TableView& t = AI_gast_Tables[2];
  const i32 row = node->w_Param;
  if (row < 0 || row >= t.i_NbRows || !t.pst_Rows[row].pfn_Eval) return Next(node);
  return t.pst_Rows[row].pfn_Eval(node);
}

AI_tdst_Node* AI_EvalCat_Function(AI_tdst_Node* node) {
  const AI_tdst_TableView& t = AI_gast_Tables[3];
  const i32 row = node->w_Param;
  if (row < 0 || row >= t.i_NbRows || !t.pst_Rows[row].pfn_Eval) return Next(node);
  return t.pst_Rows[row].pfn_Eval(node);
}

AI_tdst_Node* AI_EvalCat_Field(AI_tdst_Node* node) {
  const AI_tdst_TableView& t = AI_gast_Tables[4];
  const i32 row = node->w_Param;
  if (row < 0 || row >= t.i_NbRows || !t.pst_Rows[row].pfn_Eval) return Next(node);
  return t.pst_Rows[row].pfn_Eval(node);
}

AI_tdst_Node* AI_EvalCat_LocalVar(AI_tdst_Node* node) { return OnGlobalStack<LocalVar>(node); }

AI_tdst_Node* AI_EvalCat_LocalArray1(AI_tdst_Node* node) { return LocalArray(node, 1); }
AI_tdst_Node* AI_EvalCat_LocalArray2(AI_tdst_Node* node) { return LocalArray(node, 2); }
AI_tdst_Node* AI_EvalCat_LocalArray3(AI_tdst_Node* node) { return LocalArray(node, 3); }

namespace {

[[gnu::cold, gnu::noinline]] u8* VariableOutside(i32 offset) {
  LOG_Printf("[Error] AI_EvalCat_InstanceVar() - variable at %d outside the instance's variables\n", offset);
  return Scratch();
}

}  // namespace

namespace {

// The variable of a node in the variable buffer vars of size bytes.
[[gnu::always_inline]] inline AI_tdst_Node* InstanceVarIn(AI_tdst_StackCursor& s, AI_tdst_Node* node, u8* vars,
                                                          u32 size) {
  const i32 offset = node->l_Value;
  const u32 bytes = AI_TypeRowSize(node->w_Param);
  const bool inside = vars && static_cast<u64>(static_cast<u32>(offset)) + bytes <= size;
  u8* at = inside ? vars + offset : VariableOutside(offset);
  PushRef(s, node->w_Param, at, inside ? vars + size : g_scratch + sizeof(g_scratch));
  return Next(node);
}

[[gnu::always_inline]] inline AI_tdst_Node* InstanceVar(AI_tdst_StackCursor& s, AI_tdst_Node* node) {
  u32 size;
  u8* vars = InstanceVars(&size);
  return InstanceVarIn(s, node, vars, size);
}

}  // namespace

AI_tdst_Node* AI_EvalCat_InstanceVar(AI_tdst_Node* node) { return OnGlobalStack<InstanceVar>(node); }

AI_tdst_Node* AI_EvalCat_InstanceArray1(AI_tdst_Node* node) { return InstanceArray(node, 1); }
AI_tdst_Node* AI_EvalCat_InstanceArray2(AI_tdst_Node* node) { return InstanceArray(node, 2); }
AI_tdst_Node* AI_EvalCat_InstanceArray3(AI_tdst_Node* node) { return InstanceArray(node, 3); }

AI_tdst_Node* AI_EvalCat_TextRef(AI_tdst_Node* node) {
  AI_tdst_TextRef ref{static_cast<u32>(node->l_Value), node->w_Param};
  AI_PushValue(&ref, AI_gaw_IdToRow[AI_C_Type_TextRef]);
  return Next(node);
}

AI_tdst_Node* AI_EvalCat_LocalList(AI_tdst_Node* node) {
  AI_tdst_StackEntry top = AI_PopEntry();
  i32 count;
  std::memcpy(&count, top.pv_Value, 4);
  if (count < 0 || count > AI_gi_StackLevel) {
    LOG_Printf("[Error] AI_EvalCat_LocalList() - %d values asked, %d on the stack\n", count, AI_gi_StackLevel);
    count = count < 0 ? 0 : AI_gi_StackLevel;
  }
  u8* local = LocalAt(node->l_Value, 4u * static_cast<u32>(count));
  for (i32 i = 0; i < count; ++i) {
    AI_tdst_StackEntry e = AI_PopEntry();
    if (local != g_scratch) std::memcpy(local + 4 * i, e.pv_Value, 4);
  }
  return Next(node);
}

AI_tdst_Node* AI_EvalCat_EventValue(AI_tdst_Node* node) {
  u32 value = 0;
  if (EVE_gpst_CurrentState) std::memcpy(&value, reinterpret_cast<u8*>(EVE_gpst_CurrentState) + 4, 4);
  u8 buffer[12] = {};
  std::memcpy(buffer, &value, 4);
  AI_PushValue(buffer, node->w_Param);
  return Next(node);
}

AI_tdst_Node* AI_EvalCat_NotRun(AI_tdst_Node*) {
  ERR_AssertFailed(1, "AIcateg", __LINE__, "0", "DEBUG", "Not suppose to be called", 1);
}

AI_tdst_Node* AI_EvalNext(AI_tdst_Node* node) { return Next(node); }

// ---------------------------------------------------------------------------
// Execution

AI_tdst_Node* AI_SkipDynBody(AI_tdst_Node* node) {
  const u8 end29 = static_cast<u8>(CategoryRow(29));
  AI_tdst_Node* n = node + 1;
  while (n->uc_Category != AI_C_Category_End && n->uc_Category != end29) ++n;
  if (n->uc_Category == AI_C_Category_End) return nullptr;
  return n + 1;
}

i32 AI_gi_NodeBudget = AI_C_NodeBudget;
i32 AI_gi_NodesLeft = AI_C_NodeBudget;

void AI_NodeBudgetSpent() {
  AI_gi_NodesLeft = 0;
  if (AI_gb_StackFault) return;  // the run already ends on an earlier fault
  AI_gpc_RunFault = "node budget spent";
  AI_gb_StackFault = 1;
}

namespace {

// The error line of a run that ended on a fault, naming the function's key
// and the node it stopped at.
void ReportRunFault(const AI_tdst_Function* function, const AI_tdst_Node* at) {
  // A fault inside a nested run (AIExecute) was reported there, naming the
  // function it happened in; the runs around it only end.
  if (AI_gb_StackFault == AI_C_FaultReported) return;
  AI_gb_StackFault = AI_C_FaultReported;
  const AI_tdst_Node* nodes = function ? function->pst_Nodes.get() : nullptr;
  const i64 index = nodes && at ? at - nodes : -1;
  LOG_Printf("[Error] AI_ExecuteFunction() - %s in function %08x at node %d, the run ends\n", AI_gpc_RunFault,
             function ? function->ul_Key : 0u, static_cast<i32>(index));
}

}  // namespace

namespace {

// The run op of every category row (AI_C_RunOp_Stop past the table) and of
// every keyword row of the keyword table in use, made again when a test puts
// another keyword table in place.
struct RunOps {
  AI_tdeRunOp category[256];
  const AI_tdst_TableRow* keywordRows = nullptr;
  i32 nbKeywords = -1;
  u32 nbKeywordOps = 0;  // the rows in keyword[]: the table's, at most 1024
  AI_tdeRunOp keyword[1024];
  u32 made = 0;  // how many times the ops were made
  // Bit r: type row r is one word, copied as a plain word.
  u32 wordRows = 0;
};

RunOps g_runOps;

// The category row of keyword nodes: the category table is the program's
// own and never changes.
constexpr u32 kKeywordCategory = 1;

AI_tdeRunOp CategoryRunOp(const AI_tdst_TableRow& row) {
  if (row.uw_Id == 28) return AI_C_RunOp_SkipBody;
  const AI_tdpfnEval h = row.pfn_Eval;
  if (h == AI_EvalCat_Keyword) return AI_C_RunOp_Keyword;
  if (h == AI_EvalCat_InstanceVar) return AI_C_RunOp_InstanceVar;
  if (h == AI_EvalCat_Constant) return AI_C_RunOp_Constant;
  if (h == AI_EvalCat_LocalVar) return AI_C_RunOp_LocalVar;
  if (h == AI_EvalNext) return AI_C_RunOp_Next;
  return AI_C_RunOp_CallCategory;
}

[[gnu::noinline]] void MakeRunOps(const AI_tdst_TableView& keywords) {
  for (i32 c = 0; c < 256; ++c)
    g_runOps.category[c] =
        c < AI_C_NbCategories && c != AI_C_Category_End ? CategoryRunOp(AI_gast_Categories[c]) : AI_C_RunOp_Stop;
  g_runOps.keywordRows = keywords.pst_Rows;
  g_runOps.nbKeywords = keywords.i_NbRows;
  g_runOps.nbKeywordOps = static_cast<u32>(
      keywords.i_NbRows < 0 ? 0 : std::min<i32>(keywords.i_NbRows, static_cast<i32>(std::size(g_runOps.keyword))));
  for (u32 r = 0; r < g_runOps.nbKeywordOps; ++r) g_runOps.keyword[r] = AI_KeywordRunOp(keywords.pst_Rows[r].pfn_Eval);
  static_assert(AI_C_NbTypes <= 32);
  g_runOps.wordRows = 0;
  for (i32 r = 0; r < AI_C_NbTypes; ++r)
    if (AI_gast_Types[r].pfn_Copy == AI_CopyWord && AI_gast_Types[r].uw_Aux == 4) g_runOps.wordRows |= 1u << r;
  ++g_runOps.made;
}

// The run op of a keyword row outside the op table: nothing for a row outside
// the keyword table.
[[gnu::noinline]] AI_tdeRunOp FarKeywordRunOp(const AI_tdst_TableView& keywords, i32 row) {
  if (static_cast<u32>(row) >= static_cast<u32>(keywords.i_NbRows)) return AI_C_RunOp_Next;
  return AI_KeywordRunOp(keywords.pst_Rows[row].pfn_Eval);
}

const RunOps& CurrentRunOps(const AI_tdst_TableView& keywords) {
  if (keywords.pst_Rows != g_runOps.keywordRows || keywords.i_NbRows != g_runOps.nbKeywords) [[unlikely]]
    MakeRunOps(keywords);
  return g_runOps;
}

// The run op of a node when it is a keyword of the op table, else Next.
[[gnu::always_inline]] inline AI_tdeRunOp KeywordOpOf(const AI_tdst_Node* node, const RunOps& ops) {
  const u32 row = static_cast<u16>(node->w_Param);
  if (node->uc_Category != kKeywordCategory || row >= ops.nbKeywordOps) return AI_C_RunOp_Next;
  return ops.keyword[row];
}

// A one-word instance variable as the keyword that takes it finds it.
[[gnu::always_inline]] inline aikw::Operand VariableOperand(const AI_tdst_Node* node, u8* vars) {
  u8* const at = vars + static_cast<u32>(node->l_Value);
  u32 w;
  std::memcpy(&w, at, 4);
  return {node->w_Param, w, at};
}

// The common sequences that begin with a one-word instance variable inside
// the known buffer vars, run at once without the stack: the variable
// stepped (variable, ++ or --), a compound assignment or an assignment of a
// second such variable to it, and their comparison, with the conditional
// jump that takes its result when one follows. Each does what its nodes do
// one by one, pushes, takes and result included (the stack's slots above its
// top are nobody's); the caller has made sure that the stack has room for
// the two values pushed and that the run's node budget covers the nodes.
// Returns the node after the sequence with the nodes it ran taken off the
// budget, or null when none begins at n.
[[gnu::always_inline]] inline AI_tdst_Node* RunVariableSequence(AI_tdst_StackCursor& s, AI_tdst_Node* n, u8* vars,
                                                                u32 varsSize, u32 wordRows, const RunOps& ops) {
  const aikw::Operand a = VariableOperand(n, vars);
  AI_tdst_Node* const second = n + 1;
  switch (KeywordOpOf(second, ops)) {
    case AI_C_RunOp_Increment:
      aikw::StepOperand<1>(a);
      s.nodesLeft -= 2;
      return n + 2;
    case AI_C_RunOp_Decrement:
      aikw::StepOperand<-1>(a);
      s.nodesLeft -= 2;
      return n + 2;
    default:
      break;
  }
  const i32 row = second->w_Param;
  if (ops.category[second->uc_Category] != AI_C_RunOp_InstanceVar || static_cast<u32>(row) >= 32 ||
      !(wordRows >> row & 1) || static_cast<u64>(static_cast<u32>(second->l_Value)) + 4 > varsSize)
    return nullptr;
  const aikw::Operand b = VariableOperand(second, vars);
  AI_tdst_Node* const op = n + 2;
  bool result;
  switch (KeywordOpOf(op, ops)) {
#define AI_FUSED_COMPOUND(name, kind)   \
  case AI_C_RunOp_##name:               \
    aikw::CompoundOperands<kind>(a, b); \
    s.nodesLeft -= 3;                   \
    return n + 3;
    AI_FUSED_COMPOUND(AddAssign, aikw::Op::kAdd)
    AI_FUSED_COMPOUND(SubAssign, aikw::Op::kSub)
    AI_FUSED_COMPOUND(MulAssign, aikw::Op::kMul)
#undef AI_FUSED_COMPOUND
    case AI_C_RunOp_Assign:
      aikw::AssignOperands(a, b);
      s.nodesLeft -= 3;
      return n + 3;
#define AI_FUSED_COMPARE(name, kind)                \
  case AI_C_RunOp_##name:                           \
    result = aikw::CompareOperands<kind>(a, b);     \
    break;
    AI_FUSED_COMPARE(Equal, aikw::Cmp::kEq)
    AI_FUSED_COMPARE(GreaterEqual, aikw::Cmp::kGe)
    AI_FUSED_COMPARE(LessEqual, aikw::Cmp::kLe)
    AI_FUSED_COMPARE(Greater, aikw::Cmp::kGt)
    AI_FUSED_COMPARE(Less, aikw::Cmp::kLt)
    AI_FUSED_COMPARE(NotEqual, aikw::Cmp::kNe)
#undef AI_FUSED_COMPARE
    default:
      return nullptr;
  }
  AI_tdst_Node* const jump = n + 3;
  switch (KeywordOpOf(jump, ops)) {
    case AI_C_RunOp_JumpIfNonZero:
      s.nodesLeft -= 4;
      return result ? aikw::Jump(jump) : jump + 1;
    case AI_C_RunOp_JumpIfZero:
      s.nodesLeft -= 4;
      return result ? jump + 1 : aikw::Jump(jump);
    default:
      s.PushWord(result ? 1 : 0, aikw::BoolRow());
      s.nodesLeft -= 3;
      return n + 3;
  }
}

// Runs the nodes from n on until a handler gives a control value, the end
// node, or a fault. The stack counters stay in a cursor while the common
// nodes run in line; they are stored before a handler is called and loaded
// after it. Each node's code ends with the jump to the next node's, through
// the op tables (one indexed jump a node, two for a keyword).
#if defined(__GNUC__) && !defined(__clang__)
#define AI_RUN_LOOP_CODEGEN [[gnu::optimize("no-crossjumping", "no-gcse")]]
#else
#define AI_RUN_LOOP_CODEGEN
#endif
AI_RUN_LOOP_CODEGEN u32 RunNodes(AI_tdst_Function* function, i32* slot, AI_tdst_Node* n) {
  static const void* const kCode[] = {
#define AI_RUN_LABEL(name, body) &&run_##name,
      AI_INLINE_KEYWORDS(AI_RUN_LABEL)
#undef AI_RUN_LABEL
      &&run_CallKeyword, &&run_Next, &&run_Keyword, &&run_Constant, &&run_LocalVar, &&run_InstanceVar,
      &&run_SkipBody, &&run_CallCategory, &&run_Stop,
  };
  static_assert(std::size(kCode) == AI_C_RunOp_Stop + 1);
  const AI_tdst_TableView keywords = AI_gast_Tables[2];
  const RunOps& ops = CurrentRunOps(keywords);
  // The code of each category row, then of every keyword row a parameter
  // can name (the rows past the op table go to the keyword case, which looks
  // them up), taken from the ops once for every time they are made: a
  // node's dispatch, a keyword node's too, is then one load and one jump.
  constexpr u32 kKeywordCode = 256;
  constexpr u32 kKeywordRows = 1u << 16;  // every row a node's parameter can name
  static const void* code[kKeywordCode + kKeywordRows];
  static u32 codeMade = 0;
  if (codeMade != ops.made) [[unlikely]] {
    for (u32 c = 0; c < kKeywordCode; ++c) code[c] = kCode[ops.category[c]];
    for (u32 r = 0; r < kKeywordRows; ++r)
      code[kKeywordCode + r] = r < ops.nbKeywordOps ? kCode[ops.keyword[r]] : &&run_Keyword;
    codeMade = ops.made;
  }
  // The run's node budget counts down in the cursor; handlers (nested runs,
  // dynamic call bodies) see it in the global and take their nodes off there.
  // A fault left by an earlier run ends this one after its first node.
  AI_tdst_StackCursor s = AI_tdst_StackCursor::Load();
  s.nodesLeft = AI_gi_NodesLeft;
  if (AI_gb_StackFault) s.Fault();
  // The node slot is the run's own at every node a handler is called for,
  // and at the end unless the last node was such a call.
  bool lastCalled = false;
  AI_tdst_Node* afterCall = nullptr;  // the node the last handler gave
  // The current instance's variables once a variable node has reset the
  // applied pair to the current pair: nothing the nodes run in line do
  // changes either, so they hold until the next handler is called.
  // Until then (and while they are not known) the buffer is empty, so that
  // only the variable case's slow path reads varsKnown.
  bool varsKnown = false;
  u8* vars = nullptr;
  u32 varsSize = 0;
  const u32 wordRows = ops.wordRows;
  // The node a fault or the end of the budget is reported at: set only on
  // the way out of a node and before a handler is called.
  AI_tdst_Node* at = n;
  u32 word;

#define AI_DISPATCH()                                                                                  \
  do {                                                                                                 \
    const u32 category = n->uc_Category;                                                               \
    const u32 row = static_cast<u16>(n->w_Param);                                                      \
    goto* code[category == kKeywordCategory ? kKeywordCode + row : category];                          \
  } while (0)
  // On from the node n to the node after it.
#define AI_NEXT_NODE(after)                                        \
  do {                                                             \
    AI_tdst_Node* const next = (after);                            \
    if (--s.nodesLeft < 0) [[unlikely]] {                          \
      at = n;                                                      \
      n = next;                                                    \
      goto checkpoint;                                             \
    }                                                              \
    n = next;                                                      \
    AI_DISPATCH();                                                 \
  } while (0)

  AI_DISPATCH();

#define AI_RUN_CODE(name, body) \
  run_##name:                   \
  AI_NEXT_NODE(body(s, n));
  AI_INLINE_KEYWORDS(AI_RUN_CODE)
#undef AI_RUN_CODE

run_Next:
  AI_NEXT_NODE(Next(n));

run_Keyword:  // a keyword row past the op table
  goto* kCode[FarKeywordRunOp(keywords, n->w_Param)];

run_InstanceVar: {
  // A one-word variable inside the known buffer: the reference pushed as
  // InstanceVarIn pushes it.
  const i32 row = n->w_Param;
  const u32 offset = static_cast<u32>(n->l_Value);
  if (static_cast<u32>(row) < 32 && (wordRows >> row & 1) && static_cast<u64>(offset) + 4 <= varsSize) [[likely]] {
    // A sequence of up to four nodes that needs room for two values.
    if (s.nodesLeft >= 4 && static_cast<u64>(s.level) + 2 <= static_cast<u64>(AI_C_StackSlots) &&
        static_cast<u64>(s.offset) + AI_C_SlotSize <= static_cast<u64>((AI_C_StackSlots - 1) * AI_C_SlotSize))
      [[likely]] {
      if (AI_tdst_Node* const after = RunVariableSequence(s, n, vars, varsSize, wordRows, ops)) {
        n = after;
        AI_DISPATCH();
      }
    }
    if (s.Room()) [[likely]] {
      u8* const from = vars + offset;
      std::memcpy(s.Slot(), from, 4);
      s.Advance({static_cast<i16>(row), from, varsSize - offset});
    }
    AI_NEXT_NODE(Next(n));
  }
  if (varsKnown) AI_NEXT_NODE(InstanceVarIn(s, n, vars, varsSize));
  const AI_tdst_Instance* applied = AI_gpst_ApplyInstance;
  u32 size;
  u8* const own = InstanceVars(&size);
  if (applied == AI_gpst_CurrentInstance) {
    varsKnown = true;
    vars = own;
    varsSize = size;
  }
  AI_NEXT_NODE(InstanceVarIn(s, n, own, size));
}

run_Constant:
  AI_NEXT_NODE(Constant(s, n));

run_LocalVar:
  AI_NEXT_NODE(LocalVar(s, n));

run_SkipBody: {
  AI_tdst_Node* after = AI_SkipDynBody(n);
  if (!after) goto stop;
  AI_NEXT_NODE(after);
}

run_CallKeyword:
  at = n;
  s.Store();
  AI_gi_NodesLeft = s.nodesLeft;
  AI_gpi_CurrentNodeSlot = slot;
  n = keywords.pst_Rows[n->w_Param].pfn_Eval(n);
  goto called;

run_CallCategory:
  at = n;
  s.Store();
  AI_gi_NodesLeft = s.nodesLeft;
  AI_gpi_CurrentNodeSlot = slot;
  n = AI_gast_Categories[n->uc_Category].pfn_Eval(n);

called:
  s = AI_tdst_StackCursor::Load();
  s.nodesLeft = AI_gi_NodesLeft;
  varsKnown = false;
  vars = nullptr;
  varsSize = 0;
  afterCall = n;
  lastCalled = true;
  if (--s.nodesLeft < 0 || AI_gb_StackFault || AI_IsControlWord(AI_NodeWord(n))) [[unlikely]] goto checkpoint;
  lastCalled = false;
  AI_DISPATCH();

checkpoint:
  if (s.nodesLeft < 0) {
    AI_gi_NodesLeft = s.nodesLeft;
    AI_NodeBudgetSpent();
    s.nodesLeft = AI_gi_NodesLeft;
  }
  if (AI_gb_StackFault) {
    ReportRunFault(function, at);
    word = AI_C_EndTrack;
    goto done;
  }
  word = AI_NodeWord(n);
  if (AI_IsControlWord(word)) goto done;
  lastCalled = false;
  AI_DISPATCH();

run_Stop:  // the end node, or a category a slot word from data named unchecked
stop:
  // A node that ends the run right where a handler left it ends it whenever
  // it is reached, so the handler's node was the last one run.
  lastCalled = n == afterCall;
  word = AI_NodeWord(n);

done:
#undef AI_NEXT_NODE
#undef AI_DISPATCH
  if (!lastCalled) AI_gpi_CurrentNodeSlot = slot;
  s.Store();
  AI_gi_NodesLeft = s.nodesLeft;
  return word;
}

}  // namespace

namespace {

// One more run for the length of a scope, given back on the way out of a
// stop or a memory exception too.
struct RunDepthScope {
  RunDepthScope() { ++AI_gi_RunDepth; }
  ~RunDepthScope() { --AI_gi_RunDepth; }
  RunDepthScope(const RunDepthScope&) = delete;
  RunDepthScope& operator=(const RunDepthScope&) = delete;
};

}  // namespace

u32 AI_ExecuteFunction(AI_tdst_Function* function, i32* slot, u32 localBase, i32 stackOffset) {
  AI_gul_SizeLocalStack = 0;
  AI_gi_TempStackOffset = 0;
  AI_gi_TempStackLevel = 0;
  AI_gi_LocalHighWater = 0;
  AI_gpi_CurrentNodeSlot = slot;
  AI_gpst_CurrentFunction = function;
  AI_ForgetVarsCache();
  if (!function) return AI_C_EndTrack;
  if (AI_gb_CompiledFunctions && function->p_Native) {
    u32 r;
    {
      RunDepthScope depth;
      r = function->p_Native(function, slot, localBase, stackOffset);
    }
    if (AI_gb_StackFault) {
      ReportRunFault(function, nullptr);
      return AI_C_EndTrack;
    }
    return r;
  }
  if (function->uw_Flags & AI_C_FunctionFlag_Refused) return AI_C_EndTrack;

  AI_gul_SizeLocalStack = localBase;
  AI_gi_StackOffset = stackOffset;
  u32 word = static_cast<u32>(*slot);
  if (word >= 7) {
    RunDepthScope depth;
    word = RunNodes(function, slot, plat::WordToPtr<AI_tdst_Node>(word));
  }
  AI_gul_SizeLocalStack -= localBase;
  AI_gi_StackOffset = stackOffset;
  return word;
}

void AI_InterpretNodes(AI_tdst_Node* first) {
  AI_tdst_Node* n = first;
  if (!n) return;
  AI_ForgetVarsCache();
  // Event code runs on a slot of its own and on no track: a Yield or a
  // return there reaches no track's resume point.
  i32 ownSlot = 0;
  i32* savedSlot = AI_gpi_CurrentNodeSlot;
  const i32 savedTrack = AI_gi_CurrentTrack;
  AI_gpi_CurrentNodeSlot = &ownSlot;
  AI_gi_CurrentTrack = -1;
  const i32 savedNodesLeft = AI_gi_NodesLeft;
  AI_StartRunBudget();
  if (n->uc_Category != AI_C_Category_End && n->l_Value == 0 && n[1].uc_Category == AI_gaw_IdToRow[2] &&
      n[1].uc_Category != AI_C_Category_End && n[1].w_Param >= 0 && n[1].w_Param < AI_GetTable(2).i_NbRows &&
      AI_GetTable(2).pst_Rows[n[1].w_Param].uw_Id == 2054)
    n += 2;
  while (AI_NodeWord(n) > 7 && n->uc_Category != AI_C_Category_End) {
    if (n->uc_Category >= AI_C_NbCategories) break;
    // A node of a category that never runs (damaged event data) ends the
    // call instead of stopping the game.
    if (AI_gast_Categories[n->uc_Category].pfn_Eval == AI_EvalCat_NotRun) {
      LOG_Printf("[Error] AI_InterpretNodes() - a node of category %d cannot run at event node %d, the call ends\n",
                 static_cast<i32>(n->uc_Category), static_cast<i32>(n - first));
      break;
    }
    AI_tdst_Node* at = n;
    n = AI_gast_Categories[n->uc_Category].pfn_Eval(n);
    if (AI_gb_StackFault || !AI_CountNode()) {
      LOG_Printf("[Error] AI_InterpretNodes() - %s at event node %d, the call ends\n", AI_gpc_RunFault,
                 static_cast<i32>(at - first));
      break;
    }
  }
  AI_gb_StackFault = 0;
  AI_gpi_CurrentNodeSlot = savedSlot;
  AI_gi_CurrentTrack = savedTrack;
  AI_gi_NodesLeft = savedNodesLeft;
}

// ---------------------------------------------------------------------------
// Checks before relocation

namespace {

bool InTable(i32 which, i32 id) {
  const AI_tdst_TableView t = AI_GetTable(which);
  const AI_tdst_TableRow* rows = t.pst_Rows;
  const i32 count = t.i_NbRows;
  if (id < 0 || id >= AI_C_NbIds) return false;
  const u16 row = AI_gaw_IdToRow[id];
  return row < count && rows[row].uw_Id == id;
}

bool IsJump(i32 keywordId) { return keywordId == 2053 || (keywordId >= 2300 && keywordId <= 2306); }

bool Refuse(const AI_tdst_Function* f, u32 index, const char* why) {
  LOG_Printf("[Error] AI_RelocateNodes() - node %u of the function at %08x: %s; the function never runs\n", index,
             LOA_AddressToPos(const_cast<AI_tdst_Function*>(f)), why);
  return false;
}

}  // namespace

bool AI_CheckFunctionNodes(const AI_tdst_Function* f, const AI_tdst_Model* model) {
  const AI_tdst_Node* nodes = f->pst_Nodes.get();
  const u32 count = f->ul_NbNodes;
  u32 end = count;
  for (u32 i = 0; i < count; ++i)
    if (nodes[i].uc_Category == AI_C_Category_End) {
      end = i;
      break;
    }
  if (end == count) return Refuse(f, count, "no end node");
  const AI_tdst_Vars* vars = model ? model->pst_Vars.get() : nullptr;
  const u32 varsSize = vars ? vars->ul_InitSize : 0;
  bool inBody = false;
  for (u32 i = 0; i < end; ++i) {
    const AI_tdst_Node& n = nodes[i];
    const i32 cat = n.uc_Category;
    const i32 param = n.w_Param;
    if (!InTable(0, cat)) return Refuse(f, i, "unknown category");
    switch (cat) {
      case 1: case 5: case 6: case 7: case 8: case 20: case 21: case 22: case 23: case 26:
        if (!InTable(1, param)) return Refuse(f, i, "unknown value type");
        break;
      case 2:
        if (!InTable(2, param)) return Refuse(f, i, "unknown keyword");
        break;
      case 3:
        if (!InTable(3, param)) return Refuse(f, i, "unknown library function");
        break;
      case 4:
        if (!InTable(4, param)) return Refuse(f, i, "unknown field");
        break;
      default: break;
    }
    const u32 size = (cat == 1 || (cat >= 5 && cat <= 8) || (cat >= 20 && cat <= 23) || cat == 26)
                         ? AI_gast_Types[AI_gaw_IdToRow[param]].uw_Aux
                         : 0;
    if (cat == 1) {
      // The value words of a wider constant run on into the following nodes.
      if (size > 4 && static_cast<u64>(i) + (size + 7) / 8 > end) return Refuse(f, i, "constant past the end");
      if (param == AI_C_Type_String && (static_cast<u32>(n.l_Value) >= f->ul_DataSize))
        return Refuse(f, i, "string outside the function's strings");
    } else if (cat == 2 && IsJump(param)) {
      // A jump to itself that takes nothing from the stack never ends.
      if (n.l_Value == 0 && param >= 2300 && param <= 2302) return Refuse(f, i, "jump to itself");
      const i64 target = static_cast<i64>(i) + n.l_Value;
      if (target < 0 || target > static_cast<i64>(end)) return Refuse(f, i, "jump outside the function");
    } else if (cat >= 5 && cat <= 8) {
      const u64 need = cat == 5 ? size : 4ull * (cat - 4);
      if (n.l_Value < 0 || static_cast<u64>(n.l_Value) + need > AI_C_LocalStackSize)
        return Refuse(f, i, "local outside the local stack");
    } else if (cat == 25) {
      if (n.l_Value < 0 || static_cast<u64>(n.l_Value) > AI_C_LocalStackSize)
        return Refuse(f, i, "local outside the local stack");
    } else if (cat >= 20 && cat <= 23) {
      const u64 need = cat == 20 ? size : 4ull * (cat - 19);
      if (n.l_Value < 0 || static_cast<u64>(n.l_Value) + need > varsSize)
        return Refuse(f, i, "variable outside the model's variables");
    } else if (cat == 28) {
      if (inBody) return Refuse(f, i, "body inside a body");
      inBody = true;
    } else if (cat == 29) {
      if (!inBody) return Refuse(f, i, "body end without a body");
      inBody = false;
    }
  }
  if (inBody) return Refuse(f, end, "body without its end");
  return true;
}
