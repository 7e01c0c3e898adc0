// Least forms until world management, the world display and the collision
// reports land: a world table that only holds what is added to it.
#include "engine/world/world.h"

WOR_tdst_World* WOR_gpst_CurrentWorld = nullptr;
WOR_tdst_World* WOR_gpst_DisplayedWorld = nullptr;
u8 WOR_gc_PendingWorld = 255;

TAB_tdst_Table WOR_gst_WorldTable{};

void WOR_InitWorldTable() {
  if (WOR_gst_WorldTable.pul_Base) TAB_Table_Destroy(&WOR_gst_WorldTable);
  TAB_KeyTable_Create(&WOR_gst_WorldTable, 4, 0.1f);
  WOR_gc_PendingWorld = 255;
}
void WOR_CloseAllWorlds() {
  if (WOR_gst_WorldTable.pul_Base) TAB_Table_Destroy(&WOR_gst_WorldTable);
  WOR_gpst_DisplayedWorld = nullptr;
  WOR_gc_PendingWorld = 254;
}
void WOR_LoadFirstWorld(u32) {}
void WOR_ResetWorld(WOR_tdst_World*, i32) {}
void WOR_FlushDeferredDeletions(i32) {}
void WOR_CheckPortals(OBJ_tdst_GameObject*, i32) {}
void WOR_ForgetPendingPortal() {}
void WOR_Display(WOR_tdst_World*, GDI_tdst_DisplayData*) {}
void WOR_RefreshGfxLists(WOR_tdst_World*) {}
void WOR_ForgetHeroPortal() {}
// The world-list table is not read yet.
void WOR_LoadListTable() {}
// The display order: new objects go last.
i32 WOR_DisplayCompare(LST_tdst_Node*, LST_tdst_Node*) { return 1; }
// No collision reports yet: the hero touches nothing, so no filter applies.
WOR_tdst_IdList* WOR_GetSoundFilter() { return nullptr; }
