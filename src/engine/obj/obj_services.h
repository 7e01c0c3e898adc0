// Object services that world loading calls: the ".gao" loader callback and
// the per-object initialisation and resets.
#pragma once
#include "platform/types.h"

struct OBJ_tdst_GameObject;

// Loader callback of object keys.
void* OBJ_LoadGaoFile(u32 position);
void OBJ_ResetToInitial(OBJ_tdst_GameObject* object);
void OBJ_InitObject(OBJ_tdst_GameObject* object);
void OBJ_Reinit(OBJ_tdst_GameObject* object, i32 reason);
