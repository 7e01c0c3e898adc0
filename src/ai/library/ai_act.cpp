/*
 * Lets scripts start, query and time the actions of animated objects, and exchange actions between
 * their kits. Most operations exist twice: a plain function ending in _C, and a script handler
 * that takes its arguments from the interpreter's stack, calls the plain function, pushes a result
 * if there is one and returns the next node. Arguments come off last first, with the applied
 * object after them, so the order of the takes is part of each handler's contract. The object's
 * animation and kit are found through AnimOf and KitOf, and a null from them turns a query into a
 * neutral value and a command into no change. Kit slots hold counted references, which Store keeps
 * in balance.
 */
#include "ai/library/ai_act.h"

#include "ai/library/ai_frame.h"
#include "engine/act/act.h"
#include "engine/ani/ani.h"
#include "engine/eve/eve.h"
#include "engine/obj/obj.h"

using namespace ailib;

namespace {

// Scripts receive this as 65535, not as -1.
constexpr i32 kNoAction = 0xFFFF;

// The identity flag is tested before the animation part is asked for. Callers must still handle
// null.
ANI_tdst_Anim* AnimOf(OBJ_tdst_GameObject* o) {
  if (!o || !(o->ul_IdentityFlags & OBJ_C_IdentityFlag_Anims)) return nullptr;
  return OBJ_pst_GetAnim(o);
}

// Null both for an object without animation and for an animation without a kit.
ACT_tdst_ActionKit* KitOf(OBJ_tdst_GameObject* o) {
  ANI_tdst_Anim* a = AnimOf(o);
  return a ? a->pst_ActionKit.get() : nullptr;
}

// Gives the slots themselves, so that callers can write to them. The index check is left to the
// caller.
P32<ACT_tdst_Action>* Slots(ACT_tdst_ActionKit* kit) { return kit->apst_Actions; }

// Action index of the kit, or null when out of the kit or empty.
ACT_tdst_Action* ActionAt(OBJ_tdst_GameObject* o, i32 index) {
  ACT_tdst_ActionKit* kit = KitOf(o);
  // The sign is tested before the cast to unsigned. In a kit of 10 actions, index 9 is the last
  // that passes.
  if (!kit || index < 0 || static_cast<u32>(index) >= kit->uw_NbActions) return nullptr;
  return Slots(kit)[index].get();
}

// The current item of the playing action, or null.
ACT_tdst_ActionItem* CurrentItem(OBJ_tdst_GameObject* o) {
  ANI_tdst_Anim* a = AnimOf(o);
  if (!a || !a->pst_CurrentAction) return nullptr;
  ACT_tdst_Action* act = a->pst_CurrentAction.get();
  // Guards the item array when the item number is not below the action's count, as with an action
  // that has no items.
  if (a->uc_CurrentItem >= act->uc_NbItems) return nullptr;
  return &act->ast_Items[a->uc_CurrentItem];
}

float ItemSeconds(const ACT_tdst_ActionItem& item) {
  // Avoids a division by zero: an item with no frequency counts as taking no time.
  if (item.f_Frequency == 0.0f) return 0.0f;
  // Frames of track 0 of the item's first animation over frames per second: 60 frames at frequency
  // 30 last 2 seconds.
  return static_cast<float>(EVE_GetTrackFrameCount(item.apst_Anims[0].get(), 0)) / item.f_Frequency;
}

// Stores action (a reference added) in slot, releasing what it held.
void Store(P32<ACT_tdst_Action>* slot, ACT_tdst_Action* action) {
  // The slot's old reference is given up before the slot is overwritten, or its count would never
  // come down.
  if (*slot) ACT_FreeAction(slot, 0);
  *slot = action;
  // A null action just empties the slot, so there is no reference to count.
  if (action) ACT_ActionAddRef(action);
}

}  // namespace

i32 AI_EvalFunc_ACTGetAction_C(OBJ_tdst_GameObject* object) {
  ANI_tdst_Anim* a = AnimOf(object);
  return a ? a->uw_CurrentAction : kNoAction;
}

void AI_EvalFunc_ACTSetAction_C(OBJ_tdst_GameObject* object, i32 action) {
  ANI_tdst_Anim* a = AnimOf(object);
  if (!a) return;
  ACT_SetAction(object, action, 0, nullptr);
  // Cleared after the switch, so a start frame left by ACTSetActionAtFrame does not stay with the
  // new action.
  a->uw_StartFrame = 0;
}

i32 AI_EvalFunc_ACTGetItemFlags_C(OBJ_tdst_GameObject* object) {
  const ACT_tdst_ActionItem* item = CurrentItem(object);
  return item ? item->uc_CustomFlags : 0;
}

// Gives the matching bits, not 0 or 1: flags 6 with mask 4 give 4.
i32 AI_EvalFunc_ACTTestItemFlags_C(OBJ_tdst_GameObject* object, i32 mask) {
  return mask & AI_EvalFunc_ACTGetItemFlags_C(object);
}

// Looks at layer 0 alone. An object without that layer counts as not finished.
i32 AI_EvalFunc_ACTIsActionFinished_C(OBJ_tdst_GameObject* object) {
  ANI_tdst_Anim* a = AnimOf(object);
  ANI_tdst_Layer* l0 = a ? ANI_pst_GetLayer(a, 0) : nullptr;
  return l0 && (l0->uw_Flags & ANI_C_Layer_Finished) ? 1 : 0;
}

i32 AI_EvalFunc_ACTIsInTransition_C(OBJ_tdst_GameObject* object) {
  ANI_tdst_Anim* a = AnimOf(object);
  // 0xFFFF in the transition's action marks that no transition is set.
  return a && a->st_Transition.uw_Action != 0xFFFF ? 1 : 0;
}

i32 AI_EvalFunc_ACTGetTransitionAction_C(OBJ_tdst_GameObject* object) {
  ANI_tdst_Anim* a = AnimOf(object);
  // The result is the target action, not the transition's own action, and it is given just while a
  // transition is set.
  return a && a->st_Transition.uw_Action != 0xFFFF ? a->uw_TargetAction : kNoAction;
}

i32 AI_EvalFunc_ACTGetActionItem_C(OBJ_tdst_GameObject* object) {
  ANI_tdst_Anim* a = AnimOf(object);
  // 0 is also the number of the first item, so this value does not show whether the object is
  // animated.
  return a ? a->uc_CurrentItem : 0;
}

// Unlike AI_EvalFunc_ACTGetTransitionAction_C, gives the target action whether or not a transition
// is set.
i32 AI_EvalFunc_ACTGetNextAction_C(OBJ_tdst_GameObject* object) {
  ANI_tdst_Anim* a = AnimOf(object);
  return a ? a->uw_TargetAction : kNoAction;
}

// Copies slots first to last, both included, between equal indices of two kits. The actions are
// shared by reference, not duplicated.
void AI_CopyKitActions(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* source, i32 first, i32 last,
                       i32 bWithEmpty) {
  ACT_tdst_ActionKit* k = KitOf(object);
  ACT_tdst_ActionKit* s = KitOf(source);
  if (!k || !s) return;
  // Must come before the first slot changes. It also runs for an empty range, because the range is
  // tested after it.
  ACT_ActionSaveInit(k);
  if (last < first) return;
  // The range is cut to what both kits have: first -2 and last 50 with kits of 20 and 12 actions
  // give slots 0 to 11. The signed 64-bit type lets an empty kit give an end of -1, so the loop
  // does not run.
  const i64 from = first < 0 ? 0 : first;
  i64 to = last;
  if (to >= k->uw_NbActions) to = static_cast<i64>(k->uw_NbActions) - 1;
  if (to >= s->uw_NbActions) to = static_cast<i64>(s->uw_NbActions) - 1;
  for (i64 i = from; i <= to; ++i) {
    ACT_tdst_Action* a = Slots(s)[i].get();
    // An empty source slot leaves the destination alone unless bWithEmpty is set, in which case it
    // empties the destination too.
    if (a || bWithEmpty) Store(&Slots(k)[i], a);
  }
}

void AI_EvalFunc_ACTCopyActions_C(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* source, i32 first, i32 last) {
  AI_CopyKitActions(object, source, first, last, 0);
}

void AI_EvalFunc_ACTRestoreInitActions_C(OBJ_tdst_GameObject* object) {
  // The kit is the one that AI_CopyKitActions passed to ACT_ActionSaveInit before changing it.
  if (ACT_tdst_ActionKit* k = KitOf(object)) ACT_ActionRestoreInit(k, 0);
}

void AI_SetActionWithFrequency(OBJ_tdst_GameObject* object, i32 action, float frequency) {
  ANI_tdst_Anim* a = AnimOf(object);
  if (!a) return;
  ACT_SetAction(object, action, 1, nullptr);
  // During a world update the frequency is parked in a byte instead of being set on the layer. The
  // fraction is lost and the value wraps at 256: 29.97 becomes 29, and 300 becomes 44.
  if (EVE_gb_WorldUpdate) {
    a->uc_PendingFrequency = static_cast<u8>(static_cast<i32>(frequency));
    return;
  }
  // Outside the update the full float goes straight to layer 0, after ACT_SetAction has switched
  // the action.
  if (ANI_tdst_Layer* l0 = ANI_pst_GetLayer(a, 0)) ANI_SetBlendFrequency(&l0->st_Blend, frequency);
}

// Reads the same current item as AI_EvalFunc_ACTGetItemFlags_C, but its uw_CustomFlags field
// instead of uc_CustomFlags.
i32 AI_EvalFunc_ACTGetNextItemFlags_C(OBJ_tdst_GameObject* object) {
  const ACT_tdst_ActionItem* item = CurrentItem(object);
  return item ? item->uw_CustomFlags : 0;
}

i32 AI_EvalFunc_ACTTestNextItemFlags_C(OBJ_tdst_GameObject* object, i32 mask) {
  return mask & AI_EvalFunc_ACTGetNextItemFlags_C(object);
}

i32 AI_EvalFunc_ACTHasActionKit_C(OBJ_tdst_GameObject* object) {
  // Asks for a body as well, which AnimOf in this file does not test.
  if (!object || !(object->ul_IdentityFlags & OBJ_C_IdentityFlag_Anims) || !object->pst_Body) return 0;
  return KitOf(object) ? 1 : 0;
}

float AI_EvalFunc_ACTGetActionDuration_C(OBJ_tdst_GameObject* object, i32 action) {
  const ACT_tdst_Action* act = ActionAt(object, action);
  float sum = 0.0f;
  if (!act) return sum;
  // Each item counts as often as it repeats: 2 seconds once and 0.5 seconds three times give 3.5.
  // An item with frequency 0 or repeat 0 adds nothing.
  for (u32 i = 0; i < act->uc_NbItems; ++i) sum += ItemSeconds(act->ast_Items[i]) * act->ast_Items[i].uc_Repeat;
  return sum;
}

float AI_EvalFunc_ACTGetItemDuration_C(OBJ_tdst_GameObject* object, i32 action, i32 item) {
  const ACT_tdst_Action* act = ActionAt(object, action);
  if (!act || item < 0 || item >= act->uc_NbItems) return 0.0f;
  // One pass of the item, without its repeat count.
  return ItemSeconds(act->ast_Items[item]);
}

void AI_EvalFunc_ACTSetActionWithTransition_C(OBJ_tdst_GameObject* object, i32 action, u16 transitionAction,
                                              u8 transitionFlags, u8 blend) {
  ANI_tdst_Anim* a = AnimOf(object);
  if (!a) return;
  // Lives on this function's stack, so the pointer given to ACT_SetAction is good just for the
  // duration of the call.
  ACT_tdst_Transition t{transitionAction, transitionFlags, blend};
  ACT_SetAction(object, action, 0, &t);
  a->uw_StartFrame = 0;
}

i32 AI_EvalFunc_ACTGetItemCount_C(OBJ_tdst_GameObject* object, i32 action) {
  const ACT_tdst_Action* act = ActionAt(object, action);
  return act ? act->uc_NbItems : 0;
}

// Empties each slot of the object's kit whose index is filled in the source kit. The two actions
// need not be the same one; the source kit serves as a list of indices.
void AI_EvalFunc_ACTRemoveKitActions_C(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* source) {
  ACT_tdst_ActionKit* k = KitOf(object);
  ACT_tdst_ActionKit* s = KitOf(source);
  if (!k || !s) return;
  for (u32 i = 0; i < s->uw_NbActions && i < k->uw_NbActions; ++i) {
    if (!Slots(s)[i]) continue;
    if (Slots(k)[i]) ACT_FreeAction(&Slots(k)[i], 0);
    Slots(k)[i] = nullptr;
    // The saved list holds references of its own. Clearing it too keeps the removed action from
    // staying there for a later restore.
    if (k->dpst_InitActions) {
      P32<ACT_tdst_Action>& saved = k->dpst_InitActions.get()[i];
      if (saved) ACT_FreeAction(&saved, 0);
      saved = nullptr;
    }
  }
}

// Fills the object's slots from the source wherever the source has an action, and leaves the
// others as they are. Unlike AI_CopyKitActions, it does not call ACT_ActionSaveInit.
void AI_EvalFunc_ACTReplaceKitActions_C(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* source) {
  ACT_tdst_ActionKit* k = KitOf(object);
  ACT_tdst_ActionKit* s = KitOf(source);
  if (!k || !s) return;
  for (u32 i = 0; i < s->uw_NbActions && i < k->uw_NbActions; ++i) {
    ACT_tdst_Action* a = Slots(s)[i].get();
    if (!a) continue;
    Store(&Slots(k)[i], a);
    // The saved list takes the new action as well, with a second reference, so the replacement
    // becomes part of the saved state.
    if (k->dpst_InitActions) Store(&k->dpst_InitActions.get()[i], a);
  }
}

// Builds the handler signature that the dispatch tables expect. H(ACTGetAction) defines
// AI_EvalFunc_ACTGetAction, next to the plain AI_EvalFunc_ACTGetAction_C.
#define H(name) AI_tdst_Node* AI_EvalFunc_##name(AI_tdst_Node* node)

H(ACTGetAction) {
  AI_PushInt(AI_EvalFunc_ACTGetAction_C(TakeApplied()));
  return Next(node);
}
H(ACTSetAction) {
  // Taken in a statement of its own, because C++ does not fix the order in which call arguments
  // are evaluated and the stack order must hold.
  const i32 action = AI_TakeInt();
  AI_EvalFunc_ACTSetAction_C(TakeApplied(), action);
  return Next(node);
}
H(ACTGetItemFlags) {
  AI_PushInt(AI_EvalFunc_ACTGetItemFlags_C(TakeApplied()));
  return Next(node);
}
H(ACTTestItemFlags) {
  const i32 mask = AI_TakeInt();
  AI_PushInt(AI_EvalFunc_ACTTestItemFlags_C(TakeApplied(), mask));
  return Next(node);
}
H(ACTIsActionFinished) {
  AI_PushInt(AI_EvalFunc_ACTIsActionFinished_C(TakeApplied()));
  return Next(node);
}
H(ACTIsInTransition) {
  AI_PushInt(AI_EvalFunc_ACTIsInTransition_C(TakeApplied()));
  return Next(node);
}
H(ACTGetActionItem) {
  AI_PushInt(AI_EvalFunc_ACTGetActionItem_C(TakeApplied()));
  return Next(node);
}
H(ACTGetNextAction) {
  AI_PushInt(AI_EvalFunc_ACTGetNextAction_C(TakeApplied()));
  return Next(node);
}
H(ACTCopyActions) {
  // The script's order is source, first, last, so they come off in reverse.
  const i32 last = AI_TakeInt();
  const i32 first = AI_TakeInt();
  OBJ_tdst_GameObject* source = TakeObject();
  AI_CopyKitActions(TakeApplied(), source, first, last, 0);
  return Next(node);
}
H(ACTCopyActionsWithEmpty) {
  const i32 last = AI_TakeInt();
  const i32 first = AI_TakeInt();
  OBJ_tdst_GameObject* source = TakeObject();
  // The final 1 lets empty source slots empty the object's slots.
  AI_CopyKitActions(TakeApplied(), source, first, last, 1);
  return Next(node);
}
H(ACTRestoreInitActions) {
  AI_EvalFunc_ACTRestoreInitActions_C(TakeApplied());
  return Next(node);
}
H(ACTSetActionAtFrame) {
  const i32 frame = AI_TakeInt();
  const i32 action = AI_TakeInt();
  // Taken even if the object turns out to have no animation, so the stack stays balanced.
  OBJ_tdst_GameObject* o = TakeApplied();
  if (ANI_tdst_Anim* a = AnimOf(o)) {
    // Set before the call so that it is in place during the switch, and again after it so that it
    // holds whatever the call leaves there. The frame is cut to 16 bits.
    a->uw_StartFrame = static_cast<u16>(frame);
    ACT_SetAction(o, action, 1, nullptr);
    a->uw_StartFrame = static_cast<u16>(frame);
  }
  return Next(node);
}
H(ACTSetActionWithFrequency) {
  // The frequency is the last argument and is read as a float; the action below it is an integer.
  const float frequency = AI_TakeFloat();
  const i32 action = AI_TakeInt();
  AI_SetActionWithFrequency(TakeApplied(), action, frequency);
  return Next(node);
}
H(ACTGetNextItemFlags) {
  AI_PushInt(AI_EvalFunc_ACTGetNextItemFlags_C(TakeApplied()));
  return Next(node);
}
H(ACTTestNextItemFlags) {
  const i32 mask = AI_TakeInt();
  AI_PushInt(AI_EvalFunc_ACTTestNextItemFlags_C(TakeApplied(), mask));
  return Next(node);
}
H(ACTHasActionKit) {
  AI_PushInt(AI_EvalFunc_ACTHasActionKit_C(TakeApplied()));
  return Next(node);
}
H(ACTGetActionDuration) {
  const i32 action = AI_TakeInt();
  AI_PushFloat(AI_EvalFunc_ACTGetActionDuration_C(TakeApplied(), action));
  return Next(node);
}
H(ACTGetItemDuration) {
  const i32 item = AI_TakeInt();
  const i32 action = AI_TakeInt();
  AI_PushFloat(AI_EvalFunc_ACTGetItemDuration_C(TakeApplied(), action, item));
  return Next(node);
}
H(ACTSetActionWithTransition) {
  const i32 blend = AI_TakeInt();
  const i32 flags = AI_TakeInt();
  const i32 transitionAction = AI_TakeInt();
  const i32 action = AI_TakeInt();
  // The casts keep the low bits only. A transition action of -1 becomes 0xFFFF, the value that
  // stands for no transition in the queries above.
  AI_EvalFunc_ACTSetActionWithTransition_C(TakeApplied(), action, static_cast<u16>(transitionAction),
                                           static_cast<u8>(flags), static_cast<u8>(blend));
  return Next(node);
}
H(ACTGetItemCount) {
  const i32 action = AI_TakeInt();
  AI_PushInt(AI_EvalFunc_ACTGetItemCount_C(TakeApplied(), action));
  return Next(node);
}
H(ACTRemoveKitActions) {
  // The source object lies above the applied object, so it must be taken first.
  OBJ_tdst_GameObject* source = TakeObject();
  AI_EvalFunc_ACTRemoveKitActions_C(TakeApplied(), source);
  return Next(node);
}
H(ACTReplaceKitActions) {
  OBJ_tdst_GameObject* source = TakeObject();
  AI_EvalFunc_ACTReplaceKitActions_C(TakeApplied(), source);
  return Next(node);
}
