// Save and load functions of scripts and the AI save buffer: the header,
// the saved variables of the universe instance and the factory table.
#pragma once
#include "platform/types.h"

struct AI_tdst_Instance;
struct AI_tdst_Node;

// Byte positions in the save buffer.
constexpr u32 AI_C_SaveVersion = 0x000500C8;
constexpr u32 AI_C_SaveVarsOffset = 16;
constexpr u32 AI_C_SaveVarsSize = 200;
constexpr u32 AI_C_SaveFactorySizeOffset = 216;

struct AI_tdst_SaveProgress {
  u16 uw_Code;
  u16 uw_Percent;
};
constexpr i32 AI_C_SaveProgressRows = 42;
extern const AI_tdst_SaveProgress AI_gast_SaveProgress[AI_C_SaveProgressRows];

// The progress row of a save-point code (its low 12 bits), -1 when none.
i32 AI_SaveFindProgress(u32 code);
// The progress number of a save-point code: the row for rows 0 and 1, the
// row + 1 after, 0 when no row matches.
i32 AI_SaveProgressNumber(u32 code);

// Reports a universe model whose saved variables do not fit the buffer
// (called when the universe instance is set up).
void AI_SaveCheckUniverse(AI_tdst_Instance* universe);
void AI_SaveGlobalVars();
void AI_RestoreGlobalVars();
void AI_EvalFunc_SAVSave_C(i32 slot, u32 code, u32 value);
void AI_EvalFunc_SAVLoad_C(i32 slot);
i32 AI_EvalFunc_SAVGetSlotInfo_C(i32 slot, i32 field);
const char* AI_EvalFunc_SAVGetName_C(i32 slot, i32 field);
i32 AI_EvalFunc_SAVGetStatus_C(i32 index);

AI_tdst_Node* AI_EvalFunc_SAVStoreGlobals(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_SAVSave(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_SAVLoad(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_SAVRestoreGlobals(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_SAVGetSlotInfo(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_SAVGetName(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_SAVReturnOne(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_SAVGetStatus(AI_tdst_Node* node);
