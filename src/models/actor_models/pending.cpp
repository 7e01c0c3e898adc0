// Procedures not built yet: no effect; an empty group; the list accepts.
#include "models/actor_models/actor_models.h"

void ActorList_AddActor(OBJ_tdst_GameObject*, OBJ_tdst_GameObject*, i32, i32* out) { *out = 1; }
void ActorGroup_GetCount(OBJ_tdst_GameObject*, i32* out) { *out = 0; }
void ManagerModel_SetOwnerAndFlag(OBJ_tdst_GameObject*, OBJ_tdst_GameObject*, i32) {}
