// The combat layout model (the actor models' object that places the actors
// fighting around up to two targets): the layout's variables, the procedures
// that keep the slots, counts, messages and the grid cell under each target,
// and the combat orders built, given and made room for around a target.
//
// Every procedure takes the layout owner first and works on its variables
// inside a procedure frame. Object references in the variables may hold the
// codes 1 and 2 of the two actor slots; they are resolved at each use.
#pragma once
#include "base/math/math.h"
#include "models/models.h"

struct AI_tdst_Message;
struct OBJ_tdst_GameObject;

constexpr i32 MATRIXLAYOUT_C_NbTargets = 2;
constexpr i32 MATRIXLAYOUT_C_NbLayouts = 1;
constexpr i32 MATRIXLAYOUT_C_NbSlots = 5;
constexpr i32 MATRIXLAYOUT_C_NbActors = 20;

// Byte positions in the owner's variable block (each array's header first).
constexpr u32 MATRIXLAYOUT_C_TargetCellCentre = 212;   // vector[2]: centre of the marked cell, (0,0,0) none
constexpr u32 MATRIXLAYOUT_C_TargetCellValue = 304;    // int[2]: cell value under the target; 32 outside
constexpr u32 MATRIXLAYOUT_C_SlotDirection = 448;      // vector[2][1][5]: slot direction from the target
constexpr u32 MATRIXLAYOUT_C_ExcludedActor = 812;      // object: left out of the near count
constexpr u32 MATRIXLAYOUT_C_Actors = 816;             // object[20]: registered actors
constexpr u32 MATRIXLAYOUT_C_Targets = 912;            // object[2]: the targets
constexpr u32 MATRIXLAYOUT_C_SlotCount = 924;          // int[2][1]: slots in use
constexpr u32 MATRIXLAYOUT_C_SlotActor = 968;          // object[2][1][5]: slot holders, 0 free
constexpr u32 MATRIXLAYOUT_C_OuterDistance = 1036;     // float[2][1]: 0.0 = layout not in use
constexpr u32 MATRIXLAYOUT_C_SlotUse = 1072;           // int[2][1][5]: use counters
constexpr u32 MATRIXLAYOUT_C_SlotValue = 1124;         // float[2][1][5]
constexpr u32 MATRIXLAYOUT_C_SlotState = 1452;         // int[2][1][5]
constexpr u32 MATRIXLAYOUT_C_SlotDistance = 1784;      // float[2][1]: slot distance from the target

extern const MOD_tdst_Model MATRIXLAYOUT_gst_Model;

// The layout's procedures.
void MatrixLayout_RemoveActor(OBJ_tdst_GameObject* owner, OBJ_tdst_GameObject* actor);
void MatrixLayout_GetTargetIndex(OBJ_tdst_GameObject* owner, OBJ_tdst_GameObject* target, i32* out);
void MatrixLayout_CountActorsNearTarget(OBJ_tdst_GameObject* owner, OBJ_tdst_GameObject* target, i32* out);
void MatrixLayout_ShowSlots(OBJ_tdst_GameObject* owner, i32 targetIndex, i32 layoutIndex, MATH_tdst_Vector* out);
void MatrixLayout_SendToSlotActors(OBJ_tdst_GameObject* owner, i32 targetIndex, const AI_tdst_Message* message);
void MatrixLayout_CountFreeSlotsForActor(OBJ_tdst_GameObject* owner, OBJ_tdst_GameObject* target,
                                         OBJ_tdst_GameObject* actor, i32* out);
void MatrixLayout_SetActorCellsBlocked(OBJ_tdst_GameObject* owner, i32 type, i32 block);
void MatrixLayout_CountSlotUse(OBJ_tdst_GameObject* owner, OBJ_tdst_GameObject* actor, OBJ_tdst_GameObject* target);
void MatrixLayout_UpdateTargetCell(OBJ_tdst_GameObject* owner, i32 targetIndex);
void MatrixLayout_NotifyActors(OBJ_tdst_GameObject* owner, i32 value, i32 mode, i32 typeMask);

// Combat orders: an order message (id 2048) built for an actor (the empty,
// all-zero message when refused), given to it, and the actors crowding a
// spot near a target told to step aside.
constexpr i32 ACTORMODELS_C_OrderId = 2048;
constexpr i32 ACTORMODELS_C_StepAsideId = 9345, ACTORMODELS_C_StepAsideType = 6235;
void ActorModels_GiveOrder(OBJ_tdst_GameObject* layout, OBJ_tdst_GameObject* actor, const AI_tdst_Message* order);
void ActorModels_BuildOrder(OBJ_tdst_GameObject* layout, OBJ_tdst_GameObject* actor, OBJ_tdst_GameObject* node,
                            i32 range, i32 kind, i32 searchMode, AI_tdst_Message* out);
void ActorModels_MakeRoom(OBJ_tdst_GameObject* layout, OBJ_tdst_GameObject* target, const MATH_tdst_Vector* position,
                          float radius, OBJ_tdst_GameObject* leaveAlone);
// The step-aside notice: id 9345, type 6235, the new position and the
// direction to face.
void ActorModels_SendStepAside(OBJ_tdst_GameObject* layout, OBJ_tdst_GameObject* actor,
                               const MATH_tdst_Vector* position, const MATH_tdst_Vector* direction);

// The actor list's alert value (non-zero: soldiers idle with the alert
// action).
void ActorList_GetValue(OBJ_tdst_GameObject* list, i32* out);
// Takes the actor out of its type's slots.
void ActorList_RemoveActor(OBJ_tdst_GameObject* list, i32 type, OBJ_tdst_GameObject* actor);
// Marks the actor's slot at the target with the flag and the time it was
// set (0 clears both).
void MatrixLayout_SetSlotFlag(OBJ_tdst_GameObject* list, OBJ_tdst_GameObject* actor, OBJ_tdst_GameObject* target,
                              i32 flag);
// Slots around the target held by actors other than the blocker and the
// actor (the words compared as stored); 0 for no layout target.
void MatrixLayout_CountSlotActors(OBJ_tdst_GameObject* list, i32* out, OBJ_tdst_GameObject* target,
                                  OBJ_tdst_GameObject* actor);
// The grid cell value under the target, 0 for no layout target.
void MatrixLayout_GetTargetState(OBJ_tdst_GameObject* list, i32* out, OBJ_tdst_GameObject* target);
// 1 when the cell under the target is restricted (both bits 0x18, or 16).
void MatrixLayout_IsTargetClosed(OBJ_tdst_GameObject* list, i32* out, OBJ_tdst_GameObject* target);
// Always 0.
void MatrixLayout_IsTargetLocked(OBJ_tdst_GameObject* list, i32* out, OBJ_tdst_GameObject* target);

// The combat hub ends the hero's combat when a request to end it was made
// while in combat; out = 1 only on the call that ended it.
void ActorList_ApplyHeroCombatEnd(OBJ_tdst_GameObject* manager, i32* out);

// The number of enemies engaged in combat.
void ActorList_GetEngagedCount(OBJ_tdst_GameObject* list, i32* out);
// Non-zero while the actor list runs the hero's fast-forward.
void ActorList_fn_GetFastForward(OBJ_tdst_GameObject* list, i32* out);

// The soldiers' attack turns and time stamps kept by the actor list.
// 1 when the target is in the layout and 2 s have passed since its stamp.
void ActorList_IsTargetRested(OBJ_tdst_GameObject* list, i32* out, OBJ_tdst_GameObject* target);
// 1 when the actor holds the attack turn on the target (and takes it).
void ActorList_TakeAttackTurn(OBJ_tdst_GameObject* list, i32* out, OBJ_tdst_GameObject* actor,
                              OBJ_tdst_GameObject* target);
void ActorList_fn_StampTarget(OBJ_tdst_GameObject* list, OBJ_tdst_GameObject* target);
void ActorList_fn_SetAttackDelay(OBJ_tdst_GameObject* list, OBJ_tdst_GameObject* target, float seconds);
void ActorList_fn_StampNearTarget(OBJ_tdst_GameObject* list, OBJ_tdst_GameObject* target,
                                  const MATH_tdst_Vector* position);
void ActorList_NoteHeroEngaged(OBJ_tdst_GameObject* list, OBJ_tdst_GameObject* target);
void ActorList_fn_SetTime(OBJ_tdst_GameObject* list, OBJ_tdst_GameObject* ignored, i32 dataType, i32 value);
// 1 while this frame's path-search turn is free.
void ActorList_IsPathTurnFree(OBJ_tdst_GameObject* list, i32* out);
