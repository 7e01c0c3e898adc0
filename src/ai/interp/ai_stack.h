// The evaluation stack and the temporary stack of interpreted AI code, the
// push and take helpers of the library-function frame, text references and
// array elements.
#pragma once
#include <cstring>

#include "ai/interp/ai_handlers.h"
#include "ai/interp/ai_records.h"
#include "ai/interp/ai_tables.h"
#include "base/math/math.h"
#include "platform/types.h"

struct AI_tdst_TextRef;

struct AI_tdst_StackEntry {
  i16 w_Row;      // type row
  u8* pv_Value;   // the slot, or for a reference the place the value came from
  // Bytes from pv_Value to the end of its storage; every entry the
  // interpreter makes sets it. 0: not known (an entry made by hand outside
  // the interpreter), the place is trusted.
  u32 ul_Room = 0;
};

constexpr i32 AI_C_StackSlots = 1024;
constexpr i32 AI_C_SlotSize = 32;
constexpr i32 AI_C_TempStackBytes = 4096;
constexpr i32 AI_C_TempEntries = 256;

// Slots are 32 bytes apart; two more slots of room let a 52-byte message
// copied into the top slot run on into the next ones.
extern u8 AI_gac_StackValues[(AI_C_StackSlots + 2) * AI_C_SlotSize];
extern AI_tdst_StackEntry AI_gast_StackEntries[AI_C_StackSlots];
extern i32 AI_gi_StackOffset;  // bytes, 32 per value
extern i32 AI_gi_StackLevel;
extern u8 AI_gac_TempStack[AI_C_TempStackBytes + 64];
extern AI_tdst_StackEntry AI_gast_TempEntries[AI_C_TempEntries];
extern i32 AI_gi_TempStackOffset;
extern i32 AI_gi_TempStackLevel;

// Set when a push found the stack full or a take found it empty (or a run
// spent its node budget): the run ends, and the one that ends it writes the
// error line naming the function and the node. AI_gpc_RunFault says what
// went wrong; the line is written once, by the innermost run.
extern i32 AI_gb_StackFault;
constexpr i32 AI_C_FaultReported = 2;  // AI_gb_StackFault once its line is written
extern const char* AI_gpc_RunFault;
void AI_ReportStackFault(const char* what);

// A value copied with its row's copy (the plain word and triple copies
// inline): the stack's hot path, kept in line with every handler.
inline void AI_CopyRowValue(i32 row, const void* from, void* to) {
  const AI_tdpfnCopy copy = row >= 0 && row < AI_C_NbTypes ? AI_gast_Types[row].pfn_Copy : nullptr;
  if (copy == AI_CopyWord || !copy) {
    std::memmove(to, from, 4);
  } else if (copy == AI_CopyTriple) {
    std::memmove(to, from, 12);
  } else {
    copy(from, to);
  }
}

// The fault of a push onto a full stack (kept out of the push itself).
[[gnu::cold, gnu::noinline]] void AI_StackFull();

// Room for one more value; a fault (and false) when the stack is full.
[[gnu::always_inline]] inline bool AI_StackRoom() {
  if (static_cast<u32>(AI_gi_StackLevel) < static_cast<u32>(AI_C_StackSlots) &&
      static_cast<u32>(AI_gi_StackOffset) <= static_cast<u32>((AI_C_StackSlots - 1) * AI_C_SlotSize))
    [[likely]] return true;
  AI_StackFull();
  return false;
}

inline void AI_PushValueRef(const AI_tdst_StackEntry& entry) {
  if (!AI_StackRoom()) return;
  const i32 offset = AI_gi_StackOffset;
  const i32 level = AI_gi_StackLevel;
  u8* slot = AI_gac_StackValues + offset;
  AI_CopyRowValue(entry.w_Row, entry.pv_Value, slot);
  AI_gast_StackEntries[level] = entry;
  AI_gi_StackOffset = offset + AI_C_SlotSize;
  AI_gi_StackLevel = level + 1;
}

// A value from a place of its own (it holds the row's whole copy width).
void AI_PushValue(const void* value, i32 row);
// A one-word value of a row whose copy is the plain word copy (integers,
// floats, booleans).
[[gnu::always_inline]] inline void AI_PushWord(u32 word, i16 row) {
  if (!AI_StackRoom()) return;
  const i32 offset = AI_gi_StackOffset;
  const i32 level = AI_gi_StackLevel;
  u8* slot = AI_gac_StackValues + offset;
  std::memcpy(slot, &word, 4);
  AI_gast_StackEntries[level] = {row, slot, 4};
  AI_gi_StackOffset = offset + AI_C_SlotSize;
  AI_gi_StackLevel = level + 1;
}
void AI_PushInt(i32 value);
void AI_PushFloat(float value);
void AI_PushVector(const MATH_tdst_Vector* value);
// Removes the top entry; a zeroed scratch entry when the stack is empty.
[[gnu::cold, gnu::noinline]] AI_tdst_StackEntry AI_PopEmpty();
[[gnu::always_inline]] inline AI_tdst_StackEntry AI_PopEntry() {
  const i32 level = AI_gi_StackLevel - 1;
  const i32 offset = AI_gi_StackOffset - AI_C_SlotSize;
  if (level < 0 || offset < 0) [[unlikely]] return AI_PopEmpty();
  AI_gi_StackLevel = level;
  AI_gi_StackOffset = offset;
  return AI_gast_StackEntries[level];
}
// The top entry without removing it (null when the stack is empty).
AI_tdst_StackEntry* AI_TopEntry();
i32 AI_TakeInt();
float AI_TakeFloat();
// The top value as a string: a text reference's string, or a string word
// that names a string the engine handed out (a function's string constants,
// a loaded text's string, a library string area); any other word gives null
// with an error line, whatever value made it.
const char* AI_TakeString();

// Places whose bytes are strings that a string value may point into (each
// area ends with a zero byte): added when the strings are made, removed
// before they are freed.
void AI_AddStringArea(const char* start, u32 size);
void AI_RemoveStringArea(const char* start);
// The string of a text reference as a string value's word: remembered so that
// a later take finds it again while its text stays loaded.
u32 AI_TextStringWord(const AI_tdst_TextRef* ref);
// True when a string word may be read: null, inside an area, or a text
// string whose text is still loaded at the same place.
bool AI_IsStringWord(u32 word);
// Copies the top value out with its own row's copy (dest holds 52 bytes).
AI_tdst_StackEntry AI_TakeValue(void* dest);
void AI_TakeVector(MATH_tdst_Vector* out);
// A variable passed by reference to a library function that writes through
// it. An array (its dimension word, then elements of elementSize bytes) whose
// dimension claims more than its storage holds gives an empty array
// (dimension 0) with an error line; a single value of size bytes in a
// narrower storage gives a zeroed scratch value with an error line.
u8* AI_TakeArrayRef(u32 elementSize);
u8* AI_TakeValueRef(u32 size);
void AI_PushTemp(const void* value, i32 row);
AI_tdst_StackEntry AI_TakeTemp(void* dest);

// Rounds to the nearest integer, ties to even.
i32 AI_FloatToInt(float f);
float AI_WordAsFloat(u32 word);

struct AI_tdst_TextRef {
  u32 ul_Key;   // -1: the empty text
  i32 l_Index;
};
static_assert(sizeof(AI_tdst_TextRef) == 8);
const char* AI_TextRefGetString(const AI_tdst_TextRef* ref);
i32 AI_TextRefCount(const AI_tdst_TextRef* ref);
void AI_TextRefMake(u32 key, i32 index, AI_tdst_TextRef* out);
i32 AI_StringLength(const char* s);

u8* AI_ArrayElement1D(i32 row, u8* array, i32 i);
u8* AI_ArrayElement2D(i32 row, u8* array, i32 i, i32 j);
u8* AI_ArrayElement3D(i32 row, u8* array, i32 i, i32 j, i32 k);
void AI_VectorMake(u32 x, u32 y, u32 z, MATH_tdst_Vector* out);
