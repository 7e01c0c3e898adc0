// Least forms until the link tables land.
#include "engine/world/world.h"

// No link table is read yet: no object is linked to another.
OBJ_tdst_GameObject* WOR_FindLinkedObject(OBJ_tdst_GameObject*, WOR_tdst_World*, u32, u32) { return nullptr; }
// No script sets visual links yet.
void WOR_ClearVisualLinks(WOR_tdst_World*) {}
// No collision report lists the sectors the hero touches yet: every sector
// is outside the list.
i32 WOR_SectorFilter(i32) { return 1; }
