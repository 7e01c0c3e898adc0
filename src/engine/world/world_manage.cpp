// World management: the table of worlds that the game step updates, the
// first world with the universe script, the container world and its
// bookkeeping, the world-list table, closing and freeing worlds, and
// resetting whole worlds.
#include <algorithm>
#include <cstring>
#include <vector>

#include "ai/interp/ai.h"
#include "base/bigfile/big_stream.h"
#include "base/clock/engine_clock.h"
#include "effects/gfx/gfx_effect.h"
#include "platform/crt.h"
#include "base/bigfile/bigfile.h"
#include "base/log/log.h"
#include "base/loader/loa_memory.h"
#include "base/loader/loader.h"
#include "base/memory/allocator.h"
#include "collision/col/col.h"
#include "collision/grid/grid.h"
#include "engine/eng/eng.h"
#include "engine/loading/loader_thread.h"
#include "engine/obj/obj.h"
#include "engine/obj/obj_services.h"
#include "collision/col/broad_phase.h"
#include "engine/world/world.h"
#include "engine/world/world_manage.h"
#include "gfx/gdi/gdi.h"
#include "sound/sndi/sndi.h"

// Keeps the worlds in one key table and handles their creation, closing, freeing and resetting.
// WOR_CreateContainerWorld builds the container and lists it; WOR_CloseLoader takes it down again
// and is the first step of both WOR_CloseAllWorlds and WOR_LoadFirstWorld. WOR_FreeWorld first has
// WOR_World_Close empty the world, then clears the global pointers to the record and frees it. A
// reset keeps the record, reinitialises the placed objects and removes the generated ones. Portals
// hang off their world's record and go with it.
WOR_tdst_World* WOR_gpst_CurrentWorld = nullptr;
WOR_tdst_World* WOR_gpst_DisplayedWorld = nullptr;
u8 WOR_gc_PendingWorld = 0;
TAB_tdst_Table WOR_gst_WorldTable{};
LOA_tdst_SortedArray WOR_gst_ListTable{};
u32 WOR_gul_ContainerCounter = 0;
std::vector<u32>* WOR_gdul_LoadedWorlds = nullptr;
std::vector<u32>* WOR_gdul_SecondKeys = nullptr;
u8 WOR_gb_Resetting = 0;
OBJ_tdst_GameObject* OBJ_gpst_Resetting = nullptr;
i32 OBJ_gi_ResetDepth = 0;

namespace {

// All ones stands for "nothing" in three places here: no universe key, no bigfile position and no
// search result.
constexpr u32 kNone = 0xFFFFFFFFu;
constexpr u32 kListTableKey = 0x0D0A899Fu;
constexpr u32 kContainerSlots = 4000;

// An object pointer is even because of its alignment, so a word with the lowest bit set is not an
// object: 0x1000 passes, 0x1001 does not.
bool IsObjectWord(u32 word) { return !TAB_IsEmptyEntry(word) && (word & 1) == 0; }

void FreeKeyVectors() {
  delete WOR_gdul_LoadedWorlds;
  WOR_gdul_LoadedWorlds = nullptr;
  delete WOR_gdul_SecondKeys;
  WOR_gdul_SecondKeys = nullptr;
}

void FreeUniverseInstance() {
  if (AI_gpst_UniverseInstance) AI_FreeInstance(AI_gpst_UniverseInstance, 0);
  AI_gpst_UniverseInstance = nullptr;
}

// Whether removals made while a world closes may hand control back to the
// main thread.
i32 RemovalMayYield() {
  // Without a loader there is nobody to hand control to, so the answer is 0. It is asked again for
  // each removal, so a change of either flag during a close takes effect at once.
  return (WOR_gpst_Loader && WOR_gpst_Loader->b_YieldAllowed && WOR_gpst_Loader->b_JobYield) ? 1 : 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// The world table.

void WOR_InitWorldTable() {
  AI_gpst_UniverseInstance = nullptr;
  // The base pointer tells whether a table exists, which lets this run again over an earlier
  // table.
  if (WOR_gst_WorldTable.pul_Base) TAB_Table_Destroy(&WOR_gst_WorldTable);
  WOR_gst_WorldTable = TAB_tdst_Table{};
  WOR_gc_PendingWorld = 0;
  TAB_KeyTable_Create(&WOR_gst_WorldTable, 4, WOR_C_TableThreshold);
}

// The loader is closed while the world table still exists, because WOR_CloseLoader takes the
// container out of it. Afterwards the base is null, so index lookups give -1 and
// WOR_GetNextActiveWorld gives null until a table is created again.
void WOR_CloseAllWorlds() {
  WOR_CloseLoader();
  FreeUniverseInstance();
  WOR_gpst_DisplayedWorld = nullptr;
  WOR_gc_PendingWorld = 254;
  if (WOR_gst_WorldTable.pul_Base) TAB_Table_Destroy(&WOR_gst_WorldTable);
  WOR_gst_WorldTable = TAB_tdst_Table{};
}

// Replaces the running container and universe instance with new ones. With a key of all ones the
// container is created but no universe instance is loaded.
void WOR_LoadFirstWorld(u32 key) {
  WOR_CloseLoader();
  FreeUniverseInstance();
  WOR_gpst_DisplayedWorld = nullptr;
  WOR_gc_PendingWorld = 254;
  WOR_SetContainerWorld(WOR_CreateContainerWorld());
  ++WOR_gi_LoadCounter;
  // The setting is read once, so the begin and end of speed mode stay paired even if it changes
  // during the load.
  const bool stream = LOA_gb_DynamicLoading != 0;
  if (stream) LOA_BeginSpeedMode(key, 0);
  if (key != kNone) AI_gpst_UniverseInstance = AI_LoadUniverseInstance(key);
  if (stream) LOA_EndSpeedMode();
}

// Only builds and lists the world: the caller must pass the result to WOR_SetContainerWorld to
// make it the container.
WOR_tdst_World* WOR_CreateContainerWorld() {
  WOR_tdst_World* world = WOR_World_New();
  WOR_World_Init(world, kContainerSlots, true);
  // WOR_CloseAllWorlds leaves no table behind, so it is created here when needed.
  if (!WOR_gst_WorldTable.pul_Base) TAB_KeyTable_Create(&WOR_gst_WorldTable, 4, WOR_C_TableThreshold);
  // The lowest bit of the value marks an active world. With 0 the container is listed, but
  // WOR_GetNextActiveWorld passes over it until that bit is set.
  TAB_KeyTable_Add(&WOR_gst_WorldTable, plat::PtrToWord(world), 0);
  plat::Format(world->sz_Name, sizeof(world->sz_Name), "SuperWorld %d", WOR_gul_ContainerCounter);
  ++WOR_gul_ContainerCounter;
  FreeKeyVectors();
  WOR_gdul_LoadedWorlds = new std::vector<u32>();
  // Room for 30 keys only saves reallocations; it is not a limit.
  WOR_gdul_LoadedWorlds->reserve(30);
  WOR_gdul_SecondKeys = new std::vector<u32>();
  WOR_gdul_SecondKeys->reserve(30);
  if (LOA_gb_DynamicLoading) WOR_CreateLoader(world);
  return world;
}

// Each step checks that its part exists, so a call without loader, vectors or container just
// clears the pointers.
void WOR_CloseLoader() {
  // The worlds merged into the container. The loader knows every world it
  // or the main thread loaded and purges them when it is destroyed; without
  // it their objects are the container's, freed with it.
  if (WOR_gdul_LoadedWorlds && !WOR_gpst_Loader) {
    for (u32 key : *WOR_gdul_LoadedWorlds) {
      WOR_tdst_World* world = WOR_WorldOfKey(key);
      if (!world || world == WOR_gpst_ContainerWorld) continue;
      // The object table goes before WOR_FreeWorld, because WOR_World_Close removes the objects it
      // finds there and these belong to the container.
      if (world->st_AllObjects.pul_Base) TAB_Table_Destroy(&world->st_AllObjects);
      WOR_FreeWorld(world);
    }
  }
  FreeKeyVectors();
  if (WOR_gpst_Loader) {
    WOR_gpst_Loader->WaitUntilIdle();
    WOR_DestroyLoader();
  }
  WOR_tdst_World* container = WOR_gpst_ContainerWorld;
  // The global is cleared before the container is freed, so removal reflexes run by the close no
  // longer find a container through it.
  WOR_gpst_ContainerWorld = nullptr;
  if (container) {
    WOR_RemoveFromWorldTable(container);
    WOR_FreeWorld(container);
  }
  WOR_gpst_ContainerWorld = nullptr;
  WOR_gpst_CurrentWorld = nullptr;
}

// A world that is not listed, or a missing table, is accepted and changes nothing.
void WOR_RemoveFromWorldTable(WOR_tdst_World* world) {
  if (WOR_gst_WorldTable.pul_Base && TAB_KeyTable_Find(&WOR_gst_WorldTable, plat::PtrToWord(world)))
    TAB_KeyTable_Remove(&WOR_gst_WorldTable, plat::PtrToWord(world));
}

// The result is the slot number with empty slots counted: a world in the third slot gives 2 even
// if the second is empty.
i32 WOR_GetWorldIndex(WOR_tdst_World* world) {
  if (!world || !WOR_gst_WorldTable.pul_Base) return -1;
  TAB_tdst_KeyElem* base = TAB_pst_KeyBase(&WOR_gst_WorldTable);
  TAB_tdst_KeyElem* next = TAB_pst_KeyNext(&WOR_gst_WorldTable);
  for (TAB_tdst_KeyElem* e = base; e < next; ++e)
    if (e->ul_Key == plat::PtrToWord(world)) return static_cast<i32>(e - base);
  return -1;
}

// The slot at index is tested too, so a walk must continue from the found slot plus one. With
// active worlds in slots 0 and 3, index 1 gives the one in slot 3 and index 4 gives null.
WOR_tdst_World* WOR_GetNextActiveWorld(i32 index) {
  if (!WOR_gst_WorldTable.pul_Base || index < 0) return nullptr;
  TAB_tdst_KeyElem* base = TAB_pst_KeyBase(&WOR_gst_WorldTable);
  TAB_tdst_KeyElem* next = TAB_pst_KeyNext(&WOR_gst_WorldTable);
  for (TAB_tdst_KeyElem* e = base + index; e < next; ++e)
    if (!TAB_IsEmptyEntry(e->ul_Key) && (e->ul_Value & 1)) return plat::WordToPtr<WOR_tdst_World>(e->ul_Key);
  return nullptr;
}

WOR_tdst_World* WOR_LoadWorldIntoTable(u32 key, i32 reinit) {
  WOR_tdst_World* world = WOR_World_Load(key, nullptr, reinit != 0);
  if (!world) return nullptr;
  WOR_AfterLoad(world);
  // The index check keeps a world that is already listed from getting a second entry. A new entry
  // starts inactive.
  if (WOR_GetWorldIndex(world) < 0) TAB_KeyTable_Add(&WOR_gst_WorldTable, plat::PtrToWord(world), 0);
  return world;
}

// ---------------------------------------------------------------------------
// The world-list table.

void WOR_FreeListTable() {
  if (!WOR_gst_ListTable.dst_Pairs) return;
  for (i32 i = 0; i < WOR_gst_ListTable.i_Count; ++i) {
    auto* record = plat::WordToPtr<WOR_tdst_ListRecord>(WOR_gst_ListTable.dst_Pairs[i].ul_Value);
    // The key array goes first, since its pointer is stored in the record.
    MEM_Free(record->pul_Keys.get());
    MEM_Free(record);
  }
  LOA_SortedArray_Free(&WOR_gst_ListTable);
  // Clearing the struct makes dst_Pairs null, which WOR_GetListWorlds and a second call here take
  // as "no table".
  WOR_gst_ListTable = LOA_tdst_SortedArray{};
}

void WOR_LoadListTable() {
  // A bigfile opened again brings its own table.
  WOR_FreeListTable();
  const u32 position = BIG_KeyToPos(kListTableKey);
  // Either result means the bigfile has no list table. An empty table is set up all the same, so
  // searches work and find nothing.
  if (position == kNone || position == kListTableKey) {
    LOA_SortedArray_Init(&WOR_gst_ListTable, 10);
    return;
  }
  u32 length = 0;
  const u8* data = BIG_ReadFileAlloc(position, &length, 1);
  const u8* p = data;
  // When the read gives null, end equals p, so the first next() fails and the table stays empty
  // without an error line.
  const u8* end = data ? data + length : data;
  bool ok = true;
  // Reads one little-endian word: bytes 01 02 00 00 give 0x0201. Once too few bytes are left, ok
  // turns false for good, and the callers test it after reading.
  auto next = [&]() -> u32 {
    if (end - p < 4) {
      ok = false;
      return 0;
    }
    u32 v = static_cast<u32>(p[0]) | static_cast<u32>(p[1]) << 8 | static_cast<u32>(p[2]) << 16 |
            static_cast<u32>(p[3]) << 24;
    p += 4;
    return v;
  };
  u32 n = next();
  // Every list takes at least two words: a count beyond the file is bad data.
  if (!ok || n > static_cast<u32>(end - p) / 8) {
    // With 40 bytes left after the count, 5 lists are accepted and 6 are not.
    if (data) LOG_Printf("[Error] WOR_LoadListTable() - bad world-list table (%u lists)\n", n);
    n = 0;
  }
  LOA_SortedArray_Init(&WOR_gst_ListTable, n ? n : 10);
  // Sorting is put off while the table fills and done once after the loop; lookups need that sort.
  // The previous setting is restored because the flag is shared by all sorted arrays.
  const u8 keepSorted = LOA_gb_KeepSorted;
  LOA_gb_KeepSorted = 0;
  for (u32 i = 0; i < n; ++i) {
    const u32 listKey = next();
    const u32 count = next();
    // Dividing the bytes left avoids an overflow: a count of 0x40000001 times 4 would wrap to 4
    // and pass. The check comes before the allocations, so breaking out leaks nothing, and the
    // lists already read are kept.
    if (!ok || count > static_cast<u32>(end - p) / 4) {
      LOG_Printf("[Error] WOR_LoadListTable() - world list 0x%08X runs past the table\n", listKey);
      break;
    }
    auto* record = static_cast<WOR_tdst_ListRecord*>(Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), sizeof(WOR_tdst_ListRecord)));
    record->ul_Count = count;
    u32* keys = count ? static_cast<u32*>(Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), count * 4)) : nullptr;
    for (u32 k = 0; k < count; ++k) keys[k] = next();
    record->pul_Keys = keys;
    LOA_SortedArray_Insert(listKey, plat::PtrToWord(record), &WOR_gst_ListTable);
  }
  LOA_gb_KeepSorted = keepSorted;
  LOA_SortedArray_Sort(&WOR_gst_ListTable);
  // The keys were copied into arrays of their own, so no record points into the file data.
  if (data) LOA_MemFree(const_cast<u8*>(data));
}

WOR_tdst_ListRecord* WOR_GetListWorlds(u32 listKey) {
  // Callers must compare with this value: a null test would take it for a record.
  if (!WOR_gst_ListTable.dst_Pairs) return reinterpret_cast<WOR_tdst_ListRecord*>(static_cast<uintptr_t>(kNone));
  const u32 value = LOA_SortedArray_Search(listKey, &WOR_gst_ListTable);
  if (value == kNone) return reinterpret_cast<WOR_tdst_ListRecord*>(static_cast<uintptr_t>(kNone));
  return plat::WordToPtr<WOR_tdst_ListRecord>(value);
}

// ---------------------------------------------------------------------------
// Closing and freeing.

i32 WOR_World_Close(WOR_tdst_World* world) {
  // Empties the world but leaves the record itself, its portals, reports and sound filter to
  // WOR_FreeWorld.
  if (!world) return 0;
  GFX_DestroyList(&world->pst_GFXList);
  GFX_DestroyList(&world->pst_GFXFixedList);
  GFX_DestroyList(&world->pst_GFXLateList);
  cLoader::YieldToLoader("WOR_World_Close", 1, 0);
  TAB_tdst_Table* all = &world->st_AllObjects;
  // The removal reflexes run first, while every object of the world still
  // lives: a reflex asks other objects of the world (a zone its manager,
  // an entry another object's function), which removing the objects one by
  // one would have freed before. A reflex may add objects to the table or
  // take them out, so the walk goes by index.
  std::vector<u32> reflexRun;
  if (all->pul_Base && LOA_gb_DynamicLoading) {
    // Base and end are read again at each step, because a table that grows may move. Objects a
    // reflex adds behind the current slot get their turn too.
    for (size_t i = 0; TAB_pst_KeyBase(all) + i < TAB_pst_KeyNext(all); ++i) {
      const u32 word = TAB_pst_KeyBase(all)[i].ul_Key;
      if (!IsObjectWord(word)) continue;
      auto* object = plat::WordToPtr<OBJ_tdst_GameObject>(word);
      if (object->ul_IdentityFlags & OBJ_C_IdentityFlag_Bone) continue;
      OBJ_RunRemovalReflex(object);
      reflexRun.push_back(word);
    }
    // Sorted for the binary search in the removal pass below.
    std::sort(reflexRun.begin(), reflexRun.end());
  }
  if (all->pul_Base) {
    // Removing an element leaves a hole: the slots do not move.
    for (TAB_tdst_KeyElem* e = TAB_pst_KeyBase(all); e < TAB_pst_KeyNext(all); ++e) {
      if (!IsObjectWord(e->ul_Key)) continue;
      cLoader::YieldToLoader("WOR_World_Close", 2, 0);
      const u32 word = e->ul_Key;
      auto* object = plat::WordToPtr<OBJ_tdst_GameObject>(word);
      // The word was copied first, since this empties the slot. The object leaves the table before
      // it is removed, so the table never lists a freed object.
      TAB_KeyTable_RemoveAt(all, e);
      if (!(object->ul_IdentityFlags & OBJ_C_IdentityFlag_Bone) && LOA_gb_DynamicLoading) {
        // An object whose reflex ran in the first pass must not run it twice. One that was added
        // later is not in the list and takes the full removal.
        if (std::binary_search(reflexRun.begin(), reflexRun.end(), word))
          OBJ_GameObject_RemoveAfterReflex(object, RemovalMayYield());
        else
          OBJ_GameObject_Remove(object, RemovalMayYield());
      }
    }
  }
  cLoader::YieldToLoader("WOR_World_Close", 3, 0);
  if (all->pul_Base) TAB_Table_Destroy(all);
  if (world->st_ActiveObjects.pul_Base) TAB_Table_Destroy(&world->st_ActiveObjects);
  LST_Clear(&world->st_DisplayList);
  if (world->st_Lights.pul_Base) TAB_Table_Destroy(&world->st_Lights);
  if (world->st_DisplayTable.pul_Base) TAB_Table_Destroy(&world->st_DisplayTable);
  WOR_FreeTables(world);
  cLoader::YieldToLoader("WOR_World_Close", 4, 0);
  if (WOR_tdst_NetworkList* networks = world->pst_Networks.get()) {
    // Shared networks belong to someone else too: only the pointer array and the list record are
    // freed, not the networks.
    if (world->b_NetworksShared) {
      MEM_Free(networks->ppst_Networks);
      MEM_Free(networks);
    } else {
      WOR_FreeNetworkList(networks);
    }
  }
  world->pst_Networks = nullptr;
  GRID_FreeGroup(&world->pst_AllGrids);
  if (world->pst_BroadPhase) COL_BroadPhaseFree(world);
  if (WOR_gpst_DisplayedWorld == world) WOR_gpst_DisplayedWorld = nullptr;
  MEM_Free(world->dst_View);
  // The null pointer and zero count keep later loops over the views away from the freed array.
  world->dst_View = nullptr;
  world->ul_NbViews = 0;
  return 0;
}

i32 WOR_FreeWorld(WOR_tdst_World* world) {
  if (!world) return 0;
  // Closing already forgets the displayed world: remember it first, so that
  // the display context does not keep the freed record either.
  const bool displayed = WOR_gpst_DisplayedWorld == world;
  if (WOR_World_Close(world) != 0) return 1;
  // The loader's address record goes before the memory does, so the loader cannot hand out the
  // freed world.
  LOA_DeleteAddress(world);
  if (displayed || WOR_gpst_DisplayedWorld == world) WOR_gpst_DisplayedWorld = nullptr;
  // The display context is compared as well, because it may hold this world while another one is
  // displayed.
  if (GDI_gpst_MainDisplayData && (displayed || GDI_gpst_MainDisplayData->pst_World == world))
    GDI_gpst_MainDisplayData->pst_World = nullptr;
  WOR_FreePortals(world);
  WOR_FreeSoundFilter(&world->pst_SoundFilter);
  MEM_Free(world->dst_Reports);
  if (WOR_gpst_CurrentWorld == world) WOR_gpst_CurrentWorld = nullptr;
  MEM_Free(world);
  return 0;
}

void WOR_FreePortals(WOR_tdst_World* world) {
  for (u32 i = 0; i < world->ul_NbPortals; ++i) {
    if (!world->dpst_Portals[i]) continue;
    // WOR_Portal_Free releases only the object array inside the portal, so the portal itself needs
    // its own free.
    WOR_Portal_Free(world->dpst_Portals[i]);
    MEM_Free(world->dpst_Portals[i]);
  }
  MEM_Free(world->dpst_Portals);
  world->dpst_Portals = nullptr;
  world->ul_NbPortals = 0;
}

// ---------------------------------------------------------------------------
// Resetting a world.

void WOR_RemoveGeneratedObjects(WOR_tdst_World* world) {
  if (!world || !world->st_AllObjects.pul_Base) return;
  const u32 count = WOR_World_ObjectCount(world);
  if (!count) return;
  // Removing objects changes the table, so the walk uses a copy of its words.
  auto* snapshot = static_cast<u32*>(Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), count * 4));
  for (u32 i = 0; i < count; ++i) snapshot[i] = TAB_pst_KeyBase(&world->st_AllObjects)[i].ul_Key;
  for (u32 i = 0; i < count; ++i) {
    if (!IsObjectWord(snapshot[i])) continue;
    // Removing one object may take others with it. If A's removal also removed B, B's word is no
    // longer found and its pointer is not read.
    if (!TAB_KeyTable_Find(&world->st_AllObjects, snapshot[i])) continue;
    auto* object = plat::WordToPtr<OBJ_tdst_GameObject>(snapshot[i]);
    if (!(object->ul_IdentityFlags & OBJ_C_IdentityFlag_Generated)) continue;
    WOR_DetachObject(world, object);
    COL_BroadPhaseRemoveObject(object, world);
    WOR_tdst_World* own = object->pst_World.get();
    // An object can be listed here yet belong to another world, which would otherwise keep a
    // pointer to the freed object.
    if (own && own != world) {
      WOR_DetachObject(own, object);
      COL_BroadPhaseRemoveObject(object, own);
    }
    OBJ_GameObject_Remove(object, 0);
  }
  MEM_Free(snapshot);
}

// Puts a loaded world back to its start without freeing it. Reason 20 reinitialises only the
// temporarily deactivated objects; other reasons reinitialise every object that is not generated.
void WOR_ResetWorld(WOR_tdst_World* world, i32 reason) {
  if (!world) return;
  ++WOR_gi_LoadCounter;
  WOR_gb_Resetting = 1;
  TIM_gf_TimeFactor = 1.0f;
  world->ul_AIPassCounter = 0;
  world->ul_DynaPassCounter = 0;
  world->ul_HierarchyPassCounter = 0;
  OBJ_gpst_MainActor = nullptr;
  OBJ_gpst_SpecialActor = nullptr;
  ENG_gb_FirstFrame = 1;
  AI_ResetContext();
  AI_SectorResetAll();
  world->l_NbReports = 0;

  // Only the first view is kept.
  for (u32 i = 1; i < world->ul_NbViews; ++i) {
    // With three views, views 1 and 2 lose their used flag and callback and the count becomes 1;
    // the array keeps its size.
    world->dst_View[i].uc_ViewFlags &= static_cast<u8>(~WOR_C_ViewFlag_Used);
    world->dst_View[i].pfn_Callback = nullptr;
  }
  if (world->ul_NbViews > 1) world->ul_NbViews = 1;
  if (world->ul_NbViews) world->dst_View[0].pst_Follow = nullptr;

  const u32 count = WOR_World_ObjectCount(world);
  if (count) {
    auto* snapshot = static_cast<u32*>(Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), count * 4));
    // Working from a copy means that objects added by a reinit are not reinitialised in the same
    // pass.
    for (u32 i = 0; i < count; ++i) snapshot[i] = TAB_pst_KeyBase(&world->st_AllObjects)[i].ul_Key;
    for (u32 i = 0; i < count; ++i) {
      if (!IsObjectWord(snapshot[i])) continue;
      auto* object = plat::WordToPtr<OBJ_tdst_GameObject>(snapshot[i]);
      if (object->ul_IdentityFlags & OBJ_C_IdentityFlag_Generated) continue;
      if (reason == 20) {
        if (!(object->ul_StatusFlags & OBJ_C_StatusFlag_TempDeactivated)) continue;
        OBJ_Reinit(object, reason);
        // Set again after the reinit, so the object stays deactivated whatever the reinit did to
        // its flags.
        object->ul_StatusFlags |= OBJ_C_StatusFlag_TempDeactivated;
      } else {
        OBJ_Reinit(object, reason);
      }
    }
    MEM_Free(snapshot);
  }
  // Runs after the reinit pass, so objects generated during that pass are removed as well.
  WOR_RemoveGeneratedObjects(world);

  WOR_ComputeNetworkLengths(world);
  if (GRID_tdst_Group* grids = world->pst_AllGrids.get())
    for (u32 i = 0; i < grids->ul_NbGrids; ++i) GRID_ResetWindow(grids->ppst_AllGrids[i].get());
  GRID_gl_PathParam = 0;
  GRID_gl_PathParamOnce = 0;
  GFX_DestroyList(&world->pst_GFXList);
  GFX_DestroyList(&world->pst_GFXFixedList);
  GFX_DestroyList(&world->pst_GFXLateList);
  COL_BroadPhaseReset(world);
  AI_SetTolerance(0.0001f);
  ENG_ResetInputMask();
  for (u32 i = 0; i < world->ul_NbViews; ++i) world->dst_View[i].uc_ViewFlags |= 0x02;

  SNDI_StopAll();
  if (SNDI_gb_SoundOn && !SNDI_gb_SoundDisabled) {
    SNDI_ResetMusic();
    OBJ_SoundSlots_Reset();
    SNDI_ResetVoices();
  }
  SNDI_FadeExtraPitch(1.0f, 0.0f);
  WOR_gb_Resetting = 0;
}

// ---------------------------------------------------------------------------
// World portals: one per owner object, in the owner's world.

namespace {

// An owner without a world counts as part of the current one. Adding and removing a portal both
// search only the world chosen here.
WOR_tdst_World* PortalWorld(OBJ_tdst_GameObject* owner) {
  WOR_tdst_World* world = owner->pst_World.get();
  return world ? world : WOR_gpst_CurrentWorld;
}

}  // namespace

// A second call for the same owner returns the existing portal and ignores the new arguments.
// Without an owner or a world the result is null.
WOR_tdst_Portal* WOR_AddPortal(OBJ_tdst_GameObject* owner, u32 wordA, u32 messageValue, OBJ_tdst_GameObject** objects,
                               u32 count, u32 wordB) {
  WOR_tdst_World* world = owner ? PortalWorld(owner) : nullptr;
  if (!world) return nullptr;
  for (u32 i = 0; i < world->ul_NbPortals; ++i)
    if (world->dpst_Portals[i] && world->dpst_Portals[i]->pst_Owner == owner) return world->dpst_Portals[i];
  const u32 n = world->ul_NbPortals + 1;
  auto* grown = static_cast<WOR_tdst_Portal**>(
      Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), n * sizeof(WOR_tdst_Portal*)));
  // With two portals n is 3: entries 0 and 1 are copied and the new portal takes entry 2. Only the
  // array moves, so pointers to portals stay valid.
  for (u32 i = 0; i + 1 < n; ++i) grown[i] = world->dpst_Portals[i];
  MEM_Free(world->dpst_Portals);
  world->dpst_Portals = grown;
  auto* portal = static_cast<WOR_tdst_Portal*>(Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), sizeof(WOR_tdst_Portal)));
  std::memset(portal, 0, sizeof(*portal));
  WOR_Portal_Init(portal, owner, wordA, messageValue, objects, count, wordB);
  world->dpst_Portals[n - 1] = portal;
  world->ul_NbPortals = n;
  return portal;
}

void WOR_RemovePortal(OBJ_tdst_GameObject* owner) {
  WOR_tdst_World* world = owner ? PortalWorld(owner) : nullptr;
  if (!world) return;
  for (u32 i = 0; i < world->ul_NbPortals; ++i) {
    WOR_tdst_Portal* portal = world->dpst_Portals[i];
    if (!portal || portal->pst_Owner != owner) continue;
    WOR_Portal_Free(portal);
    MEM_Free(portal);
    // The last portal fills the gap, so order is not kept: removing A from A, B, C leaves C, B.
    world->dpst_Portals[i] = world->dpst_Portals[world->ul_NbPortals - 1];
    if (--world->ul_NbPortals == 0) {
      MEM_Free(world->dpst_Portals);
      world->dpst_Portals = nullptr;
    }
    return;
  }
}
