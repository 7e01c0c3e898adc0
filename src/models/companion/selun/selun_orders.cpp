// The companion's orders: go to an object, interact with it, be placed at
// it, follow the hero, the five order slots with their priorities, giving
// orders up, being taken out of play, and her checkpoint in the factory.
#include <initializer_list>

#include "ai/library/ai_act.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_fact.h"
#include "ai/library/ai_model.h"
#include "ai/library/ai_obj.h"
#include "engine/obj/obj.h"
#include "models/runtime/call_log.h"
#include "models/mechanisms/io_listener_hub/io_listener_hub.h"
#include "models/mechanisms/io_manager/io_manager.h"
#include "models/companion/selun/selun.h"
#include "models/companion/selun/selun_access.h"

using namespace SelunVar;
using namespace selun;

namespace {



// These keys are looked up in References(), not at each use, and what is kept there is a word or
// pointer that may turn out empty. Code that uses one goes through MOD_Object or tests for null
// first.
constexpr u32 kHubKey = 0xb60024a9u, kHiddenKey = 0x33000767u, kViewKey = 0xcc000403u;
constexpr u32 kWaitKey = 0x6400052du, kBusyKey = 0x33000764u, kSandBirdModel = 0x33000908u;
constexpr u32 kInteractiveModels[3] = {0x0a0004d2u, 0x080015abu, 0x32002572u};
// Both bits share mi_Flags with other flags. SetOrderFlags clears the two together, and
// Selun_StoreCheckpoint reads kOwnBit to decide whose position is saved.
constexpr u32 kFollowBit = 0x1u, kOwnBit = 0x2u;
constexpr u32 kFollowKey = 0x3300068cu;
constexpr u32 kInteractiveTypeFlag = 2;
constexpr i32 kFactoryInteger = 0x20;
const V kUp{0.0f, 0.0f, 1.0f};

u32 W(const OBJ_tdst_GameObject* o) { return plat::PtrToWord(o); }

// Clears both order bits and then sets the follow bit if asked, leaving the rest alone: flags 0x7
// become 0x4 without follow and 0x5 with it. It must run before HeadFor, because the path search
// reads mi_Flags to choose the arrival distance.
void SetOrderFlags(u8* v, bool follow) {
  u32 flags = static_cast<u32>(Int(v, mi_Flags)) & ~(kFollowBit | kOwnBit);
  if (follow) flags |= kFollowBit;
  SetInt(v, mi_Flags, static_cast<i32>(flags));
}

// Her grid path to the object's position (nothing for no object).
void HeadFor(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* target) {
  // With no object the old path and way point stay as they were. A search sets mf_ArriveDistance
  // itself, so a distance stored by the caller lasts only when this return is taken.
  if (!target) return;
  const V p = PositionOf(target);
  float ignored = 0.0f;
  Selun_ComputePathTo(companion, &ignored, &p);
}

// She stands at the object, oriented by its sight.
void PutAt(OBJ_tdst_GameObject* companion, u8* v, OBJ_tdst_GameObject* place) {
  // The action changes even when there is no place; only the move and the turn are skipped then.
  AI_EvalFunc_ACTSetActionWithTransition_C(companion, 1, 1, 80, 0);
  if (!place) return;
  const V p = PositionOf(place);
  AI_EvalFunc_OBJSetPosition_C(companion, &p);
  AI_EvalFunc_COLSetZDEMatrixPos_C(companion, &p);
  // The position is read back from the object, so mv_Position holds what the engine now reports
  // rather than what was asked for.
  const V here = PositionOf(companion);
  MOD_SetVector(v, mv_Position, &here);
  V sight{0.0f, 0.0f, 0.0f};
  AI_EvalFunc_OBJGetSight_C(place, &sight);
  AI_EvalFunc_OBJOrientBySight_C(companion, &sight, &kUp);
}

// An order object's int variable; false when its buffer lacks it.
bool OrderInt(u32 order, u32 at, i32* out) { return order && MOD_ReadOtherVar(order, at, out, 4); }
// Order word 0 is refused here as in OrderInt, so the result of OrderIn can be passed straight in
// and an empty slot becomes a no-op.
bool SetOrderInt(u32 order, u32 at, i32 value) { return order && MOD_WriteOtherVar(order, at, &value, 4); }

// The object of slot 0..4 when it can carry an order (its priority and done
// flag readable), else 0: an object without them counts as an empty slot.
u32 OrderIn(const u8* v, i32 slot) {
  // The stored word is resolved before use, so it may differ from the raw word in the slot.
  // Compare resolved words with resolved words, as Selun_RemoveOrder does.
  const u32 word = AIC_ResolveSpecialActor(MOD_GetObjectWord(v, SlotAt(mo_Orders, slot)));
  i32 ignored = 0;
  if (!OrderInt(word, SelunOrderVar::i_OrderPriority, &ignored) || !OrderInt(word, SelunOrderVar::b_OrderDone, &ignored))
    return 0;
  return word;
}

// Valid slots run from 0 to SELUN_C_OrderSlots - 1. The value -1, which elsewhere means no order,
// is reported as an error here, so callers that accept it must test for it first.
bool SlotInRange(i32 slot) {
  if (slot >= 0 && slot < SELUN_C_OrderSlots) return true;
  AI_ModelErrorReport("Selun : Invalid order slot");
  return false;
}

// The place of the order in the slot (0 when the slot is empty).
OBJ_tdst_GameObject* OrderPlace(const u8* v, i32 slot) {
  // Null can mean an empty slot, an order without a place variable, or a place word that gives no
  // object; callers treat these alike.
  u32 place = 0;
  const u32 order = OrderIn(v, slot);
  if (!order || !MOD_ReadOtherVar(order, SelunOrderVar::o_OrderPlace, &place, 4)) return nullptr;
  return MOD_Object(place);
}

// An object qualifies by running one of the listed models or, failing that, by its type flag.
// Models that did not resolve are skipped, so the flag test still works without them.
bool Interactive(OBJ_tdst_GameObject* o) {
  for (AI_tdst_Model* m : References().interactive)
    if (m && AI_EvalFunc_AIHasModel_C(o, m)) return true;
  return AI_EvalFunc_OBJTestTypeFlags_C(o, kInteractiveTypeFlag) != 0;
}

}  // namespace

namespace selun {

// One cache serves all companions. It is filled again whenever the stamp asks for it, so take
// values from a fresh call instead of keeping copies across frames.
const Refs& References() {
  static MOD_tdst_ProcStamp s_stamp;
  static Refs s_refs;
  if (s_stamp.MustResolve()) {
    s_refs.hero = MOD_ResolveObject(SELUN_C_HeroKey);
    s_refs.hub = MOD_ResolveObject(kHubKey);
    s_refs.hidden = MOD_ResolveObject(kHiddenKey);
    s_refs.view = MOD_ResolveObject(kViewKey);
    s_refs.wait = MOD_ResolveFunction(kWaitKey);
    s_refs.busy = MOD_ResolveFunction(kBusyKey);
    s_refs.sandBird = MOD_ResolveModel(kSandBirdModel);
    for (i32 i = 0; i < 3; ++i) s_refs.interactive[i] = MOD_ResolveModel(kInteractiveModels[i]);
  }
  return s_refs;
}

// Null gives the origin, which can't be told from an object that really stands there; check the
// object first where that matters.
V PositionOf(OBJ_tdst_GameObject* o) {
  V p{0.0f, 0.0f, 0.0f};
  if (o) AI_EvalFunc_OBJGetPosition_C(o, &p);
  return p;
}

}  // namespace selun

void Selun_GoToObject(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* target) {
  MOD_LogCall("Selun_GoToObject %u %u", W(companion), W(target));
  // The frame is opened before her variables are fetched from it, and the other procedures keep
  // this order. If there are no variables the call ends without changing anything.
  MOD_ProcFrame frame(companion);
  u8* v = Vars(frame);
  if (!v) return;
  SetOrderFlags(v, false);
  SetFloat(v, mf_ArriveDistance, 0.5f);
  // The leader is stored before the path is tried. If MOD_Object below yields nothing, she has the
  // new leader but still the old path.
  SetObj(v, mo_Leader, target);
  SetObj(v, mo_InteractionTarget, nullptr);
  HeadFor(companion, MOD_Object(W(target)));
}

// Makes the object both leader and interaction target, then paths to it. The target is cleared
// first and set only once the object has passed Interactive, so a refused object can't leave an
// older target active.
void Selun_ProcessInteraction(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* object) {
  MOD_LogCall("Selun_ProcessInteraction %u %u", W(companion), W(object));
  MOD_ProcFrame frame(companion);
  u8* v = Vars(frame);
  if (!v) return;
  SetOrderFlags(v, false);
  SetObj(v, mo_Leader, object);
  SetFloat(v, mf_ArriveDistance, 0.5f);
  SetObj(v, mo_InteractionTarget, nullptr);
  if (OBJ_tdst_GameObject* o = MOD_Object(W(object))) {
    if (!Interactive(o)) {
      AI_ModelErrorReport("Selun : Unknown interaction type");
      // Leaving here keeps the refused object as leader, with no interaction target and no new
      // path.
      return;
    }
    SetObj(v, mo_InteractionTarget, object);
  }
  // The raw word is copied, so the leader falls back to exactly what the target field holds when
  // the leader field gives no object.
  if (!Obj(v, mo_Leader)) MOD_SetObjectWord(v, mo_Leader, MOD_GetObjectWord(v, mo_InteractionTarget));
  HeadFor(companion, Obj(v, mo_InteractionTarget));
}

// The hero comes from the cached reference. With the follow bit set, the search may choose the
// wider arrival distance.
void Selun_FollowHero(OBJ_tdst_GameObject* companion) {
  MOD_LogCall("Selun_FollowHero %u", W(companion));
  MOD_ProcFrame frame(companion);
  u8* v = Vars(frame);
  if (!v) return;
  SetOrderFlags(v, true);
  SetFloat(v, mf_ArriveDistance, 1.0f);
  MOD_SetObjectWord(v, mo_Leader, References().hero);
  SetObj(v, mo_InteractionTarget, nullptr);
  HeadFor(companion, MOD_Object(References().hero));
}

// She is moved to the place at once rather than walking there. The old way point is dropped first,
// and PutAt must come before HeadFor because the search starts from her current position.
void Selun_GoToPosition(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* place) {
  MOD_LogCall("Selun_GoToPosition %u %u", W(companion), W(place));
  MOD_ProcFrame frame(companion);
  u8* v = Vars(frame);
  if (!v) return;
  SetOrderFlags(v, false);
  SetObj(v, mo_Leader, place);
  SetObj(v, mo_InteractionTarget, nullptr);
  SetInt(v, mi_WayPoint, -1);
  SetFloat(v, mf_AlertTime, 0.0f);
  OBJ_tdst_GameObject* p = MOD_Object(W(place));
  PutAt(companion, v, p);
  SetInt(v, mi_SkipFrame, 1);
  HeadFor(companion, p);
}

// Walks to the order's place without marking the order done or changing mi_CurrentOrder;
// Selun_SelectOrder records the slot afterwards. An empty slot clears the leader and leaves the
// path alone.
void Selun_GoToOrder(OBJ_tdst_GameObject* companion, i32 slot) {
  MOD_LogCall("Selun_GoToOrder %u %d", W(companion), slot);
  MOD_ProcFrame frame(companion);
  u8* v = Vars(frame);
  if (!v || !SlotInRange(slot)) return;
  SetOrderFlags(v, false);
  SetFloat(v, mf_ArriveDistance, 0.5f);
  OBJ_tdst_GameObject* place = OrderPlace(v, slot);
  SetObj(v, mo_Leader, place);
  SetObj(v, mo_InteractionTarget, nullptr);
  HeadFor(companion, place);
}

// The instant counterpart of Selun_GoToOrder: she is put at the place and no path is computed, so
// mi_WayPoint stays at -1.
void Selun_PlaceAtOrder(OBJ_tdst_GameObject* companion, i32 slot) {
  MOD_LogCall("Selun_PlaceAtOrder %u %d", W(companion), slot);
  MOD_ProcFrame frame(companion);
  u8* v = Vars(frame);
  if (!v || !SlotInRange(slot)) return;
  SetOrderFlags(v, true);
  OBJ_tdst_GameObject* place = OrderPlace(v, slot);
  SetObj(v, mo_Leader, place);
  SetObj(v, mo_InteractionTarget, nullptr);
  SetInt(v, mi_WayPoint, -1);
  SetFloat(v, mf_AlertTime, 0.0f);
  PutAt(companion, v, place);
  // The order counts as done as soon as she is placed, so the next Selun_FreeDoneOrders empties
  // its slot.
  SetOrderInt(OrderIn(v, slot), SelunOrderVar::b_OrderDone, 1);
  SetInt(v, mi_SkipFrame, 1);
}

// Only track 2 changes; leader, flags and path keep the values of the previous order.
void Selun_StartOrderWait(OBJ_tdst_GameObject* companion) {
  MOD_LogCall("Selun_StartOrderWait %u", W(companion));
  MOD_ProcFrame frame(companion);
  AI_EvalFunc_AITrackChange_C(2, References().wait);
}

// Gives the slot with the highest priority, or -1 when no slot holds a usable order.
void Selun_GetBestOrderSlot(OBJ_tdst_GameObject* companion, i32* out) {
  MOD_ProcFrame frame(companion);
  *out = -1;
  const u8* v = Vars(frame);
  if (!v) return;
  i32 best = -1, bestPriority = 0;
  for (i32 i = 0; i < SELUN_C_OrderSlots; ++i) {
    i32 priority = 0;
    if (!OrderInt(OrderIn(v, i), SelunOrderVar::i_OrderPriority, &priority)) continue;
    // The first usable slot is taken whatever its priority, so a negative one can win. After that
    // only a strictly higher value replaces it, so ties go to the lower slot: priorities 3, 7, 7
    // give slot 1.
    if (best == -1 || priority > bestPriority) {
      best = i;
      bestPriority = priority;
    }
  }
  *out = best;
}

void Selun_RemoveOrder(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* object) {
  MOD_LogCall("Selun_RemoveOrder %u %u", W(companion), W(object));
  MOD_ProcFrame frame(companion);
  u8* v = Vars(frame);
  if (!v) return;
  const u32 word = AIC_ResolveSpecialActor(W(object));
  for (i32 i = 0; i < SELUN_C_OrderSlots; ++i) {
    // The slot is read directly rather than through OrderIn, so an object that lacks the order
    // variables can still be removed.
    const u32 held = AIC_ResolveSpecialActor(MOD_GetObjectWord(v, SlotAt(mo_Orders, i)));
    // Without the zero test, a null object would match the empty slots and could cancel the
    // current order.
    if (held == 0 || held != word) continue;
    MOD_SetObjectWord(v, SlotAt(mo_Orders, i), 0);
    // The loop goes on after a match, because the same object may sit in several slots. Once
    // mi_CurrentOrder is -1 no later slot can match it, so she joins the hero at most once per
    // call.
    if (i == Int(v, mi_CurrentOrder)) {
      Selun_JoinHero(companion);
      SetInt(v, mi_CurrentOrder, -1);
    }
  }
}

// Empties the slots whose order is done and reports 1 if at least one was freed. Only a done value
// of exactly 1 counts.
void Selun_FreeDoneOrders(OBJ_tdst_GameObject* companion, i32* out) {
  MOD_ProcFrame frame(companion);
  *out = 0;
  u8* v = Vars(frame);
  if (!v) return;
  for (i32 i = 0; i < SELUN_C_OrderSlots; ++i) {
    const u32 order = OrderIn(v, i);
    i32 done = 0;
    if (!OrderInt(order, SelunOrderVar::b_OrderDone, &done) || done != 1) continue;
    // The flag is reset while the order word is still at hand. Otherwise the same object, given
    // again later, would be freed at once as already done.
    SetOrderInt(order, SelunOrderVar::b_OrderDone, 0);
    MOD_SetObjectWord(v, SlotAt(mo_Orders, i), 0);
    if (i == Int(v, mi_CurrentOrder)) {
      SetInt(v, mi_CurrentOrder, -1);
      // Needed because mi_CurrentOrder is now -1: without this request, Selun_SelectOrder(-1)
      // would see no change and return before making her follow the hero.
      SetInt(v, mi_ReselectOrder, 1);
    }
    *out = 1;
  }
}

// Gives up all orders by marking each one done and letting Selun_FreeDoneOrders empty the slots,
// so the done flags are reset and the reselect request is made in one place. The second argument
// is only logged.
void Selun_ReleaseInteraction(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* unused) {
  MOD_LogCall("Selun_ReleaseInteraction %u %u", W(companion), W(unused));
  MOD_ProcFrame frame(companion);
  u8* v = Vars(frame);
  if (!v) return;
  for (i32 i = 0; i < SELUN_C_OrderSlots; ++i) SetOrderInt(OrderIn(v, i), SelunOrderVar::b_OrderDone, 1);
  i32 freed = 0;
  Selun_FreeDoneOrders(companion, &freed);
}

void Selun_RestoreOrders(OBJ_tdst_GameObject* companion) {
  MOD_LogCall("Selun_RestoreOrders %u", W(companion));
  MOD_ProcFrame frame(companion);
  // She joins the hero before the slots are refilled, and does so even when her variables are
  // missing.
  Selun_JoinHero(companion);
  u8* v = Vars(frame);
  if (!v) return;
  // Raw words are copied from the saved set, which keeps its contents, so the same orders can be
  // restored again.
  for (i32 i = 0; i < SELUN_C_OrderSlots; ++i)
    MOD_SetObjectWord(v, SlotAt(mo_Orders, i), MOD_GetObjectWord(v, SlotAt(mo_SavedOrders, i)));
}

void Selun_Suspend(OBJ_tdst_GameObject* companion) {
  MOD_LogCall("Selun_Suspend %u", W(companion));
  MOD_ProcFrame frame(companion);
  Selun_LeaveManagers(companion);
  u8* v = Vars(frame);
  // The awake test keeps a second call from overwriting the saved action and track with the
  // suspended ones. Leaving the managers happens before it and so is repeated on each call.
  if (!v || Int(v, mi_Awake) == 0) return;
  SetObj(v, mo_CombatTarget, nullptr);
  AI_EvalFunc_COLSetCobFlags_C(companion, 0, 255);
  AI_EvalFunc_COLSetZDEActivation_C(companion, 0, 1);
  const V none{0.0f, 0.0f, 0.0f};
  AI_EvalFunc_DYNSetGravity_C(companion, &none);
  AI_EvalFunc_DYNSetFlags_C(companion, 0, 0x40000000);
  // The action and the track 2 function are each saved just before being replaced or stopped; the
  // other way round, the saved values would be those of the suspended state.
  SetInt(v, mi_SuspendedAction, AI_EvalFunc_ACTGetAction_C(companion));
  AI_EvalFunc_ACTSetAction_C(companion, 1);
  MOD_SetObjectWord(v, mk_SuspendedTrack2, plat::PtrToWord(AI_EvalFunc_AITrackGet_C(2)));
  AI_EvalFunc_AITrackStop_C(2);
  AI_EvalFunc_AITrackStop_C(3);
  SetInt(v, mi_Awake, 0);
}

// The offset is one unit up, or half a unit when her combat target runs the sand bird model. The
// object passed in only has to exist; it doesn't affect the height.
void Selun_GetInteractionOffset(OBJ_tdst_GameObject* companion, MATH_tdst_Vector* out, OBJ_tdst_GameObject* object) {
  MOD_ProcFrame frame(companion);
  *out = V{0.0f, 0.0f, 1.0f};
  const u8* v = Vars(frame);
  if (!v || !MOD_Object(W(object))) return;
  OBJ_tdst_GameObject* linked = Obj(v, mo_CombatTarget);
  AI_tdst_Model* bird = References().sandBird;
  if (linked && bird && AI_EvalFunc_AIHasModel_C(linked, bird)) out->z = 0.5f;
}

void Selun_StoreCheckpoint(OBJ_tdst_GameObject* companion) {
  MOD_ProcFrame frame(companion);
  const u8* v = Vars(frame);
  if (!v) return;
  const i32 key = Int(v, mk_SaveOwner);
  // A key of -1 means she has no factory entry to write.
  if (key == -1) return;
  // The calls below take no key, so the entry has to be found or attached before they run.
  if (!AI_EvalFunc_FACTFind_C(static_cast<u32>(key))) AI_EvalFunc_FACTAttach_C(static_cast<u32>(key));
  i32 value = 0;
  Selun_PackSaveFlags(companion, &value);
  AI_EvalFunc_FACTSetInteger_C(value);
  OBJ_tdst_GameObject* target = Obj(v, mo_Leader);
  // Her own position is saved when she has no leader, when the leader is the actor in slot 0, or
  // when the own bit is set. Otherwise the leader's position is saved, so a checkpoint taken on
  // the way to an order keeps the destination.
  const bool own = !target || target == AI_EvalFunc_AIGetActorSlot_C(0) ||
                   (static_cast<u32>(Int(v, mi_Flags)) & kOwnBit) != 0;
  const V p = PositionOf(own ? companion : target);
  AI_EvalFunc_FACTSetPosition_C(&p);
  AI_EvalFunc_FACTSetSight_C(&p);
}

// Her own entry answers first. If it is absent or lacks the integer, or she has no variables, the
// answer is whether the hub's listeners are ready, and 0 without a hub.
void Selun_HasCheckpoint(OBJ_tdst_GameObject* companion, i32* out) {
  MOD_ProcFrame frame(companion);
  *out = 0;
  const u8* v = Vars(frame);
  if (v && AI_EvalFunc_FACTFind_C(static_cast<u32>(Int(v, mk_SaveOwner))) && AI_EvalFunc_FACTHas_C(kFactoryInteger)) {
    *out = 1;
    return;
  }
  OBJ_tdst_GameObject* hub = MOD_Object(References().hub);
  if (!hub) return;
  i32 ready = 0;
  IO_ListenerHub_ListenersReady(hub, &ready);
  *out = ready ? 1 : 0;
}

// Clears the object from both fields but leaves path and way point alone. A null object matches
// fields that give no object, which are then simply emptied.
void Selun_ForgetTarget(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* object) {
  MOD_ProcFrame frame(companion);
  u8* v = Vars(frame);
  if (!v) return;
  OBJ_tdst_GameObject* o = MOD_Object(W(object));
  for (u32 at : {mo_Leader, mo_InteractionTarget})
    if (Obj(v, at) == o) SetObj(v, at, nullptr);
}

void Selun_SetCarriedObject(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* object) {
  MOD_ProcFrame frame(companion);
  if (u8* v = Vars(frame)) SetObj(v, mo_LinkedObject, object);
}

// Heads for the order's place like Selun_GoToOrder, but with the follow bit set. The place word is
// stored as read, so the leader field can hold a word that gives no object.
void Selun_ApproachInteraction(OBJ_tdst_GameObject* companion, i32 slot) {
  MOD_LogCall("Selun_ApproachInteraction %u %d", W(companion), slot);
  MOD_ProcFrame frame(companion);
  u8* v = Vars(frame);
  if (!v || !SlotInRange(slot)) return;
  SetOrderFlags(v, true);
  SetFloat(v, mf_ArriveDistance, 1.0f);
  u32 place = 0;
  const u32 order = OrderIn(v, slot);
  if (order) MOD_ReadOtherVar(order, SelunOrderVar::o_OrderPlace, &place, 4);
  MOD_SetObjectWord(v, mo_Leader, place);
  SetObj(v, mo_InteractionTarget, nullptr);
  HeadFor(companion, MOD_Object(place));
}

// Uses both objects of an order: the place becomes the leader, while the path leads to the
// interaction target. An unsuitable target is reported and left out, so no path is searched, yet
// the slot still becomes the current order.
void Selun_ApproachInteractionTarget(OBJ_tdst_GameObject* companion, i32 slot) {
  MOD_LogCall("Selun_ApproachInteractionTarget %u %d", W(companion), slot);
  MOD_ProcFrame frame(companion);
  u8* v = Vars(frame);
  if (!v || !SlotInRange(slot)) return;
  SetOrderFlags(v, false);
  // Both start at 0, so an empty slot or a failed read acts as no object.
  u32 place = 0, target = 0;
  if (const u32 order = OrderIn(v, slot)) {
    MOD_ReadOtherVar(order, SelunOrderVar::o_OrderPlace, &place, 4);
    MOD_ReadOtherVar(order, SelunOrderVar::o_OrderObject, &target, 4);
  }
  MOD_SetObjectWord(v, mo_Leader, place);
  SetFloat(v, mf_ArriveDistance, 0.5f);
  SetObj(v, mo_InteractionTarget, nullptr);
  if (OBJ_tdst_GameObject* t = MOD_Object(target)) {
    if (Interactive(t))
      MOD_SetObjectWord(v, mo_InteractionTarget, target);
    else
      AI_ModelErrorReport("Selun : Unknown interaction type");
  }
  if (!Obj(v, mo_Leader)) MOD_SetObjectWord(v, mo_Leader, MOD_GetObjectWord(v, mo_InteractionTarget));
  HeadFor(companion, Obj(v, mo_InteractionTarget));
  SetInt(v, mi_CurrentOrder, slot);
}

// Carries out the order in a slot, or follows the hero for -1.
void Selun_SelectOrder(OBJ_tdst_GameObject* companion, i32 slot) {
  MOD_LogCall("Selun_SelectOrder %u %d", W(companion), slot);
  MOD_ProcFrame frame(companion);
  u8* v = Vars(frame);
  if (!v) return;
  // Repeating the current slot does nothing, so this can be called again without restarting her
  // path, unless a reselect was requested.
  if (slot == Int(v, mi_CurrentOrder) && Int(v, mi_ReselectOrder) == 0) return;
  // An invalid slot returns before the reselect request is cleared, so the request stays for the
  // next valid call.
  if (slot != -1 && !SlotInRange(slot)) return;
  SetInt(v, mi_ReselectOrder, 0);
  if (slot == -1) {
    Selun_FollowHero(companion);
  } else {
    // The follow function is started only if track 2 is idle. This comes before the switch because
    // the wait order then puts its own function on that track.
    if (!AI_EvalFunc_AITrackGet_C(2)) AI_EvalFunc_AITrackChange_C(2, MOD_FunctionOfKey<kFollowKey>());
    // An empty slot or an unreadable kind keeps -1 and falls to the default, which does nothing.
    i32 kind = -1;
    OrderInt(OrderIn(v, slot), SelunOrderVar::i_OrderKind, &kind);
    switch (kind) {
      case 0: Selun_GoToOrder(companion, slot); break;
      case 1: Selun_ApproachInteractionTarget(companion, slot); break;
      case 2: Selun_ApproachInteraction(companion, slot); break;
      case 5: Selun_PlaceAtOrder(companion, slot); break;
      case 6: Selun_ReleaseInteraction(companion, nullptr); break;
      case 7: Selun_StartOrderWait(companion); break;
      default: break;
    }
  }
  // Stored after the order's own procedure has run, also for kinds with no action, so the next
  // call with the same slot returns early unless a reselect is pending.
  SetInt(v, mi_CurrentOrder, slot);
}
