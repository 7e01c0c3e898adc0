/*
 * Answers script calls about text references, the language and plain strings. A handler takes its
 * arguments off the AI value stack, last one first, pushes its result if it has one and returns
 * the node after its own. References and strings are small values on that stack, tagged with a
 * type row, so a push has to name the right row. The null test differs from the rest: it rewrites
 * the top slot in place.
 */
#include "ai/library/ai_text.h"

#include <cstring>

#include "ai/interp/ai_records.h"
#include "ai/interp/ai_stack.h"
#include "ai/interp/ai_tables.h"
#include "engine/text/text.h"

namespace {

AI_tdst_Node* Next(AI_tdst_Node* node) { return node + 1; }

// The value lands in a zeroed 64-byte buffer first, which leaves room for one wider than a
// reference. If fewer bytes arrive, the rest of the reference reads as 0.
AI_tdst_TextRef TakeRef() {
  u8 v[64] = {};
  AI_TakeValue(v);
  AI_tdst_TextRef ref;
  std::memcpy(&ref, v, sizeof ref);
  return ref;
}

}  // namespace

AI_tdst_Node* AI_EvalFunc_TEXTGetString(AI_tdst_Node* node) {
  const AI_tdst_TextRef ref = TakeRef();
  const u32 w = AI_TextStringWord(&ref);
  // Type ids and type rows are different numbers, so the id is turned into its row before the
  // push.
  AI_PushValue(&w, static_cast<i16>(AI_gaw_IdToRow[AI_C_Type_String]));
  return Next(node);
}

AI_tdst_Node* AI_EvalFunc_TEXTGetCount(AI_tdst_Node* node) {
  const AI_tdst_TextRef ref = TakeRef();
  AI_PushInt(AI_TextRefCount(&ref));
  return Next(node);
}

AI_tdst_Node* AI_EvalFunc_TEXTIsNull(AI_tdst_Node* node) {
  AI_tdst_StackEntry* top = AI_TopEntry();
  if (!top) {
    AI_ReportStackFault("empty");
    return Next(node);
  }
  // The stack offset points just past the top value, so the top slot starts one slot size below
  // it.
  u8* slot = AI_gac_StackValues + AI_gi_StackOffset - AI_C_SlotSize;
  u32 w;
  std::memcpy(&w, slot, 4);
  // Both 0 and all bits set count as null: a first word of 0 gives 1, a first word of 5 gives 0.
  const i32 result = (w == 0 || w == 0xFFFFFFFFu) ? 1 : 0;
  std::memcpy(slot, &result, 4);
  // The entry has to be retagged as an int along with the new value, otherwise later readers would
  // still treat the slot as the old type.
  top->w_Row = AI_C_TypeRow_Int;
  top->pv_Value = slot;
  top->ul_Room = AI_TypeRowSize(top->w_Row);
  return Next(node);
}

AI_tdst_Node* AI_EvalFunc_TEXTSetLanguage(AI_tdst_Node* node) {
  TEXT_SetLanguage(AI_TakeInt());
  return Next(node);
}

AI_tdst_Node* AI_EvalFunc_TEXTMake(AI_tdst_Node* node) {
  // The index is the script's last argument and so comes off before the key.
  const i32 index = AI_TakeInt();
  const u32 key = static_cast<u32>(AI_TakeInt());
  AI_tdst_TextRef ref;
  AI_TextRefMake(key, index, &ref);
  AI_PushValue(&ref, static_cast<i16>(AI_gaw_IdToRow[AI_C_Type_TextRef]));
  return Next(node);
}

AI_tdst_Node* AI_EvalFunc_TEXTGetLanguage(AI_tdst_Node* node) {
  AI_PushInt(TEXT_GetLanguage());
  return Next(node);
}

AI_tdst_Node* AI_EvalFunc_TEXTGetLanguageCount(AI_tdst_Node* node) {
  AI_PushInt(TEXT_GetLanguageCount());
  return Next(node);
}

// The string functions answer 0 for a null string (an unloaded text) and for
// a character past the string's end.
AI_tdst_Node* AI_EvalFunc_TEXTStringEqual(AI_tdst_Node* node) {
  const char* b = AI_TakeString();
  const char* a = AI_TakeString();
  AI_PushInt(a && b && std::strcmp(a, b) == 0 ? 1 : 0);
  return Next(node);
}

AI_tdst_Node* AI_EvalFunc_TEXTStringLength(AI_tdst_Node* node) {
  AI_PushInt(AI_StringLength(AI_TakeString()));
  return Next(node);
}

AI_tdst_Node* AI_EvalFunc_TEXTStringChar(AI_tdst_Node* node) {
  const i32 index = AI_TakeInt();
  const char* s = AI_TakeString();
  i32 c = 0;
  // The range test comes before the read, so an index equal to the length gives 0. Characters are
  // signed: byte 0xE9 is pushed as -23, not 233.
  if (s && index >= 0 && index < AI_StringLength(s)) c = static_cast<signed char>(s[index]);
  AI_PushInt(c);
  return Next(node);
}
