// The AI interpreter as the engine core calls it.
#pragma once
#include "platform/types.h"

struct AI_tdst_Instance;
struct WOR_tdst_World;
struct OBJ_tdst_GameObject;

extern AI_tdst_Instance* AI_gpst_UniverseInstance;
extern AI_tdst_Instance* AI_gpst_CurrentInstance;
extern AI_tdst_Instance* AI_gpst_ApplyInstance;

// Set while the shipped scripts run as native code (the whole run).
extern i32 AI_gb_CompiledFunctions;

// Module start and close: id maps, actor slots, save buffer; factory and
// translation table.
void AI_InitGlobals();
void AI_CloseGlobals();
void AI_ResetContext();
i32 AI_RunInstance(AI_tdst_Instance* instance);
// The world's AI pass; the new pass counter.
u32 AI_RunWorldObjects(WOR_tdst_World* world);
i32 AI_RunReflex(OBJ_tdst_GameObject* object, i32 event);
i32 AI_RunReflexAll(WOR_tdst_World* world, i32 event);
// Forgets the objects destroyed this frame (once a frame, after every world).
void AI_ClearDestroyedObjects();
void AI_ReinitInstance(AI_tdst_Instance* instance, i32 resetVariables);
void AI_FactoryStoreAll();
void AI_FactoryReset(i32 flag);
void AI_FreeDynAIFunctionTT();
void AI_LinkDynAIFunctions();
void AI_ClearDynAINodeStacks();

i32 AI_EvalFunc_TIMEPause_C();
i32 AI_EvalFunc_TIMEResume_C();
extern i64 AI_gll_PauseStartTicks;  // ENG_gll_TimeMicro when the pause began; -1 when none
void AI_EvalFunc_WORDeactivateObjects_C(i32 a, i32 b);
void AI_EvalFunc_WORReactivateObjects_C(i32 a, i32 b);

struct AI_tdst_MessageBox;

// An object's AI instance: copied for a duplicate, freed with the object.
void AI_CopyInstance(OBJ_tdst_GameObject* source, OBJ_tdst_GameObject* destination);
void AI_FreeInstance(AI_tdst_Instance* instance, i32 bYield);
void AI_PurgeDelayedMessages(OBJ_tdst_GameObject* object);
// An object's message box (five messages and a count), zeroed.
AI_tdst_MessageBox* AI_CreateMessageBox();
void AI_FreeMessageBox(AI_tdst_MessageBox* box);

// The interpreter's context as event-track AI calls use it.
struct AI_tdst_Node;
extern OBJ_tdst_GameObject* AI_gpst_CurrentGameObject;
extern OBJ_tdst_GameObject* AI_gpst_ApplyGameObject;
struct AI_tdst_Function;
extern AI_tdst_Function* AI_gpst_CurrentFunction;
extern i32 AI_gi_StackOffset;  // bytes, 32 per value
extern i32 AI_gi_StackLevel;
extern u8* AI_gpuc_Stack;      // the evaluation stack (null until the interpreter runs)
// Interprets nodes from the given one up to the end node (category 31).
void AI_InterpretNodes(AI_tdst_Node* first);
// The word a file key of the given type resolves to (a loaded object, an
// actor code, a sound handle, the key itself when the bigfile lacks it).
u32 AI_ResolveRef(i32 type, u32 key);
// The same for the compiled models' reference caches, which name objects,
// functions and models of every level: a key the bigfile lacks gives 0
// without an error line (one that names a record of another kind still
// has its line).
u32 AI_ResolveModelRef(i32 type, u32 key);
u32 AI_ResolveIfKeyType(i32 type, u32 value);
// A function, model or object value as a record: the record when the word
// names a live one of that kind, otherwise null (with an error line; 0 is
// null without one).
struct AI_tdst_Model;
AI_tdst_Function* AI_FunctionFromWord(u32 word);
AI_tdst_Model* AI_ModelFromWord(u32 word);
OBJ_tdst_GameObject* AI_ObjectFromWord(u32 word);
i32 AI_IsKeyType(i32 typeId);
i32 AI_IsSpecialCategory(i32 categoryId);
// The id-to-row map of the dispatch tables (16506 entries).
extern u16 AI_gaw_IdToRow[16506];
// Posts a script message {sender = the current object, id, type, value} to the object.
void AI_EvalFunc_MSGSendIdValue_C(OBJ_tdst_GameObject* object, i32 id, i32 type, i32 value);
// Loader callback of an object's AI instance key.
void* AI_LoadInstance(u32 position);
// The universe instance of a first-world key, loaded and initialised; null
// for key -1.
AI_tdst_Instance* AI_LoadUniverseInstance(u32 key);
// Relocates the instance's model on its first use and gives the instance its
// variable buffers.
void AI_InitLoadedInstance(AI_tdst_Instance* instance);

// The script library's comparison tolerance (reset to 0.0001 after loads and resets).
void AI_SetTolerance(float tolerance);
// Sectors of the scripts: all forgotten (world-list load, world reset); an
// object leaves its sector (object removal); an object is sorted into the
// sector that holds its position (AI pass).
void AI_SectorResetAll();
void AI_SectorRemoveObject(OBJ_tdst_GameObject* object);
void OBJ_UpdateSectorMembership(OBJ_tdst_GameObject* object);
