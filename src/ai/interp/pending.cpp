// Least form until the AI interpreter lands: no scripts run.
#include "ai/interp/ai.h"
#include "base/clock/engine_clock.h"

AI_tdst_Instance* AI_gpst_UniverseInstance = nullptr;
AI_tdst_Instance* AI_gpst_CurrentInstance = nullptr;
AI_tdst_Instance* AI_gpst_ApplyInstance = nullptr;

void AI_ResetContext() {}
i32 AI_RunInstance(AI_tdst_Instance*) { return 1; }
void AI_RunWorldObjects(WOR_tdst_World*) {}
i32 AI_RunReflex(OBJ_tdst_GameObject*, i32) { return 0; }
i32 AI_RunReflexAll(WOR_tdst_World*, i32) { return 0; }
void AI_EndFrame() {}
void AI_ReinitInstance(AI_tdst_Instance*, i32) {}
void AI_FactoryStoreAll() {}
void AI_FactoryReset(i32) {}
void AI_LinkDynAIFunctions() {}

// The pause count belongs to the engine clock; no pause start is recorded.
i64 AI_gll_PauseStartTicks = -1;
i32 AI_EvalFunc_TIMEPause_C() { return ++ENG_gi_PauseCount; }
i32 AI_EvalFunc_TIMEResume_C() { return ENG_gi_PauseCount > 0 ? --ENG_gi_PauseCount : 0; }
void AI_EvalFunc_WORDeactivateObjects_C(i32, i32) {}
void AI_EvalFunc_WORReactivateObjects_C(i32, i32) {}

void AI_CopyInstance(OBJ_tdst_GameObject*, OBJ_tdst_GameObject*) {}
void AI_PurgeDelayedMessages(OBJ_tdst_GameObject*) {}
AI_tdst_MessageBox* AI_CreateMessageBox() { return nullptr; }
void AI_FreeMessageBox(AI_tdst_MessageBox*) {}
// The shipped scripts run as native code for the whole run.
i32 AI_gb_CompiledFunctions = 1;

OBJ_tdst_GameObject* AI_gpst_CurrentGameObject = nullptr;
OBJ_tdst_GameObject* AI_gpst_ApplyGameObject = nullptr;
void* AI_gpst_CurrentFunction = nullptr;
i32 AI_gi_StackOffset = 0;
i32 AI_gi_StackLevel = 0;
u8* AI_gpuc_Stack = nullptr;
void AI_InterpretNodes(AI_tdst_Node*) {}
void AI_EvalFunc_MSGSendIdValue_C(OBJ_tdst_GameObject*, i32, i32, i32) {}
void AI_SetTolerance(float) {}
void AI_ResetLoadState() {}

// The node interpreter's handlers and its keyword, function and field
// tables: no node runs yet.
#include "ai/interp/ai_handlers.h"
AI_tdst_Node* AI_EvalCat_Constant(AI_tdst_Node*) { return nullptr; }
AI_tdst_Node* AI_EvalCat_Keyword(AI_tdst_Node*) { return nullptr; }
AI_tdst_Node* AI_EvalCat_Function(AI_tdst_Node*) { return nullptr; }
AI_tdst_Node* AI_EvalCat_Field(AI_tdst_Node*) { return nullptr; }
AI_tdst_Node* AI_EvalCat_LocalVar(AI_tdst_Node*) { return nullptr; }
AI_tdst_Node* AI_EvalCat_LocalArray1(AI_tdst_Node*) { return nullptr; }
AI_tdst_Node* AI_EvalCat_LocalArray2(AI_tdst_Node*) { return nullptr; }
AI_tdst_Node* AI_EvalCat_LocalArray3(AI_tdst_Node*) { return nullptr; }
AI_tdst_Node* AI_EvalCat_InstanceVar(AI_tdst_Node*) { return nullptr; }
AI_tdst_Node* AI_EvalCat_InstanceArray1(AI_tdst_Node*) { return nullptr; }
AI_tdst_Node* AI_EvalCat_InstanceArray2(AI_tdst_Node*) { return nullptr; }
AI_tdst_Node* AI_EvalCat_InstanceArray3(AI_tdst_Node*) { return nullptr; }
AI_tdst_Node* AI_EvalCat_TextRef(AI_tdst_Node*) { return nullptr; }
AI_tdst_Node* AI_EvalCat_LocalList(AI_tdst_Node*) { return nullptr; }
AI_tdst_Node* AI_EvalCat_EventValue(AI_tdst_Node*) { return nullptr; }
AI_tdst_Node* AI_EvalCat_DynCall(AI_tdst_Node*) { return nullptr; }
AI_tdst_Node* AI_EvalCat_NotRun(AI_tdst_Node*) { return nullptr; }
AI_tdst_Node* AI_EvalNext(AI_tdst_Node*) { return nullptr; }
const AI_tdst_TableRow AI_gast_Keywords[1] = {};
const i32 AI_gi_NbKeywords = 0;
const AI_tdst_TableRow AI_gast_Functions[1] = {};
const i32 AI_gi_NbFunctions = 0;
const AI_tdst_TableRow AI_gast_Fields[1] = {};
const i32 AI_gi_NbFields = 0;
