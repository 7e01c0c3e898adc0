// Procedures not built yet: no effect, no actor found.
#include "models/actor_manager/actor_manager.h"

void Actor_Manager_AddActor(OBJ_tdst_GameObject*, i32, OBJ_tdst_GameObject*) {}
void Actor_Manager_fno_GetBestActorForMultiTarget(OBJ_tdst_GameObject*, i32, OBJ_tdst_GameObject*, i32,
                                                  const MATH_tdst_Vector*, float, float, i32,
                                                  OBJ_tdst_GameObject** out) {
  *out = nullptr;
}
void Actor_Manager_QueryForActor(OBJ_tdst_GameObject*, i32, OBJ_tdst_GameObject*, float, OBJ_tdst_GameObject** out) {
  *out = nullptr;
}
