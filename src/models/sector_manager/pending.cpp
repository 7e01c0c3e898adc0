// Procedures not built yet: no effect.
#include "models/sector_manager/sector_manager.h"

void Sector_Manager_AddObject(OBJ_tdst_GameObject*, OBJ_tdst_GameObject*) {}
