// An object about to be freed leaves what other objects' modifiers keep of
// it (the standers of bridges, the last hit of soft bodies), in every world
// the engine holds.
#pragma once
#include "platform/types.h"

struct OBJ_tdst_GameObject;

void MDF_ForgetObject(OBJ_tdst_GameObject* object);
// The types whose data registers other objects (soft body 18, bridge 29),
// and the number of such modifiers alive: with none, nothing is walked.
inline bool MDF_KeepsOtherObjects(u32 typeId) { return typeId == 18 || typeId == 29; }
extern u32 MDF_gul_NbKeepingModifiers;
