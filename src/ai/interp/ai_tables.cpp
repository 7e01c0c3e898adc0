// The category and value-type tables, and the id-to-row map.
#include "ai/interp/ai_tables.h"

#include <cstring>

#include "ai/interp/ai_handlers.h"

// Categories, in row order.
const AI_tdst_TableRow AI_gast_Categories[AI_C_NbCategories] = {
    {1, 0, AI_EvalCat_Constant, nullptr},       {2, 0, AI_EvalCat_Keyword, nullptr},
    {3, 0, AI_EvalCat_Function, nullptr},       {4, 0, AI_EvalCat_Field, nullptr},
    {5, 0, AI_EvalCat_LocalVar, nullptr},       {6, 0, AI_EvalCat_LocalArray1, nullptr},
    {7, 0, AI_EvalCat_LocalArray2, nullptr},    {8, 0, AI_EvalCat_LocalArray3, nullptr},
    {20, 0, AI_EvalCat_InstanceVar, nullptr},   {21, 0, AI_EvalCat_InstanceArray1, nullptr},
    {22, 0, AI_EvalCat_InstanceArray2, nullptr}, {23, 0, AI_EvalCat_InstanceArray3, nullptr},
    {24, 0, AI_EvalCat_TextRef, nullptr},       {25, 0, AI_EvalCat_LocalList, nullptr},
    {26, 0, AI_EvalCat_EventValue, nullptr},    {27, 0, AI_EvalCat_DynCall, nullptr},
    {16, 0, AI_EvalCat_NotRun, nullptr},        {17, 0, AI_EvalNext, nullptr},
    {18, 0, AI_EvalNext, nullptr},              {28, 0, AI_EvalCat_NotRun, nullptr},
    {29, 0, AI_EvalCat_NotRun, nullptr},        {31, 0, AI_EvalNext, nullptr},
};

// Value types, in row order: id, size, copy.
const AI_tdst_TableRow AI_gast_Types[AI_C_NbTypes] = {
    {32, 4, nullptr, AI_CopyWord},        {33, 4, nullptr, AI_CopyWord},
    {34, 4, nullptr, AI_CopyWord},        {37, 12, nullptr, AI_CopyTriple},
    {38, 4, nullptr, AI_CopyWord},        {39, 4, nullptr, AI_CopyWord},
    {40, 4, nullptr, AI_CopyGameObject},  {41, 52, nullptr, AI_CopyMessage},
    {42, 4, nullptr, AI_CopyWord},        {43, 4, nullptr, AI_CopyWord},
    {44, 8, nullptr, AI_CopyPair},        {45, 4, nullptr, AI_CopyWord},
    {46, 4, nullptr, AI_CopyWord},        {47, 4, nullptr, AI_CopyWord},
    {48, 4, nullptr, AI_CopyWord},        {50, 8, nullptr, AI_CopyPair},
    {124, 12, nullptr, AI_CopyTriple},    {125, 12, nullptr, AI_CopyTriple},
    {126, 12, nullptr, AI_CopyTriple},    {127, 12, nullptr, AI_CopyTriple},
    {128, 12, nullptr, AI_CopyTriple},    {129, 12, nullptr, AI_CopyTriple},
    {130, 12, nullptr, AI_CopyTriple},    {131, 12, nullptr, AI_CopyTriple},
    // Three words by its copy, four bytes by its size: stores copy the size.
    {132, 4, nullptr, AI_CopyWord},       {133, 12, nullptr, AI_CopyTriple},
};

// Holds a row number but not which table it belongs to. An id that no table enters reads 0, the
// same as an id in row 0, so the map alone cannot tell an unknown id from a first row.
u16 AI_gaw_IdToRow[AI_C_NbIds];

namespace {

// The program's own table for an index. Any other index gives an empty view, whose count of 0
// keeps a row loop from touching the null pointer.
AI_tdst_TableView Program(i32 which) {
  switch (which) {
    case 0: return {AI_gast_Categories, AI_C_NbCategories};
    case 1: return {AI_gast_Types, AI_C_NbTypes};
    case 2: return {AI_gast_Keywords, AI_gi_NbKeywords};
    case 3: return {AI_gast_Functions, AI_gi_NbFunctions};
    case 4: return {AI_gast_Fields, AI_gi_NbFields};
    default: return {nullptr, 0};
  }
}

}  // namespace

// The position in this array is the index that Program, AI_SetTable and AI_BuildIdMaps share, so
// the order must match the cases above.
AI_tdst_TableView AI_gast_Tables[5] = {Program(0), Program(1), Program(2), Program(3), Program(4)};

// Keeps the caller's pointer without copying the rows, so they must outlive their use here. With
// null rows the count is ignored.
void AI_SetTable(i32 which, const AI_tdst_TableRow* rows, i32 count) {
  if (which < 2 || which >= 5) return;  // categories and types stay
  AI_gast_Tables[which] = rows ? AI_tdst_TableView{rows, count} : Program(which);
}

void AI_BuildIdMaps() {
  // Cleared first so that ids of a table since replaced do not keep their old rows.
  std::memset(AI_gaw_IdToRow, 0, sizeof(AI_gaw_IdToRow));
  for (i32 t = 0; t < 5; ++t) {
    AI_tdst_TableView view = AI_GetTable(t);
    for (i32 r = 0; r < view.i_NbRows; ++r) {
      const u16 id = view.pst_Rows[r].uw_Id;
      // Ids at or past the end of the map are skipped. If an id occurs twice, the later row or the
      // later table wins.
      if (id < AI_C_NbIds) AI_gaw_IdToRow[id] = static_cast<u16>(r);
    }
  }
}


// Row 3 gives id 37, for example.
i32 AI_TypeRowId(i32 row) { return row >= 0 && row < AI_C_NbTypes ? AI_gast_Types[row].uw_Id : -1; }

// Searches the rows instead of the id map, so it works before AI_BuildIdMaps has run and can
// report an unknown id: 37 gives 3, 35 gives -1.
i32 AI_TypeIdRow(i32 id) {
  for (i32 r = 0; r < AI_C_NbTypes; ++r)
    if (AI_gast_Types[r].uw_Id == id) return r;
  return -1;
}

// Expects a type id, not a row: id 39 gives 1, while its row number 5 gives 0.
i32 AI_IsKeyType(i32 typeId) {
  return typeId == 39 || typeId == 40 || typeId == 42 || typeId == 43 || typeId == 47 ? 1 : 0;
}

// Takes the category id, not its row. Category 31 shares its handler with 17 and 18 but is not in
// this set.
i32 AI_IsSpecialCategory(i32 categoryId) {
  switch (categoryId) {
    case 16: case 17: case 18: case 24: case 27: case 28: case 29: return 1;
    default: return 0;
  }
}
