// The soldier's fight decisions on track 2 (the fight and the goal variant)
// and the transition on track 4 that sends it walking to the network node
// that ordered it: each frame they choose the next action word and apply it
// when the current action may be replaced.
#include "ai/library/ai_act.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_mdf.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "models/managers/actor_list/actor_list.h"
#include "models/managers/actor_models/actor_models.h"
#include "models/enemies/sand_man/sand_man.h"
#include "models/enemies/sand_man/sand_man_refs.h"
#include "models/enemies/sand_man/sand_man_vars.h"
#include "models/managers/actor_list/actor_list_queries.h"
#include "models/managers/spawner/spawner.h"

using namespace SandManVar;
using sandman::Soldier;
using V = MATH_tdst_Vector;

namespace {

constexpr u32 kRetargetKey = 0x320007d6u, kNavigateKey = 0x320007cfu;
constexpr i32 kRestart = static_cast<i32>(0x80000000u);
// Flags in the top byte of an action word; the low 16 bits are the action number, so 0x04000019 is
// action 25 with kUntilFinished. The flags of the running action, kept in i_ActionFlags, decide
// how a new choice may replace it.
constexpr i32 kAgain = 0x02000000, kUntilFinished = 0x04000000, kReplaceable = 0x08000000;
// Interrupt levels: 20 means that the candidate may not cut in, and it is also the starting value.
// 5 is put in its place when the current action gives way by itself.
constexpr i32 kNotNow = 20, kCutIn = 5;
constexpr i32 kPelvisModifier = 0;
constexpr i32 kPathPoints = 100;  // elements of a_PathPoints
constexpr V kZero{0.0f, 0.0f, 0.0f};
constexpr V kGravity{0.0f, 0.0f, -25.0f};
// Message words of the current order.
constexpr u32 kOrderSender = msg_Order, kOrderVector1 = msg_Order + 8, kOrderId = msg_Order + 48;

struct Functions {
  AI_tdst_Function* retarget;
  AI_tdst_Function* navigate;
};
// The two functions are shared by all soldiers and resolved again only when the stamp asks for it.
const Functions& Fn() {
  static MOD_tdst_ProcStamp s_stamp;
  static Functions s_fn{};
  if (s_stamp.MustResolve()) s_fn = Functions{MOD_ResolveFunction(kRetargetKey), MOD_ResolveFunction(kNavigateKey)};
  return s_fn;
}

bool IsZero(const V& a) { return a.x == 0.0f && a.y == 0.0f && a.z == 0.0f; }
OBJ_tdst_GameObject* List() { return sandman::References().actorList; }
// Path requests and most self-given orders wait for this. When it is false the caller leaves that
// work for a later frame.
bool PathTurnFree() {
  i32 r = 0;
  ActorList_IsQuietFrame(List(), &r);
  return r != 0;
}
bool Finished(const Soldier& s) { return AI_EvalFunc_ACTIsActionFinished_C(s.o) != 0; }
// Turns a query with an output parameter into a condition; a query that writes nothing counts as
// no.
bool Yes(void (*query)(OBJ_tdst_GameObject*, i32*), OBJ_tdst_GameObject* o) {
  i32 r = 0;
  query(o, &r);
  return r != 0;
}
bool MayApproach(const Soldier& s) {
  i32 r = 0;
  SandMan_fn_MayApproach(s.o, &r, s.Obj(o_Target), s.Int(i_LayoutSlot));
  return r != 0;
}

// The word's behaviour, its flags and its action.
void Apply(const Soldier& s, i32 word) {
  i32 applied = word;
  SandMan_fn_SetBehaviorForAction(s.o, &applied, word);
  s.SetInt(i_ActionFlags, static_cast<i32>(static_cast<u32>(applied) & 0xFF000000u));
  SandMan_fn_SetAction(s.o, applied & 0xFFFF);
}

// The soldier orders itself: queued, picked and processed at once.
void OrderItself(const Soldier& s, const AI_tdst_Message& m, i32 keep, i32 byKind) {
  // The order has to be queued before it can be picked, and picked before it can be processed.
  SandMan_fn_QueueOrder(s.o, &m);
  SandMan_fn_PickOrder(s.o, keep, byKind);
  SandMan_fn_ProcessOrder(s.o);
}
void OwnKind1Order(const Soldier& s) {
  AI_tdst_Message m = MOD_NewMessage();
  SandMan_fn_BuildOwnOrder(s.o, 1, &m);
  OrderItself(s, m, 0, 0);
}
void NextOrder(const Soldier& s, i32 keep, i32 byKind) {
  SandMan_fn_PickOrder(s.o, keep, byKind);
  SandMan_fn_ProcessOrder(s.o);
}

// No action could be chosen: the period starts, and after 0.5 s it is
// reported and starts again.
void NoAction(const Soldier& s) {
  sandman::Report("AI Error: No action chosen");
  // Zero means that no period is running. A first failure at 12.0 stores that time, a failure once
  // 0.5 s have passed is reported and sets zero, and the next one starts a new period.
  const float since = s.Float(f_NoActionTime);
  if (since == 0.0f) {
    s.SetFloat(f_NoActionTime, AI_EvalFunc_TIMEGet_C());
  } else if (AI_EvalFunc_TIMEElapsed_C(since, 0.5f)) {
    s.SetFloat(f_NoActionTime, 0.0f);
    sandman::Report("AI Error: No action for 0.5 s");
  }
}

void CheckDisintegration(const Soldier& s) {
  if (!s.Int(b_HasDisintegration)) return;
  if (AI_EvalFunc_MDFType28GetParam_C(s.Obj(o_Pelvis), kPelvisModifier, 12) != 0.0f)
    sandman::Report("AI BAD ERROR: The actor is desintegrating itself. Cannot resurrect itself");
}

void WalkToBestPosition(const Soldier& s, OBJ_tdst_GameObject* of) {
  V p{0.0f, 0.0f, 0.0f};
  SandMan_fn_GetBestTargetPos(s.o, &p, of);
  SandMan_fn_RequestPath(s.o, &p);
}

// The target's life ran out: a new one is looked for, else action 41 by
// chance, else the soldier's own kind-1 order. True when the frame ends.
bool TargetDied(const Soldier& s) {
  SandMan_fn_SetTarget(s.o, nullptr);
  s.SetVec(v_TargetCell, kZero);
  s.SetVec(v_PrevTargetCell, kZero);
  CheckDisintegration(s);
  V along{0.0f, 0.0f, 0.0f};
  SandMan_fn_GetSpawnMoveVector(s.o, &along);
  i32 flags = 0;
  SandMan_fn_GetSpawnModeFlags(s.o, &flags);
  V goal{0.0f, 0.0f, 0.0f};
  if (OBJ_tdst_GameObject* g = s.Obj(o_Goal)) AI_EvalFunc_OBJGetPosition_C(g, &goal);
  const V here = s.Vec(v_Position);
  OBJ_tdst_GameObject* next = nullptr;
  // The height band is measured from the goal, or from 0 when there is no goal, with the offsets
  // stored by SandMan_fn_SetLayoutDistances.
  ActorList_SelectTarget(List(), &next, s.Int(i_ActorType), s.Obj(o_Self), &here, &along, 3.141593f,
                             goal.z + s.Float(f_HeightMin), goal.z + s.Float(f_HeightMax), flags);
  s.SetInt(o_NextTarget, static_cast<i32>(plat::PtrToWord(next)));
  // The new target is only noted in o_NextTarget; the function started on track 4 takes over from
  // here.
  if (next) {
    AI_EvalFunc_AITrackChange_C(4, Fn().retarget);
    return true;
  }
  i32 chance = 0;
  SandMan_fn_TestChance(s.o, &chance, AI_EvalFunc_MATHRandFloat_C(0.0f, 100.0f));
  if (chance) {
    i32 word = -1;
    SandMan_fn_GetAction41(s.o, &word);
    if (word != -1) {
      Apply(s, word);
      return true;
    }
    sandman::Report("AI Error: Action 41 not registered");
    return false;
  }
  if (PathTurnFree()) {
    OwnKind1Order(s);
    return true;
  }
  return false;
}

// Out of the fight band: the soldier may give itself a kind-2 order about
// its target. True when the frame ends.
bool LeaveFightBand(const Soldier& s) {
  CheckDisintegration(s);
  if (s.Word(o_Target)) {
    const V to = s.Vec(v_ToTarget);
    SandMan_fn_ResetToTargetHistory(s.o, &to);
  }
  if (Yes(SandMan_fn_MayFightInZone, s.o)) return false;
  i32 attack = 0;
  SandMan_fn_IsAttackAction(s.o, &attack, sandman::Unbanked(s, s.Int(i_Action) & 0xFFFF));
  // An attack that is still playing is allowed to finish before the soldier gives up its place.
  if (attack && !Finished(s)) return false;
  OBJ_tdst_GameObject* target = s.Obj(o_Target);
  const float d = s.Float(f_TargetDistXY);
  const i32 slot = s.Int(i_LayoutSlot);
  i32 closed = 0;
  MatrixLayout_IsTargetClosed(List(), &closed, target);
  // A soldier with a layout slot is held closer: at a distance of 8 it is too far with a slot
  // (limit 6) but not without one (limit 10).
  const bool far = (slot != -1 && d > 6.0f) || (slot == -1 && d > 10.0f);
  // One reason is enough: too far, the target closed, or no approach allowed. Even then the order
  // waits for a free path turn.
  if (!(far || closed || !MayApproach(s)) || !PathTurnFree()) return false;
  s.SetInt(i_StateFlags, s.Int(i_StateFlags) | 0x40);
  AI_tdst_Message m = MOD_NewMessage();
  ActorList_MakeOrderObject(List(), &m, target);
  OrderItself(s, m, 0, 0);
  return true;
}

// Target lost or blocked: out of the layout, no target, the own order.
void TargetLost(const Soldier& s) {
  // The actor leaves the layout while o_Target is still set, because the next call clears it.
  if (s.Word(o_Target)) MatrixLayout_RemoveActor(List(), s.Obj(o_Self));
  SandMan_fn_SetTarget(s.o, nullptr);
  if (PathTurnFree()) OwnKind1Order(s);
}

// Works in stages that can each end the frame: a pending order, a missing target, a dead target,
// leaving the fight band. Only then is an action chosen and weighed against the running one, with
// level saying whether it may cut in and allow whether it may start.
void Decide3(const Soldier& s) {
  OBJ_tdst_GameObject* o = s.o;
  bool allow = true;
  if (sandman::SceneLocked() || s.Int(i_Life) == 0 || s.Int(i_Mode) != 2) return;
  if (Yes(SandMan_fn_HasPendingOrder, o)) {
    SandMan_fn_ClearHitList(o);
    SandMan_fn_ProcessOrder(o);
    return;
  }
  SandMan_fn_FollowPath(o);
  const i32 state = s.Int(i_StateFlags);
  // Both groups need a bit set: 0x104 clears the hit list, 0x1C alone does not.
  if ((state & 0x1C) && (state & 0xF00)) SandMan_fn_ClearHitList(o);
  OBJ_tdst_GameObject* target = s.Obj(o_Target);
  if (sandman::SceneLocked() || s.Int(b_LinkDirect) == 1 || !target || s.Int(b_InSpawnZone) == 1) {
    TargetLost(s);
    return;
  }
  i32 life = 0;
  ActorModels_GetLife(List(), &life, target);
  if (life == 0 && TargetDied(s)) return;
  SandMan_fn_UpdateGoalPos(o);
  i32 band = 0;
  SandMan_fn_IsInFightBand(o, &band, 0);
  if (!band && LeaveFightBand(s)) return;
  // Read again, because TargetDied may have cleared it.
  target = s.Obj(o_Target);
  i32 flag = 0;
  if (OBJ_tdst_GameObject* owner = s.Obj(o_Owner)) Spawner_GetChildren(owner, &flag);
  if (!flag) {
    if (target && target == AI_EvalFunc_AIGetActorSlot_C(0)) Spawner_SetFlag(s.Obj(o_Owner), 1);
    ActorList_NoteHeroTime(List(), target);
  }
  if (target) ActorList_CountAttack(List(), target);
  i32 c = -1, level = kNotNow;
  SandMan_fn_GetBestAction(o, &c);
  SandMan_fn_GetInterruptLevel(o, &level, c);
  const i32 flags = s.Int(i_ActionFlags);
  if (flags & kAgain) {
    if (level == kNotNow) {
      // An unfinished action blocks the start through allow, yet level still drops to 5, so the
      // code goes on to the look-at step and does not depend on the level any more.
      if (s.Int(i_Action) != -1 && !Finished(s)) allow = false;
      level = kCutIn;
    } else {
      s.SetInt(b_ActionDone, 1);
      if (s.Int(b_GotoActive)) SandMan_fn_CancelGoto(o);
    }
    if (c == -1) sandman::Report("AI Error: No action chosen");
  } else if (flags & kUntilFinished) {
    // Levels 0 to 2 cut into an unfinished action; a level of 3 or more waits for its end.
    if (Finished(s) || level < 3) {
      SandMan_fn_ClearHitList(o);
      if (c == -1) sandman::Report("AI Error: No action chosen");
      if (level == kNotNow) level = kCutIn;
    } else {
      allow = false;
    }
  } else if (!(flags & kReplaceable)) {
    // Without handling flags there is nothing to wait for, so the choice is applied at once,
    // without regard to level or b_ActionDone.
    if (c != -1)
      Apply(s, c);
    else
      NoAction(s);
    return;
  } else {
    if (c != s.Int(i_Action)) {
      // An interrupting level marks the running action as done, which the start condition below
      // requires. Without one, a soldier already done lets the new choice in.
      if (level != kNotNow)
        s.SetInt(b_ActionDone, 1);
      else if (s.Int(b_ActionDone))
        level = kCutIn;
    } else if (level != kNotNow) {
      s.SetInt(b_ActionDone, 1);
    }
    if (c == -1) sandman::Report("AI Error: No action chosen");
  }
  if (s.Int(b_DodgeMove) || !s.Word(o_Target)) {
    const i32 i = s.Int(i_PathIndex);
    if (i >= 0 && i < kPathPoints) {
      // Points are 12 bytes each and start 4 bytes into the array, so index 3 lies at offset 4 +
      // 36 = 40. The range test above keeps the read inside the 100 points.
      const V p = s.Vec(a_PathPoints + 4 + 12 * static_cast<u32>(i));
      SandMan_fn_LookAtPoint(o, &p);
    }
  }
  if (level == kNotNow) return;
  // No action at all is reported and never started.
  if (c == -1) {
    sandman::Report("AI Error: No action chosen");
    return;
  }
  const i32 current = s.Int(i_Action);
  // The same word is started again only when it carries kAgain or kUntilFinished; any start also
  // needs allow and b_ActionDone.
  if ((c != current || (c & (kAgain | kUntilFinished))) && allow && s.Int(b_ActionDone)) {
    i32 slot = -1;
    SandMan_fn_CheckAttackTarget(o, &slot, c);
    i32 applied = c;
    SandMan_fn_SetBehaviorForAction(o, &applied, c);
    s.SetInt(i_ActionFlags, static_cast<i32>(static_cast<u32>(c) & 0xFF000000u));
    if (c < 0x01000000) sandman::Report("AI Error: Action without handling flags");
    // A repeated action gets the restart bit only if the item flag test agrees; action 25 is then
    // passed as 0x80000019.
    const bool restart = c == current && AI_EvalFunc_ACTTestNextItemFlags_C(o, 1);
    SandMan_fn_SetAction(o, (c & 0xFFFF) | (restart ? kRestart : 0));
  }
}

// The goal variant: it keeps the soldier moving along its path and gives it a target order once it
// may fight in the zone. Unlike Decide3, it takes a pending order only on a free path turn.
void Decide2(const Soldier& s) {
  OBJ_tdst_GameObject* o = s.o;
  if (sandman::SceneLocked() || s.Int(i_Life) == 0 || s.Int(i_Mode) != 2) return;
  if (OBJ_tdst_GameObject* target = s.Obj(o_Target)) ActorList_CountAttack(List(), target);
  if (Yes(SandMan_fn_HasPendingOrder, o) && PathTurnFree()) {
    SandMan_fn_ProcessOrder(o);
    return;
  }
  SandMan_fn_FollowPath(o);
  if (MayApproach(s)) {
    if (!Yes(SandMan_fn_IsTargetAlive, o)) {
      i32 found = 0;
      SandMan_fn_AcquireNearestHeroSide(o, &found, s.Obj(o_Target));
      if (found && PathTurnFree()) {
        SandMan_fn_SetTarget(o, s.Obj(o_NextTarget));
        // Cleared once it has become the target, so it is not taken up a second time.
        s.SetInt(o_NextTarget, 0);
        WalkToBestPosition(s, s.Obj(o_Goal));
        // Followed again so that the path just requested is taken up in the same frame.
        SandMan_fn_FollowPath(o);
      } else if (!found && PathTurnFree()) {
        NextOrder(s, 1, 0);
        return;
      }
    }
  } else if (!Yes(SandMan_fn_MayChaseTarget, o) && PathTurnFree()) {
    NextOrder(s, 1, 1);
    return;
  }
  SandMan_fn_UpdateGoalPos(o);
  if (Yes(SandMan_fn_MayFightInZone, o)) {
    if (PathTurnFree()) {
      AI_tdst_Message m = MOD_NewMessage();
      ActorList_MakeOrderTarget(List(), &m, s.Obj(o_Target));
      OrderItself(s, m, 0, 1);
      return;
    }
  } else if (!Yes(SandMan_fn_HasPathWhenNeeded, o) || Yes(SandMan_fn_IsAtPathEnd, o)) {
    // At the end of a path the soldier heads for its target. With no path where one is needed it
    // heads for its goal if it may approach, and otherwise takes the next order.
    if (Yes(SandMan_fn_IsAtPathEnd, o)) {
      if (PathTurnFree()) WalkToBestPosition(s, s.Obj(o_Target));
    } else if (MayApproach(s)) {
      if (PathTurnFree()) WalkToBestPosition(s, s.Obj(o_Goal));
    } else if (PathTurnFree()) {
      NextOrder(s, 1, 0);
      return;
    }
  }
  const i32 flags = s.Int(i_ActionFlags), current = s.Int(i_Action);
  // Mode 1 is passed when the running action is finished or has no handling flags, mode 0 when it
  // is still subject to replacement.
  auto choose = [&](i32 mode) {
    i32 c = -1;
    SandMan_fn_GetBestActionAtPoint(o, &c, current, mode);
    return c;
  };
  i32 c = -1;
  if (flags & kAgain) {
    c = choose(0);
  } else if (flags & kUntilFinished) {
    if (Finished(s)) {
      c = choose(1);
      if (c == -1) sandman::Report("AI Error: No action chosen");
    } else {
      c = current;
    }
  } else if (!(flags & kReplaceable)) {
    c = choose(1);
    if (c == -1)
      NoAction(s);
    else
      Apply(s, c);
    return;
  } else {
    c = choose(0);
  }
  // Only a soldier with no path left to follow turns this way: to its layout slot first, else to
  // the target. A zero vector counts as not set.
  if (s.Int(i_PathIndex) == -1 || Yes(SandMan_fn_IsAtPathEnd, o)) {
    const V slot = s.Vec(v_LayoutSlotPos), target = s.Vec(v_TargetPos);
    if (!IsZero(slot))
      SandMan_fn_LookAtPoint(o, &slot);
    else if (!IsZero(target))
      SandMan_fn_LookAtPoint(o, &target);
  }
  if (c != -1 && (c != s.Int(i_Action) || (c & (kAgain | kUntilFinished))) && s.Int(b_ActionDone)) {
    i32 slot = -1;
    SandMan_fn_CheckAttackNotWanted(o, &slot, c);
    Apply(s, c);
  }
}

// The transition may go on: the current action may be replaced, the soldier
// fights and the scene is free.
bool MayGoOn(const Soldier& s) {
  const i32 n = sandman::Unbanked(s, s.Int(i_Action) & 0xFFFF);
  // Actions 4 and 5 depend on b_ActionDone alone, even outside mode 2 or while the scene is
  // locked.
  if (n == 4 || n == 5) return s.Int(b_ActionDone) != 0;
  if (s.Int(i_Mode) != 2 || sandman::SceneLocked()) return false;
  return (s.Int(i_ActionFlags) & kUntilFinished) ? Finished(s) : s.Int(b_ActionDone) != 0;
}

void Transition1(const Soldier& s) {
  OBJ_tdst_GameObject* o = s.o;
  const i32 playing = AI_EvalFunc_ACTGetAction_C(o);
  // Actions 94 and 98 are left to play; 94 is the one SandMan_fn_OnSpawn starts for a soldier that
  // disintegrates in.
  if (s.Int(i_Mode) != 2 && playing != 94 && playing != 98) SandMan_fn_EnterCombatMode(o);
  if (!MayGoOn(s)) return;
  // Without a free path turn the soldier idles once its action ends. Track 4 is not stopped on
  // this return, so the transition is tried again.
  if (!PathTurnFree()) {
    if (Finished(s)) {
      i32 idle = -1;
      SandMan_fn_ChooseIdleAction(o, &idle);
      SandMan_fn_StartAction(o, idle & 0xFFFF, 0, 1);
    }
    return;
  }
  if (!s.Int(b_WeaponsDrawn)) {
    SandMan_fn_DrawWeapons(o);
    s.SetInt(b_WeaponsDrawn, 1);
  }
  SandMan_fn_CheckFastForwardRange(o);
  if (s.Int(kOrderId) != 0) {
    AI_EvalFunc_COLSetZDEActivation_C(o, 4, 0);
    AI_EvalFunc_DYNSetGravity_C(o, &kGravity);
    s.SetInt(b_DodgeMove, 0);
    OBJ_tdst_GameObject* sender = s.Obj(kOrderSender);
    // The old goal is needed as the starting node, so o_Goal changes only after this call.
    SandMan_fn_NavigateNetwork(o, s.Obj(o_Goal), sender);
    s.SetInt(o_Goal, s.Int(kOrderSender));
    if (!sender) sandman::Report("AI Error: Order without a sender node");
    const V goal = s.Vec(kOrderVector1);
    s.SetVec(v_GoalPos, goal);
    if (IsZero(goal)) sandman::Report("AI Error: Order without a goal position");
    SandMan_fn_LookAtPoint(o, &goal);
    // With the flags at zero, the next decision takes the branch that applies its choice at once.
    if (s.Int(b_ActionDone)) s.SetInt(i_ActionFlags, 0);
    s.SetInt(i_NavFlags, s.Int(i_NavFlags) & ~1);
    AI_EvalFunc_AITrackChange_C(2, Fn().navigate);
    s.SetInt(b_TeleportNoHold, 0);
    // The slot flag is changed while o_Target still names the target; two calls later it is
    // cleared.
    if (s.Word(o_Target)) MatrixLayout_SetSlotFlag(List(), s.Obj(o_Self), s.Obj(o_Target), 0);
    s.SetInt(o_NextTarget, 0);
    SandMan_fn_SetTarget(o, nullptr);
    s.SetInt(b_WatchTarget, 0);
    s.SetInt(b_ActionDone, 1);
    // Comes after o_Goal was replaced, so the path leads to the node that sent the order.
    WalkToBestPosition(s, s.Obj(o_Goal));
    SandMan_fn_ExpireStanceTimer(o);
  }
  // Also reached when the order id is 0; the transition then ends without changing goal or path.
  AI_EvalFunc_AITrackStop_C(4);
}

template <void (*Body)(const Soldier&)>
int Run() {
  OBJ_tdst_GameObject* soldier = AI_gpst_CurrentGameObject;
  MOD_ProcFrame frame(soldier);
  const Soldier s{soldier, sandman::SoldierVars(frame)};
  // An object without soldier variables is skipped and still returns done, so the track goes on
  // normally.
  if (s.v) Body(s);
  return MOD_C_Done;
}

}  // namespace

int SandMan_bhv_Decision3() { return Run<Decide3>(); }
int SandMan_bhv_Decision2() { return Run<Decide2>(); }
int SandMan_bhv_Transition1() { return Run<Transition1>(); }
