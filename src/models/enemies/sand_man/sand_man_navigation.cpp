// The soldier on its way to its goal: the navigation track (path, re-plan,
// the look-out for a hero-side actor, the walking action) and the switch to
// fighting once the current action may end; the re-target to the nearest
// hero-side actor and the test that the target still lives.
#include "ai/library/ai_act.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "models/managers/actor_list/actor_list.h"
#include "models/managers/actor_manager/actor_manager.h"
#include "models/managers/actor_models/actor_models.h"
#include "models/runtime/call_log.h"
#include "models/enemies/sand_man/sand_man.h"
#include "models/enemies/sand_man/sand_man_space.h"
#include "platform/p32.h"

using namespace SandManVar;
using namespace sandman;

namespace {

constexpr u32 kDecision2Key = 0x320007d5u, kTransition1Key = 0x320007d8u,
              kRetargetKey = 0x320007d6u;
constexpr i32 kNotNow = 20;
// The three flags lie in the top byte that Apply copies to i_ActionFlags. Navigate tests them in
// this order, so the first one set decides.
constexpr i32 kAgainFlag = 0x2000000, kUntilFinished = 0x4000000,
              kReplaceable = 0x8000000;
constexpr Vec kGravity{0.0f, 0.0f, -25.0f};
constexpr float kSearchHalfAngle = 0.785398f;

struct Functions {
  AI_tdst_Function *decision2;
  AI_tdst_Function *transition1;
  AI_tdst_Function *retarget;
};
// The pointers are kept until the stamp asks for them again, so callers fetch them here at the
// moment of use rather than hold one.
const Functions &Fn() {
  static MOD_tdst_ProcStamp s_stamp;
  static Functions s_fn{};
  if (s_stamp.MustResolve())
    s_fn = Functions{MOD_ResolveFunction(kDecision2Key),
                     MOD_ResolveFunction(kTransition1Key),
                     MOD_ResolveFunction(kRetargetKey)};
  return s_fn;
}

OBJ_tdst_GameObject *List() { return References().actorList; }
bool Yes(void (*query)(OBJ_tdst_GameObject *, i32 *), OBJ_tdst_GameObject *o) {
  i32 r = 0;
  query(o, &r);
  return r != 0;
}
bool IsAttack(OBJ_tdst_GameObject *o, i32 word) {
  i32 r = 0;
  SandMan_fn_IsAttackAction(o, &r, word & 0xFFFF);
  return r != 0;
}
void ReportIfAttack(OBJ_tdst_GameObject *o, i32 word) {
  // Reports and nothing more: the caller goes on and applies the action all the same.
  if (IsAttack(o, word))
    Report("AI Error: Attack Wanted in a BAD behavior. See an engineer");
}
// The word's behaviour, its flag byte and its action.
void Apply(const Soldier &s, i32 word) {
  // The word 0x0400005E splits into flags 0x04000000, which is kUntilFinished, and action 94. What
  // the call writes to applied is not read afterwards.
  i32 applied = word;
  SandMan_fn_SetBehaviorForAction(s.o, &applied, word);
  s.SetInt(i_ActionFlags, static_cast<i32>(static_cast<u32>(word) & 0xFF000000u));
  SandMan_fn_SetAction(s.o, word & 0xFFFF);
}
bool Finished(OBJ_tdst_GameObject *o) {
  return AI_EvalFunc_ACTIsActionFinished_C(o) != 0;
}
bool IsAction(const Soldier &s, i32 number) {
  i32 r = 0;
  SandMan_fn_IsActionNumber(s.o, &r, s.Int(i_Action) & 0xFFFF, number);
  return r != 0;
}
// The soldier orders itself the order, then picks and runs it.
void OrderItself(const Soldier &s, const AI_tdst_Message &m) {
  // PickOrder with two zeros looks through the whole queue and takes the highest kind, so the
  // order that runs may be another than the one just queued. One of the same kind as the current
  // order takes its place directly, without a new transition.
  SandMan_fn_QueueOrder(s.o, &m);
  SandMan_fn_PickOrder(s.o, 0, 0);
  SandMan_fn_ProcessOrder(s.o);
}

// The target search of a walking soldier: the found actor (null none);
// `ended` when the rush started and the frame ends.
OBJ_tdst_GameObject *LookOut(const Soldier &s, bool *ended) {
  OBJ_tdst_GameObject *o = s.o;
  *ended = false;
  i32 busy = 0;
  SandMan_fn_IsOwnerBusy(o, &busy);
  const bool skip = SceneLocked() || s.Obj(o_Target) ||
                    !Yes(SandMan_fn_MayRunOnLink, o) || s.Int(b_InSpawnZone) ||
                    busy || ((s.Int(i_Properties) & 0x10) && !s.Int(b_WasHurt));
  if (skip) {
    if (s.Word(o_Target))
      s.SetInt(b_WatchTarget, 1);
    return nullptr;
  }
  const i32 behavior = s.Int(i_Behavior);
  if (behavior == 13 || behavior == 14)
    return nullptr;
  s.SetVec(v_TargetCell, kNull);
  s.SetVec(v_PrevTargetCell, kNull);
  s.SetInt(b_WatchTarget, 1);
  Vec along = kNull;
  SandMan_fn_GetSpawnMoveVector(o, &along);
  i32 flags = 0;
  SandMan_fn_GetSpawnModeFlags(o, &flags);
  // The height window hangs on the goal, not on the soldier: goal z 12 with limits -2 and 3 gives
  // a range from 10 to 15.
  const float goalZ = PositionOf(s.Obj(o_Goal)).z;
  const Vec here = s.Vec(v_Position);
  OBJ_tdst_GameObject *found = nullptr;
  ActorList_SelectTarget(List(), &found, s.Int(i_ActorType), s.Obj(o_Self),
                             &here, &along, kSearchHalfAngle,
                             goalZ + s.Float(f_HeightMin),
                             goalZ + s.Float(f_HeightMax), flags);
  if (!found)
    return nullptr;
  const u32 word = plat::PtrToWord(found);
  // A soldier that already has a next target just takes the newer one, with no second try at the
  // rush. Null goes back, yet Navigate can still act on it, since it tests o_NextTarget too.
  if (s.Obj(o_NextTarget)) {
    s.SetInt(o_NextTarget, static_cast<i32>(word));
    return nullptr;
  }
  s.SetInt(o_NextTarget, static_cast<i32>(word));
  i32 rush = 0;
  SandMan_fn_MayRush(o, &rush, AI_EvalFunc_MATHRandFloat_C(1.0f, 100.0f));
  if (!rush)
    return found;
  i32 word51 = -1;
  SandMan_fn_GetAction51(o, &word51);
  ReportIfAttack(o, word51);
  Apply(s, word51);
  *ended = true;
  return nullptr;
}

void Navigate(const Soldier &s) {
  OBJ_tdst_GameObject *o = s.o;
  if (SceneLocked() || Yes(SandMan_fn_IsDead, o) || s.Int(i_Mode) != 2)
    return;
  if (Yes(SandMan_fn_HasPendingOrder, o) && PathTurnFree()) {
    SandMan_fn_ProcessOrder(o);
    return;
  }
  SandMan_fn_FollowPath(o);
  if (Yes(SandMan_fn_IsAtPathEnd, o)) {
    if (PathTurnFree()) {
      // With keep set, PickOrder makes the soldier's own order the pending one and does not read
      // the queue, so ProcessOrder can start it in the same frame.
      SandMan_fn_PickOrder(o, 1, 1);
      SandMan_fn_ProcessOrder(o);
      return;
    }
  } else if (!Yes(SandMan_fn_HasPathWhenNeeded, o) && PathTurnFree()) {
    const Vec goal = s.Vec(v_GoalPos);
    SandMan_fn_RequestPath(o, &goal);
  }
  bool ended = false;
  OBJ_tdst_GameObject *found = LookOut(s, &ended);
  if (ended)
    return;
  i32 playing51 = 0;
  SandMan_fn_IsAction51Playing(o, &playing51);
  // Action 51 holds back the approach to a target known from before, but not to one found in this
  // frame. Clearing b_LinkDirect lets PushOut move the soldier out of blocked cells again.
  if (found || (s.Obj(o_NextTarget) && !playing51)) {
    s.SetInt(b_LinkDirect, 0);
    OBJ_tdst_GameObject *next = s.Obj(o_NextTarget);
    MatrixLayout_TakeSlot(List(), next, s.Obj(o_Self), 63);
    const i32 layout = ListInt(MATRIXLAYOUT_C_ChosenLayout);
    i32 may = 0;
    SandMan_fn_MayApproach(o, &may, next, layout);
    // If the approach is refused or the path turn is taken, o_NextTarget stays and the walk goes
    // on, so a later frame can try again.
    if (may && PathTurnFree()) {
      AI_tdst_Message m = MOD_NewMessage();
      ActorList_MakeOrderObject(List(), &m, next);
      OrderItself(s, m);
      return;
    }
  }
  if (Yes(SandMan_fn_MayChaseTarget, o) && PathTurnFree()) {
    AI_tdst_Message m = MOD_NewMessage();
    ActorList_MakeOrderTarget(List(), &m, s.Obj(o_Target));
    OrderItself(s, m);
    return;
  }
  const i32 action = s.Int(i_Action), flags = s.Int(i_ActionFlags);
  // With one of the three flags set, a new action goes through the check at the end, which also
  // wants b_ActionDone. With none set it is applied on the spot and change stays false, so the end
  // does not apply it twice.
  bool change = false;
  i32 b = -1;
  if (flags & kAgainFlag) {
    SandMan_fn_GetBestActionAtPoint(o, &b, action, 0);
    i32 level = 0;
    SandMan_fn_GetInterruptLevel(o, &level, b);
    change = level != kNotNow;
  } else if (flags & kUntilFinished) {
    if (Finished(o)) {
      change = true;
      SandMan_fn_GetBestActionAtPoint(o, &b, action, 1);
    }
  } else if (flags & kReplaceable) {
    SandMan_fn_GetBestActionAtPoint(o, &b, action, 0);
    i32 level = 0;
    SandMan_fn_GetInterruptLevel(o, &level, b);
    change = level != kNotNow || b != action;
  } else {
    SandMan_fn_GetBestActionAtPoint(o, &b, action, 1);
    if (b == -1) {
      // Zero means the timer is not running. The first empty answer starts it; an empty answer
      // more than 0.5 s later reports and sets it back to zero, which keeps the report from coming
      // on each frame.
      const float since = s.Float(f_NoActionTime);
      if (since == 0.0f) {
        s.SetFloat(f_NoActionTime, AI_EvalFunc_TIMEGet_C());
      } else if (AI_EvalFunc_TIMEElapsed_C(since, 0.5f)) {
        s.SetFloat(f_NoActionTime, 0.0f);
        Report("AI Error: No action for 0.5 s");
      }
    } else {
      ReportIfAttack(o, b);
      Apply(s, b);
    }
  }
  const i32 index = s.Int(i_PathIndex);
  Vec look;
  if (index >= 0 && InPath(index)) {
    look = s.Vec(PathAt(index));
  } else {
    look = s.Vec(v_GoalPos);
    // A null v_GoalPos counts as not set, and the position of the goal object serves instead.
    if (IsNull(look))
      look = PositionOf(s.Obj(o_Goal));
  }
  SandMan_fn_LookAtPoint(o, &look);
  if (change && b != s.Int(i_Action) && s.Int(b_ActionDone)) {
    ReportIfAttack(o, b);
    i32 slot = -1;
    SandMan_fn_CheckAttackNotWanted(o, &slot, b);
    ReportIfAttack(o, b);
    Apply(s, b);
  }
}

// The target's speed starts the speed history again, the slot is marked
// not engaged, and a path to the place near the target is planned.
void Approach(const Soldier &s) {
  OBJ_tdst_GameObject *o = s.o;
  if (OBJ_tdst_GameObject *target = s.Obj(o_Target)) {
    Vec speed = kNull;
    AI_EvalFunc_DYNGetSpeed_C(target, &speed);
    // All five samples take this speed, so that those of a former target do not weigh on the
    // average.
    SandMan_fn_ResetSpeedHistory(o, &speed);
    MatrixLayout_SetSlotFlag(List(), s.Obj(o_Self), target, 0);
  }
  Vec p = kNull;
  SandMan_fn_GetBestTargetPos(o, &p, s.Obj(o_Goal));
  SandMan_fn_RequestPath(o, &p);
  SandMan_fn_FollowPath(o);
}

void Engage(const Soldier &s) {
  OBJ_tdst_GameObject *o = s.o;
  if (s.Int(i_Mode) != 2 && !IsAction(s, 94) && !IsAction(s, 98))
    SandMan_fn_EnterCombatMode(o);
  // Actions 4 and 5 skip the tests of mode and scene lock and wait for b_ActionDone alone.
  if (IsAction(s, 5) || IsAction(s, 4)) {
    if (!s.Int(b_ActionDone))
      return;
  } else {
    if (s.Int(i_Mode) != 2 || SceneLocked())
      return;
    // An action flagged kUntilFinished must have played to its end; the others need b_ActionDone.
    if (s.Int(i_ActionFlags) & kUntilFinished ? !Finished(o)
                                              : !s.Int(b_ActionDone))
      return;
  }
  // While the path turn is taken the switch waits, and a soldier whose action has ended is given
  // an idle one so that it does not stand without any.
  if (!PathTurnFree()) {
    if (Finished(o)) {
      i32 idle = -1;
      SandMan_fn_ChooseIdleAction(o, &idle);
      SandMan_fn_StartAction(o, idle, 1, 0);
    }
    return;
  }
  if (!s.Int(b_WeaponsDrawn)) {
    SandMan_fn_DrawWeapons(o);
    s.SetInt(b_WeaponsDrawn, 1);
  }
  SandMan_fn_CheckFastForwardRange(o);
  s.SetInt(i_NavFlags, s.Int(i_NavFlags) & ~0x1);
  AI_EvalFunc_COLSetZDEActivation_C(o, 4, 0);
  AI_EvalFunc_DYNSetGravity_C(o, &kGravity);
  // A dodge left over would keep Dodge from choosing again until its path was gone.
  s.SetInt(b_DodgeMove, 0);
  SandMan_fn_ExpireStanceTimer(o);
  SandMan_fn_CancelTeleport(o);
  if (s.Obj(o_Target)) {
    // The stored slot belongs to the old target, so it is thrown away; -1 is the value Placement
    // treats as no slot. An empty next target also counts as different here, and the old target is
    // then kept.
    if (s.Word(o_NextTarget) != s.Word(o_Target)) {
      s.SetVec(v_LayoutSlotPos, kNull);
      s.SetInt(i_LayoutSlot, -1);
    }
    if (s.Word(o_NextTarget))
      SandMan_fn_SetTarget(o, s.Obj(o_NextTarget));
    Approach(s);
    s.SetInt(b_ActionDone, 1);
    // The reverse of SandMan_fn_ApplyOrderTransition: track 2 gets the decision routine and track
    // 4 is stopped, last of all, when the stores are done.
    AI_EvalFunc_AITrackChange_C(2, Fn().decision2);
    AI_EvalFunc_AITrackStop_C(4);
    return;
  }
  if (!s.Word(o_NextTarget)) {
    // With neither a target nor a next one, the soldier goes to the transition of order kind 1,
    // which has the same key.
    AI_EvalFunc_AITrackChange_C(4, Fn().transition1);
    return;
  }
  SandMan_fn_SetTarget(o, s.Obj(o_NextTarget));
  Approach(s);
  AI_EvalFunc_AITrackChange_C(2, Fn().decision2);
  // Unlike the case with a target above, an action flagged kAgainFlag keeps b_ActionDone as it
  // was.
  if (!(s.Int(i_ActionFlags) & kAgainFlag))
    s.SetInt(b_ActionDone, 1);
  AI_EvalFunc_AITrackStop_C(4);
}

} // namespace

int SandMan_bhv_Navigate() {
  OBJ_tdst_GameObject *soldier = AI_gpst_CurrentGameObject;
  MOD_ProcFrame frame(soldier);
  const Soldier s{soldier, SoldierVars(frame)};
  if (s.v)
    Navigate(s);
  return MOD_C_Done;
}

int SandMan_bhv_Engage() {
  OBJ_tdst_GameObject *soldier = AI_gpst_CurrentGameObject;
  MOD_ProcFrame frame(soldier);
  const Soldier s{soldier, SoldierVars(frame)};
  if (s.v)
    Engage(s);
  return MOD_C_Done;
}

void SandMan_fn_AcquireNearestHeroSide(OBJ_tdst_GameObject *soldier, i32 *out,
                                       OBJ_tdst_GameObject *excluded) {
  MOD_LogCall("SandMan_fn_AcquireNearestHeroSide %u %u",
              plat::PtrToWord(soldier), plat::PtrToWord(excluded));
  MOD_ProcFrame frame(soldier);
  const Soldier s{soldier, SoldierVars(frame)};
  *out = 0;
  if (!s.v)
    return;
  OBJ_tdst_GameObject *n = nullptr;
  Actor_Manager_GetNearestActor(References().registry, &n, 0, s.Obj(o_Self));
  OBJ_tdst_GameObject *nearest = n ? MOD_Object(plat::PtrToWord(n)) : nullptr;
  OBJ_tdst_GameObject *x =
      excluded ? MOD_Object(plat::PtrToWord(excluded)) : nullptr;
  if (!nearest || nearest == x)
    return;
  // f_EntrySpeed serves as the reach here. Written as a negated <=, the test also turns away a
  // distance that is not a number.
  if (!(Length(Sub(s.Vec(v_Position), PositionOf(nearest))) <=
        s.Float(f_EntrySpeed)))
    return;
  s.SetInt(o_NextTarget, static_cast<i32>(plat::PtrToWord(nearest)));
  i32 added = 0;
  ActorList_AddActor(List(), s.Obj(o_Self), 1, &added);
  // The retarget routine, the one of order kind 3, starts if added comes back non-zero;
  // o_NextTarget is changed and the answer is 1 either way.
  if (added)
    AI_EvalFunc_AITrackChange_C(4, Fn().retarget);
  *out = 1;
}

void SandMan_fn_IsTargetAlive(OBJ_tdst_GameObject *soldier, i32 *out) {
  MOD_LogCall("SandMan_fn_IsTargetAlive %u", plat::PtrToWord(soldier));
  MOD_ProcFrame frame(soldier);
  const Soldier s{soldier, SoldierVars(frame)};
  *out = 0;
  if (!s.v)
    return;
  OBJ_tdst_GameObject *target = s.Obj(o_Target);
  if (!target)
    return;
  // Any value but 0 counts as alive, a negative one included.
  i32 life = 0;
  ActorModels_GetLife(List(), &life, target);
  *out = life != 0 ? 1 : 0;
}
