// Least form until world management lands: a world table that only holds
// what is added to it; no world loads.
#include <vector>

#include "engine/world/world.h"

WOR_tdst_World* WOR_gpst_CurrentWorld = nullptr;
WOR_tdst_World* WOR_gpst_DisplayedWorld = nullptr;
u8 WOR_gc_PendingWorld = 255;

namespace {
struct Entry {
  WOR_tdst_World* world;
  u32 flags;
};
std::vector<Entry>& Table() {
  static std::vector<Entry>* table = new std::vector<Entry>;
  return *table;
}
}  // namespace

u32 WOR_WorldTable_Count() { return static_cast<u32>(Table().size()); }
WOR_tdst_World* WOR_WorldTable_Get(u32 index, u32* flags) {
  if (index >= Table().size()) return nullptr;
  if (flags) *flags = Table()[index].flags;
  return Table()[index].world;
}
i32 WOR_WorldTable_Add(WOR_tdst_World* world, u32 flags) {
  Table().push_back({world, flags});
  return static_cast<i32>(Table().size() - 1);
}

void WOR_InitWorldTable() {
  Table().clear();
  WOR_gc_PendingWorld = 255;
}
void WOR_CloseAllWorlds() {
  Table().clear();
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

// The world-list table is not read yet.
void WOR_LoadListTable() {}
