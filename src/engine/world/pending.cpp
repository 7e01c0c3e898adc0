// Least forms until the portal check and the collision
// reports land.
#include "engine/world/world.h"

void WOR_CheckPortals(OBJ_tdst_GameObject*, i32) {}
void WOR_ForgetPendingPortal() {}
// No script sets visual links yet.
void WOR_ClearVisualLinks(WOR_tdst_World*) {}
