// Procedures of the level mechanisms not built yet: the actor is not listed,
// unless the pending-call listener answers; the calls are reported to it.
#include "models/level/level.h"
#include "platform/p32.h"
#include "platform/pending_trace.h"

void Level_fn_IsListedActor(OBJ_tdst_GameObject* object, i32* out, OBJ_tdst_GameObject* actor) {
  *out = static_cast<i32>(
      PLAT_PendingCall(0, "Level_fn_IsListedActor %u %u", plat::PtrToWord(object), plat::PtrToWord(actor)));
}

// The staged level objects are not built yet: never at stage 9 unless the
// pending-call listener answers; the stage is not changed.
void LevelObject_IsStage9(OBJ_tdst_GameObject* object, i32* out) {
  *out = static_cast<i32>(PLAT_PendingCall(0, "LevelObject_IsStage9 %u", plat::PtrToWord(object)));
}
void LevelObject_SetStage1(OBJ_tdst_GameObject* object) {
  PLAT_PendingCall(0, "LevelObject_SetStage1 %u", plat::PtrToWord(object));
}
