// The handlers the dispatch tables name: the category handlers, the value
// copies, and the keyword, library-function and field tables.
#pragma once
#include "ai/interp/ai_tables.h"

// Category handlers.
AI_tdst_Node* AI_EvalCat_Constant(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalCat_Keyword(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalCat_Function(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalCat_Field(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalCat_LocalVar(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalCat_LocalArray1(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalCat_LocalArray2(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalCat_LocalArray3(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalCat_InstanceVar(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalCat_InstanceArray1(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalCat_InstanceArray2(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalCat_InstanceArray3(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalCat_TextRef(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalCat_LocalList(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalCat_EventValue(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalCat_DynCall(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalCat_NotRun(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalNext(AI_tdst_Node* node);

// Value copies (source, destination).
void AI_CopyWord(const void* source, void* destination);
void AI_CopyPair(const void* source, void* destination);
void AI_CopyTriple(const void* source, void* destination);
void AI_CopyGameObject(const void* source, void* destination);
void AI_CopyMessage(const void* source, void* destination);

// Keywords (T3), library functions (T4) and fields (T5): rows exist for the
// handlers that are built.
extern const AI_tdst_TableRow AI_gast_Keywords[];
extern const i32 AI_gi_NbKeywords;
extern const AI_tdst_TableRow AI_gast_Functions[];
extern const i32 AI_gi_NbFunctions;
extern const AI_tdst_TableRow AI_gast_Fields[];
extern const i32 AI_gi_NbFields;
