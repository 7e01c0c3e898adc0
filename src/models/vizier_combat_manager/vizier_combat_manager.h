// The combat manager of the vizier's creatures (model Vizier_Combat_Manager):
// the procedures the creatures call on it.
#pragma once
#include "base/math/math.h"
#include "models/models.h"

struct OBJ_tdst_GameObject;

void Vizier_Combat_Manager_AddDrone(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* drone);
void Vizier_Combat_Manager_RemoveDrone(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* drone);
void Vizier_Combat_Manager_GetDroneCount(OBJ_tdst_GameObject* manager, i32* out);
// The attack position the manager gives the creature; `current` is the
// creature's present walk target.
void Vizier_Combat_Manager_GetDronePosition(OBJ_tdst_GameObject* manager, MATH_tdst_Vector* out,
                                            OBJ_tdst_GameObject* drone, const MATH_tdst_Vector* current);
