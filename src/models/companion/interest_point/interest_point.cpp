// The point of interest's two routines.
#include "models/companion/interest_point/interest_point.h"

#include "ai/library/ai_control.h"
#include "models/managers/actor_list/actor_list.h"
#include "models/companion/selun/selun.h"

namespace {

// Puts the current object on the actor list or takes it off, both routines reaching the list
// through one cached lookup.
constexpr u32 kActorListKey = 0x08002717u;

OBJ_tdst_GameObject* ActorList() {
  static MOD_tdst_ProcStamp s_stamp;
  static u32 s_list = 0;
  // The key is resolved again only when the stamp demands it; otherwise the stored word serves.
  if (s_stamp.MustResolve()) s_list = MOD_ResolveObject(kActorListKey);
  return MOD_Object(s_list);
}

}  // namespace

int InterestPoint_Register() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  MOD_ProcFrame frame(self);
  if (OBJ_tdst_GameObject* list = ActorList()) ActorList_AddFighter(list, self);
  return MOD_C_Done;
}

int InterestPoint_Unregister() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  MOD_ProcFrame frame(self);
  if (OBJ_tdst_GameObject* list = ActorList()) ActorList_RemoveFighter(list, self);
  // Independent of the list lookup, so she forgets the object even when no list is found.
  if (OBJ_tdst_GameObject* companion = AI_EvalFunc_AIGetActorSlot_C(1)) Selun_ForgetTarget(companion, self);
  return MOD_C_Done;
}
