// The camera manager model: the procedures other models call on it.
#pragma once
#include "platform/types.h"

struct OBJ_tdst_GameObject;

// Raises a request of the camera manager.
void CAM_Manager_SetEventFlag(OBJ_tdst_GameObject* manager, i32 request);
// Makes the zone the manager's selected zone.
void CAM_Manager_fn_SetSelectedZone(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* zone);
// The camera inserts' frequency level 0-3.
void CAM_Manager_SetInsertFrequency(OBJ_tdst_GameObject* manager, i32 level);
