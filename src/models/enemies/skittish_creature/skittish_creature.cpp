// The skittish creature: its variables and its state routines.
#include "models/enemies/skittish_creature/skittish_creature.h"

#include "ai/library/ai_act.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "models/enemies/vizier_boss/vizier_boss.h"

using namespace SkittishCreatureVar;

namespace {

using K = MOD_VarKind;
using V = MATH_tdst_Vector;

// Runs the creature as a set of short routines that hand over to one another on track 2. Each
// routine binds the current instance through Current() and starts its action or waits for its
// moment while i_SubState is 0. It then waits with i_SubState at 1 until the action finishes or a
// time has passed. GoTo() makes the handover by storing the new state, clearing i_SubState and
// changing the track's routine. b_Alarm, b_Returned and f_StepStart outlive a handover and carry
// decisions from one routine to a later one.
const MOD_tdst_VarLayout kLayout[] = {
    {i_State, K::Int, K::Int, {}, "i_State"},
    {b_Returned, K::Int, K::Int, {}, "b_Returned"},
    {b_Alarm, K::Int, K::Int, {}, "b_Alarm"},
    {i_SubState, K::Int, K::Int, {}, "i_SubState"},
    {f_LeaveDelay, K::Float, K::Float, {}, "f_LeaveDelay"},
    {f_LeaveStart, K::Float, K::Float, {}, "f_LeaveStart"},
    {f_StepStart, K::Float, K::Float, {}, "f_StepStart"},
    {f_AwayTime, K::Float, K::Float, {}, "f_AwayTime"},
    {f_ReturnTime, K::Float, K::Float, {}, "f_ReturnTime"},
    {o_Watched, K::Object, K::Object, {}, "o_Watched"},
    {o_Hero, K::Object, K::Object, {}, "o_Hero"},
};

// The states, and the actions the creature plays.
enum State : i32 { kIdle = 0, kWatching = 1, kAway = 2, kAlert = 3, kCalming = 4, kLeaving = 5, kReturning = 6 };
constexpr i32 kActCalm = 2, kActWatch = 3, kActAlert = 4, kActIdle = 5, kActAway = 6, kActLand = 7, kActLeave = 8;
constexpr i32 kResetId = 7, kResetType = 3;
// Horizontal squared distances: near below 2 units, close below 5, far
// beyond 8.
constexpr float kNearSq = 4.0f, kCloseSq = 25.0f, kFarSq = 64.0f;

template <u32 Key>
AI_tdst_Function* Row() {
  return MOD_FunctionOfKey<Key>();
}

u8* VarsOf(AI_tdst_Instance* instance) { return MOD_VarsOf<u8>(SKITTISHCREATURE_gst_Model, instance); }

struct Creature : MOD_tdst_ObjectVars {
  // The squared horizontal distance from the creature to the object.
  float SqDistTo(OBJ_tdst_GameObject* other) const {
    V a{0.0f, 0.0f, 0.0f}, b{0.0f, 0.0f, 0.0f};
    AI_EvalFunc_OBJGetPosition_C(o, &a);
    AI_EvalFunc_OBJGetPosition_C(other, &b);
    float d = 0.0f;
    Vizier_Boss_SqDistXY(o, &d, &a, &b);
    return d;
  }
  // Both tests compare squares, so no root is taken, and both are strict: at exactly 2 units the
  // square is 4, which is not within kNearSq.
  bool HeroWithin(float sq) const { return SqDistTo(Obj(o_Hero)) < sq; }
  // The zero test comes first, so without a watched object no distance is measured and the answer
  // is false.
  bool WatchedWithin(float sq) const { return Word(o_Watched) != 0 && SqDistTo(Obj(o_Watched)) < sq; }
  bool Finished() const { return AI_EvalFunc_ACTIsActionFinished_C(o) != 0; }
  void Play(i32 action) const { AI_EvalFunc_ACTSetAction_C(o, action); }
  bool Starting() const { return Int(i_SubState) == 0; }
  void Waiting() const { SetInt(i_SubState, 1); }
};

Creature Current() {
  // Without a variable block the object is passed as null too, which gives the routines one test,
  // !c, before they touch either.
  u8* v = VarsOf(AI_gpst_CurrentInstance);
  return Creature{{v ? AI_gpst_CurrentGameObject : nullptr, v}};
}

// The state and its routine on track 2, from its start.
void Enter(const Creature& c, AI_tdst_Function* routine, i32 state) {
  c.SetInt(i_State, state);
  // Clearing i_SubState makes the next routine play its own action; left at 1, it would take the
  // previous routine's action for its own.
  c.SetInt(i_SubState, 0);
  AI_EvalFunc_AITrackChange_C(2, routine);
}
int GoTo(const Creature& c, AI_tdst_Function* routine, i32 state) {
  Enter(c, routine, state);
  return MOD_Return();
}

// The end of an action that settles or goes on by the alarm.
int AfterAlarmOr(const Creature& c, AI_tdst_Function* alarmed, i32 alarmedState, AI_tdst_Function* calm,
                 i32 calmState) {
  // The alarm is only read here. It stays set through alert and calming, so both steps pass it on
  // until Leave clears it.
  return c.Int(b_Alarm) ? GoTo(c, alarmed, alarmedState) : GoTo(c, calm, calmState);
}

}  // namespace

const MOD_tdst_Model SKITTISHCREATURE_gst_Model = {"SkittishCreature", kLayout,
                                                   static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

int SkittishCreature_ReadMessages() {
  const Creature c = Current();
  if (!c) return AIC_DrainMessages();
  MOD_ForEachMessage(c.o, [&](const AI_tdst_Message& m) {
    // A reset restarts idling but leaves b_Alarm and b_Returned as they are, so an alarm already
    // set still makes the creature leave once its idle action ends.
    if (m.i_Id == kResetId && m.i_Type == kResetType) Enter(c, Row<SKITTISHCREATURE_C_KeyIdle>(), kIdle);
  });
  return MOD_C_Done;
}

int SkittishCreature_bhv_Idle() {
  const Creature c = Current();
  if (!c) return MOD_C_Done;
  if (c.Starting()) {
    c.Play(kActIdle);
    c.Waiting();
    return MOD_C_Done;
  }
  if (!c.Finished()) {
    // While the idle action runs only the 2 unit range counts; the 5 unit range is tested when it
    // ends. A hero 3 units away gives 9, which is not below 4 but is below 25, so the creature
    // turns alert only at the end of the action.
    if (c.HeroWithin(kNearSq) || c.WatchedWithin(kNearSq)) return GoTo(c, Row<SKITTISHCREATURE_C_KeyAlert>(), kAlert);
    return MOD_C_Done;
  }
  if (c.Int(b_Alarm)) return GoTo(c, Row<SKITTISHCREATURE_C_KeyLeave>(), kLeaving);
  if (c.HeroWithin(kCloseSq) || c.WatchedWithin(kCloseSq)) return GoTo(c, Row<SKITTISHCREATURE_C_KeyAlert>(), kAlert);
  c.Play(kActIdle);
  return MOD_C_Done;
}

int SkittishCreature_bhv_Alert() {
  const Creature c = Current();
  if (!c) return MOD_C_Done;
  if (c.Starting()) {
    c.Play(kActAlert);
    c.Waiting();
    return MOD_C_Done;
  }
  if (!c.Finished()) return MOD_C_Done;
  return AfterAlarmOr(c, Row<SKITTISHCREATURE_C_KeyCalm>(), kCalming, Row<SKITTISHCREATURE_C_KeyWatch>(), kWatching);
}

int SkittishCreature_bhv_Watch() {
  const Creature c = Current();
  if (!c) return MOD_C_Done;
  if (c.Starting()) {
    c.Play(kActWatch);
    c.Waiting();
    return MOD_C_Done;
  }
  if (!c.Finished()) {
    c.Play(kActWatch);
    return MOD_C_Done;
  }
  // After a landing this branch comes before the alarm and distance tests, so neither can end the
  // watch until b_Returned is cleared. f_StepStart still holds the time stored by Return, as Land
  // and Alert do not write it.
  if (c.Int(b_Returned)) {
    if (AI_EvalFunc_TIMEElapsed_C(c.Float(f_StepStart), c.Float(f_ReturnTime))) {
      c.SetInt(b_Returned, 0);
      return GoTo(c, Row<SKITTISHCREATURE_C_KeyWatch>(), kWatching);
    }
    c.Play(kActWatch);
    return MOD_C_Done;
  }
  if (c.Int(b_Alarm)) return GoTo(c, Row<SKITTISHCREATURE_C_KeyCalm>(), kCalming);
  // Only both far away let it settle; without a watched object it waits
  // for the alarm.
  const bool heroFar = c.SqDistTo(c.Obj(o_Hero)) > kFarSq;
  if (heroFar && c.Word(o_Watched) != 0 && c.SqDistTo(c.Obj(o_Watched)) > kFarSq)
    return GoTo(c, Row<SKITTISHCREATURE_C_KeyCalm>(), kCalming);
  return MOD_C_Done;
}

int SkittishCreature_bhv_Calm() {
  const Creature c = Current();
  if (!c) return MOD_C_Done;
  if (c.Starting()) {
    c.Play(kActCalm);
    c.Waiting();
    return MOD_C_Done;
  }
  if (!c.Finished()) return MOD_C_Done;
  return AfterAlarmOr(c, Row<SKITTISHCREATURE_C_KeyLeave>(), kLeaving, Row<SKITTISHCREATURE_C_KeyIdle>(), kIdle);
}

int SkittishCreature_bhv_Leave() {
  const Creature c = Current();
  if (!c) return MOD_C_Done;
  if (c.Starting()) {
    // i_SubState stays 0 until the delay has passed, so this test is repeated on each call and the
    // leave action starts once.
    if (AI_EvalFunc_TIMEElapsed_C(c.Float(f_LeaveStart), c.Float(f_LeaveDelay))) {
      c.Play(kActLeave);
      // Cleared as the creature goes, so that the alert after its landing leads to watching and
      // not straight to another departure, unless the alarm is set again meanwhile.
      c.SetInt(b_Alarm, 0);
      c.Waiting();
    }
    return MOD_C_Done;
  }
  if (!c.Finished()) return MOD_C_Done;
  return GoTo(c, Row<SKITTISHCREATURE_C_KeyAway>(), kAway);
}

int SkittishCreature_bhv_Away() {
  const Creature c = Current();
  if (!c) return MOD_C_Done;
  if (c.Starting()) {
    c.Play(kActAway);
    c.SetFloat(f_StepStart, AI_EvalFunc_TIMEGet_C());
    c.Waiting();
    return MOD_C_Done;
  }
  // The stay ends by the clock, not by the end of the away action.
  if (!AI_EvalFunc_TIMEElapsed_C(c.Float(f_StepStart), c.Float(f_AwayTime))) return MOD_C_Done;
  return GoTo(c, Row<SKITTISHCREATURE_C_KeyReturn>(), kReturning);
}

int SkittishCreature_bhv_Return() {
  const Creature c = Current();
  if (!c) return MOD_C_Done;
  if (c.Starting()) {
    c.Play(kActAlert);
    c.SetFloat(f_StepStart, AI_EvalFunc_TIMEGet_C());
    c.Waiting();
    return MOD_C_Done;
  }
  if (!AI_EvalFunc_TIMEElapsed_C(c.Float(f_StepStart), c.Float(f_ReturnTime))) return MOD_C_Done;
  // Landing keeps the state value kReturning, so i_State alone does not tell Return from Land.
  return GoTo(c, Row<SKITTISHCREATURE_C_KeyLand>(), kReturning);
}

int SkittishCreature_bhv_Land() {
  const Creature c = Current();
  if (!c) return MOD_C_Done;
  if (c.Starting()) {
    c.Play(kActLand);
    c.Waiting();
    return MOD_C_Done;
  }
  if (!c.Finished()) return MOD_C_Done;
  c.SetInt(b_Returned, 1);
  return GoTo(c, Row<SKITTISHCREATURE_C_KeyAlert>(), kAlert);
}

int SkittishCreature_StoreHero() {
  const Creature c = Current();
  // Idle and Watch measure their distance to this object without testing it for zero, so it has to
  // be stored before they run.
  if (c) c.SetObj(o_Hero, AI_EvalFunc_AIGetActorSlot_C(0));
  return MOD_C_Done;
}
