// The five dispatch tables (categories, value types, keywords, library
// functions, fields) and the map from an id to its row.
#pragma once
#include "ai/interp/ai_records.h"
#include "platform/types.h"

// A node handler: takes its node, returns the next node or a control value.
using AI_tdpfnEval = AI_tdst_Node* (*)(AI_tdst_Node* node);
// A value copy: source, destination.
using AI_tdpfnCopy = void (*)(const void* source, void* destination);

struct AI_tdst_TableRow {
  u16 uw_Id;
  u16 uw_Aux;  // value size in bytes in the type table; 0 elsewhere
  AI_tdpfnEval pfn_Eval;
  AI_tdpfnCopy pfn_Copy;
};

struct AI_tdst_TableView {
  const AI_tdst_TableRow* pst_Rows;
  i32 i_NbRows;
};

constexpr i32 AI_C_NbIds = 16506;

// T1 categories, T2 value types, T3 keywords, T4 library functions, T5 fields.
extern const AI_tdst_TableRow AI_gast_Categories[];
extern const AI_tdst_TableRow AI_gast_Types[];
constexpr i32 AI_C_NbCategories = 22;
constexpr i32 AI_C_NbTypes = 26;
// The tables in id-map order (T1 ... T5), as the interpreter uses them:
// dispatch reads a row straight from here.
extern AI_tdst_TableView AI_gast_Tables[5];
inline AI_tdst_TableView AI_GetTable(i32 which) {
  return which >= 0 && which < 5 ? AI_gast_Tables[which] : AI_tdst_TableView{nullptr, 0};
}
// Puts another table in place of one (tests); null puts the program's back.
// The id maps must be built again afterwards.
void AI_SetTable(i32 which, const AI_tdst_TableRow* rows, i32 count);

extern u16 AI_gaw_IdToRow[AI_C_NbIds];

// Zeroes the map, then enters every row of T1 ... T5 in that order.
void AI_BuildIdMaps();

// Type rows every caller uses as constants.
constexpr i16 AI_C_TypeRow_Int = 1;
constexpr i16 AI_C_TypeRow_Float = 2;
constexpr i16 AI_C_TypeRow_Vector = 3;

// The value size of a type row (0 for a row outside the table).
inline u32 AI_TypeRowSize(i32 row) {
  if (static_cast<u32>(row) < static_cast<u32>(AI_C_NbTypes)) [[likely]]
    return AI_gast_Types[row].uw_Aux;
  return 0;
}
// The type id of a type row (-1 for a row outside the table).
i32 AI_TypeRowId(i32 row);
// The type row of a type id, -1 when the id names no type.
i32 AI_TypeIdRow(i32 id);

// 1 for the key types 39, 40, 42, 43, 47.
i32 AI_IsKeyType(i32 typeId);
// 1 for the categories whose w_Param keeps its id: 16, 17, 18, 24, 27, 28, 29.
i32 AI_IsSpecialCategory(i32 categoryId);
