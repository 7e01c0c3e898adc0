// The track-3 routines of the soldier's fighting actions: attack, block,
// move, guard and close attacks, stand, knock-down and recovery, and the
// small routines the data binds (plain action, action done, sway). Each
// keeps b_ActionDone at 0 while its action must play on.
#include <algorithm>

#include "ai/library/ai_act.h"
#include "ai/library/ai_ani.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "models/managers/actor_list/actor_list.h"
#include "models/managers/actor_models/actor_models.h"
#include "models/enemies/sand_man/sand_man.h"
#include "models/enemies/sand_man/sand_man_refs.h"
#include "models/enemies/sand_man/sand_man_vars.h"
#include "models/managers/actor_list/actor_list_queries.h"

using namespace SandManVar;
using sandman::Soldier;
using V = MATH_tdst_Vector;

namespace {

// Steps the soldier's current fighting action forward, one pass at a time. The public routines
// hand a body to RunOnSoldier, which binds the running soldier's variables and does nothing for
// other objects. Most bodies ask whether the action has finished, then either hold b_ActionDone at
// 0 or release it and choose what follows: a new action, a fresh stance timer or the end of track
// 3. They share their state through the soldier's variables and report engagement at the target to
// the layout and the actor list.
constexpr i32 kRestart = static_cast<i32>(0x80000000u);
constexpr i32 kTargetInSight = 0x1000;
constexpr u32 kTargetWeapon = 4612;  // the target's weapon object
constexpr float kHalfSqrt2 = 0.707107f;

float Now() { return AI_EvalFunc_TIMEGet_C(); }
OBJ_tdst_GameObject* List() { return sandman::References().actorList; }
bool Finished(const Soldier& s) { return AI_EvalFunc_ACTIsActionFinished_C(s.o) != 0; }
// Goes through the query instead of comparing directly, so that numbers from the second action set
// match as well.
bool IsAction(const Soldier& s, i32 number) {
  i32 r = 0;
  SandMan_fn_IsActionNumber(s.o, &r, s.Int(i_Action) & 0xFFFF, number);
  return r != 0;
}
bool Ask(void (*ask)(OBJ_tdst_GameObject*, i32*), OBJ_tdst_GameObject* o) {
  i32 r = 0;
  ask(o, &r);
  return r != 0;
}
V Position(OBJ_tdst_GameObject* o) {
  V p{0.0f, 0.0f, 0.0f};
  if (o) AI_EvalFunc_OBJGetPosition_C(o, &p);
  return p;
}

// The slot at the target marked engaged: in the wide fight band, outside the
// hero's fast-forward and with the target in sight.
void MarkEngaged(const Soldier& s) {
  OBJ_tdst_GameObject* target = s.Obj(o_Target);
  if (!target) return;
  i32 band = 0;
  SandMan_fn_IsInFightBand(s.o, &band, 1);
  if (band && !s.Int(b_FastForward) && (s.Int(i_StateFlags) & kTargetInSight))
    MatrixLayout_SetSlotFlag(List(), s.Obj(o_Self), target, 1);
}

// The idle action after a stance change: 16 when the actor list is alert or
// the soldier waits on a link, else 0.
i32 IdleAfterStance(const Soldier& s) {
  i32 alert = 0;
  ActorList_GetValue(List(), &alert);
  return alert || Ask(SandMan_fn_IsWaitingOnLink, s.o) ? 16 : 0;
}

void Attack(const Soldier& s) {
  if (!Finished(s)) {
    s.SetInt(b_ActionDone, 0);
    // The flags of the running and the coming animation item are refreshed on each pass, so they
    // are current only while the attack plays.
    s.SetInt(i_ItemFlags, AI_EvalFunc_ACTGetItemFlags_C(s.o));
    s.SetInt(i_NextItemFlags, AI_EvalFunc_ACTGetNextItemFlags_C(s.o));
    return;
  }
  s.SetInt(b_ActionDone, 1);
  SandMan_fn_ClearHitList(s.o);
  // An ordered attack already ended by a hit is no longer marked as started, so its hit mark
  // survives this step. One that played to its end is closed here without a hit.
  if (Ask(SandMan_fn_IsOrderedAttackStarted, s.o)) SandMan_fn_EndOrderedAttack(s.o);
  if (OBJ_tdst_GameObject* target = s.Obj(o_Target)) {
    // Only sight is asked for here, so a finished attack marks the slot even outside the fight
    // band that MarkEngaged insists on.
    if (s.Int(i_StateFlags) & kTargetInSight) MatrixLayout_SetSlotFlag(List(), s.Obj(o_Self), target, 1);
    const V here = s.Vec(v_Position);
    ActorList_StampTargetNear(List(), target, &here);
    ActorList_fn_MarkAttackDone(List(), s.Obj(o_Self), target);
  }
  AI_EvalFunc_AITrackStop_C(3);
}

void Block(const Soldier& s) {
  SandMan_fn_CheckFastForwardRange(s.o);
  // Released first and taken back below while the block must hold, so each other way out leaves
  // the action free to change.
  s.SetInt(b_ActionDone, 1);
  if (Finished(s) && !IsAction(s, 30)) SandMan_fn_SetAction(s.o, 30);
  const float now = Now();
  // With start and ready time both 10, a hold of 3 and a delay of 0.5, the soldier is held from
  // 10.5 until just before 13. A block pause moves the ready time later and so shortens that span.
  if (now - s.Float(f_BlockStartTime) < s.Float(f_BlockHold) &&
      now - s.Float(f_BlockReadyTime) >= s.Float(f_BlockDelay)) {
    s.SetInt(b_ActionDone, 0);
    return;
  }
  if (!IsAction(s, 30)) return;
  s.SetInt(i_ActionFlags, 0x8010000);
  SandMan_fn_RestartStanceTimer(s.o);
  MarkEngaged(s);
}

void Move(const Soldier& s) {
  s.SetInt(b_ActionDone, 0);
  SandMan_fn_CheckFastForwardRange(s.o);
  if (Finished(s)) {
    SandMan_fn_CancelGoto(s.o);
    s.SetInt(b_ActionDone, 1);
    AI_EvalFunc_AITrackStop_C(3);
    return;
  }
  if (!IsAction(s, 19) || !s.Int(b_BlendTurnWalk)) return;
  // Turns the wanted angle into a blend share from 0 to 1: 0.35 gives about 0.5, and 0.707 or more
  // gives the full share.
  const float e = std::min(s.Float(f_WantedSightAngle), kHalfSqrt2) / kHalfSqrt2;
  const float dt = AI_EvalFunc_TIMEGetDt_C();
  const float w2 = std::max(AI_EvalFunc_ANIBlendGetWeight_C(s.o, 2) - dt, 0.0f);
  AI_EvalFunc_ANIBlendSetWeight_C(s.o, 2, w2);
  float w1 = AI_EvalFunc_ANIBlendGetWeight_C(s.o, 1);
  // The weight moves by the frame time towards e and stops there without overshooting. From 0.2
  // towards 0.5 with a frame of 0.02 it becomes 0.22.
  w1 = w1 < e ? std::min(std::min(w1 + dt, e), 1.0f) : std::max(std::max(w1 - dt, e), 0.0f);
  // Capped by what layer 2 still holds, so the two weights never add up to more than 1: with layer
  // 2 at 0.9, layer 1 gets at most 0.1.
  AI_EvalFunc_ANIBlendSetWeight_C(s.o, 1, std::min(w1, 1.0f - w2));
}

void Guard(const Soldier& s) {
  s.SetInt(b_ActionDone, 0);
  if (Finished(s)) {
    // Clearing the engage count also takes away the count-based reason ShouldGuard has for
    // answering "yes"; otherwise the soldier could go straight back into guarding. There is no
    // return here, so the parry test still runs in this pass.
    s.SetInt(i_EngageCount, 0);
    s.SetInt(i_RetreatCount, 0);
    s.SetInt(b_ActionDone, 1);
    s.SetInt(i_StateFlags, s.Int(i_StateFlags) & ~0x2000);
    SandMan_fn_StampStanceTime(s.o);
  }
  i32 may7 = 0;
  SandMan_fn_MayUseAction7(s.o, &may7, 0);
  if (may7) {
    s.SetInt(b_ActionDone, 1);
    return;
  }
  OBJ_tdst_GameObject* target = s.Obj(o_Target);
  if (!target) return;
  const i32 frames = AI_EvalFunc_ANIGetLayerFrameCount_C(s.o, 0);
  // No parry during the first 35 percent of the animation: of 100 frames, it is possible from
  // frame 35 on. An empty layer is turned away as well.
  if (frames <= 0 || AI_EvalFunc_ANIGetLayerFrame_C(s.o, 0) < 0.35f * static_cast<float>(frames)) return;
  i32 rating = 0;
  ActorModels_GetActionFromHero(List(), &rating, target);
  s.SetInt(i_CrowdRule, rating);
  if (rating != 50 || !Ask(SandMan_fn_MayParry, s.o)) return;
  OBJ_tdst_GameObject* weapon = MOD_Object(static_cast<u32>(sandman::ReadOtherInt(plat::PtrToWord(target), kTargetWeapon)));
  if (!weapon) return;
  const V at = Position(weapon);
  // The parry waits until the weapon's position is inside the soldier's own volume.
  if (!AI_EvalFunc_COLIsPointInBV_C(s.o, &at)) return;
  i32 word = -1;
  SandMan_fn_GetBlockAction(s.o, &word);
  if (word == -1) sandman::Report("AI Error: No block action");
  i32 applied = word;
  SandMan_fn_SetBehaviorForAction(s.o, &applied, word);
  // Only the top byte is kept as flags; the action number itself is chosen next, from the
  // direction of the hurt.
  s.SetInt(i_ActionFlags, static_cast<i32>(static_cast<u32>(applied) & 0xFF000000u));
  i32 dir = -1;
  SandMan_fn_GetBlockDirAction(s.o, &dir, s.Int(i_HurtDirection));
  SandMan_fn_SetAction(s.o, (dir & 0xFFFF) | kRestart);
  SandMan_fn_SetSight(s.o, target, 1.0f, 0);
}

void Plain(const Soldier& s) {
  s.SetInt(b_ActionDone, 0);
  if (!Finished(s)) return;
  s.SetInt(b_ActionDone, 1);
  SandMan_fn_RestartStanceTimer(s.o);
  AI_EvalFunc_AITrackStop_C(3);
}

void Done(const Soldier& s) { s.SetInt(b_ActionDone, 1); }

void Stand(const Soldier& s) {
  SandMan_fn_CheckFastForwardRange(s.o);
  s.SetInt(b_ActionDone, 0);
  // Actions 113 and 114 must play out, while anything else may be interrupted at once. When one
  // ends, b_ActionDone stays 0 for this pass and is released on the next, once the idle action is
  // current.
  if (!IsAction(s, 113) && !IsAction(s, 114))
    s.SetInt(b_ActionDone, 1);
  else if (Finished(s))
    SandMan_fn_SetAction(s.o, IdleAfterStance(s));
  MarkEngaged(s);
}

void Sway(const Soldier& s) { SandMan_fn_UpdateSway(s.o); }

// The end of the getting-up: the fight resumes with a third of the life.
void GotUp(const Soldier& s) {
  s.SetInt(b_ActionDone, 1);
  s.SetInt(i_SpecialState, 0);
  s.SetInt(b_DodgeMove, 0);
  s.SetInt(i_StateFlags, s.Int(i_StateFlags) & ~0xf00);
  if (OBJ_tdst_GameObject* target = s.Obj(o_Target)) {
    if (target == AI_EvalFunc_AIGetActorSlot_C(1)) {
      const V here = s.Vec(v_Position);
      ActorList_StampTargetNear(List(), target, &here);
    }
    V best{0.0f, 0.0f, 0.0f};
    SandMan_fn_GetBestTargetPos(s.o, &best, s.Obj(o_Goal));
    SandMan_fn_RequestPath(s.o, &best);
    SandMan_fn_RestartTransition(s.o);
  } else {
    i32 free = 0;
    ActorList_IsQuietFrame(List(), &free);
    // Without a target an order is picked first, and the goal is read only afterwards, so a goal
    // changed by that order is the one used for the path.
    if (free) {
      SandMan_fn_PickOrder(s.o, 1, 0);
      V best{0.0f, 0.0f, 0.0f};
      SandMan_fn_GetBestTargetPos(s.o, &best, s.Obj(o_Goal));
      SandMan_fn_RequestPath(s.o, &best);
    }
  }
  SandMan_fn_RestartStanceTimer(s.o);
  SandMan_fn_ResetWoundSlots(s.o);
  s.SetInt(i_LifeReserve, s.Int(i_LifeReserveStart));
  // Whole-number division: a maximum of 100 gives 33, but one below 3 gives 0, which IsDead would
  // read as dead. Hence the report.
  const i32 life = s.Int(i_LifeMax) / 3;
  if (life < 1) sandman::Report("SandMan_bhv_KnockDownAction");
  s.SetInt(i_Life, life);
  SandMan_fn_StartAction(s.o, 16, 0, 1);
}

void KnockDown(const Soldier& s) {
  s.SetFloat(f_TurnSpeed, 0.0f);
  s.SetFloat(f_TurnTime, 0.0f);
  s.SetInt(b_ActionDone, 0);
  const bool fall = IsAction(s, 124) || IsAction(s, 125);
  if (Finished(s)) {
    // A finished fall leads on to action 89; any other action ending here counts as the getting-up
    // and resumes the fight.
    if (fall)
      SandMan_fn_SetAction(s.o, 89);
    else
      GotUp(s);
    return;
  }
  i32 may7 = 0;
  SandMan_fn_MayUseAction7(s.o, &may7, 0);
  // The knock-down is broken off in favour of a fall action, and the rest of the pass is skipped
  // because the action has just changed.
  if (may7) {
    i32 w = -1;
    SandMan_fn_GetFallAction(s.o, &w);
    SandMan_fn_StartAction(s.o, w, 0, 0);
    return;
  }
  OBJ_tdst_GameObject* target = s.Obj(o_Target);
  if (!target || !fall) return;
  const i32 theirs = AI_EvalFunc_ACTGetAction_C(target);
  // While the target plays either of these two actions, the falling soldier is stopped on the
  // spot, with the same two calls as in the stop on a block.
  if (theirs != 450 && theirs != 451) return;
  const V still{0.0f, 0.0f, 0.0f};
  AI_EvalFunc_DYNSetSpeed_C(s.o, &still);
  AI_EvalFunc_ANISetLayerMode_C(s.o, 0, 3);
}

void Recover(const Soldier& s) {
  s.SetInt(b_ActionDone, 0);
  if (!Finished(s)) return;
  SandMan_fn_RestartStanceTimer(s.o);
  // b_ActionDone is still 0 here, so releasing the soldier is left to whatever routine runs with
  // action 88.
  SandMan_fn_StartAction(s.o, 88, 0, 1);
}


}  // namespace

int SandMan_bhv_AttackAction() { return sandman::RunOnSoldier<Attack>(); }
int SandMan_bhv_BlockAction() { return sandman::RunOnSoldier<Block>(); }
int SandMan_bhv_MoveAction() { return sandman::RunOnSoldier<Move>(); }
int SandMan_bhv_GuardAction() { return sandman::RunOnSoldier<Guard>(); }
int SandMan_bhv_PlainAction() { return sandman::RunOnSoldier<Plain>(); }
int SandMan_bhv_ActionDone() { return sandman::RunOnSoldier<Done>(); }
int SandMan_bhv_StandAction() { return sandman::RunOnSoldier<Stand>(); }
int SandMan_bhv_Sway() { return sandman::RunOnSoldier<Sway>(); }
int SandMan_bhv_KnockDownAction() { return sandman::RunOnSoldier<KnockDown>(); }
int SandMan_bhv_RecoverAction() { return sandman::RunOnSoldier<Recover>(); }
