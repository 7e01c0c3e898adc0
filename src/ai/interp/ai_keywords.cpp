// The keywords: operators, assignments, jumps, the object selector, waits,
// returns and the temporary stack.
#include <bit>
#include <cstring>

#include "ai/interp/ai.h"
#include "ai/interp/ai_exec.h"
#include "ai/interp/ai_handlers.h"
#include "ai/interp/ai_stack.h"
#include "ai/interp/ai_tables.h"
#include "base/clock/engine_clock.h"
#include "base/log/log.h"
#include "engine/obj/obj.h"

namespace {

AI_tdst_Node* Next(AI_tdst_Node* node) { return node + 1; }
AI_tdst_Node* Jump(AI_tdst_Node* node) { return node + node->l_Value; }

i16 BoolRow() { return static_cast<i16>(AI_gaw_IdToRow[AI_C_Type_Bool]); }

u32 Word(const AI_tdst_StackEntry& e) {
  u32 w;
  std::memcpy(&w, e.pv_Value, 4);
  return w;
}

// The value of a popped entry as the slot holds it.
u32 SlotWord() {
  u32 w;
  std::memcpy(&w, AI_gac_StackValues + AI_gi_StackOffset, 4);
  return w;
}

struct Operand {
  i16 row;
  u32 word;
  u8* ref;  // where the value came from (a variable for a reference)
  bool IsFloat() const { return row == AI_C_TypeRow_Float; }
  float F() const { return IsFloat() ? AI_WordAsFloat(word) : static_cast<float>(static_cast<i32>(word)); }
  i32 I() const { return IsFloat() ? AI_FloatToInt(AI_WordAsFloat(word)) : static_cast<i32>(word); }
};

// The top operand: its row, the word its slot holds and where it came from
// (null when the stack was empty).
[[gnu::always_inline]] inline Operand Take() {
  const bool empty = AI_gi_StackLevel <= 0;
  AI_tdst_StackEntry e = AI_PopEntry();
  if (empty) return {AI_C_TypeRow_Int, 0, nullptr};
  return {e.w_Row, SlotWord(), e.pv_Value};
}

void PushWord(u32 w, i16 row) { AI_PushValue(&w, row); }
void PushFloat(float f) { AI_PushWord(std::bit_cast<u32>(f), AI_C_TypeRow_Float); }

void Write(const Operand& left, u32 w) {
  if (left.ref) std::memcpy(left.ref, &w, 4);
}
u32 FWord(float f) {
  u32 w;
  std::memcpy(&w, &f, 4);
  return w;
}

i32 DivInt(i32 a, i32 b) {
  if (b == 0) {
    LOG_Printf("[Error] AI_EvalKeyword_Div() - integer division by zero, the result is 0\n");
    return 0;
  }
  if (a == INT32_MIN && b == -1) return INT32_MIN;
  return a / b;
}

enum class Op { kAdd, kSub, kMul, kDiv, kOr, kAnd, kXor, kShl, kShr };

bool Bitwise(Op op) { return op >= Op::kOr; }

i32 IntOp(Op op, i32 a, i32 b) {
  switch (op) {
    case Op::kAdd: return static_cast<i32>(static_cast<u32>(a) + static_cast<u32>(b));
    case Op::kSub: return static_cast<i32>(static_cast<u32>(a) - static_cast<u32>(b));
    case Op::kMul: return static_cast<i32>(static_cast<u32>(a) * static_cast<u32>(b));
    case Op::kDiv: return DivInt(a, b);
    case Op::kOr: return a | b;
    case Op::kAnd: return a & b;
    case Op::kXor: return a ^ b;
    case Op::kShl: return static_cast<i32>(static_cast<u32>(a) << (b & 31));
    case Op::kShr: return a >> (b & 31);
  }
  return 0;
}

float FloatOp(Op op, float a, float b) {
  switch (op) {
    case Op::kAdd: return a + b;
    case Op::kSub: return a - b;
    case Op::kMul: return a * b;
    default: return a / b;
  }
}

template <Op op>
AI_tdst_Node* Binary(AI_tdst_Node* node) {
  const Operand r = Take();
  const Operand l = Take();
  if (!l.IsFloat() && !r.IsFloat()) {
    AI_PushWord(static_cast<u32>(IntOp(op, l.I(), r.I())), AI_C_TypeRow_Int);
  } else if (Bitwise(op)) {
    PushFloat(static_cast<float>(IntOp(op, l.I(), r.I())));
  } else {
    PushFloat(FloatOp(op, l.F(), r.F()));
  }
  return Next(node);
}

template <Op op>
AI_tdst_Node* Compound(AI_tdst_Node* node) {
  const Operand r = Take();
  const Operand l = Take();
  if (l.IsFloat()) {
    Write(l, FWord(Bitwise(op) ? static_cast<float>(IntOp(op, l.I(), r.I())) : FloatOp(op, l.F(), r.F())));
  } else {
    Write(l, static_cast<u32>(IntOp(op, l.I(), r.I())));
  }
  return Next(node);
}

enum class Cmp { kEq, kGe, kLe, kGt, kLt, kNe };

template <class T>
bool Compare(Cmp c, T a, T b) {
  switch (c) {
    case Cmp::kEq: return a == b;
    case Cmp::kGe: return a >= b;
    case Cmp::kLe: return a <= b;
    case Cmp::kGt: return a > b;
    case Cmp::kLt: return a < b;
    default: return a != b;
  }
}

template <Cmp c>
AI_tdst_Node* Comparison(AI_tdst_Node* node) {
  const Operand r = Take();
  const Operand l = Take();
  bool result;
  if (l.row != r.row && (l.IsFloat() || r.IsFloat())) {
    result = l.IsFloat() ? Compare(c, l.F(), r.F()) : Compare(c, l.I(), r.I());
  } else if (l.IsFloat() && r.IsFloat()) {
    result = Compare(c, l.F(), r.F());
  } else {
    result = Compare(c, static_cast<i32>(l.word), static_cast<i32>(r.word));
  }
  AI_PushWord(result ? 1 : 0, BoolRow());
  return Next(node);
}

void TakeVec(MATH_tdst_Vector* v) { AI_TakeVector(v); }

}  // namespace

// ---------------------------------------------------------------------------

#define KW(name) AI_tdst_Node* AI_EvalKeyword_##name(AI_tdst_Node* node)

KW(Yield) {
  if (AI_gpi_CurrentNodeSlot) *AI_gpi_CurrentNodeSlot = static_cast<i32>(AI_NodeWord(Jump(node)));
  return AI_Control(AI_C_Suspend);
}

KW(ApplyObject) {
  u8 v[64];
  AI_TakeValue(v);
  u32 w;
  std::memcpy(&w, v, 4);
  if (AI_gpst_UniverseInstance && w == plat::PtrToWord(AI_gpst_UniverseInstance)) {
    AI_gpst_ApplyInstance = AI_gpst_UniverseInstance;
    AI_gpst_ApplyGameObject = nullptr;
  } else {
    OBJ_tdst_GameObject* o = AI_ObjectFromWord(w);
    AI_gpst_ApplyGameObject = o;
    AI_gpst_ApplyInstance = o && o->pst_Behaviour ? o->pst_Behaviour->pst_AIInstance.get() : nullptr;
  }
  return Next(node);
}

KW(WaitCountUp) {
  AI_tdst_Instance* inst = AI_gpst_ApplyInstance;
  AI_ResetApplied();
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
  const float s = AI_TakeFloat();
  if (inst && AI_gi_CurrentTrack >= 0 && AI_gi_CurrentTrack < AI_C_NbTracks) inst->af_Timers[AI_gi_CurrentTrack] = -s;
  return Next(node);
}

KW(Return) {
  if (AI_gi_FunctionStackLevel > 0) {
    const u8 end29 = static_cast<u8>(AI_gaw_IdToRow[29]);
    AI_tdst_Node* n = node + 1;
    while (n->uc_Category != end29 && n->uc_Category != AI_C_Category_End) ++n;
    return n;
  }
  if (AI_gpi_CurrentNodeSlot) *AI_gpi_CurrentNodeSlot = 0;
  return AI_Control(AI_C_EndFunction);
}

KW(TempPush) {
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
  if (AI_gi_FunctionStackLevel != 0)
    ERR_AssertFailed(1, "AIkeywords", __LINE__, "AI_gi_FunctionStackLevel == 0",
                     "The function [ReturnTrack] cannot be use inside a function", nullptr, 1);
  if (AI_gpi_CurrentNodeSlot) *AI_gpi_CurrentNodeSlot = 0;
  return AI_Control(AI_C_EndTrack);
}

KW(Assign) {
  const Operand r = Take();
  const Operand l = Take();
  if (l.IsFloat()) Write(l, FWord(r.F()));
  else if (l.row == AI_C_TypeRow_Int || r.IsFloat()) Write(l, static_cast<u32>(r.I()));
  else Write(l, r.word);
  return Next(node);
}

KW(AddAssign) { return Compound<Op::kAdd>(node); }
KW(SubAssign) { return Compound<Op::kSub>(node); }
KW(MulAssign) { return Compound<Op::kMul>(node); }
KW(DivAssign) { return Compound<Op::kDiv>(node); }
KW(OrAssign) { return Compound<Op::kOr>(node); }
KW(AndAssign) { return Compound<Op::kAnd>(node); }
KW(XorAssign) { return Compound<Op::kXor>(node); }
KW(ShiftLeftAssign) { return Compound<Op::kShl>(node); }
KW(ShiftRightAssign) { return Compound<Op::kShr>(node); }

KW(Increment) {
  const Operand l = Take();
  Write(l, l.IsFloat() ? FWord(l.F() + 1.0f) : l.word + 1);
  return Next(node);
}

KW(Decrement) {
  const Operand l = Take();
  Write(l, l.IsFloat() ? FWord(l.F() - 1.0f) : l.word - 1);
  return Next(node);
}

KW(Not) {
  const Operand v = Take();
  if (v.IsFloat()) PushWord(FWord(v.F() == 0.0f ? 1.0f : 0.0f), v.row);
  else PushWord(v.word == 0 ? 255u : 0u, v.row);
  return Next(node);
}

KW(Negate) {
  const Operand v = Take();
  PushWord(v.IsFloat() ? FWord(-v.F()) : 0u - v.word, v.row);
  return Next(node);
}

KW(Equal) { return Comparison<Cmp::kEq>(node); }
KW(GreaterEqual) { return Comparison<Cmp::kGe>(node); }
KW(LessEqual) { return Comparison<Cmp::kLe>(node); }
KW(Greater) { return Comparison<Cmp::kGt>(node); }
KW(Less) { return Comparison<Cmp::kLt>(node); }
KW(NotEqual) { return Comparison<Cmp::kNe>(node); }
KW(Sub) { return Binary<Op::kSub>(node); }
KW(Add) { return Binary<Op::kAdd>(node); }
KW(Mul) { return Binary<Op::kMul>(node); }
KW(Div) { return Binary<Op::kDiv>(node); }
KW(Or) { return Binary<Op::kOr>(node); }
KW(And) { return Binary<Op::kAnd>(node); }
KW(Xor) { return Binary<Op::kXor>(node); }
KW(ShiftLeft) { return Binary<Op::kShl>(node); }
KW(ShiftRight) { return Binary<Op::kShr>(node); }

KW(BitNot) {
  const Operand v = Take();
  PushWord(~static_cast<u32>(v.I()), AI_C_TypeRow_Int);
  return Next(node);
}

KW(SameObject) {
  u8 a[64], b[64];
  AI_TakeValue(b);
  AI_TakeValue(a);
  AI_PushInt(std::memcmp(a, b, 4) == 0 ? 1 : 0);
  return Next(node);
}

KW(Jump) { return Jump(node); }

KW(JumpIfZeroKeep) {
  AI_tdst_StackEntry* top = AI_TopEntry();
  if (!top) {
    AI_ReportStackFault("empty");
    return Next(node);
  }
  top->w_Row = AI_C_TypeRow_Int;
  return Word(*top) == 0 ? Jump(node) : Next(node);
}

KW(JumpIfNonZeroKeep) {
  AI_tdst_StackEntry* top = AI_TopEntry();
  if (!top) {
    AI_ReportStackFault("empty");
    return Next(node);
  }
  top->w_Row = AI_C_TypeRow_Int;
  return Word(*top) != 0 ? Jump(node) : Next(node);
}

KW(JumpIfZero) { return Take().word == 0 ? Jump(node) : Next(node); }
KW(JumpIfNonZero) { return Take().word != 0 ? Jump(node) : Next(node); }

KW(FalseJump) {
  PushWord(0, BoolRow());
  return Jump(node);
}

// Vectors

namespace {

// Where a vector store lands: null (the store is refused, with an error
// line) when the reference holds a value narrower than a vector.
u8* VecRef() {
  AI_tdst_StackEntry e = AI_PopEntry();
  if (AI_TypeRowSize(e.w_Row) < 12) {
    LOG_Printf("[Error] AI_EvalKeyword_VecAssign() - a vector stored into a %d-byte value, refused\n",
               AI_TypeRowSize(e.w_Row));
    return nullptr;
  }
  return e.pv_Value;
}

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
  VecWrite(at, Scaled(VecRead(at), 1.0f / s));
  return Next(node);
}

KW(VecSub) {
  MATH_tdst_Vector r, l;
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
  if (top && top->w_Row == AI_C_TypeRow_Vector) {
    TakeVec(&v);
    s = TakeNumber();
  } else {
    s = TakeNumber();
    TakeVec(&v);
  }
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
  u8* slot = AI_gac_StackValues + AI_gi_StackOffset - AI_C_SlotSize;
  MATH_tdst_Vector v = VecRead(slot);
  v = {-v.x, -v.y, -v.z};
  VecWrite(slot, v);
  top->w_Row = AI_C_TypeRow_Vector;
  top->pv_Value = slot;
  top->ul_Room = AI_TypeRowSize(top->w_Row);
  return Next(node);
}

KW(VecEqual) {
  MATH_tdst_Vector r, l;
  TakeVec(&r);
  TakeVec(&l);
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
  TakeVec(&v);
  const float s = TakeNumber();
  MATH_tdst_Vector out = Scaled(v, s);
  AI_PushVector(&out);
  return Next(node);
}

KW(AssignWhole) {
  AI_tdst_StackEntry r = AI_PopEntry();
  u8 value[64] = {};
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
  index += r.word;
  std::memcpy(v + 4, &index, 4);
  AI_PushValue(v, l.w_Row);
  return Next(node);
}

KW(AssignWord) {
  const Operand r = Take();
  const Operand l = Take();
  Write(l, r.word);
  return Next(node);
}

#define ROW(id, name) {id, 0, AI_EvalKeyword_##name, nullptr}
#define INERT(id) {id, 0, AI_EvalNext, nullptr}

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
static_assert(sizeof(AI_gast_Keywords) / sizeof(AI_gast_Keywords[0]) == 75);
