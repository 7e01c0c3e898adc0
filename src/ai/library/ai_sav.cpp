/*
 * Keeps the save state of scripts in one flat buffer and moves it to and from save slots. Saving
 * takes two steps: the universe's saved variables and the factory size are packed into the buffer
 * first, then the save routine adds the header words and writes the whole buffer out. Loading
 * mirrors this: a slot is read into the buffer, and a separate restore step spreads it back into
 * the running game. The handlers at the end take script arguments, call the C routines and push
 * their results.
 */
#include "ai/library/ai_sav.h"

#include <cstring>

#include "ai/interp/ai.h"
#include "ai/interp/ai_factory.h"
#include "ai/interp/ai_records.h"
#include "ai/interp/ai_tables.h"
#include "ai/library/ai_frame.h"
#include "base/clock/engine_clock.h"
#include "base/log/log.h"
#include "frontend/profile/profile.h"

using namespace ailib;

// The codes are not in ascending order (223 stands before 222), so a lookup has to walk the table.
// A row's position decides the progress number stored with a save, so inserting or moving a row
// changes the numbers of the rows behind it.
const AI_tdst_SaveProgress AI_gast_SaveProgress[AI_C_SaveProgressRows] = {
    {0, 0},     {11, 2},    {111, 5},   {112, 7},   {121, 10},  {131, 12},  {141, 14},  {151, 17},  {211, 19},
    {212, 21},  {213, 24},  {221, 28},  {223, 28},  {222, 33},  {241, 33},  {242, 33},  {243, 33},  {244, 40},
    {251, 43},  {252, 46},  {253, 46},  {261, 50},  {312, 52},  {321, 55},  {322, 57},  {331, 60},  {341, 62},
    {351, 65},  {352, 65},  {511, 69},  {513, 71},  {611, 75},  {614, 75},  {621, 79},  {721, 81},  {731, 83},
    {761, 83},  {811, 90},  {812, 90},  {813, 93},  {814, 95},  {821, 98},
};

namespace {

void PutWord(u32 at, u32 value) { std::memcpy(AI_gac_SaveBuffer + at, &value, 4); }
u32 GetWord(u32 at) {
  u32 v;
  std::memcpy(&v, AI_gac_SaveBuffer + at, 4);
  return v;
}

// Bytes of the universe instance's saved variables (dimension words and
// elements); -1 when there is no universe instance or a variable lies
// outside its variables buffer.
i64 SavedVarsBytes(AI_tdst_Instance* u) {
  // The sum is kept in 64 bits so that large element counts do not wrap past the limit tests. One
  // variable out of bounds fails the whole sum, not just its own share.
  if (!u || !u->pst_Model || !u->pst_Model->pst_Vars || !u->pc_VarsBuffer) return -1;
  const AI_tdst_Vars* vars = u->pst_Model->pst_Vars;
  const AI_tdst_VarDesc* d = vars->pst_Descriptors;
  i64 total = 0;
  for (u32 i = 0; d && i < vars->ul_NbDescriptors; ++i) {
    if (!(d[i].uw_Flags & AI_C_VarFlag_Saved)) continue;
    // For example, one dimension word and 10 elements of 4 bytes come to 4 + 40 = 44 bytes.
    const i64 bytes = 4 * static_cast<i64>(AI_VarDimensions(d[i].ul_Count)) +
                      static_cast<i64>(AI_VarElements(d[i].ul_Count)) * AI_TypeRowSize(d[i].w_Type);
    if (static_cast<i64>(d[i].ul_Offset) + bytes > static_cast<i64>(vars->ul_InitSize)) return -1;
    total += bytes;
  }
  return total;
}

// Copies the saved variables between the universe instance and the buffer
// (toBuffer: into the buffer). Nothing when they do not fit the 200 bytes.
void CopySavedVars(bool toBuffer) {
  // A sum of 0 or more also proves that the instance, its model and its variables buffer exist, so
  // the pointers below need no tests of their own.
  const i64 total = SavedVarsBytes(AI_gpst_UniverseInstance);
  if (total < 0 || total > AI_C_SaveVarsSize) return;
  AI_tdst_Instance* u = AI_gpst_UniverseInstance;
  const AI_tdst_Vars* vars = u->pst_Model->pst_Vars;
  const AI_tdst_VarDesc* d = vars->pst_Descriptors;
  u8* p = AI_gac_SaveBuffer + AI_C_SaveVarsOffset;
  // Variables are packed back to back in descriptor order, without names or sizes, so the bytes
  // only fit a model with the same saved descriptors.
  for (u32 i = 0; d && i < vars->ul_NbDescriptors; ++i) {
    if (!(d[i].uw_Flags & AI_C_VarFlag_Saved)) continue;
    const u32 bytes =
        4 * AI_VarDimensions(d[i].ul_Count) + AI_VarElements(d[i].ul_Count) * AI_TypeRowSize(d[i].w_Type);
    u8* v = u->pc_VarsBuffer.get() + d[i].ul_Offset;
    if (toBuffer) std::memcpy(p, v, bytes);
    else std::memcpy(v, p, bytes);
    p += bytes;
  }
}

// A failed read leaves the buffer as it was.
u8 g_scratch[AI_C_SaveBufferSize];
char g_name[4];

}  // namespace

i32 AI_SaveFindProgress(u32 code) {
  // Higher bits are dropped: 4207 is 4096 + 111, so it finds code 111 in row 2.
  const u32 c = code & 0xFFFu;
  for (i32 r = 0; r < AI_C_SaveProgressRows; ++r) {
    if (AI_gast_SaveProgress[r].uw_Code == c) return r;
  }
  return -1;
}

i32 AI_SaveProgressNumber(u32 code) {
  const i32 r = AI_SaveFindProgress(code);
  if (r < 0) return 0;
  // Row 1 gives 1 and row 2 gives 3, so 2 is never returned; the last row, 41, gives 42. Code 0
  // gives 0, the same as an unknown code.
  return r <= 1 ? r : r + 1;
}

void AI_SaveCheckUniverse(AI_tdst_Instance* universe) {
  const i64 total = SavedVarsBytes(universe);
  if (total > AI_C_SaveVarsSize)
    LOG_Printf("[Error] AI_SaveCheckUniverse() - the saved variables of the universe need %lld bytes, %u at most: "
               "they are not saved\n",
               static_cast<long long>(total), AI_C_SaveVarsSize);
}

void AI_SaveGlobalVars() {
  CopySavedVars(true);
  // Stored as a size in bytes, not as a count; AI_RestoreGlobalVars divides it back.
  PutWord(AI_C_SaveFactorySizeOffset, AI_gi_FactoryCount * AI_C_FactoryRecordSize);
}

void AI_RestoreGlobalVars() {
  TIM_SetPlayTime(static_cast<i32>(GetWord(4)));
  CopySavedVars(false);
  // The reset runs before the count is written, so the count from the buffer is the one that
  // stays.
  AI_FactoryReset(1);
  const u32 size = GetWord(AI_C_SaveFactorySizeOffset);
  // A size that is no whole number of records, or exceeds the full table, gives a count of 0.
  AI_gi_FactoryCount = size % AI_C_FactoryRecordSize == 0 && size <= AI_C_FactoryMaxEntries * AI_C_FactoryRecordSize
                           ? size / AI_C_FactoryRecordSize
                           : 0;
}

void AI_EvalFunc_SAVSave_C(i32 slot, u32 code, u32 value) {
  PutWord(0, code);
  PutWord(4, static_cast<u32>(TIM_GetPlayTime()));
  PutWord(8, value);
  PutWord(12, AI_C_SaveVersion);
  // The variables and the factory size go out as they stand in the buffer, so AI_SaveGlobalVars
  // has to run before this to save current values.
  const i32 ok = PCHD_SaveGame(slot, static_cast<u32>(AI_SaveProgressNumber(code)), AI_gac_SaveBuffer,
                               AI_C_SaveBufferSize);
  PCHD_SetLastResult(0, ok);
}

void AI_EvalFunc_SAVLoad_C(i32 slot) {
  // Live play time, variables and factory count stay unchanged until AI_RestoreGlobalVars runs.
  const i32 ok = PCHD_LoadGame(slot, g_scratch, AI_C_SaveBufferSize);
  if (ok) std::memcpy(AI_gac_SaveBuffer, g_scratch, AI_C_SaveBufferSize);
  PCHD_SetLastResult(3, ok);
}

i32 AI_EvalFunc_SAVGetSlotInfo_C(i32, i32 field) { return field == 6 || field == 8 ? 1 : 0; }

const char* AI_EvalFunc_SAVGetName_C(i32, i32) {
  AI_AddStringArea(g_name, sizeof(g_name));
  g_name[0] = 0;
  return g_name;
}

i32 AI_EvalFunc_SAVGetStatus_C(i32 index) { return PCHD_GetLastResult(index); }

#define H(name) AI_tdst_Node* AI_EvalFunc_##name(AI_tdst_Node* node)

H(SAVStoreGlobals) {
  AI_SaveGlobalVars();
  return Next(node);
}

H(SAVSave) {
  // Arguments come off last parameter first. Each gets its own statement because C++ does not fix
  // the order in which call arguments are evaluated.
  const u32 value = static_cast<u32>(AI_TakeInt());
  const u32 code = static_cast<u32>(AI_TakeInt());
  AI_EvalFunc_SAVSave_C(AI_TakeInt(), code, value);
  return Next(node);
}

H(SAVLoad) {
  AI_EvalFunc_SAVLoad_C(AI_TakeInt());
  return Next(node);
}

H(SAVRestoreGlobals) {
  AI_RestoreGlobalVars();
  return Next(node);
}

H(SAVGetSlotInfo) {
  const i32 field = AI_TakeInt();
  AI_PushInt(AI_EvalFunc_SAVGetSlotInfo_C(AI_TakeInt(), field));
  return Next(node);
}

H(SAVGetName) {
  const i32 field = AI_TakeInt();
  const char* s = AI_EvalFunc_SAVGetName_C(AI_TakeInt(), field);
  const u32 w = plat::PtrToWord(s);
  AI_PushValue(&w, static_cast<i16>(AI_gaw_IdToRow[AI_C_Type_String]));
  return Next(node);
}

H(SAVReturnOne) {
  AI_PushInt(1);
  return Next(node);
}

H(SAVGetStatus) {
  AI_PushInt(AI_EvalFunc_SAVGetStatus_C(AI_TakeInt()));
  return Next(node);
}
