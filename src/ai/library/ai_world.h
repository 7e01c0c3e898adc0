// World functions for scripts: load and switch worlds and world lists,
// suspend and resume groups of objects, request a re-initialisation, add
// and remove portals, and keep a few values for scripts.
#pragma once
#include "platform/types.h"

struct AI_tdst_Node;
struct OBJ_tdst_GameObject;
struct WOR_tdst_World;

// Loads a world list; 0.
i32 AI_EvalFunc_WORLoadList_C(u32 key);
// Activates entry index of the world table; the display world that follows.
WOR_tdst_World* AI_EvalFunc_WORActivate_C(i32 index);
// Sets the re-initialisation request; the engine code 3 (stop the AI pass).
i32 AI_EvalFunc_WORReinit_C();
// AI_EvalFunc_WORDeactivateObjects_C and AI_EvalFunc_WORReactivateObjects_C
// (index, identity mask) are declared with the interpreter (the engine's
// pause calls them).
void AI_EvalFunc_WORAddPortal_C(OBJ_tdst_GameObject* object, u32 worldKey, u32 listKey, const i32* values,
                                i32 count, i32 value);
void AI_EvalFunc_WORRemovePortal_C(OBJ_tdst_GameObject* object);
// Main-actor world portals: each registering object once, with its portal
// object, value, list of words (at most AI_C_ActorPortalWords kept) and
// reference object.
constexpr i32 AI_C_MaxActorPortals = 64;
constexpr i32 AI_C_ActorPortalWords = 16;
struct AI_tdst_ActorPortal {
  OBJ_tdst_GameObject* pst_Object;
  OBJ_tdst_GameObject* pst_PortalObject;
  OBJ_tdst_GameObject* pst_Reference;
  i32 l_Value;
  i32 l_Count;
  i32 al_List[AI_C_ActorPortalWords];
};
// The object registered (again: its entry renewed) as a main-actor world
// portal; its index, -1 for no object or a full registry.
i32 AI_EvalFunc_WORAddActorPortal_C(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* portalObject, i32 value,
                                    const i32* list, i32 count, OBJ_tdst_GameObject* reference);
// The object's main-actor world portal removed.
void AI_EvalFunc_WORRemoveActorPortal_C(OBJ_tdst_GameObject* object);
// An object being removed leaves the registry: its own entry goes, and
// entries naming it as portal object or reference keep null there.
void AI_ForgetActorPortalObject(OBJ_tdst_GameObject* object);
// The object's entry, or null.
const AI_tdst_ActorPortal* AI_FindActorPortal(const OBJ_tdst_GameObject* object);
void AI_EvalFunc_WORSetDisplayFloat_C(float value);
float AI_EvalFunc_WORGetDisplayFloat_C();
// What the loader holds for a key, or null.
OBJ_tdst_GameObject* AI_EvalFunc_WORKeyToObject_C(u32 key);

AI_tdst_Node* AI_EvalFunc_WORLoad(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_WORActivate(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_WORDeactivate(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_WORGetObjectAt(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_WORNoOp(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_WORLoadList(AI_tdst_Node* node);
AI_tdst_Node* WORReinit(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_WORDeactivateObjects(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_WORReactivateObjects(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_WORGetCurrentIndex(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_WORSetValue(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_WORGetValue(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_WORNoOp2(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_WORGetLoaded(AI_tdst_Node* node);
AI_tdst_Node* AddPortal(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_WORSetDisplayFloat(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_WORGetDisplayFloat(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_WORRemovePortal(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_WORGetHeroWorldKey(AI_tdst_Node* node);
