// The keywords: operators, assignments, jumps, the object selector, waits,
// returns and the temporary stack.
#include <bit>
#include <cstring>

#include "ai/interp/ai.h"
#include "ai/interp/ai_exec.h"
#include "ai/interp/ai_handlers.h"
#include "ai/interp/ai_keyword_ops.h"
#include "ai/interp/ai_stack.h"
#include "ai/interp/ai_tables.h"
#include "base/clock/engine_clock.h"
#include "base/log/log.h"
#include "engine/obj/obj.h"

namespace aikw {

// Supplies an operand when the stack has none to give. With no entry left the answer is an integer
// 0 with a null address, so the operator still has something to compute with.
Operand TakeEmpty(i32 level, i32 offset) {
  const AI_tdst_StackEntry e = AI_PopEmpty();
  if (level <= 0) return {AI_C_TypeRow_Int, 0, nullptr};
  // The counters disagree (values left, no bytes): the word at the offset,
  // writes go to the scratch.
  u32 w = 0;
  // A negative offset would read in front of the value area, so the word stays 0 in that case.
  if (offset >= 0) std::memcpy(&w, AI_gac_StackValues + offset, 4);
  return {e.w_Row, w, e.pv_Value};
}

// C++ leaves integer division by zero undefined, so this 0 takes the place of a quotient that must
// not be computed.
i32 DivByZero() {
  LOG_Printf("[Error] AI_EvalKeyword_Div() - integer division by zero, the result is 0\n");
  return 0;
}

}  // namespace aikw

namespace {

using aikw::BoolRow;
using aikw::FWord;
using aikw::Jump;
using aikw::Next;
using aikw::Operand;


// The cursor is a copy of the global counters. Without the Store the pop would be lost on the next
// call that works on those counters directly, such as AI_PopEntry.
Operand Take() {
  AI_tdst_StackCursor s = AI_tdst_StackCursor::Load();
  const Operand o = aikw::Take(s);
  s.Store();
  return o;
}

void PushWord(u32 w, i16 row) { AI_PushValue(&w, row); }

void TakeVec(MATH_tdst_Vector* v) { AI_TakeVector(v); }

}  // namespace

// ---------------------------------------------------------------------------

#define KW(name) AI_tdst_Node* AI_EvalKeyword_##name(AI_tdst_Node* node)

KW(Yield) {
  // The place to resume is the jump target, not the node after this one, and it is kept as a
  // 32-bit word. It has to be stored before the suspend code is returned, because the node itself
  // is not passed on.
  if (AI_gpi_CurrentNodeSlot) *AI_gpi_CurrentNodeSlot = static_cast<i32>(AI_NodeWord(Jump(node)));
  return AI_Control(AI_C_Suspend);
}

KW(ApplyObject) {
  // The value may be wider than a word, so it is taken whole into a large buffer and only its
  // first four bytes are used as the object.
  u8 v[64];
  AI_TakeValue(v);
  u32 w;
  std::memcpy(&w, v, 4);
  // The null test comes first so that a zero word is not taken for a universe instance that does
  // not exist.
  if (AI_gpst_UniverseInstance && w == plat::PtrToWord(AI_gpst_UniverseInstance)) {
    AI_gpst_ApplyInstance = AI_gpst_UniverseInstance;
    AI_gpst_ApplyGameObject = nullptr;
  } else {
    OBJ_tdst_GameObject* o = AI_ObjectFromWord(w);
    AI_gpst_ApplyGameObject = o;
    // Both apply globals are set on every path. A null object, or one without a behaviour, leaves
    // a null instance and nothing of the earlier target survives.
    AI_gpst_ApplyInstance = o && o->pst_Behaviour ? o->pst_Behaviour->pst_AIInstance.get() : nullptr;
  }
  return Next(node);
}

// The timer of the current track runs from a negative value up to 0, and the result is 1 while it
// is still waiting. Started with 0.5 and run with frames of 0.25, it goes from -0.5 to -0.25 and
// pushes 1, then reaches 0 and pushes 0.
KW(WaitCountUp) {
  AI_tdst_Instance* inst = AI_gpst_ApplyInstance;
  AI_ResetApplied();
  // Without an instance or a valid track no timer is advanced and the result stays 1, which reads
  // as still waiting.
  i32 result = 1;
  if (inst && AI_gi_CurrentTrack >= 0 && AI_gi_CurrentTrack < AI_C_NbTracks) {
    float& t = inst->af_Timers[AI_gi_CurrentTrack];
    t += ENG_gf_FrameTime;
    if (t >= 0.0f) {
      t = 0.0f;
      result = 0;
    }
  }
  AI_PushInt(result);
  return Next(node);
}

KW(WaitCountUpStart) {
  AI_tdst_Instance* inst = AI_gpst_ApplyInstance;
  AI_ResetApplied();
  // The duration is taken even when there is no timer to set, so the stack ends at the same level
  // either way.
  const float s = AI_TakeFloat();
  if (inst && AI_gi_CurrentTrack >= 0 && AI_gi_CurrentTrack < AI_C_NbTracks) inst->af_Timers[AI_gi_CurrentTrack] = -s;
  return Next(node);
}

KW(Return) {
  if (AI_gi_FunctionStackLevel > 0) {
    // Relocation replaces category ids by table rows, so id 29 is mapped through the same table
    // before the comparison. The end category is compared as it is, because relocation stops at
    // that node without converting it.
    const u8 end29 = static_cast<u8>(AI_gaw_IdToRow[29]);
    AI_tdst_Node* n = node + 1;
    while (n->uc_Category != end29 && n->uc_Category != AI_C_Category_End) ++n;
    return n;
  }
  // At the outermost level there is no closing node to go to, so the stored position is cleared
  // and the run loop is told to end the function.
  if (AI_gpi_CurrentNodeSlot) *AI_gpi_CurrentNodeSlot = 0;
  return AI_Control(AI_C_EndFunction);
}

KW(TempPush) {
  // The pop only moves the counters, so the popped bytes still lie at the new stack offset and are
  // copied from there. A message is reached through the pointer of its entry instead.
  AI_tdst_StackEntry e = AI_PopEntry();
  AI_PushTemp(AI_TypeRowId(e.w_Row) == AI_C_Type_Message ? e.pv_Value : AI_gac_StackValues + AI_gi_StackOffset,
              e.w_Row);
  return Next(node);
}

KW(TempTake) {
  u8 v[64];
  AI_tdst_StackEntry e = AI_TakeTemp(v);
  AI_PushValue(v, e.w_Row);
  return Next(node);
}

KW(TempPeek) {
  const i32 depth = static_cast<i32>(Take().word);
  // Depth 0 is the newest entry: with three entries, depth 1 gives 3 - 1 - 1 = 1, the middle one.
  // A depth outside the stack is reported and nothing is pushed.
  const i32 at = AI_gi_TempStackLevel - 1 - depth;
  if (depth < 0 || at < 0) {
    AI_ReportStackFault("empty");
    return Next(node);
  }
  AI_PushValue(AI_gast_TempEntries[at].pv_Value, AI_gast_TempEntries[at].w_Row);
  return Next(node);
}

KW(TempDrop) {
  const i32 count = static_cast<i32>(Take().word);
  u8 v[64];
  // A count of zero or less drops nothing, and one larger than the stack stops when the stack is
  // empty.
  for (i32 i = 0; i < count && AI_gi_TempStackLevel > 0; ++i) AI_TakeTemp(v);
  return Next(node);
}

KW(StopInstance) {
  (void)node;
  if (AI_gpi_CurrentNodeSlot) *AI_gpi_CurrentNodeSlot = 0;
  return AI_Control(AI_C_StopInstance);
}

KW(ReturnTrack) {
  (void)node;
  // Ending the track from within a called function would leave that call open, so only level 0 is
  // accepted.
  if (AI_gi_FunctionStackLevel != 0)
    ERR_AssertFailed(1, "AIkeywords", __LINE__, "AI_gi_FunctionStackLevel == 0",
                     "The function [ReturnTrack] cannot be use inside a function", nullptr, 1);
  if (AI_gpi_CurrentNodeSlot) *AI_gpi_CurrentNodeSlot = 0;
  return AI_Control(AI_C_EndTrack);
}

// The keywords the run loop also runs in line: the handler takes the global
// counters into a cursor and back.
#define AI_KEYWORD_HANDLER(name, body)                     \
  KW(name) {                                               \
    AI_tdst_StackCursor s = AI_tdst_StackCursor::Load();   \
    AI_tdst_Node* next = body(s, node);                    \
    s.Store();                                             \
    return next;                                           \
  }
// The same list generates these handlers and the comparisons in AI_KeywordRunOp, so a keyword
// added to it gets both.
AI_INLINE_KEYWORDS(AI_KEYWORD_HANDLER)
#undef AI_KEYWORD_HANDLER

AI_tdeRunOp AI_KeywordRunOp(AI_tdpfnEval handler) {
// Each entry becomes a comparison of handler addresses that gives the keyword its own run
// operation. Other handlers are called through their pointer, and null or AI_EvalNext just moves
// on.
#define AI_KEYWORD_OP(name, body) \
  if (handler == AI_EvalKeyword_##name) return AI_C_RunOp_##name;
  AI_INLINE_KEYWORDS(AI_KEYWORD_OP)
#undef AI_KEYWORD_OP
  return !handler || handler == AI_EvalNext ? AI_C_RunOp_Next : AI_C_RunOp_CallKeyword;
}

// The result keeps the operand's row: a float gives 1.0 or 0.0, anything else 255 or 0. An integer
// 5 becomes 0, and 0 becomes 255.
KW(Not) {
  const Operand v = Take();
  if (v.IsFloat()) PushWord(FWord(v.F() == 0.0f ? 1.0f : 0.0f), v.row);
  else PushWord(v.word == 0 ? 255u : 0u, v.row);
  return Next(node);
}

KW(Negate) {
  const Operand v = Take();
  // Subtracting from an unsigned 0 wraps, so the lowest integer negates to itself instead of
  // overflowing a signed type.
  PushWord(v.IsFloat() ? FWord(-v.F()) : 0u - v.word, v.row);
  return Next(node);
}

KW(BitNot) {
  const Operand v = Take();
  // Unlike Not and Negate, the result takes the integer row whatever the operand's row was.
  PushWord(~static_cast<u32>(v.I()), AI_C_TypeRow_Int);
  return Next(node);
}

KW(SameObject) {
  u8 a[64], b[64];
  AI_TakeValue(b);
  AI_TakeValue(a);
  // Only the first word of each value decides, so wider values that differ later still count as
  // the same.
  AI_PushInt(std::memcmp(a, b, 4) == 0 ? 1 : 0);
  return Next(node);
}

KW(FalseJump) {
  // The jump target finds this 0 on the stack, so the push has to come before the jump.
  PushWord(0, BoolRow());
  return Jump(node);
}

// Vectors

namespace {

// Where a vector store lands: null (the store is refused, with an error
// line) when the reference holds a value narrower than a vector.
u8* VecRef() {
  // The reference is popped before its size is judged, so a refused store still leaves the stack
  // balanced.
  AI_tdst_StackEntry e = AI_PopEntry();
  if (AI_TypeRowSize(e.w_Row) < 12) {
    LOG_Printf("[Error] AI_EvalKeyword_VecAssign() - a vector stored into a %d-byte value, refused\n",
               AI_TypeRowSize(e.w_Row));
    return nullptr;
  }
  return e.pv_Value;
}

// A null place makes the store a no-op. VecRead gives zeros for the same null, so the compound
// assignments need no test of their own after a refused VecRef.
void VecWrite(u8* at, const MATH_tdst_Vector& v) {
  if (at) std::memcpy(at, &v, 12);
}

MATH_tdst_Vector VecRead(const u8* at) {
  MATH_tdst_Vector v{};
  if (at) std::memcpy(&v, at, 12);
  return v;
}

float TakeNumber() { return AI_TakeFloat(); }

MATH_tdst_Vector Scaled(const MATH_tdst_Vector& v, float s) { return {v.x * s, v.y * s, v.z * s}; }

}  // namespace

KW(VecAssign) {
  MATH_tdst_Vector r;
  // The value lies above the reference, so it has to be taken first. The compound assignments
  // below follow the same order.
  TakeVec(&r);
  VecWrite(VecRef(), r);
  return Next(node);
}

KW(VecAddAssign) {
  MATH_tdst_Vector r;
  TakeVec(&r);
  u8* at = VecRef();
  MATH_tdst_Vector l = VecRead(at);
  VecWrite(at, {l.x + r.x, l.y + r.y, l.z + r.z});
  return Next(node);
}

KW(VecSubAssign) {
  MATH_tdst_Vector r;
  TakeVec(&r);
  u8* at = VecRef();
  MATH_tdst_Vector l = VecRead(at);
  VecWrite(at, {l.x - r.x, l.y - r.y, l.z - r.z});
  return Next(node);
}

KW(VecMulAssign) {
  const float s = TakeNumber();
  u8* at = VecRef();
  VecWrite(at, Scaled(VecRead(at), s));
  return Next(node);
}

KW(VecDivAssign) {
  const float s = TakeNumber();
  u8* at = VecRef();
  // Division goes through the reciprocal: dividing by 4 scales by 0.25.
  VecWrite(at, Scaled(VecRead(at), 1.0f / s));
  return Next(node);
}

KW(VecSub) {
  MATH_tdst_Vector r, l;
  // The right operand was pushed last and comes off first. Swapping the two takes would change the
  // sign of the result.
  TakeVec(&r);
  TakeVec(&l);
  MATH_tdst_Vector v{l.x - r.x, l.y - r.y, l.z - r.z};
  AI_PushVector(&v);
  return Next(node);
}

KW(VecAdd) {
  MATH_tdst_Vector r, l;
  TakeVec(&r);
  TakeVec(&l);
  MATH_tdst_Vector v{l.x + r.x, l.y + r.y, l.z + r.z};
  AI_PushVector(&v);
  return Next(node);
}

namespace {

// A vector and a number in either order.
AI_tdst_Node* VecByNumber(AI_tdst_Node* node, bool divide) {
  AI_tdst_StackEntry* top = AI_TopEntry();
  MATH_tdst_Vector v;
  float s;
  // The row of the top entry tells which operand was pushed last, and that one must be taken
  // first.
  if (top && top->w_Row == AI_C_TypeRow_Vector) {
    TakeVec(&v);
    s = TakeNumber();
  } else {
    s = TakeNumber();
    TakeVec(&v);
  }
  // The number is the divisor in both orders, so a number pushed before the vector still divides
  // the vector.
  MATH_tdst_Vector out = Scaled(v, divide ? 1.0f / s : s);
  AI_PushVector(&out);
  return Next(node);
}

}  // namespace

KW(VecMul) { return VecByNumber(node, false); }
KW(VecDiv) { return VecByNumber(node, true); }

KW(VecNegate) {
  AI_tdst_StackEntry* top = AI_TopEntry();
  if (!top) {
    AI_ReportStackFault("empty");
    return Next(node);
  }
  // The vector on top fills the slot just below the stack offset and is negated there without a
  // pop and a push.
  u8* slot = AI_gac_StackValues + AI_gi_StackOffset - AI_C_SlotSize;
  MATH_tdst_Vector v = VecRead(slot);
  v = {-v.x, -v.y, -v.z};
  VecWrite(slot, v);
  top->w_Row = AI_C_TypeRow_Vector;
  // The entry now points at the slot instead of the variable it may have come from, so it refers
  // to the negated copy and the variable keeps its value.
  top->pv_Value = slot;
  top->ul_Room = AI_TypeRowSize(top->w_Row);
  return Next(node);
}

KW(VecEqual) {
  MATH_tdst_Vector r, l;
  TakeVec(&r);
  TakeVec(&l);
  // The comparison is exact, with no tolerance. A vector holding a NaN differs even from itself,
  // and VecNotEqual then answers 1.
  AI_PushInt(l.x == r.x && l.y == r.y && l.z == r.z ? 1 : 0);
  return Next(node);
}

KW(VecNotEqual) {
  MATH_tdst_Vector r, l;
  TakeVec(&r);
  TakeVec(&l);
  AI_PushInt(l.x == r.x && l.y == r.y && l.z == r.z ? 0 : 1);
  return Next(node);
}

KW(VecScale) {
  MATH_tdst_Vector v;
  // The order is fixed here, vector above number, while VecByNumber accepts either.
  TakeVec(&v);
  const float s = TakeNumber();
  MATH_tdst_Vector out = Scaled(v, s);
  AI_PushVector(&out);
  return Next(node);
}

KW(AssignWhole) {
  AI_tdst_StackEntry r = AI_PopEntry();
  u8 value[64] = {};
  // The right value is copied out before the second pop moves the stack offset. The buffer starts
  // zeroed, so a 4-byte value assigned to a 12-byte variable clears its last 8 bytes.
  std::memcpy(value, AI_TypeRowId(r.w_Row) == AI_C_Type_Message ? r.pv_Value : AI_gac_StackValues + AI_gi_StackOffset,
              AI_TypeRowSize(r.w_Row) > 52 ? 52 : AI_TypeRowSize(r.w_Row));
  AI_tdst_StackEntry l = AI_PopEntry();
  const u32 size = AI_TypeRowSize(l.w_Row);
  if (l.pv_Value && size) std::memmove(l.pv_Value, value, size > 52 ? 52 : size);
  return Next(node);
}

KW(AssignPair) {
  AI_tdst_StackEntry r = AI_PopEntry();
  u8 pair[8];
  std::memcpy(pair, AI_gac_StackValues + AI_gi_StackOffset, 8);
  AI_tdst_StackEntry l = AI_PopEntry();
  const u32 size = AI_TypeRowSize(l.w_Row);
  // The size of the destination limits the copy: a 4-byte variable receives only the first word of
  // the pair.
  if (l.pv_Value) std::memcpy(l.pv_Value, pair, size < 8 ? size : 8);
  (void)r;
  return Next(node);
}

KW(TextRefAdvance) {
  const Operand r = Take();
  AI_tdst_StackEntry l = AI_PopEntry();
  u8 v[64];
  std::memcpy(v, AI_gac_StackValues + AI_gi_StackOffset, 12);
  u32 index;
  std::memcpy(&index, v + 4, 4);
  // Only the second word, bytes 4 to 7, is advanced. The sum is pushed as a new value and the
  // variable it came from is not changed.
  index += r.word;
  std::memcpy(v + 4, &index, 4);
  AI_PushValue(v, l.w_Row);
  return Next(node);
}

KW(AssignWord) {
  const Operand r = Take();
  const Operand l = Take();
  // The word is handed over as raw bits, without regard to the row of the right operand.
  Write(l, r.word);
  return Next(node);
}

#define ROW(id, name) {id, 0, AI_EvalKeyword_##name, nullptr}
#define INERT(id) {id, 0, AI_EvalNext, nullptr}

// Ids 2102 and 2108 share one handler, and 2303 has no row. An inert id runs AI_EvalNext, which
// leaves its place in the table filled.
const AI_tdst_TableRow AI_gast_Keywords[] = {
    INERT(2048), INERT(2049), INERT(2050), INERT(2051), INERT(2052),
    ROW(2053, Yield), ROW(2054, ApplyObject), ROW(2055, WaitCountUp), ROW(2056, WaitCountUpStart), INERT(2057),
    ROW(2100, Return), INERT(2101), ROW(2102, TempPush), ROW(2103, TempTake), ROW(2104, TempPeek),
    ROW(2105, TempDrop), ROW(2106, StopInstance), ROW(2107, ReturnTrack), ROW(2108, TempPush), INERT(2109),
    INERT(2110),
    ROW(2200, Assign), ROW(2201, AddAssign), ROW(2202, SubAssign), ROW(2203, Increment), ROW(2204, Decrement),
    ROW(2205, MulAssign), ROW(2206, DivAssign), ROW(2207, Not), ROW(2208, Negate), ROW(2209, Equal),
    ROW(2210, GreaterEqual), ROW(2211, LessEqual), ROW(2212, Greater), ROW(2213, Less), ROW(2214, NotEqual),
    ROW(2215, Sub), ROW(2216, Add), ROW(2217, Mul), ROW(2218, Div), ROW(2219, OrAssign), ROW(2220, AndAssign),
    ROW(2221, XorAssign), ROW(2222, Or), ROW(2223, And), ROW(2224, Xor), ROW(2225, ShiftLeft),
    ROW(2226, ShiftRight), ROW(2227, ShiftLeftAssign), ROW(2228, ShiftRightAssign), ROW(2229, BitNot),
    ROW(2230, SameObject),
    ROW(2300, Jump), ROW(2301, JumpIfZeroKeep), ROW(2302, JumpIfNonZeroKeep), ROW(2304, JumpIfZero),
    ROW(2305, JumpIfNonZero), ROW(2306, FalseJump),
    ROW(2400, VecAssign), ROW(2401, VecAddAssign), ROW(2402, VecSubAssign), ROW(2403, VecMulAssign),
    ROW(2404, VecDivAssign), ROW(2405, VecSub), ROW(2406, VecAdd), ROW(2407, VecMul), ROW(2408, VecDiv),
    ROW(2409, VecNegate), ROW(2410, VecEqual), ROW(2411, VecNotEqual), ROW(2412, VecScale),
    ROW(2500, AssignWhole), ROW(2550, AssignPair), ROW(2551, TextRefAdvance), ROW(2600, AssignWord),
};
const i32 AI_gi_NbKeywords = static_cast<i32>(sizeof(AI_gast_Keywords) / sizeof(AI_gast_Keywords[0]));
// Fails the build when a row is lost or added unnoticed. The number has to change together with
// the table.
static_assert(sizeof(AI_gast_Keywords) / sizeof(AI_gast_Keywords[0]) == 75);
