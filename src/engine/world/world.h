// Worlds as the main loop sees them: the world record's per-frame fields,
// the world table and world management.
#pragma once
#include "base/tab/table.h"
#include "platform/types.h"

struct GDI_tdst_DisplayData;
struct COL_tdst_BroadPhase;
struct MDF_tdst_Modifier;
struct OBJ_tdst_GameObject;
struct WOR_tdst_World;

struct WOR_tdst_View {
  GDI_tdst_DisplayData* pst_DisplayData;  // the display it is bound to, or null
  void (*pfn_ViewCallback)(WOR_tdst_View* view);
};

struct WOR_tdst_World {
  char sz_Name[60];
  u8 b_AISortPending;
  u8 b_BroadPhaseDirty;
  COL_tdst_BroadPhase* pst_BroadPhase;
  MDF_tdst_Modifier* pst_FrameStartModifiers;
  MDF_tdst_Modifier* pst_FrameEndModifiers;
  WOR_tdst_View* dst_View;
  u32 ul_NbViews;
  u32 ul_BackgroundColor;  // clear colour of its frames, 0xAABBGGRR
};

extern WOR_tdst_World* WOR_gpst_CurrentWorld;
extern WOR_tdst_World* WOR_gpst_DisplayedWorld;
extern u8 WOR_gc_PendingWorld;

// The worlds that the game step updates: a key table of {world, flags}
// elements; flags bit 0 = active.
extern TAB_tdst_Table WOR_gst_WorldTable;

void WOR_InitWorldTable();
void WOR_CloseAllWorlds();
void WOR_LoadFirstWorld(u32 key);
void WOR_ResetWorld(WOR_tdst_World* world, i32 reason);
void WOR_FlushDeferredDeletions(i32 all);
void WOR_SortAITable(WOR_tdst_World* world);
// Rebuild the world's table of objects with a father and its bone-children
// table from the active table (used while rewinding).
void WOR_RebuildFatherTable(WOR_tdst_World* world);
void WOR_RebuildBoneChildren(WOR_tdst_World* world);
// The portal check of the hero: may start background loading.
void WOR_CheckPortals(OBJ_tdst_GameObject* mainActor, i32 allowLoading);
// Forgets the pending portal of the portal check.
void WOR_ForgetPendingPortal();
// The objects of a world's object table (a hole gives null).
u32 WOR_World_ObjectCount(WOR_tdst_World* world);
OBJ_tdst_GameObject* WOR_World_GetObject(WOR_tdst_World* world, u32 index);
u32 WOR_Object_IdentityFlags(OBJ_tdst_GameObject* object);
// Refreshes the world's three graphic-effect lists (when it is attached to a display).
void WOR_RefreshGfxLists(WOR_tdst_World* world);
// The world display pass of the view bound to the display.
void WOR_Display(WOR_tdst_World* world, GDI_tdst_DisplayData* dd);

// Prepares and activates an object like a freshly loaded one.
void WOR_ActivateLoadedObject(WOR_tdst_World* world, OBJ_tdst_GameObject* object, bool bInsert);
// Generated objects are listed in their world's all-objects table.
void WOR_RemoveFromAllObjects(WOR_tdst_World* world, OBJ_tdst_GameObject* object);
void WOR_AddToAllObjects(WOR_tdst_World* world, OBJ_tdst_GameObject* object);
// Forgets the hero's cached world-portal pointer.
void WOR_ForgetHeroPortal();
// Releases a visual record with what it holds.
struct OBJ_tdst_Visual;
void WOR_ReleaseVisual(OBJ_tdst_Visual* visual);
// Reads the world-list table (key 0x0D0A899F) when the bigfile is opened.
void WOR_LoadListTable();

// Loader callback of a waypoint network file.
void* WOR_LoadNetwork(u32 position);
