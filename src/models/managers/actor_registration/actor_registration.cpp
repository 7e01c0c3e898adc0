// The actor registration.
#include "models/managers/actor_registration/actor_registration.h"

#include "ai/library/ai_control.h"
#include "models/managers/actor_manager/actor_manager.h"

namespace {

// Looks the manager up by key on each call and gives its word.
u32 Manager() { return MOD_ObjectOfKey<ACTORREGISTRATION_C_ManagerKey>(); }

}  // namespace

// The object added is the one whose track is running this routine.
int ActorRegistration_Register() {
  Actor_Manager_AddActor(MOD_Object(Manager()), ACTORREGISTRATION_C_Group, AI_gpst_CurrentGameObject);
  AI_EvalFunc_AITrackCurEnd_C();
  return MOD_C_Done;
}
