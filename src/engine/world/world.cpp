// The world record: creation, its tables and views, and freeing.
#include "engine/world/world.h"

#include <cstring>

#include "base/loader/loader.h"
#include "base/memory/allocator.h"
#include "effects/gfx/gfx_effect.h"
#include "engine/obj/obj.h"
#include "collision/col/broad_phase.h"
#include "gfx/gdi/gdi.h"

namespace {


// The member pointer is not bound to a world, so one list serves creation and destruction for any
// world.
struct FeatureTable {
  TAB_tdst_Table WOR_tdst_World::*table;
  u32 capacity;
};

// The eleven feature tables with their capacities, in record order.
constexpr FeatureTable kFeatureTables[] = {
    {&WOR_tdst_World::st_AnimObjects, WOR_C_FeatureCapacity},
    {&WOR_tdst_World::st_DynaObjects, WOR_C_FeatureCapacity},
    {&WOR_tdst_World::st_AIObjects, WOR_C_FeatureCapacity},
    {&WOR_tdst_World::st_CobObjects, WOR_C_FeatureCapacity},
    {&WOR_tdst_World::st_ZDMObjects, WOR_C_FeatureCapacity},
    {&WOR_tdst_World::st_ZDEObjects, WOR_C_FeatureCapacity},
    {&WOR_tdst_World::st_EventObjects, WOR_C_FeatureCapacity},
    {&WOR_tdst_World::st_HierarchyObjects, WOR_C_FeatureCapacity},
    {&WOR_tdst_World::st_BoneChildren, WOR_C_BoneChildrenCapacity},
    {&WOR_tdst_World::st_FrameModifierObjects, WOR_C_FrameModifierCapacity},
    {&WOR_tdst_World::st_WorldModifierObjects, WOR_C_WorldModifierCapacity},
};

// A table that was not created, as in a light world, has a null base and is left alone.
void DestroyIfCreated(TAB_tdst_Table* table) {
  if (table->pul_Base) TAB_Table_Destroy(table);
}

// Size of one collision report of the report array.
constexpr u32 kReportSize = 64;

}  // namespace

// The zeroing matters: null table bases are how other functions tell which tables a light world
// lacks.
WOR_tdst_World* WOR_World_New() { return static_cast<WOR_tdst_World*>(MEM_AllocZeroed(sizeof(WOR_tdst_World))); }

void WOR_InitTables(WOR_tdst_World* world) {
  for (const FeatureTable& f : kFeatureTables) TAB_KeyTable_Create(&(world->*f.table), f.capacity, WOR_C_TableThreshold);
}

void WOR_FreeTables(WOR_tdst_World* world) {
  for (const FeatureTable& f : kFeatureTables) DestroyIfCreated(&(world->*f.table));
}

// A light world gets just the all-objects table and one view; a container also gets the active,
// light, display and feature tables. Expects a record fresh from WOR_World_New, since earlier
// tables or views would be overwritten without being freed.
void WOR_World_Init(WOR_tdst_World* world, u32 objectCount, bool bContainer) {
  world->ul_NbObjects = objectCount;
  TAB_KeyTable_Create(&world->st_AllObjects, objectCount, WOR_C_TableThreshold);
  if (bContainer) {
    TAB_KeyTable_Create(&world->st_ActiveObjects, WOR_C_ActiveCapacity, WOR_C_TableThreshold);
    LST_Init(&world->st_DisplayList, WOR_DisplayCompare);
    TAB_KeyTable_Create(&world->st_Lights, WOR_C_DisplayTableCapacity, WOR_C_TableThreshold);
    TAB_KeyTable_Create(&world->st_DisplayTable, WOR_C_DisplayTableCapacity, WOR_C_TableThreshold);
    // 1000 reports of 64 bytes: 64000 bytes in one block.
    world->dst_Reports = static_cast<COL_tdst_Report*>(MEM_AllocZeroed(WOR_C_ReportCount * kReportSize));
    WOR_InitTables(world);
    COL_BroadPhaseCreate(world);
  }
  // WOR_View_Add reads both fields, so they have to be set first; with no views it allocates the
  // array and fills view 0.
  world->ul_NbViews = 0;
  world->dst_View = nullptr;
  WOR_View_Add(world);
  world->b_BroadPhaseDirty = 1;
  world->pst_Networks = nullptr;
}

void WOR_DefaultViewCallback(WOR_tdst_View* view) {
  // Without a followed object or its matrix, the camera matrix keeps its last value.
  if (view->pst_Follow && view->pst_Follow->pst_Matrix) view->st_CameraMatrix = *view->pst_Follow->pst_Matrix;
}

void WOR_RefreshGfxLists(WOR_tdst_World* world) {
  if (!world) return;
  GFX_InvalidateType16Cache(world->pst_GFXList);
  GFX_InvalidateType16Cache(world->pst_GFXFixedList);
  GFX_InvalidateType16Cache(world->pst_GFXLateList);
}

void WOR_SetViewport(WOR_tdst_View* view, float left, float top, float right, float bottom) {
  view->f_ViewportX = left;
  view->f_ViewportY = top;
  // Stored as given, without subtracting left or top: 0.25, 0, 0.5, 1 leaves 0.5 in f_ViewportW.
  view->f_ViewportW = right;
  view->f_ViewportH = bottom;
}

u32 WOR_View_Add(WOR_tdst_World* world) {
  // Views with a null callback are free and are taken first; the array grows only when none is
  // left.
  u32 index = 0;
  while (index < world->ul_NbViews && world->dst_View[index].pfn_Callback) ++index;
  if (index == world->ul_NbViews) {
    // Growing by one moves the array: with two views in use, index is 2, three are allocated and
    // two copied. Pointers to the old views are dead afterwards, so hold the index instead.
    auto* views = static_cast<WOR_tdst_View*>(MEM_AllocZeroed((index + 1) * sizeof(WOR_tdst_View)));
    if (world->dst_View) {
      std::memcpy(views, world->dst_View, index * sizeof(WOR_tdst_View));
      MEM_Free(world->dst_View);
    }
    world->dst_View = views;
    world->ul_NbViews = index + 1;
  }
  WOR_tdst_View* v = &world->dst_View[index];
  // A reused view still holds the fields of its former use.
  std::memset(v, 0, sizeof(*v));
  MATH_SetIdentityMatrix(&v->st_CameraMatrix);
  MATH_SetIdentityMatrix(&v->st_Matrix2);
  v->uc_ViewFlags = WOR_C_ViewFlag_Used;
  v->pst_DisplayData = GDI_gpst_MainDisplayData;
  // Later views start with the field of view that view 0 has at this moment.
  v->f_FieldOfView = index == 0 ? 1.0f : world->dst_View[0].f_FieldOfView;
  WOR_SetViewport(v, 0.0f, 0.0f, 1.0f, 1.0f);
  // A callback that is not null marks the view as taken for the next search.
  v->pfn_Callback = WOR_DefaultViewCallback;
  return index;
}

// ---------------------------------------------------------------------------
// The all-objects table by slot.

u32 WOR_World_ObjectCount(WOR_tdst_World* world) {
  // Counts slots up to the end of the table, holes included, so it can exceed the number of
  // objects: three slots with a hole in the middle give 3.
  if (!world || !world->st_AllObjects.pul_Base) return 0;
  return static_cast<u32>(TAB_pst_KeyNext(&world->st_AllObjects) - TAB_pst_KeyBase(&world->st_AllObjects));
}

OBJ_tdst_GameObject* WOR_World_GetObject(WOR_tdst_World* world, u32 index) {
  // The count is 0 for a null world or a missing table, so this test covers those cases too.
  if (index >= WOR_World_ObjectCount(world)) return nullptr;
  u32 word = TAB_pst_KeyBase(&world->st_AllObjects)[index].ul_Key;
  // A hole's key is no address and must not be turned into a pointer.
  if (TAB_IsEmptyEntry(word)) return nullptr;
  return plat::WordToPtr<OBJ_tdst_GameObject>(word);
}

u32 WOR_Object_IdentityFlags(OBJ_tdst_GameObject* object) { return object ? object->ul_IdentityFlags : 0; }

void WOR_RemoveFromAllObjects(WOR_tdst_World* world, OBJ_tdst_GameObject* object) {
  if (world && world->st_AllObjects.pul_Base) TAB_KeyTable_Remove(&world->st_AllObjects, plat::PtrToWord(object));
}

void WOR_AddToAllObjects(WOR_tdst_World* world, OBJ_tdst_GameObject* object) {
  if (!world || !world->st_AllObjects.pul_Base) return;
  // Looks first so that an object is not listed twice. The stored value is 0, where WOR_AddObject
  // stores the key it is given.
  if (!TAB_KeyTable_Find(&world->st_AllObjects, plat::PtrToWord(object)))
    TAB_KeyTable_Add(&world->st_AllObjects, plat::PtrToWord(object), 0);
}
