// Least form until game objects land.
#include "engine/obj/obj.h"

OBJ_tdst_GameObject* OBJ_gpst_MainActor = nullptr;
OBJ_tdst_GameObject* OBJ_gpst_SpecialActor = nullptr;

void OBJ_UpdateWorldHierarchy(WOR_tdst_World*) {}
void OBJ_UpdateBoneChildren(WOR_tdst_World*) {}
void OBJ_InitCollectionKeys() {}
void OBJ_FreeCollectionKeys() {}
void OBJ_SetCollisionConstants(float, float, float) {}
