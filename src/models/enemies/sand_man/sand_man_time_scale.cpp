// The soldier's speed: a stack of at most six timed transitions of its time
// scale (only the top one blends; an entry that lasts until fast-forward
// goes off ends when the actor list's switch is found off), the slow motion
// of the hero's fast-forward by the distance to him, the short delay after
// which a struck soldier is slowed, and track 3 of action 44.
#include <algorithm>

#include "ai/library/ai_act.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_mdf.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "models/managers/actor_list/actor_list.h"
#include "models/runtime/call_log.h"
#include "models/enemies/sand_man/sand_man.h"
#include "models/enemies/sand_man/sand_man_fight.h"
#include "models/enemies/sand_man/sand_man_refs.h"
#include "models/enemies/sand_man/sand_man_vars.h"
#include "models/managers/actor_list/actor_list_queries.h"
#include "platform/p32.h"

using namespace SandManVar;
using sandman::Soldier;
using V = MATH_tdst_Vector;

namespace {

u32 W(const void* o) { return plat::PtrToWord(o); }
// Compared for exact equality below, so an entry counts as lasting until the switch goes off just
// when this very value is stored as its duration.
constexpr float kUntilOff = 100000000.0f;  // an entry that lasts until fast-forward is switched off
constexpr i32 kDisintegration = 0;        // data key of the pelvis's disintegration modifier

float Now() { return AI_EvalFunc_TIMEGet_C(); }

// frame must be declared before s, because s is read through it. Callers test Ok() before they use
// s.
struct Proc {
  MOD_ProcFrame frame;
  Soldier s;
  explicit Proc(OBJ_tdst_GameObject* soldier) : frame(soldier), s{soldier, sandman::SoldierVars(frame)} {}
  bool Ok() const { return s.v != nullptr; }
};

// Position of element k: the array starts with 4 bytes that are not an element, then come 4 bytes
// for each. Element 2 is at array + 12.
u32 At(u32 array, i32 k) { return array + 4 + 4 * static_cast<u32>(k); }
float Duration(const Soldier& s, i32 k) { return s.Float(At(a_TimeScaleDurations, k)); }
float Start(const Soldier& s, i32 k) { return s.Float(At(a_TimeScaleStarts, k)); }
float Target(const Soldier& s, i32 k) { return s.Float(At(a_TimeScaleTargets, k)); }
// Writes an entry whose clock starts now. The count is left alone, so the caller decides whether
// the entry comes into play.
void Entry(const Soldier& s, i32 k, float duration, float target) {
  s.SetFloat(At(a_TimeScaleStarts, k), Now());
  s.SetFloat(At(a_TimeScaleDurations, k), duration);
  s.SetFloat(At(a_TimeScaleTargets, k), target);
}
// The count kept inside the six entries.
i32 Count(const Soldier& s) { return std::clamp(s.Int(i_TimeScaleCount), 0, C_NbTimeScales); }

// The factor given to the soldier and to its other half.
void Apply(const Soldier& s, float factor) {
  AI_EvalFunc_OBJSetBaseFactor_C(s.o, factor);
  if (OBJ_tdst_GameObject* linked = s.Obj(o_Linked)) AI_EvalFunc_OBJSetBaseFactor_C(linked, factor);
}
void TriggerPelvis(const Soldier& s, u32 pelvis, i32 action) {
  AI_EvalFunc_MDFType28Trigger_C(s.Obj(pelvis), kDisintegration, action);
}
i32 SwitchOn() {
  i32 on = 0;
  ActorList_GetFastSpawn(sandman::References().actorList, &on);
  return on;
}

// The stack's end: normal speed at the bottom entry's target.
void Emptied(const Soldier& s) {
  // Entry 0 can still be read with the count at 0, because taking an entry off lowers the count
  // and leaves its values in place.
  if (s.Int(b_FastForward)) s.SetInt(b_FastForward, 0);
  if (s.Int(b_FastForwardFx)) TriggerPelvis(s, o_Pelvis, 4);
  AI_EvalFunc_OBJSetBaseFactor_C(s.o, Target(s, 0));
  if (OBJ_tdst_GameObject* linked = s.Obj(o_Linked)) {
    AI_EvalFunc_OBJSetBaseFactor_C(linked, Target(s, 0));
    TriggerPelvis(s, o_LinkedPelvis, 4);
  }
}

// The top entry goes; the scale jumps to its target.
void Pop(const Soldier& s) {
  const i32 n = Count(s) - 1;
  s.SetInt(i_TimeScaleCount, n);
  if (n < 0) return;
  // Sets the exact target, so a blend that had not quite arrived when its time ran out still ends
  // on it.
  s.SetFloat(f_TimeScale, Target(s, n));
  Apply(s, s.Float(f_TimeScale));
}

}  // namespace

// Puts a transition on top, where it runs before those below. The first entry pushed is therefore
// the last to run. With six entries in the stack the push is dropped without a report.
void SandMan_fn_PushTimeScale(OBJ_tdst_GameObject* soldier, float duration, float target) {
  MOD_LogCall("SandMan_fn_PushTimeScale %u %.9g %.9g", W(soldier), duration, target);
  Proc p(soldier);
  if (!p.Ok()) return;
  const i32 n = p.s.Int(i_TimeScaleCount);
  if (n < 0 || n >= C_NbTimeScales) return;
  Entry(p.s, n, duration, target);
  p.s.SetInt(i_TimeScaleCount, n + 1);
}

void SandMan_fn_SetTimeScale(OBJ_tdst_GameObject* soldier, i32 index, float duration, float target) {
  MOD_LogCall("SandMan_fn_SetTimeScale %u %d %.9g %.9g", W(soldier), index, duration, target);
  Proc p(soldier);
  if (!p.Ok()) return;
  if (index < 0 || index >= C_NbTimeScales) {
    sandman::Report("Array Out of bound");
    return;
  }
  // Overwrites the entry and restarts its clock but leaves the count as it is. An index at or
  // above the count is thus not in play, and a later push writes over it.
  Entry(p.s, index, duration, target);
}

void SandMan_fn_ShortenTimeScale(OBJ_tdst_GameObject* soldier, i32 index, float seconds) {
  MOD_LogCall("SandMan_fn_ShortenTimeScale %u %d %.9g", W(soldier), index, seconds);
  Proc p(soldier);
  if (!p.Ok() || index < 0 || index >= C_NbTimeScales) return;
  const Soldier& s = p.s;
  const u32 at = At(a_TimeScaleDurations, index);
  if (index == s.Int(i_TimeScaleCount) - 1 && s.Float(at) != kUntilOff)
    s.SetFloat(at, std::max(0.0f, s.Float(at) - (Now() - Start(s, index))));
  // An entry that lasts until the switch goes off is passed over, since a shortened duration would
  // no longer equal kUntilOff. Others stop at 0.
  if (index < s.Int(i_TimeScaleCount) && s.Float(at) != kUntilOff) s.SetFloat(at, std::max(0.0f, s.Float(at) - seconds));
}

// Drops every entry. f_TimeScale keeps its last value, so a transition pushed after this blends
// from there and not from 1.
void SandMan_fn_ClearTimeScales(OBJ_tdst_GameObject* soldier) {
  MOD_LogCall("SandMan_fn_ClearTimeScales %u", W(soldier));
  Proc p(soldier);
  if (!p.Ok()) return;
  p.s.SetInt(i_TimeScaleCount, 0);
  AI_EvalFunc_OBJSetBaseFactor_C(soldier, 1.0f);
}

// Leaves the stack with one entry that leads back to normal speed in 0.1 s. When it runs out,
// UpdateTimeScale finds the stack empty and calls Emptied.
void SandMan_fn_ResetTimeScale(OBJ_tdst_GameObject* soldier) {
  MOD_LogCall("SandMan_fn_ResetTimeScale %u", W(soldier));
  SandMan_fn_ClearTimeScales(soldier);
  SandMan_fn_PushTimeScale(soldier, 0.1f, 1.0f);
}

void SandMan_fn_GetTimeScaleRemaining(OBJ_tdst_GameObject* soldier, float* out) {
  *out = 0.0f;
  Proc p(soldier);
  if (!p.Ok()) return;
  const i32 n = Count(p.s);
  float sum = 0.0f;
  for (i32 k = 0; k < n; ++k) sum += Duration(p.s, k);
  // Just the top entry's clock counts; those below still have their full duration ahead. With
  // durations 0.1 and 2 and a top entry started 0.5 s ago, 1.6 s remain. A negative sum is
  // reported but still handed out.
  if (n > 0) sum -= Now() - Start(p.s, n - 1);
  if (sum < 0.0f) sandman::Report("AI Error: Remaining time is lower than 0.0 sec");
  *out = sum;
}

void SandMan_fn_IsTimeScaleActive(OBJ_tdst_GameObject* soldier, i32* out) {
  MOD_LogCall("SandMan_fn_IsTimeScaleActive %u", W(soldier));
  *out = 0;
  Proc p(soldier);
  if (p.Ok()) *out = p.s.Int(i_TimeScaleCount) > 0 ? 1 : 0;
}

// Takes finished entries off the top, ends an until-off entry when the switch is off, then blends
// toward the target of the entry left on top. It needs to be called regularly, because it also
// holds back the clocks of waiting entries.
void SandMan_fn_UpdateTimeScale(OBJ_tdst_GameObject* soldier) {
  MOD_LogCall("SandMan_fn_UpdateTimeScale %u", W(soldier));
  Proc p(soldier);
  if (!p.Ok()) return;
  const Soldier& s = p.s;
  // With nothing in the stack the speed is brought back to 1 if something else changed it, and a
  // fast-forward still marked as running has its effects ended.
  if (s.Int(i_TimeScaleCount) == 0) {
    if (AI_EvalFunc_OBJGetBaseFactor_C(soldier) != 1) Apply(s, 1.0f);
    if (s.Int(b_FastForward)) {
      if (s.Int(b_FastForwardFx)) TriggerPelvis(s, o_Pelvis, 4);
      if (OBJ_tdst_GameObject* linked = s.Obj(o_Linked)) {
        AI_EvalFunc_OBJSetBaseFactor_C(linked, Target(s, 0));
        TriggerPelvis(s, o_LinkedPelvis, 4);
      }
      s.SetInt(b_FastForward, 0);
    }
    return;
  }
  const float now = Now();
  for (i32 k = Count(s) - 1; k >= 0; --k) {
    if (AI_EvalFunc_TIMEElapsed_C(Start(s, k), Duration(s, k))) {
      Pop(s);
      continue;
    }
    if (Duration(s, k) != kUntilOff || SwitchOn() != 0) {
      // The entry below is restarted on each pass while this one runs, so its duration counts from
      // about the moment it comes to the top. Without this it could run out while waiting.
      if (k > 0) s.SetFloat(At(a_TimeScaleStarts, k - 1), now);
      break;
    }
    SandMan_fn_StopFastForward(soldier);
    // The stop reset the stack to its one entry back to normal speed: the
    // until-off entry is gone with it, and the walk goes on below it.
    if (k < Count(s)) Pop(s);
  }
  const i32 n = Count(s);
  if (n > 0) {
    const i32 t = n - 1;
    // Once the scale equals the target no factor is written. Until then each pass blends from the
    // current f_TimeScale, not from the value at the push.
    if (Target(s, t) != s.Float(f_TimeScale)) {
      const float u = (now - Start(s, t)) / Duration(s, t);
      const float w = std::min(u, Target(s, t));
      s.SetFloat(f_TimeScale, AI_EvalFunc_MATHLerp_C(s.Float(f_TimeScale), Target(s, t), w));
      Apply(s, s.Float(f_TimeScale));
    }
  } else {
    Emptied(s);
  }
}

void SandMan_fn_StartFastForward(OBJ_tdst_GameObject* soldier) {
  MOD_LogCall("SandMan_fn_StartFastForward %u", W(soldier));
  Proc p(soldier);
  if (!p.Ok()) return;
  const Soldier& s = p.s;
  SandMan_fn_ClearHitList(soldier);
  SandMan_fn_DeactivateWeapons(soldier);
  // The entries are pushed in reverse order of running. The last one slows the soldier to 0.1
  // within 0.1 s, the middle one holds 0.1 until the switch goes off, and the one left by the
  // reset leads back to 1.
  SandMan_fn_ResetTimeScale(soldier);
  SandMan_fn_PushTimeScale(soldier, kUntilOff, 0.1f);
  SandMan_fn_PushTimeScale(soldier, 0.1f, 0.1f);
  // b_FastForward keeps the effect from being triggered again while it is already on.
  if (s.Int(b_FastForwardFx) && !s.Int(b_FastForward)) {
    SandMan_fn_SetDisintegrationEnvelope(soldier, s.Obj(o_Pelvis), kUntilOff);
    TriggerPelvis(s, o_Pelvis, 1);
    s.SetInt(b_FastForward, 1);
  }
}

void SandMan_fn_StopFastForward(OBJ_tdst_GameObject* soldier) {
  MOD_LogCall("SandMan_fn_StopFastForward %u", W(soldier));
  Proc p(soldier);
  if (!p.Ok()) return;
  const Soldier& s = p.s;
  SandMan_fn_ResetTimeScale(soldier);
  if (s.Int(b_FastForwardFx)) {
    s.SetInt(b_FastForward, 0);
    SandMan_fn_FadeOutDisintegrationNow(soldier, s.Obj(o_Pelvis));
    TriggerPelvis(s, o_Pelvis, 4);
  }
}

void SandMan_fn_CheckFastForwardRange(OBJ_tdst_GameObject* soldier) {
  MOD_LogCall("SandMan_fn_CheckFastForwardRange %u", W(soldier));
  Proc p(soldier);
  // With the switch off nothing is done here; UpdateTimeScale then ends the until-off entry.
  if (!p.Ok() || SwitchOn() == 0) return;
  const Soldier& s = p.s;
  const V here = s.Vec(v_Position);
  i32 near = 0;
  ActorList_IsHeroNear(sandman::References().actorList, &near, &here);
  // b_FastForward limits the calls to a change of range: one start on coming near, one stop on
  // leaving. Special mode 4 prevents a start but not a stop.
  if (near && !s.Int(b_FastForward) && s.Int(i_SpecialMode) != 4)
    SandMan_fn_StartFastForward(soldier);
  else if (!near && s.Int(b_FastForward))
    SandMan_fn_StopFastForward(soldier);
}

void SandMan_fn_SetFastForwardDelay(OBJ_tdst_GameObject* soldier, const MATH_tdst_Vector* point) {
  Proc p(soldier);
  if (!p.Ok()) return;
  const V here = p.s.Vec(v_Position);
  const float dx = here.x - point->x, dy = here.y - point->y, dz = here.z - point->z;
  // The delay shrinks with the square of the distance: 3 units give 0.35 - 9 / 50 = 0.17 s. From
  // about 4.2 units it is 0, which UpdateFastForwardDelay reads as nothing pending.
  p.s.SetFloat(f_FastForwardDelay, std::max(0.0f, 0.35f - (dx * dx + dy * dy + dz * dz) / 50.0f));
}

void SandMan_fn_UpdateFastForwardDelay(OBJ_tdst_GameObject* soldier) {
  MOD_LogCall("SandMan_fn_UpdateFastForwardDelay %u", W(soldier));
  Proc p(soldier);
  if (!p.Ok()) return;
  const Soldier& s = p.s;
  if (!(s.Float(f_FastForwardDelay) > 0.0f)) return;
  const float left = std::max(0.0f, s.Float(f_FastForwardDelay) - AI_EvalFunc_TIMEGetDt_C());
  s.SetFloat(f_FastForwardDelay, left);
  // The clamp makes the last step land on exactly 0, so the slowdown starts on that one call;
  // later calls leave at the test above.
  if (left != 0.0f) return;
  SandMan_fn_SetDisintegrationEnvelope(soldier, s.Obj(o_Pelvis), kUntilOff);
  SandMan_fn_StartTimedFastForward(soldier, kUntilOff);
}

void SandMan_fn_FastForwardOff(OBJ_tdst_GameObject* soldier) {
  MOD_LogCall("SandMan_fn_FastForwardOff %u", W(soldier));
  Proc p(soldier);
  if (!p.Ok()) return;
  if (p.s.Int(b_HasDisintegration)) SandMan_fn_FadeOutDisintegrationNow(soldier, p.s.Obj(o_Pelvis));
  // b_FastForward is not cleared here; that follows when the reset entry runs out and the stack is
  // empty.
  SandMan_fn_ResetTimeScale(soldier);
}

int SandMan_bhv_EndAction44() {
  OBJ_tdst_GameObject* soldier = AI_gpst_CurrentGameObject;
  Proc p(soldier);
  if (!p.Ok()) return 1000;
  const Soldier& s = p.s;
  // Stays 0 until the animation is finished, so the action is not taken as done too early.
  s.SetInt(b_ActionDone, 0);
  if (AI_EvalFunc_ACTIsActionFinished_C(soldier)) {
    s.SetInt(b_ActionDone, 1);
    s.SetInt(i_SpecialState, 0);
    s.SetInt(b_DodgeMove, 0);
    for (u32 at : {i_AttackStep, i_BlockCount, i_CounterCount, i_CounterCount2}) s.SetInt(at, 0);
    // The soldier comes back with half its maximum life, rounded down: 101 gives 50.
    s.SetInt(i_Life, s.Int(i_LifeMax) / 2);
    s.SetInt(i_LifeReserve, s.Int(i_LifeReserveStart));
    SandMan_fn_CheckFastForwardRange(soldier);
    // A soldier that still has a target resumes with it; one without is given an order instead.
    if (s.Obj(o_Target))
      SandMan_fn_RestartTransition(soldier);
    else
      SandMan_fn_PickOrder(soldier, 1, 0);
    SandMan_fn_ResetWoundSlots(soldier);
    SandMan_fn_StartAction(soldier, 16, 0, 1);
  } else if (s.Obj(o_Target) && AI_EvalFunc_AIEvery5Frames_C(soldier)) {
    const V point = s.Vec(v_TargetPos);
    SandMan_fn_LookAtPoint(soldier, &point);
  }
  return 1000;
}
