// Least form until the AI interpreter lands: no scripts run.
#include "ai/interp/ai.h"
#include "base/clock/engine_clock.h"

AI_tdst_Instance* AI_gpst_UniverseInstance = nullptr;
AI_tdst_Instance* AI_gpst_CurrentInstance = nullptr;
AI_tdst_Instance* AI_gpst_ApplyInstance = nullptr;

void AI_InitIdMaps() {}
void AI_ResetContext() {}
i32 AI_RunInstance(AI_tdst_Instance*) { return 1; }
void AI_RunWorldObjects(WOR_tdst_World*) {}
i32 AI_RunReflex(OBJ_tdst_GameObject*, i32) { return 0; }
i32 AI_RunReflexAll(WOR_tdst_World*, i32) { return 0; }
void AI_EndFrame() {}
void AI_ReinitInstance(AI_tdst_Instance*, i32) {}
void AI_FactoryStoreAll() {}
void AI_FactoryReset(i32) {}
void AI_FreeDynAIFunctionTT() {}
void AI_LinkDynAIFunctions() {}
void AI_ClearDynAINodeStacks() {}

// The pause count belongs to the engine clock; no pause start is recorded.
i64 AI_gll_PauseStartTicks = -1;
i32 AI_EvalFunc_TIMEPause_C() { return ++ENG_gi_PauseCount; }
i32 AI_EvalFunc_TIMEResume_C() { return ENG_gi_PauseCount > 0 ? --ENG_gi_PauseCount : 0; }
void AI_EvalFunc_WORDeactivateObjects_C(i32, i32) {}
void AI_EvalFunc_WORReactivateObjects_C(i32, i32) {}

void AI_CopyInstance(OBJ_tdst_GameObject*, OBJ_tdst_GameObject*) {}
void AI_FreeInstance(AI_tdst_Instance*, i32) {}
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
void* AI_ResolveRef(i32, u32) { return nullptr; }
i16* AI_gaw_LinkRemap = nullptr;
u32 AI_gul_LinkRemapCount = 0;
void AI_EvalFunc_MSGSendIdValue_C(OBJ_tdst_GameObject*, i32, i32, i32) {}
void* AI_LoadInstance(u32) { return nullptr; }
void AI_SetTolerance(float) {}
void AI_ResetLoadState() {}
