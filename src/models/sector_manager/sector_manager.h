// The sector manager model: the procedures other models call on it.
#pragma once

struct OBJ_tdst_GameObject;

void Sector_Manager_AddObject(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* object);
