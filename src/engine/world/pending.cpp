// Least forms until the portal check and the collision
// reports land.
#include "engine/world/broad_phase.h"
#include "engine/world/world.h"

void WOR_CheckPortals(OBJ_tdst_GameObject*, i32) {}
void WOR_ForgetPendingPortal() {}
void WOR_RefreshGfxLists(WOR_tdst_World*) {}
// No script sets visual links yet.
void WOR_ClearVisualLinks(WOR_tdst_World*) {}
// No collision reports yet: the hero touches nothing, so no filter applies.
WOR_tdst_IdList* WOR_GetSoundFilter() { return nullptr; }
// The broad phase keeps no per-object state to take out yet.
void COL_BroadPhase_RemoveObject(WOR_tdst_World*, OBJ_tdst_GameObject*) {}
