// Procedures not built yet: no effect, no actor found; the calls the hero
// makes are reported to the pending-call listener (which may answer an
// actor's word).
#include "models/actor_manager/actor_manager.h"

#include "base/math/math.h"
#include "platform/p32.h"
#include "platform/pending_trace.h"

void Actor_Manager_AddActor(OBJ_tdst_GameObject* manager, i32 type, OBJ_tdst_GameObject* actor) {
  PLAT_PendingCall(0, "Actor_Manager_AddActor %u %d %u", plat::PtrToWord(manager), type, plat::PtrToWord(actor));
}
// No actor, unless the pending-call listener answers one.
void Actor_Manager_fno_GetBestActorForMultiTarget(OBJ_tdst_GameObject* manager, i32 context,
                                                  OBJ_tdst_GameObject* attacker, i32 reserved,
                                                  const MATH_tdst_Vector* direction, float angle, float distance,
                                                  i32 count, OBJ_tdst_GameObject** out) {
  *out = plat::WordToPtr<OBJ_tdst_GameObject>(static_cast<u32>(PLAT_PendingCall(
      0, "Actor_Manager_fno_GetBestActorForMultiTarget %u %d %u %d %.9g %.9g %.9g %.9g %.9g %d",
      plat::PtrToWord(manager), context, plat::PtrToWord(attacker), reserved, direction->x, direction->y,
      direction->z, angle, distance, count)));
}
void Actor_Manager_QueryForActor(OBJ_tdst_GameObject*, i32, OBJ_tdst_GameObject*, float, OBJ_tdst_GameObject** out) {
  *out = nullptr;
}
void Actor_Manager_fn_Repulse_At(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor,
                                 const MATH_tdst_Vector* point, float radius, float a, float b, float c, float d) {
  PLAT_PendingCall(0, "Actor_Manager_fn_Repulse_At %u %u %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g",
                   plat::PtrToWord(manager), plat::PtrToWord(actor), point->x, point->y, point->z, radius, a, b, c,
                   d);
}

void Actor_Manager_AddToGroup(OBJ_tdst_GameObject* manager, i32 group, OBJ_tdst_GameObject* actor) {
  PLAT_PendingCall(0, "Actor_Manager_AddToGroup %u %d %u", plat::PtrToWord(manager), group, plat::PtrToWord(actor));
}

// 0 (no flag), unless the pending-call listener answers one.
void Actor_Manager_GetFlag688(OBJ_tdst_GameObject* manager, i32* out) {
  *out = static_cast<i32>(PLAT_PendingCall(0, "Actor_Manager_GetFlag688 %u", plat::PtrToWord(manager)));
}

void Actor_Manager_IsSlowMotion(OBJ_tdst_GameObject* manager, i32* out) {
  *out = static_cast<i32>(PLAT_PendingCall(0, "Actor_Manager_IsSlowMotion %u", plat::PtrToWord(manager)));
}

void Actor_Manager_RemoveActor(OBJ_tdst_GameObject* manager, i32 group, OBJ_tdst_GameObject* actor) {
  PLAT_PendingCall(0, "Actor_Manager_RemoveActor %u %d %u", plat::PtrToWord(manager), group, plat::PtrToWord(actor));
}

void Actor_Manager_SetFlag(OBJ_tdst_GameObject* manager, i32 bit, i32 on) {
  PLAT_PendingCall(0, "Actor_Manager_SetFlag %u %d %d", plat::PtrToWord(manager), bit, on);
}

// Clear unless the listener answers.
void Actor_Manager_TestFlag(OBJ_tdst_GameObject* manager, i32* out, i32 bit) {
  *out = static_cast<i32>(PLAT_PendingCall(0, "Actor_Manager_TestFlag %u %d", plat::PtrToWord(manager), bit));
}
