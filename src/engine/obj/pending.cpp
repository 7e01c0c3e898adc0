// Least forms until the object passes, identity changes, animation-root
// playback and the shared wind-source records land.
#include "engine/obj/obj.h"
#include "engine/obj/wind_receiver.h"

void OBJ_ReleaseShared(void*) {}

void OBJ_InitCollectionKeys() {}
void OBJ_FreeCollectionKeys() {}
// Objects carry no sector number yet.
i32 OBJ_GetSectorNumber(OBJ_tdst_GameObject*) { return -1; }
