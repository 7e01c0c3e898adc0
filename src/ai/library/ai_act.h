// Actions of animated objects for scripts: set and query the playing
// action and item, measure actions and exchange the actions of kits.
#pragma once
#include "platform/types.h"

// Forward declarations are enough here, since both types are used through pointers alone.
struct AI_tdst_Node;
struct OBJ_tdst_GameObject;

// The functions ending in _C accept a null object or one without animation. Queries then give 0,
// or 0xFFFF where an action number is asked for, and commands change nothing.
i32 AI_EvalFunc_ACTGetAction_C(OBJ_tdst_GameObject* object);
void AI_EvalFunc_ACTSetAction_C(OBJ_tdst_GameObject* object, i32 action);
i32 AI_EvalFunc_ACTGetItemFlags_C(OBJ_tdst_GameObject* object);
// Gives the flag bits that lie in the mask, so test for nonzero rather than for 1.
i32 AI_EvalFunc_ACTTestItemFlags_C(OBJ_tdst_GameObject* object, i32 mask);
i32 AI_EvalFunc_ACTIsActionFinished_C(OBJ_tdst_GameObject* object);
i32 AI_EvalFunc_ACTIsInTransition_C(OBJ_tdst_GameObject* object);
i32 AI_EvalFunc_ACTGetActionItem_C(OBJ_tdst_GameObject* object);
i32 AI_EvalFunc_ACTGetNextAction_C(OBJ_tdst_GameObject* object);
// Both ends of the range are included, and it is cut to the smaller kit. Empty source slots are
// skipped.
void AI_EvalFunc_ACTCopyActions_C(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* source, i32 first, i32 last);
void AI_EvalFunc_ACTRestoreInitActions_C(OBJ_tdst_GameObject* object);
// While the world is updating, the frequency is kept as a whole number in one byte, so use 0 to
// 255 there.
void AI_SetActionWithFrequency(OBJ_tdst_GameObject* object, i32 action, float frequency);
i32 AI_EvalFunc_ACTGetNextItemFlags_C(OBJ_tdst_GameObject* object);
i32 AI_EvalFunc_ACTTestNextItemFlags_C(OBJ_tdst_GameObject* object, i32 mask);
i32 AI_EvalFunc_ACTHasActionKit_C(OBJ_tdst_GameObject* object);
// In seconds, with the repeats of each item counted.
float AI_EvalFunc_ACTGetActionDuration_C(OBJ_tdst_GameObject* object, i32 action);
// In seconds for a single pass; an item number outside the action gives 0.
float AI_EvalFunc_ACTGetItemDuration_C(OBJ_tdst_GameObject* object, i32 action, i32 item);
void AI_EvalFunc_ACTSetActionWithTransition_C(OBJ_tdst_GameObject* object, i32 action, u16 transitionAction,
                                              u8 transitionFlags, u8 blend);
i32 AI_EvalFunc_ACTGetItemCount_C(OBJ_tdst_GameObject* object, i32 action);
// The action that the pending transition leads to.
i32 AI_EvalFunc_ACTGetTransitionAction_C(OBJ_tdst_GameObject* object);
// Works by slot index: what the source fills is emptied in the object, in its saved list too.
void AI_EvalFunc_ACTRemoveKitActions_C(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* source);
// Changes the saved list along with the slots, so a restore does not undo it.
void AI_EvalFunc_ACTReplaceKitActions_C(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* source);
// Nonzero bWithEmpty makes empty source slots empty the object's slots as well.
void AI_CopyKitActions(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* source, i32 first, i32 last,
                       i32 bWithEmpty);

// Script handlers, in the form that a table row's pfn_Eval holds. Each takes its arguments and the
// applied object from the interpreter's stack and returns the next node.
AI_tdst_Node* AI_EvalFunc_ACTGetAction(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_ACTSetAction(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_ACTGetItemFlags(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_ACTTestItemFlags(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_ACTIsActionFinished(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_ACTIsInTransition(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_ACTGetActionItem(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_ACTGetNextAction(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_ACTCopyActions(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_ACTCopyActionsWithEmpty(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_ACTRestoreInitActions(AI_tdst_Node* node);
// Has no plain counterpart here, unlike most of the handlers. The frame is kept as 16 bits.
AI_tdst_Node* AI_EvalFunc_ACTSetActionAtFrame(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_ACTSetActionWithFrequency(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_ACTGetNextItemFlags(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_ACTTestNextItemFlags(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_ACTHasActionKit(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_ACTGetActionDuration(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_ACTGetItemDuration(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_ACTSetActionWithTransition(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_ACTGetItemCount(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_ACTRemoveKitActions(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_ACTReplaceKitActions(AI_tdst_Node* node);
