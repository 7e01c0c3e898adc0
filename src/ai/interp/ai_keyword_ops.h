// The keywords the run loop runs in line (assignments, arithmetic,
// comparisons, jumps): each one works on a stack cursor, so that the keyword
// handler (which loads and stores the global counters around it) and the run
// loop's own case (which keeps them in registers) share one body.
#pragma once
#include <cstdint>
#include <cstring>

#include "ai/interp/ai_exec.h"
#include "ai/interp/ai_stack.h"
#include "ai/interp/ai_tables.h"

namespace aikw {

struct Operand {
  i16 row;
  u32 word;
  u8* ref;  // where the value came from (a variable for a reference)
  [[gnu::always_inline]] bool IsFloat() const { return row == AI_C_TypeRow_Float; }
  [[gnu::always_inline]] float F() const {
    return IsFloat() ? AI_WordAsFloat(word) : static_cast<float>(static_cast<i32>(word));
  }
  [[gnu::always_inline]] i32 I() const {
    return IsFloat() ? AI_FloatToInt(AI_WordAsFloat(word)) : static_cast<i32>(word);
  }
};

// The operand of a take from an empty stack (the fault is reported).
[[gnu::cold, gnu::noinline]] Operand TakeEmpty(i32 level, i32 offset);

// The top operand: its row, the word its slot holds and where it came from
// (null when the stack was empty).
[[gnu::always_inline]] inline Operand Take(AI_tdst_StackCursor& s) {
  const i64 level = s.level - 1;
  const i64 offset = s.offset - AI_C_SlotSize;
  if (level < 0 || offset < 0) [[unlikely]] {
    s.Fault();
    return TakeEmpty(static_cast<i32>(s.level), static_cast<i32>(s.offset));
  }
  s.level = level;
  s.offset = offset;
  const AI_tdst_StackEntry& e = AI_gast_StackEntries[level];
  u32 w;
  std::memcpy(&w, AI_gac_StackValues + offset, 4);
  return {e.w_Row, w, e.pv_Value};
}

[[gnu::always_inline]] inline void Write(const Operand& left, u32 w) {
  if (left.ref) std::memcpy(left.ref, &w, 4);
}

inline u32 FWord(float f) {
  u32 w;
  std::memcpy(&w, &f, 4);
  return w;
}

inline i16 BoolRow() { return static_cast<i16>(AI_gaw_IdToRow[AI_C_Type_Bool]); }

inline AI_tdst_Node* Next(AI_tdst_Node* node) { return node + 1; }
inline AI_tdst_Node* Jump(AI_tdst_Node* node) { return node + node->l_Value; }

// Integer division by zero: an error line, the result is 0.
[[gnu::cold, gnu::noinline]] i32 DivByZero();

inline i32 DivInt(i32 a, i32 b) {
  if (b == 0) [[unlikely]] return DivByZero();
  if (a == INT32_MIN && b == -1) return INT32_MIN;
  return a / b;
}

enum class Op { kAdd, kSub, kMul, kDiv, kOr, kAnd, kXor, kShl, kShr };

constexpr bool Bitwise(Op op) { return op >= Op::kOr; }

template <Op op>
inline i32 IntOp(i32 a, i32 b) {
  if constexpr (op == Op::kAdd) return static_cast<i32>(static_cast<u32>(a) + static_cast<u32>(b));
  if constexpr (op == Op::kSub) return static_cast<i32>(static_cast<u32>(a) - static_cast<u32>(b));
  if constexpr (op == Op::kMul) return static_cast<i32>(static_cast<u32>(a) * static_cast<u32>(b));
  if constexpr (op == Op::kDiv) return DivInt(a, b);
  if constexpr (op == Op::kOr) return a | b;
  if constexpr (op == Op::kAnd) return a & b;
  if constexpr (op == Op::kXor) return a ^ b;
  if constexpr (op == Op::kShl) return static_cast<i32>(static_cast<u32>(a) << (b & 31));
  if constexpr (op == Op::kShr) return a >> (b & 31);
}

template <Op op>
inline float FloatOp(float a, float b) {
  if constexpr (op == Op::kAdd) return a + b;
  if constexpr (op == Op::kSub) return a - b;
  if constexpr (op == Op::kMul) return a * b;
  return a / b;
}

template <Op op>
[[gnu::always_inline]] inline AI_tdst_Node* Binary(AI_tdst_StackCursor& s, AI_tdst_Node* node) {
  const Operand r = Take(s);
  const Operand l = Take(s);
  if (!l.IsFloat() && !r.IsFloat()) {
    s.PushWord(static_cast<u32>(IntOp<op>(l.I(), r.I())), AI_C_TypeRow_Int);
  } else if constexpr (Bitwise(op)) {
    s.PushWord(FWord(static_cast<float>(IntOp<op>(l.I(), r.I()))), AI_C_TypeRow_Float);
  } else {
    s.PushWord(FWord(FloatOp<op>(l.F(), r.F())), AI_C_TypeRow_Float);
  }
  return Next(node);
}

// l op= r, written where l came from.
template <Op op>
[[gnu::always_inline]] inline void CompoundOperands(const Operand& l, const Operand& r) {
  if (l.IsFloat()) {
    if constexpr (Bitwise(op)) Write(l, FWord(static_cast<float>(IntOp<op>(l.I(), r.I()))));
    else Write(l, FWord(FloatOp<op>(l.F(), r.F())));
  } else {
    Write(l, static_cast<u32>(IntOp<op>(l.I(), r.I())));
  }
}

template <Op op>
[[gnu::always_inline]] inline AI_tdst_Node* Compound(AI_tdst_StackCursor& s, AI_tdst_Node* node) {
  const Operand r = Take(s);
  const Operand l = Take(s);
  CompoundOperands<op>(l, r);
  return Next(node);
}

enum class Cmp { kEq, kGe, kLe, kGt, kLt, kNe };

template <Cmp c, class T>
inline bool Compare(T a, T b) {
  if constexpr (c == Cmp::kEq) return a == b;
  if constexpr (c == Cmp::kGe) return a >= b;
  if constexpr (c == Cmp::kLe) return a <= b;
  if constexpr (c == Cmp::kGt) return a > b;
  if constexpr (c == Cmp::kLt) return a < b;
  if constexpr (c == Cmp::kNe) return a != b;
}

template <Cmp c>
[[gnu::always_inline]] inline bool CompareOperands(const Operand& l, const Operand& r) {
  if (l.row != r.row && (l.IsFloat() || r.IsFloat()))
    return l.IsFloat() ? Compare<c>(l.F(), r.F()) : Compare<c>(l.I(), r.I());
  if (l.IsFloat() && r.IsFloat()) return Compare<c>(l.F(), r.F());
  return Compare<c>(static_cast<i32>(l.word), static_cast<i32>(r.word));
}

template <Cmp c>
[[gnu::always_inline]] inline AI_tdst_Node* Comparison(AI_tdst_StackCursor& s, AI_tdst_Node* node) {
  const Operand r = Take(s);
  const Operand l = Take(s);
  s.PushWord(CompareOperands<c>(l, r) ? 1 : 0, BoolRow());
  return Next(node);
}

[[gnu::always_inline]] inline void AssignOperands(const Operand& l, const Operand& r) {
  if (l.IsFloat()) Write(l, FWord(r.F()));
  else if (l.row == AI_C_TypeRow_Int || r.IsFloat()) Write(l, static_cast<u32>(r.I()));
  else Write(l, r.word);
}

[[gnu::always_inline]] inline AI_tdst_Node* Assign(AI_tdst_StackCursor& s, AI_tdst_Node* node) {
  const Operand r = Take(s);
  const Operand l = Take(s);
  AssignOperands(l, r);
  return Next(node);
}

// Increment (+1) and decrement (-1) of the referenced value.
template <i32 step>
[[gnu::always_inline]] inline void StepOperand(const Operand& l) {
  Write(l, l.IsFloat() ? FWord(l.F() + static_cast<float>(step)) : l.word + static_cast<u32>(step));
}

template <i32 step>
[[gnu::always_inline]] inline AI_tdst_Node* Step(AI_tdst_StackCursor& s, AI_tdst_Node* node) {
  StepOperand<step>(Take(s));
  return Next(node);
}

[[gnu::always_inline]] inline AI_tdst_Node* JumpAlways(AI_tdst_StackCursor&, AI_tdst_Node* node) {
  return Jump(node);
}

// Jumps when the taken value is non-zero (ifNonZero) or zero.
template <bool ifNonZero>
[[gnu::always_inline]] inline AI_tdst_Node* JumpIf(AI_tdst_StackCursor& s, AI_tdst_Node* node) {
  return (Take(s).word != 0) == ifNonZero ? Jump(node) : Next(node);
}

// The same, keeping the value on the stack as an integer.
template <bool ifNonZero>
[[gnu::always_inline]] inline AI_tdst_Node* JumpKeep(AI_tdst_StackCursor& s, AI_tdst_Node* node) {
  AI_tdst_StackEntry* top = s.Top();
  if (!top) [[unlikely]] {
    AI_ReportStackFault("empty");
    s.Fault();
    return Next(node);
  }
  top->w_Row = AI_C_TypeRow_Int;
  u32 w;
  std::memcpy(&w, top->pv_Value, 4);
  return (w != 0) == ifNonZero ? Jump(node) : Next(node);
}

}  // namespace aikw

// The keywords with a body above: handler name, body.
#define AI_INLINE_KEYWORDS(X)                                                                                    \
  X(Assign, aikw::Assign)                                                                                        \
  X(AddAssign, aikw::Compound<aikw::Op::kAdd>)                                                                   \
  X(SubAssign, aikw::Compound<aikw::Op::kSub>)                                                                   \
  X(MulAssign, aikw::Compound<aikw::Op::kMul>)                                                                   \
  X(DivAssign, aikw::Compound<aikw::Op::kDiv>)                                                                   \
  X(OrAssign, aikw::Compound<aikw::Op::kOr>)                                                                     \
  X(AndAssign, aikw::Compound<aikw::Op::kAnd>)                                                                   \
  X(XorAssign, aikw::Compound<aikw::Op::kXor>)                                                                   \
  X(ShiftLeftAssign, aikw::Compound<aikw::Op::kShl>)                                                             \
  X(ShiftRightAssign, aikw::Compound<aikw::Op::kShr>)                                                            \
  X(Increment, aikw::Step<1>)                                                                                    \
  X(Decrement, aikw::Step<-1>)                                                                                   \
  X(Equal, aikw::Comparison<aikw::Cmp::kEq>)                                                                     \
  X(GreaterEqual, aikw::Comparison<aikw::Cmp::kGe>)                                                              \
  X(LessEqual, aikw::Comparison<aikw::Cmp::kLe>)                                                                 \
  X(Greater, aikw::Comparison<aikw::Cmp::kGt>)                                                                   \
  X(Less, aikw::Comparison<aikw::Cmp::kLt>)                                                                      \
  X(NotEqual, aikw::Comparison<aikw::Cmp::kNe>)                                                                  \
  X(Sub, aikw::Binary<aikw::Op::kSub>)                                                                           \
  X(Add, aikw::Binary<aikw::Op::kAdd>)                                                                           \
  X(Mul, aikw::Binary<aikw::Op::kMul>)                                                                           \
  X(Div, aikw::Binary<aikw::Op::kDiv>)                                                                           \
  X(Or, aikw::Binary<aikw::Op::kOr>)                                                                             \
  X(And, aikw::Binary<aikw::Op::kAnd>)                                                                           \
  X(Xor, aikw::Binary<aikw::Op::kXor>)                                                                           \
  X(ShiftLeft, aikw::Binary<aikw::Op::kShl>)                                                                     \
  X(ShiftRight, aikw::Binary<aikw::Op::kShr>)                                                                    \
  X(Jump, aikw::JumpAlways)                                                                                      \
  X(JumpIfZeroKeep, aikw::JumpKeep<false>)                                                                       \
  X(JumpIfNonZeroKeep, aikw::JumpKeep<true>)                                                                     \
  X(JumpIfZero, aikw::JumpIf<false>)                                                                             \
  X(JumpIfNonZero, aikw::JumpIf<true>)

// What the run loop does with a node: the in-line keywords, the node kinds it
// runs itself, and the calls to a handler.
enum AI_tdeRunOp : u8 {
#define AI_RUN_OP(name, body) AI_C_RunOp_##name,
  AI_INLINE_KEYWORDS(AI_RUN_OP)
#undef AI_RUN_OP
  AI_C_RunOp_CallKeyword,   // the keyword row's handler
  AI_C_RunOp_Next,          // nothing to do (an inert keyword or category)
  AI_C_RunOp_Keyword,       // a keyword node: its row says which of the above
  AI_C_RunOp_Constant,
  AI_C_RunOp_LocalVar,
  AI_C_RunOp_InstanceVar,
  AI_C_RunOp_SkipBody,      // a dynamic call's body, skipped
  AI_C_RunOp_CallCategory,  // the category row's handler
  AI_C_RunOp_Stop,          // a category outside the table: the run stops
};

// The run op of a keyword handler: its in-line case, AI_C_RunOp_Next for the
// inert handler and for none, AI_C_RunOp_CallKeyword for the others.
AI_tdeRunOp AI_KeywordRunOp(AI_tdpfnEval handler);

#define AI_DECLARE_KEYWORD(name, body) AI_tdst_Node* AI_EvalKeyword_##name(AI_tdst_Node* node);
AI_INLINE_KEYWORDS(AI_DECLARE_KEYWORD)
#undef AI_DECLARE_KEYWORD
