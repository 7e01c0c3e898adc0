/*
 * Holds the values that interpreted AI code works on and gives library functions typed ways to
 * push and take them. A push copies the value into a 32-byte slot and records its type row in a
 * parallel entry; a take pops the entry and converts or checks by that row. A full or empty stack
 * raises a shared fault flag and the caller goes on with harmless zeros until the run ends. String
 * values are plain words, so they are checked against registered areas and remembered texts before
 * being read as pointers.
 */
#include "ai/interp/ai_stack.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>
#include <unordered_map>

#include "ai/interp/ai_handlers.h"
#include "ai/interp/ai_tables.h"
#include "base/bigfile/bigfile.h"
#include "base/loader/loader.h"
#include "base/log/log.h"
#include "engine/text/text.h"

u8 AI_gac_StackValues[(AI_C_StackSlots + 2) * AI_C_SlotSize];
AI_tdst_StackEntry AI_gast_StackEntries[AI_C_StackSlots];
// Offset and level move together: three pushes from zero give level 3 and offset 96. Code that
// restores one by hand has to keep the other in step.
i32 AI_gi_StackOffset = 0;
i32 AI_gi_StackLevel = 0;
u8* AI_gpuc_Stack = AI_gac_StackValues;
u8 AI_gac_TempStack[AI_C_TempStackBytes + 64];
AI_tdst_StackEntry AI_gast_TempEntries[AI_C_TempEntries];
i32 AI_gi_TempStackOffset = 0;
i32 AI_gi_TempStackLevel = 0;
i32 AI_gb_StackFault = 0;
const char* AI_gpc_RunFault = "";

namespace {

// Shared by the takes that fail, so a pointer to it is good only until the next failure reuses it.
u8 g_scratch[64];

}  // namespace

// Only the first letter counts: 'f' means full, anything else empty. The first fault is kept, as
// later ones usually follow from it.
void AI_ReportStackFault(const char* what) {
  if (AI_gb_StackFault) return;  // the run already ends on an earlier fault
  AI_gpc_RunFault = what[0] == 'f' ? "evaluation stack full" : "evaluation stack empty";
  AI_gb_StackFault = 1;
}

void AI_StackFull() { AI_ReportStackFault("full"); }

void AI_PushValue(const void* value, i32 row) {
  AI_tdst_StackCursor s = AI_tdst_StackCursor::Load();
  s.PushValue(value, row);
  s.Store();
}

// The bits are stored unchanged and the row tells how to read them. A pushed 1.0f lies there as
// 0x3F800000, and AI_TakeInt turns it into 1 because its row is Float.
void AI_PushInt(i32 value) { AI_PushWord(static_cast<u32>(value), AI_C_TypeRow_Int); }
void AI_PushFloat(float value) { AI_PushWord(std::bit_cast<u32>(value), AI_C_TypeRow_Float); }
void AI_PushVector(const MATH_tdst_Vector* value) { AI_PushValue(value, AI_C_TypeRow_Vector); }

// The fault ends the run only later, so the handler that asked still needs a readable value; it
// gets an integer 0.
AI_tdst_StackEntry AI_PopEmpty() {
  AI_ReportStackFault("empty");
  std::memset(g_scratch, 0, sizeof(g_scratch));
  return {AI_C_TypeRow_Int, g_scratch, 4};
}

AI_tdst_StackEntry* AI_TopEntry() {
  if (AI_gi_StackLevel <= 0 || AI_gi_StackLevel > AI_C_StackSlots) return nullptr;
  return &AI_gast_StackEntries[AI_gi_StackLevel - 1];
}

float AI_WordAsFloat(u32 word) { return std::bit_cast<float>(word); }

i32 AI_FloatToInt(float f) {
  // 1.5 x 2^52 added in double rounds to the nearest integer (ties to even)
  // and leaves it in the low word of the sum; NaN and infinities leave 0
  // there, values past 2^51 the low word of the sum as it falls.
  const double sum = static_cast<double>(f) + 6755399441055744.0;
  // 2.5 gives 2 and 3.5 gives 4. For -1.0 the low word is 0xFFFFFFFF, which reads as -1. A direct
  // cast would be undefined for NaN or values out of range.
  return static_cast<i32>(static_cast<u32>(std::bit_cast<u64>(sum)));
}

// Only a Float row is converted; the first word of any other row is returned as it is.
i32 AI_TakeInt() {
  AI_tdst_StackEntry e = AI_PopEntry();
  u32 w;
  std::memcpy(&w, e.pv_Value, 4);
  if (e.w_Row == AI_C_TypeRow_Float) return AI_FloatToInt(AI_WordAsFloat(w));
  return static_cast<i32>(w);
}

// The mirror of AI_TakeInt: an Int row is converted, and other rows are read as float bits.
float AI_TakeFloat() {
  AI_tdst_StackEntry e = AI_PopEntry();
  u32 w;
  std::memcpy(&w, e.pv_Value, 4);
  if (e.w_Row == AI_C_TypeRow_Int) return static_cast<float>(static_cast<i32>(w));
  return AI_WordAsFloat(w);
}

namespace {

// String areas by their first byte: {start, end} words.
std::map<u32, u32>& Areas() {
  // Built on first use, so areas can be registered even during static initialisation.
  static std::map<u32, u32> areas;
  return areas;
}

// Text strings handed out as string words, with the reference they came from.
std::unordered_map<u32, AI_tdst_TextRef>& TextWords() {
  static std::unordered_map<u32, AI_tdst_TextRef> words;
  return words;
}

}  // namespace

void AI_AddStringArea(const char* start, u32 size) {
  if (!start || !size) return;
  const u32 w = plat::PtrToWord(start);
  // Adding the same start again replaces its end. Areas must not overlap, because the lookup tests
  // only the nearest start at or below a word.
  Areas()[w] = w + size;
}

void AI_RemoveStringArea(const char* start) {
  if (start) Areas().erase(plat::PtrToWord(start));
}

u32 AI_TextStringWord(const AI_tdst_TextRef* ref) {
  const char* s = AI_TextRefGetString(ref);
  const u32 w = plat::PtrToWord(s);
  // Null strings and words that are already valid are not stored. A stale record for the same
  // address is dropped by the test itself and then replaced by this reference.
  if (s && !AI_IsStringWord(w)) TextWords()[w] = *ref;
  return w;
}

bool AI_IsStringWord(u32 word) {
  if (word == 0) return true;
  const auto& areas = Areas();
  // For an area from 0x1000 to 0x1020, the word 0x101F finds the next area and steps back to this
  // one, inside; 0x1020 is outside, as the end is exclusive.
  auto a = areas.upper_bound(word);
  if (a != areas.begin() && word < std::prev(a)->second) return true;
  auto& texts = TextWords();
  auto t = texts.find(word);
  if (t == texts.end()) return false;
  // The reference is resolved again, and only the same address counts; an unloaded text resolves
  // to null and fails here.
  if (plat::PtrToWord(AI_TextRefGetString(&t->second)) == word) return true;
  texts.erase(t);  // its text went away or moved
  return false;
}

// A String row holds a pointer word, which must pass AI_IsStringWord. Any other row is read as a
// text reference of 8 bytes.
const char* AI_TakeString() {
  AI_tdst_StackEntry e = AI_PopEntry();
  if (AI_TypeRowId(e.w_Row) == AI_C_Type_String) {
    u32 w;
    std::memcpy(&w, e.pv_Value, 4);
    if (!AI_IsStringWord(w)) {
      LOG_Printf("[Error] AI_TakeString() - %08x names no string, null is used\n", w);
      return nullptr;
    }
    return plat::WordToPtr<const char>(w);
  }
  AI_tdst_TextRef ref;
  std::memcpy(&ref, e.pv_Value, sizeof ref);
  return AI_TextRefGetString(&ref);
}

AI_tdst_StackEntry AI_TakeValue(void* dest) {
  AI_tdst_StackEntry e = AI_PopEntry();
  // A reference is read where it lies (a message pushed by reference).
  const u8* from = e.pv_Value;
  // The pop has already lowered the offset, so it points at the slot just released, which holds
  // the value as it was when pushed, even if its source has changed since.
  if (AI_TypeRowId(e.w_Row) != AI_C_Type_Message) from = AI_gac_StackValues + AI_gi_StackOffset;
  // A failed pop does not move the offset, so the slot there is not the value.
  if (e.pv_Value == g_scratch) from = g_scratch;
  if (e.w_Row >= 0 && e.w_Row < AI_C_NbTypes && AI_gast_Types[e.w_Row].pfn_Copy)
    AI_gast_Types[e.w_Row].pfn_Copy(from, dest);
  else
    std::memmove(dest, from, 4);
  return e;
}

// The row is not looked at: 12 bytes are copied, so the caller must know that a vector was pushed.
void AI_TakeVector(MATH_tdst_Vector* out) {
  AI_tdst_StackEntry e = AI_PopEntry();
  const u8* from = e.pv_Value == g_scratch ? g_scratch : AI_gac_StackValues + AI_gi_StackOffset;
  std::memcpy(out, from, 12);
}

namespace {

// Bytes a popped entry's reference may be written through.
u32 RoomOf(const AI_tdst_StackEntry& e) { return e.ul_Room ? e.ul_Room : 0xFFFFFFFFu; }

}  // namespace

u8* AI_TakeArrayRef(u32 elementSize) {
  AI_tdst_StackEntry e = AI_PopEntry();
  const u32 room = RoomOf(e);
  i32 dimension = 0;
  if (e.pv_Value && room >= 4) std::memcpy(&dimension, e.pv_Value, 4);
  // Ten elements of 4 bytes need 4 + 40 = 44 bytes, so 40 bytes of room are refused. The 64-bit
  // product keeps a huge dimension from wrapping to a small size.
  if (e.pv_Value && room >= 4 && dimension >= 0 &&
      4 + static_cast<u64>(dimension) * elementSize <= static_cast<u64>(room))
    return e.pv_Value;
  LOG_Printf("[Error] AI_TakeArrayRef() - an array of %d elements of %u bytes in %u bytes of storage, an empty one "
             "is used\n", dimension, elementSize, room);
  std::memset(g_scratch, 0, sizeof(g_scratch));
  return g_scratch;
}

// The caller may write up to size bytes through the result. On refusal those writes land in the
// 64-byte scratch and are lost to the variable.
u8* AI_TakeValueRef(u32 size) {
  AI_tdst_StackEntry e = AI_PopEntry();
  if (e.pv_Value && RoomOf(e) >= size) return e.pv_Value;
  LOG_Printf("[Error] AI_TakeValueRef() - %u bytes written into %u bytes of storage, refused\n", size, RoomOf(e));
  std::memset(g_scratch, 0, sizeof(g_scratch));
  return g_scratch;
}

// Values are packed by their row's size, not in 32-byte slots: a 4-byte value and then a 12-byte
// one leave the offset at 16.
void AI_PushTemp(const void* value, i32 row) {
  const u32 size = AI_TypeRowSize(row);
  if (AI_gi_TempStackLevel < 0 || AI_gi_TempStackLevel >= AI_C_TempEntries || AI_gi_TempStackOffset < 0 ||
      AI_gi_TempStackOffset + static_cast<i32>(size) > AI_C_TempStackBytes) {
    AI_ReportStackFault("full");
    return;
  }
  u8* at = AI_gac_TempStack + AI_gi_TempStackOffset;
  std::memmove(at, value, size);
  AI_gast_TempEntries[AI_gi_TempStackLevel++] = {static_cast<i16>(row), at};
  AI_gi_TempStackOffset += static_cast<i32>(size);
}

AI_tdst_StackEntry AI_TakeTemp(void* dest) {
  if (AI_gi_TempStackLevel <= 0 || AI_gi_TempStackLevel > AI_C_TempEntries) {
    AI_ReportStackFault("empty");
    std::memset(dest, 0, 12);
    return {AI_C_TypeRow_Int, g_scratch, 4};
  }
  AI_tdst_StackEntry e = AI_gast_TempEntries[--AI_gi_TempStackLevel];
  const u32 size = AI_TypeRowSize(e.w_Row);
  // Zeroing 12 bytes first gives a one-word value two zero words after it, so dest needs at least
  // 12 bytes even for an integer.
  std::memset(dest, 0, 12);
  std::memmove(dest, e.pv_Value, size);
  AI_gi_TempStackOffset -= static_cast<i32>(size);
  if (AI_gi_TempStackOffset < 0) AI_gi_TempStackOffset = 0;
  return e;
}

// ---------------------------------------------------------------------------
// Text references

namespace {

// Only looks the bank up and does not load it; null covers both an unknown key and a bank that has
// no address.
TEXT_tdst_Bank* LoadedBank(u32 key) {
  const u32 pos = BIG_KeyToPos(key);
  if (pos == 0xFFFFFFFFu || pos == key) return nullptr;
  void* a = LOA_PosToAddress(pos);
  if (!a || a == LOA_NoAddress()) return nullptr;
  return static_cast<TEXT_tdst_Bank*>(a);
}

}  // namespace

// Key -1 gives the empty string, while a missing bank or an index out of range gives null; callers
// can tell the two apart.
const char* AI_TextRefGetString(const AI_tdst_TextRef* ref) {
  if (ref->ul_Key == 0xFFFFFFFFu) return "";
  TEXT_tdst_Bank* bank = LoadedBank(ref->ul_Key);
  if (!bank || !bank->pc_Strings || ref->l_Index < 0 || bank->ul_NbEntries <= static_cast<u32>(ref->l_Index))
    return nullptr;
  return bank->pc_Strings.get() + bank->pul_Offsets[ref->l_Index];
}

i32 AI_TextRefCount(const AI_tdst_TextRef* ref) {
  if (ref->ul_Key == 0xFFFFFFFFu) return 0;
  TEXT_tdst_Bank* bank = LoadedBank(ref->ul_Key);
  if (!bank || !bank->pc_Strings || ref->l_Index < 0 || bank->ul_NbEntries <= static_cast<u32>(ref->l_Index)) return 0;
  // Counts from the reference to the end of the bank: index 3 of 10 entries gives 7.
  return static_cast<i32>(bank->ul_NbEntries) - ref->l_Index;
}

void AI_TextRefMake(u32 key, i32 index, AI_tdst_TextRef* out) {
  *out = {0xFFFFFFFFu, 0};
  // The index is not checked here; a bad one shows up as null when the string is fetched.
  if (LoadedBank(key)) *out = {key, index};
}

i32 AI_StringLength(const char* s) { return s ? static_cast<i32>(std::strlen(s)) : 0; }

// ---------------------------------------------------------------------------
// Array elements

u8* AI_ArrayElement1D(i32 row, u8* array, i32 i) { return array + 4 + i * static_cast<i32>(AI_TypeRowSize(row)); }

// The second dimension word is the stride of j. With 5 there, i = 2 and j = 3 give element 17, at
// byte 8 + 68 = 76 for 4-byte elements. Indices are not range-checked.
u8* AI_ArrayElement2D(i32 row, u8* array, i32 i, i32 j) {
  u32 w1;
  std::memcpy(&w1, array + 4, 4);
  return array + 8 + (i + j * static_cast<i32>(w1)) * static_cast<i32>(AI_TypeRowSize(row));
}

// The third dimension word goes with i and the second with j. With w1 = 4 and w2 = 5, indices 1,
// 2, 3 give 1 + (2 + 12) * 5 = 71.
u8* AI_ArrayElement3D(i32 row, u8* array, i32 i, i32 j, i32 k) {
  u32 w1, w2;
  std::memcpy(&w1, array + 4, 4);
  std::memcpy(&w2, array + 8, 4);
  return array + 12 + (i + (j + k * static_cast<i32>(w1)) * static_cast<i32>(w2)) * static_cast<i32>(AI_TypeRowSize(row));
}

// The arguments are float bits, copied without conversion.
void AI_VectorMake(u32 x, u32 y, u32 z, MATH_tdst_Vector* out) {
  std::memcpy(&out->x, &x, 4);
  std::memcpy(&out->y, &y, 4);
  std::memcpy(&out->z, &z, 4);
}
