// AI control functions: executing functions, the tracks, reflex
// registrations, priority, the actor slots and the frame dividers; and the
// inert debug functions.
#pragma once
#include "platform/types.h"

// Declares two layers of one script library. The functions ending in _C take typed arguments, so
// C++ code can call them directly; the others take a script node and return one, which is the form
// the interpreter calls. Most names appear in both layers, and those without a _C partner can be
// reached through a node only. The types are just named here because only pointers to them appear,
// so a source that looks inside one needs its full definition.
struct AI_tdst_Node;
struct AI_tdst_Function;
struct AI_tdst_Model;
struct OBJ_tdst_GameObject;
struct MATH_tdst_Vector;

// Shared by every source that includes this header. A u8 wraps from 255 to 0, so code that takes a
// remainder of it must allow for the wrap: 255 and the 0 after it are both multiples of 5.
extern u8 AI_guc_FrameCounter;
extern i32 AI_gi_ExecuteNesting;

i32 AI_EvalFunc_AIEvery2Frames_C(OBJ_tdst_GameObject* object);
i32 AI_EvalFunc_AIEvery5Frames_C(OBJ_tdst_GameObject* object);
i32 AI_EvalFunc_AIEvery11Frames_C(OBJ_tdst_GameObject* object);
i32 AI_EvalFunc_AITrackIs_C(i32 track, AI_tdst_Function* function);
u32 AI_EvalFunc_AIExecute_C(AI_tdst_Function* function);
void AI_EvalFunc_AITrackChange_C(i32 track, AI_tdst_Function* function);
void AI_EvalFunc_AITrackStop_C(i32 track);
// Takes no track number, unlike AITrackChange, so the track it acts on has to come from state
// outside the argument list.
void AI_EvalFunc_AITrackCurChange_C(AI_tdst_Function* function);
i32 AI_EvalFunc_AITrackCurEnd_C();
u32 AI_EvalFunc_AITrackCurChangeNow_C(AI_tdst_Function* function);
AI_tdst_Function* AI_EvalFunc_AITrackGet_C(i32 track);
i32 AI_EvalFunc_AIHasModel_C(OBJ_tdst_GameObject* object, AI_tdst_Model* model);
void AI_EvalFunc_AISetPriority_C(OBJ_tdst_GameObject* object, i32 value);
void AI_EvalFunc_AISetActorSlot_C(OBJ_tdst_GameObject* object, i32 slot);
OBJ_tdst_GameObject* AI_EvalFunc_AIGetActorSlot_C(i32 slot);
// Adding and removing take the same four values: registering object, target, event and function. A
// caller that means to remove a registration later has to keep all four.
void AI_EvalFunc_AIReflexAdd_C(OBJ_tdst_GameObject* registering, OBJ_tdst_GameObject* target, i32 event,
                               AI_tdst_Function* function);
void AI_EvalFunc_AIReflexRemove_C(OBJ_tdst_GameObject* registering, OBJ_tdst_GameObject* target, i32 event,
                                  AI_tdst_Function* function);
i32 AI_EvalFunc_AIClearActorSlot_C(i32 slot);
void AI_EvalFunc_AIReinitGlobal_C();

AI_tdst_Node* AI_EvalFunc_AIMakeVector(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_AIEvery2Frames(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_AIEvery5Frames(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_AIEvery11Frames(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_AITrackIs(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_AIExecute(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_AITrackChange(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_AITrackStop(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_AITrackCurChange(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_AITrackCurEnd(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_AITrackCurChangeNow(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_AITrackGet(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_AITrackCurGet(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_AIHasModel(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_AIGetPriority(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_AISetPriority(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_AISetActorSlot(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_AIGetActorSlot(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_AIReflexAdd(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_AIReflexRemove(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_AIGetCurrentTrack(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_AIClearActorSlot(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_AIReinitGlobal(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_AIReinit(AI_tdst_Node* node);
// The DBG handlers have no _C partner, so they exist for script nodes alone.
AI_tdst_Node* AI_EvalFunc_DBGMarkNext(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_DBGDrop3(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_DBGNone(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_DBGZeroVector(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_DBGDropText(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_DBGDrop4(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_DBGDrop1(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_DBGDropText3(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_DBGDrop4Keep(AI_tdst_Node* node);
