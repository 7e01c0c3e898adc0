// Least form until event tracks land: no track plays.
#include "engine/eve/eve.h"

u8 EVE_gb_WorldUpdate = 0;

void EVE_UpdateWorld(WOR_tdst_World*) {}

void EVE_DuplicateEvents(OBJ_tdst_GameObject*, OBJ_tdst_GameObject*) {}
void EVE_FreeObjectEvents(OBJ_tdst_GameObject*) {}
void* EVE_LoadListTracks(u32) { return nullptr; }
EVE_tdst_ObjectEvents* EVE_CreateObjectEvents(OBJ_tdst_GameObject*) { return nullptr; }
void EVE_ReleaseListTracks(EVE_tdst_ListTracks*) {}
