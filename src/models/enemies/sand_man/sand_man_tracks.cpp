// The soldier's small track routines (waiting for an order, jumping, the
// two moves, frozen) and the helpers many routines share: starting an
// action or an end action, appearing, applying and forgetting a hurt, the
// collapse state, stopping the other tracks, the fall death and the timed
// fast-forward.
#include <algorithm>
#include <cmath>

#include "ai/library/ai_act.h"
#include "ai/library/ai_ani.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_mdf.h"
#include "ai/library/ai_model.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "models/managers/actor_list/actor_list.h"
#include "models/enemies/sand_man/sand_man.h"
#include "models/enemies/sand_man/sand_man_refs.h"
#include "models/enemies/sand_man/sand_man_vars.h"
#include "models/mechanisms/vcr_control/vcr_control.h"
#include "models/managers/actor_list/actor_list_queries.h"

using namespace SandManVar;
using sandman::Soldier;
using V = MATH_tdst_Vector;

namespace {

// Runs the soldier's small behaviours and the helpers that start, freeze or end its actions. Run
// opens a procedure frame on the current game object and calls a behaviour body if the variable
// block is bound; the helpers open theirs through Proc. They share state through the soldier's
// variables: the jump, move and frozen bodies write b_ActionDone to tell whether the running
// action may be replaced, and f_LandTime decides both landing and death without ground. An action
// word carries its number in the low 16 bits and its flags in the high byte, which i_ActionFlags
// keeps.
constexpr i32 kRestart = static_cast<i32>(0x80000000u);
constexpr i32 kPelvisModifier = 0;
constexpr float kLethalDamage = 1000.0f;
// Seconds since f_LandTime after which AwaitOrder and Jump end the soldier; the per-frame update
// has its own limit of 10 seconds.
constexpr float kNoGroundDeath = 7.0f;
constexpr i32 kOnGround = 0x2, kNoGroundAhead = 0x400000, kTargetInSight = 0x1000;

float Now() { return AI_EvalFunc_TIMEGet_C(); }
OBJ_tdst_GameObject* List() { return sandman::References().actorList; }
bool Finished(const Soldier& s) { return AI_EvalFunc_ACTIsActionFinished_C(s.o) != 0; }
bool IsAction(const Soldier& s, i32 number) {
  i32 r = 0;
  SandMan_fn_IsActionNumber(s.o, &r, s.Int(i_Action) & 0xFFFF, number);
  return r != 0;
}
bool FastForwardRuns() {
  i32 on = 0;
  ActorList_GetFastSpawn(List(), &on);
  return on != 0;
}

// The death after too long without ground.
void DieWithoutGround(const Soldier& s) {
  VCR_Control_RaiseAvailableTime(sandman::References().rewindControl, 0.3f);
  if (s.Float(f_Disintegrate) > 0.0f) {
    SandMan_fn_SetAction(s.o, 95);
    SandMan_fn_DieAsSand(s.o);
    SandMan_fn_DieAsSandTowardsHero(s.o);
  } else {
    SandMan_fn_SetAction(s.o, 87);
  }
  SandMan_fn_Die(s.o, 0);
}

void Land(const Soldier& s) {
  SandMan_fn_GroundParticles(s.o, 2.0f, 1.0f);
  SandMan_fn_SetAction(s.o, 5);
}

// With a target in the wide fight band and in sight, outside the hero's
// fast-forward, the soldier marks its slot as engaged.
void MarkEngaged(const Soldier& s) {
  OBJ_tdst_GameObject* target = s.Obj(o_Target);
  if (!target) return;
  i32 band = 0;
  SandMan_fn_IsInFightBand(s.o, &band, 1);
  if (band && !s.Int(b_FastForward) && (s.Int(i_StateFlags) & kTargetInSight))
    MatrixLayout_SetSlotFlag(List(), s.Obj(o_Self), target, 1);
}

void AwaitOrder(const Soldier& s) {
  const V still{0.0f, 0.0f, 0.0f};
  AI_EvalFunc_DYNSetSpeed_C(s.o, &still);
  // Tested before the order wait, so a soldier without ground dies even while its wait is still
  // running.
  if (AI_EvalFunc_TIMEElapsed_C(s.Float(f_LandTime), kNoGroundDeath)) {
    DieWithoutGround(s);
    return;
  }
  // With a wait until 12.4, the frame at 12.0 stops here; the frame at 12.5 clears the wait to 0,
  // which lets later frames pass as well. If the ground bit is missing then, the order is taken in
  // the first later frame that has it.
  if (s.Float(f_OrderWaitUntil) > Now()) return;
  s.SetFloat(f_OrderWaitUntil, 0.0f);
  if (s.Int(i_StateFlags) & kOnGround) SandMan_fn_ProcessOrder(s.o);
}

// Works in two phases told apart by the current action: 4 is the flight and 5 the landing that
// Land starts. b_ActionDone stays 0 through both and becomes 1 only when action 5 has finished.
void Jump(const Soldier& s) {
  s.SetInt(b_ActionDone, 0);
  if (IsAction(s, 5)) {
    AI_EvalFunc_DYNSetFlags_C(s.o, 0x40000000, 0);
    if (Finished(s)) {
      // The ground bit must be back before the action is released, because AwaitOrder processes no
      // order without it.
      s.SetInt(i_StateFlags, (s.Int(i_StateFlags) & ~kNoGroundAhead) | kOnGround);
      s.SetInt(b_ActionDone, 1);
      s.SetInt(b_DodgeMove, 0);
    }
    return;
  }
  if (!IsAction(s, 4)) return;
  // Exact equality is intended: it holds when f_LandTime was stamped with this very frame's time,
  // which means ground contact now.
  const bool landedNow = s.Float(f_LandTime) == Now();
  if (AI_GetAnimStateByte(s.o, 4) == 2) {
    const i32 item = AI_EvalFunc_ACTGetActionItem_C(s.o);
    bool land = false;
    if (item == 0) {
      const i32 frames = AI_EvalFunc_ANIGetLayerFrameCount_C(s.o, 0);
      // Item 0 may land only past half of its frames: of 20 frames, frame 11 gives 0.55 and
      // passes, frame 10 gives 0.5 and does not. The test for frames above 0 keeps the division
      // valid.
      land = frames > 0 && AI_EvalFunc_ANIGetLayerFrame_C(s.o, 0) / static_cast<float>(frames) > 0.5f && landedNow;
    } else if (item == 1) {
      land = landedNow;
    }
    if (land)
      Land(s);
    else if (AI_EvalFunc_TIMEElapsed_C(s.Float(f_LandTime), kNoGroundDeath))
      DieWithoutGround(s);
    return;
  }
  const V p = s.Vec(v_Position), start = s.Vec(v_JumpStart);
  const V d{p.x - start.x, p.y - start.y, p.z - start.z};
  // The distance from v_JumpStart keeps the ground contact at take-off from counting as a landing.
  // A move of (0.6, 0, 0.6) is about 0.85 long and passes the 0.8 limit; the last contact must
  // also be at most about 0.05 seconds old.
  if (std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) > 0.8f && !AI_EvalFunc_TIMEElapsed_C(s.Float(f_LandTime), 0.05f))
    Land(s);
}

// A locked move whose flags hold 0x2000000 or 0x4000000 may not be replaced until it has finished;
// a free move may be replaced at once. A finished locked move returns before MarkEngaged, so it no
// longer marks the slot.
void Moves(const Soldier& s, bool locked) {
  if (locked)
    s.SetInt(b_ActionDone, (s.Int(i_ActionFlags) & 0x6000000) ? 0 : 1);
  else
    s.SetInt(b_ActionDone, 1);
  SandMan_fn_CheckFastForwardRange(s.o);
  if (locked && Finished(s)) {
    s.SetInt(b_ActionDone, 1);
    return;
  }
  MarkEngaged(s);
}

// Three cases: b_Frozen clear means the thaw and the return to normal actions; b_Frozen with
// b_UnfreezeDeferred means a release that came early; b_Frozen alone starts the freeze action once
// and then holds action 16.
void Frozen(const Soldier& s) {
  s.SetInt(b_ActionDone, 0);
  if (!s.Int(b_Frozen)) {
    if (s.Int(b_UnfreezeDeferred) || sandman::SceneLocked()) return;
    s.SetInt(b_ActionDone, 1);
    s.SetInt(b_FreezeActionStarted, 1);
    // -1 means nothing to resume. The value is reset after use so that the same action is not
    // restarted on the next frame.
    if (const i32 resume = s.Int(i_ResumeAction); resume != -1) {
      SandMan_fn_StartAction(s.o, resume, 0, 1);
      s.SetInt(i_ResumeAction, -1);
    }
    if (!(s.Int(i_ActionFlags) & 0x10000)) s.SetInt(i_ActionFlags, 0x8000000);
    s.SetInt(i_PathIndex, -1);
    MarkEngaged(s);
    return;
  }
  if (s.Int(b_UnfreezeDeferred)) {
    SandMan_fn_Unfreeze(s.o);
    // 0 stands for no saved weight, so layer 0 is touched only if the freeze had changed it.
    if (const float w = s.Float(f_SavedLayerWeight); w != 0.0f) AI_EvalFunc_ANISetLayerWeight_C(s.o, 0, w);
    s.SetInt(b_FreezeActionStarted, 1);
    s.SetInt(i_FreezeAction, -1);
    return;
  }
  // b_FreezeActionStarted makes this block run once per freeze, although the time test stays true
  // on the frames that follow.
  if (Now() >= s.Float(f_FreezeTime) && !s.Int(b_FreezeActionStarted)) {
    const i32 action = s.Int(i_FreezeAction);
    if (action == -1) sandman::Report("AI Error: Freeze order without an action");
    SandMan_fn_SetAction(s.o, action);
    s.SetInt(b_FreezeActionStarted, 1);
    const V at = s.Vec(v_FreezePos);
    AI_EvalFunc_OBJSetPosition_C(s.o, &at);
    AI_EvalFunc_COLSetZDEMatrixPos_C(s.o, &at);
    if (const float w = s.Float(f_FreezeWeight); w != 0.0f) {
      // The old weight has to be read before the next line overwrites it; the end of the freeze
      // action and the early release both restore it from here.
      s.SetFloat(f_SavedLayerWeight, AI_EvalFunc_ANIGetLayerWeight_C(s.o, 0));
      AI_EvalFunc_ANISetLayerWeight_C(s.o, 0, w);
    }
  }
  if (Finished(s)) {
    SandMan_fn_SetAction(s.o, 16);
    s.SetInt(i_ActionFlags, 0x8000000);
    if (const float w = s.Float(f_SavedLayerWeight); w != 0.0f) AI_EvalFunc_ANISetLayerWeight_C(s.o, 0, w);
  }
}

template <void (*Body)(const Soldier&)>
int Run() {
  OBJ_tdst_GameObject* soldier = AI_gpst_CurrentGameObject;
  MOD_ProcFrame frame(soldier);
  const Soldier s{soldier, sandman::SoldierVars(frame)};
  // Without a bound variable block the body is skipped, yet the behaviour still reports itself
  // done.
  if (s.v) Body(s);
  return MOD_C_Done;
}
// Run accepts a body that takes just the soldier, so these two wrappers fix the locked argument of
// Moves.
void LockedMove(const Soldier& s) { Moves(s, true); }
void FreeMove(const Soldier& s) { Moves(s, false); }

// A procedure's frame on the soldier.
struct Proc {
  // Must stay declared before s: members are initialised in declaration order, and s is built from
  // this frame.
  MOD_ProcFrame frame;
  Soldier s;
  explicit Proc(OBJ_tdst_GameObject* soldier) : frame(soldier), s{soldier, sandman::SoldierVars(frame)} {}
};

}  // namespace

int SandMan_bhv_AwaitOrder() { return Run<AwaitOrder>(); }
int SandMan_bhv_Jump() { return Run<Jump>(); }
int SandMan_bhv_LockedMove() { return Run<LockedMove>(); }
int SandMan_bhv_FreeMove() { return Run<FreeMove>(); }
int SandMan_bhv_Frozen() { return Run<Frozen>(); }

// With lookUp the word is fetched by action number, otherwise action is taken as the word itself.
// SandMan_fn_SetBehaviorForAction may replace it before it is split: 0x04000013 stores the flags
// 0x04000000 and plays number 19, and force adds the top bit to that number.
void SandMan_fn_StartAction(OBJ_tdst_GameObject* soldier, i32 action, i32 force, i32 lookUp) {
  Proc p(soldier);
  if (!p.s.v) return;
  i32 w = action;
  if (lookUp) SandMan_fn_GetActionWord(soldier, &w, action);
  i32 applied = w;
  SandMan_fn_SetBehaviorForAction(soldier, &applied, w);
  p.s.SetInt(i_ActionFlags, static_cast<i32>(static_cast<u32>(applied) & 0xFF000000u));
  SandMan_fn_SetAction(soldier, (applied & 0xFFFF) | (force ? kRestart : 0));
}

void SandMan_fn_StartEndAction(OBJ_tdst_GameObject* soldier, i32 action) {
  Proc p(soldier);
  if (!p.s.v) return;
  i32 w = -1;
  SandMan_fn_GetActionWord(soldier, &w, action);
  i32 applied = w;
  SandMan_fn_SetBehaviorForAction(soldier, &applied, w);
  p.s.SetInt(i_ActionFlags, static_cast<i32>(static_cast<u32>(applied) & 0xFF000000u));
  // Plays the caller's number, not the low half of applied; a word replaced by the behaviour
  // choice therefore affects only the flags here.
  SandMan_fn_SetAction(soldier, action);
  p.s.SetInt(i_LifeReserve, 0);
  // With i_Life at 0 the per-frame update treats the soldier as dead and stops after its effects.
  p.s.SetInt(i_Life, 0);
  SandMan_fn_DeactivateWeapons(soldier);
}

void SandMan_fn_Appear(OBJ_tdst_GameObject* soldier) {
  Proc p(soldier);
  if (!p.s.v) return;
  if (p.s.Float(f_Disintegrate) > 0.0f)
    SandMan_fn_StartAction(soldier, 94, 1, 1);
  else
    AI_EvalFunc_OBJHide_C(soldier, 0);
}

void SandMan_fn_ApplyHurtDamage(OBJ_tdst_GameObject* soldier) {
  Proc p(soldier);
  const Soldier& s = p.s;
  if (!s.v) return;
  const i32 type = s.Int(i_HurtType);
  const float damage = s.Float(f_HurtDamage);
  // Type 1 kills regardless of the damage. A type 4 hit kills outright only while hits cost life,
  // by reaction 3 or by a damage of exactly 1000.
  const bool lethal = type == 1 || (type == 4 && s.Int(b_HitsCostLife) &&
                                    (s.Int(i_HurtReaction) == 3 || damage == kLethalDamage));
  if (lethal) {
    s.SetInt(i_Life, 0);
    s.SetInt(i_LifeReserve, 0);
    return;
  }
  if (type != 4) return;
  // When hits do not cost life, a type 4 hit refills both counters instead of lowering them.
  if (!s.Int(b_HitsCostLife)) {
    s.SetInt(i_Life, s.Int(i_LifeMax));
    s.SetInt(i_LifeReserve, s.Int(i_LifeReserveStart));
    return;
  }
  const i32 life = s.Int(i_Life);
  // The result is rounded to a whole number and kept from going below zero: life 3 less 1.4 is 1.6
  // and becomes 2, life 3 less 5 becomes 0. The hit that empties i_Life leaves the reserve alone;
  // the next one with positive damage clears it.
  if (life > 0)
    s.SetInt(i_Life, static_cast<i32>(std::nearbyint(std::max(0.0f, static_cast<float>(life) - damage))));
  else if (damage > 0.0f)
    s.SetInt(i_LifeReserve, 0);
}

void SandMan_fn_ClearHurt(OBJ_tdst_GameObject* soldier) {
  Proc p(soldier);
  if (!p.s.v) return;
  // Type 0 makes SandMan_fn_ApplyHurtDamage do nothing; the damage and the other hurt fields keep
  // their last values.
  p.s.SetInt(i_HurtType, 0);
  p.s.SetInt(b_GuardBroken, 0);
}

void SandMan_fn_SetCollapseState(OBJ_tdst_GameObject* soldier, i32 quiet) {
  Proc p(soldier);
  const Soldier& s = p.s;
  if (!s.v) return;
  s.SetFloat(f_CollapseTime, Now());
  s.SetFloat(f_SpecialStateTime, Now());
  // A special state other than 0 also suspends the update's standstill check and its layout
  // placement.
  s.SetInt(i_SpecialState, 2);
  if (s.Int(b_HasDisintegration)) AI_EvalFunc_MDFType28Trigger_C(s.Obj(o_Pelvis), kPelvisModifier, 2);
  if (!quiet) SandMan_fn_MarkWound(soldier, 5);
}

void SandMan_fn_StopOtherTracks(OBJ_tdst_GameObject* soldier) {
  Proc p(soldier);
  for (i32 track : {1, 2, 4}) AI_EvalFunc_AITrackStop_C(track);
}

void SandMan_fn_FallDeath(OBJ_tdst_GameObject* soldier) {
  Proc p(soldier);
  const Soldier& s = p.s;
  if (!s.v) return;
  s.SetInt(i_LifeReserve, 0);
  s.SetInt(i_Life, 0);
  s.SetFloat(f_SandLeft, 0.0f);
  // The rewind time is raised here only while the actor list reports no fast-forward.
  if (!FastForwardRuns()) VCR_Control_RaiseAvailableTime(sandman::References().rewindControl, 0.3f);
  if (s.Float(f_Disintegrate) > 0.0f) {
    SandMan_fn_SetAction(soldier, 95);
    SandMan_fn_DieAsSand(soldier);
  } else {
    SandMan_fn_SetAction(soldier, 87);
  }
  SandMan_fn_Die(soldier, 0);
}

void SandMan_fn_StartTimedFastForward(OBJ_tdst_GameObject* soldier, float seconds) {
  Proc p(soldier);
  const Soldier& s = p.s;
  if (!s.v) return;
  if (!FastForwardRuns()) VCR_Control_RaiseAvailableTime(sandman::References().rewindControl, 0.5f);
  // While this is set, MarkEngaged leaves the slot flag alone.
  s.SetInt(b_FastForward, 1);
  SandMan_fn_ResetTimeScale(soldier);
  // The reset has to come before both pushes. The first entry gets the requested seconds less 0.2,
  // never below zero: 1.5 gives 1.3, and 0.1 gives 0. The second is a short fixed entry after it.
  SandMan_fn_PushTimeScale(soldier, std::max(seconds - 0.2f, 0.0f), 0.1f);
  SandMan_fn_PushTimeScale(soldier, 0.1f, 0.1f);
  if (s.Int(b_FastForwardFx)) AI_EvalFunc_MDFType28Trigger_C(s.Obj(o_Pelvis), kPelvisModifier, 1);
}
