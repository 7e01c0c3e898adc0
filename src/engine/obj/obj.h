// Game objects as the main loop sees them: the actor slots, the hierarchy
// passes and the engine's object tables.
#pragma once
#include "platform/types.h"

struct OBJ_tdst_GameObject;
struct WOR_tdst_World;

extern OBJ_tdst_GameObject* OBJ_gpst_MainActor;
extern OBJ_tdst_GameObject* OBJ_gpst_SpecialActor;

void OBJ_UpdateWorldHierarchy(WOR_tdst_World* world);
void OBJ_UpdateBoneChildren(WOR_tdst_World* world);
// The sorted key table (1000 entries) used as the visited set of the AI's
// object-collection functions.
void OBJ_InitCollectionKeys();
void OBJ_FreeCollectionKeys();
// The three collision constants (-1.0, -3.0, -10.0).
void OBJ_SetCollisionConstants(float a, float b, float c);
