// Least form until world management lands: a world table that only holds
// what is added to it; no world loads.
#include "engine/world/world.h"

// The key of the current world's text-bank list: none until a world list loads.
u32 WOR_gul_CurrentTextKey = 0xFFFFFFFFu;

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
void WOR_SortAITable(WOR_tdst_World*) {}
void WOR_RebuildFatherTable(WOR_tdst_World*) {}
void WOR_RebuildBoneChildren(WOR_tdst_World*) {}
void WOR_CheckPortals(OBJ_tdst_GameObject*, i32) {}
void WOR_ForgetPendingPortal() {}
u32 WOR_World_ObjectCount(WOR_tdst_World*) { return 0; }
OBJ_tdst_GameObject* WOR_World_GetObject(WOR_tdst_World*, u32) { return nullptr; }
u32 WOR_Object_IdentityFlags(OBJ_tdst_GameObject*) { return 0; }
void WOR_Display(WOR_tdst_World*, GDI_tdst_DisplayData*) {}
void WOR_RefreshGfxLists(WOR_tdst_World*) {}

void WOR_ActivateLoadedObject(WOR_tdst_World*, OBJ_tdst_GameObject*, bool) {}
void WOR_RemoveFromAllObjects(WOR_tdst_World*, OBJ_tdst_GameObject*) {}
void WOR_AddToAllObjects(WOR_tdst_World*, OBJ_tdst_GameObject*) {}
void WOR_ForgetHeroPortal() {}
// The world-list table is not read yet.
void WOR_LoadListTable() {}
void* WOR_LoadNetwork(u32) { return nullptr; }
