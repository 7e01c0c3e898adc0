// Least forms until the object passes, identity changes, animation-root
// playback and the shared wind-source records land.
#include "engine/obj/obj.h"
#include "engine/obj/wind_receiver.h"

u32 OBJ_ChangeIdentityFlags(OBJ_tdst_GameObject*, u32, u32) { return 0; }
void OBJ_ReleaseShared(void*) {}

void OBJ_UpdateWorldHierarchy(WOR_tdst_World*) {}
void OBJ_UpdateBoneChildren(WOR_tdst_World*) {}
void OBJ_InitCollectionKeys() {}
void OBJ_FreeCollectionKeys() {}
void OBJ_SetCollisionConstants(float, float, float) {}

// The object loader (".gao" files): no object is loaded yet.
void* OBJ_LoadGaoFile(u32) { return nullptr; }
