// Object services that world loading calls: the per-object initialisation
// and resets.
#pragma once
#include "platform/types.h"

struct OBJ_tdst_GameObject;

void OBJ_ResetToInitial(OBJ_tdst_GameObject* object);
void OBJ_InitObject(OBJ_tdst_GameObject* object);
void OBJ_Reinit(OBJ_tdst_GameObject* object, i32 reason);
