// Least forms until the object passes, identity changes, animation-root
// playback and the shared wind-source records land.
#include "engine/obj/obj.h"
#include "engine/obj/wind_receiver.h"

void OBJ_ReleaseShared(void*) {}

void OBJ_InitCollectionKeys() {}
void OBJ_FreeCollectionKeys() {}

#include "engine/obj/obj_services.h"
void OBJ_InitObject(OBJ_tdst_GameObject*) {}
void OBJ_Reinit(OBJ_tdst_GameObject*, i32) {}
