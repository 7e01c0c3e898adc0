// Loading, relocation, instance initialisation and freeing of AI files:
// models, variables (".ova"), functions (".ofc"), translation tables
// (".ttt") and instances.
#pragma once
#include "ai/interp/ai_records.h"
#include "platform/types.h"

// Request flags of the AI files (must exist; 0x10 rides along with the
// variables files and the instances).
constexpr u32 AI_C_RequestVars = 0x11;

extern AI_tdst_CompiledLink AI_gast_CompiledLinks[];
// The link table in use and its row count with the terminator (the shipped
// table unless a test installs its own).
extern const AI_tdst_CompiledLink* AI_gpst_CompiledLinks;
extern i32 AI_gi_NbCompiledLinks;
i32 AI_GetNbCompiledLinks();
// Installs a link table (rows with the terminator); null restores the shipped one.
void AI_SetCompiledLinks(const AI_tdst_CompiledLink* rows, i32 count);

// The dynamic-function translation table.
constexpr i32 AI_C_MaxDynAIFunctions = 4096;
extern P32<AI_tdst_DynAIFunction> AI_gpast_DynAIFunctionTT[AI_C_MaxDynAIFunctions];
extern i32 AI_i_DynAIFunctionTTLevel;
AI_tdst_DynAIFunction* AI_FindDynAIFunction(i32 id);

// The nodes relocation collects for dynamic-call linking: stack 0 the bodies
// (category 28), stack 1 the calls (category 27).
constexpr i32 AI_C_DynAINodeStackSize = 6000;
extern AI_tdst_Node* AI_gpst_DynAINodeStack[2][AI_C_DynAINodeStackSize];
extern i32 AI_gi_DynAINodeLevel[2];

// Loader callbacks (bigfile position -> record, null for a damaged file).
void* AI_LoadFunction(u32 position);
void* AI_ul_CallbackLoadVars(u32 position);
void* AI_LoadTranslationTable(u32 position);
void* AI_LoadModel(u32 position);
void* AI_LoadInstance(u32 position);

// Declares the dynamic functions of a translation table; null, or the text
// of what is wrong.
const char* AI_ParseTranslationTable(const u8* data, u32 size);

AI_tdst_Instance* AI_LoadUniverseInstance(u32 key);
void AI_InitLoadedInstance(AI_tdst_Instance* instance);
void AI_AllocInstanceVars(AI_tdst_Instance* instance);
void AI_RelocateModelFunctions(AI_tdst_Model* model);
void AI_RelocateNodes(AI_tdst_Node* first, AI_tdst_Model* model, i32 functionIndex);
void AI_RelocateVarValues(u8* values, AI_tdst_VarDesc* descriptors, u32 count, i32 typesAreIds);
void AI_MergeOwnVars(AI_tdst_Instance* instance);
void AI_FreeVars(AI_tdst_Vars* vars);
void AI_FreeModel(AI_tdst_Model* model, i32 bYield);
void AI_FreeFunction(AI_tdst_Function* function);
// Whether a live record is of a kind: 0 function, 1 variables, 2 model, 3 instance.
bool AI_IsRecordOfKind(const void* record, i32 kind);
// Calls visit for every live instance record.
void AI_ForEachInstance(void (*visit)(AI_tdst_Instance* instance, void* context), void* context);
// Clears the slots of a model (and of its variables) whose key named another
// kind of file.
void AI_CheckModelLinks(AI_tdst_Model* model);
// A zeroed instance record (a copy's).
AI_tdst_Instance* AI_NewInstanceRecord();
// A copy of a variables record with its values, descriptors and name hashes.
AI_tdst_Vars* AI_CopyVars(const AI_tdst_Vars* vars);
