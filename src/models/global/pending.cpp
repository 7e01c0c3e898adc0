// Procedures not built yet: no effect.
#include "models/global/global.h"

void Global_OpenInterfaceMenu(OBJ_tdst_GameObject*) {}
