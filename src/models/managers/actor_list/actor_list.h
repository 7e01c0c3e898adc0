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
#include "models/runtime/models.h"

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
// The slot layout's own variables.
constexpr u32 MATRIXLAYOUT_C_EngageTime = 168;         // float[2]: first slot assignment per target, 0 none
constexpr u32 MATRIXLAYOUT_C_SlotTime = 368;           // float[2][1][5]: last assignment or refresh
constexpr u32 MATRIXLAYOUT_C_BaseDepth = 440;          // float[1]: depth of a new target's layout
constexpr u32 MATRIXLAYOUT_C_SlotPoint = 592;          // object[2][4]: slot point objects
constexpr u32 MATRIXLAYOUT_C_Phase = 632;              // float[2][1]: rotation, radians in [0, 2 pi)
constexpr u32 MATRIXLAYOUT_C_RayHit = 700;             // int[2][5][2]: probe ray hits (target, slot, ray)
constexpr u32 MATRIXLAYOUT_C_ChosenSlotPos = 792;      // vector: the point of the slot taken last
constexpr u32 MATRIXLAYOUT_C_LayoutDebug = 808;        // int: debug display switch
constexpr u32 MATRIXLAYOUT_C_SlotsPerLayout = 904;     // int: slots of each layout
constexpr u32 MATRIXLAYOUT_C_ChosenSlotPos2 = 940;     // vector: copy of the point
constexpr u32 MATRIXLAYOUT_C_ChosenSlot = 952;         // int: the slot taken last
constexpr u32 MATRIXLAYOUT_C_NextSlot = 1020;          // int: the slot after it
constexpr u32 MATRIXLAYOUT_C_SlotFraction = 1028;      // float: the actor's place in its slot's segment, 0..1
constexpr u32 MATRIXLAYOUT_C_TurnRate = 1052;          // float[2][1]: turns per second
constexpr u32 MATRIXLAYOUT_C_RadialOffset = 1176;      // float: nearer the target than the slot, in half depths
constexpr u32 MATRIXLAYOUT_C_ChosenLayout = 1180;      // int: layout of the slot taken last, -1 none
constexpr u32 MATRIXLAYOUT_C_SlotAngleOffset = 1192;   // float: angle past the segment's start, minus 0.5
constexpr u32 MATRIXLAYOUT_C_RayNormal = 1200;         // vector[2][5][2]: probe ray normals
constexpr u32 MATRIXLAYOUT_C_BaseRadius = 1508;        // float[1]: radius of a new target's layout
constexpr u32 MATRIXLAYOUT_C_RayPoint = 1516;          // vector[2][5][2]: probe ray hit points
constexpr u32 MATRIXLAYOUT_C_RayTurn = 1768;           // int: 0..15, the frame's probe ray
// Slot points per layout (the point table's room).
constexpr i32 MATRIXLAYOUT_C_NbSlotPoints = 4;

extern const MOD_tdst_Model MATRIXLAYOUT_gst_Model;

// The layout's procedures.
void MatrixLayout_RemoveActor(OBJ_tdst_GameObject* owner, OBJ_tdst_GameObject* actor);
void MatrixLayout_GetTargetIndex(OBJ_tdst_GameObject* owner, OBJ_tdst_GameObject* target, i32* out);
void MatrixLayout_CountActorsNearTarget(OBJ_tdst_GameObject* owner, OBJ_tdst_GameObject* target, i32* out);
void MatrixLayout_ShowSlots(OBJ_tdst_GameObject* owner, i32 targetIndex, i32 layoutIndex, MATH_tdst_Vector* out);
// One slot of the layout handed to the (empty) debug display in the colour:
// mode 0 with the segment to the outer distance, mode 1 with a marker at
// half of it.
void MatrixLayout_GetSlotPosition(OBJ_tdst_GameObject* owner, i32 targetIndex, i32 layoutIndex, i32 slot, u32 colour,
                                  i32 mode);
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

// The slot layout around the two targets. A target gets an entry and its
// layout (the index, -1 when both entries are taken); its removal tells
// its slot actors (message id 2, type 557) and frees the entry.
void MatrixLayout_AddTarget(OBJ_tdst_GameObject* list, i32* out, OBJ_tdst_GameObject* target);
void MatrixLayout_RemoveTarget(OBJ_tdst_GameObject* list, OBJ_tdst_GameObject* target);
// Places and probes the n slots of layout `layout` of target `targetIndex`
// (radius, depth, phase), blocking the ones that cannot be used, freeing
// the usable ones 10 s after their last assignment.
void MatrixLayout_BuildLayout(OBJ_tdst_GameObject* list, i32 targetIndex, i32 layout, i32 n, float radius,
                              float depth, float phase);
// Gives the actor a slot around the target (its own for 5 s) and writes
// the outputs the flags ask for: 0x01/0x02 the slot's point, 0x04 the slot
// and the next, 0x08 the fraction and radial offset, 0x10 the layout (-1
// for none), 0x20 the angle offset.
void MatrixLayout_TakeSlot(OBJ_tdst_GameObject* list, OBJ_tdst_GameObject* target, OBJ_tdst_GameObject* actor,
                           i32 flags);
// 1 when an attacker may engage the target now.
void MatrixLayout_CanEngage(OBJ_tdst_GameObject* list, i32* out, OBJ_tdst_GameObject* target);
// Frees the actor's slots around the target.
void MatrixLayout_RemoveActorFromTarget(OBJ_tdst_GameObject* list, OBJ_tdst_GameObject* target,
                                        OBJ_tdst_GameObject* actor);
// The layout to take a slot of: 0 when layout 0 of the target has room or
// holds the actor, else -1.
void MatrixLayout_GetBestLayoutFromActor(OBJ_tdst_GameObject* list, i32* out, i32 targetIndex,
                                         OBJ_tdst_GameObject* actor);
// The frame (of the 16 turns) on which a probe ray of a slot is cast.
void MatrixLayout_RayId(OBJ_tdst_GameObject* list, i32* out, i32 targetIndex, i32 slot, i32 ray);
// 1 when every slot in use of the layout is held by another actor.
void LayoutMatrix_IsFull(OBJ_tdst_GameObject* list, i32* out, i32 targetIndex, i32 layout,
                         OBJ_tdst_GameObject* actor);
// Moves the slot point toward the centre onto a walkable grid cell; 1 when
// it stands on one.
void MatrixLayout_FitSlotPoint(OBJ_tdst_GameObject* list, i32* out, const MATH_tdst_Vector* centre,
                               OBJ_tdst_GameObject* point);
// The actor's priority as a target.
void GetActorPriority(OBJ_tdst_GameObject* object, i32* out, OBJ_tdst_GameObject* actor);

// The combat hub (the actor list): registry, combat state and music,
// bookkeeping, order messages, the attack layout's tokens, permission,
// selection, placement and wave attacks. Target and actor arguments may be
// the codes 1 and 2 of the actor slots.
// Registration of an actor of type 1 (attacker) or 2 (target): out 1 when
// registered or already there (ActorList_AddActor, with the actor models).
void ActorList_RemoveActor(OBJ_tdst_GameObject* list, i32 type, OBJ_tdst_GameObject* actor);
// 1 exactly while the combat music is on.
void ActorList_GetValue(OBJ_tdst_GameObject* list, i32* out);
void ActorList_AddFighter(OBJ_tdst_GameObject* list, OBJ_tdst_GameObject* actor);
void ActorList_RemoveFighter(OBJ_tdst_GameObject* list, OBJ_tdst_GameObject* actor);
void ActorList_IsAnyAttackerFighting(OBJ_tdst_GameObject* list, i32* out);
void ActorList_StartCombat(OBJ_tdst_GameObject* list);
void ActorList_EndCombat(OBJ_tdst_GameObject* list);
void ActorList_RequestCombatEnd(OBJ_tdst_GameObject* list);
void ActorList_ApplyCombatEnd(OBJ_tdst_GameObject* list);
void ActorList_RequestHeroCombatEnd(OBJ_tdst_GameObject* list);
// Ends the combat when the hero asked for it while in combat; out = 1 only
// on the call that ended it.
void ActorList_ApplyHeroCombatEnd(OBJ_tdst_GameObject* manager, i32* out);
void ActorList_UpdateCombatMusic(OBJ_tdst_GameObject* list);
void ActorList_AddLiveActors(OBJ_tdst_GameObject* list, i32 n);
void ActorList_RemoveLiveActors(OBJ_tdst_GameObject* list, i32 n);
void ActorList_SetByFlag(OBJ_tdst_GameObject* list, OBJ_tdst_GameObject* ignored, i32 flags, i32 value);
void ActorList_MarkTargetTime(OBJ_tdst_GameObject* list, OBJ_tdst_GameObject* target);
// 1 when the target is a layout target and 2 s have passed since its mark.
void ActorList_TargetTimeElapsed(OBJ_tdst_GameObject* list, i32* out, OBJ_tdst_GameObject* target);
void ActorList_CountAttack(OBJ_tdst_GameObject* list, OBJ_tdst_GameObject* target);
void ActorList_HasAttackedTarget(OBJ_tdst_GameObject* list, i32* out, OBJ_tdst_GameObject* target);
void ActorList_ResetAttackCounts(OBJ_tdst_GameObject* list);
void ActorList_NoteHeroTime(OBJ_tdst_GameObject* list, OBJ_tdst_GameObject* actor);
void ActorList_ResetHeroTimes(OBJ_tdst_GameObject* list);
void ActorList_CountEvent(OBJ_tdst_GameObject* list);
void ActorList_GetEventCount(OBJ_tdst_GameObject* list, i32* out);
void ActorList_SignalFrame(OBJ_tdst_GameObject* list);
void ActorList_SetEngagement(OBJ_tdst_GameObject* list, OBJ_tdst_GameObject* actor, i32 flag);
void ActorList_GetEngaged(OBJ_tdst_GameObject* list, i32* out);
void ActorList_GetEngageDistance(OBJ_tdst_GameObject* list, float* out);
void ActorList_GetSettingA(OBJ_tdst_GameObject* list, i32* out);
void ActorList_GetSettingB(OBJ_tdst_GameObject* list, i32* out);
void ActorList_GetSettingC(OBJ_tdst_GameObject* list, i32* out);
void ActorList_GetOffsetA(OBJ_tdst_GameObject* list, MATH_tdst_Vector* out);
void ActorList_GetOffsetB(OBJ_tdst_GameObject* list, MATH_tdst_Vector* out);
void ActorList_UpdateTargetCountdowns(OBJ_tdst_GameObject* list);
void ActorList_EndFrame(OBJ_tdst_GameObject* list);
// Order messages (id 2048; float 1 the time they were made).
void ActorList_MakeOrderPosition(OBJ_tdst_GameObject* list, AI_tdst_Message* out, const MATH_tdst_Vector* v1,
                                 const MATH_tdst_Vector* v2, OBJ_tdst_GameObject* object);
void ActorList_MakeOrderObject(OBJ_tdst_GameObject* list, AI_tdst_Message* out, OBJ_tdst_GameObject* object);
void ActorList_MakeOrderTarget(OBJ_tdst_GameObject* list, AI_tdst_Message* out, OBJ_tdst_GameObject* object);
void ActorList_MakeOrderPlain(OBJ_tdst_GameObject* list, AI_tdst_Message* out);
// The combat orders naming a target that a soldier gives: type 2 (the same
// as the object order) and type 3 (the same as the target order).
void ActorList_BuildOrderMessage2(OBJ_tdst_GameObject* list, AI_tdst_Message* out, OBJ_tdst_GameObject* target);
void ActorList_BuildOrderMessage3(OBJ_tdst_GameObject* list, AI_tdst_Message* out, OBJ_tdst_GameObject* target);
void ActorList_SendVectorMessage(OBJ_tdst_GameObject* list, OBJ_tdst_GameObject* receiver,
                                 const MATH_tdst_Vector* v1, const MATH_tdst_Vector* v2);
// Table routines of the hub.
int ActorList_Init();
int ActorList_Start();
int ActorList_HandleMessages();
int ActorList_Update();
int ActorList_RegisterReflex();
int ActorList_OnRemoved();
int ActorList_Resync();

// The attack layout.
void MatrixLayout_IsLayoutComplete(OBJ_tdst_GameObject* list, i32* out, i32 targetIndex, i32 layout);
void MatrixLayout_GetNearestOtherDistance(OBJ_tdst_GameObject* list, float* out, i32 targetIndex,
                                          OBJ_tdst_GameObject* actor);
void MatrixLayout_GetFlatIndex(OBJ_tdst_GameObject* list, i32* out, i32 targetIndex, i32 layout, i32 slot);
void ActorList_GetCrowdRatio(OBJ_tdst_GameObject* list, float* out, OBJ_tdst_GameObject* target, i32 action);
void ActorList_TakeToken(OBJ_tdst_GameObject* list, OBJ_tdst_GameObject* target, float seconds);
void ActorList_BlockTokens(OBJ_tdst_GameObject* list, OBJ_tdst_GameObject* target, float seconds);
// 1 to at most one attacking slot holder per call, only while a token is
// free.
void ActorList_GrantAttack(OBJ_tdst_GameObject* list, i32* out, OBJ_tdst_GameObject* actor,
                           OBJ_tdst_GameObject* target);
void ActorList_SetSlotAttacking(OBJ_tdst_GameObject* list, OBJ_tdst_GameObject* actor, OBJ_tdst_GameObject* target);
void ActorList_UpdateTokenDuration(OBJ_tdst_GameObject* list);
void ActorList_UpdateTokens(OBJ_tdst_GameObject* list);
void ActorList_ShuffleSlotPriorities(OBJ_tdst_GameObject* list);
void ActorList_FreeStaleSlots(OBJ_tdst_GameObject* list);
// The layout pass over the served targets (rotation, slots, leases).
void ActorList_UpdateLayouts(OBJ_tdst_GameObject* list, i32 served);
void ActorList_ChooseTarget(OBJ_tdst_GameObject* list, OBJ_tdst_GameObject** out, OBJ_tdst_GameObject* current,
                            OBJ_tdst_GameObject* proposed);
void ActorList_FindNearestActor(OBJ_tdst_GameObject* list, OBJ_tdst_GameObject** out, OBJ_tdst_GameObject* from,
                                i32 which, float range);
void ActorList_FindWaveLeader(OBJ_tdst_GameObject* list, i32* out);
void ActorList_SelectTarget(OBJ_tdst_GameObject* list, OBJ_tdst_GameObject** out, i32 mode, OBJ_tdst_GameObject* asking,
                            const MATH_tdst_Vector* point, const MATH_tdst_Vector* direction, float angle,
                            float minHeight, float maxHeight, i32 flags);
// 1 when the actor was moved onto a cell other than 32.
void ActorList_PlaceActorNear(OBJ_tdst_GameObject* list, i32* out, const MATH_tdst_Vector* point,
                              OBJ_tdst_GameObject* actor);
void ActorList_ResetWave(OBJ_tdst_GameObject* list);
void ActorList_UpdateWaveAttack(OBJ_tdst_GameObject* list);

// When the actor is one of the layout's two targets, the actor list's
// switch takes the value; out 0.
void ActorList_SetHeroLayoutSwitch(OBJ_tdst_GameObject* list, i32* out, OBJ_tdst_GameObject* actor, i32 value);
// List 1: every attacker is sent {id 2, type, value}; any other list is
// only reported.
void ActorList_SendToAttackers(OBJ_tdst_GameObject* list, i32 value, i32 which, i32 type);
// The actor's attack at the target is over: its slot there is no longer
// attacking and its attack time is cleared.
void ActorList_fn_MarkAttackDone(OBJ_tdst_GameObject* list, OBJ_tdst_GameObject* actor, OBJ_tdst_GameObject* target);
// Stores the fast-forward switch; 0 turns the slow motion off for the
// soldiers of the first occupied ring around each target.
void ActorList_fn_SetFastForward(OBJ_tdst_GameObject* list, i32 value);
// 1 when the hero stands within 15 units of the point.
void ActorList_IsHeroNear(OBJ_tdst_GameObject* list, i32* out, const MATH_tdst_Vector* position);
