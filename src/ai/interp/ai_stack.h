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
  if (static_cast<u32>(row) < static_cast<u32>(AI_C_NbTypes)) [[likely]] {
    const AI_tdpfnCopy copy = AI_gast_Types[row].pfn_Copy;
    if (copy == AI_CopyWord) [[likely]] {
      std::memmove(to, from, 4);
      return;
    }
    if (copy == AI_CopyTriple) {
      std::memmove(to, from, 12);
      return;
    }
    if (copy) {
      copy(from, to);
      return;
    }
  }
  std::memmove(to, from, 4);
}

// The fault of a push onto a full stack (kept out of the push itself).
[[gnu::cold, gnu::noinline]] void AI_StackFull();
// Removes the top entry; a zeroed scratch entry when the stack is empty.
[[gnu::cold, gnu::noinline]] AI_tdst_StackEntry AI_PopEmpty();

// The nodes left to a run once a fault on the stack has spent them.
constexpr i32 AI_C_FaultNodesLeft = -(1 << 30);

// The evaluation stack's two counters held in locals: the run loop keeps one
// in registers while the nodes it runs in line push and pop, and stores it
// back only before it calls a handler. The global helpers below load one,
// work on it and store it. The counters are held as wide as an address, so
// that indexing with them needs no widening.
struct AI_tdst_StackCursor {
  i64 level;
  i64 offset;  // bytes, 32 per value
  // The run loop's node budget, counted down in the same registers: a push
  // onto a full stack or a take from an empty one spends it (besides
  // setting the fault), so the one test the loop makes after every node
  // catches both. The global helpers leave it alone.
  i32 nodesLeft;

  [[gnu::always_inline]] static AI_tdst_StackCursor Load() { return {AI_gi_StackLevel, AI_gi_StackOffset, 0}; }
  [[gnu::always_inline]] void Fault() { nodesLeft = AI_C_FaultNodesLeft; }
  [[gnu::always_inline]] void Store() const {
    AI_gi_StackLevel = static_cast<i32>(level);
    AI_gi_StackOffset = static_cast<i32>(offset);
  }

  // Room for one more value; a fault (and false) when the stack is full.
  [[gnu::always_inline]] bool Room() {
    if (static_cast<u32>(level) < static_cast<u32>(AI_C_StackSlots) &&
        static_cast<u32>(offset) <= static_cast<u32>((AI_C_StackSlots - 1) * AI_C_SlotSize))
      [[likely]] return true;
    AI_StackFull();
    Fault();
    return false;
  }
  // The slot the next push fills.
  u8* Slot() const { return AI_gac_StackValues + offset; }
  [[gnu::always_inline]] void Advance(const AI_tdst_StackEntry& entry) {
    AI_gast_StackEntries[level] = entry;
    offset += AI_C_SlotSize;
    ++level;
  }
  // A reference entry: the value copied into the slot with its row's copy,
  // the entry keeps where it came from.
  [[gnu::always_inline]] void PushRef(const AI_tdst_StackEntry& entry) {
    if (!Room()) return;
    AI_CopyRowValue(entry.w_Row, entry.pv_Value, Slot());
    Advance(entry);
  }
  // A value from a place of its own (it holds the row's whole copy width);
  // the slot holds the row's size (at least a word).
  [[gnu::always_inline]] void PushValue(const void* value, i32 row) {
    if (!Room()) return;
    u8* slot = Slot();
    AI_CopyRowValue(row, value, slot);
    const u32 size = AI_TypeRowSize(row);
    Advance({static_cast<i16>(row), slot, size < 4 ? 4 : size});
  }
  // A one-word value of a row whose copy is the plain word copy.
  [[gnu::always_inline]] void PushWord(u32 word, i16 row) {
    if (!Room()) return;
    u8* slot = Slot();
    std::memcpy(slot, &word, 4);
    Advance({row, slot, 4});
  }
  [[gnu::always_inline]] AI_tdst_StackEntry Pop() {
    const i64 l = level - 1;
    const i64 o = offset - AI_C_SlotSize;
    if (l < 0 || o < 0) [[unlikely]] {
      Fault();
      return AI_PopEmpty();
    }
    level = l;
    offset = o;
    return AI_gast_StackEntries[l];
  }
  // The top entry without removing it (null when the stack is empty).
  AI_tdst_StackEntry* Top() const {
    if (level <= 0 || level > AI_C_StackSlots) return nullptr;
    return &AI_gast_StackEntries[level - 1];
  }
};

inline void AI_PushValueRef(const AI_tdst_StackEntry& entry) {
  AI_tdst_StackCursor s = AI_tdst_StackCursor::Load();
  s.PushRef(entry);
  s.Store();
}

// A value from a place of its own (it holds the row's whole copy width).
void AI_PushValue(const void* value, i32 row);
// A one-word value of a row whose copy is the plain word copy (integers,
// floats, booleans).
[[gnu::always_inline]] inline void AI_PushWord(u32 word, i16 row) {
  AI_tdst_StackCursor s = AI_tdst_StackCursor::Load();
  s.PushWord(word, row);
  s.Store();
}
void AI_PushInt(i32 value);
void AI_PushFloat(float value);
void AI_PushVector(const MATH_tdst_Vector* value);
// Removes the top entry; a zeroed scratch entry when the stack is empty.
[[gnu::always_inline]] inline AI_tdst_StackEntry AI_PopEntry() {
  AI_tdst_StackCursor s = AI_tdst_StackCursor::Load();
  const AI_tdst_StackEntry e = s.Pop();
  s.Store();
  return e;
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
