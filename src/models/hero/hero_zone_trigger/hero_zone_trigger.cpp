/*
 * Starts an interaction of the hero when he is inside the trigger's volume and reports its end.
 * HeroZoneTrigger_WaitForHero tests the volume, messages the hero and switches track 2 to
 * HeroInteractionTrigger_WaitDone. That routine asks the hero on each run whether he is done, then
 * messages the receiver and ends its own track. Both work on the same two object references in the
 * trigger's variables.
 */
#include "models/hero/hero_zone_trigger/hero_zone_trigger.h"

#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_obj.h"
#include "models/hero/tarvek/tarvek.h"

namespace {

constexpr u32 kHero = 0xcc000431u;
constexpr u32 kWaitDone = 0x33001303u;
constexpr i32 kTriggerTrack = 2;
constexpr i32 kEventId = 2, kInteractionKind = 241, kInteractionValue = 19;
constexpr i32 kDoneId = 110;

// Positions and order mirror HeroZoneTrigger_tdst_Vars, through which the routines read the block;
// change both together.
const MOD_tdst_VarLayout kLayout[] = {
    {0, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_TriggerTarget"},
    {4, MOD_VarKind::Object, MOD_VarKind::Object, {}, "mo_DoneReceiver"},
};

}  // namespace

const MOD_tdst_Model HEROZONETRIGGER_gst_Model = {"HeroInteractionTrigger", kLayout,
                                                  static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

int HeroZoneTrigger_WaitForHero() {
  static u32 s_hero = 0;
  static AI_tdst_Function* s_waitDone = nullptr;
  // The statics are shared by every trigger, so they hold only what fixed keys resolve to, nothing
  // that belongs to one trigger.
  if (MOD_RoutineMustResolve()) {
    s_hero = MOD_ResolveObject(kHero);
    s_waitDone = MOD_ResolveFunction(kWaitDone);
  }
  OBJ_tdst_GameObject* trigger = AI_gpst_CurrentGameObject;
  HeroZoneTrigger_tdst_Vars* v = HeroZoneTrigger_Vars(AI_gpst_CurrentInstance);
  OBJ_tdst_GameObject* hero = MOD_Object(s_hero);
  if (!v || !AI_EvalFunc_COLIsInBV_C(trigger, hero)) return MOD_C_Done;
  OBJ_tdst_GameObject* target = v->o_TriggerTarget.Get();
  AI_tdst_Message m = MOD_NewMessage();
  m.pst_Sender = trigger;
  m.pst_Object = target;
  // Without a target the message still goes out, with a null object and the vector as
  // MOD_NewMessage left it.
  if (target) AI_EvalFunc_OBJGetSight_C(target, &m.st_Vector2);
  m.i_Type = kInteractionKind;
  m.i_Value = kInteractionValue;
  m.i_Id = kEventId;
  AI_EvalFunc_MSGSend_C(hero, &m);
  return MOD_SwitchTrack(kTriggerTrack, s_waitDone);
}

int HeroInteractionTrigger_WaitDone() {
  static u32 s_hero = 0;
  if (MOD_RoutineMustResolve()) s_hero = MOD_ResolveObject(kHero);
  OBJ_tdst_GameObject* trigger = AI_gpst_CurrentGameObject;
  HeroZoneTrigger_tdst_Vars* v = HeroZoneTrigger_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  i32 done = 0;
  Tarvek_fn_bIsInteractionDone(MOD_Object(s_hero), &done);
  // Until the hero reports the end, the routine leaves without a message and keeps its track.
  if (!done) return MOD_C_Done;
  AI_tdst_Message m = MOD_NewMessage();
  m.pst_Sender = trigger;
  m.i_Id = kDoneId;
  AI_EvalFunc_MSGSend_C(v->mo_DoneReceiver.Get(), &m);
  // Ending the track once the message is sent keeps later frames from sending it again.
  AI_EvalFunc_AITrackCurEnd_C();
  return MOD_C_Done;
}
