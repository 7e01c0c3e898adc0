/*
 * Works on script array variables, treating them as lists of objects, words or packed bits.
 * Handlers pop their arguments last first, pass the variable itself to a helper, and push an
 * index, count or truth value where there is one. The helpers cut the caller's count down to the
 * dimension word before touching entries, and Word and SetWord do the raw access. The bit handlers
 * take the array from the stack or use the one chosen earlier through AI_gpi_CurrentBitArray, the
 * state shared between calls. Filters rearrange the array in place and report how many entries
 * were kept.
 */
#include "ai/library/ai_mov.h"

#include <algorithm>
#include <cstring>

#include "ai/library/ai_frame.h"
#include "ai/library/ai_msg.h"
#include "engine/obj/obj.h"

using namespace ailib;

// While this is null, the current-bit handlers see an array of dimension 0: changes are ignored
// and tests answer 0.
i32* AI_gpi_CurrentBitArray = nullptr;

namespace {

constexpr float kFloatMax = 3.402822e38f;
constexpr u32 kEmpty = 0xFFFFFFFFu;

// The dimension word of an array variable (0 for none).
i32 Dim(const u8* array) {
  if (!array) return 0;
  i32 d;
  std::memcpy(&d, array, 4);
  return d > 0 ? d : 0;
}

// At most the array's own entries.
i32 Bound(const u8* array, i32 count) { return std::min(count, Dim(array)); }

// Entry i starts at byte 4 + 4 * i, so entry 2 is at byte 12. No range check here: callers must
// have bounded the index.
u32 Word(const u8* array, i32 i) {
  u32 w;
  std::memcpy(&w, array + 4 + 4 * i, 4);
  return w;
}
void SetWord(u8* array, i32 i, u32 w) { std::memcpy(array + 4 + 4 * i, &w, 4); }

// An object entry; null for the empty entries (null and -1).
OBJ_tdst_GameObject* ObjectAt(const u8* array, i32 i) {
  const u32 w = Word(array, i);
  return (w == 0 || w == kEmpty) ? nullptr : plat::WordToPtr<OBJ_tdst_GameObject>(w);
}

// Bit n of a bit array: -1 when it lies outside the array.
i32 BitAt(const u8* bits, i64 n) {
  // The upper bits of n pick the word and the lower five the bit: bit 37 is bit 5 of word 1 and
  // needs a dimension of at least 2.
  if (n < 0 || (n >> 5) >= Dim(bits)) return -1;
  return static_cast<i32>((Word(bits, static_cast<i32>(n >> 5)) >> (n & 31)) & 1u);
}

// Sets (1), clears (0) or toggles (2) bit n; bits outside are ignored.
void ChangeBit(u8* bits, i64 n, int how) {
  if (n < 0 || (n >> 5) >= Dim(bits)) return;
  const i32 w = static_cast<i32>(n >> 5);
  const u32 mask = 1u << (n & 31);
  u32 v = Word(bits, w);
  v = how == 1 ? (v | mask) : how == 0 ? (v & ~mask) : (v ^ mask);
  SetWord(bits, w, v);
}

// Bits first to last inclusive, the part inside the array.
void ChangeRange(u8* bits, i32 first, i32 last, bool set) {
  const i64 lo = std::max<i64>(first, 0);
  // Computed in 64 bits so that dimension times 32 can't overflow. Dimension 0 gives -1, which
  // makes the range empty.
  const i64 hi = std::min<i64>(last, static_cast<i64>(Dim(bits)) * 32 - 1);
  if (lo > hi) return;
  for (i64 w = lo >> 5; w <= (hi >> 5); ++w) {
    const u32 a = (w == (lo >> 5)) ? static_cast<u32>(lo & 31) : 0;
    const u32 b = (w == (hi >> 5)) ? static_cast<u32>(hi & 31) : 31;
    // Mask of bits a to b in this word. For bits 30 to 33, word 0 uses 0xC0000000 and word 1 uses
    // 0x3. The case b == 31 is separate because shifting a 32-bit value by 32 is undefined.
    const u32 mask = (b == 31 ? 0xFFFFFFFFu : ((1u << (b + 1)) - 1)) & ~((1u << a) - 1);
    u32 v = Word(bits, static_cast<i32>(w));
    v = set ? (v | mask) : (v & ~mask);
    SetWord(bits, static_cast<i32>(w), v);
  }
}

// The current bit array as a variable (its dimension word first).
u8* CurrentBits() { return reinterpret_cast<u8*>(AI_gpi_CurrentBitArray); }

// Scores each usable entry by the cosine between its direction from the origin and the wanted one,
// less distance / weight; weight 0 ignores distance. With weight 10, a cosine of 0.9 at distance 5
// scores 0.4 and loses to 0.6 at distance 1, which scores 0.5.
template <bool kByCentre>
i32 BestInDirection(u8* array, i32 count, const MATH_tdst_Vector* origin, const MATH_tdst_Vector* direction,
                    float weight) {
  const i32 n = Bound(array, count);
  MATH_tdst_Vector d;
  MATH_ScaleVector(&d, direction, MATH_InvNormVector(direction));
  // If no entry can be scored, the last index is the answer, so a result of 0 or more doesn't
  // prove a match. An empty array gives -1.
  i32 result = n - 1;
  float best = -kFloatMax;
  if (n <= 0) return n - 1;
  // Runs from the end with a strict comparison, so the higher index wins a tie.
  for (i32 i = n - 1; i >= 0; --i) {
    OBJ_tdst_GameObject* o = ObjectAt(array, i);
    if (!o || !o->pst_Matrix || (kByCentre && !o->pst_BV)) continue;
    MATH_tdst_Vector p;
    if (kByCentre) OBJ_BV_GetWorldCenter(o, &p);
    else p = *OBJ_pst_GetPosition(o);
    MATH_tdst_Vector v;
    MATH_SubVector(&v, &p, origin);
    // A position equal to the origin has no direction to score.
    if (!kByCentre && v.x == 0.0f && v.y == 0.0f && v.z == 0.0f) continue;
    // The length must be read before the next line scales the vector to unit length.
    const float length = weight != 0.0f ? MATH_NormVector(&v) : 0.0f;
    MATH_ScaleEqualVector(&v, MATH_InvNormVector(&v));
    float score = MATH_DotProduct(&v, &d);
    if (weight != 0.0f) score -= length / weight;
    if (score > best) {
      best = score;
      result = i;
    }
  }
  return result;
}

// Keeps the entries that pass, moving them down in order; the number kept.
template <class Pass>
i32 Compact(u8* array, i32 count, Pass pass) {
  const i32 n = Bound(array, count);
  i32 kept = 0;
  for (i32 i = 0; i < n; ++i) {
    OBJ_tdst_GameObject* o = ObjectAt(array, i);
    if (!o || !pass(o)) continue;
    SetWord(array, kept++, Word(array, i));
  }
  return kept;
}

// The mask applies to the entry alone. With mask 0xFF, entry 0x1234 matches value 0x34 but not
// value 0x1234.
i32 Find(const u8* array, i32 count, u32 value, u32 mask) {
  const i32 n = Bound(array, count);
  for (i32 i = 0; i < n; ++i)
    if ((Word(array, i) & mask) == value) return i;
  return -1;
}

// Conditions of 10513/10514: 1 held, 0 failed, -1 not checked.
i32 Condition(u8* bits, u8* numbers, u8* wanted, i32 i, i32 ignored) {
  const i32 b = static_cast<i32>(Word(numbers, i));
  if (b == ignored) return -1;
  const bool want = Word(wanted, i) != 0;
  // A bit outside the array reads as -1 and so counts as not set: the condition holds when a clear
  // bit is wanted.
  return (BitAt(bits, b) == 1) == want ? 1 : 0;
}

// The two lists run in parallel, so the shorter one limits the count.
i32 ConditionCount(u8* numbers, u8* wanted, i32 count) { return std::min(Bound(numbers, count), Dim(wanted)); }

}  // namespace

i32 AI_EvalFunc_MOVFindNearestObject_C(u8* array, i32 count, const MATH_tdst_Vector* point) {
  const i32 n = Bound(array, count);
  i32 result = -1;
  float best = kFloatMax;
  for (i32 i = 0; i < n; ++i) {
    OBJ_tdst_GameObject* o = ObjectAt(array, i);
    if (!o || !o->pst_Matrix) continue;
    MATH_tdst_Vector v;
    MATH_SubVector(&v, OBJ_pst_GetPosition(o), point);
    const float d = MATH_NormVector(&v);
    // The strict test keeps the first of equally near entries; -1 remains when no entry has a
    // matrix.
    if (d < best) {
      best = d;
      result = i;
    }
  }
  return result;
}

i32 AI_MOVFindBestInDirection(u8* array, i32 count, const MATH_tdst_Vector* origin,
                              const MATH_tdst_Vector* direction, float weight) {
  return BestInDirection<false>(array, count, origin, direction, weight);
}

i32 AI_MOVFindBestInDirectionBV(u8* array, i32 count, const MATH_tdst_Vector* origin,
                                const MATH_tdst_Vector* direction, float weight) {
  return BestInDirection<true>(array, count, origin, direction, weight);
}

// Moves failing entries behind the kept ones by swapping, so nothing is lost from the array but
// the order changes. Empty entries stay and are counted, unlike in Compact.
i32 AI_MOVFilterByCriterion(u8* array, i32 count, u32 include, u32 exclude, i32 criterion) {
  i32 n = Bound(array, count);
  i32 i = 0;
  while (i < n) {
    OBJ_tdst_GameObject* o = ObjectAt(array, i);
    if (!o || AI_ObjectCriterionTest(o, include, exclude, criterion)) {
      ++i;
      continue;
    }
    const u32 w = Word(array, i);
    // The entry swapped in hasn't been tested yet, so i stays put. If A fails in A, B, C, the
    // array becomes C, B, A, n drops to 2 and C is tested next.
    SetWord(array, i, Word(array, n - 1));
    SetWord(array, n - 1, w);
    --n;
  }
  return n;
}

i32 AI_BitsMatchAll(u8* bits, u8* numbers, u8* wanted, i32 count, i32 ignored) {
  const i32 n = ConditionCount(numbers, wanted, count);
  bool checked = false;
  for (i32 i = 0; i < n; ++i) {
    const i32 c = Condition(bits, numbers, wanted, i, ignored);
    if (c == 0) return 0;
    if (c == 1) checked = true;
  }
  // A list that is empty or wholly ignored isn't a match.
  return checked ? 1 : 0;
}

i32 AI_BitsMatchAny(u8* bits, u8* numbers, u8* wanted, i32 count, i32 ignored) {
  const i32 n = ConditionCount(numbers, wanted, count);
  for (i32 i = 0; i < n; ++i)
    if (Condition(bits, numbers, wanted, i, ignored) == 1) return 1;
  return 0;
}

i32 AI_BitsTestConditions(u8* bits, i32 c1, i32 c2, i32 c3, i32 c4) {
  for (i32 c : {c1, c2, c3, c4}) {
    if (c == 0 || c == 10000) continue;  // none; bit 10000 is read and always holds
    // Above 10000 the condition is inverted: 10005 demands that bit 5 is not set, while 5 demands
    // that it is. A plain condition on a bit outside the array fails; an inverted one holds.
    if (c > 10000) {
      if (BitAt(bits, c - 10000) == 1) return 0;
    } else if (BitAt(bits, c) != 1) {
      return 0;
    }
  }
  return 1;
}

i32 AI_GetBitField(u32 value, i32 first, i32 count) {
  const u32 s = static_cast<u32>(first + count) & 31u;
  const u32 t = static_cast<u32>(first) & 31u;
  // Removes the bits from s upwards, then drops those below first. For 0xABCD, first 4, count 8: s
  // is 12, x is 0xBCD and the result 0xBC. The two shift amounts are masked to five bits, so this
  // trace applies while first + count is below 32.
  const u32 x = value ^ ((value >> s) << s);
  return static_cast<i32>(x >> t);
}

// ---------------------------------------------------------------------------
// Handlers (none reads or resets the applied pair)

#define H(name) AI_tdst_Node* AI_EvalFunc_##name(AI_tdst_Node* node)

namespace {

// The bit handlers take the bit number first, then the array variable (or
// use the current bit array).
u8* BitArray(bool current) { return current ? CurrentBits() : TakeRef(); }

AI_tdst_Node* ChangeBitHandler(AI_tdst_Node* node, int how, bool current) {
  const i32 bit = AI_TakeInt();
  // The array is popped after the bit number, or not at all when the current array is used.
  ChangeBit(BitArray(current), bit, how);
  return Next(node);
}

AI_tdst_Node* TestBitHandler(AI_tdst_Node* node, bool current) {
  const i32 bit = AI_TakeInt();
  AI_PushInt(BitAt(BitArray(current), bit) == 1 ? 1 : 0);
  return Next(node);
}

AI_tdst_Node* ChangeRangeHandler(AI_tdst_Node* node, bool set) {
  const i32 last = AI_TakeInt();
  const i32 first = AI_TakeInt();
  ChangeRange(TakeRef(), first, last, set);
  return Next(node);
}

AI_tdst_Node* MatchHandler(AI_tdst_Node* node, i32 (*match)(u8*, u8*, u8*, i32, i32)) {
  // The script pushes bits, numbers, wanted, count, ignored; both match routines share this
  // signature so that one handler serves them.
  const i32 ignored = AI_TakeInt();
  const i32 count = AI_TakeInt();
  u8* wanted = TakeRef();
  u8* numbers = TakeRef();
  u8* bits = TakeRef();
  AI_PushInt(match(bits, numbers, wanted, count, ignored));
  return Next(node);
}

// Keeps the objects with one of the include flags and none of the exclude
// flags (both masked) in the given flag word.
AI_tdst_Node* FilterByFlagsHandler(AI_tdst_Node* node, u32 OBJ_tdst_GameObject::*flags, u32 mask) {
  // Include lies above exclude here, the reverse of MOVFilterByCriterion. An include of 0 after
  // masking keeps no object.
  const u32 include = static_cast<u32>(AI_TakeInt()) & mask;
  const u32 exclude = static_cast<u32>(AI_TakeInt()) & mask;
  const i32 count = AI_TakeInt();
  u8* array = TakeRef();
  // Popped though its value isn't used, so that the stack ends at the right depth.
  TakeRef();
  AI_PushInt(Compact(array, count, [&](OBJ_tdst_GameObject* o) {
    return (o->*flags & include) && !(o->*flags & exclude);
  }));
  return Next(node);
}

}  // namespace

H(MOVFindNearestObject) {
  const MATH_tdst_Vector point = TakeVector();
  const i32 count = AI_TakeInt();
  u8* array = TakeRef();
  AI_PushInt(AI_EvalFunc_MOVFindNearestObject_C(array, count, &point));
  return Next(node);
}
H(MOVArrayCopy) {
  const i32 count = AI_TakeInt();
  u8* source = TakeRef();
  u8* destination = TakeRef();
  // Limited by the count and both dimensions, so neither array is overrun.
  const i32 n = std::min(Bound(destination, count), Dim(source));
  for (i32 i = 0; i < n; ++i) SetWord(destination, i, Word(source, i));
  return Next(node);
}
H(MOVFilterByIdentity) { return FilterByFlagsHandler(node, &OBJ_tdst_GameObject::ul_IdentityFlags, 0xFFFFFFFFu); }
// The mask confines both flag sets to bits 8 to 15 of the status word.
H(MOVFilterByStatus) { return FilterByFlagsHandler(node, &OBJ_tdst_GameObject::ul_StatusFlags, 0xFF00u); }
H(MOVFindBestInDirection) {
  const float weight = AI_TakeFloat();
  const MATH_tdst_Vector direction = TakeVector();
  const MATH_tdst_Vector origin = TakeVector();
  const i32 count = AI_TakeInt();
  u8* array = TakeRef();
  AI_PushInt(AI_MOVFindBestInDirection(array, count, &origin, &direction, weight));
  return Next(node);
}
H(MOVFindBestInDirectionBV) {
  const float weight = AI_TakeFloat();
  const MATH_tdst_Vector direction = TakeVector();
  const MATH_tdst_Vector origin = TakeVector();
  const i32 count = AI_TakeInt();
  u8* array = TakeRef();
  AI_PushInt(AI_MOVFindBestInDirectionBV(array, count, &origin, &direction, weight));
  return Next(node);
}
H(MOVArrayFind) {
  const u32 value = TakeWord();
  const i32 count = AI_TakeInt();
  u8* array = TakeRef();
  AI_PushInt(Find(array, count, value, 0xFFFFFFFFu));
  return Next(node);
}
H(MOVArrayFindInt) {
  const i32 value = AI_TakeInt();
  const i32 count = AI_TakeInt();
  u8* array = TakeRef();
  AI_PushInt(Find(array, count, static_cast<u32>(value), 0xFFFFFFFFu));
  return Next(node);
}
H(MOVArrayFindMasked) {
  // The value is on top with the mask below it, so the script's order is array, count, mask,
  // value.
  const i32 value = AI_TakeInt();
  const i32 mask = AI_TakeInt();
  const i32 count = AI_TakeInt();
  u8* array = TakeRef();
  AI_PushInt(Find(array, count, static_cast<u32>(value), static_cast<u32>(mask)));
  return Next(node);
}
H(MOVBitSet) { return ChangeBitHandler(node, 1, false); }
H(MOVBitClear) { return ChangeBitHandler(node, 0, false); }
H(MOVBitToggle) { return ChangeBitHandler(node, 2, false); }
H(MOVBitTest) { return TestBitHandler(node, false); }
H(MOVBitSetRange) { return ChangeRangeHandler(node, true); }
H(MOVBitClearRange) { return ChangeRangeHandler(node, false); }
H(MOVBitsMatchAll) { return MatchHandler(node, AI_BitsMatchAll); }
H(MOVBitsMatchAny) { return MatchHandler(node, AI_BitsMatchAny); }
H(MOVBitsTestConditions) {
  const i32 c4 = AI_TakeInt();
  const i32 c3 = AI_TakeInt();
  const i32 c2 = AI_TakeInt();
  const i32 c1 = AI_TakeInt();
  AI_PushInt(AI_BitsTestConditions(TakeRef(), c1, c2, c3, c4));
  return Next(node);
}
H(MOVBitSelectArray) {
  // Stores the variable's address, not a copy: later current-bit calls change that variable until
  // another is selected.
  AI_gpi_CurrentBitArray = reinterpret_cast<i32*>(TakeRef());
  return Next(node);
}
H(MOVCurBitSet) { return ChangeBitHandler(node, 1, true); }
H(MOVCurBitClear) { return ChangeBitHandler(node, 0, true); }
H(MOVCurBitTest) { return TestBitHandler(node, true); }
H(MOVFilterByCriterion) {
  const i32 criterion = AI_TakeInt();
  const u32 exclude = static_cast<u32>(AI_TakeInt());
  const u32 include = static_cast<u32>(AI_TakeInt());
  const i32 count = AI_TakeInt();
  u8* array = TakeRef();
  AI_PushInt(AI_MOVFilterByCriterion(array, count, include, exclude, criterion));
  return Next(node);
}
H(MOVGetBitField) {
  const i32 count = AI_TakeInt();
  const i32 first = AI_TakeInt();
  const u32 value = static_cast<u32>(AI_TakeInt());
  AI_PushInt(AI_GetBitField(value, first, count));
  return Next(node);
}
