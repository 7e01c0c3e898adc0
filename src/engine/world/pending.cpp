// Least forms until the portal check and the collision
// reports land.
#include "engine/world/world.h"

void WOR_CheckPortals(OBJ_tdst_GameObject*, i32) {}
void WOR_ForgetPendingPortal() {}
// No link table is read yet: no object is linked to another.
OBJ_tdst_GameObject* WOR_FindLinkedObject(OBJ_tdst_GameObject*, WOR_tdst_World*, u32, u32) { return nullptr; }
// No script sets visual links yet.
void WOR_ClearVisualLinks(WOR_tdst_World*) {}
