// The small trigger model that works with the hero: when the hero stands in
// the trigger's volume, the hero is told to start an interaction with the
// trigger's target; once the hero has finished it, a receiver is told.
#pragma once
#include <cstddef>

#include "models/runtime/models.h"

struct HeroZoneTrigger_tdst_Vars {
  MOD_tdst_ObjRef o_TriggerTarget;  // +0 object named in the trigger's message to the hero
  MOD_tdst_ObjRef mo_DoneReceiver;  // +4 object told when the hero is done
};
static_assert(offsetof(HeroZoneTrigger_tdst_Vars, mo_DoneReceiver) == 4);

extern const MOD_tdst_Model HEROZONETRIGGER_gst_Model;
inline HeroZoneTrigger_tdst_Vars* HeroZoneTrigger_Vars(AI_tdst_Instance* instance) {
  return MOD_VarsOf<HeroZoneTrigger_tdst_Vars>(HEROZONETRIGGER_gst_Model, instance);
}

// Table routines (rows of the model link table): no argument, MOD_C_Done or a
// result to pass on.
int HeroInteractionTrigger_WaitDone();
int HeroZoneTrigger_WaitForHero();
